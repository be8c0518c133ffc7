#include "app/CorvelaneWiring.h"

#include "app/IntakeAcquisitionRunner.h"
#include "app/ScriptShipmentFileConverter.h"
#include "intake/AcquisitionWriter.h"
#include "intake/PreLoadPresenter.h"
#include "replica/ReplicaFilePallets.h"
#include "replica/ReplicaMarking.h"

namespace corvelane {

std::unique_ptr<FilePallets> CorvelaneWiring::filePallets() const {
    return std::make_unique<ReplicaFilePallets>();
}

std::unique_ptr<AcquisitionRunner>
CorvelaneWiring::acquisitionRunner(Interaction& ui, std::unique_ptr<PreLoadPresenter> presenter) const {
    auto runner = std::make_unique<IntakeAcquisitionRunner>(std::move(presenter));
    runner->setConverter(std::make_unique<ScriptShipmentFileConverter>(&ui));
    auto writer = std::make_unique<AcquisitionWriter>(filePallets());
    writer->setReplicaTransferMarking(std::make_unique<ReplicaRowMarking>());
    runner->setWritingStage(std::move(writer));
    return runner;
}

} // namespace corvelane
