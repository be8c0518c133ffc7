/*
 * Provides three modal windows for the settings form: a depositor drop-down, a grid lookup over a
 * table of the ZelkoDesk archive, and a maximised read-only text viewer. The lookup reads its rows
 * through a FirebirdGridSource on the ZelkoDesk attachment, while the grid model keeps its layout
 * in the context form's main archive, keyed by project, situation code and user. The grid is
 * opened before its captions are adjusted and closed once the chosen value has been read.
 */
#include "settings/ui/LookupDialogs.h"

#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "settings/FirebirdGridSource.h"
#include "settings/QMXGridModel.h"
#include "settings/ui/QMXGrid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvelane {

DepositorDialog::DepositorDialog(const QStringList& codes, const QString& current, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("DepositorDialog"));
    setWindowTitle(QStringLiteral("Selezione depositante"));
    m_codes = new QComboBox(this);
    m_codes->setObjectName(QStringLiteral("ComboDepositante"));
    m_codes->addItems(codes);
    // indexOf gives -1 when current is not among the codes, which leaves the combo with no
    // selection, so chosen() then returns an empty string.
    m_codes->setCurrentIndex(int(codes.indexOf(current)));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("ButtonOk"));
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("ButtonAnnulla"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Depositante:"), this));
    layout->addWidget(m_codes);
    layout->addWidget(buttons);
}

QString DepositorDialog::chosen() const {
    return m_codes->currentText();
}

std::optional<QString> runZelkoDeskLookup(ZelkoDeskLookup lookup, fb::Attachment& zelkoDesk,
                                          TTabXForm& context, Interaction& ui, QWidget* parent) {
    struct Column {
        const char* name;
        const char* caption;
    };
    // Delivery data reads three columns of DATIDICONSEGNA; any other lookup reads two of
    // TIPIINCASSO. The first listed column (ID or CODICE) is the value handed back.
    const bool delivery = lookup == ZelkoDeskLookup::DeliveryData;
    const QString table = delivery ? QStringLiteral("DATIDICONSEGNA") : QStringLiteral("TIPIINCASSO");
    const std::vector<Column> columns =
        delivery ? std::vector<Column>{{"ID", ""},
                                       {"VALOREDATOESPOSTO", "Valore esposto"},
                                       {"VALOREDATOSALVATO", "Valore salvato"}}
                 : std::vector<Column>{{"CODICE", "Codice"}, {"DESCRIZIONE", "Descrizione"}};
    const QString returned = QLatin1String(columns.front().name);

    QStringList names;
    for (const Column& column : columns)
        names << QLatin1String(column.name);
    FirebirdGridSource source(zelkoDesk);
    // The layout is the user's, kept in the main archive like every grid of the module.
    QMXGridModel grid(context.IBDatabase1());
    grid.setCodiceProgetto(TDataModuleCorvelane::CodiceProgetto);
    grid.setCodiceSituazione(delivery ? TDataModuleCorvelane::CodiceSituazione5
                                      : TDataModuleCorvelane::CodiceSituazione7);
    grid.setUtente(context.GetNumUser());
    grid.setTableName(table);
    grid.setTabellaPiccola(true);
    grid.setSorgenteDati(&source);
    // For the collection-type lookup this gives "SELECT CODICE, DESCRIZIONE FROM TIPIINCASSO".
    grid.setSQLIniziale(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), table));
    // Only columns whose caption still equals their field name get the default caption, so a
    // caption the user renamed is kept; ID's default caption is empty.
    grid.open();
    // Captions of a layout the user has not changed yet.
    for (int i = 0; i < int(grid.layout().size()); ++i)
        for (const Column& column : columns)
            if (grid.layout()[size_t(i)].fieldName == QLatin1String(column.name) &&
                grid.layout()[size_t(i)].caption == QLatin1String(column.name))
                grid.setColumnCaption(i, QString::fromUtf8(column.caption));

    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ZelkoDeskLookupDialog"));
    dialog.setWindowTitle(delivery ? QStringLiteral("Ricerca dati di consegna")
                                   : QStringLiteral("Ricerca tipi incasso"));
    dialog.resize(560, 420);
    // The view is parented to the dialog, which is declared after grid and source, so it is
    // destroyed before the model and data source it uses.
    auto* view = new TQMXGrid(grid, ui, &dialog);
    view->setObjectName(QStringLiteral("GridRicerca"));
    auto* ritorna = new QPushButton(QStringLiteral("&Ritorna"), &dialog);
    ritorna->setObjectName(QStringLiteral("ButtonRitorna"));
    auto* chiudi = new QPushButton(QStringLiteral("&Chiudi"), &dialog);
    chiudi->setObjectName(QStringLiteral("ButtonChiudi"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ritorna);
    buttons->addWidget(chiudi);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    // "&Ritorna" does nothing on an empty grid. A double click accepts unconditionally, which is
    // why the row count is checked again after exec.
    QObject::connect(ritorna, &QPushButton::clicked, &dialog, [&] {
        if (grid.rowCount() > 0)
            dialog.accept();
    });
    QObject::connect(view, &QAbstractItemView::doubleClicked, &dialog, &QDialog::accept);
    QObject::connect(chiudi, &QPushButton::clicked, &dialog, &QDialog::reject);

    std::optional<QString> result;
    if (dialog.exec() == QDialog::Accepted && grid.rowCount() > 0) {
        // With no current cell, the first row's value is returned.
        const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
        // The returned column is located by field name in the layout rather than assumed to sit at
        // index 0. If it is absent, the result stays empty.
        for (int i = 0; i < int(grid.layout().size()); ++i)
            if (grid.layout()[size_t(i)].fieldName == returned)
                result = grid.data(grid.index(row, i), Qt::DisplayRole).toString();
    }
    // Reached whether the window was accepted or closed, so the grid is closed before the source
    // it reads from goes out of scope.
    grid.close();
    return result;
}

void showText(const QString& title, const QString& text, QWidget* parent) {
    QDialog window(parent);
    window.setObjectName(QStringLiteral("TextWindow"));
    window.setWindowTitle(title);
    auto* memo = new QPlainTextEdit(&window);
    memo->setReadOnly(true);
    // No wrapping and a monospace font keep column-aligned text lined up.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = memo->font();
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    memo->setFont(font);
    memo->setPlainText(text);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(memo);
    window.setWindowState(Qt::WindowMaximized);
    // Blocks until the user closes the window. The editor is owned by the window and freed with
    // it.
    window.exec();
}

} // namespace corvelane
