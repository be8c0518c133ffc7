#pragma once

#include "services/PdfMergeFacade.h"

namespace corvelane {

// PDFill, the merge tool whose command is "merge INPUT1 INPUT2 OUTPUT".
class TPDFillFacade : public PdfMergeFacade {
protected:
    TPDFillFacade() = default;
};

// PDFill run as a program of this machine.
class TPDFillFacadeLocale : public TPDFillFacade {
public:
    void setProgram(const QString& path) { m_program = path; }

    void check() const override;
    void run() override;

private:
    QString m_program;
};

// PDFill run by the REST service of a server ("/Pdfill/UnionePdf"). The program's path on the
// server must be configured, but the service knows it: it is not sent.
class TPDFillFacadeRestService : public TPDFillFacade {
public:
    static constexpr const char* kPath = "/Pdfill/UnionePdf";

    void setUserId(int userId) { m_rest.userId = userId; }
    void setCompany(const QString& company) { m_rest.company = company; }
    void setServer(const QString& server) { m_rest.server = server; }
    void setServerProgram(const QString& path) { m_serverProgram = path; }
    // Time-outs other than the 5,000 ms of both, for the tests.
    void setTimeouts(int connectMs, int readMs) {
        m_rest.connectMs = connectMs;
        m_rest.readMs = readMs;
    }

    void check() const override;
    void run() override;

private:
    PdfMergeRestService m_rest;
    QString m_serverProgram;
};

} // namespace corvelane
