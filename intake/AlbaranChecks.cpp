/*
 * Checks a pre-load session's delivery notes by running a fixed series of SQL queries through one
 * local lambda. The lambda binds :SESSIONE (and any extra parameters), writes one memo line for
 * each row returned, and reports a pass only when no row came back. Most checks group rows through
 * the kShipments derived table, whose SPEDIZIONE is PROG_NR or, failing that, IDSHIPMENTNOZELKO.
 * The chain returns false at the first check that finds rows, so later checks never run. Every
 * query shares one transaction.
 */
#include "intake/AlbaranChecks.h"

#include "frame/Interaction.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <functional>

namespace corvelane {

namespace {

// The session's rows with the number that tells their shipment apart.
constexpr const char* kShipments =
    "(SELECT COALESCE(PROG_NR, IDSHIPMENTNOZELKO) AS SPEDIZIONE, TOT_QTY_SHIPMENT, QTY_ALBARAN "
    "FROM CORVELANE_PRELOAD WHERE IDSESSIONE_PRELOAD = :SESSIONE)";

} // namespace

// Only references are kept, so the attachment and the interaction must outlive the object.
AlbaranChecks::AlbaranChecks(fb::Attachment& mainArchive, Interaction& ui)
    : m_mainArchive(mainArchive), m_ui(ui) {}

bool AlbaranChecks::run(qint64 session, const QString& fileNumber, int explosion) {
    // Concurrency isolation gives every check the same snapshot of the archive, even if other work
    // commits meanwhile.
    fb::Transaction transaction(
        m_mainArchive, fb::TransactionOptions{fb::TransactionOptions::Isolation::Concurrency, false, true});
    // Runs one check: every row found is a finding, written by `line`.
    const auto check = [&](const std::string& sql, const std::function<void(fb::Statement&)>& bind,
                           const std::function<QString(fb::Statement&)>& line) {
        fb::Statement query(transaction, sql);
        // Every query text must name :SESSIONE, because it is bound unconditionally. kShipments
        // carries it, and the other queries write it out.
        query.set("SESSIONE", session);
        if (bind)
            bind(query);
        query.execute();
        bool found = false;
        while (query.fetch()) {
            found = true;
            m_ui.memo(line(query));
        }
        // True means the check passed: no row was found.
        return !found;
    };
    const auto shipment = [](fb::Statement& q) {
        // SPEDIZIONE is null when both PROG_NR and IDSHIPMENTNOZELKO are null. It then appears as
        // empty quotes in the memo.
        return q.isNull(0) ? QString() : QString::number(q.integer(0));
    };

    // COALESCE makes a null total count as 0, so a shipment whose rows all lack Tot. Q.ty shipment
    // is reported here.
    if (!check(std::string("SELECT DISTINCT SPEDIZIONE FROM ") + kShipments +
                   " WHERE COALESCE(TOT_QTY_SHIPMENT, 0) = 0 ORDER BY SPEDIZIONE",
               {}, [&](fb::Statement& q) {
                   return QStringLiteral(
                              "La Tot. Q.ty shipment [31] di Shipment No [03] \"%1\" è 0 o non valorizzata")
                       .arg(shipment(q));
               }))
        return false;
    // COUNT(DISTINCT) ignores nulls: totals 5, null and 5 count as one value and pass. Totals 5
    // and 6 are reported.
    if (!check(std::string("SELECT SPEDIZIONE FROM ") + kShipments +
                   " GROUP BY SPEDIZIONE HAVING COUNT(DISTINCT TOT_QTY_SHIPMENT) > 1 ORDER BY SPEDIZIONE",
               {}, [&](fb::Statement& q) {
                   return QStringLiteral(
                              "A parità di Shipment No [03] \"%1\" sono stati trovati più valori per Tot. "
                              "Q.ty shipment [31]")
                       .arg(shipment(q));
               }))
        return false;
    // After the two checks above, each shipment has a single non-zero total, so MAX reads it. For
    // example, a total of 10 with notes of 4 and 5 sums to 9 and is reported. A shipment whose
    // QTY_ALBARAN values are all null sums to 0.
    if (!check(std::string("SELECT SPEDIZIONE FROM ") + kShipments +
                   " GROUP BY SPEDIZIONE HAVING MAX(TOT_QTY_SHIPMENT) <> COALESCE(SUM(QTY_ALBARAN), 0) "
                   "ORDER BY SPEDIZIONE",
               {}, [&](fb::Statement& q) {
                   return QStringLiteral(
                              "Per Shipment No [03] \"%1\" la somma di QTY_ALBARAN [102] non è congrua con "
                              "Tot. Q.ty shipment [31]")
                       .arg(shipment(q));
               }))
        return false;
    // Looks for repeats within the session only. Rows without ALBARAN are excluded, so any number
    // of them pass.
    if (!check("SELECT ALBARAN FROM CORVELANE_PRELOAD WHERE IDSESSIONE_PRELOAD = :SESSIONE AND ALBARAN IS "
               "NOT NULL "
               "GROUP BY ALBARAN HAVING COUNT(*) > 1 ORDER BY ALBARAN",
               {}, [](fb::Statement& q) {
                   return QStringLiteral("ALBARAN [101] \"%1\" ripetuto su più righe").arg(q.text(0));
               }))
        return false;
    // Delivery note numbers start again every year: only the files of the same year, by the
    // first four characters of their File Number, count.
    if (!check(
            "SELECT DISTINCT C.CORVELANE_NAME, C.PROG_NR, P.ALBARAN FROM CORVELANE_PRELOAD P "
            "JOIN CORVELANE_COLLI K ON K.ALBARAN = P.ALBARAN "
            "JOIN CORVELANE C ON C.ID = K.ID_PRATICA "
            "WHERE P.IDSESSIONE_PRELOAD = :SESSIONE AND SUBSTRING(C.CORVELANE_NAME FROM 1 FOR 4) = :ANNO "
            "ORDER BY 1, 2, 3",
            [&](fb::Statement& q) { q.set("ANNO", fileNumber.left(4)); },
            [](fb::Statement& q) {
                // The columns are CORVELANE_NAME (0), PROG_NR (1) and ALBARAN (2), mapped to %3,
                // %2 and %1. A null PROG_NR shows as empty.
                return QStringLiteral(
                           "ALBARAN [101] \"%1\" già acquisito con Shipment No [03] \"%2\" del File "
                           "Number [01] \"%3\"")
                    .arg(q.text(2), q.isNull(1) ? QString() : QString::number(q.integer(1)), q.text(0));
            }))
        return false;
    // The && short-circuits, so only explosion value 3 runs this check: each ALBARAN must then
    // carry a quantity of at most 1.
    if (explosion == 3 &&
        !check("SELECT DISTINCT ALBARAN FROM CORVELANE_PRELOAD WHERE IDSESSIONE_PRELOAD = :SESSIONE "
               "AND QTY_ALBARAN > 1 ORDER BY ALBARAN",
               {}, [](fb::Statement& q) {
                   return QStringLiteral("ALBARAN [101] \"%1\" ha QTY_ALBARAN [102] maggiore di 1")
                       .arg(q.text(0));
               }))
        return false;
    return true;
}

} // namespace corvelane
