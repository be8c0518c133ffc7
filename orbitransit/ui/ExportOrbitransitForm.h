#pragma once

#include "frame/ui/CorvelaneForm.h"

namespace corvelane {

// The Orbitransit export: the shipment and picking files of the outside export service.
class TExportOrbitransitForm : public CorvelaneForm {
    Q_OBJECT
public:
    explicit TExportOrbitransitForm(TDataModuleCorvelane& dataModule, QWidget* parent = nullptr);
};

} // namespace corvelane
