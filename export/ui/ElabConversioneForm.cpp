#include "export/ui/ElabConversioneForm.h"

namespace corvelane {

TElabConversioneForm::TElabConversioneForm(TDataModuleCorvelane& dataModule, QWidget* parent)
    : CorvelaneForm(dataModule, QStringLiteral("Elaborazione conversione"), parent) {
    setObjectName(QStringLiteral("ElabConversioneForm"));
    resize(560, 420);
}

} // namespace corvelane
