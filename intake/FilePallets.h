#pragma once

#include <QString>
#include <QStringList>

namespace corvelane {

class Interaction;
namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// The client's pallets of a file's shipments in the dispenser archive. The Replica exchange
// does the work; the application's wiring hands it to the writing stage and to the
// cancellation.
class FilePallets {
public:
    // What the registration of a file's pallets needs.
    struct Registration {
        QString company;    // the user's company
        QString depositor;  // DepositanteDepotrix
        QString cartonSign; // the depositor's carton sign
        int userNumber = 0;
        fb::Attachment* mainArchive = nullptr;
        fb::Attachment* dispenser = nullptr;
        int barcodeSource = 0; // SorgenteBarcode
    };

    virtual ~FilePallets() = default;

    // After the acquisition's commit: composes and writes the pallets of the file's
    // shipments, reporting each step in the summary memo. A failure is reported, never
    // raised: the acquisition it follows is already committed.
    virtual void registerPallets(Interaction& ui, const Registration& registration,
                                 const QString& fileNumber) = 0;
    // Deletes the depositor's pallets of these shipments in the dispenser archive's
    // transaction, which the caller commits. Database errors propagate.
    virtual void deletePallets(fb::Transaction& dispenser, const QString& depositor,
                               const QStringList& shipmentNumbers) = 0;
};

} // namespace corvelane
