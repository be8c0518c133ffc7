/*
 * Records each message box and question, with its kind, before forwarding it, so errorShown can
 * later scan the list for an Error entry.
 */
#include "frame/RecordingInteraction.h"

#include <algorithm>

namespace corvelane {

void RecordingInteraction::message(MessageKind kind, const QString& text) {
    m_shown.push_back({kind, text});
    ForwardingInteraction::message(kind, text);
}

bool RecordingInteraction::ask(const QString& question, MessageKind kind) {
    m_shown.push_back({kind, question});
    return ForwardingInteraction::ask(question, kind);
}

bool RecordingInteraction::errorShown() const {
    return std::any_of(m_shown.begin(), m_shown.end(),
                       [](const ShownMessage& m) { return m.kind == MessageKind::Error; });
}

} // namespace corvelane
