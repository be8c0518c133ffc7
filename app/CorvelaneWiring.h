#pragma once

#include "console/ConsoleWiring.h"

namespace corvelane {

// The real subsystems behind the import console: the shipment file intake with the
// conversion engine for its conversion scripts and the writing stage. The entry points and
// the command line build their consoles with it.
class CorvelaneWiring : public ConsoleWiring {
public:
    std::unique_ptr<FilePallets> filePallets() const override;
    std::unique_ptr<AcquisitionRunner>
    acquisitionRunner(Interaction& ui, std::unique_ptr<PreLoadPresenter> presenter) const override;
};

} // namespace corvelane
