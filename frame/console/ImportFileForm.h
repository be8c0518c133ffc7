#pragma once

#include "frame/ui/CorvelaneForm.h"

namespace corvelane {

// The import console: the hub from which shipment files are acquired and the warehouse,
// Replica and export operations are reached.
class TImportFileForm : public CorvelaneForm {
    Q_OBJECT
public:
    explicit TImportFileForm(TDataModuleCorvelane& dataModule, QWidget* parent = nullptr);
};

} // namespace corvelane
