/*
 * Checks the TTrasfRapidoForm console. The tests cover its row order and captions, buttons shown
 * or hidden by configuration globals, the links between check boxes and the number and date
 * fields, the saving of choices to globals on close, and a failing external launcher. Each test
 * builds its own WarehouseFixture. The globals set before the form is constructed decide its
 * starting state.
 */
#include "warehouse/ui/TrasfRapidoForm.h"
#include "tests/warehouse/WarehouseFixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;

namespace {

// Records a non-fatal failure that carries the widget name when no child matches, and returns the
// pointer, which may be null.
template <class T> T* child(QWidget& form, const char* name) {
    T* found = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(TrasfRapidoForm, EveryRowInOrderWithItsCaptions) {
    WarehouseFixture f;
    // The second argument is the file number, which fileNumber() returns unchanged.
    TTrasfRapidoForm form(f.dataModule, QStringLiteral("F1"), f.ui);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Trasferimento rapido - Utente: demo - Ditta: Demo S.r.l."));
    EXPECT_EQ(form.fileNumber(), QStringLiteral("F1"));
    const std::pair<const char*, const char*> rows[] = {
        {"ButtonCorveLaneFileNum", "Corvelane File Num."},
        {"ButtonImportProdottiCollo", "Import prodotti collo"},
        {"ButtonQualificazioneExit", "Qualificazione Exit"},
        {"ButtonCreaDocIn", "Crea doc. in. + In. colli"},
        {"ButtonPosizionaPallet", "Posiziona pallet"},
        {"ButtonImportOrdini", "Import ordini"},
        {"ButtonImportColliSpeciali", "Import colli speciali"},
        {"ButtonPickingVirtuale", "Picking virtuale"},
        {"ButtonConfermaOrdini", "Conferma ordini"},
        {"ButtonUnionePDF", "Unione doppi PDF"},
        {"ButtonPackingListMassivo", "Packing list massivo"},
        {"ButtonCollegaOrdListaPrel", "Collega ord. a lista prel."},
        {"ButtonUscitaMassiva", "Uscita massiva alla data ord."},
        {"ButtonChiudi", "&Chiudi"},
    };
    // Rows are listed top to bottom; each visible button must sit at or below the previous one,
    // and hidden buttons are skipped, so y is compared only among shown rows.
    int previousY = -1;
    // The form is shown before the loop so that isVisible reflects the configuration and the
    // buttons have their laid-out positions.
    form.show();
    for (const auto& [name, caption] : rows) {
        QPushButton* b = child<QPushButton>(form, name);
        ASSERT_NE(b, nullptr);
        // Captions are compared exactly, including the "&" mnemonic marker in "&Chiudi".
        EXPECT_EQ(b->text(), QString::fromUtf8(caption));
        if (!b->isVisible())
            continue;
        EXPECT_GE(b->y(), previousY) << name;
        previousY = b->y();
    }
    // Hidden unless configured; the last row always.
    for (const char* hidden : {"ButtonQualificazioneExit", "ButtonUnionePDF", "ButtonPackingListMassivo",
                               "ButtonUscitaMassiva", "ButtonFocusArrivoMerceMan"})
        EXPECT_FALSE(child<QPushButton>(form, hidden)->isVisible()) << hidden;
    // The document number accepts up to 30 characters and the truck reference up to 20.
    EXPECT_EQ(child<QLineEdit>(form, "EditNumeroDoc")->maxLength(), 30);
    EXPECT_EQ(child<QLineEdit>(form, "EditRefTruckMan")->maxLength(), 20);
}

TEST(TrasfRapidoForm, AutomaticOrderDateIsEmptyAndDisabledAndStoredAgain) {
    WarehouseFixture f;
    // DataOrdAuto makes the order date empty and disabled; ConfigArrMerceMan shows the arrival
    // field, prefilled with the document date's text.
    f.setGlobal(QStringLiteral("DataOrdAuto"), QStringLiteral("1"));
    f.setGlobal(QStringLiteral("ConfigArrMerceMan"), QStringLiteral("1"));
    {
        // The form lives in an inner scope, so it is destroyed before the stored globals are read
        // below.
        TTrasfRapidoForm form(f.dataModule, QString(), f.ui);
        form.show();
        EXPECT_FALSE(form.dataOrd().isValid());
        EXPECT_FALSE(child<QDateEdit>(form, "EditDataOrd")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(form, "ButtonFocusDataOrd")->isEnabled());
        EXPECT_TRUE(form.dataDoc().isValid());
        EXPECT_TRUE(child<QLineEdit>(form, "EditArrivoMerceMan")->isVisible());
        EXPECT_EQ(child<QLineEdit>(form, "EditArrivoMerceMan")->text(),
                  child<QDateEdit>(form, "EditDataDoc")->text());

        // The check boxes' rules.
        child<QLineEdit>(form, "EditNumeroDoc")->setText(QStringLiteral("123"));
        // Checking AssNumDocDaSegnaDoc clears the typed "123" and disables the number field.
        child<QCheckBox>(form, "CheckAssNumDocDaSegnaDoc")->setChecked(true);
        EXPECT_TRUE(child<QLineEdit>(form, "EditNumeroDoc")->text().isEmpty());
        EXPECT_FALSE(child<QLineEdit>(form, "EditNumeroDoc")->isEnabled());
        // Date option 2 is chosen while the exit is on; unchecking the exit resets the option to 0
        // and disables the whole group.
        child<QCheckBox>(form, "CheckGeneraUscita")->setChecked(true);
        child<QRadioButton>(form, "RadioAssDataSped_2")->setChecked(true);
        child<QCheckBox>(form, "CheckGeneraUscita")->setChecked(false);
        EXPECT_TRUE(child<QRadioButton>(form, "RadioAssDataSped_0")->isChecked());
        EXPECT_FALSE(child<QGroupBox>(form, "RadioAssDataSped")->isEnabled());
        // Closing stores the current choices, which is why the globals below hold the box states
        // and option 0.
        child<QPushButton>(form, "ButtonChiudi")->click();
    }
    EXPECT_EQ(f.global(QStringLiteral("DataOrdAuto")), QStringLiteral("1"));
    EXPECT_EQ(f.global(QStringLiteral("AssNumDocDaSegnaDoc")), QStringLiteral("1"));
    EXPECT_EQ(f.global(QStringLiteral("AssDataSped")), QStringLiteral("0"));
    EXPECT_EQ(f.global(QStringLiteral("GeneraUscita")), QStringLiteral("0"));
}

TEST(TrasfRapidoForm, ReplicaWorkChecksAndDisablesTheExit) {
    WarehouseFixture f;
    // In REPLICA work the exit is checked and locked, so the date group stays enabled.
    f.setGlobal(QStringLiteral("TipoLavCorveLane"), QStringLiteral("1"));
    TTrasfRapidoForm form(f.dataModule, QString(), f.ui);
    EXPECT_TRUE(child<QCheckBox>(form, "CheckGeneraUscita")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(form, "CheckGeneraUscita")->isEnabled());
    EXPECT_TRUE(child<QGroupBox>(form, "RadioAssDataSped")->isEnabled());
}

TEST(TrasfRapidoForm, HelpTextsAndALauncherFailureLeaveTheConsoleUsable) {
    WarehouseFixture f;
    // ConfigPackListMass shows the mass packing-list button, which starts the external launcher.
    f.setGlobal(QStringLiteral("ConfigPackListMass"), QStringLiteral("1"));
    const QString install = f.installation.home() + QStringLiteral("depotrix");
    QDir().mkpath(install);
    QFile script(install + QStringLiteral("/LauncherAux.exe"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // A shell script named LauncherAux.exe exits with status 4; the expectations below pair that
    // status with the error "Nome dll non valida".
    script.write("#!/bin/sh\nexit 4\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    // DirInstallFunzEst points the form at the directory that holds the script.
    f.setGlobal(QStringLiteral("DirInstallFunzEst"), install);

    TTrasfRapidoForm form(f.dataModule, QString(), f.ui);
    form.show();
    child<QPushButton>(form, "ButtonHelpDataOrdAuto")->click();
    // The help text is shown as stored, with its "\r" separator.
    EXPECT_EQ(f.ui.messages.back().text,
              QStringLiteral("Implementazione fatta per Palvo_Dep.\rLa data automatica di "
                             "uscita viene letta dal campo CORVELANE.INFO4M"));
    ASSERT_TRUE(child<QPushButton>(form, "ButtonPackingListMassivo")->isVisible());
    child<QPushButton>(form, "ButtonPackingListMassivo")->click();
    EXPECT_EQ(f.ui.messages.back().kind, MessageKind::Error);
    EXPECT_EQ(f.ui.messages.back().text, QStringLiteral("Nome dll non valida"));
    // After the launcher fails, the form is still enabled.
    EXPECT_TRUE(form.isEnabled());
}

} // namespace
