/*
 * Checks and runs the two PDFill merges. The local one starts the configured program with the
 * arguments merge, both inputs and the output. The REST one posts the facade itself to the PDFill
 * path after checking the user, the server and the server program.
 */
#include "services/TPDFillFacade.h"

namespace corvelane {

void TPDFillFacadeLocale::check() const {
    TPDFillFacade::check();
    checkProgram(m_program, QStringLiteral("PDFill"));
}

void TPDFillFacadeLocale::run() {
    runProgram(m_program, {QStringLiteral("merge"), inputFile1(), inputFile2(), outputFile()});
}

void TPDFillFacadeRestService::check() const {
    TPDFillFacade::check();
    // The common check runs first, then these in order, so the first unset value is the one
    // reported.
    if (m_rest.userId == 0)
        throw PdfMergeError(QStringLiteral("UtenteId non specificato"));
    if (m_rest.server.isEmpty())
        throw PdfMergeError(QStringLiteral("Rest Server PDFill non configurato"));
    if (m_serverProgram.isEmpty())
        throw PdfMergeError(QStringLiteral("Programma PDFill su Server Rest non configurato"));
}

void TPDFillFacadeRestService::run() {
    m_rest.post(QLatin1String(kPath), *this);
}

} // namespace corvelane
