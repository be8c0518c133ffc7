/*
 * Implements the command-line Interaction, where every answer is fixed rather than read from the
 * user. Boxes, questions, reviews and field prompts are printed to the error stream and memo lines
 * to the output stream. Yes/no answers come from the answerYes flag given at construction. A file
 * request is answered once by the path set with setFileToChoose. Each message's text is recorded
 * so that errorShown and shown can report afterwards what the run displayed.
 */
#include "cli/CommandLineInteraction.h"

namespace corvelane {

void CommandLineInteraction::printErr(const QString& text) {
    std::fprintf(m_err, "%s\n", withLineFeeds(text).toLocal8Bit().constData());
    // Flushing after each line keeps error-stream text in step with memo lines written to the
    // output stream.
    std::fflush(m_err);
}

void CommandLineInteraction::message(MessageKind kind, const QString& text) {
    if (kind == MessageKind::Error)
        m_errorShown = true;
    m_shown << text;
    printErr(text);
}

bool CommandLineInteraction::ask(const QString& question, MessageKind) {
    printErr(question);
    printErr(m_yes ? QStringLiteral("-> Si (--yes)")
                   : QStringLiteral("-> No (per rispondere Si usare --yes)"));
    return m_yes;
}

std::optional<QString> CommandLineInteraction::chooseFile(const FileRequest& request) {
    if (m_fileToChoose) {
        const QString path = *m_fileToChoose;
        // The path is cleared, so only the first file dialog gets it; later requests print their
        // title and get no file.
        m_fileToChoose.reset();
        return path;
    }
    printErr(request.title + QStringLiteral(": nessun file scelto (riga di comando)"));
    return std::nullopt;
}

bool CommandLineInteraction::review(const QString& title, const QStringList& reviewLines, bool askYesNo) {
    printErr(title);
    for (const QString& line : reviewLines)
        printErr(line);
    // A review without a yes/no question returns false even when --yes was given.
    if (!askYesNo)
        return false;
    printErr(m_yes ? QStringLiteral("-> Si (--yes)")
                   : QStringLiteral("-> No (per rispondere Si usare --yes)"));
    return m_yes;
}

std::optional<QStringList> CommandLineInteraction::askFields(const QString& title, const QString& text,
                                                             const QStringList&) {
    printErr(title);
    printErr(text);
    printErr(QStringLiteral("-> annullato (riga di comando)"));
    return std::nullopt;
}

void CommandLineInteraction::memo(const QString& line) {
    std::fprintf(m_out, "%s\n", line.toLocal8Bit().constData());
    std::fflush(m_out);
}

} // namespace corvelane
