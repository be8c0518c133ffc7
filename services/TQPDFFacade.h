#pragma once

#include "services/PdfMergeFacade.h"

namespace corvelane {

// QPDF, the merge tool that starts from an empty document and appends the pages of both
// inputs: "--empty --pages INPUT1 INPUT2 -- OUTPUT".
class TQPDFFacade : public PdfMergeFacade {
protected:
    TQPDFFacade() = default;
};

// QPDF run as a program of this machine (Debian's qpdf).
class TQPDFFacadeLocale : public TQPDFFacade {
public:
    void setProgram(const QString& path) { m_program = path; }

    void check() const override;
    // qpdf's exit code 3 (output written, with warnings) is a failure like any code but 0.
    void run() override;

private:
    QString m_program;
};

// QPDF run by the REST service of a server ("/Qpdf/UnionePdf").
class TQPDFFacadeRestService : public TQPDFFacade {
public:
    static constexpr const char* kPath = "/Qpdf/UnionePdf";

    void setUserId(int userId) { m_rest.userId = userId; }
    void setCompany(const QString& company) { m_rest.company = company; }
    void setServer(const QString& server) { m_rest.server = server; }
    // Time-outs other than the 5,000 ms of both, for the tests.
    void setTimeouts(int connectMs, int readMs) {
        m_rest.connectMs = connectMs;
        m_rest.readMs = readMs;
    }

    void check() const override;
    void run() override;

private:
    PdfMergeRestService m_rest;
};

} // namespace corvelane
