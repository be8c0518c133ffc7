#pragma once

#include "frame/ui/CorvelaneForm.h"

namespace corvelane {

// The one-time upgrade of the snapshot tables.
class TElabConversioneForm : public CorvelaneForm {
    Q_OBJECT
public:
    explicit TElabConversioneForm(TDataModuleCorvelane& dataModule, QWidget* parent = nullptr);

protected:
    bool alwaysFreesOnClose() const override { return true; }
};

} // namespace corvelane
