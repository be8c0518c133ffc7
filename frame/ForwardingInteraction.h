/*
 * A decorator over Interaction. It holds a reference to an inner Interaction, which must outlive
 * it, and each override passes the same arguments to that object and returns its answer unchanged.
 * A subclass overrides only the calls it extends and can reach the wrapped object through inner().
 */
#pragma once

#include "frame/Interaction.h"

namespace corvelane {

// Passes every call on to another Interaction; a subclass overrides only what it adds to.
class ForwardingInteraction : public Interaction {
public:
    explicit ForwardingInteraction(Interaction& inner) : m_inner(inner) {}

    void message(MessageKind kind, const QString& text) override { m_inner.message(kind, text); }
    bool ask(const QString& question, MessageKind kind) override { return m_inner.ask(question, kind); }
    std::optional<QString> chooseFile(const FileRequest& request) override {
        return m_inner.chooseFile(request);
    }
    bool review(const QString& title, const QStringList& lines, bool askYesNo) override {
        return m_inner.review(title, lines, askYesNo);
    }
    std::optional<QStringList> askFields(const QString& title, const QString& text,
                                         const QStringList& labels) override {
        return m_inner.askFields(title, text, labels);
    }
    void memo(const QString& line) override { m_inner.memo(line); }
    void clearMemo() override { m_inner.clearMemo(); }
    void progress(int percent) override { m_inner.progress(percent); }

protected:
    // Lets a subclass pass a call on to the wrapped object after adding its own handling.
    Interaction& inner() { return m_inner; }

private:
    Interaction& m_inner;
};

} // namespace corvelane
