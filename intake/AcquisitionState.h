#pragma once

#include "intake/AcquisitionSummary.h"
#include "intake/DepositorSettings.h"
#include "intake/Post2020Figures.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace corvelane {

class Interaction;
class PostcodeTable;
class SenderRegistry;
class TDataModuleCorvelane;
namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// What one acquisition of a hand-picked shipment file carries from its preparation through
// the analysis to the writing stage.
struct AcquisitionState {
    // Where it runs.
    TDataModuleCorvelane* dataModule = nullptr;
    Interaction* ui = nullptr;           // the user's interaction: its memo is the summary memo
    fb::Attachment* dispenser = nullptr; // the console's dispenser archive
    fb::Attachment* warehouse = nullptr; // the host warehouse database (ArchivioLog), when connected

    // The request.
    QString chosenFile;                    // as the user picked it
    bool addressErrorsNonBlocking = false; // "Rendi non bloccanti errori Cap - Loc. - Prov. - Paese"
    bool generateContacts = false;         // GenContattImportCorveLane
    QString cashCollectionType;            // TipoIncassoCash
    QString codCollectionType;             // TipoIncassoCod
    int workType = 0;                      // TipoLavCorveLane

    // Preparation.
    DepositorSettings depositor;
    QString contactLine;               // LineaContCorveLane
    QString contactClassification;     // ClassContCorveLane
    bool importChecksDisabled = false; // DisabilitaControlliImport = "1"
    bool extraRefOrdChecks = false;    // ControlliDestSuExtraRefOrd = "1"
    qint64 session = 0;                // the pre-load session (0 until it succeeded)
    QString integratedFile;            // the file the analysis and the writing stage read
    bool skipFirstLine = false;        // for the integrated file: always false
    QStringList temporaryFiles;        // made by the preparation, deleted at the end

    // Analysis.
    QString fileNumber;                      // File Number [01], first 20 characters
    bool barcodeMissing = false;             // some line had no Barcode [09]
    std::optional<Post2020Figures> post2020; // post-2020 depositors only
    // The analysis' transaction on the main archive: the writing stage goes on using it.
    fb::Transaction* transaction = nullptr;
    PostcodeTable* postcodes = nullptr; // CAP_PROVINCE of the dispenser archive

    // Senders (sender handling mode, DepositorSettings::modoGestioneMittente).
    SenderRegistry* senderRegistry = nullptr; // prepared for modes 1, 3 and 4; null otherwise
    struct SenderToCode {
        QString code; // SENDER_CODE [106]
        QString name; // SENDER [50] of the first line with that code
    };
    // Mode 4: the sender codes the registry does not know yet, in the order found; the
    // writing stage codes them after the commit.
    std::vector<SenderToCode> sendersToCode;
};

// What the writing stage did: whether the file went in, its File Number [01] as the lines
// gave it, and the totals of the summary.
struct WritingOutcome {
    bool written = false;
    QString fileNumber;
    AcquisitionSummary summary;

    explicit operator bool() const { return written; }
};

// The stage after the user confirmed "Acquisire il file?": it writes the file's shipments,
// cartons, clients, contacts and orders in the analysis' transaction, commits, runs the
// steps after the commit and shows the end message.
class WritingStage {
public:
    virtual ~WritingStage() = default;
    virtual WritingOutcome write(AcquisitionState& state) = 0;
};

} // namespace corvelane
