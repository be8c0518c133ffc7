#include "orbitransit/ui/ExportOrbitransitForm.h"

namespace corvelane {

TExportOrbitransitForm::TExportOrbitransitForm(TDataModuleCorvelane& dataModule, QWidget* parent)
    : CorvelaneForm(dataModule, QStringLiteral("Export per Orbitransit"), parent) {
    setObjectName(QStringLiteral("ExportOrbitransitForm"));
    resize(520, 200);
}

} // namespace corvelane
