#include "app/IntakeAcquisitionRunner.h"

#include "console/ImportConsole.h"
#include "intake/HandPickedAcquisition.h"
#include "intake/PreLoadPresenter.h"
#include "intake/ProvinceRegularisation.h"
#include "intake/SenderRegistry.h"
#include "intake/ShipmentFileConverter.h"
#include "intake/WritingStage.h"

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
        ~Finish() {
            if (senders)
                senders->finish();
        }
    } finish{m_senders.get()};
    return HandPickedAcquisition(request, m_presenter.get(), m_converter.get(), m_senders.get(),
                                 m_writing.get())
        .run();
}

AcquisitionResult IntakeAcquisitionRunner::runReplicaGenerated(const AcquisitionRequest&) {
    return {};
}

void IntakeAcquisitionRunner::regulariseProvinces(ImportConsole& console) {
    ProvinceRegularisation(console.context(), console.interaction()).run();
}

} // namespace corvelane
