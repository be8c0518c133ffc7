/*
 * Shows the Replica inbound documents of an EntrateReplicaSession in a dialog: a document grid
 * with the cartons of the current document beside it, and a summary memo, a wait label and a
 * progress bar below. The session holds the documents and the selection; the form reads them and
 * repaints through callbacks the session calls on a selection change or to show a wait text.
 * Loading happens once, on the first show, and acquisition refills the grids only when it ends as
 * Done. F3 or a double click on a document row toggles that row's selection.
 */
#include "replica/inbound/ui/TEntrateReplicaForm.h"

#include "frame/ui/FormButton.h"
#include "frame/ui/QtInteraction.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvelane {

namespace {

// Used for rows in error, documents and cartons alike; it takes precedence over the selection
// colour.
const QColor kErrorColour(255, 160, 160);
const QColor kSelectedColour(255, 236, 140);

// Every grid is read-only, selects one whole row at a time and has no row header; column 0 of the
// document grid carries the progressivo used to find each document.
QTableWidget* grid(const QString& name, const QStringList& headers, QWidget* parent) {
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    return t;
}

QString day(const QDateTime& date) {
    return entrataDay(date);
}

// An invalid colour restores the default brush, which clears an earlier highlight from a row that
// is neither selected nor in error; cells without an item are skipped.
void paintRow(QTableWidget* table, int row, const QColor& colour) {
    for (int c = 0; c < table->columnCount(); ++c)
        if (QTableWidgetItem* item = table->item(row, c))
            item->setBackground(colour.isValid() ? QBrush(colour) : QBrush());
}

} // namespace

TEntrateReplicaForm::TEntrateReplicaForm(TDataModuleCorvelane& dataModule, Interaction* ui, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("EntrateReplicaForm"));
    resize(1200, 700);
    auto* layout = new QVBoxLayout(this);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    m_documents =
        grid(QStringLiteral("GridDocumenti"),
             {QStringLiteral("Progr."), QStringLiteral("RptInNr"), QStringLiteral("RptInDate"),
              QStringLiteral("ArrivalDate"), QStringLiteral("FtDate"), QStringLiteral("InboundType"),
              QStringLiteral("SenderNameCode"), QStringLiteral("SenderName"), QStringLiteral("NumOrdNr"),
              QStringLiteral("NumOrdDate"), QStringLiteral("CourierName"), QStringLiteral("Ref1Transport"),
              QStringLiteral("Ref2Transport"), QStringLiteral("DocTransportRef"),
              QStringLiteral("DocTransportRef2"), QStringLiteral("DocTransportRef3"),
              QStringLiteral("CrtsDocs"), QStringLiteral("CrtsArrived"), QStringLiteral("Errore")},
             splitter);
    m_cartons = grid(QStringLiteral("GridColli"),
                     {QStringLiteral("Id"), QStringLiteral("BcZelko"), QStringLiteral("ItemCode"),
                      QStringLiteral("BcCustomer"), QStringLiteral("Errore")},
                     splitter);
    splitter->addWidget(m_documents);
    splitter->addWidget(m_cartons);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 3);
    // The filter lets F3 on the document grid reach eventFilter before the table handles the key.
    m_documents->installEventFilter(this);
    connect(m_documents, &QTableWidget::currentCellChanged, this, [this] { fillCartons(); });
    connect(m_documents, &QTableWidget::cellDoubleClicked, this, [this] {
        // A double click does what F3 does.
        QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        // sendEvent passes through the filter installed on the grid, so the synthetic key takes
        // the same toggle path as a real F3.
        QApplication::sendEvent(m_documents, &f3);
    });

    auto* summary = new QGroupBox(QStringLiteral(" Riepilogo"), this);
    auto* summaryLayout = new QVBoxLayout(summary);
    m_memo = new QPlainTextEdit(summary);
    m_memo->setObjectName(QStringLiteral("MemoRiepilogo"));
    m_memo->setReadOnly(true);
    summaryLayout->addWidget(m_memo);
    layout->addWidget(summary, 1);

    m_wait = new QLabel(this);
    m_wait->setObjectName(QStringLiteral("PannelloAttesa"));
    m_wait->setAlignment(Qt::AlignCenter);
    m_wait->hide();
    layout->addWidget(m_wait);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("BarraAcquisizione"));
    m_progress->setRange(0, 100);
    m_progress->setFormat(QStringLiteral("Acquisizione %p%"));
    m_progress->hide();
    layout->addWidget(m_progress);

    auto* buttons = new QHBoxLayout;
    QPushButton* all = formButton(QStringLiteral("ButtonSelezTutto"), QStringLiteral("Selez. tutto"), this);
    QPushButton* none =
        formButton(QStringLiteral("ButtonDeselezTutto"), QStringLiteral("Deselez. tutto"), this);
    m_acquire = formButton(QStringLiteral("ButtonAcquisisci"), QStringLiteral("Acquisisci"), this);
    m_acquire->setEnabled(false);
    QPushButton* close = formButton(QStringLiteral("ButtonChiudi"), QStringLiteral("Chiudi"), this);
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch(1);
    buttons->addWidget(m_acquire);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // A caller-supplied interaction is used as given; otherwise the form owns a QtInteraction,
    // kept in m_ownInteraction, that writes to its memo and progress bar.
    if (ui) {
        m_ui = ui;
    } else {
        m_ownInteraction = std::make_unique<QtInteraction>(this, m_memo, m_progress);
        m_ui = m_ownInteraction.get();
    }
    // The session is built only after m_ui is set, since it is handed *m_ui.
    m_session = std::make_unique<EntrateReplicaSession>(dataModule, *m_ui);
    setWindowTitle(m_session->caption());
    m_session->setSelectionChanged([this] { paintDocuments(); });
    m_session->setWaitPanel([this](const QString& text) { showWait(text); });

    connect(all, &QPushButton::clicked, this, [this] { m_session->selectAll(); });
    connect(none, &QPushButton::clicked, this, [this] { m_session->deselectAll(); });
    // Only a Done outcome rebuilds the grids; after any other outcome the rows stay as they were.
    connect(m_acquire, &QPushButton::clicked, this, [this] {
        const auto outcome = m_session->acquire().outcome;
        if (outcome == EntrateAcquisitionResult::Outcome::Done)
            fillDocuments();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

TEntrateReplicaForm::~TEntrateReplicaForm() = default;

void TEntrateReplicaForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The first show starts the session; later shows, such as after a hide, do nothing.
    if (!m_started)
        start();
}

void TEntrateReplicaForm::start() {
    m_started = true;
    // The acquire button is enabled only when the session's start reports success.
    m_acquire->setEnabled(m_session->start());
    fillDocuments();
}

bool TEntrateReplicaForm::eventFilter(QObject* watched, QEvent* event) {
    // Only F3 on the document grid is consumed; every other event gets the default handling.
    if (watched == m_documents && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        toggleCurrent();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TEntrateReplicaForm::toggleCurrent() {
    const int progressivo = currentProgressivo();
    // A progressivo of 0 means there is no current row or the first cell is unreadable, so nothing
    // is toggled.
    if (progressivo > 0)
        m_session->toggle(progressivo);
}

int TEntrateReplicaForm::currentProgressivo() const {
    const int row = m_documents->currentRow();
    if (row < 0)
        return 0;
    const QTableWidgetItem* item = m_documents->item(row, 0);
    return item ? item->text().toInt() : 0;
}

void TEntrateReplicaForm::fillDocuments() {
    const TEntrataList& documents = m_session->documents();
    // Signals are off while rows are rebuilt, so currentCellChanged does not call fillCartons
    // against a half-filled grid.
    m_documents->blockSignals(true);
    m_documents->setRowCount(int(documents.size()));
    for (int r = 0; r < int(documents.size()); ++r) {
        const TEntrataMaster& m = documents[std::size_t(r)].master;
        // The cells follow the header order set in the constructor, 19 columns from Progr. to
        // Errore.
        const QStringList cells{QString::number(m.progressivo),
                                m.rptInNr,
                                day(m.rptInDate),
                                day(m.arrivalDate),
                                day(m.ftDate),
                                m.inboundType,
                                m.senderNameCode,
                                m.senderName,
                                m.numOrdNr,
                                day(m.numOrdDate),
                                m.courierName,
                                m.ref1Transport,
                                m.ref2Transport,
                                m.docTransportRef,
                                m.docTransportRef2,
                                m.docTransportRef3,
                                QString::number(m.crtsDocs),
                                QString::number(m.crtsArrived),
                                m.errore};
        for (int c = 0; c < int(cells.size()); ++c)
            m_documents->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    m_documents->blockSignals(false);
    // Moving to the first cell after signals are back can trigger fillCartons. The explicit call
    // below also covers an empty list, or a current cell that did not change.
    if (!documents.empty())
        m_documents->setCurrentCell(0, 0);
    paintDocuments();
    fillCartons();
}

void TEntrateReplicaForm::paintDocuments() {
    for (int r = 0; r < m_documents->rowCount(); ++r) {
        // Rows are matched to session documents by the progressivo in column 0, not by position.
        const int progressivo = m_documents->item(r, 0)->text().toInt();
        const TEntrata* d = m_session->document(progressivo);
        QColor colour;
        if (d && d->inError())
            colour = kErrorColour;
        else if (m_session->isSelected(progressivo))
            colour = kSelectedColour;
        paintRow(m_documents, r, colour);
    }
}

void TEntrateReplicaForm::fillCartons() {
    // Emptied first, so the carton grid stays blank when there is no current document.
    m_cartons->setRowCount(0);
    const TEntrata* d = m_session->document(currentProgressivo());
    if (!d)
        return;
    m_cartons->setRowCount(int(d->details.size()));
    for (int r = 0; r < int(d->details.size()); ++r) {
        const TEntrataDetail& c = d->details[std::size_t(r)];
        const QStringList cells{QString::number(c.id), c.bcZelko, c.itemCode, c.bcCustomer, c.errore};
        for (int col = 0; col < int(cells.size()); ++col)
            m_cartons->setItem(r, col, new QTableWidgetItem(cells[col]));
        // A carton with a nonzero S status is painted in the error colour; the others get the
        // default brush.
        paintRow(m_cartons, r, c.S != 0 ? kErrorColour : QColor());
    }
}

void TEntrateReplicaForm::showWait(const QString& text) {
    m_wait->setText(text);
    m_wait->setVisible(!text.isEmpty());
    // Non-empty text is painted at once by processing pending events with user input excluded, so
    // the label shows during a long run without clicks or keys acting on the form. Empty text
    // hides the label.
    if (!text.isEmpty())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace corvelane
