#pragma once

#include <QString>

namespace corvelane {

// The Replica connection string as the settings hold it, made into one an ODBC driver manager
// takes. The settings were written for OLE DB; an OLE DB string for SQL Server (Provider
// SQLOLEDB, SQLNCLI..., MSOLEDBSQL..., or a SqlClient string with "Data Source" and no
// provider) is translated for the FreeTDS driver:
//
//   Data Source / Server       SERVER (a ",port" becomes PORT; "host\instance" stays, FreeTDS
//                              asks the server's browser for the instance's port; "(local)" and
//                              "." are this machine)
//   Initial Catalog / Database DATABASE
//   User ID / UID              UID
//   Password / PWD             PWD
//   Integrated Security=SSPI   Trusted_Connection=Yes
//   Application Name           APP
//   Workstation ID             WSID
//
// Other OLE DB keys (Persist Security Info, Auto Translate, Packet Size...) have no meaning for
// the driver and are left out. A string for the ODBC provider (MSDASQL) loses its Provider key.
// An ODBC string (DRIVER=, DSN= or FILEDSN=) stands as it is, and a text without "=" is taken
// for the name of a DSN. Any other provider is refused.
class ReplicaConnectionString {
public:
    // `freeTdsDriver`: the DRIVER value for SQL Server strings.
    static QString toOdbc(const QString& setting, const QString& freeTdsDriver);
    // The FreeTDS driver by its full path when installed, else by its registered name.
    static QString freeTdsDriver();
};

} // namespace corvelane
