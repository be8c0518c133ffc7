/*
 * Runs the module's acquisitions over the parts the wiring hands it: a pre-load presenter, a
 * converter, a sender registry and a writing stage. Each part is held by unique_ptr and passed on
 * as a raw pointer, which is null when that part was never set. Hand-picked runs pass all four
 * parts to HandPickedAcquisition. Replica-generated runs use only the converter and mark the
 * acquired File Numbers in the replica. In two return modes they then carry the result back with
 * PassaggioACrm, folding its messages and outcome into the acquisition's.
 */
#include "app/IntakeAcquisitionRunner.h"

#include "console/ImportConsole.h"
#include "frame/DataModule.h"
#include "frame/RecordingInteraction.h"
#include "frame/TabX.h"
#include "intake/HandPickedAcquisition.h"
#include "intake/PreLoadPresenter.h"
#include "intake/ProvinceRegularisation.h"
#include "intake/ReplicaAcquisition.h"
#include "intake/SenderRegistry.h"
#include "intake/ShipmentFileConverter.h"
#include "intake/WritingStage.h"
#include "replica/ImportDaReplica.h"
#include "replica/PassaggioACrm.h"
#include "replica/ReplicaConnection.h"
#include "replica/ReplicaMarking.h"

namespace corvelane {

IntakeAcquisitionRunner::IntakeAcquisitionRunner() = default;

IntakeAcquisitionRunner::IntakeAcquisitionRunner(std::unique_ptr<PreLoadPresenter> presenter)
    : m_presenter(std::move(presenter)) {}

IntakeAcquisitionRunner::~IntakeAcquisitionRunner() = default;

void IntakeAcquisitionRunner::setPreLoadPresenter(std::unique_ptr<PreLoadPresenter> presenter) {
    m_presenter = std::move(presenter);
}

void IntakeAcquisitionRunner::setConverter(std::unique_ptr<ShipmentFileConverter> converter) {
    m_converter = std::move(converter);
}

void IntakeAcquisitionRunner::setSenderRegistry(std::unique_ptr<SenderRegistry> senders) {
    m_senders = std::move(senders);
}

void IntakeAcquisitionRunner::setWritingStage(std::unique_ptr<WritingStage> writing) {
    m_writing = std::move(writing);
}

AcquisitionResult IntakeAcquisitionRunner::runHandPicked(const AcquisitionRequest& request) {
    // The registry's connection lives for one acquisition, however it ends.
    struct Finish {
        SenderRegistry* senders;
        // The destructor runs whether run() returns or throws, so finish() is reached on every
        // path; with no registry set it does nothing.
        ~Finish() {
            if (senders)
                senders->finish();
        }
    } finish{m_senders.get()};
    return HandPickedAcquisition(request, m_presenter.get(), m_converter.get(), m_senders.get(),
                                 m_writing.get())
        .run();
}

AcquisitionResult IntakeAcquisitionRunner::runReplicaGenerated(const AcquisitionRequest& request) {
    // Called back by ReplicaAcquisition with the File Numbers to mark; each call opens and closes
    // its own replica connection.
    const auto markFileNumbers = [](TTabXForm& context, const QStringList& fileNumbers) {
        const QString company = ReplicaMarking::companyCode(context);
        ReplicaConnection replica;
        replica.open(context);
        ReplicaMarking::mark(replica, company, ReplicaMarking::Key::FileNumber, fileNumbers);
        replica.close();
    };
    AcquisitionResult result = ReplicaAcquisition(request, m_converter.get(), markFileNumbers).run();
    // Standard and Test3 carry the history back into the shipments at once; the other modes
    // leave it ready for "Agg. ritorno Replica".
    const bool carryBack = request.replicaReturnMode == int(ReplicaReturnMode::Standard) ||
                           request.replicaReturnMode == int(ReplicaReturnMode::Test3);
    // A failed or refused acquisition, or a mode without carry-back, is returned as
    // ReplicaAcquisition left it.
    if (!result.acquired() || !carryBack)
        return result;
    request.ui->memo(QStringLiteral("Invoco aggiornamento di corvelane"));
    // The wrapper's shown() messages are appended to the result below, so the carry-back's
    // messages travel with the acquisition's.
    RecordingInteraction ui(*request.ui);
    // Stays default-constructed when no dispenser is connected, and the outcome check below then
    // applies to that default.
    PassaggioACrmResult returned;
    if (request.dispenser && request.dispenser->isConnected()) {
        returned =
            PassaggioACrm(request.dataModule->context(), *request.dispenser, ui, request.dataModule->clock())
                .run();
    } else {
        ui.error(QStringLiteral("Aggiornamento fallito\nArchivio dispenser non connesso"));
    }
    result.messages.insert(result.messages.end(), ui.shown().begin(), ui.shown().end());
    using Returned = PassaggioACrmResult::Outcome;
    if (returned.outcome == Returned::Updated)
        return result;
    // Any outcome other than Updated downgrades the acquired result: Failed maps to Failed and
    // every other outcome to Refused, with the messages kept either way.
    result.outcome = returned.outcome == Returned::Failed ? AcquisitionResult::Outcome::Failed
                                                          : AcquisitionResult::Outcome::Refused;
    return result;
}

void IntakeAcquisitionRunner::regulariseProvinces(ImportConsole& console) {
    // Uses the console's own context and interaction, not the parts set on the runner.
    ProvinceRegularisation(console.context(), console.interaction()).run();
}

} // namespace corvelane
