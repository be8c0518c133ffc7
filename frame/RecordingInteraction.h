#pragma once

#include "frame/ForwardingInteraction.h"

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
class RecordingInteraction : public ForwardingInteraction {
public:
    explicit RecordingInteraction(Interaction& user) : ForwardingInteraction(user) {}

    void message(MessageKind kind, const QString& text) override;
    bool ask(const QString& question, MessageKind kind) override;

    const std::vector<ShownMessage>& shown() const { return m_shown; }
    // Some error message box was shown.
    bool errorShown() const;

private:
    std::vector<ShownMessage> m_shown;
};

} // namespace corvelane
