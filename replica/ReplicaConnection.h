#pragma once

#include "platform/odbc/Connection.h"
#include "replica/ReplicaDialect.h"

#include <QString>

namespace corvelane {

class TTabXForm;

// The connection to the Replica database. Its string is the global memo parameter
// `ParametroConnReplica` (the inbound documents read `ParametroConnReplicaInput`), made into an
// ODBC string by ReplicaConnectionString; once open, the dialect follows the server's name.
//
//     ReplicaConnection replica;
//     replica.open(context);   // "Manca il parametro ParametroConnReplica" when it is empty
//     QueryBuilder q;
//     q << "SELECT ... FROM " << sqlText(replica.view(ReplicaConnection::kShipmentView)) << ...;
//
// Failures are exceptions whose text is the message to show (the driver's, without the
// password); the caller puts it after its own prefix.
class ReplicaConnection {
public:
    static constexpr const char* kParameter = "ParametroConnReplica";
    static constexpr const char* kShipmentView = "vw_tesrig_spedizione_Custom2";

    explicit ReplicaConnection(QString parameterKey = QString::fromLatin1(kParameter));

    // Closes the connection, reads the parameter from the context's parameter store and opens it.
    void open(TTabXForm& context);
    // The same with the parameter's text.
    void open(const QString& setting);
    void close() noexcept { m_connection.disconnect(); }
    bool isOpen() const { return m_connection.isConnected(); }

    odbc::Connection& connection() { return m_connection; }
    const ReplicaDialect& dialect() const { return m_dialect; }
    // A Replica view by the name this server knows it under.
    QString view(const QString& name) const { return m_dialect.view(name); }
    const QString& parameterKey() const { return m_key; }

private:
    QString m_key;
    odbc::Connection m_connection;
    ReplicaDialect m_dialect;
};

} // namespace corvelane
