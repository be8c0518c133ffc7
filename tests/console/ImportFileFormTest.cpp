/*
 * Drives TImportFileForm offscreen against a ConsoleFixture, whose ui object records messages
 * instead of showing them and supplies scripted answers. Each test builds a form from the
 * fixture's data module, CorvelaneWiring() and that ui. It then checks widgets found by object
 * name, the startup state of the form's console, and what the form writes back to per-user
 * settings on close. kOptionKeys and kOptionBoxes are parallel lists: entry i of one is the stored
 * setting behind checkbox i of the other. Settings are arranged on the fixture before the form is
 * constructed, and read back after it is closed.
 */
#include "console/ui/ImportFileForm.h"
#include "console/ImportConsole.h"
#include "frame/ui/FileNumberPicker.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/support/FixedClock.h"
#include "warehouse/ui/TrasfRapidoForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvelane;

namespace {

// Per-user keys of the four import options. The last one belongs to the consolidation checkbox,
// which the tests find hidden with the demo's settings or with global TipoLavCorveLane set to "2",
// and shown when it is "1".
const QStringList kOptionKeys = {
    QStringLiteral("SaltaPrimaRigaImportCorveLane"), QStringLiteral("ErroriIndirizzoNonBloccanti"),
    QStringLiteral("CorvelaneRegolProvincieImport"), QStringLiteral("CorvelaneImpConsQta31")};
// Object names of the option checkboxes, in the same order as kOptionKeys, so one index addresses
// both the box and its stored key.
const QStringList kOptionBoxes = {QStringLiteral("Import_Corvelane_CheckSaltaPrimaRiga"),
                                  QStringLiteral("Import_Corvelane_CheckErroriIndirizzoNonBloccanti"),
                                  QStringLiteral("Import_Corvelane_CheckRegolarizzaProvince"),
                                  QStringLiteral("Import_Corvelane_CheckConsolidamentoQta31")};

// Looks a widget up by object name anywhere below the form. A missing one records a non-fatal
// failure carrying its name and yields nullptr, so one absent control does not stop the remaining
// checks.
template <class T> T* child(QWidget& form, const QString& name) {
    T* widget = form.findChild<T*>(name);
    EXPECT_TRUE(widget) << name.toStdString();
    return widget;
}

// Clicks only a button that was found. QPushButton::click emits clicked synchronously, so the
// handler, including any modal dialog it runs, has finished by the time this returns.
void click(QWidget& form, const QString& name) {
    if (auto* button = child<QPushButton>(form, name))
        button->click();
}

} // namespace

// The stock demo fixture must open with no message at all, a completed startup, a connected
// dispenser database, the default size of 1046 by 676, and a title built from user and company.
TEST(ImportFileForm, OpensOnTheDemoWithoutWarningsWithEverySection) {
    test::ConsoleFixture f;
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
    // On failure, prints every recorded message joined by '|'.
    EXPECT_TRUE(f.ui.messages.empty()) << f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.console().startUp(), ImportConsole::StartUp::Complete);
    EXPECT_TRUE(form.console().DatabaseDispenser().isConnected());
    EXPECT_EQ(form.size(), QSize(1046, 676));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Import file - Utente: demo - Ditta: Demo S.r.l."));

    // ASSERT rather than EXPECT, because the tab checks below would dereference a null widget.
    auto* pages = child<QTabWidget>(form, QStringLiteral("PageControl"));
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Import"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Impostazioni"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("Help"));

    // Every control of every section, by name and caption.
    const std::pair<const char*, const char*> buttons[] = {
        {"Import_Corvelane_ButtonFile", "File"},
        {"Import_Corvelane_ButtonHelpTracciato", "?"},
        {"Import_Corvelane_ButtonAcquisisci", "Acquisisci"},
        {"Import_Corvelane_ButtonApriEditor", "Apri editor"},
        {"Import_Corvelane_ButtonResetEditor", "Reset editor"},
        {"Import_Corvelane_ButtonExportDemo", "Export Demo"},
        {"Import_Corvelane_ButtonHelpExportDemo", "?"},
        {"Import_Corvelane_ButtonImportEntrateReplica", "Import entrate Replica"},
        {"Import_Corvelane_ButtonAggRitornoReplica", "Agg. ritorno Replica"},
        {"Import_ButtonImportDaReplica", "Import da Replica"},
        {"Import_ButtonTrasfRapido", "Trasf. rapido in griglia"},
        {"Import_ButtonAcqDaDepositoEst", "Acq. da deposito est."},
        {"Import_ButtonAcqDaQuerciaEst", "Acq. da Quercia est."},
        {"Import_ButtonRegolarizzaProvincie", "Regolarizza provincie"},
        {"Annulla_Corvelane_ButtonCorvelaneFileNum", "Corvelane File Num."},
        {"Annulla_Corvelane_ButtonAnnullaAcquisizione", "Annulla acquisiz."},
        {"Import_ProdCol_ButtonFileNum", "Corvelane File Num."},
        {"Import_ProdCol_ButtonAcquisisci", "Acquisisci"},
        {"Qualifica_Exit_ButtonCorvelaneFileNum", "Corvelane File Num."},
        {"Qualifica_Exit_ButtonQualifica", "Qualifica"},
        {"Qualifica_Exit_ButtonValorizzProvvisoria", "Valorizz. provvisoria"},
        {"Barcode_Zelko_ButtonMettiBarcodeZelko", "Metti barcode Zelko dove manca"},
        {"Barcode_Zelko_ButtonExportCorvelane", "Export Corvelane"},
        {"Magazzino_File_ButtonFile", "File"},
        {"Magazzino_File_ButtonHelp", "?"},
        {"Magazzino_File_ButtonAcquisisci", "Acquisisci"},
        {"Magazzino_File_ButtonOttieniDaDepotrix", "Ottieni da Depotrix"},
        {"Magazzino_File_ButtonOttieniRSDaDepotrix", "Ottieni RS da Depotrix"},
        {"ButtonChiudi", "Chiudi"},
        {"Help_ButtonChiudi", "&Chiudi"},
    };
    // A button that is not found has already been reported by child, so only the captions of the
    // present ones are compared.
    for (const auto& [name, caption] : buttons) {
        if (auto* b = child<QPushButton>(form, QLatin1String(name))) {
            EXPECT_EQ(b->text(), QString::fromUtf8(caption)) << name;
        }
    }

    // Section titles are the labels whose parent widget's object name ends in _Sezione. Sorting
    // makes the comparison independent of the order findChildren returns them in.
    QStringList sectionTitles;
    for (QLabel* label : form.findChildren<QLabel*>())
        if (label->parentWidget()->objectName().endsWith(QLatin1String("_Sezione")))
            sectionTitles << label->text();
    sectionTitles.sort();
    EXPECT_EQ(sectionTitles,
              (QStringList{QStringLiteral("Annullamento acquisizione file Corvelane"),
                           QStringLiteral("Corvelane"), QStringLiteral("Import prodotti collo su depotrix"),
                           QStringLiteral("Magazzino"), QStringLiteral("Popola barcode Zelko ed Export"),
                           QStringLiteral("Qualificazione EXIT")}));

    // Expected captions; index i belongs to kOptionBoxes[i].
    const QStringList captions = {
        QStringLiteral("Salta prima riga (opzione necessaria se nel file è presente l'intestazione)"),
        QStringLiteral("Rendi non bloccanti errori Cap - Loc. - Prov. - Paese"),
        QStringLiteral("Regolarizza province dopo import file"),
        QStringLiteral("Import corvelane con consolidamento quantità su 31_ TOT_QTY_SHIPMENT")};
    for (int i = 0; i < 4; ++i) {
        if (auto* box = child<QCheckBox>(form, kOptionBoxes[i])) {
            EXPECT_EQ(box->text(), captions[i]);
        }
    }
    // The demo is not in Replica work: no consolidation option on screen.
    EXPECT_TRUE(child<QCheckBox>(form, kOptionBoxes[3])->isHidden());
    EXPECT_EQ(child<QCheckBox>(form, QStringLiteral("Import_ProdCol_ForzaAgg"))->text(),
              QStringLiteral("Forza aggiornamento barcode già acquisiti"));
    // These edits are only required to exist; child itself reports a missing one.
    for (const char* field : {"Annulla_Corvelane_EditCorvelaneName",
                              "Import_ProdCol_EditCorvelaneName", "Qualifica_Exit_EditCorvelaneName"})
        child<QLineEdit>(form, QLatin1String(field));
    EXPECT_TRUE(child<QLineEdit>(form, QStringLiteral("Import_Corvelane_EditFile"))->isReadOnly());
    EXPECT_TRUE(child<QLineEdit>(form, QStringLiteral("Import_Magazzino_EditFile"))->isReadOnly());
    // The file type group starts on CSV.
    EXPECT_TRUE(child<QRadioButton>(form, QStringLiteral("RadioTipoFile_CSV"))->isChecked());
    EXPECT_EQ(child<QRadioButton>(form, QStringLiteral("RadioTipoFile_Excel"))->text(),
              QStringLiteral("Excel"));
    EXPECT_TRUE(child<QWidget>(form, QStringLiteral("RadioTipoFile")));

    auto* memo = child<QPlainTextEdit>(form, QStringLiteral("Import_MemoRiepilogo"));
    EXPECT_TRUE(memo->isReadOnly());
    auto* bar = child<QProgressBar>(form, QStringLiteral("Import_BarraProgresso"));
    // The progress bar stays hidden until an import runs, and its maximum is 100.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->maximum(), 100);
    auto* help = child<QPlainTextEdit>(form, QStringLiteral("Help_MemoHelp"));
    EXPECT_TRUE(help->isReadOnly());
    EXPECT_EQ(help->font().family(), QStringLiteral("Courier New"));

    // Closing from the Help tab switches back to the first tab instead of closing the form.
    pages->setCurrentIndex(2);
    click(form, QStringLiteral("Help_ButtonChiudi"));
    EXPECT_EQ(pages->currentIndex(), 0);
}

// Whatever keeps the console from finding its dispenser archive, it warns, opens with its
// options unchecked and still stores the four options on close, as "0".
TEST(ImportFileForm, WithoutItsDispenserArchiveTheConsoleStillOpens) {
    // One way to break the startup. arrange edits a fresh fixture before the form exists, and
    // expected is the exact message sequence the ui must have recorded.
    struct Case {
        const char* name;
        std::function<void(test::ConsoleFixture&)> arrange;
        QStringList expected; // the messages, in order
    };
    // notSet also closes both ArchivioLog cases, after the connection failure.
    const QString notSet = QStringLiteral("Archivio dispenser non settato");
    const QString cannotConnect = QStringLiteral("Impossibile connettersi all'archivio Depotrix");
    const std::vector<Case> cases = {
        {"no ArchivioDispenser",
         [](test::ConsoleFixture& f) { f.setWarehouseSetting("ArchivioDispenser", {}); },
         {notSet}},
        {"empty ArchivioDispenser",
         [](test::ConsoleFixture& f) { f.setWarehouseSetting("ArchivioDispenser", QStringLiteral("  ")); },
         {notSet}},
        {"dispenser file missing",
         [](test::ConsoleFixture& f) {
             // Points the setting at a file under the installation home that is never created.
             f.setWarehouseSetting("ArchivioDispenser",
                                   f.installation.home() + QStringLiteral("dati/nessuno.fdb"));
         },
         {QStringLiteral("Archivio dispenser non trovato")}},
        // An empty setting must not make the connector create an "archivio.fdb" of its own.
        {"no ArchivioLog",
         [](test::ConsoleFixture& f) { f.setGlobal(QStringLiteral("ArchivioLog"), QString()); },
         {cannotConnect, notSet}},
        {"host warehouse database unreachable",
         [](test::ConsoleFixture& f) {
             // A database path whose folder does not exist. The expected messages run from the
             // missing dati.ini to the failed creation, then repeat the two messages of the no
             // ArchivioLog case.
             f.setGlobal(QStringLiteral("ArchivioLog"),
                         f.installation.home() + QStringLiteral("assente/magazzino.fdb"));
             f.ui.fields.push_back(std::nullopt); // no server named for it either
         },
         {QStringLiteral("Non trovato dati.ini"),
          QStringLiteral("Apertura / creazione del database non riuscita!"), cannotConnect, notSet}},
    };
    // Each case gets its own fixture, so settings changed by arrange never reach the next case;
    // SCOPED_TRACE tags every failure with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ConsoleFixture f;
        // Every option is stored as "1" and TipoLavCorveLane is set to "1". Finding all four boxes
        // unchecked afterwards shows that the failed startup does not load them.
        for (const QString& key : kOptionKeys)
            f.setPerUser(key, QStringLiteral("1"));
        f.setGlobal(QStringLiteral("TipoLavCorveLane"), QStringLiteral("1"));
        c.arrange(f);
        // Lists the files in the working directory before construction; they are compared
        // afterwards to catch a database file created there.
        const QStringList before = QDir::current().entryList(QDir::Files);

        // Heap-allocated so the test decides when the form closes; the checks after close read
        // what it saved.
        auto form = std::make_unique<TImportFileForm>(f.dataModule, CorvelaneWiring(), f.ui);
        EXPECT_EQ(f.ui.messageTexts(), c.expected);
        // Any startup state other than Complete is accepted here.
        EXPECT_NE(form->console().startUp(), ImportConsole::StartUp::Complete);
        EXPECT_FALSE(form->console().DatabaseDispenser().isConnected());
        for (const QString& name : kOptionBoxes)
            EXPECT_FALSE(child<QCheckBox>(*form, name)->isChecked()) << name.toStdString();
        EXPECT_EQ(form->size(), QSize(1046, 676));
        EXPECT_EQ(QDir::current().entryList(QDir::Files), before) << "no database created on the side";

        // Closing saves the options from the unchecked boxes, overwriting each stored "1" with
        // "0".
        form->close();
        for (const QString& key : kOptionKeys)
            EXPECT_EQ(f.perUser(key), QStringLiteral("0")) << key.toStdString();
    }
}

// Stored values: first option "1", second "0", third never set, consolidation "1", with
// TipoLavCorveLane at "2". The other global keys feed the console's contact generation and its two
// collection types, which are read verbatim.
TEST(ImportFileForm, OptionsAndPositionPersistPerUser) {
    test::ConsoleFixture f;
    f.setPerUser(kOptionKeys[0], QStringLiteral("1"));
    f.setPerUser(kOptionKeys[1], QStringLiteral("0"));
    f.setPerUser(kOptionKeys[3], QStringLiteral("1"));
    f.setGlobal(QStringLiteral("TipoLavCorveLane"), QStringLiteral("2"));
    f.setGlobal(QStringLiteral("GenContattImportCorveLane"), QStringLiteral("1"));
    f.setGlobal(QStringLiteral("TipoIncassoCash"), QStringLiteral("CONTANTI"));
    f.setGlobal(QStringLiteral("TipoIncassoCod"), QStringLiteral("CONTRASSEGNO"));
    {
        // Scoped so the first form is gone before its saved settings are read and a second form
        // opens.
        TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
        EXPECT_TRUE(child<QCheckBox>(form, kOptionBoxes[0])->isChecked());
        EXPECT_FALSE(child<QCheckBox>(form, kOptionBoxes[1])->isChecked());
        // A key that was never stored opens unchecked.
        EXPECT_FALSE(child<QCheckBox>(form, kOptionBoxes[2])->isChecked());
        // Not in Replica work: hidden, yet loaded and written back as it was.
        auto* consolidation = child<QCheckBox>(form, kOptionBoxes[3]);
        // Hidden does not mean ignored: the stored "1" still checks the box.
        EXPECT_TRUE(consolidation->isHidden());
        EXPECT_TRUE(consolidation->isChecked());
        EXPECT_TRUE(form.console().generateContacts());
        EXPECT_EQ(form.console().cashCollectionType(), QStringLiteral("CONTANTI"));
        EXPECT_EQ(form.console().codCollectionType(), QStringLiteral("CONTRASSEGNO"));

        // Flips the first two options, then moves and resizes the window; close writes all of it
        // back.
        child<QCheckBox>(form, kOptionBoxes[1])->setChecked(true);
        child<QCheckBox>(form, kOptionBoxes[0])->setChecked(false);
        form.move(40, 30);
        form.resize(1100, 700);
        form.close();
    }
    // The first two keys follow the flips, the unset third is written as "0", and the hidden
    // consolidation box keeps its "1".
    EXPECT_EQ(f.perUser(kOptionKeys[0]), QStringLiteral("0"));
    EXPECT_EQ(f.perUser(kOptionKeys[1]), QStringLiteral("1"));
    EXPECT_EQ(f.perUser(kOptionKeys[2]), QStringLiteral("0"));
    EXPECT_EQ(f.perUser(kOptionKeys[3]), QStringLiteral("1"));

    // The next opening, in Replica work, shows the consolidation option where the last one was left.
    f.setGlobal(QStringLiteral("TipoLavCorveLane"), QStringLiteral("1"));
    // Reopening restores the position and size saved on close. With TipoLavCorveLane at "1", the
    // consolidation box is now shown.
    TImportFileForm again(f.dataModule, CorvelaneWiring(), f.ui);
    EXPECT_FALSE(child<QCheckBox>(again, kOptionBoxes[3])->isHidden());
    EXPECT_EQ(again.pos(), QPoint(40, 30));
    EXPECT_EQ(again.size(), QSize(1100, 700));
    // Neither opening produced a message.
    EXPECT_TRUE(f.ui.messages.empty());
}

// The two file rows differ in name, date and TRASFERITOPRODCOL, which is 1 for 2024-A and 0 for
// 2024-B.
TEST(ImportFileForm, FileNumberButtonsFillTheirSectionsField) {
    test::ConsoleFixture f;
    {
        // The rows are committed before the form is built, so its pickers can read them.
        fb::Transaction t(f.context->IBDatabase1());
        fb::Statement add(
            t, "INSERT INTO CORVELANE (ID, CORVELANE_NAME, DELIVERY_TO_ZELKOCARGO, TRASFERITOPRODCOL) "
               "VALUES (:ID, :NOME, :DATA, :TRASF)");
        // set returns the statement, so parameters chain; each execute inserts one row.
        add.set("ID", 1).set("NOME", "2024-A").set("DATA", QDate(2024, 1, 5)).set("TRASF", 1).execute();
        add.set("ID", 2).set("NOME", "2024-B").set("DATA", QDate(2024, 1, 6)).set("TRASF", 0).execute();
        t.commit();
    }
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
    auto* field = child<QLineEdit>(form, QStringLiteral("Import_ProdCol_EditCorvelaneName"));
    // A known text, so the test can show that cancelling the picker leaves the field alone.
    field->setText(QStringLiteral("prima"));

    // The picker is modal: the user's answer comes while it runs.
    int listed = -1;
    // Queues, before the click, a zero-delay callback that runs inside the modal picker's own
    // event loop. It records how many rows the picker lists and presses OK or Cancel, which ends
    // that loop and lets click return. ASSERT_TRUE inside it leaves only the callback.
    auto answer = [&listed](bool ok) {
        QTimer::singleShot(0, [&listed, ok] {
            auto* picker = qobject_cast<FileNumberPicker*>(QApplication::activeModalWidget());
            ASSERT_TRUE(picker);
            listed = picker->rowCount();
            if (ok)
                picker->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
            else
                picker->findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->click();
        });
    };
    // With Cancel, only one row is listed, since the picker for this section leaves out the file
    // already transferred; the field keeps its text.
    answer(false);
    click(form, QStringLiteral("Import_ProdCol_ButtonFileNum"));
    EXPECT_EQ(listed, 1) << "only the file whose products are still to transfer";
    EXPECT_EQ(field->text(), QStringLiteral("prima"));

    // OK on the only listed row fills the field with 2024-B and moves focus to it.
    answer(true);
    click(form, QStringLiteral("Import_ProdCol_ButtonFileNum"));
    EXPECT_EQ(field->text(), QStringLiteral("2024-B"));
    EXPECT_EQ(form.focusWidget(), field);

    // The cancellation picker lists both files, and OK puts 2024-A into that section's own field.
    answer(true);
    auto* cancelField = child<QLineEdit>(form, QStringLiteral("Annulla_Corvelane_EditCorvelaneName"));
    click(form, QStringLiteral("Annulla_Corvelane_ButtonCorvelaneFileNum"));
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(cancelField->text(), QStringLiteral("2024-A"));
}

// A FixedClock on the data module makes the exported timestamp predictable. The clipboard gets it
// as zero-padded day/month/year followed by 24-hour time.
TEST(ImportFileForm, ExportDemoPutsTheTimeOnTheClipboard) {
    test::ConsoleFixture f;
    test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    f.dataModule.setClock(clock);
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
    click(form, QStringLiteral("Import_Corvelane_ButtonExportDemo"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("05/03/2024 14:07:09"));
    // The export shows the same timestamp as an Information message. The help button adds a second
    // message whose lines are separated by \r.
    click(form, QStringLiteral("Import_Corvelane_ButtonHelpExportDemo"));
    ASSERT_EQ(f.ui.messages.size(), 2u);
    EXPECT_EQ(f.ui.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(f.ui.messages[0].text, QStringLiteral("05/03/2024 14:07:09"));
    EXPECT_EQ(f.ui.messages[1].text,
              QStringLiteral(
                  "Quando premo export demo\rvisualizza e mette nella clipboard il valore che si ottiene con "
                  "Now() e che verrebbe memorizzato in un campo Date time di firebird.\rQuesto formato "
                  "diventerà il riferimento per export e import dei date time."));
}

namespace {

// The last file number set on the console and the CodiceDocCampione setting must both reach the
// quick transfer dialog, which is shown modal.
TEST(ImportFileForm, TrasfRapidoOpensTheQuickTransferConsoleOnTheLastFileNumber) {
    test::ConsoleFixture f;
    f.setGlobal(QStringLiteral("CodiceDocCampione"), QStringLiteral("77"));
    TImportFileForm form(f.dataModule, CorvelaneWiring(), f.ui);
    form.console().setLastFileNumber(QStringLiteral("2024-LAST"));
    QString fileNumber, sample;
    bool modal = false;
    // The runner replaces executing the dialog: it inspects the TTrasfRapidoForm while it is alive
    // and returns Accepted without blocking. The reference dynamic_cast throws std::bad_cast if a
    // dialog of another type arrives.
    form.setDialogRunner([&](QDialog& dialog) {
        auto& console = dynamic_cast<TTrasfRapidoForm&>(dialog);
        fileNumber = console.fileNumber();
        sample = console.findChild<QLineEdit*>(QStringLiteral("EditCodiceDocCampione"))->text();
        modal = dialog.isModal();
        return int(QDialog::Accepted);
    });
    click(form, QStringLiteral("Import_ButtonTrasfRapido"));
    EXPECT_EQ(fileNumber, QStringLiteral("2024-LAST"));
    EXPECT_EQ(sample, QStringLiteral("77"));
    EXPECT_TRUE(modal);
}

} // namespace
