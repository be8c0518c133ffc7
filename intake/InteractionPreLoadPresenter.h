#pragma once

#include "intake/PreLoadPresenter.h"

namespace corvelane {

class Interaction;

// The pre-load without its window: its outcome is shown through Interaction::review, with
// the Yes/No question when the file may be acquired and a plain list otherwise. Messages and
// progress of the pre-load reach the same Interaction. Used by the command line, and by the
// console when it talks to the user through an Interaction of its own.
class InteractionPreLoadPresenter : public PreLoadPresenter {
public:
    explicit InteractionPreLoadPresenter(Interaction& ui) : m_ui(ui) {}

    Result present(TDataModuleCorvelane& dataModule, fb::Attachment& dispenser,
                   const PreLoadInput& input) override;

    // The title the outcome is shown under: the pre-load window's caption.
    static QString title(TDataModuleCorvelane& dataModule);

private:
    Interaction& m_ui;
};

} // namespace corvelane
