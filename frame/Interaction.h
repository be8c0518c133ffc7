#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvelane {

enum class MessageKind { Information, Warning, Error, Question };

struct FileRequest {
    enum class Mode { Open, Save, Folder };
    Mode mode = Mode::Open;
    QString title;
    // Filters in the "Description|*.EXT;*.EXT|Description|..." form the screens were
    // designed with; each front end turns it into its own.
    QString filter;
    QString initialFolder;
    QString initialFile;
};

// Message texts break their lines with "\r" (also "\r\n"); a dialog or a terminal shows
// them with "\n".
inline QString withLineFeeds(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The only way the logic reaches the user. Screens answer it with real dialogs and their
// own memo and progress bar; tests script it; the command line answers from its flags.
// Nothing below the screens shows a dialog by itself.
class Interaction {
public:
    virtual ~Interaction() = default;

    // A message box with an OK button.
    virtual void message(MessageKind kind, const QString& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool ask(const QString& question, MessageKind kind = MessageKind::Question) = 0;
    // A file or folder; empty when the user cancels.
    virtual std::optional<QString> chooseFile(const FileRequest& request) = 0;
    // Lines the user reads before deciding: with askYesNo the answer (Yes = true), otherwise
    // a list with a single close button (false).
    virtual bool review(const QString& title, const QStringList& lines, bool askYesNo) = 0;
    // A small form of text fields; empty when the user cancels.
    virtual std::optional<QStringList> askFields(const QString& title, const QString& text,
                                                 const QStringList& labels) = 0;
    // One line of the running summary memo, and clearing it.
    virtual void memo(const QString& line) = 0;
    virtual void clearMemo() = 0;
    // Progress of a long loop, 0 to 100; -1 hides the bar.
    virtual void progress(int percent) = 0;

    void information(const QString& text) { message(MessageKind::Information, text); }
    void warning(const QString& text) { message(MessageKind::Warning, text); }
    void error(const QString& text) { message(MessageKind::Error, text); }
};

} // namespace corvelane
