/*
 * Checks and runs the two QPDF merges: the local one starts the configured program, the REST one
 * posts the facade to the QPDF path. Each check runs the common check first. The REST check then
 * needs a user id other than 0 and a server, but no server program.
 */
#include "services/TQPDFFacade.h"

namespace corvelane {

void TQPDFFacadeLocale::check() const {
    TQPDFFacade::check();
    checkProgram(m_program, QStringLiteral("QPDF"));
}

void TQPDFFacadeLocale::run() {
    // The paths are absolute, so none of them reads as an option.
    runProgram(m_program, {QStringLiteral("--empty"), QStringLiteral("--pages"), inputFile1(), inputFile2(),
                           QStringLiteral("--"), outputFile()});
}

void TQPDFFacadeRestService::check() const {
    TQPDFFacade::check();
    if (m_rest.userId == 0)
        throw PdfMergeError(QStringLiteral("UtenteId non specificato"));
    if (m_rest.server.isEmpty())
        throw PdfMergeError(QStringLiteral("Rest Server QPDF non configurato"));
}

void TQPDFFacadeRestService::run() {
    m_rest.post(QLatin1String(kPath), *this);
}

} // namespace corvelane
