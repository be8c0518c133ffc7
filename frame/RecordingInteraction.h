#pragma once

#include "frame/Interaction.h"

#include <vector>

namespace corvelane {

// A message box as the user saw it.
struct ShownMessage {
    MessageKind kind = MessageKind::Information;
    QString text;
    bool operator==(const ShownMessage&) const = default;
};

// Passes everything on to the user's Interaction and keeps the message boxes and questions
// shown, so that an operation can hand them back in its result.
class RecordingInteraction : public Interaction {
public:
    explicit RecordingInteraction(Interaction& user) : m_user(user) {}

    void message(MessageKind kind, const QString& text) override;
    bool ask(const QString& question, MessageKind kind) override;
    std::optional<QString> chooseFile(const FileRequest& request) override {
        return m_user.chooseFile(request);
    }
    bool review(const QString& title, const QStringList& lines, bool askYesNo) override {
        return m_user.review(title, lines, askYesNo);
    }
    std::optional<QStringList> askFields(const QString& title, const QString& text,
                                         const QStringList& labels) override {
        return m_user.askFields(title, text, labels);
    }
    void memo(const QString& line) override { m_user.memo(line); }
    void clearMemo() override { m_user.clearMemo(); }
    void progress(int percent) override { m_user.progress(percent); }

    const std::vector<ShownMessage>& shown() const { return m_shown; }
    // Some error message box was shown.
    bool errorShown() const;

private:
    Interaction& m_user;
    std::vector<ShownMessage> m_shown;
};

} // namespace corvelane
