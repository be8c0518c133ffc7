// corvelane: the module's work without windows, for scheduled runs and scripts.

#include "app/CorvelaneWiring.h"
#include "cli/CommandLineInteraction.h"
#include "cli/ConsoleSession.h"
#include "cli/ExitStatus.h"
#include "console/ImportConsole.h"
#include "frame/Formats.h"
#include "host/demo/DemoInstallation.h"
#include "intake/AcquisitionCancellation.h"
#include "intake/ProvinceRegularisation.h"
#include "platform/print/PrintServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

using namespace corvelane;

namespace {

constexpr int kDone = kExitDone;
constexpr int kRefused = kExitRefused;
constexpr int kError = kExitError;

const char* kUsage =
    "Usage: corvelane [--home DIR] [--user N] COMMAND [options]\n"
    "\n"
    "Commands:\n"
    "  init-demo      create (or bring up to date) the demo installation in the home folder, the same\n"
    "                 installation as the host program's --demo\n"
    "  acquire [--yes] [--excel] [--skip-first-line | --no-skip-first-line] FILE\n"
    "                 acquire a shipment file as the import console's \"Acquisisci\" does (needs --user);\n"
    "                 without --yes every question is answered No; --excel reads an .xls, .xlsx or .ods\n"
    "                 workbook; the skip options override the user's \"Salta prima riga\" for this run\n"
    "                 only. Exit status 0 when the file was acquired, also when some shipments were\n"
    "                 discarded: the summary's \"Totale spedizioni fallite\" tells how many\n"
    "  cancel [--yes] FILE_NUMBER\n"
    "                 cancel the acquisition of a file: its shipments, cartons, orders, snapshots,\n"
    "                 contacts, the customers no other file uses and its pallets (needs --user;\n"
    "                 without --yes the confirmation is answered No)\n"
    "  regularise-provinces\n"
    "                 fill the missing provinces of customers and shipments from postal codes and\n"
    "                 cities, then strip provinces in brackets from cities (needs --user)\n"
    "  print-job JOB.xml\n"
    "                 render an XML print job file (one kept after a failed print, or a layout\n"
    "                 author's) as the module's print server does: exit status 0 when its output\n"
    "                 was written, 2 otherwise, with the message on standard error\n"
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

// The commands that stand for buttons of the import console run on the user's console.
bool needsUser(const Arguments& args) {
    if (args.user > 0)
        return true;
    std::fprintf(stderr, "%s needs --user\n%s", qPrintable(args.command), kUsage);
    return false;
}

int cancel(const Arguments& args) {
    bool yes = false;
    bool positionalOnly = false;
    QStringList positional;
    for (const QString& arg : args.rest) {
        if (!positionalOnly && arg == QLatin1String("--yes"))
            yes = true;
        else if (!positionalOnly && arg == QLatin1String("--"))
            positionalOnly = true;
        else
            positional << arg;
    }
    if (positional.size() != 1) {
        std::fprintf(stderr, "cancel needs one FILE_NUMBER\n%s", kUsage);
        return kError;
    }
    CommandLineInteraction ui(yes);
    ConsoleSession session(ui, args.user);
    if (!session.ready())
        return kError;
    using Outcome = AcquisitionCancellation::Outcome;
    const auto pallets = CorvelaneWiring().filePallets();
    switch (AcquisitionCancellation(session.context(), session.console().DatabaseDispenser(), ui, *pallets)
                .run(positional[0])) {
    case Outcome::Cancelled:
        return kDone;
    case Outcome::Empty:
    case Outcome::TooLong:
    case Outcome::NotFound:
    case Outcome::AlreadyTransferred:
    case Outcome::Declined:
        return kRefused;
    case Outcome::Failed:
    case Outcome::PalletsLeft:
        break;
    }
    return kError;
}

int acquire(const Arguments& args) {
    bool yes = false, excel = false, positionalOnly = false;
    std::optional<bool> skipFirstLine;
    QStringList positional;
    for (const QString& arg : args.rest) {
        if (positionalOnly || !arg.startsWith(QLatin1String("--"))) {
            positional << arg;
        } else if (arg == QLatin1String("--")) {
            positionalOnly = true;
        } else if (arg == QLatin1String("--yes")) {
            yes = true;
        } else if (arg == QLatin1String("--excel")) {
            excel = true;
        } else if (arg == QLatin1String("--skip-first-line") ||
                   arg == QLatin1String("--no-skip-first-line")) {
            const bool skip = arg == QLatin1String("--skip-first-line");
            if (skipFirstLine && *skipFirstLine != skip) {
                std::fprintf(stderr, "--skip-first-line and --no-skip-first-line exclude each other\n%s",
                             kUsage);
                return kError;
            }
            skipFirstLine = skip;
        } else {
            std::fprintf(stderr, "Unknown option for acquire: %s\n%s", qPrintable(arg), kUsage);
            return kError;
        }
    }
    if (positional.size() != 1) {
        std::fprintf(stderr, "acquire needs one FILE\n%s", kUsage);
        return kError;
    }
    CommandLineInteraction ui(yes);
    ConsoleSession session(ui, args.user);
    if (!session.ready())
        return kError;
    ImportConsole& console = session.console();
    console.setFileType(excel ? ImportConsole::FileType::Excel : ImportConsole::FileType::Csv);
    // The session never stores the console's options: the override lasts for this run.
    if (skipFirstLine)
        console.setOption(ImportConsole::Option::SaltaPrimaRiga, *skipFirstLine);
    // The file is picked as the user picks it with "File", then "Acquisisci".
    ui.setFileToChoose(QFileInfo(positional[0]).absoluteFilePath());
    console.chooseFile();
    return exitStatus(console.acquire().outcome);
}

int regulariseProvinces(const Arguments& args) {
    if (!args.rest.isEmpty()) {
        std::fprintf(stderr, "regularise-provinces takes no arguments\n%s", kUsage);
        return kError;
    }
    CommandLineInteraction ui(false);
    ConsoleSession session(ui, args.user);
    if (!session.ready())
        return kError;
    const auto outcome = ProvinceRegularisation(session.context(), ui).run();
    return outcome == ProvinceRegularisation::Outcome::Done ? kDone : kError;
}

int printJob(const Arguments& args) {
    if (args.rest.size() != 1) {
        std::fprintf(stderr, "print-job needs one JOB.xml\n%s", kUsage);
        return kError;
    }
    const print::PrintOutcome outcome = print::PrintServer().run(QFileInfo(args.rest[0]).absoluteFilePath());
    if (!outcome.done()) {
        std::fprintf(stderr, "%s\n", qPrintable(withLineFeeds(outcome.message)));
        return kError;
    }
    if (!outcome.output.isEmpty())
        std::printf("%s: %d etichette\n", qPrintable(QDir::toNativeSeparators(outcome.output)),
                    outcome.labels);
    return kDone;
}

// Labels are drawn with fonts, which need the GUI application object; without a display it
// works off screen.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "print-job") != 0)
            continue;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char* argv[]) {
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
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

    // Whatever a command did not handle itself (a setting that cannot be read, for one) ends
    // it with its message and status 2.
    try {
        if (args.command == QLatin1String("init-demo"))
            return initDemo(home);
        if (args.command == QLatin1String("acquire"))
            return needsUser(args) ? acquire(args) : kError;
        if (args.command == QLatin1String("cancel"))
            return needsUser(args) ? cancel(args) : kError;
        if (args.command == QLatin1String("regularise-provinces"))
            return needsUser(args) ? regulariseProvinces(args) : kError;
        if (args.command == QLatin1String("print-job"))
            return printJob(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(withLineFeeds(QString::fromUtf8(e.what()))));
        return kError;
    }

    std::fprintf(stderr, "Unknown command: %s\n%s", qPrintable(args.command), kUsage);
    return kError;
}
