/*
 * Edits every setting of SettingsCatalogue on tabbed pages and saves them through the settings
 * store. build() makes one Control per catalogue key, stored in m_controls under key.key(), and
 * places its widgets by page and group. load() fills the contact lists and shows each stored value
 * through display(); values() reads every control back into strings for save(). Caption buttons
 * and guarded boxes reach out through callbacks set in the constructor: password prompt, contact
 * search, depositor choice and ZelkoDesk lookup. build() must run before load(), since display()
 * expects a control for every key.
 */
#include "settings/ui/ImpoForm.h"

#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "frame/ui/QtInteraction.h"
#include "platform/db/Attachment.h"
#include "platform/db/Error.h"
#include "replica/ReplicaFieldList.h"
#include "settings/ConnectionSecret.h"
#include "settings/ForeignArchives.h"
#include "replica/ReplicaFieldMap.h"
#include "settings/ui/ContactSearchDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace corvelane {

namespace {

// Help text of the DisabilitaControlliImport check, one tab-separated entry per line, shown as it
// stands.
const QString kDisabledChecks = QStringLiteral(
    "3\tShipment No\n4\tOrder No\n9\tBarcode\n10\tQuantity\n17\tPhone1\n18\teMail1\n19\tTotal COD value\n"
    "20\tInstal1\n21\tDate1\n22\tInstal2\n23\tDate2\n24\tInstal3\n25\tDate3\n26\tTel\n27\tShip "
    "Date\n28\tNotes\n"
    "29\tRS\n31\tTot. Q.ty shipment\n33\tInsur. Value ship\n34\tCust. Deliv. Code\n35\tCust. Deliv. "
    "Province\n"
    "36\tCash\n37\tPriority\n38\tTD1030\n39\tTD1200\n40\tAll-Risk\n41\tDeliv. Appoint.\n42\tPriorità sposa\n"
    "43\tREF_TRUCK\n45\tTOT_WEIGHT_SHIPM\n46\tTOT_VOL_SHIPM\n47\tSERVICE\n48\tFT_NR\n49\tREF_"
    "PERSON\n51\tSTATUS\n"
    "52\tLAST_UPDATE\n53\tCURRENCY\n54\tANOMALY_OR_OK\n55\tOBSERVATIONS\n56\tSHIPM_TYPE\n57\tDELETED_RIF\n"
    "58\tLAST_FTP\n59\tPRODUCT\n62\tCRT_ON_PLT\n63\tLAST_UPDATE_DETAIL");

// Help shown beside the SorgenteBarcode choice.
const QString kBarcodeSource = QStringLiteral(
    "CODICE10_ORSETA: usato dall'entrata rapida da documenti di entrata e dall'entrata rapida "
    "dell'acquisizione\nBARCODE_CLIENT: usato solo dall'entrata rapida dell'acquisizione, per il depositante "
    "Palvo_Dep");

// Help shown beside the PopolaTabAccessorie choice.
const QString kAccessoryTables = QStringLiteral(
    "Popola ORSETACOD: l'entrata rapida da documenti di entrata e l'entrata rapida dell'acquisizione "
    "popolano la tabella ORSETACOD\nNessun popolamento: la tabella ORSETACOD non viene popolata");

// Help shown by the button placed after the OpRifFunzEst control.
const QString kExternalFunctions = QStringLiteral(
    "Il pulsante \"Collega ordini a lista prelievo\" dei trasferimenti rapidi richiede un utente Depotrix "
    "dedicato, con una sola linea configurata");

// Help shown beside the automatic transfer button on the quick transfer page.
const QString kAutomaticTransfer = QStringLiteral(
    "Configurazione per il trasferimento rapido in griglia da gestione pratiche extra (operazione unica)");

// Read-only note placed under each control whose editor is Depositor.
const QString kDepositorNote = QStringLiteral(
    "Il depositante è facoltativo. Senza depositante non è possibile importare i prodotti collo dal file dei "
    "cartoni; con il depositante i prodotti collo vengono collegati al depositante. Il depositante decide "
    "inoltre, con il proprio flag ABILITACONTROLLIEXIT, se in acquisizione viene effettuato il controllo del "
    "campo 31 rispetto alla somma delle Quantity.");

// Object names are a widget prefix followed by the key's key(), so each control can be found by
// name: name("Check", key) for a flag, name("Edit", key) for a line edit.
QString name(const char* prefix, const SettingKey& key) {
    return QLatin1String(prefix) + key.key();
}

} // namespace

// The widgets of one setting. Only those its kind and editor call for are made; the rest stay
// null. display() and values() choose their path by which pointers are set: box rather than check,
// combo rather than edit, password beside memo. `on` holds a guarded flag's state, since its box
// is a push button with no checked state.
struct TImpoForm::Control {
    const SettingKey* key = nullptr;
    QPushButton* caption = nullptr;
    QLineEdit* edit = nullptr;
    QCheckBox* check = nullptr;
    QButtonGroup* radio = nullptr;
    QComboBox* combo = nullptr;
    QLineEdit* detail = nullptr;
    QPlainTextEdit* memo = nullptr;
    QLineEdit* password = nullptr;
    QPushButton* box = nullptr;
    bool on = false;
};

// m_store and m_lookups are built from the module's context. The callbacks capture this and open
// their dialogs with the form as parent.
TImpoForm::TImpoForm(TDataModuleCorvelane& dataModule, QWidget* parent)
    : CorvelaneForm(dataModule, QStringLiteral("Impostazioni"), parent), m_store(context()),
      m_lookups(context()) {
    setObjectName(QStringLiteral("ImpoForm"));
    resize(900, 680);
    // m_ui points at the form's own QtInteraction, owned by m_screenUi; every message and file
    // choice goes through m_ui.
    m_screenUi = std::make_unique<QtInteraction>(this);
    m_ui = m_screenUi.get();
    m_secretPrompt = [this](const QString& title, const QString& prompt) {
        return askPassword(this, title, prompt);
    };
    m_contactSearch = [this](ContactTable table) -> std::optional<QString> {
        ContactSearchDialog dialog(m_lookups, table, *m_ui, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.chosen();
    };
    m_chooseDepositor = [this](const QStringList& codes, const QString& current) -> std::optional<QString> {
        DepositorDialog dialog(codes, current, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.chosen();
    };
    m_zelkoDeskLookup = [this](ZelkoDeskLookup lookup, fb::Attachment& archive) {
        return runZelkoDeskLookup(lookup, archive, context(), *m_ui, this);
    };
    // build() must come first: load() and display() look up a control for every key, and use
    // m_fieldMap and m_pages.
    build();
    load();
}

TImpoForm::~TImpoForm() = default;

// Returns nullopt on Cancel. An accepted dialog gives the typed text, which may be empty.
std::optional<QString> TImpoForm::askPassword(QWidget* parent, const QString& title, const QString& prompt) {
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PasswordDialog"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

TImpoForm::Control& TImpoForm::control(const char* key) {
    // The key must be one the catalogue defines; the hash holds a control for every key only after
    // build().
    return *m_controls.value(QLatin1String(key));
}
QLineEdit* TImpoForm::edit(const char* key) {
    return control(key).edit;
}

// Pages come from SettingsCatalogue::Pages in order, each as a scrolling tab. Keys are then placed
// in catalogue order, so the catalogue's order is the order on screen.
void TImpoForm::build() {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->setTabPosition(QTabWidget::South);

    QHash<QString, QVBoxLayout*> pageLayouts;
    QHash<QString, QVBoxLayout*> groupLayouts;
    for (const char* page : SettingsCatalogue::Pages) {
        auto* scroll = new QScrollArea(m_pages);
        scroll->setWidgetResizable(true);
        auto* content = new QWidget(scroll);
        content->setObjectName(QStringLiteral("Pagina ") + QString::fromUtf8(page));
        scroll->setWidget(content);
        pageLayouts.insert(QString::fromUtf8(page), new QVBoxLayout(content));
        m_pages->addTab(scroll, QString::fromUtf8(page));
    }

    for (const SettingKey& key : SettingsCatalogue::all()) {
        // Each key's page must be one of Pages, since the layout looked up here is used without a
        // check.
        QVBoxLayout* layout = pageLayouts.value(QString::fromUtf8(key.page));
        QWidget* owner = layout->parentWidget();
        const QString group = QString::fromUtf8(key.group);
        if (!group.isEmpty()) {
            // Groups are keyed by page and name together: a group G on pages P and Q gives two
            // boxes, "P|G" and "Q|G".
            const QString groupKey = QString::fromUtf8(key.page) + QLatin1Char('|') + group;
            if (!groupLayouts.contains(groupKey)) {
                auto* box = new QGroupBox(group, owner);
                // Boxes are numbered across all pages in the order first met, so the third group
                // box made anywhere is Group3.
                box->setObjectName(QStringLiteral("Group") + QString::number(groupLayouts.size() + 1));
                layout->addWidget(box);
                groupLayouts.insert(groupKey, new QVBoxLayout(box));
            }
            layout = groupLayouts.value(groupKey);
            owner = layout->parentWidget();
        }
        layout->addWidget(buildControl(key, owner));
        // The depositor note goes right after its control, in the same group.
        if (key.editor == SettingEditor::Depositor) {
            auto* note = new QPlainTextEdit(kDepositorNote, owner);
            note->setObjectName(QStringLiteral("MemoNotaDepositante"));
            note->setReadOnly(true);
            note->setMaximumHeight(80);
            layout->addWidget(note);
        }
        if (key.name == QLatin1String("OpRifFunzEst"))
            layout->addWidget(
                buildHelpButton(QStringLiteral("ButtonHelpFunzEst"), kExternalFunctions, owner));
    }

    // The Replica page: the documentation of the fields sent to Replica.
    QVBoxLayout* replica = pageLayouts.value(QStringLiteral("Replica"));
    // Both extra pages are found by tab title, so the pages must include "Replica" and "Trasf.
    // rapido in Depotrix".
    auto* showMap = new QPushButton(QStringLiteral("Mappa campi invio a Replica"), replica->parentWidget());
    showMap->setObjectName(QStringLiteral("ButtonMappaCampiInvio"));
    m_fieldMap = new QPlainTextEdit(replica->parentWidget());
    m_fieldMap->setObjectName(QStringLiteral("MemoMappaCampiInvio"));
    m_fieldMap->setReadOnly(true);
    m_fieldMap->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_fieldMap->setMinimumHeight(160);
    replica->addWidget(showMap);
    replica->addWidget(m_fieldMap);
    // The button shows the map text that load() put into the memo.
    connect(showMap, &QPushButton::clicked, this, [this] {
        showText(QStringLiteral("Mappa campi invio a Replica"), m_fieldMap->toPlainText(), this);
    });

    // The quick transfer page: the automatic transfer's own parameters.
    QVBoxLayout* transfer = pageLayouts.value(QStringLiteral("Trasf. rapido in Depotrix"));
    auto* configure =
        new QPushButton(QStringLiteral("Configurazione trasferimento automatico"), transfer->parentWidget());
    configure->setObjectName(QStringLiteral("ButtonConfigTrasferimento"));
    auto* configureRow = new QHBoxLayout;
    configureRow->addWidget(configure);
    configureRow->addWidget(buildHelpButton(QStringLiteral("ButtonHelpTrasferimento"), kAutomaticTransfer,
                                            transfer->parentWidget()));
    configureRow->addStretch();
    transfer->addLayout(configureRow);
    // configureTransfer saves first and only then opens the transfer settings.
    connect(configure, &QPushButton::clicked, this, &TImpoForm::configureTransfer);

    // Stretches go in last, after every control, so the controls keep to the top of each page.
    for (QVBoxLayout* layout : std::as_const(pageLayouts))
        layout->addStretch();

    auto* okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setObjectName(QStringLiteral("ButtonOk"));
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("ButtonCancel"));
    connect(okButton, &QPushButton::clicked, this, &TImpoForm::ok);
    // Cancel closes without saving, so changes made on the form are lost.
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
}

// The text is captured by value, so the button keeps showing it after the caller's string is gone.
QWidget* TImpoForm::buildHelpButton(const QString& objectName, const QString& text, QWidget* parent) {
    auto* help = new QPushButton(QStringLiteral("?"), parent);
    help->setObjectName(objectName);
    help->setFixedWidth(28);
    connect(help, &QPushButton::clicked, this, [this, text] { m_ui->information(text); });
    return help;
}

// Registers the Control before building its widgets, then returns early for Flag and Index. Text,
// Memo and Code keys get a caption button that runs captionClicked, plus an editor chosen by
// key.editor, with a single line edit as the default.
QWidget* TImpoForm::buildControl(const SettingKey& key, QWidget* parent) {
    auto c = std::make_shared<Control>();
    c->key = &key;
    m_controls.insert(key.key(), c);
    const QString caption = QString::fromUtf8(key.caption);
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);

    switch (key.kind) {
    case SettingKind::Flag:
        if (key.editor == SettingEditor::GuardedFlag) {
            // A box that changes only after the user's password.
            c->box = new QPushButton(row);
            c->box->setObjectName(name("Box", key));
            c->box->setFixedSize(24, 24);
            line->addWidget(c->box);
            line->addWidget(new QLabel(caption, row));
            // The lambda and c->key keep the key's address, so the catalogue's keys must stay in
            // place while the form lives.
            connect(c->box, &QPushButton::clicked, this, [this, &key] { toggleGuarded(key); });
        } else {
            c->check = new QCheckBox(caption, row);
            c->check->setObjectName(name("Check", key));
            line->addWidget(c->check);
            if (key.name == QLatin1String("DisabilitaControlliImport"))
                line->addWidget(buildHelpButton(name("ButtonHelp", key), kDisabledChecks, row));
        }
        line->addStretch();
        return row;
    case SettingKind::Index: {
        auto* box = new QGroupBox(caption, row);
        box->setObjectName(name("Radio", key));
        auto* items = new QVBoxLayout(box);
        c->radio = new QButtonGroup(box);
        const QStringList labels = key.itemList();
        for (int i = 0; i < labels.size(); ++i) {
            auto* item = new QRadioButton(labels[i], box);
            item->setObjectName(name("Radio", key) + QString::number(i));
            // Button ids equal item positions, so checkedId() is the stored index and display()
            // checks button n for value n.
            c->radio->addButton(item, i);
            items->addWidget(item);
        }
        line->addWidget(box, 1);
        if (key.name == QLatin1String("SorgenteBarcode"))
            line->addWidget(buildHelpButton(name("ButtonHelp", key), kBarcodeSource, row));
        if (key.name == QLatin1String("PopolaTabAccessorie"))
            line->addWidget(buildHelpButton(name("ButtonHelp", key), kAccessoryTables, row));
        return row;
    }
    case SettingKind::Text:
    case SettingKind::Memo:
    case SettingKind::Code:
        break;
    }

    c->caption = new QPushButton(caption, row);
    c->caption->setObjectName(name("Button", key));
    c->caption->setMinimumWidth(160);
    connect(c->caption, &QPushButton::clicked, this, [this, &key] { captionClicked(key); });
    line->addWidget(c->caption, 0, Qt::AlignTop);

    switch (key.editor) {
    case SettingEditor::LineList:
        c->combo = new QComboBox(row);
        c->combo->setObjectName(name("Combo", key));
        line->addWidget(c->combo, 1);
        break;
    case SettingEditor::ClassList:
    case SettingEditor::ActionList: {
        c->combo = new QComboBox(row);
        c->combo->setObjectName(name("Combo", key));
        c->combo->setEditable(true);
        c->detail = new QLineEdit(row);
        c->detail->setObjectName(name("Descr", key));
        c->detail->setReadOnly(true);
        line->addWidget(c->combo, 1);
        line->addWidget(c->detail, 1);
        // The lambda keeps a raw pointer. The Control lives in m_controls for as long as the form,
        // so the pointer stays valid.
        Control* raw = c.get();
        const bool actions = key.editor == SettingEditor::ActionList;
        // Combo items and the detail list share positions, both starting with an empty entry.
        // Index 2 shows the kept text of the second entry read by load(); index 0 shows an empty
        // detail.
        connect(c->combo, &QComboBox::currentIndexChanged, this, [this, raw, actions](int index) {
            const QStringList& details = actions ? m_actionDetails : m_classDetails;
            raw->detail->setText(index >= 0 ? details.value(index) : QString());
        });
        break;
    }
    case SettingEditor::ConnectionString: {
        c->memo = new QPlainTextEdit(row);
        c->memo->setObjectName(name("Memo", key));
        c->memo->setMaximumHeight(70);
        c->password = new QLineEdit(row);
        c->password->setObjectName(name("Password", key));
        c->password->setEchoMode(QLineEdit::Password);
        c->password->setPlaceholderText(QStringLiteral("Password"));
        c->password->setMaximumWidth(160);
        line->addWidget(c->memo, 1);
        line->addWidget(new QLabel(QStringLiteral("Password:"), row), 0, Qt::AlignTop);
        line->addWidget(c->password, 0, Qt::AlignTop);
        break;
    }
    case SettingEditor::FieldList:
        c->memo = new QPlainTextEdit(row);
        c->memo->setObjectName(name("Memo", key));
        c->memo->setMinimumHeight(160);
        c->memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        line->addWidget(c->memo, 1);
        break;
    default:
        c->edit = new QLineEdit(row);
        c->edit->setObjectName(name("Edit", key));
        line->addWidget(c->edit, 1);
        // The depositor field is filled only through captionClicked's chooser and emptied by the
        // red X.
        if (key.editor == SettingEditor::Depositor) {
            c->edit->setReadOnly(true);
            auto* clear = new QPushButton(QStringLiteral("X"), row);
            clear->setObjectName(QStringLiteral("ButtonCancellaDepositante"));
            clear->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
            clear->setFixedWidth(28);
            QLineEdit* field = c->edit;
            connect(clear, &QPushButton::clicked, field, &QLineEdit::clear);
            line->addWidget(clear);
        }
        break;
    }
    return row;
}

// The leading empty item stands for no choice and keeps the combo's indexes aligned with
// m_lineCodes and the detail lists.
void TImpoForm::fillList(QComboBox* combo, const std::vector<ContactEntry>& entries) {
    combo->clear();
    combo->addItem(QString());
    for (const ContactEntry& entry : entries)
        combo->addItem(entry.shown);
}

void TImpoForm::load() {
    // The three lists are read before the stored values, so the combos have their items when
    // display() selects among them.
    const std::vector<ContactEntry> lines = m_lookups.list(ContactTable::Lines);
    const std::vector<ContactEntry> classes = m_lookups.list(ContactTable::Classifications);
    const std::vector<ContactEntry> actions = m_lookups.list(ContactTable::Actions);
    // Each list starts with an empty entry to match fillList's first item. Lines A and B give
    // combo items "", A.shown, B.shown and codes "", A.kept, B.kept.
    m_lineCodes = QStringList{QString()};
    m_classDetails = QStringList{QString()};
    m_actionDetails = QStringList{QString()};
    for (const ContactEntry& entry : lines)
        m_lineCodes << entry.kept;
    for (const ContactEntry& entry : classes)
        m_classDetails << entry.kept;
    for (const ContactEntry& entry : actions)
        m_actionDetails << entry.kept;
    for (const auto& c : std::as_const(m_controls)) {
        if (c->key->editor == SettingEditor::LineList)
            fillList(c->combo, lines);
        else if (c->key->editor == SettingEditor::ClassList)
            fillList(c->combo, classes);
        else if (c->key->editor == SettingEditor::ActionList)
            fillList(c->combo, actions);
    }

    // Every catalogue key is displayed, stored or not, with whatever the stored values give for
    // it.
    const SettingValues stored = m_store.load();
    for (const SettingKey& key : SettingsCatalogue::all())
        display(key, stored.value(key.key()));
    m_fieldMap->setPlainText(ReplicaFieldMap::text());
    m_pages->setCurrentIndex(0);
}

void TImpoForm::display(const SettingKey& key, const QString& value) {
    Control& c = *m_controls.value(key.key());
    switch (key.kind) {
    case SettingKind::Flag:
        if (c.box) {
            // Only "1" counts as set; any other stored text, empty included, shows the flag off.
            c.on = value == QLatin1String("1");
            c.box->setText(c.on ? QStringLiteral("V") : QString());
        } else {
            c.check->setChecked(value == QLatin1String("1"));
        }
        return;
    case SettingKind::Index:
        // The stored text is normalised to an index first; the button with that id must exist
        // among the key's items.
        c.radio->button(SettingsStore::normalised(key, value, {}).toInt())->setChecked(true);
        return;
    case SettingKind::Code: {
        // An empty value, or a code not in m_lineCodes, leaves the combo with no selection (-1)
        // instead of on the empty item 0. values() gives an empty code either way.
        const qsizetype index = value.isEmpty() ? -1 : m_lineCodes.indexOf(value);
        c.combo->setCurrentIndex(int(index));
        return;
    }
    case SettingKind::Memo:
        if (key.editor == SettingEditor::ConnectionString) {
            // The password is shown in its own masked field; values() joins it back with the rest.
            const MaskedConnectionString masked = ConnectionSecret::split(value);
            c.memo->setPlainText(masked.shown);
            c.password->setText(masked.password);
        } else if (key.editor == SettingEditor::FieldList) {
            // An empty field list shows the built-in list, so saving the form stores that list's
            // text explicitly.
            c.memo->setPlainText(value.isEmpty() ? ReplicaFieldList::forMemo(ReplicaFieldList::builtIn())
                                                 : value);
        } else {
            c.memo->setPlainText(value);
        }
        return;
    case SettingKind::Text:
        if (c.combo) {
            // A value found among the items selects it, which also fills the detail field through
            // currentIndexChanged. An unknown value is put into the combo's text.
            const int index = value.isEmpty() ? -1 : c.combo->findText(value);
            if (index >= 0)
                c.combo->setCurrentIndex(index);
            else
                c.combo->setCurrentText(value);
        } else {
            c.edit->setText(value);
        }
        return;
    }
}

// Produces one string per catalogue key, the reverse of display(): flags as "1" or "0", choices as
// their index, codes through m_lineCodes.
SettingValues TImpoForm::values() const {
    SettingValues values;
    for (const SettingKey& key : SettingsCatalogue::all()) {
        const Control& c = *m_controls.value(key.key());
        QString value;
        switch (key.kind) {
        case SettingKind::Flag:
            value = (c.box ? c.on : c.check->isChecked()) ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case SettingKind::Index:
            // With no radio checked, checkedId() is -1 and the stored index becomes 0.
            value = QString::number(qMax(0, c.radio->checkedId()));
            break;
        case SettingKind::Code:
            // Index 0 is the empty item and maps to an empty code, so choosing it clears the
            // setting.
            value = c.combo->currentIndex() >= 0 ? m_lineCodes.value(c.combo->currentIndex()) : QString();
            break;
        case SettingKind::Memo:
            value = c.password ? ConnectionSecret::join(c.memo->toPlainText(), c.password->text())
                               : c.memo->toPlainText();
            break;
        case SettingKind::Text:
            // For a combo this is the text shown, not the detail beside it.
            value = c.combo ? c.combo->currentText() : c.edit->text();
            break;
        }
        values.insert(key.key(), value);
    }
    return values;
}

// On failure the store's message is shown and false is returned, so the form stays open and the
// transfer settings are not opened.
bool TImpoForm::save() {
    const SettingsSaveResult result = m_store.save(values());
    if (!result.saved()) {
        m_ui->error(result.message);
        return false;
    }
    return true;
}

void TImpoForm::ok() {
    if (save())
        close();
}

void TImpoForm::configureTransfer() {
    // Saving first gives the transfer settings the values now on the form. A failed save stops
    // here, and with no opener set nothing follows the save.
    if (save() && m_openTransfer)
        m_openTransfer(this);
}

// Only a granted password flips the box. The new state is kept in the Control and reaches storage
// on the next save.
void TImpoForm::toggleGuarded(const SettingKey& key) {
    Control& c = *m_controls.value(key.key());
    if (PasswordGuard(context(), *m_ui, m_secretPrompt).prove() != PasswordGuard::Outcome::Granted)
        return;
    c.on = !c.on;
    c.box->setText(c.on ? QStringLiteral("V") : QString());
}

void TImpoForm::captionClicked(const SettingKey& key) {
    Control& c = *m_controls.value(key.key());
    // An existing folder is used as it is, an existing file gives its folder, and an empty or
    // missing path falls back to the application's folder.
    const auto folderOf = [](const QString& path) {
        const QFileInfo info(path);
        return !path.isEmpty() && info.exists()
                   ? (info.isDir() ? info.absoluteFilePath() : info.absolutePath())
                   : QCoreApplication::applicationDirPath();
    };
    switch (key.editor) {
    case SettingEditor::ClassList:
    case SettingEditor::ActionList: {
        // The chosen DESCRIZIONE goes through display(), which selects it in the combo when
        // present; cancelling changes nothing.
        const std::optional<QString> chosen = m_contactSearch(
            key.editor == SettingEditor::ActionList ? ContactTable::Actions : ContactTable::Classifications);
        if (chosen)
            display(key, *chosen);
        return;
    }
    case SettingEditor::ArchiveFile: {
        FileRequest request;
        request.title = QStringLiteral("Selezionare un archivio");
        request.filter = QStringLiteral("Archivi Interbase (*.gdb;*.fdb)|*.gdb;*.fdb");
        // Cancelling the file dialog keeps the current path.
        request.initialFolder = folderOf(c.edit->text());
        if (const std::optional<QString> chosen = m_ui->chooseFile(request))
            c.edit->setText(*chosen);
        return;
    }
    case SettingEditor::ConversionScript: {
        FileRequest request;
        request.title = QStringLiteral("Selezione file");
        request.initialFolder = folderOf(c.edit->text());
        // Cancelling the dialog leaves no script configured.
        c.edit->setText(m_ui->chooseFile(request).value_or(QString()));
        return;
    }
    case SettingEditor::Folder: {
        FileRequest request;
        request.mode = FileRequest::Mode::Folder;
        request.title = QStringLiteral("Selezione percorso");
        request.initialFolder = folderOf(c.edit->text());
        if (const std::optional<QString> chosen = m_ui->chooseFile(request))
            c.edit->setText(*chosen);
        return;
    }
    case SettingEditor::Depositor: {
        // The depositor codes are read from the archive named in ArchivioLog. With no list there
        // is nothing to offer, and the field stays as it was.
        const std::optional<QStringList> codes =
            ForeignArchives(context(), *m_ui).depositors(edit("ArchivioLog")->text().trimmed());
        if (!codes)
            return;
        if (const std::optional<QString> chosen = m_chooseDepositor(*codes, c.edit->text()))
            c.edit->setText(*chosen);
        return;
    }
    case SettingEditor::DeliveryData:
    case SettingEditor::CollectionType: {
        // The lookup runs against the archive named in ArchivioZelkoDesk, checked by
        // zelkoDeskUsable and then opened into `archive`.
        const QString path = edit("ArchivioZelkoDesk")->text().trimmed();
        ForeignArchives archives(context(), *m_ui);
        if (!archives.zelkoDeskUsable(path))
            return;
        try {
            fb::Attachment archive;
            if (!archives.open(archive, path))
                throw fb::Error::local("archivio ZelkoDesk non raggiungibile");
            const std::optional<QString> chosen =
                m_zelkoDeskLookup(key.editor == SettingEditor::DeliveryData ? ZelkoDeskLookup::DeliveryData
                                                                            : ZelkoDeskLookup::CollectionType,
                                  archive);
            // An empty or cancelled choice keeps the field's text.
            if (chosen && !chosen->isEmpty())
                c.edit->setText(*chosen);
        } catch (const fb::Error& e) {
            m_ui->error(QStringLiteral("Errore interno di accesso alla funzionalità di ricerca\r") +
                        e.text());
        }
        return;
    }
    case SettingEditor::FieldList:
        // The caption of the field list leads to the output connection, as it always has.
        control("ParametroConnReplica").memo->setFocus();
        return;
    default:
        // Other editors just take the focus: the line edit, else the combo, else the memo,
        // whichever exists.
        if (c.edit)
            c.edit->setFocus();
        else if (c.combo)
            c.combo->setFocus();
        else if (c.memo)
            c.memo->setFocus();
        return;
    }
}

} // namespace corvelane
