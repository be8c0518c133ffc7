#pragma once

#include "replica/PalletDataList.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvelane {

class GeneratorSource;

namespace fb {
class Attachment;
class Statement;
class Transaction;
} // namespace fb

// Turns the pallet fields that some clients give on each carton (IDPLT and the pallet
// measures) into the client's pallets: one PALLET_T header per pallet of a shipment and one
// PALLET_R row per carton on it, in the dispenser archive.
//
// Composing reads the main archive and only fills the list in memory; a carton whose data
// cannot be used becomes a message and is left out, it never stops the composition.
// Writing puts the composed pallets into the dispenser archive within the write
// transaction, which the caller starts, commits or rolls back.
class TPalletComposer {
public:
    // Which carton column is the carton's code on a pallet (the SorgenteBarcode parameter).
    // Any other value gives rows without a carton code, and the code is not checked.
    enum BarcodeSource { CartonBarcode = 0, ClientBarcode = 1 };

    struct Settings {
        QString company;          // LINEA of the headers (null when empty)
        QString depositor;        // DEPOSITANTE of the headers (null when empty)
        QString cartonMarkPrefix; // the depositor's carton-mark prefix, inside the pallet mark
        int barcodeSource = CartonBarcode;
        int userNumber = 0; // OPERATORE of the headers
        fb::Attachment* mainArchive = nullptr;
        fb::Transaction* readTransaction = nullptr; // on the main archive
        fb::Attachment* dispenserArchive = nullptr;
        fb::Transaction* writeTransaction = nullptr; // on the dispenser archive
    };

    explicit TPalletComposer(const Settings& settings);
    ~TPalletComposer();
    TPalletComposer(const TPalletComposer&) = delete;
    TPalletComposer& operator=(const TPalletComposer&) = delete;

    const Settings& settings() const { return m_settings; }

    // Forgets the composed pallets (the messages stay until clearMessages or a write).
    void clear();
    // Adds the pallets of the shipment with that CORVELANE.ID to the composed ones; a
    // shipment that does not exist adds nothing. Database errors propagate.
    void composeShipment(qint64 shipmentId);
    int count() const { return m_pallets.count(); }
    const TPalletDataList& pallets() const { return m_pallets; }

    // Writes every composed pallet in composition order, drawing its numbers from the
    // dispenser archive's generators. False at the first failure, with its text as the
    // only message; what was written before stays in the write transaction for the caller
    // to roll back.
    bool write();

    const QStringList& messages() const { return m_messages; }
    void clearMessages() { m_messages.clear(); }

    // Called with 0..100 as the pallets are written.
    void setProgress(std::function<void(int percent)> progress) { m_progress = std::move(progress); }

private:
    void prepareReading();
    void prepareWriting();
    void writePallet(TPalletData& pallet);
    QString nextValue(const QString& generator);

    Settings m_settings;
    TPalletDataList m_pallets;
    QStringList m_messages;
    std::function<void(int)> m_progress;
    std::unique_ptr<fb::Statement> m_readShipment;
    std::unique_ptr<fb::Statement> m_readCartons;
    std::unique_ptr<fb::Statement> m_insertHeader;
    std::unique_ptr<fb::Statement> m_insertRow;
    std::unique_ptr<GeneratorSource> m_generators;
};

} // namespace corvelane
