#pragma once

#include "export/ConversionOutcome.h"

#include <QString>

namespace corvelane {

class Interaction;

// One conversion of a file with a script, as its callers ask for it: the shipment-file
// acquisitions (the script named by `CorvelaneConfConvCSV` or `CorvelaneConfConvCSVReplica`,
// origin = the user's file as it is, destination = "convertito.csv"), the carton export (the
// script named by `CorvelaneConfConvExpCSV`, skip-first-line and insert-header on) and the
// conversion dialog. Callers pass the paths they have: nothing is copied beside the user's
// files.
struct FileConversionRequest {
    QString script;      // the ".conf" script
    QString origin;      // the file to convert
    QString destination; // the file to write
    bool skipFirstLine = false;
    bool insertHeader = false;
    QString replacement = QStringLiteral(":");
};

// The file-level conversion. The origin is read once, in pieces; the destination is written
// under a temporary name in its own folder and takes its name only when complete, so a failed
// conversion leaves no destination file (an older file of that name stays as it was). When
// there are anomalies they are all written, one per line, to "Anomalie.txt" in the origin's
// folder (the file is replaced); a clean run leaves any such file alone.
class FileConversion {
public:
    // The warning that stops a conversion before it starts, or an empty text:
    // no origin file, no destination, or a destination folder that does not exist.
    static QString precondition(const FileConversionRequest& request);

    // Runs the conversion without asking or showing anything; `ui`, when given, only shows
    // the progress (0-100 by the share of the origin read, so that the origin is read once;
    // hidden at the end). A failed precondition, a missing or unreadable script or origin and
    // a write error give Failed with the message to show.
    static ConversionOutcome run(const FileConversionRequest& request, Interaction* ui = nullptr);

    // The name of the anomaly file.
    static QString anomalyFileName() { return QStringLiteral("Anomalie.txt"); }
};

} // namespace corvelane
