#pragma once

#include <QString>

namespace corvelane::odbc {

// The full path of an installed ODBC driver library ("libsqlite3odbc.so", "psqlodbcw.so",
// "libtdsodbc.so") in the system's driver folders, or empty when it is not installed. A
// connection string may name the driver by this path ("DRIVER=/usr/lib/.../x.so"), so that
// nothing has to be registered in odbcinst.ini.
QString installedDriver(const QString& library);

} // namespace corvelane::odbc
