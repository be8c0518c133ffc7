#pragma once

#include "frame/Interaction.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace corvelane::test {

// The user, played by a test: it records everything shown and answers from queues.
// A question with no queued answer is answered No and recorded as unexpected.
class ScriptedInteraction : public Interaction {
public:
    struct Shown {
        MessageKind kind;
        QString text;
    };

    // Answers, consumed in order.
    std::deque<bool> answers;                       // ask()
    std::deque<std::optional<QString>> files;       // chooseFile()
    std::deque<bool> reviewAnswers;                 // review() with Yes/No
    std::deque<std::optional<QStringList>> fields;  // askFields()

    // What the user saw.
    std::vector<Shown> messages;
    QStringList questions;
    std::vector<FileRequest> fileRequests;
    std::vector<std::pair<QString, QStringList>> reviews;
    QStringList memoLines;
    std::vector<int> progressValues;
    QStringList unexpected;

    void message(MessageKind kind, const QString& text) override;
    bool ask(const QString& question, MessageKind kind) override;
    std::optional<QString> chooseFile(const FileRequest& request) override;
    bool review(const QString& title, const QStringList& lines, bool askYesNo) override;
    std::optional<QStringList> askFields(const QString& title, const QString& text, const QStringList& labels) override;
    void memo(const QString& line) override;
    void clearMemo() override;
    void progress(int percent) override;

    QStringList messageTexts() const;
    bool shown(const QString& text) const;
};

} // namespace corvelane::test
