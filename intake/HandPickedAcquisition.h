#pragma once

#include "intake/AcquisitionState.h"

#include <memory>

namespace corvelane {

class ImportConsole;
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

// The acquisition of a shipment file the user picked with "File", up to the user's
// confirmation: the preparation (file checks, spreadsheet and conversion script, the
// depositor's settings, the sender registry, the pre-load with its answer, the contact
// settings), the analysis of the integrated file, and the question "Acquisire il file?".
// A Yes hands the state to the writing stage.
//
// Every stop after the file checks cleans up: the temporary files go, the pre-load
// session's identifiers are marked 'ERRORE' and "Salta prima riga" gets back the state it
// had when "Acquisisci" was pressed.
//
//     HandPickedAcquisition(console, presenter, converter, senders, writing).run();
class HandPickedAcquisition {
public:
    // Only `presenter` is required: without a converter a configured conversion script
    // cannot run, without a sender registry depositors in sender mode 1, 3 or 4 are
    // refused, and without a writing stage a confirmed file is not written (the memo says
    // so).
    HandPickedAcquisition(ImportConsole& console, PreLoadPresenter& presenter,
                          ShipmentFileConverter* converter, SenderRegistry* senders, WritingStage* writing);
    ~HandPickedAcquisition();
    HandPickedAcquisition(const HandPickedAcquisition&) = delete;
    HandPickedAcquisition& operator=(const HandPickedAcquisition&) = delete;

    enum class Outcome {
        Stopped,   // stopped before the pre-load session existed, or with nothing to clean up
        Refused,   // stopped (a finding, an answer, an error) after clean-up
        Declined,  // the user answered No to the question
        Handed,    // confirmed and handed to the writing stage, which acquired the file
        NotWritten // confirmed, but the writing stage did not acquire the file (or is absent)
    };
    Outcome run();

    // What the acquisition carried so far (for the writing stage and for tests).
    const AcquisitionState& state() const { return m_state; }

private:
    bool prepare();
    bool readDepositor();
    bool prepareSenders();
    bool readContactSettings();
    void cleanUp();
    QString global(const QString& key) const;

    ImportConsole& m_console;
    PreLoadPresenter& m_presenter;
    ShipmentFileConverter* m_converter;
    SenderRegistry* m_senders;
    WritingStage* m_writing;

    AcquisitionState m_state;
    std::unique_ptr<ShipmentInputPreparation> m_preparation;
    std::unique_ptr<fb::Attachment> m_warehouse;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<PostcodeTable> m_postcodes;
};

} // namespace corvelane
