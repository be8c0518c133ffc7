/*
 * Builds a user's import console without a screen. The members are initialised in declaration
 * order, and each needs the one before it: first the host context, then the data module on it,
 * then the console on both. The console is started only when the main archive connected.
 */
#include "cli/ConsoleSession.h"

#include "app/CorvelaneWiring.h"
#include "console/AcquisitionRunner.h"
#include "console/ImportConsole.h"
#include "frame/DataModule.h"
#include "frame/HostContextFactory.h"
#include "frame/TabX.h"

namespace corvelane {

ConsoleSession::ConsoleSession(Interaction& ui, int userNumber)
    : m_context(createHostContext(ui, userNumber, true)),
      m_dataModule(std::make_unique<TDataModuleCorvelane>(*m_context)),
      m_console(std::make_unique<ImportConsole>(*m_dataModule, ui)) {
    m_console->setAcquisitionRunner(CorvelaneWiring().acquisitionRunner(ui, nullptr));
    if (ready())
        m_console->start();
}

ConsoleSession::~ConsoleSession() = default;

bool ConsoleSession::ready() const {
    return m_context->IBDatabase1().isConnected();
}

} // namespace corvelane
