/*
 * Builds the Quercia export files from the main archive. refresh lists the export identifiers of
 * DATI_SPEDIZ into m_rows. esporta addresses those rows by index, so it needs a prior refresh; it
 * writes one identifier's detail lines through ReplicaFileWriter and then marks the identifier
 * processed. The Detail enum names the detail query's columns, and fileLine maps one fetched row
 * onto the 46 header columns. A failure before the file is committed leaves the status untouched;
 * a status failure after it leaves the file written.
 */
#include "replica/QuerciaExport.h"

#include "frame/DataModule.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "frame/ValueText.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "replica/ReplicaFileWriter.h"

#include <QDir>
#include <QFileInfo>

namespace corvelane {

namespace {

const QString kHeader = QStringLiteral(
    "FILE NR;FILE DATA;CLIENTDEP;SHIPMENT NR;CLI ORDER NR.;CLI ORDER DATE;ORDER SHIP DATE;MATCH PRIORITY;"
    "RESERVATION;FT NR DOC;STYLE;FABRIC;COLOR;SIZE;DESCRIPTION;BARCODE;PAIRS Q.TY;CUSTOMER NAME;"
    "DELIVERY ADDRESS NAME;DAN CODE;ADDRESS;POST CODE;CITY;PROVINCE;COUNTRY;PHONE;EMAIL;REF PERSON;TOT_COD;"
    "CURRENCY;Instal1;Date1;Instal2;Date2;Instal3;Date3;INSURANCE VALUE SHIP;ALL RISK;Tel;Priority ship;"
    "TD1030;DELIV appoint;SERVICES;Notes;TOT QTY SHIPMENT;EXTRA REF ORD");

// %1 takes the view's condition; with none, each distinct identifier, date and depositor among
// rows with an ID gives one preview row.
constexpr const char* kPreview =
    "SELECT IDENTIFICATIVO_EXPORT, DATA_EXPORT, SOGGETTO_EXPORT FROM DATI_SPEDIZ "
    "WHERE ID IS NOT NULL%1 "
    "GROUP BY IDENTIFICATIVO_EXPORT, DATA_EXPORT, SOGGETTO_EXPORT "
    "ORDER BY IDENTIFICATIVO_EXPORT, DATA_EXPORT, SOGGETTO_EXPORT";

// One line per size of one item of one delivery note. The article code is grouped on too,
// though not written: two articles the item table does not describe alike, or not at all,
// stay two lines instead of adding up their quantities. The note's total counts every line
// of the note, those without article or size included.
constexpr const char* kDetail =
    "SELECT A.IDENTIFICATIVO_EXPORT, A.DATA_EXPORT, A.SOGGETTO_EXPORT, B.ID, A.RIF_ORD_DEST, "
    "D.CLASSIFICAZIONE3, D.CLASSIFICAZIONE4, C.ESTENSIONECODICE, D.DESCRIZIONE1, D.CODICE2, "
    "SUM(C.QUANTITAINCIFRE), "
    "F.RAGSOC, E.RAGSOC, B.CODICECLIENTE, E.INDIRIZZO, E.NUMEROCIVICO, E.CAP, E.CITTA, E.PROVINCIA, "
    "E.CODICEPAESE, E.TELEFONO1, E.EMAIL, A.VALORECONTRASSEGNO, A.VALUTACONTRASSEGNO, "
    "B.TOTALEIMPONIBILE, A.NOTE1, A.NOTE2, "
    "(SELECT SUM(R.QUANTITAINCIFRE) FROM RIGHEDDT R WHERE R.CODICEDOCUMENTO = B.ID), "
    "B.NDOCUMENTO, B.DATADOCUMENTO, C.CODICEARTICOLO "
    "FROM DATI_SPEDIZ A "
    "JOIN DDT B ON A.ID_DOC = B.ID "
    "JOIN RIGHEDDT C ON B.ID = C.CODICEDOCUMENTO "
    "LEFT JOIN ANAMAG D ON C.CODICEARTICOLO = D.CODICE AND C.ESTENSIONECODICE = D.ESTENSIONE "
    "LEFT JOIN CLIENTI E ON B.CODICECLIENTE = E.CODICE "
    "LEFT JOIN CLIENTI F ON B.CODICEINTESTATARIOFATT = F.CODICE "
    "WHERE A.IDENTIFICATIVO_EXPORT = :IDENTIFICATIVO "
    "AND C.CODICEARTICOLO IS NOT NULL AND C.ESTENSIONECODICE IS NOT NULL "
    "GROUP BY A.IDENTIFICATIVO_EXPORT, A.DATA_EXPORT, A.SOGGETTO_EXPORT, B.ID, A.RIF_ORD_DEST, "
    "D.CLASSIFICAZIONE3, D.CLASSIFICAZIONE4, C.ESTENSIONECODICE, D.DESCRIZIONE1, D.CODICE2, "
    "F.RAGSOC, E.RAGSOC, B.CODICECLIENTE, E.INDIRIZZO, E.NUMEROCIVICO, E.CAP, E.CITTA, E.PROVINCIA, "
    "E.CODICEPAESE, E.TELEFONO1, E.EMAIL, A.VALORECONTRASSEGNO, A.VALUTACONTRASSEGNO, "
    "B.TOTALEIMPONIBILE, A.NOTE1, A.NOTE2, B.NDOCUMENTO, B.DATADOCUMENTO, C.CODICEARTICOLO "
    "ORDER BY A.IDENTIFICATIVO_EXPORT, A.DATA_EXPORT, A.SOGGETTO_EXPORT, B.ID, D.CLASSIFICAZIONE3, "
    "D.CLASSIFICAZIONE4, C.ESTENSIONECODICE, C.CODICEARTICOLO";

// Every DATI_SPEDIZ row of the identifier is marked, including those whose notes gave no line of
// the file.
constexpr const char* kStatus =
    "UPDATE DATI_SPEDIZ SET STATUS_ELAB = 1 WHERE IDENTIFICATIVO_EXPORT = :IDENTIFICATIVO";

// The detail query's columns.
enum Detail {
    // The order must match the detail query's select list: FileNr is column 0 and DocumentDate
    // column 29. C.CODICEARTICOLO, column 30, has no name because it is never written.
    FileNr,
    FileDate,
    Depositor,
    ShipmentNr,
    OrderRef,
    Style,
    Color,
    Size,
    Description,
    Barcode,
    Pairs,
    HolderName,
    ConsigneeName,
    ConsigneeCode,
    Address,
    HouseNumber,
    PostCode,
    City,
    Province,
    Country,
    Phone,
    Email,
    CodValue,
    CodCurrency,
    Taxable,
    Note1,
    Note2,
    NoteTotal,
    DocumentNr,
    DocumentDate,
};

// A line break inside a value would end the file's line: each one is a blank instead. The
// file writer makes each ";" a ",".
QString oneLine(QString value) {
    // "\r\n" is replaced first so that a Windows line break becomes one blank, not two: "A\r\nB"
    // gives "A B". Lone \n and \r follow.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return value;
}

bool blank(const QString& value) {
    return value.trimmed().isEmpty();
}

QStringList fileLine(fb::Statement& detail, const ValueText& text) {
    const auto v = [&](Detail column) { return text(column); };
    // CUSTOMER NAME (column 18) is the invoice holder's name, falling back to the consignee's when
    // blank. The consignee's name is also written on its own in column 19.
    QString customer = v(HolderName);
    if (blank(customer))
        customer = v(ConsigneeName);
    QString address = v(Address);
    // Street "Via Roma " with number "12" becomes "Via Roma 12". The street is trimmed only when a
    // number is appended.
    if (!blank(v(HouseNumber)))
        address = address.trimmed() + QLatin1Char(' ') + v(HouseNumber);
    // INSURANCE VALUE SHIP (column 37) carries the taxable total. ALL RISK (column 38) is "1" only
    // when that total is present and above zero; null or zero leave it empty.
    const bool allRisk = !detail.isNull(Taxable) && detail.decimal(Taxable).units > 0;
    QString notes = v(Note1);
    // The notes are joined with one blank only when both are non-blank: "x" and "y" give "x y",
    // while "" and "y" give "y".
    if (!blank(v(Note2)))
        notes += (blank(notes) ? QString() : QStringLiteral(" ")) + v(Note2);
    // Note number 57 gives "57-" followed by the four-digit year of the note's date, or just "57-"
    // when the date is null.
    QString extraRef = v(DocumentNr) + QLatin1Char('-');
    if (!detail.isNull(DocumentDate))
        extraRef += detail.date(DocumentDate).toString(QStringLiteral("yyyy"));

    // Columns the archive has nothing for are written as empty strings, keeping every line at the
    // header's 46 columns.
    const QString none;
    const QString risk = allRisk ? QStringLiteral("1") : none;
    // Five columns a row, as the header counts them.
    // clang-format off
    QStringList line{
        v(FileNr),  v(FileDate), v(Depositor), v(ShipmentNr),    v(OrderRef),      //  1-5
        none,       none,        none,         none,             none,             //  6-10
        v(Style),   none,        v(Color),     v(Size),          v(Description),   // 11-15
        v(Barcode), v(Pairs),    customer,     v(ConsigneeName), v(ConsigneeCode), // 16-20
        address,    v(PostCode), v(City),      v(Province),      v(Country),       // 21-25
        v(Phone),   v(Email),    none,         v(CodValue),      v(CodCurrency),   // 26-30
        none,       none,        none,         none,             none,             // 31-35
        none,       v(Taxable),  risk,         none,             none,             // 36-40
        none,       none,        none,         notes,            v(NoteTotal),     // 41-45
        extraRef,                                                                  // 46
    };
    // clang-format on
    for (QString& value : line)
        value = oneLine(value);
    return line;
}

} // namespace

QuerciaExport::QuerciaExport(TDataModuleCorvelane& dataModule, Interaction& ui)
    : m_dataModule(dataModule), m_ui(ui) {}

QuerciaExport::~QuerciaExport() = default;

QuerciaFolder QuerciaExport::folder(TTabXForm& context) {
    QuerciaFolder result;
    // An empty setting is NoSetting, and a set path that is not an existing directory is Missing.
    // The value is used untrimmed.
    result.folder = context.ValoreTabX(QStringLiteral("DirFileQuercia"), false);
    if (result.folder.isEmpty()) {
        result.state = QuerciaFolder::State::NoSetting;
        result.message = QStringLiteral("Manca l'impostazione della directory file Quercia");
    } else if (!QFileInfo(result.folder).isDir()) {
        result.state = QuerciaFolder::State::Missing;
        result.message =
            QStringLiteral("La directory file Quercia \"%1\" non è stata trovata").arg(result.folder);
    } else {
        result.state = QuerciaFolder::State::Ready;
    }
    return result;
}

const QStringList& QuerciaExport::header() {
    // Split once on the first call and kept from then on: the 46 column names of kHeader.
    static const QStringList columns = kHeader.split(QLatin1Char(';'));
    return columns;
}

QString QuerciaExport::filePath(const QString& folder, const QString& identifier) {
    return ReplicaFileWriter::filePath(folder, identifier);
}

void QuerciaExport::refresh(QuerciaView view) {
    // Rows are cleared first, so a query error leaves an empty preview rather than stale rows.
    m_rows.clear();
    // The previous read transaction is rolled back before a new one replaces it, so each refresh
    // reads a fresh snapshot.
    if (m_preview)
        m_preview->rollback();
    m_preview = std::make_unique<fb::Transaction>(
        m_dataModule.context().IBDatabase1(),
        fb::TransactionOptions{fb::TransactionOptions::Isolation::Concurrency, false, true});
    QString condition;
    // QuerciaView::All adds no condition.
    if (view == QuerciaView::NotProcessed)
        condition = QStringLiteral(" AND COALESCE(STATUS_ELAB,0)=0");
    else if (view == QuerciaView::Processed)
        condition = QStringLiteral(" AND STATUS_ELAB=1");
    const std::string sql = QString::fromLatin1(kPreview).arg(condition).toStdString();
    fb::Statement preview(*m_preview, sql);
    preview.execute();
    const ValueText text(preview);
    while (preview.fetch())
        m_rows.push_back({preview.optText(0), text(1), text(2)});
    preview.closeCursor();
}

// A row whose identifier is null never matches.
int QuerciaExport::rowOf(const QString& identifier) const {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].identifier == identifier)
            return int(i);
    return -1;
}

QuerciaExportResult QuerciaExport::esporta(int row) {
    QuerciaExportResult result;
    // stop records the outcome and message, shows them with the given kind, and returns a copy of
    // result as it stands.
    const auto stop = [&](QuerciaExportResult::Outcome outcome, MessageKind kind, const QString& text) {
        result.outcome = outcome;
        result.message = text;
        m_ui.message(kind, text);
        return result;
    };
    // A row of -1 (no selection) and any out-of-range row are refused alike.
    if (row < 0 || size_t(row) >= m_rows.size())
        return stop(QuerciaExportResult::Outcome::Refused, MessageKind::Warning,
                    QStringLiteral("Nessun record selezionato"));
    const std::optional<QString>& identifier = m_rows[size_t(row)].identifier;
    if (!identifier || identifier->isEmpty())
        return stop(QuerciaExportResult::Outcome::Refused, MessageKind::Warning,
                    QStringLiteral("Il record selezionato non ha un identificativo export"));

    // Only the folder string is used here; its state is not checked again.
    const QString path = filePath(folder(m_dataModule.context()).folder, *identifier);
    const QString shown = QDir::toNativeSeparators(path);
    // Answering No returns Declined with no message and writes nothing.
    if (!m_ui.ask(QStringLiteral("Generare il file\r\"%1\"\re importarlo nel CRM?").arg(shown))) {
        result.outcome = QuerciaExportResult::Outcome::Declined;
        return result;
    }

    const auto cannotWrite = [&](const QString& reason) {
        return stop(QuerciaExportResult::Outcome::Failed, MessageKind::Error,
                    QStringLiteral("Impossibile scrivere il file \"%1\":\r%2").arg(shown, reason));
    };
    ReplicaFileWriter file(header());
    if (!file.open(path))
        return cannotWrite(file.error());

    // The file and the status speak of the same rows: one snapshot reads them and marks them.
    fb::Transaction work(m_dataModule.context().IBDatabase1());
    try {
        fb::Statement detail(work, kDetail);
        detail.set("IDENTIFICATIVO", *identifier);
        detail.execute();
        const ValueText text(detail);
        while (detail.fetch()) {
            file.writeRow(fileLine(detail, text));
            ++result.lines;
        }
        detail.closeCursor();
    } catch (const fb::Error& e) {
        // cancel drops the partial file. The line count is reset because no line was kept.
        file.cancel();
        result.lines = 0;
        return stop(QuerciaExportResult::Outcome::Failed, MessageKind::Error, e.text());
    }
    // A failed commit returns before the status update, so the identifier is never marked.
    if (!file.commit())
        return cannotWrite(file.error());
    // path is set only once the file is in place, so it stays empty for every outcome without a
    // file.
    result.path = path;

    // The status update runs in the transaction that read the detail. Only its commit makes the
    // mark stick.
    try {
        fb::Statement status(work, kStatus);
        status.set("IDENTIFICATIVO", *identifier).execute();
        work.commit();
    } catch (const fb::Error& e) {
        // StatusFailed keeps path and lines, so fileWritten() reports the file as written.
        return stop(
            QuerciaExportResult::Outcome::StatusFailed, MessageKind::Error,
            QStringLiteral("Errore interno durante l'aggiornamento dello status dettagli spedizione\r%1"
                           "\r\rIl file risulta essere comunque esportato")
                .arg(e.text()));
    }
    result.outcome = QuerciaExportResult::Outcome::Written;
    return result;
}

} // namespace corvelane
