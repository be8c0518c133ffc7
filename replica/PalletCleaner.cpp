#include "replica/PalletCleaner.h"

#include "frame/DbHelpers.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "replica/PalletDeleter.h"

#include <QStringList>

namespace corvelane {

TPalletCleaner::TPalletCleaner(fb::Attachment& mainArchive, fb::Attachment& dispenserArchive,
                               const QString& depositor)
    : m_mainArchive(mainArchive), m_dispenserArchive(dispenserArchive), m_depositor(depositor) {}

void TPalletCleaner::cleanFile(const QString& fileName) {
    // A transaction still active when it goes out of scope rolls back: an error anywhere
    // below leaves the dispenser archive untouched. The main archive is only read.
    fb::Transaction mainTransaction(m_mainArchive);
    const auto dispenserTransaction = concurrencyTransaction(m_dispenserArchive);

    QStringList shipments;
    {
        fb::Statement query(mainTransaction,
                            "SELECT DISTINCT PROG_NR FROM CORVELANE WHERE CORVELANE_NAME = :CORVELANE_NAME");
        query.set("CORVELANE_NAME", fileName);
        query.execute();
        while (query.fetch())
            shipments << query.text(0);
    }

    TPalletDeleter deleter(*dispenserTransaction, m_depositor);
    for (const QString& shipment : shipments)
        deleter.deleteShipment(shipment);
    dispenserTransaction->commit();
    mainTransaction.rollback();
}

} // namespace corvelane
