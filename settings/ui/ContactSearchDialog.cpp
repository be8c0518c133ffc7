/*
 * Searches classification or action rows as the user types, and returns the chosen DESCRIZIONE.
 * The constructor builds the field, grid and buttons and reads the rows once. Each text change
 * restarts a single-shot timer, whose timeout calls refresh(), which asks ContactLookups for the
 * rows matching the text. giveBack(), reached by Enter, "&Ritorna" or a double click, stores
 * column 0 of the current row and accepts.
 */
#include "settings/ui/ContactSearchDialog.h"

#include "frame/Interaction.h"
#include "platform/db/Error.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace corvelane {

ContactSearchDialog::ContactSearchDialog(ContactLookups& lookups, ContactTable table, Interaction& ui,
                                         QWidget* parent)
    : QDialog(parent), m_lookups(lookups), m_table(table), m_ui(ui) {
    setObjectName(QStringLiteral("ContactSearchDialog"));
    setWindowTitle(table == ContactTable::Actions ? QStringLiteral("Ricerca azione")
                                                  : QStringLiteral("Ricerca classificazione"));
    resize(560, 420);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("EditRicerca"));
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("GridRisultati"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("DESCRIZIONE"), QStringLiteral("DESCRIZIONE1")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_ritorna = new QPushButton(QStringLiteral("&Ritorna"), this);
    m_ritorna->setObjectName(QStringLiteral("ButtonRitorna"));
    m_chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    m_chiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    // Neither button may become the dialog's default, so Enter in the search field reaches
    // returnPressed instead of clicking a button.
    m_ritorna->setAutoDefault(false);
    m_chiudi->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ritorna);
    buttons->addWidget(m_chiudi);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    m_delay = new QTimer(this);
    m_delay->setObjectName(QStringLiteral("TimerRicerca"));
    m_delay->setSingleShot(true);
    m_delay->setInterval(400);
    connect(m_delay, &QTimer::timeout, this, &ContactSearchDialog::refresh);
    // Every change starts the wait again: the rows are read once the user stops typing.
    connect(m_search, &QLineEdit::textChanged, m_delay, qOverload<>(&QTimer::start));
    connect(m_search, &QLineEdit::returnPressed, this, &ContactSearchDialog::giveBack);
    connect(m_ritorna, &QPushButton::clicked, this, &ContactSearchDialog::giveBack);
    connect(m_chiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &ContactSearchDialog::giveBack);
    // The first read uses the empty field, so the grid is filled before the user types.
    refresh();
}

void ContactSearchDialog::refresh() {
    // Stopping the timer keeps a pending timeout from reading the same rows again after a direct
    // call.
    m_delay->stop();
    std::vector<ContactEntry> rows;
    try {
        rows = m_lookups.search(m_table, m_search->text());
    } catch (const fb::Error& e) {
        m_ui.error(QStringLiteral("Errore interno di accesso alla funzionalità di ricerca\r") + e.text());
    }
    m_grid->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        m_grid->setItem(row, 0, new QTableWidgetItem(rows[size_t(row)].shown));
        m_grid->setItem(row, 1, new QTableWidgetItem(rows[size_t(row)].kept));
    }
    // Selecting the first row lets Enter or "&Ritorna" return it without a click.
    if (!rows.empty())
        m_grid->selectRow(0);
}

void ContactSearchDialog::giveBack() {
    // An empty grid neither stores nor accepts, so the dialog stays open.
    if (m_grid->rowCount() == 0)
        return;
    // With no current row, the first row is taken.
    const int row = m_grid->currentRow() < 0 ? 0 : m_grid->currentRow();
    m_chosen = m_grid->item(row, 0)->text();
    accept();
}

} // namespace corvelane
