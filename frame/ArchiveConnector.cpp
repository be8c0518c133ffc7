/*
 * Opens a Firebird attachment by trying several ways to reach the database in a fixed order, each
 * through attempt(). The order is the server and alias from dati.ini, then a UNC path built from
 * the server and PercorsoDatabase, then the folder itself (rewritten when it is a network share),
 * and last the computer and drive letter, asked of the user when dati.ini lacks them. attempt()
 * connects and, on an ordinary failure, creates the database unless m_createsMissing is off. A
 * refused login or a file in use stops the whole chain at once, because attempt() has already told
 * the user why.
 */
#include "frame/ArchiveConnector.h"

#include "frame/Installation.h"
#include "frame/Interaction.h"
#include "platform/db/Attachment.h"
#include "platform/db/ModuleDatabases.h"
#include "platform/text/IniFile.h"

namespace corvelane {

namespace {

const QString kSection = QStringLiteral("CONFIG");

// Both kinds of slash count as separators, so Windows paths and forward-slash paths split the same
// way.
bool isSeparator(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// An empty folder is returned as it is, so no root separator is invented; a separator is added
// only when the last character is not already one.
QString withTrailingSeparator(const QString& folder, QChar separator) {
    if (folder.isEmpty() || isSeparator(folder.back()))
        return folder;
    return folder + separator;
}

} // namespace

// Walks back to the last separator: "C:\dati\archivio.fdb" splits into {"C:\dati\",
// "archivio.fdb"}. A path with no separator gives an empty folder and the whole path as the file
// name.
std::pair<QString, QString> ArchiveConnector::splitPath(const QString& path) {
    qsizetype cut = path.size();
    while (cut > 0 && !isSeparator(path[cut - 1]))
        --cut;
    return {path.left(cut), path.mid(cut)};
}

ArchiveConnector::NetworkFolder ArchiveConnector::rewriteNetworkFolder(const QString& folder,
                                                                       const QString& pathOnServer) {
    NetworkFolder result;
    result.folder = folder;
    // A network folder starts with two identical separators ("\\" or "//") and has at least one
    // more character; a mixed "\/" start is not treated as one.
    const bool network = folder.size() > 2 && isSeparator(folder[0]) && folder[1] == folder[0];
    if (!network)
        return result;
    const QChar separator = folder[0];
    // "\\computer\share\rest": the parts after the two leading separators.
    const QString body = folder.mid(2);
    // With no separator after the computer name, the whole body is the computer name and both
    // share and rest stay empty.
    const qsizetype afterComputer = body.indexOf(separator);
    const QString computer = afterComputer < 0 ? body : body.left(afterComputer);
    const QString afterShare = afterComputer < 0 ? QString() : body.mid(afterComputer + 1);
    const qsizetype shareEnd = afterShare.indexOf(separator);
    result.share = shareEnd < 0 ? afterShare : afterShare.left(shareEnd);
    const QString rest = shareEnd < 0 ? QString() : afterShare.mid(shareEnd + 1);

    // Example: "\\SRV\D\dati\" gives computer "SRV", share "D" and rest "dati\", so the folder
    // becomes "SRV:D:\dati\".
    if (result.share.size() < 2) {
        // A drive shared under its own letter: the same folder on the server's drive.
        result.kind = NetworkFolder::Kind::DriveShare;
        result.folder = computer + QLatin1Char(':') + result.share + QLatin1String(":\\") + rest;
    } else if (!pathOnServer.isEmpty()) {
        result.kind = NetworkFolder::Kind::NamedShare;
        // Any '/' in the server path selects Unix-style separators. The rest of the share path is
        // dropped: "\\SRV\archivi\dati\" with "/srv/db" becomes "SRV:/srv/db/".
        const QChar serverSeparator =
            pathOnServer.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
        result.folder = computer + QLatin1Char(':') + withTrailingSeparator(pathOnServer, serverSeparator);
    } else {
        result.kind = NetworkFolder::Kind::UnknownNamedShare;
    }
    return result;
}

// Only an fb::Error thrown by connect() that is neither a refused login nor a file in use falls
// through to the creation step below.
ArchiveConnector::Try ArchiveConnector::attempt(fb::Attachment& database, const QString& name,
                                                const QString& user, const QString& password) {
    const fb::ConnectOptions options{user.toStdString(), password.toStdString()};
    const std::string path = name.toStdString();
    try {
        database.connect(path, options);
        return Try::Connected;
    } catch (const fb::Error& e) {
        // A server that refuses the login has been reached: opening the same files another
        // way would only get round its refusal.
        if (e.loginRefused()) {
            m_ui.error(QStringLiteral("Apertura / creazione del database non riuscita!") + QLatin1Char('\n') +
                       e.text());
            return Try::Stopped;
        }
        // The file is there, held by another program: neither missing nor to be created.
        if (e.databaseInUse()) {
            m_ui.error(QStringLiteral("L'archivio %1 è in uso da un altro programma").arg(name));
            return Try::Stopped;
        }
    }
    // With creation off, every other connection error counts as Failed, so the caller can try its
    // next way.
    if (!m_createsMissing)
        return Try::Failed;
    try {
        // A failed creation is reported to the user by no message; only a successful creation is
        // announced.
        database.create(path, options, fb::moduleCreateOptions());
        m_ui.information(QStringLiteral("Effettuata creazione data base"));
        return Try::Connected;
    } catch (const fb::Error&) {
        return Try::Failed;
    }
}

// Creation is off only for this one call. Afterwards the flag is true, whatever setCreatesMissing
// had set before.
bool ArchiveConnector::connectExisting(fb::Attachment& database, const QString& folder,
                                       const QString& fileName) {
    m_createsMissing = false;
    const bool connected = connect(database, folder, fileName);
    m_createsMissing = true;
    return connected;
}

bool ArchiveConnector::connect(fb::Attachment& database, QString folder, QString fileName,
                               const std::optional<QString>& password, const std::optional<QString>& user) {
    const QString login = user.value_or(defaultDatabaseUser());
    const QString secret = password.value_or(defaultDatabasePassword());
    if (fileName.isEmpty())
        fileName = QStringLiteral("archivio.fdb");

    // The folder is concatenated directly with the ini name, so it must already end with a
    // separator.
    text::IniFile ini(folder + QStringLiteral("dati.ini"));
    const QString server = ini.value(kSection, QStringLiteral("Nome Server"));
    const QString alias = ini.value(kSection, QStringLiteral("Alias"));
    const QString serverFolder = ini.value(kSection, QStringLiteral("PercorsoDatabase"));
    const QString pathOnServer = ini.value(kSection, QStringLiteral("Percorso Nel Server"));

    // This way is tried only when both the server and the alias are set. A Stopped result ends
    // everything, while Failed moves on to the next way.
    if (!server.isEmpty() && !alias.isEmpty()) {
        switch (attempt(database, server + QLatin1Char(':') + alias, login, secret)) {
        case Try::Connected: return true;
        case Try::Stopped: return false;
        case Try::Failed: break; // the server cannot be reached or does not know the alias
        }
    }

    // When PercorsoDatabase is set, this UNC attempt is the last one and its result is returned as
    // it is. Example: server "SRV" and folder "db" give "\\SRV\db\" + fileName.
    if (!serverFolder.isEmpty()) {
        const QString shared = withTrailingSeparator(
            QStringLiteral("\\\\") + server + QLatin1Char('\\') + serverFolder, QLatin1Char('\\'));
        return attempt(database, shared + fileName, login, secret) == Try::Connected;
    }

    // A named share with no "Percorso Nel Server" is reported and abandoned before any connection
    // is tried.
    const NetworkFolder network = rewriteNetworkFolder(folder, pathOnServer);
    if (network.kind == NetworkFolder::Kind::UnknownNamedShare) {
        m_ui.warning(QStringLiteral(
                         "Attenzione: il disco con gli archivi è stato condiviso in rete con un nome - %1 - "
                         "e non con la lettera che lo identifica. Si consiglia di correggere la condivisione "
                         "oppure di correggere manualmente la sezione Percorso Nel Server nel file Dati.ini "
                         "accanto al database")
                         .arg(network.share));
        return false;
    }
    folder = network.folder;
    switch (attempt(database, folder + fileName, login, secret)) {
    case Try::Connected: return true;
    case Try::Stopped: return false;
    case Try::Failed: break;
    }
    // A failed named share ends here, because the rewritten path has already named the server and
    // the path on it.
    if (network.kind == NetworkFolder::Kind::NamedShare) {
        m_ui.error(QStringLiteral(
            "Errore: nonostante le configurazioni, il particolare percorso di rete sta rendendo "
            "impossibile l'attivazione del database"));
        return false;
    }

    // This is the last way. The server name is read again and, when it is empty, asked of the
    // user; non-blank answers are recorded through the same ini object.
    QString computer = ini.value(kSection, QStringLiteral("Nome Server"));
    QString drive = ini.value(kSection, QStringLiteral("Lettera Disco Server"));
    if (computer.isEmpty()) {
        m_ui.warning(QStringLiteral("Non trovato dati.ini"));
        const auto answer =
            m_ui.askFields(QStringLiteral("Non trovato dati.ini"),
                           QStringLiteral("Inserire il nome del computer e la lettera della sua\r\nunità "
                                          "disco dove risulta ospitato (o "
                                          "sarà ospitato) il database"),
                           {QStringLiteral("Nome computer"), QStringLiteral("Lettera disco")});
        // An answer counts only when the computer name is not blank; the drive letter is optional.
        if (answer && !answer->value(0).trimmed().isEmpty()) {
            computer = answer->value(0).trimmed();
            ini.setValue(kSection, QStringLiteral("Nome Server"), computer);
            drive = answer->value(1).trimmed();
            if (!drive.isEmpty())
                ini.setValue(kSection, QStringLiteral("Lettera Disco Server"), drive);
        }
    }
    if (computer.isEmpty()) {
        m_ui.error(QStringLiteral("Apertura / creazione del database non riuscita!"));
        return false;
    }
    // Example: "C:\dati\archivio.fdb" with drive "E" and computer "SRV" is opened as
    // "SRV:E:\dati\archivio.fdb".
    QString path = folder + fileName;
    // Only a Windows path starts with a drive letter that the server's own letter replaces.
    if (!drive.isEmpty() && path.size() > 1 && path[1] == QLatin1Char(':'))
        path.replace(0, 1, drive.left(1));
    return attempt(database, computer + QLatin1Char(':') + path, login, secret) == Try::Connected;
}

} // namespace corvelane
