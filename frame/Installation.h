#pragma once

#include <QString>

namespace corvelane {

// Where the module's installation lives: the user database ("user/user.fdb"), the icon
// ("Grafica/Corvelane.ICO") and the other files that sit beside the host executable.
// It is the folder named by the environment variable CORVELANE_HOME when that is set,
// otherwise the folder of the running program (the host application).
// The result always ends with "/".
QString installationFolder();

// The database login the archive connector uses when a caller names none: the user from
// CORVELANE_DB_USER (default "SYSDBA") and the password from CORVELANE_DB_PASSWORD
// (default the installation's historical password). Embedded connections ignore the
// password; a Firebird server checks it.
QString defaultDatabaseUser();
QString defaultDatabasePassword();

} // namespace corvelane
