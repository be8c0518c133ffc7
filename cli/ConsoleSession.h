#pragma once

#include <memory>

namespace corvelane {

class ImportConsole;
class Interaction;
class TDataModuleCorvelane;
class TTabXForm;

// The import console of one user without its screen, built the way the console screen is
// opened: the host context with the console's folders, the data module, the console started
// (dispenser archive connected, options loaded) with the shipment file intake installed.
// The commands of the command line that stand for console buttons run on it.
class ConsoleSession {
public:
    ConsoleSession(Interaction& ui, int userNumber);
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    // False when the user's main archive could not be opened (already reported).
    bool ready() const;

    TTabXForm& context() const { return *m_context; }
    ImportConsole& console() const { return *m_console; }

private:
    std::unique_ptr<TTabXForm> m_context;
    std::unique_ptr<TDataModuleCorvelane> m_dataModule;
    std::unique_ptr<ImportConsole> m_console;
};

} // namespace corvelane
