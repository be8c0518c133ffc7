#pragma once

#include <QString>

namespace corvelane {

class ArchiveConnector;
class TTabXForm;
namespace fb {
class Attachment;
}

// The host product's databases, found through global parameters of the main archive: the
// warehouse database (ArchivioLog) and the document database (ArchivioSol). Both are opened
// through the archive connector, like every database of the module.
class HostDatabases {
public:
    explicit HostDatabases(TTabXForm& context) : m_context(context) {}

    QString warehousePath() const;
    QString documentsPath() const;

    // True when the attachment ends up connected to the database the parameter names. An
    // empty parameter connects nothing: left to itself the connector would open (or create)
    // "archivio.fdb" in whatever folder the process runs in.
    bool openWarehouse(fb::Attachment& database) const;
    bool openDocuments(fb::Attachment& database) const;

    // Connects `database` to the full path `path` (folder and file name) through `connector`;
    // false, without trying, for an empty path.
    static bool connectPath(ArchiveConnector& connector, fb::Attachment& database, const QString& path);
    // The same for a database that must already exist: a path naming nothing creates nothing.
    static bool connectExistingPath(ArchiveConnector& connector, fb::Attachment& database,
                                    const QString& path);

private:
    TTabXForm& m_context;
};

} // namespace corvelane
