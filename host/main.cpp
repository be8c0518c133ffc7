// corvelane-host: a stand-in for the operator's business application. It owns the event
// loop, lets the user pick a user of the installation and opens the module's screens
// through its exported functions, loaded at run time like the real host does.

#include "host/demo/DemoInstallation.h"
#include "host/HostWindow.h"
#include "host/ScreenLauncher.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>

#include <cstdio>

using namespace corvelane;

// Resolves the installation folder from --home, then the CORVELANE_HOME variable, then the
// program's folder, and exports it so the module finds the same place. With --demo it creates or
// updates the demo installation and its samples before any screen opens, returning 2 if that
// throws. It then builds the launcher over the installation's user database and the module library
// next to the program, and shows the host window. With --open it opens one entry point for the
// given user, and --screenshot then saves that screen and quits.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvelane-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Opens the Corvelane screens for a user of an installation."));
    parser.addHelpOption();
    const QCommandLineOption homeOption(
        QStringLiteral("home"),
        QStringLiteral("Installation folder (default: CORVELANE_HOME, else the "
                       "program's folder)."),
        QStringLiteral("dir"));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"), QStringLiteral("Create (or bring up to date) the demo installation in the "
                                               "installation folder first."));
    const QCommandLineOption openOption(
        QStringLiteral("open"), QStringLiteral("Open this entry point at start (e.g. ShowImportFileFormX)."),
        QStringLiteral("entry"));
    const QCommandLineOption userOption(QStringLiteral("user"),
                                        QStringLiteral("User number for --open (default 1)."),
                                        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("With --open: save the opened screen as a PNG file and quit."),
        QStringLiteral("file"));
    parser.addOptions({homeOption, demoOption, openOption, userOption, screenshotOption});
    parser.process(app);

    QString home = parser.value(homeOption);
    if (home.isEmpty())
        home = qEnvironmentVariable("CORVELANE_HOME");
    if (home.isEmpty())
        home = QApplication::applicationDirPath();
    // The trailing slash matters because paths are built by plain concatenation, as in the user
    // database below: "/opt/cv" becomes "/opt/cv/", giving "/opt/cv/user/user.fdb".
    home = QDir(home).absolutePath() + QLatin1Char('/');
    // The module finds its installation through this variable.
    qputenv("CORVELANE_HOME", home.toUtf8());

    // This runs before the launcher is built, so the user database it opens already exists.
    if (parser.isSet(demoOption)) {
        try {
            DemoInstallation demo(home);
            demo.create();
            demo.addSamples();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "corvelane-host: demo installation failed: %s\n", e.what());
            return 2;
        }
    }

    // This is the same path as DemoInstallation::userDatabase(), so the two must change together.
    ScreenLauncher launcher(home + QStringLiteral("user/user.fdb"),
                            QApplication::applicationDirPath() + QStringLiteral("/libCorvelane"));
    HostWindow window(home, launcher);
    window.show();

    if (parser.isSet(openOption)) {
        QString error;
        // A negative result means failure. A non-numeric --user value turns into user 0 through
        // toInt().
        if (launcher.open(parser.value(openOption), parser.value(userOption).toInt(), &error) < 0) {
            std::fprintf(stderr, "corvelane-host: %s\n", qPrintable(error));
            return 2;
        }
        if (parser.isSet(screenshotOption)) {
            const QString file = parser.value(screenshotOption);
            // The 500 ms delay lets the opened screen appear first. If no visible window other
            // than HostWindow has " - Utente: " in its title, nothing is saved, but the program
            // still quits.
            QTimer::singleShot(500, &app, [file] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w->objectName() != QLatin1String("HostWindow") &&
                        w->inherits("QWidget") && w->windowTitle().contains(QLatin1String(" - Utente: "))) {
                        w->grab().save(file);
                        break;
                    }
                QApplication::quit();
            });
        }
    }
    return app.exec();
}
