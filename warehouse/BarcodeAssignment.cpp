/*
 * Counts the main archive's cartons without a barcode, then finds the depositor and its carton
 * sign in the host warehouse database and asks the user. It then numbers the missing cartons from
 * one block of the parcel counter and logs the range, all in one transaction of the main archive.
 * Every exit goes through finish, so the result carries the counts read so far along with the
 * outcome and the text shown. The host connection is opened only after the first count finds
 * cartons to number.
 */
#include "warehouse/BarcodeAssignment.h"

#include "frame/DataModule.h"
#include "frame/Formats.h"
#include "frame/GeneratorSource.h"
#include "frame/HostDatabases.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "warehouse/WarehouseOperation.h"
#include "warehouse/WarehouseSettings.h"

namespace corvelane {

namespace {

using Outcome = BarcodeAssignmentResult::Outcome;

const char* const kCountAll = "SELECT COUNT(*) FROM CORVELANE_COLLI";
const char* const kCountMissing = "SELECT COUNT(*) FROM CORVELANE_COLLI WHERE CODICE10_ORSETA IS NULL";
// Ordered by file and carton number, so the consecutive barcodes follow that order: the first
// carton of the lowest ID_PRATICA gets the first number of the block.
const char* const kMissing =
    "SELECT ID_PRATICA, PROGRESSIVO FROM CORVELANE_COLLI WHERE CODICE10_ORSETA IS NULL "
    "ORDER BY ID_PRATICA, PROGRESSIVO";
const char* const kUpdate = "UPDATE CORVELANE_COLLI SET CODICE10_ORSETA = :BARCODE "
                            "WHERE ID_PRATICA = :ID_PRATICA AND PROGRESSIVO = :PROGRESSIVO";
// The row's ID comes from its own generator and the time from the database, so only the operator
// and the two ends of the range are bound.
const char* const kLog =
    "INSERT INTO LOG_GEN_BARCODE (ID, DATA_ORA, OPERATORE, BARCODE_INIZIO, BARCODE_FINE) "
    "VALUES (GEN_ID(ID_LOG_GEN_BARCODE_COUNTER, 1), CURRENT_TIMESTAMP, :OPERATORE, "
    ":BARCODE_INIZIO, :BARCODE_FINE)";

// How often the bar moves: every row would cost more than the update itself.
constexpr qint64 kProgressEvery = 256;
// Sent to progress once the run ends, failed or not, in place of a percentage.
constexpr int kHidden = -1;

} // namespace

BarcodeAssignment::BarcodeAssignment(TDataModuleCorvelane& dataModule, Interaction& ui)
    : m_dataModule(dataModule), m_ui(ui) {}

QString BarcodeAssignment::barcode(const QString& sign, qint64 number) {
    // The field width is a minimum: sign "AB" and 42 give "AB0000042", while 12345678 gives
    // "AB12345678".
    return sign + QStringLiteral("%1").arg(number, 7, 10, QLatin1Char('0'));
}

// Works on a copy and returns it, so each exit keeps whatever counts and range the run had already
// filled in.
BarcodeAssignmentResult BarcodeAssignment::finish(BarcodeAssignmentResult result, Outcome outcome,
                                                  const QString& message) {
    result.outcome = outcome;
    result.message = message;
    return result;
}

BarcodeAssignmentResult BarcodeAssignment::run() {
    TTabXForm& context = m_dataModule.context();
    BarcodeAssignmentResult result;
    fb::Attachment& archive = context.IBDatabase1();

    // 1. The counts, read in a transaction of their own.
    {
        fb::Transaction read(archive, {fb::TransactionOptions::Isolation::Concurrency, false, true});
        result.total = fb::Statement(read, kCountAll).scalarInt();
        result.missing = fb::Statement(read, kCountMissing).scalarInt();
    }
    // Checked before the depositor and the host database, so an archive with nothing to number
    // needs neither.
    if (result.missing == 0) {
        const QString text = QStringLiteral("Non ci sono record senza barcode");
        m_ui.warning(text);
        return finish(result, Outcome::NothingMissing, text);
    }

    // 2. The depositor, the host warehouse database and the depositor's carton sign.
    const QString depositor = WarehouseSettings::depositor(context);
    if (depositor.isEmpty()) {
        const QString text = QStringLiteral("Manca l'impostazione del depositante Depotrix");
        m_ui.warning(text);
        return finish(result, Outcome::Refused, text);
    }
    fb::Attachment warehouse;
    if (!HostDatabases::connectExistingPath(context.connector(), warehouse,
                                            HostDatabases(context).warehousePath())) {
        const QString text = QStringLiteral("Impossibile connettersi all'archivio Depotrix");
        m_ui.error(text);
        return finish(result, Outcome::Failed, text);
    }
    QString sign;
    {
        fb::Transaction read(warehouse, {fb::TransactionOptions::Isolation::Concurrency, false, true});
        fb::Statement query(read, "SELECT SIGLASEGNACARTONE FROM CLIENTIDEP WHERE CODICE = :CODICE");
        query.set("CODICE", depositor);
        query.execute();
        // A depositor with no CLIENTIDEP row leaves the sign empty, and the run ends in the
        // Refused branch below, as it does for a blank sign.
        if (query.fetch())
            sign = query.optText(0).value_or(QString()).trimmed();
    }
    if (sign.isEmpty()) {
        const QString text =
            QStringLiteral("Il depositante \"%1\" non ha la sigla segna-cartone configurata").arg(depositor);
        m_ui.warning(text);
        return finish(result, Outcome::Refused, text);
    }

    // 3. The question.
    const QString question =
        QStringLiteral("Totale record presenti: %1\rTotale record senza barcode: %2\r"
                       "Depositante corrente: \"%3\"\rSigla segna-cartone: \"%4\"\r\r"
                       "Assegnare il barcode ai record che ne sono sprovvisti?")
            .arg(Formats::count(result.total), Formats::count(result.missing), depositor, sign);
    if (!m_ui.ask(question))
        return finish(result, Outcome::Declined, {});

    // 4-6. The cartons and the log row in one transaction of the main archive; any failure
    // rolls both back, so no later commit of the connection keeps half a run.
    fb::Transaction transaction(archive, fb::TransactionOptions::concurrencyNoWait());
    // The template is swapped as the run moves from numbering to logging and back before the
    // commit, so the error text names the step that failed.
    QString failure = QStringLiteral("Errore interno durante l'elaborazione:\r%1");
    try {
        // What the transaction sees is what gets numbered, so the block is sized on it.
        const qint64 missing = fb::Statement(transaction, kCountMissing).scalarInt();
        // Another session may have filled the cartons since the first count; the transaction is
        // rolled back before anything is drawn from the counter.
        if (missing == 0) {
            transaction.rollback();
            const QString text = QStringLiteral("Non ci sono record senza barcode");
            m_ui.warning(text);
            return finish(result, Outcome::NothingMissing, text);
        }
        result.missing = missing;
        // The whole block is drawn in one call, and the returned value is taken as the block's
        // last: a return of 1005 with 5 missing gives 1001, and the run hands out 1001 to 1005.
        qint64 number =
            GeneratorSource(warehouse).next(QStringLiteral("CODICECOLLOCOUNTER"), missing) - missing + 1;

        fb::Statement update(transaction, kUpdate);
        fb::Statement cartons(transaction, kMissing);
        cartons.execute();
        m_ui.progress(0);
        // The cap keeps the numbers inside the drawn block even if the cursor yields more rows
        // than the transaction counted.
        while (cartons.fetch() && result.assigned < missing) {
            const QString code = barcode(sign, number++);
            update.set("BARCODE", code)
                .set("ID_PRATICA", cartons.integer(0))
                .set("PROGRESSIVO", cartons.integer(1))
                .execute();
            if (result.first.isEmpty())
                result.first = code;
            result.last = code;
            ++result.assigned;
            // With 600 missing the bar moves at 256, 512 and 600; the second test makes the bar
            // reach the full count.
            if (result.assigned % kProgressEvery == 0 || result.assigned == missing)
                m_ui.progress(WarehouseOperation::percent(result.assigned, missing));
        }
        cartons.closeCursor();

        failure = QStringLiteral("Errore interno durante la storicizzazione della generazione:\r%1");
        fb::Statement log(transaction, kLog);
        log.set("OPERATORE", context.GetNumUser())
            .set("BARCODE_INIZIO", result.first)
            .set("BARCODE_FINE", result.last)
            .execute();
        failure = QStringLiteral("Errore interno durante l'elaborazione:\r%1");
        transaction.commit();
    } catch (const fb::Error& e) {
        // The failure may come from the commit itself; rollback is called only while the
        // transaction is still active.
        if (transaction.isActive())
            transaction.rollback();
        const QString text = failure.arg(e.text());
        m_ui.progress(kHidden);
        m_ui.error(text);
        // The rollback undid every update, so the result reports no range even if some rows had
        // been written before the failure.
        result.assigned = 0;
        result.first.clear();
        result.last.clear();
        return finish(result, Outcome::Failed, text);
    }
    m_ui.progress(kHidden);
    warehouse.disconnect();
    const QString text =
        QStringLiteral("Generati i barcode dal \"%1\" al \"%2\"").arg(result.first, result.last);
    m_ui.information(text);
    return finish(result, Outcome::Assigned, text);
}

} // namespace corvelane
