/*
 * Builds the import console on the common form base, with its object name and an initial size of
 * 1046 by 676.
 */
#include "frame/console/ImportFileForm.h"

namespace corvelane {

TImportFileForm::TImportFileForm(TDataModuleCorvelane& dataModule, QWidget* parent)
    : CorvelaneForm(dataModule, QStringLiteral("Import file"), parent) {
    setObjectName(QStringLiteral("ImportFileForm"));
    resize(1046, 676);
}

} // namespace corvelane
