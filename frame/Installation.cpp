/*
 * Derives the installation folder and the database login from environment variables, falling back
 * to the executable's folder and built-in defaults when a variable is unset or empty.
 */
#include "frame/Installation.h"

#include <QCoreApplication>
#include <QDir>

namespace corvelane {

namespace {

// Appends "/" only when missing, so "C:/app" and "C:/app/" both give "C:/app/".
QString withSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString installationFolder() {
    const QString home = qEnvironmentVariable("CORVELANE_HOME");
    if (!home.isEmpty())
        return withSlash(QDir(home).absolutePath());
    return withSlash(QCoreApplication::applicationDirPath());
}

QString defaultDatabaseUser() {
    const QString user = qEnvironmentVariable("CORVELANE_DB_USER");
    return user.isEmpty() ? QStringLiteral("SYSDBA") : user;
}

QString defaultDatabasePassword() {
    const QString password = qEnvironmentVariable("CORVELANE_DB_PASSWORD");
    return password.isEmpty() ? QStringLiteral("quortibex") : password;
}

} // namespace corvelane
