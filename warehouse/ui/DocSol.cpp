/*
 * A dialog that lists inbound documents from the documents archive in an upper grid and, below it,
 * the warehouse parcels linked to the selected document, then writes a stock file for the chosen
 * one. It connects its own warehouse and documents attachments at construction; a failed
 * connection is reported, yet the dialog still opens, and later actions check isConnected. Row
 * changes restart a single-shot timer, so the parcel grid reloads only once the selection has
 * rested for kFollowDelayMs. confirm() asks for a path, hands the document and path to
 * StockFileWriter, and accepts only when the file was written, keeping its path in m_written.
 */
#include "warehouse/ui/DocSol.h"

#include "frame/DataModule.h"
#include "frame/HostDatabases.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "settings/FirebirdGridSource.h"
#include "settings/QMXGridModel.h"
#include "settings/ui/QMXGrid.h"
#include "warehouse/StockFileWriter.h"

#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace corvelane {

namespace {

// Each row change restarts the timer, so moving quickly through the rows reloads the parcels once,
// 400 ms after the last move.
constexpr int kFollowDelayMs = 400;

// The model is built on the host's main connection with the project, situation, user and company
// that identify its settings; its rows come from the data source set afterwards.
std::unique_ptr<QMXGridModel> gridFor(TTabXForm& context, int situation, const QString& table) {
    auto grid = std::make_unique<QMXGridModel>(context.IBDatabase1());
    grid->setCodiceProgetto(TDataModuleCorvelane::CodiceProgetto);
    grid->setCodiceSituazione(situation);
    grid->setUtente(context.GetNumUser());
    grid->setTableName(table);
    grid->setTabellaPiccola(true);
    grid->setBinDir(context.GetV(QStringLiteral("BinDir")));
    grid->setDitta(context.GetNomeDitta());
    return grid;
}

// A read-only grid with single-row selection; the parent widget owns the view.
TQMXGrid* viewFor(QMXGridModel& grid, Interaction& ui, const QString& name, QWidget* parent) {
    auto* view = new TQMXGrid(grid, ui, parent);
    view->setObjectName(name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

} // namespace

DocSol::DocSol(TTabXForm& context, Interaction& ui, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(ui) {
    setObjectName(QStringLiteral("DocSol"));
    setWindowTitle(QStringLiteral("Ottieni file da un documento di entrata - Utente: %1 - Ditta: %2")
                       .arg(context.GetNomeUser(), context.GetNomeDitta()));
    resize(900, 600);

    const HostDatabases host(context);
    // A failed connection is reported but construction goes on; the grid sources are still created
    // on the unconnected attachment.
    if (!HostDatabases::connectExistingPath(context.connector(), m_warehouse, host.warehousePath()))
        m_ui.error(QStringLiteral("Impossibile connettersi all'archivio Depotrix"));
    if (!HostDatabases::connectExistingPath(context.connector(), m_documentsDb, host.documentsPath()))
        m_ui.error(QStringLiteral("Impossibile connettersi all'archivio Quadrivo"));

    m_documentsSource = std::make_unique<FirebirdGridSource>(m_documentsDb);
    m_parcelsSource = std::make_unique<FirebirdGridSource>(m_warehouse);
    m_documents = gridFor(context, TDataModuleCorvelane::CodiceSituazione1, QStringLiteral("DOCSOL"));
    m_documents->setSorgenteDati(m_documentsSource.get());
    m_documents->setSQLIniziale(StockFileWriter::documentsGridSql());
    m_parcels = gridFor(context, TDataModuleCorvelane::CodiceSituazione2, QStringLiteral("DETTCOLL"));
    m_parcels->setSorgenteDati(m_parcelsSource.get());
    // Only the documents grid opens now; the parcels grid stays closed until a document is shown.
    if (m_documentsDb.isConnected()) {
        try {
            m_documents->open();
        } catch (const fb::Error& e) {
            m_ui.error(e.text());
        }
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Documenti di entrata:"), this));
    m_documentsView = viewFor(*m_documents, ui, QStringLiteral("GridDocumenti"), this);
    layout->addWidget(m_documentsView, 1);
    layout->addWidget(new QLabel(QStringLiteral("Colli collegati:"), this));
    m_parcelsView = viewFor(*m_parcels, ui, QStringLiteral("GridColli"), this);
    layout->addWidget(m_parcelsView, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::ActionRole);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(ok, &QPushButton::clicked, this, &DocSol::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The lower grid follows the selection once it has stopped changing.
    m_delay = new QTimer(this);
    m_delay->setObjectName(QStringLiteral("TimerColli"));
    m_delay->setSingleShot(true);
    m_delay->setInterval(kFollowDelayMs);
    connect(m_delay, &QTimer::timeout, this, &DocSol::showParcels);
    // start() restarts a running single-shot timer, so every row change pushes the reload back by
    // the full delay.
    connect(m_documentsView->selectionModel(), &QItemSelectionModel::currentRowChanged, m_delay,
            qOverload<>(&QTimer::start));
    // A reopened grid (sort, search) gets a new selection model's worth of rows.
    connect(m_documents.get(), &QMXGridModel::modelReset, m_delay, qOverload<>(&QTimer::start));
}

DocSol::~DocSol() = default;

// The CODICE column is found by its field name in the layout, not by position. No current row, no
// CODICE column or text that is not a number gives nullopt.
std::optional<qint64> DocSol::selectedDocument() const {
    const QModelIndex current = m_documentsView->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    const auto& columns = m_documents->layout();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].fieldName != QLatin1String("CODICE"))
            continue;
        // Numbers are shown with their thousands separators.
        QString text = m_documents->index(current.row(), int(i)).data().toString();
        // For example, "1.234" becomes "1234", read as 1234; the minus sign is kept.
        text.remove(QRegularExpression(QStringLiteral("[^0-9-]")));
        bool ok = false;
        const qint64 code = text.toLongLong(&ok);
        return ok ? std::optional<qint64>(code) : std::nullopt;
    }
    return std::nullopt;
}

void DocSol::showParcels() {
    m_delay->stop();
    const std::optional<qint64> document = selectedDocument();
    // Showing the same document again is skipped, so a re-sort that keeps the same current row
    // does not query again.
    if (!m_warehouse.isConnected() || !document || document == m_shownDocument)
        return;
    // Recorded before opening, so a failing open is not retried for that document until another
    // one has been shown.
    m_shownDocument = document;
    try {
        m_parcels->setSQLIniziale(StockFileWriter::linkedParcelsGridSql(*document));
        m_parcels->open();
    } catch (const fb::Error& e) {
        m_ui.error(e.text());
    }
}

// Checked in order: a selected document, a chosen path, the warehouse connection. A cancelled or
// empty path returns silently.
void DocSol::confirm() {
    const std::optional<qint64> document = selectedDocument();
    if (!document) {
        m_ui.warning(QStringLiteral("Selezionare un documento"));
        return;
    }
    const std::optional<QString> path = m_ui.chooseFile(StockFileWriter::saveRequest());
    if (!path || path->isEmpty())
        return;
    if (!m_warehouse.isConnected()) {
        m_ui.error(QStringLiteral("Impossibile connettersi all'archivio Depotrix"));
        return;
    }
    const StockFileWriteResult result =
        StockFileWriter(m_ui).write(m_warehouse, m_documentsDb, {*document, *path});
    // Any other outcome leaves the dialog open for another try.
    if (result.outcome != StockFileWriteResult::Outcome::Written)
        return;
    m_written = result.path;
    accept();
}

// QDialog routes accept and reject through done, so both grids are closed on every way out; only
// open ones are closed.
void DocSol::done(int result) {
    // The layouts the user gave the grids are kept for the next opening.
    if (m_documents->isOpen())
        m_documents->close();
    if (m_parcels->isOpen())
        m_parcels->close();
    QDialog::done(result);
}

} // namespace corvelane
