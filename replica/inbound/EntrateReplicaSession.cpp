/*
 * Drives the second stage of the receipt import: start opens a TEntrataImporter and loads the
 * preview, load reads the open staged rows in one read transaction and lets buildEntratePreview
 * group and check them, and the selection is kept as progressive numbers in text form, in the
 * order they were picked. acquire checks the picked documents against each other, asks for
 * confirmation, then checks and imports them one at a time through the importer and reloads the
 * preview. The importer must be open before acquire can do anything, and documents in error are
 * kept out of the selection by toggle, selectAll and the preview's preselection.
 */
#include "replica/inbound/EntrateReplicaSession.h"

#include "frame/DataModule.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "replica/inbound/TEntrataImporter.h"

namespace corvelane {

namespace {

// Prefix of every refusal; refuse appends the reason after a carriage return, e.g. "Operazione non
// consentita\rNessuna selezione effettuata".
const QString kNotAllowed = QStringLiteral("Operazione non consentita");

} // namespace

EntrateReplicaSession::EntrateReplicaSession(TDataModuleCorvelane& dataModule, Interaction& ui)
    : m_dataModule(dataModule), m_ui(ui) {}

EntrateReplicaSession::~EntrateReplicaSession() = default;

QString EntrateReplicaSession::caption() const {
    TTabXForm& context = m_dataModule.context();
    return QStringLiteral("Import entrate da Replica - Utente: %1 - Ditta: %2")
        .arg(context.GetNomeUser(), context.GetNomeDitta());
}

// m_canAcquire is cleared first so any failure leaves acquisition disabled. An open failure
// returns before any preview is loaded, while a preview read failure keeps the importer but still
// disables acquisition.
bool EntrateReplicaSession::start() {
    m_canAcquire = false;
    // Each start replaces any previous importer with a fresh one.
    m_importer = std::make_unique<TEntrataImporter>(m_dataModule, m_ui);
    try {
        m_importer->open();
    } catch (const OperationError& e) {
        m_ui.memo(e.message());
        return false;
    } catch (const fb::Error& e) {
        m_ui.memo(e.text());
        return false;
    }
    m_canAcquire = true;
    try {
        load(true);
    } catch (const fb::Error& e) {
        m_ui.memo(e.text());
        m_canAcquire = false;
    }
    return m_canAcquire;
}

// Reads every staged row not yet tied to an inbound document, in the order the preview's grouping
// relies on; the cursor is closed before the read transaction commits.
std::vector<TCorvelaneEntrateReplicaDBData> EntrateReplicaSession::readStagedRows() {
    fb::Transaction read(m_dataModule.context().IBDatabase1(),
                         fb::TransactionOptions{fb::TransactionOptions::Isolation::Concurrency, false, true});
    fb::Statement select(
        read, "SELECT ID, RPTINNR, RPTINDATE, ARRIVALDATE, FTDATE, INBOUNDTYPE, SENDERNAMECODE, "
              "SENDERNAME, NUMORDNR, NUMORDDATE, COURIERNAME, REF1TRANSPORT, REF2TRANSPORT, "
              "DOCTRANSPORTREF, DOCTRANSPORTREF2, DOCTRANSPORTREF3, CRTSDOCS, CRTSARRIVED, BCZELKO, "
              "ITEMCODE, BCCUSTOMER FROM CORVELANEENTRATEREPLICA "
              "WHERE ID_DOC_ENTRATA_DEPOTRIX IS NULL ORDER BY RPTINDATE, RPTINNR, ID");
    select.execute();
    std::vector<TCorvelaneEntrateReplicaDBData> rows;
    while (select.fetch()) {
        TCorvelaneEntrateReplicaDBData r;
        // Column indexes follow the select list position by position, so a new column must be
        // added in both places.
        r.id = select.integer(0);
        r.rptInNr = select.text(1);
        r.rptInDate = select.optTimestamp(2);
        r.arrivalDate = select.optTimestamp(3);
        r.ftDate = select.optTimestamp(4);
        r.inboundType = select.text(5);
        r.senderNameCode = select.text(6);
        r.senderName = select.text(7);
        r.numOrdNr = select.text(8);
        r.numOrdDate = select.optTimestamp(9);
        r.courierName = select.text(10);
        r.ref1Transport = select.text(11);
        r.ref2Transport = select.text(12);
        r.docTransportRef = select.text(13);
        r.docTransportRef2 = select.text(14);
        r.docTransportRef3 = select.text(15);
        r.crtsDocs = select.integer(16);
        r.crtsArrived = select.integer(17);
        r.bcZelko = select.text(18);
        r.itemCode = select.text(19);
        r.bcCustomer = select.text(20);
        rows.push_back(std::move(r));
    }
    select.closeCursor();
    read.commit();
    return rows;
}

// Memo, documents and selection are cleared before reading, so an fb::Error thrown by the read
// leaves an empty preview behind.
void EntrateReplicaSession::load(bool preselect) {
    m_ui.clearMemo();
    m_documents.clear();
    m_selection.clear();
    // The database check runs only while the importer is open; otherwise documents get only the
    // checks that need no database.
    EntratePreview preview = buildEntratePreview(readStagedRows(), preselect, [this](TEntrata& document) {
        if (m_importer && m_importer->isOpen())
            m_importer->check(document);
    });
    m_documents = std::move(preview.documents);
    m_selection = std::move(preview.selection);
    for (const QString& line : preview.memo)
        m_ui.memo(line);
    selectionChanged();
}

const TEntrata* EntrateReplicaSession::document(int progressivo) const {
    for (const TEntrata& d : m_documents)
        if (d.master.progressivo == progressivo)
            return &d;
    return nullptr;
}

bool EntrateReplicaSession::isSelected(int progressivo) const {
    // Selection keys are the progressive numbers as text, so 7 matches "7".
    return m_selection.contains(QString::number(progressivo));
}

void EntrateReplicaSession::toggle(int progressivo) {
    const TEntrata* d = document(progressivo);
    if (!d)
        return;
    if (d->inError()) {
        m_ui.warning(QStringLiteral("Entrata non selezionabile"));
        return;
    }
    const QString key = QString::number(progressivo);
    // removeOne returns false when the number was absent, so it is appended at the end; toggling
    // twice removes it again without reordering the others.
    if (!m_selection.removeOne(key))
        m_selection << key;
    selectionChanged();
}

void EntrateReplicaSession::selectAll() {
    m_selection.clear();
    for (const TEntrata& d : m_documents)
        if (!d.inError())
            m_selection << QString::number(d.master.progressivo);
    selectionChanged();
    // The warning comes after the repaint, so the grid already shows the empty selection.
    if (m_selection.isEmpty())
        m_ui.warning(QStringLiteral("Nessuna entrata selezionabile"));
}

void EntrateReplicaSession::deselectAll() {
    m_selection.clear();
    selectionChanged();
}

void EntrateReplicaSession::selectionChanged() {
    if (m_selectionChanged)
        m_selectionChanged();
}

void EntrateReplicaSession::wait(const QString& text) {
    if (m_wait)
        m_wait(text);
}

EntrateAcquisitionResult EntrateReplicaSession::acquire() {
    using Outcome = EntrateAcquisitionResult::Outcome;
    EntrateAcquisitionResult result;
    // Hides the wait panel, records NotAllowed with the combined message, warns, and returns a
    // copy of result.
    const auto refuse = [&](const QString& reason) {
        wait(QString());
        result.outcome = Outcome::NotAllowed;
        result.message = kNotAllowed + QLatin1Char('\r') + reason;
        m_ui.warning(result.message);
        return result;
    };
    // Without an open importer, or after a failed start, the same no-selection reason is shown.
    if (!m_canAcquire || !m_importer)
        return refuse(QStringLiteral("Nessuna selezione effettuata"));
    if (m_selection.isEmpty())
        return refuse(QStringLiteral("Nessuna selezione effettuata"));

    wait(QStringLiteral("Verifica dati"));
    std::vector<const TEntrata*> selected;
    // Keys with no matching document are dropped silently.
    for (const QString& key : m_selection)
        if (const TEntrata* d = document(key.toInt()))
            selected.push_back(d);
    if (const auto clash = crossDocumentClash(selected))
        return refuse(*clash);
    wait(QString());

    if (!m_ui.ask(
            QStringLiteral("Effettuare l'acquisizione di %1 documenti di entrata?").arg(selected.size()))) {
        result.outcome = Outcome::Declined;
        return result;
    }

    // The documents are copied: a reload would free what `selected` points at.
    std::vector<TEntrata> work;
    for (const TEntrata* d : selected)
        work.push_back(*d);
    // Resets the progress bar and reports the failure. Documents imported earlier stay imported,
    // and the preview is not reloaded.
    const auto fail = [&](const QString& text) {
        m_ui.progress(-1);
        result.outcome = Outcome::Failed;
        result.message = text;
        m_ui.error(text);
        return result;
    };
    m_ui.progress(0);
    for (std::size_t i = 0; i < work.size(); ++i) {
        // Progress is set before each document: with 3 documents it shows 33, 66 and 100.
        m_ui.progress(int((i + 1) * 100 / work.size()));
        // Each document is checked again on a copy at import time; one found in error stops the
        // whole run after its error block is written to the memo.
        TEntrata document = work[i];
        m_importer->check(document);
        if (document.inError()) {
            for (const QString& line : document.errorLines())
                m_ui.memo(line);
            return fail(QStringLiteral("Operazione fallita"));
        }
        try {
            // importChecked follows check on the same document. An OperationError ends the run
            // with its message; other exceptions propagate out of acquire.
            m_importer->importChecked();
        } catch (const OperationError& e) {
            return fail(e.message());
        }
        ++result.imported;
    }
    m_ui.progress(-1);
    wait(QStringLiteral("Caricamento anteprima"));
    // The reload uses no preselection, so the selection ends empty.
    load(false);
    wait(QString());
    result.outcome = Outcome::Done;
    result.message = QStringLiteral("Operazione completata");
    m_ui.information(result.message);
    return result;
}

} // namespace corvelane
