#include "settings/ui/ImpoForm.h"

namespace corvelane {

TImpoForm::TImpoForm(TDataModuleCorvelane& dataModule, QWidget* parent)
    : CorvelaneForm(dataModule, QStringLiteral("Impostazioni"), parent) {
    setObjectName(QStringLiteral("ImpoForm"));
    resize(900, 640);
}

} // namespace corvelane
