#pragma once

#include "tests/support/LoopbackHttpPeer.h"

#include <QString>
#include <QStringList>

namespace corvelane::test {

// PDF documents for the merge tests: made with QPdfWriter, one page of text each; merged by
// the tests' stand-ins of the outside tools.
struct PdfFixtures {
    // A one-page PDF holding `text`.
    static void write(const QString& path, const QString& text);

    // Debian's qpdf program; fails the test when it is not installed.
    static QString qpdfProgram();

    // A REST merge service as the servers run it: reads the request's JSON body, joins
    // "FileInput1" and "FileInput2" into "FileOutput" with libqpdf and answers "Status" "0",
    // or "1" with the library's message.
    static LoopbackHttpPeer::Responder qpdfService();

    // A stand-in PDFill program in `folder`: it writes its arguments, one a line, to
    // "arguments.txt" beside itself and copies its second argument (input 1) onto its fourth
    // (the output).
    static QString standInPdfill(const QString& folder);
    static QStringList recordedArguments(const QString& folder);
};

} // namespace corvelane::test
