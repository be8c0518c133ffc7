#pragma once

#include <QStringList>

namespace corvelane {

// `export`: the carton export of the import console's "Export Corvelane" for a user, with the
// dialog's defaults (the newest barcode range, the user's DirExpCorveLane, CSV, text and
// labels, both splits) unless the options say otherwise. Each file written goes to standard
// output, one path a line; messages and questions to standard error.
// Exit status: 0 after "Export generato", 1 for a warning of the checks or a declined
// question, 2 for errors (and for options that cannot be understood).
int runExportCommand(const QStringList& options, int userNumber);

} // namespace corvelane
