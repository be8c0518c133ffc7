#include "settings/ui/ImpoForm.h"
#include "app/EntryPoints.h"
#include "frame/TabX.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "replica/ReplicaFieldList.h"
#include "schema/Schema.h"
#include "settings/SettingsCatalogue.h"
#include "settings/ui/ContactSearchDialog.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestInstallation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// The settings form of the demo installation, opened as the host opens it, its dialogs
// answered by the test.
struct ImpoForm : ::testing::Test {
    test::TestInstallation installation;
    test::ScriptedInteraction ui;
    QPointer<QWidget> opened;
    TImpoForm* form = nullptr;

    void open() {
        opened = openScreen(Screen::Impo, 1, 9);
        form = qobject_cast<TImpoForm*>(opened.data());
        ASSERT_TRUE(form);
        form->setInteraction(ui);
    }
    void TearDown() override {
        if (opened)
            opened->close();
    }
    static void execute(const QString& database, const char* sql) {
        test::execute(database, QString::fromUtf8(sql));
    }
    void setGlobal(const char* key, const QString& value, bool memo = false) {
        test::ScriptedInteraction quiet;
        auto context = installation.openContext(quiet);
        if (memo)
            context->SettaValoreMTabX(QLatin1String(key), value, false);
        else
            context->SettaValoreTabX(QLatin1String(key), value, false);
    }
    QString stored(const char* key, bool memo = false) {
        test::ScriptedInteraction quiet;
        auto context = installation.openContext(quiet);
        return memo ? context->ValoreMTabX(QLatin1String(key), false)
                    : context->ValoreTabX(QLatin1String(key), false);
    }
    template <class W> W* child(const QString& name) {
        W* widget = form->findChild<W*>(name);
        EXPECT_TRUE(widget) << name.toStdString();
        return widget;
    }
    void click(const QString& name) { child<QPushButton>(name)->click(); }
};

} // namespace

TEST_F(ImpoForm, ShowsEveryKeyOfTheCatalogueOnItsPage) {
    // The demo stores its field list; this installation has none.
    setGlobal("ParametroCampiReplica", QString(), true);
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Impostazioni - Utente: demo - Ditta: Demo S.r.l."));
    auto* pages = child<QTabWidget>(QStringLiteral("PageControl"));
    EXPECT_EQ(pages->tabPosition(), QTabWidget::South);
    ASSERT_EQ(pages->count(), 5);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Pagina 1"));
    EXPECT_EQ(pages->tabText(4), QStringLiteral("ZelkoDesk"));
    EXPECT_EQ(pages->currentIndex(), 0);
    for (const SettingKey& key : SettingsCatalogue::all()) {
        const QString caption = QString::fromUtf8(key.caption);
        QWidget* control = nullptr;
        for (const char* prefix : {"Edit", "Check", "Radio", "Combo", "Memo", "Box"})
            if (!control)
                control = form->findChild<QWidget*>(QLatin1String(prefix) + key.key());
        ASSERT_TRUE(control) << key.name;
        // The control sits on its page.
        QWidget* page = control;
        while (page && !page->objectName().startsWith(QStringLiteral("Pagina ")))
            page = page->parentWidget();
        ASSERT_TRUE(page) << key.name;
        EXPECT_EQ(page->objectName(), QStringLiteral("Pagina ") + QString::fromUtf8(key.page)) << key.name;
    }
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("EditArchivioLog"))->text(),
              installation.home() + QStringLiteral("dati/magazzino.fdb"));
    EXPECT_EQ(child<QRadioButton>(QStringLiteral("RadioTipoLavCorveLane0"))->text(),
              QStringLiteral("NON REPLICA"));
    // An empty field list shows the built-in one; the documentation of the fields sent to Replica below.
    EXPECT_EQ(child<QPlainTextEdit>(QStringLiteral("MemoParametroCampiReplica"))->toPlainText(),
              ReplicaFieldList::forMemo(ReplicaFieldList::builtIn()));
    EXPECT_TRUE(child<QPlainTextEdit>(QStringLiteral("MemoMappaCampiInvio"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("Campi di testata")));
}

TEST_F(ImpoForm, OkWithoutChangesWritesEveryKeyAndCloses) {
    execute(installation.mainArchive(), "INSERT INTO LINCON (CODICE, DESCRIZIONE) VALUES ('L1', 'Export')");
    setGlobal("LineaContCorveLane", QStringLiteral("SPARITA"));
    setGlobal("LineaContExpOrbiTransit", QStringLiteral("L1"));
    setGlobal("TipoLavCorveLane", QStringLiteral("x"));
    setGlobal("ConfigArrMerceMan", QStringLiteral("true"));
    setGlobal("TitoloContExpOrbiTransit", QStringLiteral("l'export"));
    open();
    EXPECT_EQ(child<QComboBox>(QStringLiteral("ComboLineaContCorveLane"))->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>(QStringLiteral("ComboLineaContExpOrbiTransit"))->currentText(),
              QStringLiteral("Export"));
    EXPECT_TRUE(child<QRadioButton>(QStringLiteral("RadioTipoLavCorveLane0"))->isChecked());
    EXPECT_FALSE(child<QCheckBox>(QStringLiteral("CheckConfigArrMerceMan"))->isChecked());

    click(QStringLiteral("ButtonOk"));
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('|').toStdString();
    EXPECT_TRUE(opened.isNull() || !opened->isVisible());
    EXPECT_EQ(stored("LineaContCorveLane"), QString());
    EXPECT_EQ(stored("LineaContExpOrbiTransit"), QStringLiteral("L1"));
    EXPECT_EQ(stored("TipoLavCorveLane"), QStringLiteral("0"));
    EXPECT_EQ(stored("ConfigArrMerceMan"), QStringLiteral("0"));
    EXPECT_EQ(stored("ConfigPackListMass"), QStringLiteral("0")) << "absent before";
    EXPECT_EQ(stored("TitoloContExpOrbiTransit"), QStringLiteral("l´export"));
    EXPECT_EQ(
        stored("ParametroCampiReplica", true),
        ReplicaFieldList::forMemo(ReplicaFieldList::builtIn()).replace(QLatin1Char('\''), QChar(0x00B4)));
    test::ScriptedInteraction quiet;
    auto context = installation.openContext(quiet);
    fb::Statement keys(context->IBTransaction1(),
                       "SELECT COUNT(DISTINCT NOME) FROM TABX WHERE UTENTE IS NULL");
    EXPECT_GE(keys.scalarInt(), 51);
}

TEST_F(ImpoForm, AFailedSaveKeepsTheFormOpenAndWritesNothing) {
    setGlobal("OpRifFunzEst", QStringLiteral("3"));
    execute(installation.mainArchive(), "CREATE EXCEPTION E_SCRITTURA 'scrittura rifiutata'");
    execute(installation.mainArchive(),
            "CREATE TRIGGER TABX_RIFIUTA FOR TABX BEFORE INSERT OR UPDATE AS BEGIN "
            "IF (NEW.NOME = 'TipoIncassoCod') THEN EXCEPTION E_SCRITTURA; END");
    open();
    child<QLineEdit>(QStringLiteral("EditOpRifFunzEst"))->setText(QStringLiteral("9"));
    bool transferOpened = false;
    form->setTransferParametersOpener([&](QWidget*) { transferOpened = true; });

    click(QStringLiteral("ButtonOk"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(ui.messages[0].text.startsWith(
        QStringLiteral("Errore interno durante il salvataggio dei parametri:\r")));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(stored("OpRifFunzEst"), QStringLiteral("3"));
    EXPECT_EQ(stored("ConfigPackListMass"), QString());

    click(QStringLiteral("ButtonConfigTrasferimento"));
    EXPECT_FALSE(transferOpened);
    EXPECT_EQ(ui.messages.size(), 2u);

    execute(installation.mainArchive(), "DROP TRIGGER TABX_RIFIUTA");
    click(QStringLiteral("ButtonConfigTrasferimento"));
    EXPECT_TRUE(transferOpened) << "saved, then the transfer parameters";
    EXPECT_EQ(stored("OpRifFunzEst"), QStringLiteral("9"));
    EXPECT_TRUE(form->isVisible());

    child<QLineEdit>(QStringLiteral("EditOpRifFunzEst"))->setText(QStringLiteral("10"));
    click(QStringLiteral("ButtonCancel"));
    EXPECT_EQ(stored("OpRifFunzEst"), QStringLiteral("9")) << "Cancel writes nothing";
}

TEST_F(ImpoForm, ConnectionPasswordsAreShownMaskedAndKept) {
    setGlobal("ParametroConnReplicaInput",
              QStringLiteral("Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password=s3gr3ta"), true);
    open();
    auto* memo = child<QPlainTextEdit>(QStringLiteral("MemoParametroConnReplicaInput"));
    auto* password = child<QLineEdit>(QStringLiteral("PasswordParametroConnReplicaInput"));
    EXPECT_EQ(memo->toPlainText(),
              QStringLiteral("Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password=********"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->text(), QStringLiteral("s3gr3ta"));
    click(QStringLiteral("ButtonOk"));
    EXPECT_EQ(stored("ParametroConnReplicaInput", true),
              QStringLiteral("Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password=s3gr3ta"));
}

TEST_F(ImpoForm, TheGuardedOptionChangesOnlyWithTheUsersPassword) {
    open();
    auto* box = child<QPushButton>(QStringLiteral("BoxControlloFratelliLista"));
    EXPECT_EQ(box->text(), QString());
    std::deque<std::optional<QString>> typed;
    form->setSecretPrompt([&](const QString&, const QString&) {
        std::optional<QString> answer = typed.empty() ? std::nullopt : typed.front();
        if (!typed.empty())
            typed.pop_front();
        return answer;
    });
    box->click();
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral(
                  "L'utente corrente non ha una password impostata: impossibile cambiare opzione")});
    EXPECT_EQ(box->text(), QString());

    execute(installation.userDatabase(), "UPDATE UTENTI SET PWDUTENTE = 'segreta' WHERE CODICE = 1");
    typed = {QStringLiteral("no"), QStringLiteral("segreta")};
    box->click();
    EXPECT_EQ(box->text(), QStringLiteral("V"));
    click(QStringLiteral("ButtonOk"));
    EXPECT_EQ(stored("ControlloFratelliLista"), QStringLiteral("1"));
}

TEST(ImpoFormPassword, ThePromptHidesWhatIsTyped) {
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    QString title;
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QInputDialog*>(window); dialog && dialog->isVisible()) {
                mode = dialog->textEchoMode();
                title = dialog->windowTitle();
                dialog->reject();
            }
    });
    EXPECT_EQ(TImpoForm::askPassword(nullptr, QStringLiteral("Password richiesta"),
                                     QStringLiteral("Inserire la password utente")),
              std::nullopt);
    EXPECT_EQ(mode, QLineEdit::Password);
    EXPECT_EQ(title, QStringLiteral("Password richiesta"));
}

TEST_F(ImpoForm, ChoosersAndLookupsFillTheirFields) {
    execute(installation.mainArchive(),
            "INSERT INTO CLASCON VALUES ('C1', 'DELL´ORDINE', 'Riferito all´ordine')");
    setGlobal("CorvelaneConfConvCSV", QStringLiteral("/conf/vecchio.conf"));
    open();
    // Classification search.
    form->setContactSearch([](ContactTable table) -> std::optional<QString> {
        EXPECT_EQ(table, ContactTable::Classifications);
        return QStringLiteral("DELL´ORDINE");
    });
    click(QStringLiteral("ButtonClassContExpOrbiTransit"));
    EXPECT_EQ(child<QComboBox>(QStringLiteral("ComboClassContExpOrbiTransit"))->currentText(),
              QStringLiteral("DELL´ORDINE"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("DescrClassContExpOrbiTransit"))->text(),
              QStringLiteral("Riferito all´ordine"));

    // A cancelled script dialog empties the field.
    ui.files.push_back(std::nullopt);
    click(QStringLiteral("ButtonCorvelaneConfConvCSV"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("EditCorvelaneConfConvCSV"))->text(), QString());

    // Depositor: the archive is needed, then its depositors are offered; the red X empties.
    QStringList offered;
    form->setDepositorChooser(
        [&](const QStringList& codes, const QString& current) -> std::optional<QString> {
            offered = codes;
            EXPECT_EQ(current, QStringLiteral("DEMO"));
            return codes.value(0);
        });
    auto* archive = child<QLineEdit>(QStringLiteral("EditArchivioLog"));
    const QString path = archive->text();
    archive->setText(QString());
    click(QStringLiteral("ButtonDepositanteDepotrix"));
    archive->setText(installation.home() + QStringLiteral("manca.fdb"));
    click(QStringLiteral("ButtonDepositanteDepotrix"));
    EXPECT_EQ(ui.messageTexts(),
              (QStringList{QStringLiteral("Attenzione: E' necessario impostare un archivio Depotrix"),
                           QStringLiteral("Attenzione: E' necessario impostare un archivio Depotrix "
                                          "esistente")}));
    EXPECT_FALSE(QFile::exists(installation.home() + QStringLiteral("manca.fdb")));
    archive->setText(path);
    click(QStringLiteral("ButtonDepositanteDepotrix"));
    EXPECT_TRUE(offered.contains(QStringLiteral("DEMO"))) << offered.join(',').toStdString();
    click(QStringLiteral("ButtonCancellaDepositante"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("EditDepositanteDepotrix"))->text(), QString());

    // ZelkoDesk lookups need the archive.
    ui.messages.clear();
    const QString zelko = child<QLineEdit>(QStringLiteral("EditArchivioZelkoDesk"))->text();
    EXPECT_EQ(zelko, installation.home() + QStringLiteral("dati/zelkodesk.fdb"));
    child<QLineEdit>(QStringLiteral("EditArchivioZelkoDesk"))->clear();
    click(QStringLiteral("ButtonTipoIncassoCash"));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Specificare un Archivi ZelkoDesk valido")});
    child<QLineEdit>(QStringLiteral("EditArchivioZelkoDesk"))->setText(zelko);
    form->setZelkoDeskLookup([](ZelkoDeskLookup lookup, fb::Attachment& database) -> std::optional<QString> {
        EXPECT_TRUE(database.isConnected());
        return lookup == ZelkoDeskLookup::CollectionType ? QStringLiteral("CASH") : QStringLiteral("7");
    });
    click(QStringLiteral("ButtonTipoIncassoCash"));
    click(QStringLiteral("ButtonIndicatoreRapidoPriority"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("EditTipoIncassoCash"))->text(), QStringLiteral("CASH"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("EditIndicatoreRapidoPriority"))->text(), QStringLiteral("7"));
}

TEST_F(ImpoForm, TheContactSearchWaitsForTheUserToStopTyping) {
    execute(installation.mainArchive(), "EXECUTE BLOCK AS BEGIN\n"
                                        "INSERT INTO CLASCON VALUES ('C1', 'DELL´ORDINE', 'Riferito');\n"
                                        "INSERT INTO CLASCON VALUES ('C2', 'RESO', 'Rientro');\n"
                                        "END");
    test::ScriptedInteraction quiet;
    auto context = installation.openContext(quiet);
    ContactLookups lookups(*context);
    ContactSearchDialog dialog(lookups, ContactTable::Classifications, quiet);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ricerca classificazione"));
    auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("GridRisultati"));
    auto* search = dialog.findChild<QLineEdit*>(QStringLiteral("EditRicerca"));
    EXPECT_EQ(grid->rowCount(), 2) << "read at opening";

    for (const QString& typed : {QStringLiteral("d"), QStringLiteral("de"), QStringLiteral("dell'")})
        search->setText(typed); // every change starts the wait again
    EXPECT_TRUE(dialog.delay()->isActive());
    EXPECT_EQ(dialog.delay()->interval(), 400);
    EXPECT_EQ(grid->rowCount(), 2) << "not before the delay";
    // The delay running out (the test stands in for the clock).
    dialog.delay()->stop();
    QMetaObject::invokeMethod(dialog.delay(), "timeout");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("DELL´ORDINE"));

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(search, &enter);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosen(), QStringLiteral("DELL´ORDINE"));
}

TEST_F(ImpoForm, TheZelkoDeskLookupReturnsTheChosenRowsValue) {
    test::ScriptedInteraction quiet;
    auto context = installation.openContext(quiet);
    auto zelkoDesk = test::openDatabase(installation.home() + QStringLiteral("dati/zelkodesk.fdb"));
    QStringList captions;
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("ZelkoDeskLookupDialog") && window->isVisible()) {
                auto* grid = window->findChild<QAbstractItemView*>(QStringLiteral("GridRicerca"));
                for (int i = 0; i < grid->model()->columnCount(); ++i)
                    captions << grid->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
                window->findChild<QPushButton*>(QStringLiteral("ButtonRitorna"))->click();
            }
    });
    const std::optional<QString> chosen =
        runZelkoDeskLookup(ZelkoDeskLookup::CollectionType, *zelkoDesk, *context, quiet, nullptr);
    // The demo's collection types in key order: the first row is chosen.
    EXPECT_EQ(chosen, std::optional<QString>(QStringLiteral("BON")));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Codice"), QStringLiteral("Descrizione")}));
}

TEST_F(ImpoForm, TheTransferConfigurationSavesThenOpensTheTransferParameters) {
    open();
    QString dialogShown;
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window);
                dialog && dialog->isVisible() && dialog->isModal()) {
                dialogShown = QLatin1String(dialog->metaObject()->className());
                dialog->reject();
            }
    });
    click(QStringLiteral("ButtonConfigTrasferimento"));
    EXPECT_EQ(dialogShown, QStringLiteral("corvelane::TTrasfDepotrixParamsForm"));
    EXPECT_EQ(stored("ConfigPackListMass"), QStringLiteral("0")) << "every key saved first";
    EXPECT_TRUE(form->isVisible());
}
