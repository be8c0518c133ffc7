#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvelane {

class FilePallets;
class Interaction;
class TTabXForm;
namespace fb {
class Attachment;
class DistributedTransaction;
class Transaction;
} // namespace fb

// "Annulla acquisiz." of the import console: removes every shipment acquired under one File
// Number together with its cartons, orders, snapshot copies, the contacts the acquisition
// generated, the customers no other file uses, and the client's pallets of its shipments in
// the dispenser archive. A file with any shipment already transferred to the warehouse is
// refused.
//
// The two archives change together: the checks, the main archive's deletion and the pallets'
// deletion run in one transaction over both, committed in two phases. Any failure, the commit
// of either archive included, leaves both as they were; a process dying between the two
// phases leaves both parts prepared, and the next connection to either archive settles them
// alike (both done or neither).
class AcquisitionCancellation {
public:
    enum class Outcome {
        Cancelled,
        Empty,              // no File Number given
        TooLong,            // longer than a stored File Number can be
        NotFound,           // no shipment with that File Number
        AlreadyTransferred, // some shipment has gone to the warehouse
        Declined,           // the user answered No
        Failed,             // a database error or no dispenser archive; nothing changed
    };

    // The longest File Number the shipment tables store (CORVELANE_NAME).
    static constexpr int kMaxFileNumberLength = 20;

    // `dispenser` is the console's dispenser archive; the main archive, the depositor whose
    // pallets are deleted (DepositanteDepotrix) and the contacts flag
    // (GenContattImportCorveLane) come from `context`; `pallets` deletes the pallets.
    AcquisitionCancellation(TTabXForm& context, fb::Attachment& dispenser, Interaction& ui,
                            FilePallets& pallets);

    // Cancels the file typed (or picked) by the user; apostrophes are matched in the "´"
    // form the File Numbers are stored in. Reports everything through the interaction.
    Outcome run(const QString& typedFileNumber);

private:
    // The refusal, if any; otherwise the confirmation lines of the files sharing customers.
    std::optional<Outcome> check(fb::Transaction& transaction, const QString& fileNumber,
                                 QStringList& sharingFiles);
    bool confirm(const QStringList& sharingFiles);
    Outcome remove(fb::DistributedTransaction& both, const QString& fileNumber);

    TTabXForm& m_context;
    fb::Attachment& m_dispenser;
    Interaction& m_ui;
    FilePallets& m_pallets;
};

} // namespace corvelane
