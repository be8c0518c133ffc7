#pragma once

#include "intake/AcquisitionResult.h"
#include "replica/ImportDaReplica.h"

#include <QString>

#include <memory>

namespace corvelane {

class ImportConsole;

// What "Import da Replica" of the console came to.
struct ConsoleReplicaImportResult {
    enum class Outcome {
        NoFolder,      // "Manca l'impostazione della directory file Replica"
        FolderMissing, // "La directory file Replica "{folder}" non è stata trovata"
        NotPrepared,   // the Import from Replica's settings are missing (its message shown)
        NoConnection,  // "Impossibile stabilire la connessione a Replica:\r{error}"
        Closed,        // the Import from Replica closed without a file
        Placed,        // the file is in the console's file field, for "Acquisisci"
        Acquired,      // Replica work: the file went on to the acquisition (see `acquisition`)
    };
    Outcome outcome = Outcome::Closed;
    QString file;
    AcquisitionResult acquisition;
    QString message;
};

// The console's "Import da Replica" without its screens: the folder checks, the Import from
// Replica prepared and connected, and what follows once it wrote its file: the file placed in
// the console as not chosen by hand and, in Replica work (TipoLavCorveLane 1), the return
// mode kept and, unless it is Test1, the file acquired at once into the Replica history.
//
//     ConsoleReplicaImport step(console);
//     std::unique_ptr<ImportDaReplica> replica = step.open(true);
//     if (replica && <the dialog closed with OK>)
//         step.finish(*replica, mode);
class ConsoleReplicaImport {
public:
    explicit ConsoleReplicaImport(ImportConsole& console) : m_console(console) {}

    // Steps 1 and 2: nothing when a check stops it (message shown; the outcome in result()).
    // With `refresh` the preview runs once connected.
    std::unique_ptr<ImportDaReplica> open(bool refresh);
    // The Import from Replica closed: with its file when it wrote one.
    ConsoleReplicaImportResult finish(const ImportDaReplica& replica, ReplicaReturnMode mode);

    const ConsoleReplicaImportResult& result() const { return m_result; }

private:
    ImportConsole& m_console;
    ConsoleReplicaImportResult m_result;
};

} // namespace corvelane
