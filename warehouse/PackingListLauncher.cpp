/*
 * Opens the host's mass packing-list window by running kProgram from the installation folder named
 * by DirInstallFunzEst. Before starting it, run() checks in turn the folder, the executable, the
 * depositor and the operator, and any missing item becomes a Refused result. The console is
 * disabled while the launcher runs, and a scope guard enables it again on every return. The
 * launcher's outcome and exit code are turned into a Result, and show() is the one place that
 * reports a Result to the user.
 */
#include "warehouse/PackingListLauncher.h"

#include "frame/Interaction.h"
#include "frame/ProgramRun.h"
#include "frame/TabX.h"
#include "warehouse/WarehouseSettings.h"

#include <QDir>
#include <QFileInfo>

namespace corvelane {

namespace {

const QString kGenericError =
    QStringLiteral("Errore generico durante l'apertura della finestra dei packing list massivi");

} // namespace

// Only codes 1 to 7 have a message. Any other code, 0 included, returns empty, and run() treats
// that as success, so an exit code such as 8 ends as Done.
QString PackingListLauncher::exitCodeMessage(int code) {
    switch (code) {
    case 1:
        return QStringLiteral("Parametri incompleti");
    case 2:
        return QStringLiteral("Tipo funzione non valida");
    case 3:
        return QStringLiteral("Nome funzione non valida");
    case 4:
        return QStringLiteral("Nome dll non valida");
    case 5:
        return QStringLiteral("Parametri funzione non validi");
    case 6:
        return QStringLiteral("Errore nell'apertura della finestra dei packing list massivi");
    case 7:
        return QStringLiteral("Errore nella chiusura della finestra dei packing list massivi");
    default:
        return {};
    }
}

// Done results pass through without a message. The result comes back unchanged, so each early exit
// in run() can be a single `return show(...)`.
PackingListLauncher::Result PackingListLauncher::show(Result result) {
    if (result.outcome == Result::Outcome::Refused)
        m_ui.warning(result.message);
    else if (result.outcome == Result::Outcome::Failed)
        m_ui.error(result.message);
    return result;
}

PackingListLauncher::Result PackingListLauncher::run(const std::function<void(bool)>& setConsoleEnabled) {
    using Outcome = Result::Outcome;
    // The value is trimmed, so a setting made only of blanks counts as missing.
    const QString folder = m_context.ValoreTabX(QStringLiteral("DirInstallFunzEst"), false).trimmed();
    if (folder.isEmpty())
        return show({Outcome::Refused,
                     QStringLiteral("Attenzione: manca la directory di installazione di Depotrix")});
    if (!QFileInfo(folder).isDir())
        return show(
            {Outcome::Refused,
             QStringLiteral("Attenzione: la directory di installazione di Depotrix\r\"%1\"\rnon esiste")
                 .arg(folder)});
    // The executable is looked for only in that folder and is not searched for on the path.
    const QString program = QDir(folder).filePath(QLatin1String(kProgram));
    if (!QFileInfo(program).isFile())
        return show({Outcome::Refused,
                     QStringLiteral("Attenzione: manca l'eseguibile\r\"%1\"").arg(QLatin1String(kProgram))});
    const QString depositor = WarehouseSettings::depositor(m_context);
    if (depositor.isEmpty())
        return show({Outcome::Refused,
                     QStringLiteral("Attenzione: manca il depositante di riferimento in Depotrix")});
    // When OpRifFunzEst is empty, the current user's number stands in as the operator.
    QString operatorCode = m_context.ValoreTabX(QStringLiteral("OpRifFunzEst"), false);
    if (operatorCode.isEmpty())
        operatorCode = QString::number(m_context.GetNumUser());

    if (setConsoleEnabled)
        setConsoleEnabled(false);
    // The guard holds a reference to the callback and calls it with true when it is destroyed.
    // This enables the console again on every return below. With no callback given, neither the
    // disabling nor the enabling happens.
    struct Enable {
        const std::function<void(bool)>& set;
        ~Enable() {
            if (set)
                set(true);
        }
    } enableAgain{setConsoleEnabled};

    // Five arguments are passed in a fixed order, with the operator and the depositor last.
    const ProgramRun launched =
        ProgramRun::run(program, {QStringLiteral("2"), QStringLiteral("ShowPackListMassFormE"),
                                  QStringLiteral("depotrix2.dll"), operatorCode, depositor});
    switch (launched.outcome) {
    case ProgramRun::Outcome::NotStarted:
    // Killed by a signal, a launcher has no exit code to tell.
    case ProgramRun::Outcome::Crashed:
        return show({Outcome::Failed, kGenericError});
    // Still running: the application is closing, and the launcher ends with it.
    case ProgramRun::Outcome::Interrupted:
        // No message is shown, and the exit code is reported as 0.
        return {Outcome::Done, {}, 0};
    case ProgramRun::Outcome::Exited:
        break;
    }
    const int code = launched.exitCode;
    // For example, exit code 6 gives the window-opening message and a Failed result that carries
    // 6, while exit code 0 gives Done with 0.
    const QString message = exitCodeMessage(code);
    if (!message.isEmpty())
        return show({Outcome::Failed, message, code});
    return {Outcome::Done, {}, code};
}

} // namespace corvelane
