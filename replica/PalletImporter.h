#pragma once

#include "replica/PalletComposer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace corvelane {

namespace fb {
class Attachment;
class Statement;
class Transaction;
} // namespace fb

// Registers the client's pallets of every shipment of an acquired file: composes them from
// the main archive, then writes them into the dispenser archive all or nothing. It runs on
// transactions of its own on both archives, so it can follow the acquisition's commit.
class TPalletImporter {
public:
    struct Settings {
        QString company;
        QString depositor;
        QString cartonMarkPrefix;
        int userNumber = 0;
        fb::Attachment* mainArchive = nullptr;
        fb::Attachment* dispenserArchive = nullptr;
        int barcodeSource = TPalletComposer::CartonBarcode;
    };

    explicit TPalletImporter(const Settings& settings);
    ~TPalletImporter();
    TPalletImporter(const TPalletImporter&) = delete;
    TPalletImporter& operator=(const TPalletImporter&) = delete;

    // Called with 0..100 while a file is composed or written, and -1 at the end.
    void setProgress(std::function<void(int percent)> progress) { m_progress = std::move(progress); }

    // Composes the shipments of the file (CORVELANE_NAME as stored) in PROG_NR order. Nothing
    // is written: both transactions are rolled back afterwards. The messages are those of
    // this file only. Database errors propagate.
    void composeFile(const QString& fileName);
    int count() const;
    // Writes the composed pallets: on success both transactions are committed; on failure
    // both are rolled back, nothing stays written and the reason is in the messages.
    bool write();
    const QStringList& messages() const { return m_messages; }

    // composeFile and write in one pass, a shipment number at a time: only the cartons of
    // one shipment are held in memory, however large the file. The same rows are written,
    // in the same order, all or nothing. Returns the number of pallets written (0: none
    // composed, nothing written), or nullopt when writing failed: both transactions are
    // rolled back and the reason is in writeFailure(). messages() holds the composition's
    // findings (up to the failure, when writing failed). Database errors of the composition
    // propagate, with both transactions rolled back.
    std::optional<int> registerFile(const QString& fileName);
    const QStringList& writeFailure() const { return m_writeFailure; }

private:
    TPalletComposer& composer();
    // The file's shipments (ID, PROG_NR as text) in PROG_NR order.
    std::vector<std::pair<qint64, QString>> fileShipments(const QString& fileName);
    void rollbackBoth();
    void report(int percent);

    Settings m_settings;
    std::unique_ptr<fb::Transaction> m_mainTransaction;
    std::unique_ptr<fb::Transaction> m_dispenserTransaction;
    std::unique_ptr<TPalletComposer> m_composer;
    std::unique_ptr<fb::Statement> m_fileShipments;
    std::function<void(int)> m_progress;
    QStringList m_messages;
    QStringList m_writeFailure;
    bool m_registering = false;
};

} // namespace corvelane
