/*
 * Assembles the concrete import pipeline behind the console: each call builds an acquisition
 * runner with a script-driven converter, a ZelkoDesk sender registry and a writing stage whose
 * sender coding reads that registry. Each pallet source is created fresh on every call. The REST
 * endpoint starts as a default RestEndpoint, and only its port can be overridden from the
 * environment.
 */
#include "app/CorvelaneWiring.h"

#include "app/IntakeAcquisitionRunner.h"
#include "app/ScriptShipmentFileConverter.h"
#include "intake/AcquisitionWriter.h"
#include "intake/PreLoadPresenter.h"
#include "replica/ReplicaFilePallets.h"
#include "replica/ReplicaMarking.h"
#include "services/ZelkoDeskSenderCoding.h"
#include "services/ZelkoDeskSenders.h"

#include <QtGlobal>

namespace corvelane {

std::unique_ptr<FilePallets> CorvelaneWiring::filePallets() const {
    return std::make_unique<ReplicaFilePallets>();
}

std::unique_ptr<AcquisitionRunner>
CorvelaneWiring::acquisitionRunner(Interaction& ui, std::unique_ptr<PreLoadPresenter> presenter) const {
    auto runner = std::make_unique<IntakeAcquisitionRunner>(std::move(presenter));
    runner->setConverter(std::make_unique<ScriptShipmentFileConverter>(&ui));
    auto senders = std::make_unique<ZelkoDeskSenders>(zelkoDeskRestEndpoint());
    auto writer = std::make_unique<AcquisitionWriter>(filePallets());
    // The runner keeps the registry beyond its writing stage, whose coding uses it.
    writer->setSenderCoding(std::make_unique<ZelkoDeskSenderCoding>(*senders));
    writer->setReplicaTransferMarking(std::make_unique<ReplicaRowMarking>());
    // Moving the unique_ptr leaves the registry at the same address, so the reference the sender
    // coding took on the line above stays valid.
    runner->setSenderRegistry(std::move(senders));
    runner->setWritingStage(std::move(writer));
    return runner;
}

RestEndpoint CorvelaneWiring::zelkoDeskRestEndpoint() {
    RestEndpoint endpoint;
    // The REST server listens on its fixed port; a test's loopback peer names its own.
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("CORVELANE_ZELKODESK_REST_PORT", &ok);
    // A non-numeric value, 0, or anything outside 1..65535 keeps the default port; for example
    // "70000" is ignored.
    if (ok && port > 0 && port < 65536)
        endpoint.port = port;
    return endpoint;
}

} // namespace corvelane
