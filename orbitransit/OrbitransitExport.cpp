/*
 * Exports the shipments with status 'IN ESPORTA' into a semicolon-separated shipment file and a
 * picking file, inserting one CONTATT contact per shipment and setting the status to 'ESPORTATA',
 * all inside one database transaction. run checks the path, counts the waiting shipments and asks
 * the user, then writes both files through LineWriter while Bar reports progress. Failures are
 * thrown as Stop or fb::Error and caught at the end of the try block; both ReplacingFile objects
 * are then cancelled and an error is shown. The files are committed into place only after the
 * transaction has committed.
 */
#include "orbitransit/OrbitransitExport.h"

#include "frame/ReplacingFile.h"
#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "frame/ValueText.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/Windows1252.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace corvelane {

namespace {

// Appended to the count, the shipment select and the final update; kPickingFrom carries the same
// literal inline.
const char* const kWaiting = "'IN ESPORTA'";

// The shipment file's columns, in its order.
const char* const kShipmentColumns[] = {"TRACKING_NUMBER",
                                        "CUSTOMER_NAME",
                                        "CUSTOMER_REFERENCE_NUMBER",
                                        "ORDER_NUMBER",
                                        "NAME_OF_DELIVERY_ADDRESS",
                                        "ADDRESS",
                                        "DISTRICT",
                                        "POSTAL_CODE",
                                        "CITY",
                                        "COUNTRY",
                                        "COUNTRY_CODE",
                                        "PHONE",
                                        "E_MAIL",
                                        "QUANTITY_SHIPPED_CARTOON",
                                        "QUANTITY_SHIPPED_AS_CARTOON",
                                        "QUANTITY_SHIPPED_AS_PALLET",
                                        "SHOULD_BE_SENT_ON_PALLET",
                                        "ESTIMATED_DISTRIB_DATE_VENLO",
                                        "GROSS_WEIGHT",
                                        "VOLUME",
                                        "GOODS_VALUES",
                                        "COD",
                                        "DELIVERY_TO_ZELKOCARGO",
                                        "DELIVERY_TO_CUSTOMER",
                                        "POD",
                                        "COD_DATE",
                                        "CUST_DELIV_PROVINCE"};
// 27 exported columns; the select appends ID and CODICECLIENTE after them, so those two sit at
// indices kShipmentValues and kShipmentValues + 1.
constexpr int kShipmentValues = int(std::size(kShipmentColumns));

// Ten names, each followed by ';', one for each of the ten columns of the picking select; data
// lines also end every value with ';'.
const char* const kPickingHeader =
    "POSIZIONE;PALLET;SEGNACOLLO_ZELKO;CUSTOMER_NAME;ADDRESS;CITY;ORDER_NR;BARCODE_10;"
    "TOT_CARTONI;SHOULD_BE_SENT_ON_PALLET;";

// The cartons of the waiting shipments in the picking order through the warehouse.
const char* const kPickingFrom = " FROM CORVELANE_COLLI A"
                                 " LEFT JOIN CORVELANE B ON A.ID_PRATICA = B.ID"
                                 " LEFT JOIN CORVELANE_MAGAZZINO C ON A.CODICEZELKO = C.ZELKOCARGO"
                                 " WHERE B.STATUSSPEDIZIONE = 'IN ESPORTA'";

// Lines collected and written in blocks, Windows Latin, CR LF.
class LineWriter {
public:
    // The file is held by reference, so a writer must not outlive the ReplacingFile it writes to.
    explicit LineWriter(ReplacingFile& file) : m_file(file) {}
    // Appends the text converted to Windows-1252 plus CR LF; only when the buffer reaches 64 KiB
    // is it written out, and false comes back only if that write fails.
    bool line(const QString& text) {
        m_buffer += text::toWindows1252(text);
        m_buffer += "\r\n";
        return m_buffer.size() < 65536 || flush();
    }
    // An empty buffer counts as written; the buffer is cleared even after a failed write, so a
    // failed block is never retried.
    bool flush() {
        const bool written = m_buffer.isEmpty() || m_file.write(m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
        return written;
    }

private:
    ReplacingFile& m_file;
    QByteArray m_buffer;
};

// A bar advancing with the rows done, told only when its value changes.
class Bar {
public:
    // Reports 0 at once so the bar starts empty; m_last starts at 0 to match that report.
    Bar(Interaction& ui, qint64 total) : m_ui(ui), m_total(total) { m_ui.progress(0); }
    // Example: total 3 and rows 2 give lround(66.67) = 67. Rows beyond the total are capped at
    // 100, and a zero total reports 100 straight away.
    void done(qint64 rows) {
        const int percent =
            m_total > 0 ? int(std::lround(double(std::min(rows, m_total)) * 100.0 / double(m_total))) : 100;
        // The interaction is called only when the rounded percentage moves, not once per row.
        if (percent != m_last)
            m_ui.progress(m_last = percent);
    }

private:
    Interaction& m_ui;
    qint64 m_total;
    int m_last = 0;
};

// An export that ends early: the message shown, and why.
struct Stop {
    // Thrown inside run's try block and caught there; its text becomes result.message and is shown
    // as an error.
    QString message;
};

} // namespace

// The name embeds the time to the minute, so two exports to the same shipment file within one
// minute get the same picking path.
QString OrbitransitExport::pickingFileFor(const QString& shipmentFile, const QDateTime& at) {
    const QFileInfo file(shipmentFile);
    return file.dir().filePath(QStringLiteral("Pick ") + at.toString(QStringLiteral("yyyy.MM.dd hh.mm")) +
                               QLatin1Char(' ') + file.fileName());
}

OrbitransitExportResult OrbitransitExport::run(const OrbitransitExportRequest& request) {
    OrbitransitExportResult result;
    // The callback is optional; without it the panel label is never updated.
    const auto stage = [&](const QString& text) {
        if (request.stage)
            request.stage(text);
    };
    // A blank or whitespace-only path stops before any database work or file is touched.
    if (request.shipmentFile.trimmed().isEmpty()) {
        result.outcome = OrbitransitExportResult::Outcome::NoFile;
        result.message =
            QStringLiteral("Indicare il percorso ed il nome del file da creare per l'esportazione");
        m_ui.warning(result.message);
        return result;
    }

    TTabXForm& context = m_dataModule.context();
    // An empty TabX value becomes nullopt, so an unset parameter reaches the statement as an empty
    // optional rather than as empty text.
    const auto parameter = [&](const char* key) -> std::optional<QString> {
        const QString value = context.ValoreTabX(QLatin1String(key), false);
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    const std::optional<QString> line = parameter("LineaContExpOrbiTransit");
    const std::optional<QString> classification = parameter("ClassContExpOrbiTransit");
    const std::optional<QString> action = parameter("AzioneContExpOrbiTransit");
    const std::optional<QString> title = parameter("TitoloContExpOrbiTransit");
    // Read once, so the contact time and the picking file name share the same moment.
    const QDateTime now = m_dataModule.clock().now();
    const QString userName = context.GetNomeUser();
    const int userNumber = context.GetNumUser();

    // Made absolute so the picking name and every message use the full path.
    result.shipmentFile = QFileInfo(request.shipmentFile).absoluteFilePath();
    result.pickingFile = pickingFileFor(result.shipmentFile, now);
    // Given up (and removed) unless the commit succeeds.
    ReplacingFile shipmentFile(result.shipmentFile);
    ReplacingFile pickingFile(result.pickingFile);
    // Set once the user agrees; only then does a failure clear the stage label and reset the bar.
    bool panelShown = false;

    try {
        // The export's own unit of work: contacts and statuses are seen together or not at all.
        fb::Transaction transaction(context.IBDatabase1());

        fb::Statement count(
            transaction, std::string("SELECT COUNT(*) FROM CORVELANE WHERE STATUSSPEDIZIONE = ") + kWaiting);
        // This count feeds both the confirmation prompt and the total of the shipment bar.
        const qint64 shipments = count.scalarInt();
        // This return and the refusal below leave the try block directly, so the failure path
        // after it is never reached and the transaction is not committed.
        if (shipments == 0) {
            result.outcome = OrbitransitExportResult::Outcome::Nothing;
            result.message = QStringLiteral("Non è stata rilevata nessuna spedizione da esportare");
            m_ui.warning(result.message);
            return result;
        }
        if (!m_ui.ask(
                QStringLiteral("Avviare l'esportazione di %1 spedizioni?").arg(Formats::count(shipments)))) {
            result.outcome = OrbitransitExportResult::Outcome::Declined;
            return result;
        }

        panelShown = true;
        stage(QStringLiteral("Esportazione file OrbiTransit"));
        // Prepared once and executed for each shipment; the values common to every contact are
        // bound below, and only CODICECLIFOR, PRATICA and RAGSOC change per row.
        fb::Statement contact(
            transaction,
            "INSERT INTO CONTATT (CODICE, LINEA, DATACONTATTO, ORACONTATTO, OPERATORE, DESTINATARIO, CLIFOR, "
            "CODICECLIFOR, CLASSIFICAZIONECONTATTO, AZIONE, TITOLO, PRATICA, OP1, OP2, RAGSOC, "
            "CODICEDESTPERRAGG, "
            "COLORE, INIZIOCONTATTO, FINECONTATTO) "
            "VALUES (GEN_ID(CODICECONTATTCOUNTER, 1), :LINEA, CURRENT_DATE, :ORA, :OPERATORE, :OPERATORE, "
            "'C', "
            ":CODICECLIFOR, :CLASSIFICAZIONE, :AZIONE, :TITOLO, :PRATICA, :OPERATORENUM, :OPERATORENUM, "
            ":RAGSOC, "
            ":OPERATORENUM, :COLORE, CURRENT_TIMESTAMP(0), "
            "CURRENT_TIMESTAMP(0))");
        // The line's colour, the same for every contact of the export.
        std::optional<std::int64_t> colour;
        // Without a line setting the colour stays empty; with one, the first LINCON row's COLORE
        // is used, and no matching row also leaves it empty.
        if (line) {
            fb::Statement lines(transaction, "SELECT FIRST 1 COLORE FROM LINCON WHERE CODICE = :LINEA");
            lines.set("LINEA", *line);
            lines.execute();
            if (lines.fetch())
                colour = lines.optInteger(0);
        }
        // OPERATORENUM fills OP1, OP2 and CODICEDESTPERRAGG, and OPERATORE fills both OPERATORE
        // and DESTINATARIO.
        contact.set("LINEA", line)
            .set("COLORE", colour)
            .set("ORA", now.toString(QStringLiteral("hh:mm")))
            .set("OPERATORE", userName)
            .set("CLASSIFICAZIONE", classification)
            .set("AZIONE", action)
            .set("TITOLO", title)
            .set("OPERATORENUM", userNumber);

        // The shipment file is opened only after the user has agreed; the error text follows the
        // path after a CR.
        if (!shipmentFile.open())
            throw Stop{QStringLiteral("Errore durante la creazione del file \"%1\":\r%2")
                           .arg(QDir::toNativeSeparators(result.shipmentFile), shipmentFile.errorString())};
        // Each column is followed by ", ", so ID and CODICECLIENTE close the list without a
        // special case.
        std::string select = "SELECT ";
        for (const char* column : kShipmentColumns)
            select += std::string(column) + ", ";
        select += std::string("ID, CODICECLIENTE FROM CORVELANE WHERE STATUSSPEDIZIONE = ") + kWaiting;
        fb::Statement waiting(transaction, select);
        // values(i) gives the text of column i of the row last fetched from waiting.
        ValueText values(waiting);
        waiting.execute();
        {
            LineWriter out(shipmentFile);
            Bar bar(m_ui, shipments);
            qint64 done = 0;
            // Each row writes the 27 exported values, each followed by ';', then inserts its
            // contact; ID and CODICECLIENTE never reach the file.
            while (waiting.fetch()) {
                bar.done(++done);
                QString text;
                for (int i = 0; i < kShipmentValues; ++i)
                    text += values(i) + QLatin1Char(';');
                if (!out.line(text))
                    throw Stop{
                        QStringLiteral("Errore durante la scrittura del file \"%1\":\r%2")
                            .arg(QDir::toNativeSeparators(result.shipmentFile), shipmentFile.errorString())};
                // ID and CODICECLIENTE follow the exported columns at indices 27 and 28; RAGSOC
                // takes CUSTOMER_NAME, column 1.
                const qint64 id = waiting.integer(kShipmentValues);
                // A database error on the insert becomes a Stop naming the shipment's ID, which
                // aborts the whole export.
                try {
                    contact.set("CODICECLIFOR", waiting.optText(kShipmentValues + 1))
                        .set("PRATICA", id)
                        .set("RAGSOC", waiting.optText(1));
                    contact.execute();
                } catch (const fb::Error& e) {
                    throw Stop{
                        QStringLiteral(
                            "Errore interno durante la creazione del contatto relativo alla pratica %1:\r%2")
                            .arg(id)
                            .arg(e.text())};
                }
                // Counted only after both the line and the contact succeed; reset to zero if the
                // export fails later.
                ++result.shipments;
            }
            // Writes the part below 64 KiB still buffered; a failure here abandons both files and
            // the transaction.
            if (!out.flush())
                throw Stop{
                    QStringLiteral("Errore durante la scrittura del file \"%1\":\r%2")
                        .arg(QDir::toNativeSeparators(result.shipmentFile), shipmentFile.errorString())};
        }

        stage(QStringLiteral("Esportazione file Picking"));
        if (!pickingFile.open())
            throw Stop{QStringLiteral("Errore durante la creazione del file \"%1\":\r%2")
                           .arg(QDir::toNativeSeparators(result.pickingFile), pickingFile.errorString())};
        // For the bar only: the cartons of the waiting shipments, found through the status index
        // and the cartons' key without the stock rows.
        fb::Statement cartonCount(transaction,
                                  std::string("SELECT COUNT(*) FROM CORVELANE B JOIN CORVELANE_COLLI A "
                                              "ON A.ID_PRATICA = B.ID WHERE B.STATUSSPEDIZIONE = ") +
                                      kWaiting);
        // Used only as the bar's total; if the picking select returns more rows than this, Bar
        // caps the percentage at 100.
        const qint64 cartons = cartonCount.scalarInt();
        fb::Statement picking(
            transaction,
            std::string("SELECT C.REF_POSITION, C.PALLET, C.ZELKOCARGO, B.CUSTOMER_NAME, B.ADDRESS, "
                        "B.CITY, B.ORDER_NUMBER, B.BARCODE, B.QUANTITY_SHIPPED_CARTOON, "
                        "B.SHOULD_BE_SENT_ON_PALLET") +
                kPickingFrom + " ORDER BY C.REF_POSITION, C.PALLET, C.ZELKOCARGO");
        ValueText pickingValues(picking);
        picking.execute();
        {
            LineWriter out(pickingFile);
            Bar bar(m_ui, cartons);
            // The header goes first; a failed write ends the loop and is reported below with the
            // same message as a failed flush.
            bool written = out.line(QLatin1String(kPickingHeader));
            qint64 done = 0;
            // Unlike the shipment loop, this loop stops at the first failed write instead of
            // throwing at once.
            while (written && picking.fetch()) {
                bar.done(++done);
                QString text;
                // The column count comes from the statement, here the ten selected columns.
                for (int i = 0; i < pickingValues.columnCount(); ++i)
                    text += pickingValues(i) + QLatin1Char(';');
                written = out.line(text);
                // cartons is reset to zero on any failure, so only a completed run reports it.
                ++result.cartons;
            }
            if (!written || !out.flush())
                throw Stop{QStringLiteral("Errore durante la scrittura del file \"%1\":\r%2")
                               .arg(QDir::toNativeSeparators(result.pickingFile), pickingFile.errorString())};
        }

        // Runs only after both files are fully written, as the last step before the commit; its
        // error gets its own message.
        try {
            fb::Statement status(transaction,
                                 std::string("UPDATE CORVELANE SET STATUSSPEDIZIONE = 'ESPORTATA' "
                                             "WHERE STATUSSPEDIZIONE = ") +
                                     kWaiting);
            status.execute();
        } catch (const fb::Error& e) {
            throw Stop{QStringLiteral("Errore interno durante il settaggio dello status spedizioni:\r") +
                       e.text()};
        }

        // Any throw before this point skips the commit, so the contacts and statuses are not
        // committed.
        transaction.commit();
    } catch (const Stop& stop) {
        // Stop already carries the finished message, including the file path or the shipment ID.
        result.message = stop.message;
    } catch (const fb::Error& e) {
        // Any other database error, from statements not wrapped in their own try, shows its own
        // text.
        result.message = e.text();
    }

    // Every early outcome inside the try has already returned, so a message here can only come
    // from one of the catches.
    if (!result.message.isEmpty()) {
        // Ending early: the transaction has rolled back and the files are given up.
        shipmentFile.cancel();
        // Both temporary files are given up, even one that was never opened.
        pickingFile.cancel();
        if (panelShown) {
            stage(QString());
            // -1 ends the progress display once the panel has been shown.
            m_ui.progress(-1);
        }
        result.outcome = OrbitransitExportResult::Outcome::Failed;
        // Counts are reset so a failed result never reports partial work.
        result.shipments = 0;
        result.cartons = 0;
        m_ui.error(result.message);
        return result;
    }

    // Committed: the files go into place.
    const bool shipmentsInPlace = shipmentFile.commit();
    // Both commits are tried even when the first fails, so one file may be in place without the
    // other.
    const bool pickingInPlace = pickingFile.commit();
    stage(QString());
    m_ui.progress(-1);
    // The database is already committed here, so the message says the shipments are registered;
    // when both files failed, only the shipment file is named.
    if (!shipmentsInPlace || !pickingInPlace) {
        const QString& path = shipmentsInPlace ? result.pickingFile : result.shipmentFile;
        const QString error = shipmentsInPlace ? pickingFile.errorString() : shipmentFile.errorString();
        result.outcome = OrbitransitExportResult::Outcome::Failed;
        result.message = QStringLiteral("Spedizioni registrate come esportate, ma il file \"%1\" non è stato "
                                        "completato:\r%2")
                             .arg(QDir::toNativeSeparators(path), error);
        m_ui.error(result.message);
        return result;
    }
    // Reached only when the transaction and both file commits succeeded.
    result.outcome = OrbitransitExportResult::Outcome::Exported;
    result.message = QStringLiteral("Esportazione completata");
    m_ui.information(result.message);
    return result;
}

} // namespace corvelane
