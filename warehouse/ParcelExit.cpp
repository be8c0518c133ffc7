/*
 * Builds the SQL text for a parcel's exit and for the pallet exit mark. PalletExitMark uses two
 * statements prepared by the caller. run() reads a pallet's flags and its count of remaining
 * parcels, closes the read cursor, and executes the update only when none of the three conditions
 * forbids it. lastParcels() reduces a run's sequence of parcels to one parcel per pallet, so run()
 * is called once per pallet.
 */
#include "warehouse/ParcelExit.h"

#include "platform/db/Statement.h"

namespace corvelane::ParcelExit {

// With ShipDate::Given, %1 becomes the DATASPEDIZIONE assignment, so the statement needs one more
// parameter. With Untouched, the column keeps its value.
QString updateParcelSql(ShipDate shipDate) {
    return QStringLiteral("UPDATE DETTCOLL SET USCITO = 1, DATAULTIMAMODIFICA = :OGGI, %1OP2 = :OP "
                          "WHERE CODICECOLLO = :CODICECOLLO")
        .arg(shipDate == ShipDate::Given ? QStringLiteral("DATASPEDIZIONE = :DATASPEDIZIONE, ") : QString());
}

// The movement code is drawn from the generator inside the insert, so the caller binds no CODICE.
QString movementSql() {
    return QStringLiteral(
        "INSERT INTO MOVCOL (CODICE, CAUSALE, DATA, NSEQUENZA, DEPOSITANTE, CODICECOLLO, "
        "CODICEORDINE, OP1) VALUES (GEN_ID(CODICEMOVCOLCOUNTER, 1), 'OUT', :DATA, :NSEQUENZA, "
        ":DEPOSITANTE, :CODICECOLLO, :ORDINE, :OP)");
}

// COALESCE makes an unset NONREMOVIBILE read as 0, and it counts a parcel whose USCITO is NULL as
// still on the pallet. The LEFT JOIN keeps the pallet row when no depositor matches, which leaves
// PALLETUNICO NULL.
QString PalletExitMark::readSql() {
    // The count is served by the index on (PALLET, ENTRATO).
    return QStringLiteral(
        "SELECT COALESCE(A.NONREMOVIBILE, 0) AS NONREMOVIBILE, B.PALLETUNICO, "
        "(SELECT COUNT(*) FROM DETTCOLL A1 WHERE A1.PALLET = A.CODICE AND A1.ENTRATO = 1 "
        "AND COALESCE(A1.USCITO, 0) = 0) AS TOT_COLLI "
        "FROM PALLET A LEFT JOIN CLIENTIDEP B ON A.CODICEDEPOSITANTE = B.CODICE WHERE A.CODICE = :PALLET");
}

QString PalletExitMark::markSql() {
    return QStringLiteral("UPDATE PALLET SET ULTIMOCOLLOUSCITO = :COLLO, DATAENTRATA = :DATA, USCITO = 1, "
                          "OP2 = :OP WHERE CODICE = :PALLET");
}

PalletExitMark::PalletExitMark(fb::Statement& read, fb::Statement& mark, int operatorCode)
    : m_read(read), m_mark(mark), m_operatorCode(operatorCode) {}

bool PalletExitMark::run(qint64 pallet, qint64 parcel, const std::optional<QDate>& date) {
    m_read.set("PALLET", pallet);
    m_read.execute();
    // When no pallet row exists there is nothing to mark, and the cursor is closed before
    // returning, as on the main path.
    if (!m_read.fetch()) {
        m_read.closeCursor();
        return false;
    }
    const bool nonRemovable = m_read.integer("NONREMOVIBILE") == 1;
    const std::optional<qint64> single = m_read.optInteger("PALLETUNICO");
    const qint64 left = m_read.integer("TOT_COLLI");
    m_read.closeCursor();
    // An empty optional never equals a value, so a NULL PALLETUNICO does not block the mark. For
    // example, a flag of 0, PALLETUNICO 12, pallet 7 and TOT_COLLI 0 give a marked pallet.
    if (nonRemovable || single == pallet || left > 0)
        return false;
    m_mark.set("COLLO", parcel).set("DATA", date).set("OP", m_operatorCode).set("PALLET", pallet);
    m_mark.execute();
    return true;
}

std::unordered_map<qint64, qint64>
PalletExitMark::lastParcels(const std::vector<std::pair<qint64, qint64>>& order) {
    std::unordered_map<qint64, qint64> last;
    // Later pairs overwrite earlier ones, so each pallet keeps its last parcel, and pallets below
    // 1 are skipped. For example, (5,100), (0,101), (5,102) give {5: 102}.
    for (const auto& [pallet, parcel] : order)
        if (pallet >= 1)
            last[pallet] = parcel;
    return last;
}

} // namespace corvelane::ParcelExit
