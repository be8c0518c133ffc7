#pragma once

#include "frame/RecordingInteraction.h"
#include "intake/AcquisitionRequest.h"
#include "intake/AcquisitionResult.h"

#include <memory>

namespace corvelane {

class AcquisitionCleanUp;
class PreLoadPresenter;
class SenderRegistry;
class ShipmentFileConverter;
class WritingStage;

// The acquisition of a shipment file the user picked with "File": after the file checks, the
// preparation gives the prepared file (AcquisitionPreparation), the analysis its findings and
// decision (FileAnalysis), the question "Acquisire il file?" and, on Yes, the writing stage
// its counts. Each stage takes what it needs and hands its output to the next.
//
// One clean-up (AcquisitionCleanUp) runs on every way out after the file checks: the
// temporary files go and, unless the file was acquired, the analysis' transaction is rolled
// back and the pre-load session's identifiers are marked 'ERRORE'. The request is only
// read; what the console shows afterwards comes in the result.
//
//     const AcquisitionResult result =
//         HandPickedAcquisition(request, nullptr, converter, senders, writing).run();
class HandPickedAcquisition {
public:
    // Without a presenter the pre-load's outcome is shown through the request's
    // Interaction; without a converter a configured conversion script cannot run, without a
    // sender registry depositors in sender mode 1, 3 or 4 are refused, and without a
    // writing stage a confirmed file is not written (the memo says so).
    HandPickedAcquisition(const AcquisitionRequest& request, PreLoadPresenter* presenter,
                          ShipmentFileConverter* converter, SenderRegistry* senders, WritingStage* writing);
    ~HandPickedAcquisition();
    HandPickedAcquisition(const HandPickedAcquisition&) = delete;
    HandPickedAcquisition& operator=(const HandPickedAcquisition&) = delete;

    // Runs once.
    AcquisitionResult run();

private:
    // How far a run went, before it becomes the result's outcome.
    enum class Stop {
        Refused,  // a check, a finding or an answer stopped it
        Declined, // No to "Acquisire il file?"
        Acquired, // the writing stage acquired the file
    };
    Stop walk(AcquisitionCleanUp& cleanUp);

    const AcquisitionRequest m_request;
    RecordingInteraction m_ui;
    std::unique_ptr<PreLoadPresenter> m_plainPresenter;
    PreLoadPresenter& m_presenter;
    ShipmentFileConverter* m_converter;
    SenderRegistry* m_senders;
    WritingStage* m_writing;

    AcquisitionResult m_result;
};

} // namespace corvelane
