#pragma once

#include <QString>

#include <functional>

namespace corvelane::print {

// What became of a print job.
struct PrintOutcome {
    enum class Kind {
        Done,    // the output was written (or the layout opened for editing)
        Refused, // the job asks for something this server does not do
        Failed,  // the job, its layout or its output was at fault
    };
    Kind kind = Kind::Done;
    QString message; // Italian, for the user; empty when done
    QString output;  // the PDF written, when any
    int labels = 0;  // pages written

    bool done() const { return kind == Kind::Done; }
};

// The print server linked into the module: it takes the path of an XML print job file (the
// file, never an in-memory job, is the contract between the caller and the server), and for
// "Export" in label mode writes one label per record into the PDF the job names, with the
// layout the job names. "EditaReport" opens the layout in the desktop's editor for that kind
// of file and renders nothing. Every other action, list mode and outputs other than PDF are
// refused. Failures are reported to the caller, never shown in windows of the server's own.
// The PDF is written under a temporary name and takes its name only when complete: a failed
// job leaves no partial PDF (and an earlier file of that name as it was).
class PrintServer {
public:
    // Opens a file the way the desktop does (the layout for "EditaReport", the PDF when the
    // job asks to show it at once); false when it could not.
    using DocumentOpener = std::function<bool(const QString& path)>;

    PrintServer();
    explicit PrintServer(DocumentOpener opener) : m_open(std::move(opener)) {}

    PrintOutcome run(const QString& jobFile) const;

private:
    PrintOutcome exportLabels(class PrintJobReader& job, const QString& jobFile) const;

    DocumentOpener m_open;
};

} // namespace corvelane::print
