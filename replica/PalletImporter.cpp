#include "replica/PalletImporter.h"

#include "frame/DbHelpers.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <vector>

namespace corvelane {

namespace {

// Ending a transaction after a failure: the failure already reported is the one that counts.
void rollbackQuietly(fb::Transaction& transaction) {
    try {
        transaction.rollback();
    } catch (const fb::Error&) {
    }
}

} // namespace

TPalletImporter::TPalletImporter(const Settings& settings) : m_settings(settings) {}

TPalletImporter::~TPalletImporter() {
    // Statements go before the transactions they were prepared in.
    m_fileShipments.reset();
    m_composer.reset();
}

TPalletComposer& TPalletImporter::composer() {
    if (!m_composer) {
        if (!m_settings.mainArchive || !m_settings.dispenserArchive)
            throw fb::Error::local("pallet importer without archives");
        m_mainTransaction = concurrencyTransaction(*m_settings.mainArchive);
        m_dispenserTransaction = concurrencyTransaction(*m_settings.dispenserArchive);
        TPalletComposer::Settings settings;
        settings.company = m_settings.company;
        settings.depositor = m_settings.depositor;
        settings.cartonMarkPrefix = m_settings.cartonMarkPrefix;
        settings.barcodeSource = m_settings.barcodeSource;
        settings.userNumber = m_settings.userNumber;
        settings.mainArchive = m_settings.mainArchive;
        settings.readTransaction = m_mainTransaction.get();
        settings.dispenserArchive = m_settings.dispenserArchive;
        settings.writeTransaction = m_dispenserTransaction.get();
        m_composer = std::make_unique<TPalletComposer>(settings);
        m_composer->setProgress([this](int percent) { report(percent); });
    }
    return *m_composer;
}

void TPalletImporter::report(int percent) {
    if (m_progress)
        m_progress(percent);
}

int TPalletImporter::count() const {
    return m_composer ? m_composer->count() : 0;
}

void TPalletImporter::composeFile(const QString& fileName) {
    TPalletComposer& pallets = composer();
    m_mainTransaction->start();
    m_dispenserTransaction->start();
    pallets.clear();
    pallets.clearMessages();
    m_messages.clear();
    try {
        if (!m_fileShipments)
            m_fileShipments = std::make_unique<fb::Statement>(
                *m_mainTransaction,
                "SELECT ID FROM CORVELANE WHERE CORVELANE_NAME = :CORVELANE_NAME ORDER BY PROG_NR");
        m_fileShipments->set("CORVELANE_NAME", fileName);
        m_fileShipments->execute();
        std::vector<qint64> shipments;
        while (m_fileShipments->fetch())
            shipments.push_back(m_fileShipments->integer("ID"));
        for (size_t i = 0; i < shipments.size(); ++i) {
            report(int(i * 100 / shipments.size()));
            pallets.composeShipment(shipments[i]);
        }
    } catch (...) {
        m_messages = pallets.messages();
        rollbackQuietly(*m_mainTransaction);
        rollbackQuietly(*m_dispenserTransaction);
        report(-1);
        throw;
    }
    m_messages = pallets.messages();
    m_mainTransaction->rollback();
    m_dispenserTransaction->rollback();
    report(-1);
}

bool TPalletImporter::write() {
    TPalletComposer& pallets = composer();
    m_mainTransaction->start();
    m_dispenserTransaction->start();
    bool written = pallets.write();
    m_messages = pallets.messages();
    if (written) {
        try {
            m_mainTransaction->commit();
            m_dispenserTransaction->commit();
        } catch (const fb::Error& error) {
            m_messages << error.text();
            written = false;
        }
    }
    if (!written) {
        rollbackQuietly(*m_mainTransaction);
        rollbackQuietly(*m_dispenserTransaction);
    }
    report(-1);
    return written;
}

} // namespace corvelane
