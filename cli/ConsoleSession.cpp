#include "cli/ConsoleSession.h"

#include "export/ScriptShipmentFileConverter.h"
#include "frame/console/ImportConsole.h"
#include "frame/DataModule.h"
#include "frame/HostContextFactory.h"
#include "frame/TabX.h"
#include "intake/AcquisitionWriter.h"
#include "intake/IntakeAcquisitionRunner.h"

namespace corvelane {

ConsoleSession::ConsoleSession(Interaction& ui, int userNumber)
    : m_context(createHostContext(ui, userNumber, true)),
      m_dataModule(std::make_unique<TDataModuleCorvelane>(*m_context)),
      m_console(std::make_unique<ImportConsole>(*m_dataModule, ui)) {
    auto runner = std::make_unique<IntakeAcquisitionRunner>();
    runner->setConverter(std::make_unique<ScriptShipmentFileConverter>(&ui));
    runner->setWritingStage(std::make_unique<AcquisitionWriter>());
    m_console->setAcquisitionRunner(std::move(runner));
    if (ready())
        m_console->start();
}

ConsoleSession::~ConsoleSession() = default;

bool ConsoleSession::ready() const {
    return m_context->IBDatabase1().isConnected();
}

} // namespace corvelane
