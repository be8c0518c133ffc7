/*
 * Implements pallet positioning. NormalizzaUbicazione turns a 12-character position label into a
 * position code, asking the user for the floor when the label lacks one. Verifica checks the
 * pallet through palletSql and the position through positionSql, and keeps the pallet code and any
 * reference type to set. ChiediConferma asks the user. Esegui updates PALLET and inserts a MOVPAL
 * row inside one write. Verifica must run before Esegui, because Esegui uses m_palletCode and
 * m_referenceType from it.
 */
#include "warehouse/PosizionaPallet.h"

#include "frame/DataModule.h"
#include "frame/Interaction.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"

namespace corvelane {

namespace {

using Db = WarehouseOperation::Database;

} // namespace

TPosizionaPallet::TPosizionaPallet(TDataModuleCorvelane& dataModule, Interaction& ui, Request request)
    : WarehouseOperation(dataModule, ui), m_request(std::move(request)) {
    setUsesMemo(false);
}

// Example: label "ABCD12345678" with floor '9' gives "123" + '9' + "45" = "123945". The first four
// characters and the last three are never copied.
QString TPosizionaPallet::positionCode(const QString& label, QChar floor) {
    return label.mid(4, 3) + floor + label.mid(7, 2);
}

bool TPosizionaPallet::NormalizzaUbicazione() {
    const QString label = m_request.location;
    // Any location that is not exactly 12 characters is taken as a position code already and left
    // unchanged.
    if (label.size() != 12)
        return true;
    QChar floor = label.at(10);
    // The user is asked only when both the 11th and 12th characters are non-digits. If the 12th is
    // a digit, the 11th is used as the floor even when it is a letter.
    if (!label.at(10).isDigit() && !label.at(11).isDigit()) {
        // The label holds no floor: the one the user gives takes the 11th character's place.
        for (;;) {
            const auto answer = interaction().askFields(QStringLiteral("Info posizione"),
                                                        QStringLiteral("Inserire il piano:"), {QString()});
            if (!answer)
                return false;
            // The answer is trimmed, so " 3 " is accepted as floor '3'. An empty or longer answer
            // warns and asks again until the user gives one character or cancels.
            const QString given = answer->value(0).trimmed();
            if (given.isEmpty()) {
                interaction().warning(
                    QStringLiteral("E' necessario inserire il piano della posizione \"%1\"").arg(label));
                continue;
            }
            if (given.size() > 1) {
                interaction().warning(
                    QStringLiteral("Il piano della posizione \"%1\" deve essere di un solo carattere")
                        .arg(label));
                continue;
            }
            floor = given.at(0);
            break;
        }
    }
    // The code is rebuilt even when the floor comes from the label itself.
    m_request.location = positionCode(label, floor);
    return true;
}

QString TPosizionaPallet::palletSql() {
    // This predicate is shared by the three subqueries: parcels on this pallet that have not gone
    // out.
    const char* const onPallet = "B.PALLET = A.CODICE AND COALESCE(B.USCITO, 0) = 0";
    // COLLI_APP counts parcels in a set-aside list that have no DETTPKLIST link yet. FIRST 1 with
    // ORDER BY CODICE picks the lowest code when several pallets share a label, and COALESCE makes
    // a null ENTRATO or USCITO read as 0.
    return QStringLiteral("SELECT FIRST 1 A.CODICE, A.CODICEDEPOSITANTE, A.POSIZIONE, COALESCE(A.ENTRATO, 0) "
                          "AS ENTRATO, "
                          "COALESCE(A.USCITO, 0) AS USCITO, A.TIPOREFERENZA, "
                          "(SELECT COUNT(*) FROM DETTCOLL B WHERE %1) AS COLLI_PRES, "
                          "(SELECT COUNT(*) FROM DETTCOLL B WHERE %1 AND B.IDLISTAAPPARTAGGIO IS NOT NULL "
                          "AND NOT EXISTS (SELECT 1 FROM DETTPKLIST C WHERE C.CODICECOLLO = B.CODICECOLLO)) "
                          "AS COLLI_APP, "
                          "(SELECT COUNT(DISTINCT B.PRODCOLLO) FROM DETTCOLL B WHERE %1) AS TOT_PRODOTTI "
                          "FROM PALLET A WHERE A.SEGNAPALLET = :SEGNAPALLET ORDER BY A.CODICE")
        .arg(QLatin1String(onPallet));
}

QString TPosizionaPallet::positionSql() {
    // Verifica compares TOT_PALLET with ESTENDIA; a null ESTENDIA reads as 0.
    return QStringLiteral(
        "SELECT A.CODICE, COALESCE(A.ATTIVA, 0) AS ATTIVA, COALESCE(A.ESTENDIA, 0) AS ESTENDIA, "
        "COALESCE(A.APPARTAGGIO, 0) AS APPARTAGGIO, "
        "(SELECT COUNT(*) FROM PALLET A1 WHERE A1.POSIZIONE = A.CODICE AND A1.ENTRATO = 1 "
        "AND COALESCE(A1.USCITO, 0) = 0) AS TOT_PALLET "
        "FROM POSIZ A WHERE A.CODICE = :POSIZIONE");
}

QString TPosizionaPallet::updatePalletSql(bool referenceType) {
    // Example: with true the text becomes "SET POSIZIONE = :POSIZIONE, TIPOREFERENZA =
    // :TIPOREFERENZA, OP2 = :OP". The caller must bind :TIPOREFERENZA exactly when it asked for
    // it.
    return QStringLiteral("UPDATE PALLET SET POSIZIONE = :POSIZIONE, %1OP2 = :OP WHERE CODICE = :CODICE")
        .arg(referenceType ? QStringLiteral("TIPOREFERENZA = :TIPOREFERENZA, ") : QString());
}

QString TPosizionaPallet::movementSql() {
    // The movement code comes from a generator inside the SQL, and one :OP value fills both OP1
    // and OP2.
    return QStringLiteral("INSERT INTO MOVPAL (CODICE, CAUSALE, DATA, DEPOSITANTE, CODICEPALLET, POSIZIONE, "
                          "OP1, OP2) VALUES (GEN_ID(CODICEMOVPALCOUNTER, 1), 'POS', :DATA, :DEPOSITANTE, "
                          ":CODICEPALLET, :POSIZIONE, :OP, :OP)");
}

bool TPosizionaPallet::Verifica() {
    const QString& label = m_request.palletLabel;
    const QString& location = m_request.location;
    if (label.isEmpty())
        throw OperationError(QStringLiteral("Specificare il pallet"));
    if (location.isEmpty())
        throw OperationError(QStringLiteral("Specificare l'ubicazione pallet"));
    // Both must run before the warehouse transaction is used below.
    readDepositor();
    openWarehouse();

    qint64 setAside = 0;
    {
        fb::Statement pallet(transaction(Db::Warehouse), palletSql().toStdString());
        pallet.set("SEGNAPALLET", label);
        pallet.execute();
        if (!pallet.fetch())
            throw OperationError(QStringLiteral("Il pallet \"%1\" non è codificato").arg(label));
        const QString owner = pallet.text("CODICEDEPOSITANTE");
        if (owner != depositor())
            throw OperationError(
                QStringLiteral(
                    "Il pallet \"%1\" è del depositante \"%2\" mentre il depositante corrente è \"%3\"")
                    .arg(label, owner, depositor()));
        if (pallet.integer("ENTRATO") == 0)
            throw OperationError(QStringLiteral("Il pallet \"%1\" non è ancora entrato").arg(label));
        if (pallet.integer("USCITO") == 1)
            throw OperationError(QStringLiteral("Il pallet \"%1\" è già uscito").arg(label));
        // The stored POSIZIONE is compared with the location as given, after any normalisation.
        if (m_request.checkSamePosition && pallet.text("POSIZIONE") == location)
            throw OperationError(
                QStringLiteral("La posizione \"%1\" è già occupata dal pallet \"%2\"").arg(location, label));
        m_palletCode = pallet.integer("CODICE");
        setAside = pallet.integer("COLLI_APP");
        // The reference type is cleared so a repeated Verifica does not keep an earlier value. A
        // type is chosen only when the pallet has none. Fewer than two distinct products, zero
        // included, gives MONO.
        m_referenceType.clear();
        if (pallet.text("TIPOREFERENZA").trimmed().isEmpty())
            m_referenceType =
                pallet.integer("TOT_PRODOTTI") < 2 ? QStringLiteral("MONO") : QStringLiteral("MULTI");
    }

    fb::Statement position(transaction(Db::Warehouse), positionSql().toStdString());
    position.set("POSIZIONE", location);
    position.execute();
    if (!position.fetch())
        throw OperationError(QStringLiteral("La posizione \"%1\" non è codificata").arg(location));
    if (position.integer("ATTIVA") == 0)
        throw OperationError(QStringLiteral("La posizione \"%1\" non è attiva").arg(location));
    // The set-aside rule holds both ways: a pallet with set-aside parcels needs such a position,
    // and one without them must not use one.
    const bool setAsidePosition = position.integer("APPARTAGGIO") == 1;
    if (setAside > 0 && !setAsidePosition)
        throw OperationError(
            QStringLiteral("Il pallet \"%1\" contiene dei colli appartati, mentre la \"%2\" non è "
                           "dedicata agli appartaggi")
                .arg(label, location));
    if (setAside == 0 && setAsidePosition)
        throw OperationError(
            QStringLiteral("Il pallet \"%1\" non contiene colli appartati, mentre la \"%2\" è "
                           "dedicata agli appartaggi")
                .arg(label, location));
    // Example: ESTENDIA 2 with two entered pallets standing there refuses the move. An ESTENDIA of
    // 0 refuses every pallet.
    if (position.integer("TOT_PALLET") >= position.integer("ESTENDIA"))
        throw OperationError(QStringLiteral("La posizione \"%1\" è già occupata").arg(location));
    return true;
}

bool TPosizionaPallet::ChiediConferma() {
    return interaction().ask(
        QStringLiteral("Effettuare il posizionamento del pallet \"%1\" sulla posizione \"%2\"?")
            .arg(m_request.palletLabel, m_request.location));
}

bool TPosizionaPallet::Esegui() {
    const QString& label = m_request.palletLabel;
    write(QStringLiteral("Errore durante il posizionamento del pallet \"%1\":").arg(label), [&] {
        try {
            // The SQL is chosen by whether a type is to be set. This keeps the :TIPOREFERENZA
            // placeholder and its binding in step.
            fb::Statement& update = prepare(Db::Warehouse, updatePalletSql(!m_referenceType.isEmpty()));
            update.set("POSIZIONE", m_request.location).set("OP", operatorCode()).set("CODICE", m_palletCode);
            if (!m_referenceType.isEmpty())
                update.set("TIPOREFERENZA", m_referenceType);
            update.execute();
        } catch (const fb::Error& e) {
            failOnDatabaseError(QStringLiteral("Errore durante l'assegnazione della nuova posizione al pallet \"%1\":")
                     .arg(label),
                 e);
        }
        try {
            fb::Statement& movement = prepare(Db::Warehouse, movementSql());
            // Only the date part of the clock is stored in DATA.
            movement.set("DATA", dataModule().clock().now().date())
                .set("DEPOSITANTE", depositor())
                .set("CODICEPALLET", m_palletCode)
                .set("POSIZIONE", m_request.location)
                .set("OP", operatorCode());
            movement.execute();
        } catch (const fb::Error& e) {
            failOnDatabaseError(QStringLiteral("Impossibile storicizzare il movimento di posizionamento del pallet \"%1\":")
                     .arg(label),
                 e);
        }
    });
    return true;
}

} // namespace corvelane
