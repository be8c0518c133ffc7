#pragma once

#include "intake/PreLoadPresenter.h"

class QWidget;

namespace corvelane {

// The pre-load in its window: TPreLoadCorveLaneForm runs it into its memo and is shown
// modally with "&Si" and "&No", or with "Chiudi" only when the file cannot be acquired.
class QtPreLoadPresenter : public PreLoadPresenter {
public:
    explicit QtPreLoadPresenter(QWidget* parent) : m_parent(parent) {}

    Result present(TDataModuleCorvelane& dataModule, fb::Attachment& dispenser,
                   const PreLoadInput& input) override;

private:
    QWidget* m_parent;
};

} // namespace corvelane
