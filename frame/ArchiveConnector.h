#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace corvelane {

class Interaction;
namespace fb {
class Attachment;
}

// The one routine through which every database of the module is opened, given a folder and
// a file name. It reads "dati.ini" beside the database (section "CONFIG": "Nome Server",
// "Alias", "PercorsoDatabase", "Percorso Nel Server", "Lettera Disco Server") to find the
// server that holds it, understands the Windows forms of the folder ("\\computer\share\rest",
// drive letters) that those files carry, and creates the database when it cannot be opened.
class ArchiveConnector {
public:
    explicit ArchiveConnector(Interaction& ui) : m_ui(ui) {}

    // True when the attachment ends up connected. A missing user or password takes the
    // installation's default login.
    bool connect(fb::Attachment& database, QString folder, QString fileName,
                 const std::optional<QString>& password = {}, const std::optional<QString>& user = {});
    // The same without the creation step: for the databases the host product owns, where a
    // new empty database would only hide a mistyped path behind a later "table unknown".
    bool connectExisting(fb::Attachment& database, const QString& folder, const QString& fileName);

    // Whether a database that cannot be opened is created (the default). Choosers that only
    // read an archive of another product turn it off.
    void setCreatesMissing(bool value) { m_createsMissing = value; }

    // A database path split into its folder (with its trailing separator, "\" or "/") and its
    // file name.
    static std::pair<QString, QString> splitPath(const QString& path);

    // How a network folder is reached on the server that shares it.
    struct NetworkFolder {
        enum class Kind {
            Local,            // not a network folder: used as it is
            DriveShare,       // "\\C\D\dati\" (share of one letter): "C:D:\dati\"
            NamedShare,       // "\\C\archivi\dati\" with "Percorso Nel Server": "C:{that path}"
            UnknownNamedShare // a named share without "Percorso Nel Server": cannot be reached
        };
        Kind kind = Kind::Local;
        QString folder;
        QString share;
    };
    static NetworkFolder rewriteNetworkFolder(const QString& folder, const QString& pathOnServer);

private:
    enum class Try {
        Connected,
        Failed,  // not reached or not opened: the next way may do better
        Stopped, // refused with a reason already told to the user: no other way is tried
    };
    Try attempt(fb::Attachment& database, const QString& name, const QString& user, const QString& password);

    Interaction& m_ui;
    bool m_createsMissing = true;
};

} // namespace corvelane
