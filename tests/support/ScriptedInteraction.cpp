/*
 * Plays the user for tests by implementing Interaction. Every call is recorded in a public
 * container. Calls that need an answer take it from the front of the matching deque. When that
 * deque is empty, the call adds a prefixed entry to unexpected and answers No or nullopt, so a
 * test can check at the end that unexpected stayed empty.
 */
#include "tests/support/ScriptedInteraction.h"

namespace corvelane::test {

void ScriptedInteraction::message(MessageKind kind, const QString& text) { messages.push_back({kind, text}); }

bool ScriptedInteraction::ask(const QString& question, MessageKind) {
    // The question is recorded even when no answer is queued; the kind is ignored.
    questions << question;
    if (answers.empty()) {
        unexpected << question;
        return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedInteraction::chooseFile(const FileRequest& request) {
    fileRequests.push_back(request);
    if (files.empty()) {
        // The prefix tells file requests apart from plain questions in unexpected.
        unexpected << QStringLiteral("file: ") + request.title;
        return std::nullopt;
    }
    auto file = files.front();
    files.pop_front();
    return file;
}

bool ScriptedInteraction::review(const QString& title, const QStringList& lines, bool askYesNo) {
    reviews.emplace_back(title, lines);
    // A review without a Yes/No question returns false and leaves reviewAnswers untouched.
    if (!askYesNo)
        return false;
    if (reviewAnswers.empty()) {
        unexpected << QStringLiteral("review: ") + title;
        return false;
    }
    const bool answer = reviewAnswers.front();
    reviewAnswers.pop_front();
    return answer;
}

// Nothing is recorded here apart from the unexpected entry; text and labels are ignored.
std::optional<QStringList> ScriptedInteraction::askFields(const QString& title, const QString&, const QStringList&) {
    if (fields.empty()) {
        unexpected << QStringLiteral("fields: ") + title;
        return std::nullopt;
    }
    auto answer = fields.front();
    fields.pop_front();
    return answer;
}

void ScriptedInteraction::memo(const QString& line) { memoLines << line; }

void ScriptedInteraction::clearMemo() { memoLines.clear(); }

void ScriptedInteraction::progress(int percent) { progressValues.push_back(percent); }

QStringList ScriptedInteraction::messageTexts() const {
    QStringList texts;
    for (const Shown& m : messages)
        texts << m.text;
    return texts;
}

// Matches a whole message text exactly, not a part of one.
bool ScriptedInteraction::shown(const QString& text) const { return messageTexts().contains(text); }

} // namespace corvelane::test
