/*
 * Runs the pallet composer over a whole file, using one concurrency transaction on each archive;
 * the transactions and the composer are created together on first use. composeFile only composes
 * and rolls both back, keeping the pallets in memory; registerFile composes and writes shipment by
 * shipment and commits both when anything was written; write writes what is composed and commits.
 * Progress goes through report, which is given -1 when an operation ends.
 */
#include "replica/PalletImporter.h"

#include "frame/DbHelpers.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QScopeGuard>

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
        // The transactions are created once here but started by each operation, which ends them by
        // commit or rollback.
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
        // While a file is registered the progress follows the file's shipments, not each
        // shipment's writing.
        m_composer->setProgress([this](int percent) {
            if (!m_registering)
                report(percent);
        });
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

// Ordering by PROG_NR puts rows with the same shipment number next to each other, which
// registerFile's flush relies on.
std::vector<std::pair<qint64, QString>> TPalletImporter::fileShipments(const QString& fileName) {
    if (!m_fileShipments)
        m_fileShipments = std::make_unique<fb::Statement>(
            *m_mainTransaction, "SELECT ID, PROG_NR FROM CORVELANE WHERE CORVELANE_NAME = :CORVELANE_NAME "
                                "ORDER BY PROG_NR");
    m_fileShipments->set("CORVELANE_NAME", fileName);
    m_fileShipments->execute();
    std::vector<std::pair<qint64, QString>> shipments;
    while (m_fileShipments->fetch())
        shipments.emplace_back(m_fileShipments->integer("ID"), m_fileShipments->text("PROG_NR"));
    return shipments;
}

void TPalletImporter::rollbackBoth() {
    rollbackQuietly(*m_mainTransaction);
    rollbackQuietly(*m_dispenserTransaction);
}

void TPalletImporter::composeFile(const QString& fileName) {
    TPalletComposer& pallets = composer();
    // Nothing composed here is written: both transactions end in rollback, and the pallets stay in
    // the composer for count() or a later write().
    m_mainTransaction->start();
    m_dispenserTransaction->start();
    pallets.clear();
    pallets.clearMessages();
    m_messages.clear();
    try {
        const auto shipments = fileShipments(fileName);
        for (size_t i = 0; i < shipments.size(); ++i) {
            // With 4 shipments the reports are 0, 25, 50 and 75 before each one, then -1.
            report(int(i * 100 / shipments.size()));
            pallets.composeShipment(shipments[i].first);
        }
    } catch (...) {
        // The carton messages are kept before rethrowing, so the caller can still read them.
        m_messages = pallets.messages();
        rollbackBoth();
        report(-1);
        throw;
    }
    m_messages = pallets.messages();
    m_mainTransaction->rollback();
    m_dispenserTransaction->rollback();
    report(-1);
}

std::optional<int> TPalletImporter::registerFile(const QString& fileName) {
    TPalletComposer& pallets = composer();
    m_registering = true;
    // The guard resets m_registering on every way out, exceptions included, so later progress
    // reports get through again.
    const auto done = qScopeGuard([this] { m_registering = false; });
    m_mainTransaction->start();
    m_dispenserTransaction->start();
    pallets.clear();
    pallets.clearMessages();
    m_messages.clear();
    m_writeFailure.clear();
    int written = 0;
    // The composed pallets of one shipment number go out before the next number is
    // composed: a pallet is found by shipment number and IDPLT, and the shipments come in
    // PROG_NR order, so no later shipment can add to them.
    const auto flush = [&] {
        if (pallets.count() == 0)
            return true;
        if (!pallets.write()) {
            m_writeFailure = pallets.messages();
            return false;
        }
        written += pallets.count();
        pallets.clear();
        return true;
    };
    const auto failed = [this]() -> std::optional<int> {
        rollbackBoth();
        report(-1);
        return std::nullopt;
    };
    try {
        const auto shipments = fileShipments(fileName);
        for (size_t i = 0; i < shipments.size(); ++i) {
            report(int(i * 100 / shipments.size()));
            // Rows with PROG_NR A, A, B: before the third, the pallets of both A rows are written
            // and cleared.
            if (i > 0 && shipments[i].second != shipments[i - 1].second && !flush())
                return failed();
            pallets.composeShipment(shipments[i].first);
            // Messages are collected after each shipment because a write clears the composer's
            // messages.
            m_messages += pallets.messages();
            pallets.clearMessages();
        }
        if (!flush())
            return failed();
    } catch (...) {
        m_messages += pallets.messages();
        rollbackBoth();
        report(-1);
        throw;
    }
    try {
        // When nothing was written both are rolled back and 0 is returned.
        if (written == 0) {
            rollbackBoth();
        } else {
            m_mainTransaction->commit();
            m_dispenserTransaction->commit();
        }
    } catch (const fb::Error& error) {
        m_writeFailure << error.text();
        return failed();
    }
    report(-1);
    return written;
}

// False when the composer's write or either commit fails; messages then hold the reason and both
// transactions are rolled back.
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
    if (!written)
        rollbackBoth();
    report(-1);
    return written;
}

} // namespace corvelane
