#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace corvelane {

// A merge that could not be checked or run: the Italian text the caller reports.
class PdfMergeError : public std::runtime_error {
public:
    explicit PdfMergeError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Joins two PDF documents into one through an outside tool: the module merges nothing itself,
// it hands the two inputs and the output (full paths) to PDFill or QPDF, run as a local
// program or by a REST service on a server. One object serves one merge: the caller sets the
// files and the tool's settings, calls check(), then run(), and destroys it whatever happened.
// Both raise PdfMergeError; a partly written output is left as the tool left it.
class PdfMergeFacade {
public:
    virtual ~PdfMergeFacade();
    PdfMergeFacade(const PdfMergeFacade&) = delete;
    PdfMergeFacade& operator=(const PdfMergeFacade&) = delete;

    void setInputFile1(const QString& path) { m_input1 = path; }
    void setInputFile2(const QString& path) { m_input2 = path; }
    void setOutputFile(const QString& path) { m_output = path; }
    const QString& inputFile1() const { return m_input1; }
    const QString& inputFile2() const { return m_input2; }
    const QString& outputFile() const { return m_output; }

    // Raises the first missing item; returns when everything is set.
    virtual void check() const;
    // Merges; returns when the tool reported success.
    virtual void run() = 0;

    static constexpr const char* kGenericError = "Errore generico durante l'unione";
    static constexpr const char* kUnknownError = "Esecuzione non riuscita a causa di un errore sconosciuto";

protected:
    PdfMergeFacade() = default;

    // A local program: the path must be configured and name an existing file.
    static void checkProgram(const QString& program, const QString& tool);
    // Starts `program` with `arguments` (no shell, no quoting: each argument reaches it as it
    // is) and waits for it without blocking the application's events. Any way other than an
    // exit code 0 raises kGenericError.
    static void runProgram(const QString& program, const QStringList& arguments);

private:
    QString m_input1;
    QString m_input2;
    QString m_output;
};

// The settings a REST service of the tools shares, and its call.
struct PdfMergeRestService {
    int userId = 0; // the operator, 0 when not given
    QString company;
    QString server; // base address, "http://host:port" with or without a path
    int connectMs = 5000;
    int readMs = 5000;

    // The server's address joined to `path` with exactly one "/" between.
    QString url(const QString& path) const;
    // POSTs the merge request of `facade` to `path`: transport and HTTP errors raised as they
    // came, then the answer's "Status" (0 success) and "Messaggio".
    void post(const QString& path, const PdfMergeFacade& facade) const;
};

} // namespace corvelane
