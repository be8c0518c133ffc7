#pragma once

#include "intake/AcquisitionSummary.h"

#include <QString>

namespace corvelane {

class Interaction;
struct AcquisitionRequest;
struct AnalysisFindings;
struct PreparedFile;
namespace fb {
class Transaction;
} // namespace fb

// What the writing stage is handed: the request's options, the prepared file, what the
// analysis found, the analysis' transaction (the writing goes on in it) and the user.
struct WritingInput {
    const AcquisitionRequest& request;
    const PreparedFile& file;
    const AnalysisFindings& findings;
    fb::Transaction& transaction;
    Interaction& ui;
};

// What the writing stage did: whether the file went in, its File Number [01] as the lines
// gave it, and the totals of the summary.
struct WritingOutcome {
    bool written = false;
    QString fileNumber;
    AcquisitionSummary summary;
    // The pre-load session's identifiers were marked 'ERRORE' by the stage itself.
    bool sessionMarked = false;

    explicit operator bool() const { return written; }
};

// The stage after the user confirmed "Acquisire il file?": it writes the file's shipments,
// cartons, clients, contacts and orders in the analysis' transaction, commits, runs the
// steps after the commit and shows the end message.
class WritingStage {
public:
    virtual ~WritingStage() = default;
    virtual WritingOutcome write(const WritingInput& input) = 0;
};

} // namespace corvelane
