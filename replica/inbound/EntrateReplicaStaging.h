#pragma once

#include <QString>

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;

// What the staging of the Replica receipts came to.
struct EntrateStagingResult {
    enum class Outcome {
        Staged,   // the copy ran: "Operazione completata"
        Declined, // the question was answered No
        Failed,   // an error stopped it before or at the commit: nothing flagged
    };
    Outcome outcome = Outcome::Failed;
    qint64 found = 0;   // rows announced by the question
    qint64 staged = 0;  // rows inserted by this run
    qint64 flagged = 0; // Replica rows flagged as transferred
    qint64 failed = 0;  // rows whose insert or flag failed (each shown and logged)
    QString message;    // the error that stopped the run
};

// Stage 1 of "Import entrate Replica" (`ImportEntrateRepSuCrm` of the console): the receipt
// rows of company CodiceReplicaReplica whose carton starts with CodiceKTWReplica and that
// Replica has not flagged as transferred are copied into CORVELANEENTRATEREPLICA, on the
// connection of ParametroConnReplicaInput.
//
// The copy is made safe to repeat: a row whose Replica key (VW_idpch) is already staged is not
// inserted again; the inserts are committed once, and only then are the committed rows, and
// those an earlier run staged, flagged in Replica one by one. A row whose insert or flag fails
// is shown ("Impossibile inserire riga vedere file error_insert_log.txt " and the error) and
// written to error_insert_log.txt with its statement and values; the run goes on. A flag
// that failed is set by the next run; a failed commit flags nothing.
//
// The log is kept in the working folder (TempDir of the context), else the installation
// folder. Every value reaches SQL as a bound parameter; the connection string is never logged.
class EntrateReplicaStaging {
public:
    static constexpr const char* kParameter = "ParametroConnReplicaInput";
    static constexpr const char* kView = "vw_tesrig_ricev_Custom2";
    static constexpr const char* kLogFile = "error_insert_log.txt";

    EntrateReplicaStaging(TDataModuleCorvelane& dataModule, Interaction& ui);

    // Raises std::runtime_error with the message to show when the connection cannot be made
    // ("Manca il parametro ParametroConnReplicaInput" when it is empty).
    EntrateStagingResult run();

    // Where the log of failed rows goes.
    QString logPath() const;

private:
    struct Run;
    TDataModuleCorvelane& m_dataModule;
    Interaction& m_ui;
};

} // namespace corvelane
