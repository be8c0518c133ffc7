/*
 * Applies each history header in CORVELANE_RIT_REPLICA whose status is PRONTO_PER_CRM to its
 * shipment in CORVELANE, inside one distributed transaction that spans the main archive and the
 * dispenser archive. run() builds a Run, which takes one part of that transaction on each archive.
 * readyHeaders() lists the headers. start() fixes the run's timestamp and prepares every statement
 * from the tables' current columns. carryBack() then performs one header's steps in a fixed order.
 * Each step's failure is raised again under its own Italian heading, and the first failure of any
 * header rolls the whole run back and raises with that header's PROG_NR.
 */
#include "replica/RitornoReplica.h"

#include "frame/DbHelpers.h"
#include "frame/GeneratorSource.h"
#include "frame/ValueText.h"
#include "intake/SnapshotCorveLane.h"
#include "platform/db/DistributedTransaction.h"
#include "platform/db/Error.h"
#include "platform/db/Identifier.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "replica/PalletComposer.h"
#include "replica/PalletDeleter.h"

#include <QHash>
#include <QSet>

#include <stdexcept>

namespace corvelane {

namespace {

const QString kTitle = QStringLiteral("MODIFICA DATI ORDINE");

// Database errors supply their own text; any other exception's what() is read as UTF-8, which
// matches how fail() encodes it with toStdString().
QString errorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const fb::Error*>(&e))
        return db->text();
    return QString::fromUtf8(e.what());
}

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

// A history header whose shipment is gone: its own message, not a failed update.
struct ShipmentMissing : std::runtime_error {
    ShipmentMissing() : std::runtime_error("Record non trovato in archivio") {}
};

// Runs one step of a shipment; its failure is raised as `what`, a line break and the reason.
template <class Step> void step(const char* what, Step&& body) {
    // ShipmentMissing passes through unchanged, so the user sees "Record non trovato in archivio"
    // under the run's heading and not under the heading of the step that found it; every other
    // exception becomes `what`, a line break and its own text.
    try {
        body();
    } catch (const ShipmentMissing&) {
        throw;
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(what) + QLatin1Char('\n') + errorText(e));
    }
}

QStringList columnsOf(fb::Attachment& database, fb::Transaction& transaction, const QString& table) {
    QStringList names;
    // A false result is reported as a missing table, and the run stops before any statement is
    // built.
    if (!columnNames(database, table, transaction, names))
        fail(QStringLiteral("Tabella %1 non trovata").arg(table));
    return names;
}

} // namespace

QString TVariazioneList::notes() const {
    const QString end = QStringLiteral("\r\n");
    QString text;
    for (const TVariazione& change : m_items)
        text += QStringLiteral("%1 DA \"%2\" A \"%3\"").arg(change.column, change.oldValue, change.newValue) +
                end;
    // With no changes the text holds only the final line, with no blank line before it.
    if (!m_items.empty())
        text += end;
    return text + QStringLiteral("Sostituzione integrale dettaglio") + end;
}

// The statements and helpers of one run, prepared once and used for every header.
class TRitornoReplicaComponent::Run {
public:
    // The members must be initialised in this order. m_transaction has to exist before m_mainPart
    // and m_dispenserPart take their parts of it, and the deleter and the snapshot are built on
    // those parts. The composer reads through the main part and writes through the dispenser part,
    // so pallet writes join the same two-phase transaction.
    Run(fb::Attachment& main, fb::Attachment& dispenser, const Settings& settings, const Clock& clock)
        : m_settings(settings), m_clock(clock), m_transaction({&main, &dispenser}),
          m_mainPart(m_transaction.on(main)), m_dispenserPart(m_transaction.on(dispenser)),
          m_generators(main), m_deleter(m_dispenserPart, settings.depositor),
          m_snapshot(main, m_mainPart, clock) {
        TPalletComposer::Settings pallets;
        pallets.company = settings.company;
        pallets.depositor = settings.depositor;
        pallets.cartonMarkPrefix = settings.cartonMarkPrefix;
        pallets.barcodeSource = settings.barcodeSource;
        pallets.userNumber = settings.userNumber;
        pallets.mainArchive = &main;
        pallets.readTransaction = &m_mainPart;
        pallets.dispenserArchive = &dispenser;
        pallets.writeTransaction = &m_dispenserPart;
        m_composer = std::make_unique<TPalletComposer>(pallets);
        // prepare() reaches the main archive through this pointer.
        m_database = &main;
    }

    fb::DistributedTransaction& transaction() { return m_transaction; }

    // Needs the transaction to be started, which run() does before it calls this method.
    std::vector<Header> readyHeaders() {
        std::vector<Header> headers;
        // In the order they were acquired: of two returns of one shipment the newer is applied
        // last and stays.
        fb::Statement ready(m_mainPart,
                            "SELECT ID_ACQUISIZIONE, ID, PROG_NR FROM CORVELANE_RIT_REPLICA "
                            "WHERE STATUS_ACQUISIZIONE = 'PRONTO_PER_CRM' ORDER BY ID_ACQUISIZIONE");
        ready.execute();
        while (ready.fetch())
            headers.push_back({ready.integer(0), ready.integer(1), ready.text(2)});
        return headers;
    }

    // Must run before carryBack(), because prepare() builds every statement that carryBack()
    // dereferences. m_at becomes DATAORA_PASS_A_CRM for every header, and the snapshot uses the
    // same single timestamp.
    void start(const QDateTime& at) {
        m_at = at;
        m_snapshot.setTimestamp(at);
        m_snapshot.setUser(m_settings.userNumber);
        m_snapshot.setNumberSource(&m_generators);
        prepare();
    }

    // The order of the steps is fixed. The master comes first, because it yields the change list,
    // the contact fields and the PROG_NR that later steps use. Cartons are deleted before they are
    // copied back. The extra case is created before the activity that refers to it. Pallets are
    // removed by PROG_NR and then composed again from the newly copied cartons. The header's
    // status and the snapshot come last.
    void carryBack(const Header& header) {
        TVariazioneList changes;
        QString refPerson, phone, mail, progNr;
        step("Errore durante l'aggiornamento master pratica",
             [&] { updateMaster(header, changes, refPerson, phone, mail, progNr); });
        step("Errore durante l'aggiornamento detail pratica (azzeramento per sostituzione)", [&] {
            m_deleteCartons->set("ID", header.shipmentId);
            m_deleteCartons->execute();
        });
        step("Errore durante l'aggiornamento detail pratica (ribaltamento dopo azzeramento)", [&] {
            m_copyCartons->set("ID", header.shipmentId).set("H", header.id);
            m_copyCartons->execute();
        });
        qint64 extra = 0;
        step("Errore durante la creazione pratica extra di aggiornamento", [&] {
            extra = m_generators.next(QStringLiteral("ID_PRATICHE_EXTRA_COUNTER"));
            m_insertExtra->set("ID", extra)
                .set("PRATICA", header.shipmentId)
                .set("REFERENTE", refPerson)
                .set("TELREF", phone)
                .set("MAILREF", mail)
                .set("OPERATORE", m_settings.userNumber);
            m_insertExtra->execute();
        });
        step("Errore durante la creazione attività di aggiornamento", [&] { addActivity(extra, changes); });
        step("Errore durante l'aggiornamento pallet (azzeramento per sostituzione)",
             [&] { m_deleter.deleteShipment(progNr); });
        // The composer is shared by all headers of the run, so the previous header's pallets and
        // messages are cleared first.
        m_composer->clear();
        m_composer->clearMessages();
        step("Errore durante l'aggiornamento pallet (ribaltamento dopo azzeramento)",
             [&] { m_composer->composeShipment(header.shipmentId); });
        // write() reports failure by its result rather than by an exception, so its messages are
        // joined into the raised text here; when no pallet was composed, write() is not called.
        if (m_composer->count() > 0 && !m_composer->write())
            fail(QStringLiteral("Errore durante l'aggiornamento pallet (ribaltamento dopo azzeramento)\n") +
                 m_composer->messages().join(QLatin1Char('\n')));
        step("Errore durante l'aggiornamento status acquisizione", [&] {
            m_passed->set("AT", m_at).set("H", header.id);
            m_passed->execute();
        });
        step("Errore durante la registrazione dello snapshot",
             [&] { m_snapshot.Snapshot(header.shipmentId, SnapshotKind::DaReplica); });
    }

private:
    // The statements are built from the columns the tables have at run time, so a column present
    // in both CORVELANE and its history table is carried back as well. Each such column gets its
    // own flag parameter. For example, with taken columns NAME and CITY the SET list is
    // STATUS_PRATICA = 'RITORNATA DA REPLICA', NAME = IIF(:C0 = 1, (SELECT H.NAME ...), NAME),
    // CITY = IIF(:C1 = 1, ...). A flag of 0 leaves that column at its current value.
    void prepare() {
        fb::Attachment& main = *m_database;
        const QStringList shipment = columnsOf(main, m_mainPart, QStringLiteral("CORVELANE"));
        const QStringList cartons = columnsOf(main, m_mainPart, QStringLiteral("CORVELANE_COLLI"));
        const QStringList history = columnsOf(main, m_mainPart, QStringLiteral("CORVELANE_RIT_REPLICA"));
        const QStringList historyCartons =
            columnsOf(main, m_mainPart, QStringLiteral("CORVELANE_COLLI_RIT_REPLICA"));
        const QSet<QString> inHistory(history.begin(), history.end());
        const QSet<QString> inHistoryCartons(historyCartons.begin(), historyCartons.end());
        // The keys stay, the status is the return's own; a master column without a history
        // column keeps its value.
        const QSet<QString> fixed = {QStringLiteral("ID"), QStringLiteral("CORVELANE_NAME"),
                                     QStringLiteral("PROG_NR"), QStringLiteral("STATUS_PRATICA")};

        QStringList sets{QStringLiteral("STATUS_PRATICA = '%1'").arg(QLatin1String(kReturned))};
        m_taken.clear();
        for (const QString& column : shipment) {
            // Besides the fixed columns and those the history lacks, the first column of CORVELANE
            // is never overwritten.
            if (fixed.contains(column) || !inHistory.contains(column) || column == shipment.first())
                continue;
            const QString name = fb::storedIdentifier(column);
            // The flag number equals the column's index in m_taken, and updateMaster() binds C{i}
            // for m_taken[i] on that basis.
            const QString flag = QStringLiteral("C%1").arg(m_taken.size());
            sets << QStringLiteral("%1 = IIF(:%2 = 1, (SELECT H.%1 FROM CORVELANE_RIT_REPLICA H "
                                   "WHERE H.ID_ACQUISIZIONE = :H), %1)")
                        .arg(name, flag);
            m_taken << column;
        }
        m_update = std::make_unique<fb::Statement>(m_mainPart,
                                                   QStringLiteral("UPDATE CORVELANE SET %1 WHERE ID = :ID")
                                                       .arg(sets.join(QStringLiteral(",\n")))
                                                       .toStdString());
        // A shipment that is deleted or cancelled is not found, and updateMaster() turns that into
        // ShipmentMissing.
        m_readShipment = std::make_unique<fb::Statement>(
            m_mainPart,
            "SELECT * FROM CORVELANE WHERE ID = :ID AND STATUS_ELIMINAZ IS DISTINCT FROM 'ELIMINATA' "
            "AND STATUS_PRATICA IS DISTINCT FROM 'ANNULLATA'");
        m_readHistory = std::make_unique<fb::Statement>(
            m_mainPart, "SELECT * FROM CORVELANE_RIT_REPLICA WHERE ID_ACQUISIZIONE = :H");
        m_shipmentText = std::make_unique<ValueText>(*m_readShipment);
        m_historyText = std::make_unique<ValueText>(*m_readHistory);
        m_shipmentColumn.clear();
        // These maps let updateMaster() read columns by name from the results of SELECT *.
        for (int i = 0; i < m_readShipment->columnCount(); ++i)
            m_shipmentColumn.insert(m_readShipment->columnName(i), i);
        m_historyColumn.clear();
        for (int i = 0; i < m_readHistory->columnCount(); ++i)
            m_historyColumn.insert(m_readHistory->columnName(i), i);

        // The cartons are replaced in full: the first column is the shipment, every other one
        // takes the history column of its name, or nothing when the history has none.
        QStringList targets, sources;
        for (const QString& column : cartons) {
            const QString name = fb::storedIdentifier(column);
            targets << name;
            // The first carton column is filled from the :ID parameter, which is the same column
            // the DELETE below keys on.
            if (column == cartons.first())
                sources << QStringLiteral("CAST(:ID AS INTEGER)");
            else if (inHistoryCartons.contains(column))
                sources << QStringLiteral("H.") + name;
            else
                sources << QStringLiteral("NULL");
        }
        // The delete keys on the first column of CORVELANE_COLLI, the column the copy fills with
        // the shipment ID, so it removes the same set of rows that the copy rebuilds.
        m_deleteCartons = std::make_unique<fb::Statement>(
            m_mainPart, QStringLiteral("DELETE FROM CORVELANE_COLLI WHERE %1 = :ID")
                            .arg(fb::storedIdentifier(cartons.first()))
                            .toStdString());
        // Only history cartons of both this header and this shipment are copied, in PROGRESSIVO
        // order; columns the history lacks are inserted as NULL.
        m_copyCartons = std::make_unique<fb::Statement>(
            m_mainPart,
            QStringLiteral("INSERT INTO CORVELANE_COLLI (%1)\nSELECT %2 FROM CORVELANE_COLLI_RIT_REPLICA H "
                           "WHERE H.ID_TESTATA = :H AND H.ID_PRATICA = :ID ORDER BY H.PROGRESSIVO")
                .arg(targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")))
                .toStdString());
        m_insertExtra = std::make_unique<fb::Statement>(
            m_mainPart,
            "INSERT INTO PRATICHE_EXTRA (ID, ID_PRATICACORVELANE, TITOLO, REFERENTE, TELREF, MAILREF, "
            "OPERATORE) VALUES (:ID, :PRATICA, 'MODIFICA DATI ORDINE', :REFERENTE, :TELREF, :MAILREF, "
            ":OPERATORE)");
        // Counts the CONTATT rows of the extra case, to choose between APERTURA and CONTINUATO.
        m_countContacts = std::make_unique<fb::Statement>(
            m_mainPart, "SELECT COUNT(*) FROM CONTATT WHERE PRATICA = :PRATICA");
        m_insertContact = std::make_unique<fb::Statement>(
            m_mainPart,
            "INSERT INTO CONTATT (CODICE, DATACONTATTO, ORACONTATTO, OPERATORE, DESTINATARIO, "
            "CLASSIFICAZIONECONTATTO, AZIONE, TITOLO, PRATICA, OP1, OP2, CODICEDESTPERRAGG, INIZIOCONTATTO, "
            "FINECONTATTO, CHECK1, CHECK2, DATO1, DATO2, NOTE) VALUES (:CODICE, :DATA, :ORA, :UTENTE, "
            ":UTENTE, "
            "'MD ORD', 'RVD', 'MODIFICA DATI ORDINE', :PRATICA, :OP, :OP, :OP, :ADESSO, :ADESSO, 0, 0, "
            ":FASE, "
            "'VISIBILE', :NOTE)");
        // Marks the header as passed, with the run's timestamp bound to :AT.
        m_passed = std::make_unique<fb::Statement>(
            m_mainPart, "UPDATE CORVELANE_RIT_REPLICA SET STATUS_ACQUISIZIONE = 'PASSATO_A_CRM', "
                        "DATAORA_PASS_A_CRM = :AT WHERE ID_ACQUISIZIONE = :H");
    }

    // Raises ShipmentMissing when shipmentId is 0, when the shipment is deleted or cancelled, or
    // when the history row is gone, and closes any cursor it opened first. The contact fields and
    // PROG_NR are read from the shipment before the update runs.
    void updateMaster(const Header& header, TVariazioneList& changes, QString& refPerson, QString& phone,
                      QString& mail, QString& progNr) {
        // The header's shipment by the ID the acquisition linked it to: a Shipment No alone
        // names a shipment only within its file.
        m_readShipment->set("ID", header.shipmentId);
        m_readShipment->execute();
        if (header.shipmentId == 0 || !m_readShipment->fetch()) {
            m_readShipment->closeCursor();
            throw ShipmentMissing();
        }
        m_readHistory->set("H", header.id);
        m_readHistory->execute();
        if (!m_readHistory->fetch()) {
            m_readShipment->closeCursor();
            m_readHistory->closeCursor();
            throw ShipmentMissing();
        }
        const auto shipmentValue = [&](const char* column) {
            return (*m_shipmentText)(m_shipmentColumn.value(QString::fromLatin1(column)));
        };
        refPerson = shipmentValue("REF_PERSON");
        phone = shipmentValue("PHONE");
        mail = shipmentValue("E_MAIL");
        progNr = shipmentValue("PROG_NR");
        for (int i = 0; i < m_taken.size(); ++i) {
            const QString& column = m_taken[i];
            const QString current = (*m_shipmentText)(m_shipmentColumn.value(column));
            const QString returned = (*m_historyText)(m_historyColumn.value(column));
            // An empty returned value never overwrites a current one. For example, current "ROMA"
            // with returned "" gives flag 0 and no change; returned "MILANO" gives flag 1 and a
            // change from ROMA to MILANO. The comparison is made on the text form of both values.
            const bool change = !returned.isEmpty() && returned != current;
            m_update->set(QStringLiteral("C%1").arg(i).toStdString(), change ? 1 : 0);
            if (change)
                changes.add({column, current, returned});
        }
        // Both cursors are closed before the UPDATE runs on the same tables in the same
        // transaction part.
        m_readShipment->closeCursor();
        m_readHistory->closeCursor();
        // :H feeds every IIF subquery, and :ID selects the shipment row to update.
        m_update->set("H", header.id).set("ID", header.shipmentId);
        m_update->execute();
    }

    void addActivity(qint64 extra, const TVariazioneList& changes) {
        m_countContacts->set("PRATICA", extra);
        // The phase is APERTURA only while the extra case has no contact rows yet.
        const QString phase =
            m_countContacts->scalarInt() == 0 ? QStringLiteral("APERTURA") : QStringLiteral("CONTINUATO");
        QDateTime now = m_clock.now();
        // Sub-second parts are dropped, so DATA, ORA and ADESSO all come from one whole-second
        // time; ORA keeps only hours and minutes.
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        m_insertContact->set("CODICE", m_generators.next(QStringLiteral("CODICECONTATTCOUNTER")))
            .set("DATA", now.date())
            .set("ORA", now.toString(QStringLiteral("hh:mm")))
            .set("UTENTE", m_settings.userName)
            .set("PRATICA", extra)
            .set("OP", m_settings.userNumber)
            .set("ADESSO", now)
            .set("FASE", phase)
            .set("NOTE", changes.notes());
        m_insertContact->execute();
    }

    const Settings& m_settings;
    const Clock& m_clock;
    fb::DistributedTransaction m_transaction;
    fb::Transaction& m_mainPart;
    fb::Transaction& m_dispenserPart;
    GeneratorSource m_generators;
    TPalletDeleter m_deleter;
    TSnapshotCorveLaneComponent m_snapshot;
    std::unique_ptr<TPalletComposer> m_composer;
    fb::Attachment* m_database = nullptr;
    QDateTime m_at;

    QStringList m_taken; // the master columns the history may change, by flag number
    QHash<QString, int> m_shipmentColumn, m_historyColumn;
    std::unique_ptr<fb::Statement> m_readShipment, m_readHistory, m_update, m_deleteCartons, m_copyCartons,
        m_insertExtra, m_countContacts, m_insertContact, m_passed;
    std::unique_ptr<ValueText> m_shipmentText, m_historyText;
};

TRitornoReplicaComponent::TRitornoReplicaComponent(fb::Attachment& mainArchive, fb::Attachment& dispenser,
                                                   Settings settings, const Clock& clock)
    : m_main(mainArchive), m_dispenser(dispenser), m_settings(std::move(settings)), m_clock(clock) {}

TRitornoReplicaComponent::~TRitornoReplicaComponent() = default;

// The headers are read inside the started transaction; when none is ready, the transaction is
// rolled back and 0 is returned without preparing any statement.
int TRitornoReplicaComponent::run() {
    Run run(m_main, m_dispenser, m_settings, m_clock);
    fb::DistributedTransaction& transaction = run.transaction();
    transaction.start();
    const std::vector<Header> headers = run.readyHeaders();
    if (headers.empty()) {
        transaction.rollback();
        return 0;
    }
    run.start(m_clock.now());
    for (const Header& header : headers) {
        try {
            run.carryBack(header);
        } catch (const std::exception& e) {
            // This rollback covers every header already carried back in this run, not only the
            // header that failed.
            transaction.rollback();
            fail(QStringLiteral("Pratica Shipment No [03] %1:\n").arg(header.progNr) + errorText(e));
        }
    }
    // Both archives together, in two phases: a dispenser archive that cannot commit leaves
    // the main archive as it was, and the history headers ready for the next run.
    try {
        // A failed commit is rolled back only while the transaction is still active, and the
        // original exception then propagates unchanged.
        transaction.commit();
    } catch (...) {
        if (transaction.isActive())
            transaction.rollback();
        throw;
    }
    return int(headers.size());
}

} // namespace corvelane
