#pragma once

#include <QStringList>

namespace corvelane {

// `pdf-pairing [--yes] [--keep-existing] [--no-single] FILE_NUMBER`: "Unione doppi PDF" of the
// quick transfer console, with the PDF pairing configuration of the host warehouse database.
// --yes answers every question Yes; --keep-existing answers No to overwriting a merged PDF
// already there, --no-single to taking one file alone. The memo on standard output, the
// messages on standard error; exit status 0 done (each shipment's fate is in the memo), 1
// refused, declined or pairing not configured, 2 options that cannot be understood.
int runPdfPairingCommand(const QStringList& options, int userNumber);

// `pdf-merge IN1 IN2 OUT`: one merge by the configured tool, checked then run. Exit status 0
// merged (the output's path on standard output), 2 with the message on standard error.
int runPdfMergeCommand(const QStringList& options, int userNumber);

} // namespace corvelane
