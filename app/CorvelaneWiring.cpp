#include "app/CorvelaneWiring.h"

#include "app/IntakeAcquisitionRunner.h"
#include "app/ScriptShipmentFileConverter.h"
#include "intake/AcquisitionWriter.h"
#include "intake/PreLoadPresenter.h"

namespace corvelane {

std::unique_ptr<AcquisitionRunner>
CorvelaneWiring::acquisitionRunner(Interaction& ui, std::unique_ptr<PreLoadPresenter> presenter) const {
    auto runner = std::make_unique<IntakeAcquisitionRunner>(std::move(presenter));
    runner->setConverter(std::make_unique<ScriptShipmentFileConverter>(&ui));
    runner->setWritingStage(std::make_unique<AcquisitionWriter>());
    return runner;
}

} // namespace corvelane
