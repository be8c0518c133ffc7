#pragma once

#include "replica/ReplicaConnection.h"
#include "replica/ReplicaFieldSelection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;
namespace odbc {
class QueryBuilder;
}

// "Flag avvenuta lettura".
enum class ReplicaReadFlag {
    NotAcquired = 0, // "False: non acquisito": cu2_fltrasfhost = 0
    Acquired = 1,    // "True:acquisito": cu2_fltrasfhost = 1
    All = 2,         // "Tutto: acquisito e non acquisito"
};

// "Modo doppio click".
enum class ReplicaDoubleClick { SelezioneFile = 0, Inclusione = 1, Esclusione = 2 };

// "Modo ritorno da replica": what the acquisition of the written file does (work type 1).
enum class ReplicaReturnMode { Standard = 0, Test1 = 1, Test2 = 2, Test3 = 3 };

// The filters of the Import from Replica, as the form's edits and memos hold them. Dates are
// texts in the short date format (dd/mm/yyyy); an edit left empty sets no condition. The
// inclusion and exclusion memos hold one "71_Info3M" (cu2_idspedizione) value a line.
struct ReplicaFilters {
    QString numeroFile;
    QString dataInizio;
    QString dataFine;
    QString numeroBolla;
    QString deliveryAddress;
    QString shipmentNr;
    QString numLista;
    QString raggruppamento;
    ReplicaReadFlag readFlag = ReplicaReadFlag::NotAcquired;
    QString inclusioni;
    QString esclusioni;
};

// What a preview query found.
struct ReplicaPreviewResult {
    enum class Outcome {
        Shown,   // the rows are in rows() and the totals below
        Refused, // a filter cannot be read (a date): message shown, nothing queried
        Failed,  // not prepared, not connected, or the server refused the query: error shown
    };
    Outcome outcome = Outcome::Failed;
    qint64 records = 0;   // "Totale record:"
    qint64 shipments = 0; // "Totale spedizioni:": distinct "03_ShipmentNO"
    QString message;
};

// "Assegna FileNumber".
struct ReplicaAssignResult {
    enum class Outcome {
        Assigned,  // the update ran: "Operazione completata"
        Refused,   // "Rimuovere filtro Numero File", "Nessun record da associare", a bad filter
        Cancelled, // the input box was cancelled
        Failed,    // an error: nothing changed (one statement)
    };
    Outcome outcome = Outcome::Failed;
    QString fileNumber;
    qint64 rowsNumbered = 0;
    QString message;
};

// "Import": the Replica file.
struct ReplicaImportResult {
    enum class Outcome {
        Written,  // the file is complete under its name
        Refused,  // no number, number already acquired, no rows, a bad filter
        Declined, // "Generare il file ...?" answered No: nothing written
        Failed,   // a database or file error: an earlier file of that name is as it was
    };
    Outcome outcome = Outcome::Failed;
    QString path;
    qint64 records = 0;
    QString message;
};

// The Import from Replica without its screen (the screen is TImportDaReplicaForm): it reads
// the Replica shipment view through the filters, numbers rows with a file number, writes the
// Replica file of a number and marks rows as transferred after an acquisition. Its operations
// keep the names the screen's handlers have always had.
//
//     ImportDaReplica replica(dataModule, ui);
//     if (replica.Build()) {
//         replica.AttivaConnessione(false);          // raises with the reason
//         replica.AggiornaAnteprima(filters);        // rows(), totals
//         replica.ButtonImportClick(filters);        // the file, its path in fileName()
//     }
//
// Every value the user gives (filters, memo lines, dates, the file number), the company code
// and the carton prefix are bound parameters; only the field list, select-list text by
// design, is written into the statement.
class ImportDaReplica {
public:
    ImportDaReplica(TDataModuleCorvelane& dataModule, Interaction& ui);
    ~ImportDaReplica();
    ImportDaReplica(const ImportDaReplica&) = delete;
    ImportDaReplica& operator=(const ImportDaReplica&) = delete;

    // Reads the field list, the company code, the carton prefix and the work type, showing
    // "Errore: Impostare campi ..." when a setting is missing or the list cannot be read.
    // False when not prepared: the preview and the file then refuse to run.
    bool Build();
    bool isPrepared() const { return m_prepared; }
    // "Import da Replica - Utente: {user} - Ditta: {company}".
    QString caption() const;
    const QString& companyCode() const { return m_companyCode; }
    const QString& cartonPrefix() const { return m_cartonPrefix; }
    // TipoLavCorveLane is 1: Replica-driven work.
    bool replicaWork() const { return m_replicaWork; }
    QStringList aliases() const { return m_fields.aliases(); }
    // DirFileReplica, the folder of the Replica files.
    QString replicaFolder() const;

    // Opens the Replica connection from ParametroConnReplica (closing it first) and, with
    // `refresh`, runs the preview with `filters`. Raises when the connection cannot be opened
    // ("Manca il parametro ParametroConnReplica", or the driver's message without password).
    void AttivaConnessione(bool refresh, const ReplicaFilters& filters = {});
    // Closes the connection, ignoring errors.
    void close() noexcept;
    ReplicaConnection& connection() { return m_replica; }

    // The preview: the rows of the filters in rows() and the two totals.
    ReplicaPreviewResult AggiornaAnteprima(const ReplicaFilters& filters);
    const std::vector<QStringList>& rows() const { return m_rows; }
    const ReplicaPreviewResult& lastPreview() const { return m_preview; }
    // Called after every refresh of the preview (the screen shows the rows again).
    void setPreviewListener(std::function<void()> listener) { m_previewListener = std::move(listener); }

    // The number for "Assegna FileNumber": the proposal (now as yyyymmddhhnn) in, the typed
    // number out, nothing when cancelled. The screen shows the input box "Assegna FileNumber".
    using FileNumberInput = std::function<std::optional<QString>(const QString& proposal)>;
    QString proposedFileNumber() const;
    // "Assegna FileNumber": numbers the rows of the filters that have no number or are not
    // transferred, then refreshes the preview.
    ReplicaAssignResult ButtonAssegnaFileNumberClick(const ReplicaFilters& filters,
                                                     const FileNumberInput& input);

    // "Import": writes the Replica file of filters.numeroFile in DirFileReplica. The rows are
    // read again with the filters as they stand, so that the file's name, its rows and the
    // check of an acquired number always speak of the same number.
    ReplicaImportResult ButtonImportClick(const ReplicaFilters& filters);
    // The file the last "Import" wrote.
    const QString& fileName() const { return m_fileName; }

    // Double click on preview row `row`: its "71_Info3M" becomes a line of the inclusions or
    // exclusions, or its file number ("119_FileNumber01Replica" in Replica work, else
    // "01_FileNumber") the "Numero file" filter; then the preview is refreshed. False when
    // there is no such row (nothing changes).
    bool doppioClick(ReplicaDoubleClick mode, int row, ReplicaFilters& filters);

    // Marks the rows of the company with these values as transferred (cu2_fltrasfhost 1), in
    // one transaction on the open connection; empty values are skipped. The company code is
    // read here: empty raises "Errore: Impostare campi Codice replica nelle impostazioni".
    // Returns the rows marked.
    qint64 SettaFlagAggiornato(const QStringList& shipmentIds);
    qint64 SettaFlagAggiornatocu2_IdDateTime(const QStringList& fileNumbers);

    // The texts of the two "?" buttons: beside the filters, beside the return modes.
    QString helpFiltri() const;
    QString helpModoRitorno() const;

private:
    struct Conditions;
    std::optional<Conditions> readFilters(const ReplicaFilters& filters, QString& message) const;
    odbc::QueryBuilder previewQuery(const Conditions& conditions) const;
    odbc::QueryBuilder assignStatement(const Conditions& conditions, const QString& fileNumber) const;
    bool connected(QString& message);
    qint64 mark(const char* column, const QStringList& values);
    void previewRefreshed();

    TDataModuleCorvelane& m_dataModule;
    Interaction& m_ui;
    ReplicaConnection m_replica;
    bool m_prepared = false;
    ReplicaFieldSelection m_fields;
    QString m_companyCode;
    QString m_cartonPrefix;
    bool m_replicaWork = false;
    std::vector<QStringList> m_rows;
    ReplicaPreviewResult m_preview;
    std::function<void()> m_previewListener;
    QString m_fileName;
};

} // namespace corvelane
