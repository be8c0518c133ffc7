#pragma once

#include <QLibrary>
#include <QString>

namespace corvelane {

// Opens the module's screens the way the operator's business application does: it records
// each opening in its window registry (TESSIVARFUNZ of the user database) under a new
// opening identifier, loads the module at run time and calls the entry point with the user
// number and that identifier.
class ScreenLauncher {
public:
    // `userDatabase`: path of user.fdb; `library`: the module's file (Corvelane).
    ScreenLauncher(QString userDatabase, QString library);

    // The entry point names the host knows.
    static QStringList entryPoints();

    // The opening identifier used, or -1 with `error` set.
    int open(const QString& entryPoint, int userNumber, QString* error = nullptr);

private:
    int registerOpening(int userNumber, const QString& entryPoint);

    QString m_userDatabase;
    QLibrary m_library;
};

} // namespace corvelane
