/*
 * Resolves the warehouse and document database paths from global TESTO parameters of the main
 * archive and connects attachments to them, requiring the files to exist already. The static
 * helpers trim the path and split it into the folder and file name the connector takes.
 */
#include "frame/HostDatabases.h"

#include "frame/ArchiveConnector.h"
#include "frame/TabX.h"

namespace corvelane {

QString HostDatabases::warehousePath() const {
    // perUser false reads the global row; ValoreTabX can raise ParameterReadError when the archive
    // was closed after opening.
    return m_context.ValoreTabX(QStringLiteral("ArchivioLog"), false).trimmed();
}

QString HostDatabases::documentsPath() const {
    return m_context.ValoreTabX(QStringLiteral("ArchivioSol"), false).trimmed();
}

bool HostDatabases::openWarehouse(fb::Attachment& database) const {
    return connectExistingPath(m_context.connector(), database, warehousePath());
}

bool HostDatabases::openDocuments(fb::Attachment& database) const {
    return connectExistingPath(m_context.connector(), database, documentsPath());
}

bool HostDatabases::connectPath(ArchiveConnector& connector, fb::Attachment& database, const QString& path) {
    if (path.trimmed().isEmpty())
        return false;
    const auto [folder, file] = ArchiveConnector::splitPath(path.trimmed());
    return connector.connect(database, folder, file);
}

bool HostDatabases::connectExistingPath(ArchiveConnector& connector, fb::Attachment& database,
                                        const QString& path) {
    if (path.trimmed().isEmpty())
        return false;
    const auto [folder, file] = ArchiveConnector::splitPath(path.trimmed());
    return connector.connectExisting(database, folder, file);
}

} // namespace corvelane
