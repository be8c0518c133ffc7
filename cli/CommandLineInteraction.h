#pragma once

#include "frame/Interaction.h"

#include <QStringList>

#include <cstdio>
#include <optional>

namespace corvelane {

// The user of the command line: memo lines go to standard output exactly as the memo shows
// them, message boxes to standard error, questions are answered Yes only when the run was
// started with --yes (otherwise No, and the answer is printed), and nothing is ever chosen
// interactively.
class CommandLineInteraction : public Interaction {
public:
    explicit CommandLineInteraction(bool answerYes, std::FILE* out = stdout, std::FILE* err = stderr)
        : m_yes(answerYes), m_out(out), m_err(err) {}

    void message(MessageKind kind, const QString& text) override;
    bool ask(const QString& question, MessageKind kind) override;
    std::optional<QString> chooseFile(const FileRequest& request) override;
    bool review(const QString& title, const QStringList& lines, bool askYesNo) override;
    std::optional<QStringList> askFields(const QString& title, const QString& text,
                                         const QStringList& labels) override;
    void memo(const QString& line) override;
    void clearMemo() override {}
    void progress(int) override {}

    // True when any error box was shown.
    bool errorShown() const { return m_errorShown; }
    // Whether a message box with exactly this text was shown.
    bool shown(const QString& text) const { return m_shown.contains(text); }
    // The file the next file dialog "chooses": the file given on the command line.
    void setFileToChoose(const QString& path) { m_fileToChoose = path; }

private:
    void printErr(const QString& text);

    bool m_yes;
    std::FILE* m_out;
    std::FILE* m_err;
    bool m_errorShown = false;
    QStringList m_shown;
    std::optional<QString> m_fileToChoose;
};

} // namespace corvelane
