#pragma once

#include "intake/PreparedFile.h"

#include <QString>

#include <optional>

namespace corvelane {

class AcquisitionCleanUp;
class Interaction;
class PreLoadPresenter;
class SenderRegistry;
class ShipmentFileConverter;
struct AcquisitionRequest;

// The first stage of an acquisition, from the file the user picked to the integrated file:
// the spreadsheet and the conversion script, the depositor's settings, the sender registry,
// the pre-load with its answer, the contact settings and the settings of the analysis.
//
//     AcquisitionCleanUp cleanUp(request.dispenser, ui);
//     AcquisitionPreparation::Outcome prepared =
//         AcquisitionPreparation(request, ui, presenter, converter, senders).prepare(cleanUp);
//     if (!prepared.file) return; // the user has been told why
class AcquisitionPreparation {
public:
    struct Outcome {
        // Nothing when the acquisition must end; the reason has been shown.
        std::optional<PreparedFile> file;
        // The file the console shows afterwards: the pre-load's integrated file, or the text a
        // workbook became; empty when the preparation did not get that far.
        QString shownFile;
    };

    // Without a converter a configured conversion script cannot run; without a sender
    // registry depositors in sender mode 1, 3 or 4 are refused.
    AcquisitionPreparation(const AcquisitionRequest& request, Interaction& ui, PreLoadPresenter& presenter,
                           ShipmentFileConverter* converter, SenderRegistry* senders);

    // What it leaves to undo (temporary files, the identifiers handed out) goes to `cleanUp`.
    // Database errors propagate.
    Outcome prepare(AcquisitionCleanUp& cleanUp);

private:
    bool readDepositor(PreparedFile& file);
    bool prepareSenders(PreparedFile& file);
    bool readContactSettings(PreparedFile& file);
    QString global(const QString& key) const;

    const AcquisitionRequest& m_request;
    Interaction& m_ui;
    PreLoadPresenter& m_presenter;
    ShipmentFileConverter* m_converter;
    SenderRegistry* m_senders;
};

} // namespace corvelane
