/*
 * Enters a file's cartons into the warehouse in bulk: entry documents in DOCSOL, inbound documents
 * in INDOC, parcels in DETTCOLL and 'IN' movements in MOVCOL, all on one pallet. Verifica checks
 * the inputs before opening the host databases, then the sample document, duplicates, the pallet
 * and the serials, and groups the cartons into documents: one for the typed date, or one per
 * distinct INFO2D date with automatic dates. Esegui writes each document with its cartons, then
 * flags the file as transferred. Esegui works from the sample code, pallet code, document sign,
 * truck reference and documents that Verifica stored, so Verifica must run first.
 */
#include "warehouse/IngressoColli.h"

#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/Formats.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "intake/ShipmentValue.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"

#include <map>

namespace corvelane {

namespace {

using Db = WarehouseOperation::Database;

// An empty string is treated like a missing one and gives nullopt, so it binds as NULL.
std::optional<QString> nonEmpty(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? text : std::nullopt;
}

// The FROM and WHERE shared by the serial, date and carton queries; each binds :NAME to the file
// number.
QString cartonsOfTheFile() {
    return QStringLiteral("FROM CORVELANE A JOIN CORVELANE_COLLI B ON A.ID = B.ID_PRATICA "
                          "WHERE A.CORVELANE_NAME = :NAME");
}

} // namespace

TIngressoColli::TIngressoColli(TDataModuleCorvelane& dataModule, Interaction& ui, Request request)
    : WarehouseOperation(dataModule, ui), m_request(std::move(request)) {
    setFileNumber(m_request.fileNumber);
    // SorgenteBarcode "1" makes the client barcode the parcel serial; any other value, empty
    // included, uses CODICE10_ORSETA.
    m_serialSource =
        context().ValoreTabX(QStringLiteral("SorgenteBarcode"), false) == QLatin1String("1") ? 1 : 0;
    // Esegui writes to these three databases: documents to Documents, inbound documents, parcels
    // and movements to Warehouse, the transfer flag to Archive.
    writeTogether({Database::Warehouse, Database::Documents, Database::Archive});
}

QString TIngressoColli::serialColumn() const {
    return m_serialSource == 1 ? QStringLiteral("B.BARCODE_CLIENT") : QStringLiteral("B.CODICE10_ORSETA");
}

void TIngressoColli::checkInputs() {
    checkFileNumber();
    const QString sample = m_request.sampleDocument.trimmed();
    if (sample.isEmpty())
        throw OperationError(QStringLiteral("Specificare il codice documento campione"));
    // Parsed after trimming, so for example " 12 " gives the sample code 12; text that is not an
    // integer is refused.
    const std::optional<qint64> code = Formats::toInteger(sample);
    if (!code)
        throw OperationError(QStringLiteral("Specificare un codice documento campione valido"));
    m_sampleCode = *code;

    // With automatic dates each document takes its date from the cartons' INFO2D, so no typed date
    // is read or checked.
    if (!m_request.automaticDates) {
        if (m_request.documentDate.trimmed().isEmpty())
            throw OperationError(QStringLiteral("Specificare la data del documento"));
        const std::optional<QDate> date = Formats::toDate(m_request.documentDate);
        if (!date)
            throw OperationError(QStringLiteral("Specificare una data documento valida"));
        m_documentDate = *date;
    }
    // With automatic numbering the number becomes the document sign built in enterDocument, so
    // none is required here.
    if (!m_request.automaticNumber) {
        if (m_request.documentNumber.trimmed().isEmpty())
            throw OperationError(QStringLiteral("Specificare il numero del documento"));
        // The length counts the text as typed, blanks around it included, although emptiness was
        // checked on the trimmed text.
        if (m_request.documentNumber.size() > kDocumentNumberLength)
            throw OperationError(QStringLiteral("Il numero del documento non può superare i %1 caratteri")
                                     .arg(kDocumentNumberLength));
    }
    // A typed arrival date must parse; with none typed it is demanded only when
    // ConfigArrMerceManObbl is "1", and otherwise enterDocument falls back on the creation date.
    if (!m_request.arrivalDate.trimmed().isEmpty()) {
        m_arrivalDate = Formats::toDate(m_request.arrivalDate);
        if (!m_arrivalDate)
            throw OperationError(QStringLiteral("Specificare una data arrivo merce valida"));
    } else if (context().ValoreTabX(QStringLiteral("ConfigArrMerceManObbl"), false) == QLatin1String("1")) {
        throw OperationError(QStringLiteral("Specificare la data arrivo merce"));
    }
    if (m_request.truckReference.size() > kTruckReferenceLength)
        throw OperationError(
            QStringLiteral("Il Ref. Truck Man. non può superare i %1 caratteri").arg(kTruckReferenceLength));
}

void TIngressoColli::checkSampleDocument() {
    fb::Statement query(transaction(Db::Documents),
                        "SELECT CODICEDEPOSITANTE FROM DOCSOL WHERE CODICE = :CODICE");
    query.set("CODICE", m_sampleCode);
    query.execute();
    if (!query.fetch())
        throw OperationError(
            QStringLiteral("Il documento con cod. %1 non è stato trovato").arg(m_sampleCode));
    const QString owner = query.text(0);
    if (owner != depositor())
        throw OperationError(
            QStringLiteral("Il documento con cod. %1 è del depositante \"%2\" mentre il depositante "
                           "corrente è \"%3\"")
                .arg(QString::number(m_sampleCode), owner, depositor()));
}

void TIngressoColli::checkDuplicateDocument() {
    // Only a manual number together with a manual date names a single document ahead of the run,
    // so only then can a duplicate be looked for.
    if (m_request.automaticNumber || m_request.automaticDates)
        return;
    fb::Statement query(transaction(Db::Documents),
                        "SELECT COUNT(*) FROM DOCSOL WHERE CODICEDEPOSITANTE = :DEP "
                        "AND DATADOC = :DATA AND NUMERODOC = :NUMERO");
    query.set("DEP", depositor()).set("DATA", m_documentDate).set("NUMERO", m_request.documentNumber);
    if (query.scalarInt() > 0)
        throw OperationError(QStringLiteral("Attenzione: è già presente un documento di %1 n° %2 del %3")
                                 .arg(depositor(), m_request.documentNumber, Formats::date(m_documentDate)));
}

// A file already linked to any entry document is refused, so the same file never enters twice.
void TIngressoColli::checkFileNotLinked() {
    fb::Statement query(transaction(Db::Documents),
                        "SELECT FIRST 1 CODICE FROM DOCSOL WHERE CORVELANE_NAME = :NAME");
    query.set("NAME", fileNumber());
    query.execute();
    if (query.fetch())
        throw OperationError(
            QStringLiteral("L'CorveLane_Name \"%1\" risulta essere già collegato al documento di "
                           "entrata cod. %2")
                .arg(fileNumber(), query.text(0)));
}

// The pallet is found by its label and must belong to the current depositor; its code is put on
// every parcel and movement of the run.
void TIngressoColli::checkPallet() {
    fb::Statement query(transaction(Db::Warehouse),
                        "SELECT CODICE, CODICEDEPOSITANTE FROM PALLET WHERE SEGNAPALLET = :LABEL");
    query.set("LABEL", m_request.palletLabel);
    query.execute();
    if (!query.fetch())
        throw OperationError(QStringLiteral("Il pallet \"%1\" non è codificato").arg(m_request.palletLabel));
    const QString owner = query.text(1);
    if (owner != depositor())
        throw OperationError(
            QStringLiteral("Il pallet \"%1\" è del depositante \"%2\" mentre il depositante corrente "
                           "è \"%3\"")
                .arg(m_request.palletLabel, owner, depositor()));
    m_palletCode = query.integer(0);
}

void TIngressoColli::readDocumentSign() {
    fb::Statement query(transaction(Db::Warehouse),
                        "SELECT SIGLASEGNADOC FROM CLIENTIDEP WHERE CODICE = :DEP");
    query.set("DEP", depositor());
    query.execute();
    if (!query.fetch())
        throw OperationError(QStringLiteral("Il depositante \"%1\" non è stato trovato").arg(depositor()));
    // Appended after the six-digit document code to form SEGNADOC, and with automatic numbering
    // the document number too.
    m_documentSign = query.text(0);
}

void TIngressoColli::checkDuplicateSerials() {
    memo(QStringLiteral("Verifica colli presenti con barcode doppio in Corvelane"));
    // Groups the file's cartons by the chosen serial column; every serial held by more than one
    // carton is logged, and the check fails only after all are listed.
    fb::Statement query(transaction(Db::Archive),
                        QStringLiteral("SELECT %1 AS SERIALE %2 GROUP BY %1 HAVING COUNT(*) > 1 ORDER BY 1")
                            .arg(serialColumn(), cartonsOfTheFile())
                            .toStdString());
    query.set("NAME", fileNumber());
    query.execute();
    bool any = false;
    while (query.fetch()) {
        if (!any)
            memo(QStringLiteral("Rilevati barcode colli doppi in Corvelane:"));
        any = true;
        memo(QLatin1Char('"') + query.text(0) + QLatin1Char('"'));
    }
    if (any)
        throw OperationError(
            QStringLiteral("Attenzione: sono stati rilevati barcode colli doppi in Corvelane"));
}

void TIngressoColli::collectDocuments() {
    m_documents.clear();
    // Manual dates give a single document, at the typed date, that will hold every carton.
    if (!m_request.automaticDates) {
        m_documents.push_back({m_documentDate, {}});
        return;
    }
    // One document per entry date, in date order; "5/3/2024" and "05/03/2024" are one date.
    std::map<QDate, int> dates;
    fb::Statement query(
        transaction(Db::Archive),
        QStringLiteral("SELECT DISTINCT B.INFO2D %1 ORDER BY 1").arg(cartonsOfTheFile()).toStdString());
    query.set("NAME", fileNumber());
    query.execute();
    while (query.fetch()) {
        const QString text = query.text(0).trimmed();
        // An empty INFO2D stops the check, and so does one that ShipmentValue::date cannot read.
        if (text.isEmpty())
            throw OperationError(QStringLiteral(
                "Attenzione: sono stati rilevati barcode colli senza data entrata (INFO2D) in Corvelane"));
        const std::optional<QDate> date = ShipmentValue::date(text);
        if (!date)
            throw OperationError(
                QStringLiteral("Attenzione: sono stati rilevati barcode colli con data entrata "
                               "(INFO2D) in Corvelane non valida (\"%1\")")
                    .arg(text));
        dates.emplace(*date, 0);
    }
    // Documents are appended in ascending date order; for example INFO2D values 05/03/2024 and
    // 02/03/2024 give document 0 for 2 March and document 1 for 5 March.
    for (auto& [date, index] : dates) {
        index = int(m_documents.size());
        m_documents.push_back({date, {}});
    }
}

bool TIngressoColli::collectCartons() {
    memo(QStringLiteral("Verifica colli già entrati"));
    // Maps each document's date to its position in m_documents, so a carton's INFO2D finds the
    // document it belongs to.
    std::map<QDate, std::size_t> documentOf;
    for (std::size_t i = 0; i < m_documents.size(); ++i)
        documentOf.emplace(m_documents[i].date, i);

    fb::Statement entered(transaction(Db::Warehouse),
                          "SELECT COUNT(*) FROM DETTCOLL WHERE CODICEABARRE = :SERIALE");
    // With automatic dates the cartons come ordered by INFO2D and then serial, otherwise by serial
    // alone.
    fb::Statement cartons(
        transaction(Db::Archive),
        QStringLiteral("SELECT B.INFO2D, %1 AS SERIALE, B.BARCODE_CLIENT, B.CODICE10_ORSETA AS "
                       "PRODCOLLO %2 ORDER BY %3SERIALE")
            .arg(serialColumn(), cartonsOfTheFile(),
                 m_request.automaticDates ? QStringLiteral("B.INFO2D, ") : QString())
            .toStdString());
    cartons.set("NAME", fileNumber());
    cartons.execute();
    bool anyEntered = false;
    m_total = 0;
    while (cartons.fetch()) {
        // m_total counts every carton of the file, already entered ones included, and is the total
        // given to the progress steps.
        ++m_total;
        Carton carton{cartons.text("SERIALE"), cartons.text("BARCODE_CLIENT"), cartons.text("PRODCOLLO")};
        entered.set("SERIALE", carton.serial);
        // A serial already in DETTCOLL is logged and left out of every document; the caller fails
        // the check once the whole list has been read.
        if (entered.scalarInt() > 0) {
            if (!anyEntered)
                memo(QStringLiteral("Rilevati barcode colli già entrati:"));
            anyEntered = true;
            memo(QLatin1Char('"') + carton.serial + QLatin1Char('"'));
            continue;
        }
        // Without automatic dates there is only document 0.
        std::size_t index = 0;
        if (m_request.automaticDates) {
            // Every INFO2D was read as a date when the documents were made.
            const auto date = ShipmentValue::date(cartons.text("INFO2D").trimmed());
            // The text is trimmed as in collectDocuments so it parses to the same date; at() would
            // throw on a date that has no document.
            index = documentOf.at(*date);
        }
        m_documents[index].cartons.push_back(std::move(carton));
    }
    return anyEntered;
}

// COUNT(DISTINCT) skips NULLs, so for example two different REF_TRUCK values, or one value plus a
// NULL row, raise the warning and leave no truck reference.
void TIngressoColli::readTruckReference() {
    fb::Statement query(transaction(Db::Archive),
                        "SELECT COUNT(DISTINCT REF_TRUCK), SUM(IIF(REF_TRUCK IS NULL, 1, 0)), MIN(REF_TRUCK) "
                        "FROM CORVELANE WHERE CORVELANE_NAME = :NAME");
    query.set("NAME", fileNumber());
    query.execute();
    query.fetch();
    const qint64 values = query.integer(0);
    const qint64 nulls = query.integer(1);
    m_truckWarning = values > 1 || nulls > 0;
    // Only one non-empty value shared by every row becomes the REF_TRUCK_CORVELANE of the
    // documents; an empty shared value gives NULL.
    m_uniformTruck = m_truckWarning ? std::nullopt : nonEmpty(query.optText(2));
}

bool TIngressoColli::Verifica() {
    // 1-5: the inputs, before any host database opens.
    checkInputs();
    // 6
    readDepositor();
    openWarehouse();
    openDocuments();
    // 7-11
    checkSampleDocument();
    checkDuplicateDocument();
    checkFileNotLinked();
    checkPallet();
    readDocumentSign();
    // 12-16
    checkDuplicateSerials();
    collectDocuments();
    const bool anyEntered = collectCartons();
    readTruckReference();
    // Checked only after the truck reference is read, so the warning and the list of already
    // entered serials are both ready when the check fails.
    if (anyEntered)
        throw OperationError(QStringLiteral("Attenzione: sono stati rilevati barcode colli già entrati"));
    // m_total includes entered cartons, so this fires only for a file with no cartons at all.
    if (m_total == 0)
        throw OperationError(QStringLiteral("Nessun collo da far entrare per l'Corvelane File Number \"%1\"")
                                 .arg(fileNumber()));
    return true;
}

bool TIngressoColli::ChiediConferma() {
    return interaction().ask(QStringLiteral("Effettuare l'ingresso massivo?"));
}

bool TIngressoColli::Esegui() {
    memo(QStringLiteral("Inizio ingresso massivo"));
    progressStart();
    // Every document, parcel, movement and the transfer flag go through this one write block.
    write(QStringLiteral("Errore interno durante l'ingresso colli:"), [this] {
        qint64 done = 0;
        for (const Document& document : m_documents)
            enterDocument(document, done);

        // Every live row of the file is flagged as transferred with the server's current date;
        // deleted or cancelled rows stay as they are.
        fb::Statement& flag = prepare(
            Db::Archive,
            QStringLiteral("UPDATE CORVELANE SET TRASFERITODOC_ENT = 1, DATATRASFDOC_ENT = CURRENT_DATE "
                           "WHERE CORVELANE_NAME = :NAME AND STATUS_ELIMINAZ IS DISTINCT FROM "
                           "'ELIMINATA' AND STATUS_PRATICA IS DISTINCT FROM 'ANNULLATA'"));
        flag.set("NAME", fileNumber());
        // A failure here is reported with its own message, apart from the failures of the document
        // inserts.
        try {
            flag.execute();
        } catch (const fb::Error& e) {
            throw OperationError(
                QStringLiteral("Errore interno durante l'aggiornamento di Corvelane per settare "
                               "l'avvenuto ingresso colli:\r") +
                e.text());
        }
    });
    progressStart();
    memo(QStringLiteral("Ingresso massivo terminato"));
    return true;
}

void TIngressoColli::enterDocument(const Document& document, qint64& done) {
    const bool automaticDates = m_request.automaticDates;
    const QDate today = dataModule().clock().now().date();
    // With automatic dates each document is created at its own entry date; with manual dates at
    // today's date.
    const QDate created = automaticDates ? document.date : today;

    // The header, copied from the sample document.
    const qint64 code = nextGenerator(Db::Documents, QStringLiteral("CODICEDOCSOLCOUNTER"));
    // For example code 42 with sign "AB" gives "000042AB"; with automatic numbering this is also
    // NUMERODOC.
    const QString sign = QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0')) + m_documentSign;
    const QString number = m_request.automaticNumber ? sign : m_request.documentNumber;
    // INSERT ... SELECT copies the notes, consignee, reason, origin codes and document type from
    // the sample, casts this run's values in, sets the billing start equal to the creation date
    // and both NCOLLIDOCND and NCARTONIDOCND to 1.
    fb::Statement& header = prepare(
        Db::Documents,
        QStringLiteral(
            "INSERT INTO DOCSOL (CODICE, CODICEDEPOSITANTE, DATADOC, NUMERODOC, SEGNADOC, NOTE, "
            "DESTINATARIO, "
            "CAUSALE, CODICEFORNITOREPROVENIENZA, CODICECLIENTEPROVENIENZA, SERVICE, TIPODOC, NOTEDOCUMENTO, "
            "DATACREAZIONEDOCENTRATA, DATAARRIVOMERCE, DATAINIZIOFATTURAZIONE, NCOLLIDOCND, NCARTONIDOCND, "
            "CORVELANE_NAME, REF_TRUCK_CORVELANE, REF_TRUCK_MAN) "
            "SELECT CAST(:CODICE AS INTEGER), CAST(:DEP AS VARCHAR(1024)), CAST(:DATADOC AS DATE), "
            "CAST(:NUMERO AS VARCHAR(1024)), CAST(:SEGNA AS VARCHAR(1024)), NOTE, DESTINATARIO, CAUSALE, "
            "CODICEFORNITOREPROVENIENZA, CODICECLIENTEPROVENIENZA, SERVICE, TIPODOC, NOTEDOCUMENTO, "
            "CAST(:CREAZIONE AS DATE), CAST(:ARRIVO AS DATE), CAST(:CREAZIONE AS DATE), 1, 1, "
            "CAST(:NAME AS VARCHAR(1024)), CAST(:TRUCK AS VARCHAR(1024)), CAST(:TRUCKMAN AS VARCHAR(1024)) "
            "FROM DOCSOL WHERE CODICE = :CAMPIONE"));
    // Without an arrival date the creation date stands in; the truck is the file's single
    // reference or NULL, and the manual truck reference is NULL when empty.
    header.set("CODICE", code)
        .set("DEP", depositor())
        .set("DATADOC", document.date)
        .set("NUMERO", number)
        .set("SEGNA", sign)
        .set("CREAZIONE", created)
        .set("ARRIVO", m_arrivalDate.value_or(created))
        .set("NAME", fileNumber())
        .set("TRUCK", m_uniformTruck)
        .set("TRUCKMAN", nonEmpty(withAcuteAccents(m_request.truckReference)))
        .set("CAMPIONE", m_sampleCode);
    try {
        // A failing header names the document's date only with automatic dates, where there can be
        // several documents.
        header.execute();
    } catch (const fb::Error& e) {
        throw OperationError((automaticDates
                                  ? QStringLiteral("Errore interno durante la creazione del documento di "
                                                   "entrata del %1:\r")
                                        .arg(Formats::date(document.date))
                                  : QStringLiteral("Errore interno durante la creazione del documento di "
                                                   "entrata:\r")) +
                             e.text());
    }

    // Read back so that INDOC takes the values the sample supplied to the new document, including
    // the goods value.
    fb::Statement& readBack =
        prepare(Db::Documents,
                QStringLiteral(
                    "SELECT CODICEDEPOSITANTE, DATADOC, NUMERODOC, DESTINATARIO, CAUSALE, "
                    "CODICEFORNITOREPROVENIENZA, CODICECLIENTEPROVENIENZA, NUMEROCARTONI, VALORECOLLO, "
                    "RIFERIMENTIALTRIDOC, DATACREAZIONEDOCENTRATA, DATAARRIVOMERCE, DATAINIZIOFATTURAZIONE, "
                    "NUMEROCARTONIARRIVATI, NCOLLIDOCND, NCARTONIDOCND, NUMEROINTEGRAZIONE, "
                    "NUMEROPRATICAANOMALIE FROM DOCSOL WHERE CODICE = :CODICE"));
    readBack.set("CODICE", code);
    readBack.execute();
    readBack.fetch();

    // The consignee: the document's, else the warehouse's default, else none.
    std::optional<QString> consignee = nonEmpty(readBack.optText("DESTINATARIO"));
    if (!consignee) {
        // CodDestDefault is read at most once per run, on the first document without a consignee,
        // and reused for the later ones.
        if (!m_consigneeRead) {
            m_defaultConsignee = nonEmpty(globalParameter(warehouse(), QStringLiteral("CodDestDefault")));
            m_consigneeRead = true;
        }
        consignee = m_defaultConsignee;
    }

    // The INDOC id is taken first because each parcel of this document points to it through
    // CODICEDOCUMENTOINGRESSO.
    const qint64 inboundId = nextGenerator(Db::Warehouse, QStringLiteral("IDINDOCCOUNTER"));
    fb::Statement& inbound = prepare(
        Db::Warehouse,
        QStringLiteral(
            "INSERT INTO INDOC (ID, DEPOSITANTE, DATADOC, NUMERODOC, DESTINATARIO, TIPODOCUMENTO, "
            "RIFDOCSOL, CAUSALE, CODICEFORNITOREPROVENIENZA, CODICECLIENTEPROVENIENZA, NUMEROCARTONI, "
            "RIFERIMENTIALTRIDOC, NUMEROPRATICAANOMALIE, DATACREAZIONEDOCENTRATA, DATAARRIVOMERCE, "
            "DATAINIZIOFATTURAZIONE, NUMEROCARTONIARRIVATI, NCOLLIDOCND, NCARTONIDOCND, "
            "NUMEROINTEGRAZIONE, CORVELANE_NAME) VALUES (:ID, :DEP, :DATADOC, :NUMERO, :DEST, 'T', "
            ":RIFDOCSOL, :CAUSALE, :FORNITORE, :CLIENTE, :NUMEROCARTONI, :RIFALTRI, :ANOMALIE, "
            ":CREAZIONE, :ARRIVO, :FATTURAZIONE, :ARRIVATI, :NCOLLI, :NCARTONI, :INTEGRAZIONE, :NAME)"));
    inbound.set("ID", inboundId)
        .set("DEP", depositor())
        .set("DATADOC", document.date)
        .set("NUMERO", number)
        .set("DEST", consignee)
        .set("RIFDOCSOL", code)
        .set("CAUSALE", nonEmpty(readBack.optText("CAUSALE")))
        .set("FORNITORE", nonEmpty(readBack.optText("CODICEFORNITOREPROVENIENZA")))
        .set("CLIENTE", nonEmpty(readBack.optText("CODICECLIENTEPROVENIENZA")))
        .set("NUMEROCARTONI", readBack.optInteger("NUMEROCARTONI"))
        .set("RIFALTRI", nonEmpty(readBack.optText("RIFERIMENTIALTRIDOC")))
        .set("ANOMALIE", nonEmpty(readBack.optText("NUMEROPRATICAANOMALIE")))
        .set("CREAZIONE", readBack.optDate("DATACREAZIONEDOCENTRATA"))
        .set("ARRIVO", readBack.optDate("DATAARRIVOMERCE"))
        .set("FATTURAZIONE", readBack.optDate("DATAINIZIOFATTURAZIONE"))
        .set("ARRIVATI", readBack.optInteger("NUMEROCARTONIARRIVATI"))
        .set("NCOLLI", readBack.optInteger("NCOLLIDOCND"))
        .set("NCARTONI", readBack.optInteger("NCARTONIDOCND"))
        .set("INTEGRAZIONE", readBack.optInteger("NUMEROINTEGRAZIONE"))
        .set("NAME", fileNumber());
    // VALORECOLLO is copied out before the cursor closes; every parcel of the document gets it as
    // VALOREMERCE.
    const std::optional<Decimal> goodsValue = readBack.optDecimal("VALORECOLLO");
    // The cursor is closed before the inserts; nothing later reads from readBack.
    readBack.closeCursor();
    try {
        inbound.execute();
    } catch (const fb::Error& e) {
        throw OperationError(
            QStringLiteral("Errore interno durante la creazione del documento di ingresso:\r") + e.text());
    }

    // RETURNING gives the new parcel code, which the movement and the pallet mark both need.
    fb::Statement& parcel = prepare(
        Db::Warehouse,
        QStringLiteral(
            "INSERT INTO DETTCOLL (CODICECOLLO, DEPOSITANTE, CODICEABARRE, CODICEABARREDEP, PALLET, "
            "PRODCOLLO, DESTINATARIO, DATAULTIMAMODIFICA, ENTRATO, USCITO, OP1, OP2, TIPOCOLLO, "
            "CODICEDOCUMENTOINGRESSO, VALOREMERCE, INGRESSOCONDESTNOASS) "
            "VALUES (GEN_ID(CODICECOLLOCOUNTER, 1), :DEP, :SERIALE, :CLIENTE, :PALLET, :PRODOTTO, :DEST, "
            ":MODIFICA, 1, 0, :OP, :OP, 'A', :INDOC, :VALORE, 1) RETURNING CODICECOLLO"));
    // The values shared by the document's parcels are bound once; only the serial, client barcode
    // and product change per carton.
    parcel.set("DEP", depositor())
        .set("PALLET", m_palletCode)
        .set("DEST", consignee)
        .set("MODIFICA", created)
        .set("OP", operatorCode())
        .set("INDOC", inboundId)
        .set("VALORE", goodsValue);

    // One sequence number is taken per document and shared by all its 'IN' movements.
    const qint64 sequence = nextGenerator(Db::Warehouse, QStringLiteral("NSEQUENZAMOVCOLCOUNTER"));
    fb::Statement& movement =
        prepare(Db::Warehouse,
                QStringLiteral(
                    "INSERT INTO MOVCOL (CODICE, CAUSALE, DATA, NSEQUENZA, DEPOSITANTE, CODICECOLLO, "
                    "CODICEPALLETDESTINAZ, DATADOC, NDOC, OP1) VALUES (GEN_ID(CODICEMOVCOLCOUNTER, 1), 'IN', "
                    ":DATA, :SEQUENZA, :DEP, :COLLO, :PALLET, :DATADOC, :NDOC, :OP)"));
    movement.set("DATA", created)
        .set("SEQUENZA", sequence)
        .set("DEP", depositor())
        .set("PALLET", m_palletCode)
        .set("DATADOC", document.date)
        .set("NDOC", number)
        .set("OP", operatorCode());

    // Only the first parcel of each document is used to mark the pallet entered.
    bool first = true;
    for (const Carton& carton : document.cartons) {
        qint64 parcelCode = 0;
        try {
            parcel.set("SERIALE", carton.serial)
                .set("CLIENTE", nonEmpty(carton.clientBarcode))
                .set("PRODOTTO", carton.product);
            parcel.execute();
            parcel.fetch();
            parcelCode = parcel.integer(0);
        } catch (const fb::Error& e) {
            throw OperationError(
                QStringLiteral("Errore interno durante la creazione del collo \"%1\":\r").arg(carton.serial) +
                e.text());
        }
        if (first) {
            try {
                markPalletEntered(parcelCode, document.date);
            } catch (const fb::Error& e) {
                throw OperationError(
                    QStringLiteral("Errore interno durante il check entrata pallet \"%1\":\r")
                        .arg(m_request.palletLabel) +
                    e.text());
            }
            first = false;
        }
        try {
            movement.set("COLLO", parcelCode);
            movement.execute();
        } catch (const fb::Error& e) {
            throw OperationError(
                QStringLiteral("Errore interno durante l'inserimento del movimento di ingresso collo %1:\r")
                    .arg(parcelCode) +
                e.text());
        }
        // done runs across all documents, so progress rises against the file's total.
        progressStep(++done, m_total);
    }
}

// If no parcel on the pallet is found, or the lowest code is 0, the given parcel is recorded as
// first entered; otherwise the lowest code is recorded only when PRIMOCOLLOENTRATO is still empty
// or 0. Either way the position named by the pallet label then has its provisional booking
// cleared.
void TIngressoColli::markPalletEntered(qint64 parcel, const QDate& date) {
    fb::Transaction& t = transaction(Db::Warehouse);
    const std::string mark =
        "UPDATE PALLET SET PRIMOCOLLOENTRATO = :COLLO, DATAENTRATA = :DATA, ENTRATO = 1, "
        "OP2 = :OP WHERE CODICE = :PALLET";
    fb::Statement firstParcel(
        t, "SELECT FIRST 1 CODICECOLLO FROM DETTCOLL WHERE PALLET = :PALLET ORDER BY CODICECOLLO");
    firstParcel.set("PALLET", m_palletCode);
    firstParcel.execute();
    const std::optional<qint64> found = firstParcel.fetch() ? firstParcel.optInteger(0) : std::nullopt;
    // Closed before the update that may follow on the same transaction.
    firstParcel.closeCursor();
    if (!found || *found == 0) {
        fb::Statement update(t, mark);
        update.set("COLLO", parcel).set("DATA", date).set("OP", operatorCode()).set("PALLET", m_palletCode);
        update.execute();
    }
    fb::Statement current(t, "SELECT PRIMOCOLLOENTRATO FROM PALLET WHERE CODICE = :PALLET");
    current.set("PALLET", m_palletCode);
    current.execute();
    const bool empty = !current.fetch() || current.optInteger(0).value_or(0) == 0;
    current.closeCursor();
    if (empty && found && *found != 0) {
        fb::Statement update(t, mark);
        update.set("COLLO", *found).set("DATA", date).set("OP", operatorCode()).set("PALLET", m_palletCode);
        update.execute();
    }
    // The position whose CODICE equals the pallet label is updated, whether or not the pallet was
    // marked above.
    fb::Statement position(t, "UPDATE POSIZ SET IMPEGNOPROVVISORIO = 0 WHERE CODICE = :LABEL");
    position.set("LABEL", m_request.palletLabel);
    position.execute();
}

} // namespace corvelane
