#pragma once

#include <QString>

#include <functional>

namespace corvelane {

class Interaction;
class TTabXForm;

// "Packing list massivo": the host product's mass packing-list window, opened through its
// auxiliary launcher "LauncherAux.exe" in the host installation folder (DirInstallFunzEst).
// The launcher is started with an argument list, never through a shell, and waited for while
// the console's events go on being processed; its exit code tells how it went.
class PackingListLauncher {
public:
    struct Result {
        enum class Outcome { Done, Refused, Failed };
        Outcome outcome = Outcome::Failed;
        QString message; // shown: a warning when refused, an error when failed
        int exitCode = 0;
    };

    static constexpr const char* kProgram = "LauncherAux.exe";

    PackingListLauncher(TTabXForm& context, Interaction& ui) : m_context(context), m_ui(ui) {}

    // `setConsoleEnabled` disables the console while the launcher runs and enables it again.
    Result run(const std::function<void(bool)>& setConsoleEnabled = {});

    // The message of a launcher exit code; empty for success.
    static QString exitCodeMessage(int code);

private:
    Result show(Result result);

    TTabXForm& m_context;
    Interaction& m_ui;
};

} // namespace corvelane
