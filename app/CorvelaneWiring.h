#pragma once

#include "console/ConsoleWiring.h"
#include "services/ZelkoDeskSenders.h"

namespace corvelane {

// The real subsystems behind the import console: the shipment file intake with the
// conversion engine for its conversion scripts and the writing stage. The entry points and
// the command line build their consoles with it.
class CorvelaneWiring : public ConsoleWiring {
public:
    std::unique_ptr<FilePallets> filePallets() const override;
    std::unique_ptr<AcquisitionRunner>
    acquisitionRunner(Interaction& ui, std::unique_ptr<PreLoadPresenter> presenter) const override;

    // Where the ZelkoDesk REST server is called: its port, 8080, unless the environment's
    // CORVELANE_ZELKODESK_REST_PORT names another (the tests' loopback peers).
    static RestEndpoint zelkoDeskRestEndpoint();
};

} // namespace corvelane
