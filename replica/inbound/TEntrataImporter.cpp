/*
 * Checks an inbound Replica document against the warehouse and document databases, then writes it.
 * The write produces a DOCSOL header, an INDOC entry, and one DETTCOLL parcel and one MOVCOL
 * movement per carton, and marks each staged CORVELANEENTRATEREPLICA row with the new DOCSOL code.
 * open() must run first: it reads the depositor's signs and the default consignee, and creates the
 * two generator sources that writeDocument draws codes from. check() records failures in the
 * document and keeps a copy in m_checked. Verifica() re-checks that copy, and Esegui() or
 * importChecked() writes it through WarehouseOperation::write.
 */
#include "replica/inbound/TEntrataImporter.h"

#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/GeneratorSource.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

namespace {

// The first 20 characters, NULL for an empty text.
std::optional<QString> reference(const QString& text) {
    // An empty text binds NULL, and a longer text is cut to its first 20 characters: a
    // 22-character courier name is bound with its last two characters dropped, as for every
    // REF_TRUCK and CMR column.
    if (text.isEmpty())
        return std::nullopt;
    return text.left(20);
}

// Binds NULL in place of an empty text, as for the order number, the default consignee and the
// customer barcode.
std::optional<QString> orNull(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// An invalid QDateTime, such as an unset arrival or invoice date, binds NULL; otherwise only the
// day part is kept.
std::optional<QDate> dayOrNull(const QDateTime& date) {
    if (!date.isValid())
        return std::nullopt;
    return date.date();
}

// Zero binds NULL, so a document declaring 0 cartons leaves NUMEROCARTONI and
// NUMEROCARTONIARRIVATI empty, while 12 binds 12.
std::optional<qint64> countOrNull(qint64 n) {
    if (n == 0)
        return std::nullopt;
    return n;
}

// Runs `body`; a database error becomes the step's message, a line break and the error.
template <class Body> void step(const QString& message, Body body) {
    try {
        body();
    } catch (const fb::Error& e) {
        // Only fb::Error is translated; an OperationError or any other exception raised inside
        // body passes through unchanged. A message M and database text T become M, a carriage
        // return, then T.
        throw OperationError(message + QLatin1Char('\r') + e.text(), MessageKind::Error);
    }
}

} // namespace

// Takes the user number from the context once; it is bound as OP and OP1 on every parcel and
// movement. The three databases registered with writeTogether are the ones writeDocument prepares
// statements on.
TEntrataImporter::TEntrataImporter(TDataModuleCorvelane& dataModule, Interaction& ui)
    : WarehouseOperation(dataModule, ui), m_userNumber(dataModule.context().GetNumUser()) {
    setUsesMemo(false);
    writeTogether({Database::Archive, Database::Warehouse, Database::Documents});
}

TEntrataImporter::~TEntrataImporter() {
    // Releases the checks' transactions and statements first, then the warehouse and document
    // generator sources, all before the WarehouseOperation base is destroyed.
    m_checks.reset();
    m_warehouseCounters.reset();
    m_documentCounters.reset();
}

void TEntrataImporter::open() {
    // Cleared first so that any failure below leaves isOpen() false; it becomes true again only
    // after every step has succeeded.
    m_open = false;
    openWarehouse();
    readDepositor();
    {
        // The read transaction lives only in this block, so it ends before the document database
        // is opened.
        fb::Transaction read(warehouse());
        fb::Statement signs(read,
                            "SELECT SIGLASEGNACARTONE,SIGLASEGNADOC FROM CLIENTIDEP WHERE CODICE=:CODICE");
        signs.set("CODICE", depositor());
        signs.execute();
        // A depositor without a CLIENTIDEP row stops open() with an OperationError. Its carton
        // sign prefixes new consignee codes, and its document sign ends SEGNADOC.
        if (!signs.fetch())
            throw OperationError(QStringLiteral("Depositante Depotrix \"%1\" non trovato").arg(depositor()));
        m_cartonSign = signs.text(0);
        m_documentSign = signs.text(1);
        // Each cursor is closed before the next statement runs on the same transaction.
        signs.closeCursor();
        fb::Statement consignee(read,
                                "SELECT TESTO FROM TABX WHERE NOME='CodDestDefault' AND UTENTE IS NULL");
        consignee.execute();
        // Cleared before the lookup, so a missing global CodDestDefault row (user NULL) leaves an
        // empty consignee, which writeDocument binds as NULL.
        m_defaultConsignee.clear();
        if (consignee.fetch())
            m_defaultConsignee = consignee.text(0);
        consignee.closeCursor();
    }
    openDocuments();
    // The counter sources take both attachments, so they are created only after openWarehouse and
    // openDocuments.
    m_warehouseCounters = std::make_unique<GeneratorSource>(warehouse());
    m_documentCounters = std::make_unique<GeneratorSource>(documents());
    m_open = true;
}

// Holds two read-committed transactions, one per database, and the four lookup statements prepared
// on them. The depositor is bound once here; the per-document parameters are set at each check.
struct TEntrataImporter::Checks {
    Checks(fb::Attachment& documents, fb::Attachment& warehouse, const QString& depositor)
        : docs(documents, fb::TransactionOptions::readCommitted()),
          wh(warehouse, fb::TransactionOptions::readCommitted()),
          existing(docs, "SELECT COUNT(*) FROM DOCSOL WHERE DATADOC = :DATADOC AND NUMERODOC = :NUMERODOC"),
          supplier(
              wh, "SELECT RAGIONESOCIALE FROM FORNITORI WHERE CODICEDEPOSITANTE = :DEP AND CODICE = :CODICE"),
          parcel(wh, "SELECT COUNT(*) FROM DETTCOLL WHERE CODICEABARRE = :BARCODE"),
          product(
              wh,
              "SELECT COUNT(*) FROM PRODCOL WHERE CODICEDEPOSITANTE = :DEP AND CODICEPRODCOLLO = :CODICE") {
        supplier.set("DEP", depositor);
        product.set("DEP", depositor);
    }
    fb::Transaction docs;
    fb::Transaction wh;
    fb::Statement existing, supplier, parcel, product;
};

void TEntrataImporter::check(TEntrata& document) {
    TEntrataMaster& m = document.master;
    try {
        // Created at the first check and reused afterwards; the catch below drops it, so the check
        // after an error builds new transactions.
        if (!m_checks)
            m_checks = std::make_unique<Checks>(documents(), warehouse(), depositor());
        Checks& c = *m_checks;
        c.existing.set("DATADOC", m.rptInDate.date()).set("NUMERODOC", m.rptInNr);
        // A document number already present for that date fails the header and skips the supplier
        // check; the carton checks still run.
        if (c.existing.scalarInt() > 0) {
            m.fail(QStringLiteral("Doc. n° %1 del %2 già esistente").arg(m.rptInNr, entrataDay(m.rptInDate)));
        } else if (document.senderKind() == 1) {
            c.supplier.set("CODICE", m.senderNameCode);
            c.supplier.execute();
            // An unknown supplier code passes, since it is created at import. Only a known code
            // whose stored name differs fails the header.
            if (c.supplier.fetch() && c.supplier.text(0) != m.senderName)
                m.fail(QStringLiteral(
                           "Il fornitore cod. %1 è già codificato con la rag. soc. \"%2\", mentre ora "
                           "presenta \"%3\"")
                           .arg(m.senderNameCode, c.supplier.text(0), m.senderName));
            c.supplier.closeCursor();
        }
        for (TEntrataDetail& d : document.details) {
            c.parcel.set("BARCODE", d.bcZelko);
            // A barcode already in DETTCOLL fails that carton and skips its product check, so this
            // loop gives each carton at most one of the two messages.
            if (c.parcel.scalarInt() > 0) {
                document.failCarton(
                    d, QStringLiteral("Segnacollo \"%1\" già presente in Depotrix").arg(d.bcZelko));
                continue;
            }
            c.product.set("CODICE", d.itemCode);
            if (c.product.scalarInt() == 0)
                document.failCarton(
                    d, QStringLiteral("Prodotto collo \"%1\" non trovato in Depotrix").arg(d.itemCode));
        }
    } catch (const fb::Error& e) {
        // A check that cannot be made keeps the document out, and the next check starts afresh.
        m.fail(e.text());
        m_checks.reset();
    }
    // Stored even when checks failed; importChecked then refuses it with "Operazione fallita".
    m_checked = document;
}

bool TEntrataImporter::Verifica() {
    if (!m_checked)
        return false;
    // Re-checks a copy with every carton and header status cleared, so the verdict reflects the
    // databases as they are now rather than earlier marks. check() then replaces m_checked with
    // this fresh copy.
    TEntrata again = *m_checked;
    for (TEntrataDetail& d : again.details) {
        d.S = 0;
        d.errore.clear();
    }
    again.master.S = 0;
    again.master.errore.clear();
    check(again);
    return !again.inError();
}

// Always returns true: a failure surfaces as the OperationError raised by importChecked.
bool TEntrataImporter::Esegui() {
    importChecked();
    return true;
}

void TEntrataImporter::importChecked() {
    // Requires a prior check() and a document free of error marks; either failing case raises an
    // OperationError with MessageKind::Error and writes nothing.
    if (!m_checked)
        throw OperationError(QStringLiteral("Nessun documento di entrata verificato"), MessageKind::Error);
    if (m_checked->inError())
        throw OperationError(QStringLiteral("Operazione fallita"), MessageKind::Error);
    const TEntrata document = *m_checked;
    WarehouseOperation::write(QStringLiteral("Errore interno durante l'acquisizione del doc. entrata"),
                              [&] { writeDocument(document); });
}

void TEntrataImporter::writeDocument(const TEntrata& document) {
    const TEntrataMaster& m = document.master;
    const TCausaleRec* causale = document.causale();
    // A document without a causale counts as kind 0: no supplier or consignee is created, and both
    // provenance codes bind NULL.
    const int kind = causale ? causale->senderKind : 0;
    // Starts as the Replica sender code; kind 2 replaces it with a generated consignee code.
    QString sender = m.senderNameCode;
    // An empty default consignee binds NULL in DOCSOL, INDOC and every DETTCOLL row.
    const std::optional<QString> consignee = orNull(m_defaultConsignee);

    // 1. The sender.
    if (kind == 1) {
        step(QStringLiteral("Errore interno durante la creazione del fornitore cod. \"%1\" (%2)")
                 .arg(m.senderNameCode, m.senderName),
             [&] {
                 fb::Statement& known = prepare(
                     Database::Warehouse, QStringLiteral("SELECT COUNT(*) FROM FORNITORI WHERE "
                                                         "CODICEDEPOSITANTE = :DEP AND CODICE = :CODICE"));
                 known.set("DEP", depositor()).set("CODICE", m.senderNameCode);
                 // A supplier already coded for this depositor is reused as it is, because check()
                 // has already compared its name.
                 if (known.scalarInt() > 0)
                     return;
                 fb::Statement& insert = prepare(
                     Database::Warehouse, QStringLiteral("INSERT INTO FORNITORI (CODICEDEPOSITANTE, CODICE, "
                                                         "RAGIONESOCIALE) VALUES (:DEP, :CODICE, :NOME)"));
                 insert.set("DEP", depositor()).set("CODICE", m.senderNameCode).set("NOME", m.senderName);
                 insert.execute();
             });
    } else if (kind == 2) {
        step(QStringLiteral("Errore interno durante la creazione del cliente \"%1\"").arg(m.senderName), [&] {
            const qint64 counter = m_warehouseCounters->next(QStringLiteral("CODICECLIENTIDESCOUNTER"));
            // The code is the carton sign followed by the counter padded to 7 digits: sign "AB"
            // and counter 42 give "AB0000042". Every document of kind 2 inserts a new CLIENTIDES
            // row.
            sender = m_cartonSign + QStringLiteral("%1").arg(counter, 7, 10, QLatin1Char('0'));
            fb::Statement& insert = prepare(
                Database::Warehouse,
                QStringLiteral(
                    "INSERT INTO CLIENTIDES (CODICE, CODICEDEP, RAGSOC) VALUES (:CODICE, :DEP, :NOME)"));
            insert.set("CODICE", sender).set("DEP", depositor()).set("NOME", m.senderName);
            insert.execute();
        });
    }
    // Only one provenance column gets the code: the supplier column for kind 1, the client column
    // for kind 2, and both NULL otherwise.
    const std::optional<QString> supplierCode = kind == 1 ? std::optional<QString>(sender) : std::nullopt;
    const std::optional<QString> clientCode = kind == 2 ? std::optional<QString>(sender) : std::nullopt;
    const QString causalText = causale ? causale->causale : QString();
    const std::optional<qint64> cartons = countOrNull(m.crtsDocs);
    // NCARTONIDOCND is 1 exactly when no cartons were declared: crtsDocs 0 gives NUMEROCARTONI
    // NULL and 1 here, while crtsDocs 12 gives 12 and 0.
    const int cartonsNotDeclared = m.crtsDocs != 0 ? 0 : 1;

    // 2. The document header.
    qint64 docsol = 0;
    step(QStringLiteral("Errore interno durante la creazione del doc. entrata"), [&] {
        // The DOCSOL code comes from the document database's counter. It also forms SEGNADOC,
        // fills INDOC.RIFDOCSOL and marks every staged row.
        docsol = m_documentCounters->next(QStringLiteral("CODICEDOCSOLCOUNTER"));
        fb::Statement& insert = prepare(
            Database::Documents,
            QStringLiteral(
                "INSERT INTO DOCSOL (CODICE, CODICEDEPOSITANTE, DATADOC, NUMERODOC, SEGNADOC, DESTINATARIO, "
                "CAUSALE, "
                "CODICEFORNITOREPROVENIENZA, CODICECLIENTEPROVENIENZA, DATAORDINEPROVENIENZA, "
                "NUMEROORDINEPROVENIENZA, SOSPESO, NUMEROCARTONI, REF_TRUCK1, REF_TRUCK2, REF_TRUCK3, "
                "CMR_REF_FILE_1, CMR_REF_FILE_2, CMR_REF_FILE_3, DATACREAZIONEDOCENTRATA, DATAARRIVOMERCE, "
                "DATAINIZIOFATTURAZIONE, NUMEROCARTONIARRIVATI, NCOLLIDOCND, NCARTONIDOCND, STAMPATO) VALUES "
                "(:CODICE, :DEP, :DATADOC, :NUMERODOC, :SEGNADOC, :DESTINATARIO, :CAUSALE, :FORNITORE, "
                ":CLIENTE, "
                ":DATAORDINE, :NUMEROORDINE, 0, :NUMEROCARTONI, :REF_TRUCK1, :REF_TRUCK2, :REF_TRUCK3, "
                ":CMR1, :CMR2, "
                ":CMR3, :DATACREAZIONE, :DATAARRIVO, :DATAFATTURAZIONE, :ARRIVATI, 1, :NCARTONIDOCND, 0)"));
        // SEGNADOC is the code padded to 6 digits followed by the document sign: code 1234 and
        // sign "S" give "001234S". DATACREAZIONE repeats the document date.
        insert.set("CODICE", docsol)
            .set("DEP", depositor())
            .set("DATADOC", m.rptInDate.date())
            .set("NUMERODOC", m.rptInNr)
            .set("SEGNADOC", QStringLiteral("%1").arg(docsol, 6, 10, QLatin1Char('0')) + m_documentSign)
            .set("DESTINATARIO", consignee)
            .set("CAUSALE", causalText)
            .set("FORNITORE", supplierCode)
            .set("CLIENTE", clientCode)
            .set("DATAORDINE", dayOrNull(m.numOrdDate))
            .set("NUMEROORDINE", orNull(m.numOrdNr))
            .set("NUMEROCARTONI", cartons)
            .set("REF_TRUCK1", reference(m.courierName))
            .set("REF_TRUCK2", reference(m.ref1Transport))
            .set("REF_TRUCK3", reference(m.ref2Transport))
            .set("CMR1", reference(m.docTransportRef))
            .set("CMR2", reference(m.docTransportRef2))
            .set("CMR3", reference(m.docTransportRef3))
            .set("DATACREAZIONE", m.rptInDate.date())
            .set("DATAARRIVO", dayOrNull(m.arrivalDate))
            .set("DATAFATTURAZIONE", dayOrNull(m.ftDate))
            .set("ARRIVATI", countOrNull(m.crtsArrived))
            .set("NCARTONIDOCND", cartonsNotDeclared);
        insert.execute();
    });

    // 3. The entry document.
    qint64 indoc = 0;
    step(QStringLiteral("Errore interno durante la creazione del doc. ingresso"), [&] {
        // The INDOC ID comes from the warehouse counter and is bound as CODICEDOCUMENTOINGRESSO on
        // every parcel; RIFDOCSOL links it to the DOCSOL header written just before.
        indoc = m_warehouseCounters->next(QStringLiteral("IDINDOCCOUNTER"));
        fb::Statement& insert = prepare(
            Database::Warehouse,
            QStringLiteral(
                "INSERT INTO INDOC (ID, DEPOSITANTE, DATADOC, NUMERODOC, DESTINATARIO, TIPODOCUMENTO, "
                "RIFDOCSOL, "
                "CAUSALE, CODICEFORNITOREPROVENIENZA, CODICECLIENTEPROVENIENZA, SOSPESO, NUMEROCARTONI, "
                "DATAORDINEPROVENIENZA, NUMEROORDINEPROVENIENZA, DATACREAZIONEDOCENTRATA, DATAARRIVOMERCE, "
                "DATAINIZIOFATTURAZIONE, NUMEROCARTONIARRIVATI, NCOLLIDOCND, NCARTONIDOCND, REF_TRUCK1) "
                "VALUES "
                "(:ID, :DEP, :DATADOC, :NUMERODOC, :DESTINATARIO, 'T', :RIFDOCSOL, :CAUSALE, :FORNITORE, "
                ":CLIENTE, 0, "
                ":NUMEROCARTONI, :DATAORDINE, :NUMEROORDINE, :DATACREAZIONE, :DATAARRIVO, :DATAFATTURAZIONE, "
                ":ARRIVATI, 1, :NCARTONIDOCND, :REF_TRUCK1)"));
        insert.set("ID", indoc)
            .set("DEP", depositor())
            .set("DATADOC", m.rptInDate.date())
            .set("NUMERODOC", m.rptInNr)
            .set("DESTINATARIO", consignee)
            .set("RIFDOCSOL", docsol)
            .set("CAUSALE", causalText)
            .set("FORNITORE", supplierCode)
            .set("CLIENTE", clientCode)
            .set("NUMEROCARTONI", cartons)
            .set("DATAORDINE", dayOrNull(m.numOrdDate))
            .set("NUMEROORDINE", orNull(m.numOrdNr))
            .set("DATACREAZIONE", m.rptInDate.date())
            .set("DATAARRIVO", dayOrNull(m.arrivalDate))
            .set("DATAFATTURAZIONE", dayOrNull(m.ftDate))
            .set("ARRIVATI", countOrNull(m.crtsArrived))
            .set("NCARTONIDOCND", cartonsNotDeclared)
            .set("REF_TRUCK1", reference(m.courierName));
        insert.execute();
    });

    // 4. One movement sequence for the whole document.
    const qint64 sequence = m_warehouseCounters->next(QStringLiteral("NSEQUENZAMOVCOLCOUNTER"));

    // 5. The cartons.
    fb::Statement& parcel = prepare(
        Database::Warehouse,
        QStringLiteral(
            "INSERT INTO DETTCOLL (CODICECOLLO, DEPOSITANTE, PALLET, PRODCOLLO, CODICEABARRE, "
            "CODICEABARREDEP, DESTINATARIO, DATAULTIMAMODIFICA, ENTRATO, USCITO, STAMPATAETICHETTA, OP1, "
            "OP2, TIPOCOLLO, CODICEDOCUMENTOINGRESSO, SCOMPOSTO, INGRESSOCONDESTNOASS) VALUES "
            "(:CODICECOLLO, :DEP, NULL, :PRODCOLLO, :CODICEABARRE, :CODICEABARREDEP, :DESTINATARIO, "
            "CURRENT_DATE, 1, 0, 0, :OP, :OP, 'A', :INDOC, 0, 1)"));
    // The MOVCOL code is drawn inside the statement with GEN_ID rather than through the counter
    // source, and the movement carries no destination pallet.
    fb::Statement& movement =
        prepare(Database::Warehouse,
                QStringLiteral(
                    "INSERT INTO MOVCOL (CODICE, CAUSALE, DATA, NSEQUENZA, DEPOSITANTE, CODICECOLLO, "
                    "CODICEPALLETDESTINAZ, DATADOC, NDOC, OP1) VALUES (GEN_ID(CODICEMOVCOLCOUNTER,1), 'IN', "
                    ":DATA, :NSEQUENZA, :DEP, :CODICECOLLO, NULL, :DATADOC, :NDOC, :OP)"));
    // Staged rows live in the main archive; each carton's row is marked with the DOCSOL code, not
    // the INDOC ID.
    fb::Statement& staged = prepare(
        Database::Archive,
        QStringLiteral("UPDATE CORVELANEENTRATEREPLICA SET ID_DOC_ENTRATA_DEPOTRIX = :DOC WHERE ID = :ID"));
    // Parameters shared by every carton are bound once here; the loop sets only those that change
    // from carton to carton.
    parcel.set("DEP", depositor()).set("DESTINATARIO", consignee).set("OP", m_userNumber).set("INDOC", indoc);
    // Movements are dated on the arrival date when Replica gave one, otherwise on the clock's
    // current day.
    const QDate movementDay =
        m.arrivalDate.isValid() ? m.arrivalDate.date() : dataModule().clock().now().date();
    movement.set("DATA", movementDay)
        .set("NSEQUENZA", sequence)
        .set("DEP", depositor())
        .set("DATADOC", m.rptInDate.date())
        .set("NDOC", m.rptInNr)
        .set("OP", m_userNumber);
    staged.set("DOC", docsol);
    // For each carton: draw a parcel code, insert the parcel, insert its IN movement under that
    // code with the shared sequence, then mark the staged row. Any failure raises an
    // OperationError that ends the loop, so the remaining cartons are not written.
    for (const TEntrataDetail& d : document.details) {
        qint64 code = 0;
        step(QStringLiteral("Errore interno durante la creazione del collo %1").arg(d.bcZelko), [&] {
            code = m_warehouseCounters->next(QStringLiteral("CODICECOLLOCOUNTER"));
            parcel.set("CODICECOLLO", code)
                .set("PRODCOLLO", d.itemCode)
                .set("CODICEABARRE", d.bcZelko)
                .set("CODICEABARREDEP", orNull(d.bcCustomer));
            parcel.execute();
        });
        step(QStringLiteral("Errore interno durante la creazione dell'ingresso collo %1").arg(d.bcZelko),
             [&] {
                 movement.set("CODICECOLLO", code);
                 movement.execute();
             });
        // An update failure is reported by Replica row ID without the database text, unlike the
        // steps above, which append it.
        try {
            staged.set("ID", d.id);
            staged.execute();
        } catch (const fb::Error&) {
            throw OperationError(
                QStringLiteral("Errore interno durante l'aggiornamento dell'entrata Replica ID %1").arg(d.id),
                MessageKind::Error);
        }
    }
}

} // namespace corvelane
