/*
 * Checks and reads the archives of other programs that the settings point to. depositors goes from
 * cheap checks to the connection: a blank path, a file that does not exist, a failed connection
 * and a failed query each end with a message to the user and nullopt. So nullopt means failure,
 * while an empty list means an archive without depositors. zelkoDeskUsable stops at the path
 * checks and does not connect.
 */
#include "settings/ForeignArchives.h"

#include "frame/ArchiveConnector.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

namespace corvelane {

bool ForeignArchives::open(fb::Attachment& database, const QString& path) {
    ArchiveConnector connector(m_ui);
    // An archive that does not exist is not created here.
    connector.setCreatesMissing(false);
    const auto [folder, file] = ArchiveConnector::splitPath(path);
    return connector.connect(database, folder, file);
}

std::optional<QStringList> ForeignArchives::depositors(const QString& archivePath) {
    if (archivePath.trimmed().isEmpty()) {
        m_ui.warning(QStringLiteral("Attenzione: E' necessario impostare un archivio Depotrix"));
        return std::nullopt;
    }
    if (!QFileInfo::exists(archivePath)) {
        m_ui.warning(QStringLiteral("Attenzione: E' necessario impostare un archivio Depotrix esistente"));
        return std::nullopt;
    }
    fb::Attachment database;
    if (!open(database, archivePath)) {
        m_ui.error(QStringLiteral("Impossibile connettersi all'archivio Depotrix"));
        return std::nullopt;
    }
    try {
        QStringList codes;
        fb::Transaction transaction(database, fb::TransactionOptions::readCommitted());
        fb::Statement query(transaction, "SELECT CODICE FROM CLIENTIDEP ORDER BY CODICE");
        query.execute();
        while (query.fetch())
            codes << query.text(0);
        return codes;
    } catch (const fb::Error& e) {
        // The database's own text follows the message after a carriage return.
        m_ui.error(QStringLiteral("Errore interno durante la lettura dei depositanti:\r") + e.text());
        return std::nullopt;
    }
}

bool ForeignArchives::zelkoDeskUsable(const QString& archivePath) {
    if (archivePath.trimmed().isEmpty() || !QFileInfo::exists(archivePath)) {
        m_ui.warning(QStringLiteral("Specificare un Archivi ZelkoDesk valido"));
        return false;
    }
    return true;
}

} // namespace corvelane
