#pragma once

#include <QString>
#include <QStringList>

namespace corvelane {

// An outside program started with an argument list, never through a shell, and waited for
// while the application's events go on being processed, so that the screens stay responsive.
// The wait ends when the program ends, or when the application is about to quit (the program
// is then left to end with it).
struct ProgramRun {
    enum class Outcome {
        NotStarted,  // the program could not be started
        Crashed,     // killed by a signal: there is no exit code to tell
        Exited,      // ended by itself with `exitCode`
        Interrupted, // the application is quitting and the program still runs
    };
    Outcome outcome = Outcome::NotStarted;
    int exitCode = 0;

    bool succeeded() const { return outcome == Outcome::Exited && exitCode == 0; }

    static ProgramRun run(const QString& program, const QStringList& arguments);
};

} // namespace corvelane
