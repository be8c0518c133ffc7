/*
 * Lets the user preview the shipment rows of the Replica view, stamp a File Number on them and
 * write the rows of one File Number to a file for the CRM. Build reads the settings once: the
 * field selection, company code, carton prefix and work mode. The query builders use these, and
 * the preview and import then read rows by column index in the order of that field selection.
 * AggiornaAnteprima keeps the last rows in m_rows, which doppioClick indexes to edit the filters.
 * Build must succeed before anything else, and the Replica connection is opened on first use and
 * closed with the object.
 */
#include "replica/ImportDaReplica.h"

#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/odbc/QueryBuilder.h"
#include "platform/odbc/Statement.h"
#include "replica/ReplicaFileWriter.h"
#include "replica/ReplicaMarking.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace corvelane {

using odbc::QueryBuilder;
using odbc::sqlText;
using odbc::value;
using odbc::values;

namespace {

// Build shows both messages. connected() also shows kFieldsMissing while Build has not succeeded,
// and Build adds the number of the unreadable line of the field setting to it.
const QString kFieldsMissing = QStringLiteral("Errore: Impostare campi replica nelle impostazioni");
const QString kCompanyMissing = QStringLiteral("Errore: Impostare campi Codice replica nelle impostazioni");

// The lines of an inclusion or exclusion memo that hold something.
QStringList memoValues(const QString& memo) {
    // Example: "A\r\nB\r\rC" becomes "A\nB\n\nC" and yields A, B, C. Only empty lines are dropped,
    // so a line holding only spaces stays a value.
    QString text = memo;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList result;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.isEmpty())
            result << line;
    return result;
}

// Turns the text into a LIKE "contains" pattern: "123" becomes "%123%". Any % or _ already in the
// text keeps its wildcard meaning.
QString contains(const QString& text) {
    return QLatin1Char('%') + text + QLatin1Char('%');
}

} // namespace

// The filters read once: dates as dates, memos as lists.
struct ImportDaReplica::Conditions {
    ReplicaFilters filters;
    // An empty optional means the date was left blank and adds no condition.
    std::optional<QDate> from;
    std::optional<QDate> to;
    QStringList inclusions;
    QStringList exclusions;
};

ImportDaReplica::ImportDaReplica(TDataModuleCorvelane& dataModule, Interaction& ui)
    : m_dataModule(dataModule), m_ui(ui) {}

// The destructor ends the Replica connection, whether AttivaConnessione, connected() or mark
// opened it.
ImportDaReplica::~ImportDaReplica() {
    close();
}

bool ImportDaReplica::Build() {
    TTabXForm& context = m_dataModule.context();
    // The flag is cleared first so that every early return leaves the object unprepared.
    // connected() then refuses previews and imports until a later Build succeeds.
    m_prepared = false;
    const QString fields = context.ValoreMTabX(QStringLiteral("ParametroCampiReplica"), false);
    if (fields.trimmed().isEmpty()) {
        m_ui.error(kFieldsMissing);
        return false;
    }
    // The company code restricts every preview row (except inclusions) and every numbered row to
    // cu2_codsoc.
    m_companyCode = context.ValoreTabX(QStringLiteral("CodiceReplicaReplica"), false);
    if (m_companyCode.isEmpty()) {
        m_ui.error(kCompanyMissing);
        return false;
    }
    m_fields = ReplicaFieldSelection::fromSetting(fields);
    if (!m_fields.isValid()) {
        m_ui.error(kFieldsMissing + QStringLiteral(" (riga %1 non valida)").arg(m_fields.invalidLine()));
        return false;
    }
    m_cartonPrefix = context.ValoreTabX(QStringLiteral("CodiceKTWReplica"), false);
    // Only the value 1 selects replica work. A blank or unreadable value gives 0. The mode chooses
    // cu2_chiavecli1 over cu2_numordine for the shipment filter, adds the ORDER BY and picks the
    // File Number column on double click.
    m_replicaWork =
        Formats::toInteger(context.ValoreTabX(QStringLiteral("TipoLavCorveLane"), false)).value_or(0) == 1;
    m_prepared = true;
    return true;
}

QString ImportDaReplica::caption() const {
    TTabXForm& context = m_dataModule.context();
    return QStringLiteral("Import da Replica - Utente: ") + context.GetNomeUser() +
           QStringLiteral(" - Ditta: ") + context.GetNomeDitta();
}

QString ImportDaReplica::replicaFolder() const {
    return m_dataModule.context().ValoreTabX(QStringLiteral("DirFileReplica"), false);
}

// This opens the connection outside connected()'s try, so a connection failure reaches the caller
// as an exception.
void ImportDaReplica::AttivaConnessione(bool refresh, const ReplicaFilters& filters) {
    m_replica.open(m_dataModule.context());
    if (refresh)
        AggiornaAnteprima(filters);
}

void ImportDaReplica::close() noexcept {
    m_replica.close();
}

// Returns true when prepared and connected. The connection opens on the first call and is reused
// afterwards; the exception text becomes the message on failure.
bool ImportDaReplica::connected(QString& message) {
    if (!m_prepared) {
        message = kFieldsMissing;
        return false;
    }
    if (!m_replica.isOpen()) {
        try {
            m_replica.open(m_dataModule.context());
        } catch (const std::exception& e) {
            message = QStringLiteral("Impossibile stabilire la connessione a Replica:\r") +
                      QString::fromUtf8(e.what());
            return false;
        }
    }
    return true;
}

std::optional<ImportDaReplica::Conditions> ImportDaReplica::readFilters(const ReplicaFilters& filters,
                                                                        QString& message) const {
    Conditions c;
    c.filters = filters;
    // A blank or whitespace-only date leaves the bound unset and is accepted. Text that
    // Formats::toDate cannot read fills the message with the filter's name. Because of ||, a bad
    // Data inizio stops the parse before Data fine is checked.
    const auto date = [&message](const QString& text, const char* caption, std::optional<QDate>& day) {
        if (text.trimmed().isEmpty())
            return true;
        day = Formats::toDate(text.trimmed());
        if (!day) {
            message =
                QStringLiteral("Valore \"%1\" non valido per il filtro %2").arg(text, QLatin1String(caption));
            return false;
        }
        return true;
    };
    if (!date(filters.dataInizio, "Data inizio", c.from) || !date(filters.dataFine, "Data fine", c.to))
        return std::nullopt;
    c.inclusions = memoValues(filters.inclusioni);
    c.exclusions = memoValues(filters.esclusioni);
    return c;
}

// The SELECT list follows m_fields.items(), which lets readers fetch columns by index 0..n-1. All
// filters sit inside one parenthesis with the company test. Inclusions are ORed after it, so an
// included id shows whatever its company, date, flag or exclusion.
QueryBuilder ImportDaReplica::previewQuery(const Conditions& c) const {
    const ReplicaFilters& f = c.filters;
    QueryBuilder q;
    q << "SELECT " << sqlText(m_fields.selectList(m_replica.dialect())) << " FROM "
      << sqlText(m_replica.view(QString::fromLatin1(ReplicaConnection::kShipmentView)))
      << " WHERE (cu2_codsoc = " << value(m_companyCode);
    if (!f.numeroFile.isEmpty())
        q << " AND cu2_IdDateTime = " << value(f.numeroFile);
    if (c.from)
        q << " AND " << ReplicaDialect::onOrAfter(QStringLiteral("cu2_DateExport"), *c.from);
    if (c.to)
        q << " AND " << ReplicaDialect::onOrBefore(QStringLiteral("cu2_DateExport"), *c.to);
    // Any other readFlag adds no condition, so acquired and not-acquired rows both show.
    if (f.readFlag == ReplicaReadFlag::NotAcquired)
        q << " AND cu2_fltrasfhost = 0";
    else if (f.readFlag == ReplicaReadFlag::Acquired)
        q << " AND cu2_fltrasfhost = 1";
    if (!c.exclusions.isEmpty())
        q << " AND cu2_idspedizione NOT IN (" << values(c.exclusions) << ")";
    if (!f.numeroBolla.isEmpty())
        q << " AND cu2_numbolla LIKE " << value(contains(f.numeroBolla));
    if (!f.deliveryAddress.isEmpty())
        q << " AND cu2_ragsocdest LIKE " << value(contains(f.deliveryAddress));
    if (!f.shipmentNr.isEmpty()) {
        if (m_replicaWork)
            q << " AND cu2_chiavecli1 LIKE " << value(contains(f.shipmentNr));
        else
            q << " AND cu2_numordine LIKE " << value(contains(f.shipmentNr));
    }
    // With a prefix set, a row passes if its carton starts with the prefix or if it matches the
    // literal alternative written here. assignStatement keeps only the prefix test.
    if (!m_cartonPrefix.isEmpty())
        q << " AND (" << ReplicaDialect::startsWith(QStringLiteral("cu2_numcartone"), m_cartonPrefix)
          << " OR (cu2_numcartone LIKE '06%' AND cu2_codsoc = '06'))";
    if (!f.numLista.isEmpty())
        q << " AND cu2_numlista LIKE " << value(contains(f.numLista));
    if (!f.raggruppamento.isEmpty())
        q << " AND cu2_raggruppamento LIKE " << value(contains(f.raggruppamento));
    q << ")";
    // Inclusions stand on their own: any company, any state.
    if (!c.inclusions.isEmpty())
        q << " OR cu2_idspedizione IN (" << values(c.inclusions) << ")";
    // Only replica work sets an order. Otherwise the database decides the row order.
    if (m_replicaWork)
        q << " ORDER BY cu2_chiavecli1, cu2_numcartone";
    return q;
}

// Applies the same filters as an UPDATE that stamps fileNumber. "1=1" lets every optional filter
// start with AND even when none is set. Rows with a number and cu2_fltrasfhost other than 0 are
// never restamped, while rows with flag 0 take the new number even if they had one. The numeroFile
// filter is not used.
QueryBuilder ImportDaReplica::assignStatement(const Conditions& c, const QString& fileNumber) const {
    const ReplicaFilters& f = c.filters;
    QueryBuilder q;
    q << "UPDATE " << sqlText(m_replica.view(QString::fromLatin1(ReplicaConnection::kShipmentView)))
      << " SET cu2_IdDateTime = " << value(fileNumber) << " WHERE cu2_codsoc = " << value(m_companyCode)
      << " AND (cu2_IdDateTime IS NULL OR cu2_IdDateTime = '' OR cu2_fltrasfhost = 0) AND ((1=1";
    if (c.from)
        q << " AND " << ReplicaDialect::onOrAfter(QStringLiteral("cu2_DateExport"), *c.from);
    if (c.to)
        q << " AND " << ReplicaDialect::onOrBefore(QStringLiteral("cu2_DateExport"), *c.to);
    if (f.readFlag == ReplicaReadFlag::NotAcquired)
        q << " AND cu2_fltrasfhost = 0";
    else if (f.readFlag == ReplicaReadFlag::Acquired)
        q << " AND cu2_fltrasfhost = 1";
    if (!f.numeroBolla.isEmpty())
        q << " AND cu2_numbolla LIKE " << value(contains(f.numeroBolla));
    if (!f.deliveryAddress.isEmpty())
        q << " AND cu2_ragsocdest LIKE " << value(contains(f.deliveryAddress));
    if (!f.shipmentNr.isEmpty()) {
        if (m_replicaWork)
            q << " AND cu2_chiavecli1 LIKE " << value(contains(f.shipmentNr));
        else
            q << " AND cu2_numordine LIKE " << value(contains(f.shipmentNr));
    }
    // Only the depositor's own cartons are numbered: no alternative for company "06" here.
    if (!m_cartonPrefix.isEmpty())
        q << " AND " << ReplicaDialect::startsWith(QStringLiteral("cu2_numcartone"), m_cartonPrefix);
    if (!f.numLista.isEmpty())
        q << " AND cu2_numlista LIKE " << value(contains(f.numLista));
    if (!f.raggruppamento.isEmpty())
        q << " AND cu2_raggruppamento LIKE " << value(contains(f.raggruppamento));
    if (!c.exclusions.isEmpty())
        q << " AND cu2_idspedizione NOT IN (" << values(c.exclusions) << ")";
    q << ")";
    // Inclusions still belong to the company and to the rows that may be numbered.
    if (!c.inclusions.isEmpty())
        q << " OR cu2_idspedizione IN (" << values(c.inclusions) << ")";
    // This closes the parenthesis opened after the company and numberable tests, so an included id
    // is stamped only if it passes them: "codsoc = X AND (unnumbered) AND ((1=1 AND …) OR id IN
    // (…))".
    q << ")";
    return q;
}

// The listener is called after every refresh, refused or failed ones too, so whatever shows m_rows
// can redraw from the emptied list.
void ImportDaReplica::previewRefreshed() {
    if (m_previewListener)
        m_previewListener();
}

ReplicaPreviewResult ImportDaReplica::AggiornaAnteprima(const ReplicaFilters& filters) {
    // Rows and the stored result are reset before anything can fail. Because result refers to
    // m_preview, the stored preview and m_rows always describe the same attempt, and doppioClick
    // never indexes rows from an older one.
    m_rows.clear();
    m_preview = {};
    ReplicaPreviewResult& result = m_preview;
    QString message;
    if (!connected(message)) {
        result.outcome = ReplicaPreviewResult::Outcome::Failed;
        result.message = message;
        m_ui.error(message);
        previewRefreshed();
        return result;
    }
    const std::optional<Conditions> conditions = readFilters(filters, message);
    if (!conditions) {
        result.outcome = ReplicaPreviewResult::Outcome::Refused;
        result.message = message;
        m_ui.warning(message);
        previewRefreshed();
        return result;
    }
    try {
        odbc::Statement query(m_replica.connection(), previewQuery(*conditions));
        query.execute();
        const int columns = int(m_fields.items().size());
        // A negative index means the selection lacks this alias, and shipments stays 0.
        const int shipmentColumn = m_fields.indexOf(QStringLiteral("03_ShipmentNO"));
        QSet<QString> shipments;
        while (query.fetch()) {
            QStringList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << query.text(i);
            if (shipmentColumn >= 0)
                shipments.insert(row[shipmentColumn]);
            m_rows.push_back(std::move(row));
        }
        result.outcome = ReplicaPreviewResult::Outcome::Shown;
        result.records = qint64(m_rows.size());
        result.shipments = shipments.size();
    } catch (const std::exception& e) {
        // Rows fetched before the error are dropped, so a partial list is never kept as the
        // preview.
        m_rows.clear();
        result.outcome = ReplicaPreviewResult::Outcome::Failed;
        result.message = QString::fromUtf8(e.what());
        m_ui.error(result.message);
    }
    previewRefreshed();
    return result;
}

// Twelve digits at minute resolution, so two proposals made within the same minute are equal. The
// input callback receives it as a suggestion.
QString ImportDaReplica::proposedFileNumber() const {
    return m_dataModule.clock().now().toString(QStringLiteral("yyyyMMddHHmm"));
}

ReplicaAssignResult ImportDaReplica::ButtonAssegnaFileNumberClick(const ReplicaFilters& filters,
                                                                  const FileNumberInput& input) {
    ReplicaAssignResult result;
    const auto refuse = [&](const QString& text) {
        result.outcome = ReplicaAssignResult::Outcome::Refused;
        result.message = text;
        m_ui.warning(text);
        return result;
    };
    // A File Number filter would narrow the preview to rows already carrying that number, while
    // assignStatement ignores it. The records checked would then not be the rows updated.
    if (!filters.numeroFile.isEmpty())
        return refuse(QStringLiteral("Rimuovere filtro Numero File"));
    // The preview runs with the same filters first, so the zero-record check and what the user
    // sees use current data.
    const ReplicaPreviewResult preview = AggiornaAnteprima(filters);
    // AggiornaAnteprima has already shown the warning or error, so these branches only copy the
    // message. On Failed the outcome keeps the default of ReplicaAssignResult.
    if (preview.outcome == ReplicaPreviewResult::Outcome::Refused) {
        result.outcome = ReplicaAssignResult::Outcome::Refused;
        result.message = preview.message;
        return result;
    }
    if (preview.outcome == ReplicaPreviewResult::Outcome::Failed) {
        result.message = preview.message;
        return result;
    }
    if (preview.records == 0)
        return refuse(QStringLiteral("Nessun record da associare"));
    // A missing input callback counts the same as the user cancelling.
    const std::optional<QString> number = input ? input(proposedFileNumber()) : std::nullopt;
    if (!number) {
        result.outcome = ReplicaAssignResult::Outcome::Cancelled;
        return result;
    }
    result.fileNumber = *number;
    QString message;
    // These filters already parsed inside AggiornaAnteprima above, so this parse yields a value
    // and the dereference below relies on that.
    const std::optional<Conditions> conditions = readFilters(filters, message);
    try {
        // rowsNumbered is the count execute reports for the UPDATE. It can differ from the
        // preview's records, because assignStatement adds the numberable test and drops the
        // literal carton alternative.
        result.rowsNumbered = m_replica.connection().execute(assignStatement(*conditions, *number));
    } catch (const std::exception& e) {
        result.message = QString::fromUtf8(e.what());
        m_ui.error(result.message);
        return result;
    }
    // Refreshes again so the grid shows the rows with their new number.
    AggiornaAnteprima(filters);
    result.outcome = ReplicaAssignResult::Outcome::Assigned;
    result.message = QStringLiteral("Operazione completata");
    m_ui.information(result.message);
    return result;
}

ReplicaImportResult ImportDaReplica::ButtonImportClick(const ReplicaFilters& filters) {
    ReplicaImportResult result;
    const auto stop = [&](ReplicaImportResult::Outcome outcome, const QString& text, MessageKind kind) {
        result.outcome = outcome;
        result.message = text;
        m_ui.message(kind, text);
        return result;
    };
    const auto refuse = [&](const QString& text) {
        return stop(ReplicaImportResult::Outcome::Refused, text, MessageKind::Warning);
    };
    const auto fail = [&](const QString& text) {
        return stop(ReplicaImportResult::Outcome::Failed, text, MessageKind::Error);
    };
    const QString number = filters.numeroFile;
    if (number.isEmpty())
        return refuse(QStringLiteral("Selezionare un Numero File"));

    // The archive stores File Numbers with the acute accent in place of the apostrophe.
    try {
        fb::Transaction transaction(m_dataModule.context().IBDatabase1(),
                                    {fb::TransactionOptions::Isolation::ReadCommitted, false, true});
        // Rows marked 'ELIMINATA' are not counted, and IS DISTINCT FROM counts rows whose status
        // is NULL. A File Number whose archive shipments are all deleted can therefore be imported
        // again.
        fb::Statement acquired(transaction,
                               "SELECT COUNT(*) FROM CORVELANE WHERE CORVELANE_NAME = :CORVELANE_NAME "
                               "AND STATUS_ELIMINAZ IS DISTINCT FROM 'ELIMINATA'");
        acquired.set("CORVELANE_NAME", withAcuteAccents(number));
        const qint64 shipments = acquired.scalarInt();
        // The check commits in its own short transaction, so no archive transaction stays open
        // while the view is read or the user answers.
        transaction.commit();
        if (shipments > 0)
            return refuse(QStringLiteral("Il Numero File \"%1\" risulta già acquisito").arg(number));
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }

    QString message;
    if (!connected(message))
        return fail(message);
    const std::optional<Conditions> conditions = readFilters(filters, message);
    if (!conditions)
        return refuse(message);

    const QString folder = replicaFolder();
    const QString path = ReplicaFileWriter::filePath(folder, number);
    ReplicaFileWriter file(m_fields.aliases());
    if (!file.open(path))
        return fail(QStringLiteral("Impossibile scrivere il file \"%1\":\r%2")
                        .arg(QDir::toNativeSeparators(path), file.error()));
    // The rows are read again with the filters as they stand and written under a temporary
    // name; the file takes its name once complete and confirmed.
    try {
        // The file is filled from a fresh run of previewQuery with the current filters, not from
        // m_rows. It holds what the view returns now, which may differ from the grid.
        odbc::Statement query(m_replica.connection(), previewQuery(*conditions));
        query.execute();
        const int columns = int(m_fields.items().size());
        QStringList row;
        while (query.fetch()) {
            row.clear();
            for (int i = 0; i < columns; ++i)
                row << query.text(i);
            file.writeRow(row);
            ++result.records;
        }
    } catch (const std::exception& e) {
        // cancel discards the unfinished file, and records goes back to 0 so the result reports
        // nothing written.
        file.cancel();
        result.records = 0;
        return fail(QString::fromUtf8(e.what()));
    }
    if (result.records == 0) {
        file.cancel();
        return refuse(QStringLiteral("Nessun record da importare"));
    }
    const QString question =
        QStringLiteral("Generare il file\r\"%1\"\rcontenente i %2 record con Numero File \"%3\" "
                       "e importarlo nel CRM?")
            .arg(QDir::toNativeSeparators(path), Formats::count(result.records), number);
    // Declining discards the file and shows no message. Only commit gives the file its final name.
    if (!m_ui.ask(question)) {
        file.cancel();
        result.outcome = ReplicaImportResult::Outcome::Declined;
        return result;
    }
    if (!file.commit())
        return fail(QStringLiteral("Impossibile scrivere il file \"%1\":\r%2")
                        .arg(QDir::toNativeSeparators(path), file.error()));
    // m_fileName keeps the path of the last file committed.
    m_fileName = path;
    result.path = path;
    result.outcome = ReplicaImportResult::Outcome::Written;
    return result;
}

bool ImportDaReplica::doppioClick(ReplicaDoubleClick mode, int row, ReplicaFilters& filters) {
    // The index refers to m_rows of the last preview. Out of range returns false and leaves the
    // filters untouched.
    if (row < 0 || size_t(row) >= m_rows.size())
        return false;
    const QStringList& values = m_rows[size_t(row)];
    // An alias missing from the selection yields an empty string. append still adds it as a line,
    // and memoValues later drops it.
    const auto valueOf = [&](const char* alias) {
        const int column = m_fields.indexOf(QLatin1String(alias));
        return column >= 0 && column < values.size() ? values[column] : QString();
    };
    // A newline is added only between lines: "A" plus "B" gives "A\nB", "A\n" plus "B" gives
    // "A\nB", and an empty memo becomes "B".
    const auto append = [](QString& memo, const QString& line) {
        if (!memo.isEmpty() && !memo.endsWith(QLatin1Char('\n')))
            memo += QLatin1Char('\n');
        memo += line;
    };
    switch (mode) {
    case ReplicaDoubleClick::Inclusione:
        append(filters.inclusioni, valueOf("71_Info3M"));
        break;
    case ReplicaDoubleClick::Esclusione:
        append(filters.esclusioni, valueOf("71_Info3M"));
        break;
    case ReplicaDoubleClick::SelezioneFile:
        // Which File Number column is read depends on the work mode chosen in Build.
        filters.numeroFile = valueOf(m_replicaWork ? "119_FileNumber01Replica" : "01_FileNumber");
        break;
    }
    // The preview refreshes with the edited filters. The result is true even if that preview
    // fails.
    AggiornaAnteprima(filters);
    return true;
}

qint64 ImportDaReplica::mark(const char* column, const QStringList& values) {
    // The company comes from ReplicaMarking, not m_companyCode. The connection opens here without
    // a try, so a connection error reaches the caller.
    const QString company = ReplicaMarking::companyCode(m_dataModule.context());
    if (!m_replica.isOpen())
        m_replica.open(m_dataModule.context());
    // Any column other than cu2_idspedizione selects marking by File Number.
    return ReplicaMarking::mark(m_replica, company,
                                QLatin1String(column) == QLatin1String("cu2_idspedizione")
                                    ? ReplicaMarking::Key::ShipmentId
                                    : ReplicaMarking::Key::FileNumber,
                                values);
}

qint64 ImportDaReplica::SettaFlagAggiornato(const QStringList& shipmentIds) {
    return mark("cu2_idspedizione", shipmentIds);
}

qint64 ImportDaReplica::SettaFlagAggiornatocu2_IdDateTime(const QStringList& fileNumbers) {
    return mark("cu2_IdDateTime", fileNumbers);
}

QString ImportDaReplica::helpFiltri() const {
    // The shipment column follows m_replicaWork, the same way previewQuery and assignStatement
    // choose it.
    const QString shipment =
        m_replicaWork ? QStringLiteral("cu2_chiavecli1") : QStringLiteral("cu2_numordine");
    return QStringLiteral("Colonne della vista Replica usate dai filtri:\r"
                          "Numero file: cu2_IdDateTime\r"
                          "Data inizio, Data fine: cu2_DateExport\r"
                          "Flag avvenuta lettura: cu2_fltrasfhost (0 non acquisito, 1 acquisito)\r"
                          "Numero bolla: cu2_numbolla (contiene)\r"
                          "Delivery address: cu2_ragsocdest (contiene)\r"
                          "Shipment Nr.: %1 (contiene)\r"
                          "Num.Lista Replica: cu2_numlista (contiene)\r"
                          "Raggruppamento: cu2_raggruppamento (contiene)\r"
                          "Inclusioni, Eslusioni: cu2_idspedizione (campo 71_Info3M)\r"
                          "Codice Ktw depositante: cu2_numcartone (inizia con)\r"
                          "Codice replica: cu2_codsoc")
        .arg(shipment);
}

// The folder is read from the settings at each call, so the text shows the current location.
QString ImportDaReplica::helpModoRitorno() const {
    return QStringLiteral(
               "Standard: il file viene acquisito (convertito con lo script di conversione replica e "
               "caricato "
               "nelle tabelle storiche di acquisizione); se AggiornaReplicaImportCorvelane è 1 le righe di "
               "Replica vengono segnate come acquisite per Numero File; poi viene eseguito l'aggiornamento "
               "di "
               "corvelane dal ritorno Replica\r"
               "Test1: viene solo generato il file; nulla viene acquisito e Replica non viene aggiornato\r"
               "Test2: il file viene acquisito nelle tabelle storiche; Replica non viene aggiornato e "
               "l'aggiornamento di corvelane non viene eseguito\r"
               "Test3: come Test2, poi viene eseguito l'aggiornamento di corvelane; Replica non viene "
               "aggiornato\r\r") +
           QStringLiteral("Il file generato viene posizionato in ") + replicaFolder() +
           QStringLiteral(
               "\rLa posizione del file può essere personalizzata in IMPOSTAZIONI VARIE - REPLICA - DIR "
               "FILE REPLICA.");
}

} // namespace corvelane
