/*
 * Lets the user pick one row of a barcode generation log table. A QMXGridModel is configured with
 * the project, user, firm and table, fed by a FirebirdGridSource, and shown read-only in a
 * TQMXGrid. selectedId() reads the ID column of the current row while the grid model is open.
 * done() saves that ID, or nothing when the dialog is cancelled, before closing the model. After
 * that, selectedId() returns the saved value.
 */
#include "export/ui/SelLogBarcodeGenForm.h"

#include "export/BarcodeLog.h"
#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "settings/FirebirdGridSource.h"
#include "settings/QMXGridModel.h"
#include "settings/ui/QMXGrid.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace corvelane {

TSelLogBarcodeGenForm::TSelLogBarcodeGenForm(TTabXForm& context, Interaction& ui, QWidget* parent)
    : QDialog(parent), m_source(std::make_unique<FirebirdGridSource>(context.IBDatabase1())),
      m_grid(std::make_unique<QMXGridModel>(context.IBDatabase1())) {
    setObjectName(QStringLiteral("SelLogBarcodeGenForm"));
    setWindowTitle(QStringLiteral("Selezione log generazione barcode"));
    resize(640, 400);

    m_grid->setCodiceProgetto(TDataModuleCorvelane::CodiceProgetto);
    m_grid->setCodiceSituazione(TDataModuleCorvelane::CodiceSituazione3);
    m_grid->setUtente(context.GetNumUser());
    m_grid->setTableName(QLatin1String(BarcodeLog::kTable));
    m_grid->setTabellaPiccola(true);
    m_grid->setBinDir(context.GetV(QStringLiteral("BinDir")));
    m_grid->setDitta(context.GetNomeDitta());
    // The model gets a raw pointer to the source, which the form owns through m_source.
    m_grid->setSorgenteDati(m_source.get());
    m_grid->setSQLIniziale(QStringLiteral("SELECT * FROM LOG_GEN_BARCODE"));
    // Every setting above is made before open(), which loads the rows.
    m_grid->open();

    auto* layout = new QVBoxLayout(this);
    m_view = new TQMXGrid(*m_grid, ui, this);
    m_view->setObjectName(QStringLiteral("GridLog"));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_view, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_view, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    // The first row is preselected, so OK pressed at once returns its ID. An empty log leaves
    // nothing selected.
    if (m_grid->rowCount() > 0)
        selectRow(0);
}

TSelLogBarcodeGenForm::~TSelLogBarcodeGenForm() = default;

void TSelLogBarcodeGenForm::selectRow(int row) {
    m_view->setCurrentIndex(m_grid->index(row, 0));
    m_view->selectRow(row);
}

std::optional<qint64> TSelLogBarcodeGenForm::selectedId() const {
    // While the model is open, the view's current row is read; once done() has closed it, the ID
    // saved there is returned.
    return m_grid->isOpen() ? currentId() : m_chosen;
}

std::optional<qint64> TSelLogBarcodeGenForm::currentId() const {
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    const auto& columns = m_grid->layout();
    for (size_t i = 0; i < columns.size(); ++i) {
        // The ID column is found by its field name, because its position depends on the grid's
        // column layout.
        if (columns[i].fieldName != QLatin1String("ID"))
            continue;
        // Numbers are shown with their thousands separators.
        QString text = m_grid->index(current.row(), int(i)).data().toString();
        // Only digits and minus signs are kept: "1.234" becomes 1234. Text left empty fails the
        // conversion and gives no ID.
        text.remove(QRegularExpression(QStringLiteral("[^0-9-]")));
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        return ok ? std::optional<qint64>(id) : std::nullopt;
    }
    return std::nullopt;
}

void TSelLogBarcodeGenForm::done(int result) {
    // The ID is read before the model closes, because reading afterwards goes to m_chosen instead
    // of the view.
    m_chosen = result == QDialog::Accepted ? currentId() : std::nullopt;
    // The user's layout is kept however the dialog closes; a layout that cannot be stored
    // costs the user nothing else.
    try {
        // An exception from close() is swallowed, so QDialog::done always runs and the dialog
        // always closes.
        m_grid->close();
    } catch (const std::exception&) {
    }
    QDialog::done(result);
}

} // namespace corvelane
