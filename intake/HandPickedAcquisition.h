#pragma once

#include "frame/RecordingInteraction.h"
#include "intake/AcquisitionRequest.h"
#include "intake/AcquisitionResult.h"
#include "intake/AcquisitionState.h"

#include <memory>

namespace corvelane {

class PostcodeTable;
class PreLoadPresenter;
class SenderRegistry;
class ShipmentFileConverter;
class ShipmentInputPreparation;
class WritingStage;
namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// The acquisition of a shipment file the user picked with "File": the preparation (file
// checks, spreadsheet and conversion script, the depositor's settings, the sender registry,
// the pre-load with its answer, the contact settings), the analysis of the integrated file,
// the question "Acquisire il file?" and, on Yes, the writing stage.
//
// Every stop after the file checks cleans up: the analysis' transaction is rolled back, the
// temporary files go and the pre-load session's identifiers are marked 'ERRORE'. The
// request is only read; what the console shows afterwards comes in the result.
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

    // What the acquisition carried so far (for tests).
    const AcquisitionState& state() const { return m_state; }

private:
    // How far a run went, before it becomes the result's outcome.
    enum class Stop {
        Refused,  // a check, a finding or an answer stopped it
        Declined, // No to "Acquisire il file?"
        Acquired, // the writing stage acquired the file
    };
    Stop walk();
    bool prepare();
    bool readDepositor();
    bool prepareSenders();
    bool readContactSettings();
    void cleanUp(bool acquired) noexcept;
    QString global(const QString& key) const;

    const AcquisitionRequest m_request;
    RecordingInteraction m_ui;
    std::unique_ptr<PreLoadPresenter> m_plainPresenter;
    PreLoadPresenter& m_presenter;
    ShipmentFileConverter* m_converter;
    SenderRegistry* m_senders;
    WritingStage* m_writing;

    AcquisitionState m_state;
    AcquisitionResult m_result;
    std::unique_ptr<ShipmentInputPreparation> m_preparation;
    std::unique_ptr<fb::Attachment> m_warehouse;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<PostcodeTable> m_postcodes;
};

} // namespace corvelane
