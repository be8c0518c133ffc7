#include "app/CorvelaneWiring.h"

#include "app/IntakeAcquisitionRunner.h"
#include "app/ScriptShipmentFileConverter.h"
#include "intake/AcquisitionWriter.h"
#include "intake/PreLoadPresenter.h"
#include "replica/ReplicaFilePallets.h"

namespace corvelane {

std::unique_ptr<FilePallets> CorvelaneWiring::filePallets() const {
    return std::make_unique<ReplicaFilePallets>();
}

std::unique_ptr<AcquisitionRunner>
CorvelaneWiring::acquisitionRunner(Interaction& ui, std::unique_ptr<PreLoadPresenter> presenter) const {
    auto runner = std::make_unique<IntakeAcquisitionRunner>(std::move(presenter));
    runner->setConverter(std::make_unique<ScriptShipmentFileConverter>(&ui));
    runner->setWritingStage(std::make_unique<AcquisitionWriter>(filePallets()));
    return runner;
}

} // namespace corvelane
