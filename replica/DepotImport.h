#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;

// "Importa" of the external depot acquisition: checks a depot stock report against the
// depot cartons already recorded (STO_COLLI_VIRT of the main archive), reports, and after
// the user's confirmation records the new cartons and the new exits.
//
// The run:
//   1. The last invoicing date: the greatest DATAFINE of the LANCIFATTDEP rows with STATUS 1
//      of the host warehouse database (ArchivioLog). An unset, missing or unreachable
//      database stops the run before the file is asked for: exits dated before an invoicing
//      that cannot be read must not slip in. Without any invoiced run nothing is refused.
//   2. The file: the one requested, or the one the user picks.
//   3. First pass, writing nothing: every carton line after the header is checked and
//      counted; each anomaly goes to the memo. The figures follow, in the memo and in the
//      warning that asks "Procedere?".
//   4. Second pass: the memo is cleared and the file read again with the same checks; new
//      cartons are inserted and the exits of recorded cartons set. A line that raises an
//      anomaly writes nothing; an insert the database refuses is one more anomaly. The
//      figures follow, then one commit and "Import completato".
//
// The checks of a line, in order (the first that applies decides):
//   - a part of the serial, the product code, the lot days or the entry date is empty:
//     "incomplete" (stock1);
//   - a date that cannot be read (also "S" without an exit date): "invalid date";
//   - a recorded serial with another product code, lot days or entry date: "stock1";
//   - a recorded serial whose recorded exit differs from the line's (an empty exit date
//     included): "stock2";
//   - an exit ("S") of an unknown serial on or before the last invoicing date: refused;
//   - otherwise a recorded serial is already acquired, or its exit is to be recorded ("S"
//     and no exit recorded); an unknown serial is a new carton.
// Within one file a serial is judged against what the lines before it record, so that a
// repeated line counts once, in the first pass as in the second.
//
// The second pass is one transaction: the inserts and exit updates are committed together
// or, when an error escapes, not at all. Values from the file are always bound parameters.
struct DepotImportRequest {
    // The depot stock report; empty: the user picks it.
    QString fileName;
};

struct DepotImportFigures {
    qint64 records = 0;         // carton lines read
    qint64 alreadyAcquired = 0; // lines that only repeat what is recorded
    qint64 updates = 0;         // exits of recorded cartons
    qint64 newRecords = 0;      // cartons not recorded yet
    qint64 anomalies = 0;
};

struct DepotImportResult {
    enum class Outcome {
        Imported,    // both passes went through: "Import completato"
        NoWarehouse, // the host warehouse database is unset, missing or unreachable
        Cancelled,   // no file chosen
        Unreadable,  // the file cannot be read
        Declined,    // "Procedere?" answered No: nothing written
        Failed,      // an error rolled the second pass back: nothing written
    };
    Outcome outcome = Outcome::Failed;
    // The last invoicing date; none when nothing has been invoiced.
    std::optional<QDate> lastInvoicing;
    QString fileName;
    DepotImportFigures checked; // first pass
    DepotImportFigures written; // second pass
    // The text of the message box that ended the run.
    QString message;
};

class DepotImport {
public:
    DepotImport(TDataModuleCorvelane& dataModule, Interaction& ui);
    ~DepotImport();
    DepotImport(const DepotImport&) = delete;
    DepotImport& operator=(const DepotImport&) = delete;

    DepotImportResult run(const DepotImportRequest& request);

    // The file dialog's filter.
    static QString fileFilter();

private:
    struct Run;
    TDataModuleCorvelane& m_dataModule;
    Interaction& m_ui;
};

} // namespace corvelane
