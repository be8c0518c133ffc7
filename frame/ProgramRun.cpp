/*
 * Runs a program with forwarded output and waits in a local event loop that quits on finish, on a
 * process error or on application shutdown, then maps the final process state to an outcome.
 */
#include "frame/ProgramRun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

namespace corvelane {

ProgramRun ProgramRun::run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop waiting;
    QObject::connect(&process, &QProcess::finished, &waiting, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &waiting, &QEventLoop::quit);
    // A closing application stops the wait.
    bool quitting = false;
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &waiting, [&] {
            quitting = true;
            waiting.quit();
        });
    process.start();
    if (!process.waitForStarted(-1))
        return {Outcome::NotStarted, 0};
    // With no application instance the event loop cannot run, so this blocks until the program
    // ends and the loop below is skipped.
    if (!QCoreApplication::instance())
        process.waitForFinished(-1); // no events to keep going
    // Repeated because errorOccurred can quit the loop while the program still runs.
    while (process.state() != QProcess::NotRunning && !quitting)
        waiting.exec();
    // Still running: the application is closing, and the program ends with it.
    if (process.state() != QProcess::NotRunning)
        return {Outcome::Interrupted, 0};
    if (process.exitStatus() == QProcess::CrashExit)
        return {Outcome::Crashed, 0};
    return {Outcome::Exited, process.exitCode()};
}

} // namespace corvelane
