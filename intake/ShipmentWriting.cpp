/*
 * Writes the shipments of a prepared file into the archive within the caller's transaction. run()
 * claims the file number, builds the statements once, then reads the integrated file line by line.
 * A line whose Shipment No matches an earlier one adds cartons to that shipment; otherwise
 * createShipment() makes the consignee client, an optional invoice holder, the CORVELANE row and
 * an optional contact. Each run of consecutive lines of one shipment is written under a reused
 * savepoint, so fail() can roll back the current run and delete what earlier runs wrote.
 * Snapshots, order rows and the summary memo lines follow the last line.
 */
#include "intake/ShipmentWriting.h"

#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/GeneratorSource.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "intake/AcquisitionRequest.h"
#include "intake/AnalysisFindings.h"
#include "intake/ConsigneeClients.h"
#include "intake/PreparedFile.h"
#include "intake/ShipmentFileReader.h"
#include "intake/SnapshotCorveLane.h"
#include "intake/WritingStage.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvelane {

namespace {

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

std::optional<QString> orNull(const QString& text) {
    // An empty text binds NULL rather than an empty string.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString sevenDigits(qint64 value) {
    // Zero-padded on the left to seven characters, for example 42 as "0000042".
    return padLeft(QString::number(value), 7, QLatin1Char('0'));
}

// An insert of the fixed columns and one parameter per field column of the level.
std::string fieldInsert(const char* table, const std::string& fixedColumns, const std::string& fixedValues,
                        FieldLevel level, std::vector<std::string>& parameters) {
    std::string columns = fixedColumns;
    std::string values = fixedValues;
    // The parameter names are indexed by field position, with Count + 1 entries so every position
    // fits. Fields of another level leave an empty name there, and every column name doubles as
    // its parameter name.
    parameters.assign(ShipmentFields::Count + 1, std::string());
    for (const ShipmentField& field : ShipmentFields::all()) {
        if (field.level != level)
            continue;
        columns += std::string(", ") + field.column;
        values += std::string(", :") + field.column;
        parameters[size_t(field.position)] = field.column;
    }
    return std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (" + values + ")";
}

// The N identical cartons of a line in one statement, numbered on from PRIMO. The inputs take
// the types of the columns they fill.
std::string identicalCartons() {
    // The block repeats one insert QUANTI times with PROGRESSIVO from PRIMO on: PRIMO 4 and QUANTI
    // 3 write 4, 5 and 6, and QUANTI 0 writes nothing. The detail parameters carry the column
    // names, as in the single-carton insert, so the same bindings serve both.
    std::string inputs = "ID_PRATICA TYPE OF COLUMN CORVELANE_COLLI.ID_PRATICA = :ID_PRATICA, "
                         "PRIMO INTEGER = :PRIMO, QUANTI INTEGER = :QUANTI";
    std::string columns = "ID_PRATICA, PROGRESSIVO";
    std::string values = ":ID_PRATICA, :PRIMO + :I";
    for (const ShipmentField& field : ShipmentFields::all()) {
        if (field.level != FieldLevel::Detail)
            continue;
        const std::string column = field.column;
        inputs += ", " + column + " TYPE OF COLUMN CORVELANE_COLLI." + column + " = :" + column;
        columns += ", " + column;
        values += ", :" + column;
    }
    return "EXECUTE BLOCK (" + inputs +
           ") AS DECLARE I INTEGER = 0; BEGIN WHILE (I < QUANTI) DO BEGIN INSERT INTO CORVELANE_COLLI (" +
           columns + ") VALUES (" + values + "); I = I + 1; END END";
}

} // namespace

ShipmentWriting::ShipmentWriting(const WritingInput& input, Options options)
    : m_request(input.request), m_file(input.file), m_findings(input.findings), m_options(std::move(options)),
      m_ui(input.ui), m_archive(input.request.dataModule->context().IBDatabase1()),
      m_transaction(input.transaction) {}

ShipmentWriting::~ShipmentWriting() = default;

void ShipmentWriting::memo(const QString& line) {
    m_ui.memo(line);
}

void ShipmentWriting::showProgress(qint64 done, qint64 total) {
    // The percentage is rounded and capped at 100, so 1 of 3 shows 33; a total of zero shows 100.
    // The interface is called only when the shown value changes.
    const int percent =
        total > 0 ? int(std::min<qint64>(100, std::llround(double(done) * 100.0 / double(total)))) : 100;
    if (percent != m_shownPercent)
        m_ui.progress(m_shownPercent = percent);
}

void ShipmentWriting::prepare() {
    TTabXForm& tabx = m_request.dataModule->context();
    m_userNumber = tabx.GetNumUser();
    m_userName = tabx.GetNomeUser();
    // The contact title is the chosen file's name, cut to 50 characters.
    m_contactTitle = QFileInfo(m_file.chosenFile).fileName().left(50);

    m_generators = std::make_unique<GeneratorSource>(m_archive);
    // Warehouse numbers exist only with the delivery-note explosion and a connected warehouse;
    // without them, addCartons refuses the explosion.
    if (m_file.depositor.albaranExplosion() && m_file.warehouse && m_file.warehouse->isConnected())
        m_warehouseGenerators = std::make_unique<GeneratorSource>(*m_file.warehouse);
    m_clients = std::make_unique<ConsigneeClients>(m_transaction, *m_generators);
    m_snapshots = std::make_unique<TSnapshotCorveLaneComponent>(m_archive, m_transaction,
                                                                m_request.dataModule->clock());
    // Every snapshot of this acquisition carries the same start time and user.
    m_snapshots->setTimestamp(m_options.startedAt);
    m_snapshots->setUser(m_userNumber);
    m_snapshots->setNumberSource(m_generators.get());

    // The statements are prepared once here and rebound for each line.
    m_insertShipment = std::make_unique<fb::Statement>(
        m_transaction,
        fieldInsert("CORVELANE", "ID, DEFINIZIONEINIZIALE, CODICECLIENTE, TIPOINCASSO, CODICEINTESTATARIO",
                    ":ID, 'LIBERA', :CODICECLIENTE, :TIPOINCASSO, :CODICEINTESTATARIO", FieldLevel::Master,
                    m_masterParameters));
    m_insertCarton = std::make_unique<fb::Statement>(
        m_transaction, fieldInsert("CORVELANE_COLLI", "ID_PRATICA, PROGRESSIVO", ":ID_PRATICA, :PROGRESSIVO",
                                   FieldLevel::Detail, m_detailParameters));
    m_insertCartons = std::make_unique<fb::Statement>(m_transaction, identicalCartons());
    // The shipment's savepoint, set and released thousands of times in a file.
    m_setSavepoint = std::make_unique<fb::Statement>(m_transaction, "SAVEPOINT CORVELANE_SPEDIZIONE");
    m_releaseSavepoint =
        std::make_unique<fb::Statement>(m_transaction, "RELEASE SAVEPOINT CORVELANE_SPEDIZIONE");
    m_rollbackToSavepoint =
        std::make_unique<fb::Statement>(m_transaction, "ROLLBACK TO SAVEPOINT CORVELANE_SPEDIZIONE");

    if (m_request.generateContacts) {
        m_insertContact = std::make_unique<fb::Statement>(
            m_transaction,
            "INSERT INTO CONTATT (CODICE, LINEA, DATACONTATTO, ORACONTATTO, OPERATORE, DESTINATARIO, CLIFOR, "
            "CODICECLIFOR, CLASSIFICAZIONECONTATTO, TITOLO, PRATICA, OP1, OP2, RAGSOC, CODICEDESTPERRAGG, "
            "COLORE, INIZIOCONTATTO, FINECONTATTO) VALUES (:CODICE, :LINEA, :DATACONTATTO, :ORACONTATTO, "
            ":OPERATORE, :OPERATORE, 'C', :CODICECLIFOR, :CLASSIFICAZIONECONTATTO, :TITOLO, :PRATICA, "
            ":OPERATORE_N, "
            ":OPERATORE_N, :RAGSOC, :OPERATORE_N, :COLORE, :INIZIO, :INIZIO)");
        // With no matching contact line, the colour keeps whatever value it already had.
        fb::Statement colour(m_transaction, "SELECT FIRST 1 COLORE FROM LINCON WHERE CODICE = :CODICE");
        colour.set("CODICE", m_file.contactLine);
        colour.execute();
        if (colour.fetch())
            m_contactColour = colour.optInteger(0);
        colour.closeCursor();
        // The columns shared by every contact are bound once; insertContact binds only those of
        // each shipment.
        m_insertContact->set("LINEA", orNull(m_file.contactLine))
            .set("OPERATORE", m_userName)
            .set("OPERATORE_N", m_userNumber)
            .set("CLASSIFICAZIONECONTATTO", orNull(m_file.contactClassification))
            .set("TITOLO", orNull(m_contactTitle))
            .set("COLORE", m_contactColour);
    }
}

void ShipmentWriting::claimFileNumber() {
    // The key refuses a second program that acquires the same file at the same moment, while
    // the first one writes (a lock conflict) or once it has committed (a duplicate key): its
    // analysis could not yet see the shipments of the first.
    fb::Statement claim(m_transaction, "INSERT INTO CORVELANE_FILE (CORVELANE_NAME) VALUES (:CORVELANE_NAME)");
    claim.set("CORVELANE_NAME", withAcuteAccents(m_findings.fileNumber));
    try {
        claim.execute();
    } catch (const fb::Error& e) {
        // Other database errors propagate unchanged; only these two become a message about the
        // file being acquired elsewhere.
        if (e.category() != fb::ErrorCategory::Constraint && e.category() != fb::ErrorCategory::LockConflict)
            throw;
        throw std::runtime_error(QStringLiteral("Il file con File Number [01] \"%1\" è già stato acquisito o è in "
                                                "acquisizione da un altro programma")
                                     .arg(m_findings.fileNumber)
                                     .toStdString());
    }
}

void ShipmentWriting::run() {
    // The claim comes first, so a second acquisition of the same file fails before it writes
    // anything else.
    claimFileNumber();
    prepare();
    ShipmentFileReader reader(m_file.integratedFile);
    if (!reader.open(m_file.skipFirstLine))
        throw std::runtime_error(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                                     .arg(m_file.integratedFile, reader.errorString())
                                     .toStdString());
    // The lines are counted in a separate pass, used only for the progress percentage.
    const qint64 total = ShipmentFileReader::countLines(m_file.integratedFile, m_file.skipFirstLine);

    LineRules rules;
    rules.depositor = &m_file.depositor;
    rules.importChecksDisabled = m_file.importChecksDisabled;
    rules.addressErrorsNonBlocking = m_request.addressErrorsNonBlocking;
    rules.cashCollectionType = m_request.cashCollectionType;
    rules.codCollectionType = m_request.codCollectionType;
    rules.postcodes = m_file.postcodes.get();
    // The lines take the consolidated cartons one by one from a copy of their own.
    std::optional<Post2020Figures> post2020 = m_findings.post2020;
    rules.post2020 = post2020 ? &*post2020 : nullptr;
    AcquisitionLine line(rules);
    const AcquisitionLine::Memo lineMemo = [this](const QString& text) { memo(text); };

    m_ui.progress(0);
    while (reader.next()) {
        showProgress(reader.linesRead(), total);
        if (m_options.beforeLine)
            m_options.beforeLine(reader.row());
        line.read(reader, lineMemo);
        // addOrders later finds the file's shipments by the file number of the last line read.
        m_lastFileNumber = line.text(ShipmentFields::FileNumber);
        if (line.provinceFilled())
            ++m_summary.provincesFilled;
        writeLine(line);
    }
    // A non-empty error string after the loop means reading stopped on an error rather than at the
    // end of the file.
    if (!reader.errorString().isEmpty())
        throw std::runtime_error(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                                     .arg(m_file.integratedFile, reader.errorString())
                                     .toStdString());
    // The last run's savepoint is released before the snapshots open savepoints of their own.
    endRun();

    // Every shipment is frozen once all its lines are in, wherever they stood in the file.
    takeSnapshots();
    addOrders();
    for (const QString& summaryLine : m_summary.lines())
        memo(summaryLine);
}

void ShipmentWriting::writeLine(const AcquisitionLine& line) {
    // The line's cartons are counted as pending first, so each failure path can add what was not
    // written to the failed total.
    m_pendingCartons = line.cartons();
    std::size_t index = kNoShipment;
    // With the import checks disabled every line is a shipment of its own.
    if (!m_file.importChecksDisabled)
        if (const auto number = line.shipmentNo())
            if (const auto found = m_byNumber.find(*number); found != m_byNumber.end())
                index = found->second;

    // Once a shipment has been discarded, its later lines are dropped too, with their cartons
    // counted as failed.
    if (index != kNoShipment && !m_shipments[index].kept) {
        memo(QStringLiteral("Creazione colli non effettuata"));
        m_summary.cartonsFailed += m_pendingCartons;
        return;
    }
    if (index == kNoShipment) {
        index = createShipment(line);
        if (!m_shipments[index].kept) {
            memo(QStringLiteral("Creazione colli non effettuata"));
            m_summary.cartonsFailed += m_pendingCartons;
            return;
        }
    } else {
        // The same shipment keeps its open savepoint; lines of shipments A, A, B, A give runs 1,
        // 1, 2, 3.
        beginRun(index);
    }
    Shipment& shipment = m_shipments[index];
    shipment.lastRow = line.row();
    addCartons(shipment, line);
}

std::size_t ShipmentWriting::createShipment(const AcquisitionLine& line) {
    // A new shipment always opens a new run, so firstRun names the savepoint that holds its first
    // rows.
    beginRun(kNoShipment);
    Shipment created;
    created.id = m_generators->next(QStringLiteral("IDCORVELANECOUNTER"));
    created.firstRun = m_run;
    created.lastRow = line.row();
    m_shipments.push_back(created);
    const std::size_t index = m_shipments.size() - 1;
    m_runShipment = index;
    // The number is registered before anything is written, so the later lines of a shipment that
    // fails find it and are skipped.
    if (!m_file.importChecksDisabled)
        if (const auto number = line.shipmentNo())
            m_byNumber[*number] = index;
    Shipment& shipment = m_shipments[index];

    try {
        // On failure, fail() has already discarded the shipment; the index is returned with kept
        // false, and writeLine writes no cartons.
        shipment.consignee = consigneeClient(shipment, line);
    } catch (const std::exception& error) {
        ++m_summary.clientsFailed;
        fail(shipment, QStringLiteral("Riga %1: errore durante la creazione del cliente:"), error);
        return index;
    }

    // An invoice holder of its own, for operators that keep a client per shipment.
    const auto has = [&line](int position) { return !line.text(position).isEmpty(); };
    // The holder needs the option, a customer name, and at least one of address, postcode, city or
    // VAT number.
    if (m_options.clientPerShipment && has(AcquisitionLine::CustomerName) &&
        (has(AcquisitionLine::CustAddress) || has(AcquisitionLine::CustPostCode) ||
         has(AcquisitionLine::CustCity) || has(AcquisitionLine::CustVat))) {
        try {
            ClientRecord holder;
            holder.ragsoc = line.text(AcquisitionLine::CustomerName);
            holder.indirizzo = line.text(AcquisitionLine::CustAddress);
            holder.cap = line.text(AcquisitionLine::CustPostCode);
            holder.citta = line.text(AcquisitionLine::CustCity);
            holder.provincia = line.text(AcquisitionLine::CustProvince);
            holder.nazione = line.text(AcquisitionLine::CustCountry).left(32);
            holder.cf = line.text(AcquisitionLine::CustVat);
            const QString code = m_clients->create(holder);
            // The run and the holder flag let dropClient decide whether to delete the client and
            // which counter to lower.
            m_madeClients[code] = {m_run, true};
            shipment.invoiceHolder = code;
            ++m_summary.invoiceHoldersAcquired;
            m_clients->setInvoiceHolder(shipment.consignee, code);
        } catch (const std::exception& error) {
            ++m_summary.clientsFailed;
            fail(shipment, QStringLiteral("Riga %1: errore durante la creazione del cliente (intestatario):"),
                 error);
            return index;
        }
    }

    try {
        fb::Statement& insert = *m_insertShipment;
        // Each master field goes to the parameter named after its column.
        for (const ShipmentField& field : ShipmentFields::all())
            if (field.level == FieldLevel::Master)
                bindValue(insert, m_masterParameters[size_t(field.position)], line.value(field.position));
        insert.set("ID", shipment.id)
            .set("CODICECLIENTE", shipment.consignee)
            .set("TIPOINCASSO", line.collectionType())
            .set("CODICEINTESTATARIO", orNull(shipment.invoiceHolder));
        insert.execute();
    } catch (const std::exception& error) {
        fail(shipment, QStringLiteral("Riga %1: errore durante la creazione del record CorveLane:"), error);
        return index;
    }
    // counted records that shipmentsCreated includes this shipment, so discard lowers it only
    // then.
    shipment.counted = true;
    ++m_summary.shipmentsCreated;

    // A failed contact also discards the shipment, taking its CORVELANE row back with the
    // savepoint.
    if (m_insertContact) {
        try {
            insertContact(shipment, line);
        } catch (const std::exception& error) {
            ++m_summary.contactsFailed;
            fail(shipment, QStringLiteral("Riga %1: errore durante la creazione del contatto:"), error);
        }
    }
    return index;
}

// The consignee's client: an "IN_" client with the same name and address, or a new one
// (always a new one when every shipment gets its own).
QString ShipmentWriting::consigneeClient(Shipment&, const AcquisitionLine& line) {
    ClientRecord client;
    client.ragsoc = line.companyName();
    client.indirizzo = line.text(AcquisitionLine::Address);
    client.cap = line.text(AcquisitionLine::PostCode);
    client.citta = line.text(AcquisitionLine::City);
    client.provincia = line.province();
    // The e-mail, phone and country are cut to 50, 20 and 32 characters.
    client.email = line.text(ShipmentFields::EMail1).left(50);
    client.telefono1 = line.text(AcquisitionLine::Phone1).left(20);
    client.nazione = line.text(AcquisitionLine::Country).left(32);
    // A client found here is not recorded in m_madeClients, so discarding a shipment never removes
    // it.
    if (!m_options.clientPerShipment)
        if (const auto code = m_clients->find(client))
            return *code;
    const QString code = m_clients->create(client);
    m_madeClients[code] = {m_run, false};
    ++m_summary.clientsAcquired;
    return code;
}

void ShipmentWriting::insertContact(Shipment& shipment, const AcquisitionLine& line) {
    const QDateTime now = m_request.dataModule->clock().now();
    // INIZIO is the current time without its fractions of a second and fills both the start and
    // end columns; the hour column takes "hh:mm".
    const QDateTime toTheSecond(
        now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()), now.timeSpec());
    const qint64 code = m_generators->next(QStringLiteral("CODICECONTATTCOUNTER"));
    fb::Statement& insert = *m_insertContact;
    insert.set("CODICE", code)
        .set("DATACONTATTO", now.date())
        .set("ORACONTATTO", now.toString(QStringLiteral("hh:mm")))
        .set("CODICECLIFOR", shipment.consignee)
        .set("PRATICA", shipment.id)
        .set("RAGSOC", line.companyFromCustomerName()
                           ? std::nullopt
                           : orNull(line.text(AcquisitionLine::DeliveryAddressName)))
        .set("INIZIO", toTheSecond);
    insert.execute();
    // The code is kept so that discard can delete the contact and lower its count.
    shipment.contact = code;
    ++m_summary.contactsAcquired;
}

// The line's cartons: as many identical rows as the line stands for, numbered on from the
// shipment's last one; with the delivery-note explosion each gets a carton code of its own.
bool ShipmentWriting::addCartons(Shipment& shipment, const AcquisitionLine& line) {
    const qint64 cartons = line.cartons();
    try {
        if (m_file.depositor.albaranExplosion()) {
            // Each carton a code of its own. The line's codes are drawn as one block, so they
            // are consecutive even while other users draw from the same generator.
            if (!m_warehouseGenerators)
                throw std::runtime_error(
                    "Archivio Depotrix non collegato: impossibile assegnare il codice collo");
            // With a generator at 110 after drawing 10 codes, the first is 101, and the line's
            // cartons get 101 to 110.
            const qint64 firstCode =
                m_warehouseGenerators->next(QStringLiteral("CODICECOLLOCOUNTER"), cartons) - cartons + 1;
            fb::Statement& insert = *m_insertCarton;
            for (const ShipmentField& field : ShipmentFields::all())
                if (field.level == FieldLevel::Detail)
                    bindValue(insert, m_detailParameters[size_t(field.position)], line.value(field.position));
            insert.set("ID_PRATICA", shipment.id);
            for (qint64 carton = 0; carton < cartons; ++carton) {
                // Each carton code is the depositor's carton sign followed by seven digits.
                insert.set("CODICE10_ORSETA", m_file.depositor.cartonSign + sevenDigits(firstCode + carton));
                insert.set("PROGRESSIVO", shipment.lastProgressive + 1);
                insert.execute();
                // The counters move only after a successful insert, so on failure they cover just
                // the cartons already written.
                ++shipment.lastProgressive;
                ++shipment.cartons;
                ++m_summary.cartonsAdded;
                --m_pendingCartons;
            }
        } else {
            // Identical cartons: one statement writes them all, or none.
            fb::Statement& insert = *m_insertCartons;
            for (const ShipmentField& field : ShipmentFields::all())
                if (field.level == FieldLevel::Detail)
                    bindValue(insert, m_detailParameters[size_t(field.position)], line.value(field.position));
            // With a last progressive of 3 and 2 cartons, PRIMO is 4 and the rows are numbered 4
            // and 5.
            insert.set("ID_PRATICA", shipment.id)
                .set("PRIMO", shipment.lastProgressive + 1)
                .set("QUANTI", cartons);
            insert.execute();
            shipment.lastProgressive += cartons;
            shipment.cartons += cartons;
            m_summary.cartonsAdded += cartons;
            m_pendingCartons = 0;
        }
    } catch (const std::exception& error) {
        fail(shipment, QStringLiteral("Riga %1: errore durante l'aggiunta del dettaglio colli:"), error);
        // fail() has already moved the shipment's written cartons from added to failed; this adds
        // those of the line not yet written, so each carton is counted once.
        m_summary.cartonsFailed += m_pendingCartons;
        return false;
    }
    return true;
}

void ShipmentWriting::takeSnapshots() {
    qint64 done = 0;
    const qint64 total = qint64(m_shipments.size());
    // Reset so that the snapshot phase shows its first percentage even though the line phase ended
    // at 100.
    m_shownPercent = -1;
    for (std::size_t index = 0; index < m_shipments.size(); ++index) {
        showProgress(done++, total);
        Shipment& shipment = m_shipments[index];
        if (!shipment.kept)
            continue;
        // Each snapshot runs under its own savepoint, so a failing one discards only its shipment;
        // its earlier rows are then deleted, since they lie under an earlier run.
        beginRun(kNoShipment);
        m_runShipment = index;
        try {
            m_snapshots->Snapshot(shipment.id, SnapshotKind::Orig);
        } catch (const std::exception& error) {
            fail(shipment, QStringLiteral("Riga %1: errore durante lo snapshot:"), error);
        }
    }
    endRun();
    showProgress(total, total);
}

// One row per shipment and order of the file's cartons, numbered in order of shipment and
// order, all in one statement.
void ShipmentWriting::addOrders() {
    try {
        fb::Statement orders(
            m_transaction,
            "INSERT INTO CORVELANE_ORDINI (ID, IDPRATICA, ORDINE, NCOLLI) "
            "SELECT GEN_ID(IDCORVELANE_ORDINICOUNTER, 1), ID_PRATICA, RIFORDINE_ORSETA, NCOLLI FROM ("
            "SELECT C.ID_PRATICA, C.RIFORDINE_ORSETA, COUNT(*) AS NCOLLI FROM CORVELANE V "
            "JOIN CORVELANE_COLLI C ON C.ID_PRATICA = V.ID WHERE V.CORVELANE_NAME = :CORVELANE_NAME "
            "GROUP BY C.ID_PRATICA, C.RIFORDINE_ORSETA ORDER BY C.ID_PRATICA, C.RIFORDINE_ORSETA)");
        // Shipments are matched by the file number of the last line read.
        orders.set("CORVELANE_NAME", m_lastFileNumber);
        orders.execute();
        m_summary.ordersAdded = qint64(orders.affectedRows());
    } catch (const std::exception& error) {
        memo(QStringLiteral("Errore durante l'aggiunta del dettaglio ordini:"));
        memo(errorText(error));
        // A failure here only leaves the order count empty in the summary; the shipments stay.
        m_summary.ordersAdded.reset();
    }
}

// Each shipment's lines are written under a savepoint of their own, opened when the file
// moves to another shipment; a failure rolls back to it.
void ShipmentWriting::beginRun(std::size_t shipment) {
    // kNoShipment always opens a new run; a real shipment joins the open run only when that run is
    // its own.
    if (m_runOpen && shipment != kNoShipment && shipment == m_runShipment)
        return;
    // The single savepoint name is reused: released, then set again.
    if (m_runOpen)
        m_releaseSavepoint->execute();
    m_setSavepoint->execute();
    m_runOpen = true;
    // m_run numbers the savepoints opened; firstRun and the runs of the made clients are compared
    // with it.
    ++m_run;
    m_runShipment = shipment;
}

void ShipmentWriting::endRun() {
    if (m_runOpen)
        m_releaseSavepoint->execute();
    m_runOpen = false;
    m_runShipment = kNoShipment;
}

void ShipmentWriting::fail(Shipment& shipment, const QString& what, const std::exception& error) {
    // A row another program holds (a customer two acquisitions share) is no fault of the
    // shipment, nor is a key another program has written: every key written here is drawn from
    // a generator, so a duplicate is a row of the other program's under the value just drawn,
    // committed or still being written. The whole file stops and writes nothing, to be
    // acquired again afterwards with new values.
    if (const auto* database = dynamic_cast<const fb::Error*>(&error);
        database && (database->category() == fb::ErrorCategory::LockConflict || database->duplicateKey()))
        throw std::runtime_error(QStringLiteral("Riga %1: un altro programma sta modificando gli stessi dati; il "
                                                "file non è stato acquisito, riprovare al termine dell'altro "
                                                "programma\n%2")
                                     .arg(Formats::count(shipment.lastRow), database->text())
                                     .toStdString());
    // The row reported is the last line seen for the shipment.
    memo(what.arg(Formats::count(shipment.lastRow)));
    memo(errorText(error));
    memo(QStringLiteral("Spedizione scartata"));
    discard(shipment);
}

// Takes the shipment out whole: what it wrote under the current savepoint is rolled back,
// what its earlier lines wrote is deleted, and the clients it made go with it unless a
// shipment that stays uses them.
void ShipmentWriting::discard(Shipment& shipment) {
    if (m_runOpen)
        m_rollbackToSavepoint->execute();
    // Rows written under an earlier savepoint survive the rollback above, so they are deleted
    // explicitly.
    if (shipment.firstRun != m_run) {
        // The delete statements are prepared only when a discard first needs them.
        if (!m_deleteCartons) {
            m_deleteCartons = std::make_unique<fb::Statement>(
                m_transaction, "DELETE FROM CORVELANE_COLLI WHERE ID_PRATICA = :ID");
            m_deleteShipment =
                std::make_unique<fb::Statement>(m_transaction, "DELETE FROM CORVELANE WHERE ID = :ID");
            m_deleteContact =
                std::make_unique<fb::Statement>(m_transaction, "DELETE FROM CONTATT WHERE CODICE = :CODICE");
        }
        m_deleteCartons->set("ID", shipment.id).execute();
        m_deleteShipment->set("ID", shipment.id).execute();
        if (shipment.contact)
            m_deleteContact->set("CODICE", *shipment.contact).execute();
    }
    shipment.kept = false;
    if (shipment.counted)
        --m_summary.shipmentsCreated;
    ++m_summary.shipmentsFailed;
    // Cartons the shipment had written move from added to failed.
    m_summary.cartonsAdded -= shipment.cartons;
    m_summary.cartonsFailed += shipment.cartons;
    if (shipment.contact)
        --m_summary.contactsAcquired;
    if (!shipment.invoiceHolder.isEmpty())
        dropClient(shipment.invoiceHolder, shipment);
    if (!shipment.consignee.isEmpty())
        dropClient(shipment.consignee, shipment);
    // Clearing the run's shipment makes the next line open a new savepoint rather than join this
    // run.
    m_runShipment = kNoShipment;
}

void ShipmentWriting::dropClient(const QString& code, const Shipment& discarded) {
    const auto made = m_madeClients.find(code);
    if (made == m_madeClients.end())
        return; // a client of an earlier acquisition
    // A client made under the current savepoint has already gone with the rollback, so only the
    // bookkeeping below remains.
    if (made->second.run != m_run) {
        // Made under an earlier savepoint: it is still there, and may serve others.
        const bool used = std::any_of(m_shipments.begin(), m_shipments.end(), [&](const Shipment& other) {
            // A client still used by a kept shipment stays, together with its record in
            // m_madeClients.
            return other.kept && &other != &discarded &&
                   (other.consignee == code || other.invoiceHolder == code);
        });
        if (used)
            return;
        m_clients->remove(code);
    }
    m_clients->forget(code);
    // The flag chosen in createShipment or consigneeClient decides which acquired count goes down.
    if (made->second.invoiceHolder)
        --m_summary.invoiceHoldersAcquired;
    else
        --m_summary.clientsAcquired;
    m_madeClients.erase(made);
}

} // namespace corvelane
