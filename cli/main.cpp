// corvelane: the module's work without windows, for scheduled runs and scripts.

#include "cli/CommandLineInteraction.h"
#include "frame/Formats.h"
#include "host/demo/DemoInstallation.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

using namespace corvelane;

namespace {

constexpr int kDone = 0;
constexpr int kError = 2;

const char* kUsage =
    "Usage: corvelane [--home DIR] [--user N] COMMAND [options]\n"
    "\n"
    "Commands:\n"
    "  init-demo      create (or bring up to date) the demo installation in the home folder\n"
    "\n"
    "Options:\n"
    "  --home DIR     installation folder (default: CORVELANE_HOME, else the program's folder)\n"
    "  --user N       the user the command runs for\n"
    "  --help         this text\n"
    "\n"
    "Memo lines go to standard output, message boxes to standard error.\n"
    "Exit status: 0 done, 1 refused or declined, 2 error.\n";

struct Arguments {
    QString home;
    int user = 0;
    QString command;
    QStringList rest;
    bool help = false;
    QString error;
};

Arguments parse(const QStringList& args) {
    Arguments a;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            a.help = true;
        } else if (a.command.isEmpty() && arg == QLatin1String("--home")) {
            if (++i >= args.size())
                a.error = QStringLiteral("--home needs a folder");
            else
                a.home = args[i];
        } else if (a.command.isEmpty() && arg == QLatin1String("--user")) {
            bool ok = false;
            a.user = ++i < args.size() ? args[i].toInt(&ok) : 0;
            if (!ok)
                a.error = QStringLiteral("--user needs a number");
        } else if (a.command.isEmpty()) {
            a.command = arg;
        } else {
            a.rest << arg;
        }
    }
    return a;
}

int initDemo(const QString& home) {
    try {
        DemoInstallation(home).create();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return kError;
    }
    std::printf("Installazione demo pronta in %s\n", qPrintable(QDir::toNativeSeparators(home)));
    return kDone;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const Arguments args = parse(QCoreApplication::arguments());
    if (args.help) {
        std::fputs(kUsage, stdout);
        return kDone;
    }
    if (!args.error.isEmpty() || args.command.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", qPrintable(args.error), kUsage);
        return kError;
    }

    QString home = args.home;
    if (home.isEmpty())
        home = qEnvironmentVariable("CORVELANE_HOME");
    if (home.isEmpty())
        home = QCoreApplication::applicationDirPath();
    home = QDir(home).absolutePath() + QLatin1Char('/');
    qputenv("CORVELANE_HOME", home.toUtf8());
    Formats::applyModuleFormats();

    if (args.command == QLatin1String("init-demo"))
        return initDemo(home);

    std::fprintf(stderr, "Unknown command: %s\n%s", qPrintable(args.command), kUsage);
    return kError;
}
