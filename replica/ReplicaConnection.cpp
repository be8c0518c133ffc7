/*
 * Opens the Replica connection: the parameter text is read from the context under the stored key
 * and refused when blank. It is then turned into an ODBC string and connected, and the dialect is
 * chosen from the name the server reports.
 */
#include "replica/ReplicaConnection.h"

#include "frame/TabX.h"
#include "replica/ReplicaConnectionString.h"

#include <stdexcept>

namespace corvelane {

ReplicaConnection::ReplicaConnection(QString parameterKey) : m_key(std::move(parameterKey)) {}

void ReplicaConnection::open(TTabXForm& context) {
    open(context.ValoreMTabX(m_key, false));
}

void ReplicaConnection::open(const QString& setting) {
    // Any earlier connection is dropped before the new setting is checked, so a blank or failing
    // setting leaves the object closed.
    close();
    if (setting.trimmed().isEmpty())
        throw std::runtime_error(QStringLiteral("Manca il parametro %1").arg(m_key).toStdString());
    m_connection.connect(ReplicaConnectionString::toOdbc(setting, ReplicaConnectionString::freeTdsDriver()));
    m_dialect = ReplicaDialect::forDbms(m_connection.dbmsName());
}

} // namespace corvelane
