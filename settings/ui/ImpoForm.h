#pragma once

#include "frame/ui/CorvelaneForm.h"

namespace corvelane {

// The settings form: the global keys of the parameter store, page by page.
class TImpoForm : public CorvelaneForm {
    Q_OBJECT
public:
    explicit TImpoForm(TDataModuleCorvelane& dataModule, QWidget* parent = nullptr);
};

} // namespace corvelane
