#pragma once

#include "frame/RecordingInteraction.h"
#include "intake/AcquisitionSummary.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvelane {

// What one acquisition did, read alike by the console, the command line and the tests.
struct AcquisitionResult {
    enum class Outcome {
        NotRun,   // nothing to run it (no acquisition installed in the console)
        Acquired, // the file's shipments were written and committed
        Refused,  // stopped by a check, a finding or the user's answer to a warning
        Declined, // the user answered No to "Acquisire il file?"
        Failed,   // stopped by an error (database, conversion, writing): the error was shown
    };
    Outcome outcome = Outcome::NotRun;
    // The totals of the writing (all zero when nothing was written).
    AcquisitionSummary summary;
    // File Number [01] the analysis read (first 20 characters), also when the file was not
    // written: the console offers it for the quick transfer.
    QString fileNumber;
    // The File Numbers whose shipments went in.
    QStringList fileNumbersWritten;
    // The file the console shows afterwards: the pre-load's integrated file, or the text a
    // workbook became; empty when the run did not get that far.
    QString shownFile;
    // The message boxes and questions shown during the run, in order.
    std::vector<ShownMessage> messages;

    bool acquired() const { return outcome == Outcome::Acquired; }
};

} // namespace corvelane
