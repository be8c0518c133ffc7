/*
 * Fills in provisional shipment totals for a file: each shipment's total weight or total volume
 * that is still zero becomes the sum of its cartons' values. run first checks, read-only, which
 * totals are missing and whether any shipment lacks carton values for them, listing those
 * shipments in the memo. Only when none lacks them and the user agrees does it run the updates,
 * both in one write transaction. Each Figure names one total, and the SQL text is built from it,
 * so weight and volume go through the same three statements.
 */
#include "warehouse/ValorizzazioneProvvisoria.h"

#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

namespace {

using Outcome = ValorizzazioneProvvisoria::Result::Outcome;

// One of the two totals: the shipment's column, the carton's, and how the memo names them.
struct Figure {
    const char* total;  // TOT_WEIGHT_SHIPM
    const char* carton; // CRT_GROSS_WEIGHT
    const char* totalCaption;
    const char* cartonCaption;
};

// Column names are put into the SQL text by arg, not bound as parameters, so they must stay fixed
// identifiers like these.
const Figure kWeight{"TOT_WEIGHT_SHIPM", "CRT_GROSS_WEIGHT", "TOT_WEIGHT_SHIPM [45]",
                     "CRT GROSS WEIGHT [76]"};
const Figure kVolume{"TOT_VOL_SHIPM", "CRT_VOL", "TOT_VOL_SHIPM [46]", "CRT VOL [77]"};

// Counts the file's non-deleted shipments whose total is null or zero; any such row means the
// figure needs filling.
QString neededSql(const Figure& f) {
    return QStringLiteral("SELECT COUNT(*) FROM CORVELANE WHERE CORVELANE_NAME = :FILE_NUMBER "
                          "AND STATUS_ELIMINAZ IS DISTINCT FROM 'ELIMINATA' AND COALESCE(%1,0)=0")
        .arg(QLatin1String(f.total));
}

// Lists shipments with the total missing that have at least one carton whose value is null or
// zero; each listed Shipment No blocks the whole run.
QString incompleteSql(const Figure& f) {
    return QStringLiteral(
               "SELECT DISTINCT A.PROG_NR FROM CORVELANE A JOIN CORVELANE_COLLI B ON A.ID = B.ID_PRATICA "
               "WHERE A.CORVELANE_NAME = :FILE_NUMBER AND A.STATUS_ELIMINAZ IS DISTINCT FROM 'ELIMINATA' "
               "AND COALESCE(A.%1,0)=0 AND COALESCE(B.%2,0)=0 ORDER BY A.PROG_NR")
        .arg(QLatin1String(f.total), QLatin1String(f.carton));
}

// Sets each missing total to the SUM of its own cartons; shipments already valued are left as they
// are.
QString updateSql(const Figure& f) {
    return QStringLiteral("UPDATE CORVELANE A SET A.%1 = (SELECT SUM(B.%2) FROM CORVELANE_COLLI B "
                          "WHERE B.ID_PRATICA = A.ID) WHERE A.CORVELANE_NAME = :FILE_NUMBER "
                          "AND COALESCE(A.%1,0)=0 AND A.STATUS_ELIMINAZ IS DISTINCT FROM 'ELIMINATA'")
        .arg(QLatin1String(f.total), QLatin1String(f.carton));
}

constexpr int kHidden = -1;

} // namespace

ValorizzazioneProvvisoria::ValorizzazioneProvvisoria(TDataModuleCorvelane& dataModule, Interaction& ui)
    : m_dataModule(dataModule), m_ui(ui) {}

// Returns six texts, weight before volume, each in the order needed, incomplete, update.
QStringList ValorizzazioneProvvisoria::statements() {
    QStringList all;
    for (const Figure* f : {&kWeight, &kVolume})
        all << neededSql(*f) << incompleteSql(*f) << updateSql(*f);
    return all;
}

ValorizzazioneProvvisoria::Result ValorizzazioneProvvisoria::run(const Request& request) {
    Result result;
    // finish always hides the progress and records the outcome. It shows a message only when one
    // is given, so Incomplete and Declined end without a message.
    auto finish = [&](Outcome outcome, const QString& message, MessageKind kind) {
        m_ui.progress(kHidden);
        result.outcome = outcome;
        result.message = message;
        if (!message.isEmpty())
            m_ui.message(kind, message);
        return result;
    };
    // A blank number is refused before the memo is cleared, so the earlier memo stays.
    if (request.fileNumber.trimmed().isEmpty())
        return finish(Outcome::Refused, QStringLiteral("Specificare l'Corvelane File Number"),
                      MessageKind::Warning);
    m_ui.clearMemo();

    fb::Attachment& archive = m_dataModule.context().IBDatabase1();
    const QString fileNumber = withAcuteAccents(request.fileNumber);
    bool memoWritten = false;
    try {
        fb::Transaction read(archive, {fb::TransactionOptions::Isolation::Concurrency, false, true});
        auto needed = [&](const Figure& f) {
            fb::Statement count(read, neededSql(f).toStdString());
            count.set("FILE_NUMBER", fileNumber);
            return count.scalarInt() > 0;
        };
        result.weightNeeded = needed(kWeight);
        result.volumeNeeded = needed(kVolume);
        // If nothing is missing, the user is not asked and nothing is written.
        if (!result.weightNeeded && !result.volumeNeeded)
            return finish(Outcome::NothingNeeded,
                          QStringLiteral("Tutte le spedizioni collegate a questo File Number hanno "
                                         "TOT_WEIGHT_SHIPM [45] e TOT_VOL_SHIPM [46] valorizzati"),
                          MessageKind::Information);

        // The two memo header lines are written only at the first row, and a blank line separates
        // the volume list from a weight list already written. A figure with no incomplete
        // shipments adds nothing to the memo.
        auto listIncomplete = [&](const Figure& f) {
            fb::Statement list(read, incompleteSql(f).toStdString());
            list.set("FILE_NUMBER", fileNumber);
            list.execute();
            bool first = true;
            while (list.fetch()) {
                if (first) {
                    if (memoWritten)
                        m_ui.memo(QString());
                    m_ui.memo(QStringLiteral("Impossibile procedere alla valorizzazione di %1")
                                  .arg(QLatin1String(f.totalCaption)));
                    m_ui.memo(QStringLiteral("Le spedizioni con i seguenti Shipment No [03] hanno dettagli "
                                             "incompleti su %1")
                                  .arg(QLatin1String(f.cartonCaption)));
                    memoWritten = true;
                    first = false;
                }
                m_ui.memo(QStringLiteral("- ") + list.text(0));
            }
        };
        if (result.weightNeeded)
            listIncomplete(kWeight);
        if (result.volumeNeeded)
            listIncomplete(kVolume);
    } catch (const fb::Error& e) {
        return finish(Outcome::Failed, e.text(), MessageKind::Error);
    }
    // Any listed shipment ends the run as Incomplete, before the question and with nothing
    // written.
    if (memoWritten)
        return finish(Outcome::Incomplete, {}, MessageKind::Information);

    if (!m_ui.ask(
            QStringLiteral("Eseguire la valorizzazione provvisoria delle spedizioni collegate a questo File "
                           "Number?")))
        return finish(Outcome::Declined, {}, MessageKind::Information);

    // Both totals or neither: the transaction is rolled back explicitly on failure, so that no
    // later commit of the connection could keep the half already written.
    fb::Transaction write(archive, fb::TransactionOptions::concurrencyNoWait());
    auto fill = [&](const Figure& f, qint64& rows) {
        try {
            fb::Statement update(write, updateSql(f).toStdString());
            update.set("FILE_NUMBER", fileNumber);
            update.execute();
            rows = qint64(update.affectedRows());
        } catch (const fb::Error& e) {
            m_ui.memo(QStringLiteral("Errore interno durante la valorizzazione di %1:")
                          .arg(QLatin1String(f.totalCaption)));
            m_ui.memo(e.text());
            return false;
        }
        m_ui.memo(QStringLiteral("Valorizzata %1 per %2 spedizioni")
                      .arg(QLatin1String(f.totalCaption), Formats::count(rows)));
        return true;
    };
    // The && stops at the first failure: if the weight update fails, the volume update is not
    // tried.
    const bool filled = (!result.weightNeeded || fill(kWeight, result.weightRows)) &&
                        (!result.volumeNeeded || fill(kVolume, result.volumeRows));
    // A failing commit is written to the memo and rolled back if the transaction is still active.
    try {
        if (filled) {
            write.commit();
            return finish(Outcome::Done, QString::fromLatin1("Elaborazione completata"),
                          MessageKind::Information);
        }
        write.rollback();
    } catch (const fb::Error& e) {
        m_ui.memo(e.text());
        if (write.isActive())
            write.rollback();
    }
    // Nothing was kept, so no rows are reported: if weight filled 3 rows and volume then failed,
    // the result is 0 and 0 with outcome Failed.
    result.weightRows = result.volumeRows = 0;
    return finish(Outcome::Failed, QStringLiteral("Elaborazione interrotta"), MessageKind::Error);
}

} // namespace corvelane
