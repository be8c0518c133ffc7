/*
 * Drives the console's Import da Replica step: open() checks the Replica folder setting, builds
 * the form and connects it, and records in result() why it stopped; finish() places the file the
 * form generated and, for work type 1, stores the return mode and may run the Replica acquisition
 * at once.
 */
#include "console/ConsoleReplicaImport.h"

#include "console/AcquisitionRunner.h"
#include "console/ImportConsole.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"

#include <QDir>
#include <QFileInfo>

namespace corvelane {

std::unique_ptr<ImportDaReplica> ConsoleReplicaImport::open(bool refresh) {
    using Outcome = ConsoleReplicaImportResult::Outcome;
    Interaction& ui = m_console.interaction();
    m_result = {};
    // Every failed check goes through this lambda: it records the outcome, shows the text only
    // when there is one, and returns nullptr so each check can return it directly.
    const auto stop = [&](Outcome outcome, const QString& text, MessageKind kind) {
        m_result.outcome = outcome;
        m_result.message = text;
        if (!text.isEmpty())
            ui.message(kind, text);
        return nullptr;
    };
    const QString folder = m_console.context().ValoreTabX(QStringLiteral("DirFileReplica"), false);
    if (folder.isEmpty())
        return stop(Outcome::NoFolder, QStringLiteral("Manca l'impostazione della directory file Replica"),
                    MessageKind::Warning);
    if (!QFileInfo(folder).isDir())
        return stop(Outcome::FolderMissing,
                    QStringLiteral("La directory file Replica \"%1\" non è stata trovata").arg(folder),
                    MessageKind::Warning);

    auto replica = std::make_unique<ImportDaReplica>(m_console.dataModule(), ui);
    // A form without its settings has nothing to show: its message said why.
    if (!replica->Build())
        return stop(Outcome::NotPrepared, QString(), MessageKind::Error);
    try {
        replica->AttivaConnessione(refresh);
    } catch (const std::exception& e) {
        // The exception's text follows the message after a carriage return.
        return stop(Outcome::NoConnection,
                    QStringLiteral("Impossibile stabilire la connessione a Replica:\r") +
                        QString::fromUtf8(e.what()),
                    MessageKind::Error);
    }
    return replica;
}

ConsoleReplicaImportResult ConsoleReplicaImport::finish(const ImportDaReplica& replica,
                                                        ReplicaReturnMode mode) {
    using Outcome = ConsoleReplicaImportResult::Outcome;
    m_result = {};
    if (replica.fileName().isEmpty()) {
        m_result.outcome = Outcome::Closed;
        return m_result;
    }
    m_result.file = replica.fileName();
    m_console.placeGeneratedFile(replica.fileName());
    m_result.outcome = Outcome::Placed;
    // Only work type 1 goes on to store the return mode and acquire; any other type stops here
    // with the file placed.
    if (m_console.workType() != 1)
        return m_result;
    m_console.setReplicaReturnMode(int(mode));
    // Test1 mode, or a console with no runner installed, leaves the placed file for "Acquisisci"
    // instead of acquiring it now.
    if (mode == ReplicaReturnMode::Test1 || !m_console.acquisitionRunner())
        return m_result;
    m_result.acquisition = m_console.acquisitionRunner()->runReplicaGenerated(m_console.acquisitionRequest());
    m_console.takeResult(m_result.acquisition);
    m_result.outcome = Outcome::Acquired;
    return m_result;
}

} // namespace corvelane
