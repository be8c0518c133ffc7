/*
 * Builds the SQL text that warehouse steps run against Firebird. Each function returns one
 * statement or a column list, with named parameters (:NAME) for the caller to bind. Shipments are
 * read and flagged in CORVELANE and CORVELANE_COLLI. Orders, their lines, parcel commitments,
 * picking runs, cartons and pick lists are written to ORDINI, RIGORDV, RIGORD, DETTCOLL, MOVCOL,
 * LANCILAVORAZIONE, CARTONIPKLIST, DETTPKLIST and LISPREL. Column and generator names given by
 * callers pass through fb::identifier. Shared predicates (kLive, kFreeParcels) keep the rows one
 * statement counts the same as the rows another reads or changes.
 */
#include "warehouse/OrderStatements.h"

#include "platform/db/Identifier.h"

namespace corvelane::OrderSql {

namespace {

// A shipment that is neither deleted nor cancelled.
const char* const kLive = "STATUS_ELIMINAZ IS DISTINCT FROM 'ELIMINATA' "
                          "AND STATUS_PRATICA IS DISTINCT FROM 'ANNULLATA'";

} // namespace

// GEN_ID(g, 1) increments the generator and returns the new value, and RDB$DATABASE has one row,
// so the statement yields exactly one number. Generator increments are not undone by a rollback.
QString nextValue(const QString& generator) {
    return QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(fb::identifier(generator));
}

QString qualificationGate(const QString& nameColumn) {
    return QStringLiteral(
               "EXECUTE BLOCK (FILENUMBER VARCHAR(255) = :FILENUMBER)\n"
               "RETURNS (QUALIFICA VARCHAR(10), TOT_SPEDIZIONI INTEGER, TOT_ACQUISITE INTEGER)\n"
               "AS\n"
               "DECLARE I INTEGER = 0;\n"
               "BEGIN\n"
               "  WHILE (I < 5) DO\n"
               "  BEGIN\n"
               "    QUALIFICA = DECODE(I, 0, 'BRT', 1, 'SA', 2, 'PLT', 3, 'PLT-SA');\n"
               "    SELECT COUNT(*), COUNT(CASE WHEN TRASFERITOINDEPOTRIX = 1 THEN 1 END) FROM CORVELANE\n"
               "    WHERE %1 = :FILENUMBER AND COALESCE(LOGISTICS_SERVICE, '') <> 'RS'\n"
               "      AND COALESCE(PROG_NR, 0) > 0 AND %2\n"
               "      AND ((:QUALIFICA IS NULL AND COALESCE(SHIPM_TYPE, '') = '') OR SHIPM_TYPE = "
               ":QUALIFICA)\n"
               "    INTO :TOT_SPEDIZIONI, :TOT_ACQUISITE;\n"
               "    SUSPEND;\n"
               "    I = I + 1;\n"
               "  END\n"
               "END")
        .arg(fb::identifier(nameColumn), QLatin1String(kLive));
}

// Reads only live shipments that are not yet transferred (flag NULL or 0) and have a positive
// PROG_NR, in PROG_NR order. With exitDate, INFO4M is added as the last column. The BRT/PLT filter
// is added before ORDER BY, and it also drops shipments with a NULL SHIPM_TYPE.
QString shipmentsToTransfer(const QString& nameColumn, bool onlyBrtAndPlt, bool exitDate) {
    QString text =
        QStringLiteral(
            "SELECT ID, DELIVERY_TO_ZELKOCARGO, PROG_NR, NAME_OF_DELIVERY_ADDRESS, CUSTOMER_NAME, "
            "ADDRESS, POSTAL_CODE, CITY, COUNTRY, PHONE, E_MAIL, CUST_DELIV_PROVINCE, PRIORITASPOSA, "
            "COD, TEL_CALL, DELIVERY_TO_CUSTOMER, DELIVERY_NOTE, DELIV_APPOINT, SHIPM_TYPE, "
            "CUST_DELIVERY_CODE_FULL%1 FROM CORVELANE WHERE %2 = :FILENUMBER "
            "AND COALESCE(TRASFERITOINDEPOTRIX, 0) = 0 AND COALESCE(PROG_NR, 0) > 0 AND %3")
            .arg(exitDate ? QStringLiteral(", INFO4M") : QString(), fb::identifier(nameColumn),
                 QLatin1String(kLive));
    if (onlyBrtAndPlt)
        text += QStringLiteral(" AND SHIPM_TYPE IN ('BRT', 'PLT')");
    return text + QStringLiteral(" ORDER BY PROG_NR");
}

// Wraps any select as a derived table and returns its row count in the column TOT.
QString countOf(const QString& select) {
    return QStringLiteral("SELECT COUNT(*) AS TOT FROM (%1)").arg(select);
}

// SERIALE is BARCODE_CLIENT or CODICE10_ORSETA. With false, both columns of a row hold the same
// value. Rows are sorted by product, then serial.
QString cartonsOfShipment(bool clientBarcode) {
    return QStringLiteral("SELECT CODICE10_ORSETA, %1 AS SERIALE FROM CORVELANE_COLLI "
                          "WHERE ID_PRATICA = :ID_PRATICA ORDER BY 1, 2")
        .arg(clientBarcode ? QStringLiteral("BARCODE_CLIENT") : QStringLiteral("CODICE10_ORSETA"));
}

// Once this update runs, shipmentsToTransfer no longer returns the shipment, because its flag is
// 1. Both dates come from the server's CURRENT_DATE, and the re-transfer flag is reset to 0.
QString markShipmentTransferred() {
    return QStringLiteral("UPDATE CORVELANE SET TRASFERITOINDEPOTRIX = 1, DATATRASFDEPOTRIX = CURRENT_DATE, "
                          "RITRASFERIREINDEPOTRIX = 0, DATARITRASFERIMENTOINDEPOTRIX = CURRENT_DATE, "
                          "STATUS_PRATICA = 'EVASA' WHERE ID = :ID");
}

// FIRST 1 returns at most one order even when several share the deposit number, date and
// depositor.
QString existingOrder() {
    return QStringLiteral("SELECT FIRST 1 NUMERO, DATA FROM ORDINI WHERE NUMEROORDINEDEP = :NUMEROORDINEDEP "
                          "AND DATAORDINEDEP = :DATAORDINEDEP AND CLIENTEDEPOSITANTE = :DEPOSITANTE");
}

// Looks up the carton product and size of a UPC code for one depositor.
QString productOfEan() {
    return QStringLiteral("SELECT PRODCOLLO, TAGLIA FROM TODOCOD WHERE CODICEUPC = :CODICEUPC AND "
                          "CODICEDEPOSITANTE = :DEPOSITANTE");
}

// The LEFT JOIN still returns a parcel that has no pallet, with a NULL POSIZIONE. The flags are
// coalesced to 0. Among duplicate barcodes, the lowest CODICECOLLO is the one returned.
QString parcelByBarcode() {
    // "+ 0" keeps the order from walking the whole table by its key: the barcode's index finds
    // the parcel, and the rare duplicate is sorted after.
    return QStringLiteral(
        "SELECT FIRST 1 A.CODICECOLLO, A.DEPOSITANTE, COALESCE(A.ENTRATO, 0) AS ENTRATO, "
        "COALESCE(A.USCITO, 0) AS USCITO, A.CODICEORDINEIMPEGNO, A.PALLET, B.POSIZIONE, "
        "COALESCE(A.STATUSAPPARTAGGIO, 0) AS STATUSAPPARTAGGIO "
        "FROM DETTCOLL A LEFT JOIN PALLET B ON A.PALLET = B.CODICE WHERE A.CODICEABARRE = :CODICEABARRE "
        "ORDER BY A.CODICECOLLO + 0");
}

// NUMERO is computed inside the insert as the highest existing number plus one, so an empty ORDINI
// gives 1. The single :OP parameter fills both OP1 and OP2. TIPO, STATUS and PROPRIETA1 are fixed
// to 'TECNICO', 0 and 1.
QString insertOrder() {
    return QStringLiteral(
        "INSERT INTO ORDINI (CODICE, DATA, CLIENTEDEPOSITANTE, CLIENTEDESTINATARIO, OP1, OP2, DATAORDINEDEP, "
        "NUMEROORDINEDEP, TIPO, STATUS, NUMERO, PROPRIETA1, PRIORITA, SERVIZI_AGG, NOTE) "
        "VALUES (:CODICE, :DATA, :DEPOSITANTE, :DESTINATARIO, :OP, :OP, :DATAORDINEDEP, :NUMEROORDINEDEP, "
        "'TECNICO', 0, (SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM ORDINI), 1, :PRIORITA, :SERVIZI_AGG, "
        ":NOTE)");
}

// The line key is taken from CODICERIGORDVCOUNTER within the insert. A line bound with a NULL
// :CODICECOLLO is counted in TOT_COLLI_MANCANTI by pickingOrderColumns and
// confirmationOrderColumns.
QString insertRequestedLine() {
    return QStringLiteral(
        "INSERT INTO RIGORDV (CODICE, ORDINE, NRIGA, CODICEARTICOLO, VARIANTEARTICOLO, TAGLIAARTICOLO, OP1, "
        "OP2, CODICECOLLO) VALUES (GEN_ID(CODICERIGORDVCOUNTER, 1), :ORDINE, :NRIGA, :CODICEARTICOLO, "
        ":VARIANTEARTICOLO, :TAGLIAARTICOLO, :OP, :OP, :CODICECOLLO)");
}

// Same pattern as insertRequestedLine, with keys from CODICERIGORDCOUNTER.
QString insertParcelLine() {
    return QStringLiteral("INSERT INTO RIGORD (CODICE, ORDINE, NRIGA, CODICECOLLO, OP1, OP2) "
                          "VALUES (GEN_ID(CODICERIGORDCOUNTER, 1), :ORDINE, :NRIGA, :CODICECOLLO, :OP, :OP)");
}

QString commitParcel() {
    // The old consignee is read before it is replaced.
    return QStringLiteral("UPDATE DETTCOLL SET DESTINATARIOPRECEDENTE = DESTINATARIO, "
                          "DESTINATARIO = :DESTINATARIO, CODICEORDINEIMPEGNO = :ORDINE, "
                          "DATAULTIMAMODIFICA = CURRENT_DATE, OP2 = :OP WHERE CODICECOLLO = :CODICECOLLO");
}

// Records an 'IMP' movement carrying the new consignee. :NSEQUENZA comes from the caller, and :OP
// fills both OP1 and OP2.
QString commitmentMovement() {
    return QStringLiteral(
        "INSERT INTO MOVCOL (CODICE, CAUSALE, DATA, NSEQUENZA, DEPOSITANTE, CODICECOLLO, CODICEORDINE, OP1, "
        "OP2, "
        "NUOVODESTINATARIO) VALUES (GEN_ID(CODICEMOVCOLCOUNTER, 1), 'IMP', :DATA, :NSEQUENZA, :DEPOSITANTE, "
        ":CODICECOLLO, :ORDINE, :OP, :OP, :DESTINATARIO)");
}

// Counts the consignees with this depositor and code, the same pair that insertConsignee writes.
QString consigneeCount() {
    return QStringLiteral(
        "SELECT COUNT(*) FROM CLIENTIDES WHERE CODICEDEP = :DEPOSITANTE AND CODICE = :CODICE");
}

// :OP fills both OP1 and OP2.
QString insertConsignee() {
    return QStringLiteral(
        "INSERT INTO CLIENTIDES (CODICE, CODICEDEP, RAGSOC, INDIRIZZO, CITTA, CAP, PROVINCIA, NAZIONE, OP1, "
        "OP2, "
        "TELEFONO1, MAIL) VALUES (:CODICE, :DEPOSITANTE, :RAGSOC, :INDIRIZZO, :CITTA, :CAP, :PROVINCIA, "
        ":NAZIONE, :OP, :OP, :TELEFONO1, :MAIL)");
}

// A column list only: the caller supplies FROM ORDINI A. Each sub-count uses A.CODICE as the
// order. The LEFT JOIN in TOT_APP_DAPOSIZ also counts a split list with no detail rows, because
// its single joined row has a NULL DATAORAPOSIZAPP. For example, one list with no details plus one
// list with two positioned details counts 1.
QString pickingOrderColumns() {
    return QStringLiteral(
        "A.CODICE, A.CLIENTEDEPOSITANTE, A.CLIENTEDESTINATARIO, "
        "(SELECT B.RAGSOC FROM CLIENTIDES B WHERE B.CODICEDEP = A.CLIENTEDEPOSITANTE "
        "AND B.CODICE = A.CLIENTEDESTINATARIO) AS RAGSOC, "
        "A.PROPRIETA1, A.LISTADIPRELIEVO, COALESCE(A.RS, 0) AS RS, "
        "COALESCE(A.TIPOAPPARTAGGIO, 0) AS TIPOAPPARTAGGIO, "
        "(SELECT COUNT(*) FROM RIGORDV R WHERE R.ORDINE = A.CODICE AND R.CODICECOLLO IS NULL) "
        "AS TOT_COLLI_MANCANTI, "
        "(SELECT COUNT(*) FROM LISTEAPPARTAGGI A2 LEFT JOIN DETTLISTEAPP B2 ON A2.ID = B2.IDLISTA "
        "WHERE A2.ORDINE = A.CODICE AND B2.DATAORAPOSIZAPP IS NULL) AS TOT_APP_DAPOSIZ, "
        "(SELECT COUNT(*) FROM SPACCADIFFSTO A3 WHERE A3.IDORDINE = A.CODICE "
        "AND COALESCE(A3.SPACCAESEGUITO, 0) = 0) AS TOT_SPACCA_DIFF, "
        "(SELECT COUNT(*) FROM DETTCOLL C WHERE C.CODICEORDINEIMPEGNO = A.CODICE AND C.IDLAVORAZIONE IS "
        "NULL) "
        "AS TOT_COLLI_DALAV, "
        "(SELECT COUNT(*) FROM DETTCOLL C LEFT JOIN DETTPKLIST D ON C.CODICECOLLO = D.CODICECOLLO "
        "WHERE C.CODICEORDINEIMPEGNO = A.CODICE AND C.IDLAVORAZIONE IS NOT NULL "
        "AND D.CODICECARTONE IS NULL) AS TOT_COLLI_NOCART");
}

// Returns the order's parcels that no DETTPKLIST row links to a carton, whether or not a run has
// taken them, sorted by run and then barcode.
QString parcelsWithoutCarton() {
    return QStringLiteral("SELECT A.IDLAVORAZIONE, A.CODICECOLLO, A.CODICEABARRE FROM DETTCOLL A "
                          "LEFT JOIN DETTPKLIST B ON A.CODICECOLLO = B.CODICECOLLO "
                          "WHERE A.CODICEORDINEIMPEGNO = :ORDINE AND B.CODICECARTONE IS NULL "
                          "ORDER BY A.IDLAVORAZIONE, A.CODICEABARRE");
}

namespace {
// The committed parcels of an order that no run has taken and that are not set aside.
const char* const kFreeParcels = "CODICEORDINEIMPEGNO = :ORDINE AND DATAORAINIZIOLAVORAZIONE IS NULL "
                                 "AND IDLAVORAZIONE IS NULL AND COALESCE(STATUSAPPARTAGGIO, 0) = 0";
} // namespace

// NCOLLILAVORAZIONE counts free parcels at insert time, using the same predicate that
// tagFreeParcels updates. This insert must therefore come first: tagging sets IDLAVORAZIONE, which
// leaves no free parcel, and the count would be 0.
QString insertPickingRun() {
    return QStringLiteral(
               "INSERT INTO LANCILAVORAZIONE (ID, DEPOSITANTE, DESTINATARIO, ORDINEDEPOSITANTE, "
               "ORDINEZELKO, DATAORALANCIOLAVORAZIONE, NCOLLILAVORAZIONE, STATUS, CODICEDESTINATARIO) "
               "VALUES (:ID, :DEPOSITANTE, :DESTINATARIO, :ORDINEDEPOSITANTE, :ORDINE, :INIZIO, "
               "(SELECT COUNT(*) FROM DETTCOLL WHERE %1), 'LAVORAZIONE APERTA', :CODICEDESTINATARIO)")
        .arg(QLatin1String(kFreeParcels));
}

// Binds the same :ID and :INIZIO as the run row, so the parcels point to the run that counted
// them.
QString tagFreeParcels() {
    return QStringLiteral(
               "UPDATE DETTCOLL SET DATAORAINIZIOLAVORAZIONE = :INIZIO, IDLAVORAZIONE = :ID WHERE %1")
        .arg(QLatin1String(kFreeParcels));
}

QString insertCarton() {
    // CHIUSURACARTONE is set to 1, so a carton made here never counts in TOT_CARTONIAPERTI.
    return QStringLiteral(
        "INSERT INTO CARTONIPKLIST (CODICE, SEGNAPK, CODICEDEPOSITANTE, CODICEDESTINATARIO, "
        "CODICEORDINE, CHIUSURACARTONE, CODICELAVORAZIONE) "
        "VALUES (:CODICE, :SEGNAPK, :DEPOSITANTE, :DESTINATARIO, :ORDINE, 1, :LAVORAZIONE)");
}

QString linkParcelToCarton() {
    // The link time is the server's CURRENT_TIMESTAMP.
    return QStringLiteral("INSERT INTO DETTPKLIST (CODICECARTONE, CODICECOLLO, DATAORACOLLEGAMENTO) "
                          "VALUES (:CARTONE, :CODICECOLLO, CURRENT_TIMESTAMP)");
}

QString closePickingRun() {
    return QStringLiteral("UPDATE LANCILAVORAZIONE SET STATUS = 'LAVORAZIONE FINITA' WHERE ID = :ID");
}

QString confirmationOrderColumns() {
    // Every count is served by an index on the order (CODICEORDINEIMPEGNO, ORDINE, IDORDINE).
    return QStringLiteral(
        "A.CODICE, A.CLIENTEDEPOSITANTE, A.PROPRIETA1, A.STATUS, A.DATAORDINEDEP, "
        "(SELECT COUNT(*) FROM RIGORDV R WHERE R.ORDINE = A.CODICE AND R.CODICECOLLO IS NULL) "
        "AS TOT_COLLI_MANCANTI, "
        "(SELECT COUNT(*) FROM DETTCOLL C WHERE C.CODICEORDINEIMPEGNO = A.CODICE AND C.STATUSAPPARTAGGIO = "
        "1) "
        "AS TOT_APPARTAGGI, "
        "(SELECT COUNT(*) FROM SPACCADIFFSTO A3 WHERE A3.IDORDINE = A.CODICE "
        "AND COALESCE(A3.SPACCAESEGUITO, 0) = 0) AS TOT_SPACCA_DIFF, "
        "(SELECT COUNT(*) FROM DETTCOLL C WHERE C.CODICEORDINEIMPEGNO = A.CODICE AND NOT EXISTS "
        "(SELECT 1 FROM DETTPKLIST D WHERE D.CODICECOLLO = C.CODICECOLLO)) AS TOT_COLLI_NOCART, "
        "(SELECT COUNT(*) FROM DETTCOLL C JOIN DETTPKLIST D ON D.CODICECOLLO = C.CODICECOLLO "
        "JOIN CARTONIPKLIST C5 ON D.CODICECARTONE = C5.CODICE WHERE C.CODICEORDINEIMPEGNO = A.CODICE "
        "AND COALESCE(C5.CHIUSURACARTONE, 0) = 0) AS TOT_CARTONIAPERTI, "
        "(SELECT COUNT(*) FROM DETTCOLL C WHERE C.CODICEORDINEIMPEGNO = A.CODICE) AS TOT_COLLI, "
        "(SELECT COUNT(DISTINCT D.CODICECARTONE) FROM DETTCOLL C JOIN DETTPKLIST D "
        "ON D.CODICECOLLO = C.CODICECOLLO WHERE C.CODICEORDINEIMPEGNO = A.CODICE) AS TOT_CARTONI, "
        "(SELECT COUNT(*) FROM DETTCOLL C WHERE C.CODICEORDINEIMPEGNO = A.CODICE AND C.IDLAVORAZIONE IS "
        "NULL) "
        "AS TOT_COLLI_DALAV");
}

// STATUS 1 and CONFERMABILE 0 are written together with the confirmed parcel and carton counts.
QString confirmOrder() {
    return QStringLiteral(
        "UPDATE ORDINI SET STATUS = 1, CONFSPEDQUANTITAMERCE = :COLLI, "
        "CONFSPEDNUMEROCARTONI = :CARTONI, CONFERMABILE = 0, OP2 = :OP WHERE CODICE = :CODICE");
}

// Updates every run of the order, since insertPickingRun stores the order code in ORDINEZELKO.
QString invoiceOnPickingRuns() {
    return QStringLiteral("UPDATE LANCILAVORAZIONE SET DATAFATTURADEP = :DATA, NUMEROFATTURADEP = :NUMERO, "
                          "STATUS = 'PRESENTE FATTURA DEP' WHERE ORDINEZELKO = :ORDINE");
}

QString pickListOrderColumns() {
    return QStringLiteral("A.CODICE, A.CLIENTEDEPOSITANTE, A.STATUS, A.LISTADIPRELIEVO, A.DATA");
}

QString committedParcels() {
    // "+ 0": the order's index finds its parcels, which are then sorted, instead of the parcels'
    // key walking the whole table in order.
    return QStringLiteral("SELECT CODICECOLLO, CODICEABARRE, DEPOSITANTE, COALESCE(USCITO, 0) AS USCITO, "
                          "COALESCE(STATUSAPPARTAGGIO, 0) AS STATUSAPPARTAGGIO, PALLET FROM DETTCOLL "
                          "WHERE CODICEORDINEIMPEGNO = :ORDINE ORDER BY CODICECOLLO + 0");
}

QString insertPickList() {
    return QStringLiteral("INSERT INTO LISPREL (CODICE, CODICEABARRE, DATACREAZIONE, CODICEDEPOSITANTE, "
                          "DATASPEDIZIONE) VALUES (:CODICE, :CODICEABARRE, :DATACREAZIONE, :DEPOSITANTE, "
                          ":DATASPEDIZIONE)");
}

// :OP is written to OP2 only.
QString linkOrderToPickList() {
    return QStringLiteral("UPDATE ORDINI SET LISTADIPRELIEVO = :LISTA, OP2 = :OP WHERE CODICE = :CODICE");
}

// Unlike existingOrder, this does not filter by depositor or date, so it returns every order with
// that deposit number, ordered by code.
QString ordersOfShipment() {
    return QStringLiteral("SELECT A.CODICE, A.LISTADIPRELIEVO, A.DATA FROM ORDINI A "
                          "WHERE A.NUMEROORDINEDEP = :NUMEROORDINEDEP ORDER BY A.CODICE + 0");
}

} // namespace corvelane::OrderSql
