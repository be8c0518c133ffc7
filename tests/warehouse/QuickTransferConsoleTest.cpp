/*
 * Tests QuickTransferConsole, the quick transfer console's logic driven without a window. Its open
 * reads settings from the module's globals and from the host warehouse database's TABX table, its
 * close writes settings back, and its packingListMassivo starts an external launcher program. The
 * QuickTransfer fixture holds a WarehouseFixture and a console built over its data module and
 * recording UI. It adds helpers that set a host setting and create folders or empty files under
 * the installation home. The Launcher fixture writes a shell script under the launcher's
 * executable name. The script appends each argument to a file and then runs a given body, so tests
 * can check the arguments and how exit codes map to messages.
 */
#include "tests/support/FixedClock.h"
#include "tests/warehouse/WarehouseFixture.h"
#include "warehouse/TrasfRapido.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace corvelane;
using namespace corvelane::test;
using LaunchOutcome = PackingListLauncher::Result::Outcome;

namespace {

struct QuickTransfer : ::testing::Test {
    WarehouseFixture f;
    QuickTransferConsole console{f.dataModule, f.ui};

    // The host warehouse database's own setting.
    void setHostSetting(const QString& key, const std::optional<QString>& value) {
        auto warehouse = openDatabase(f.warehouseDatabase());
        fb::Transaction t(*warehouse);
        fb::Statement drop(t, "DELETE FROM TABX WHERE NOME = :NOME");
        drop.set("NOME", key).execute();
        if (value) {
            fb::Statement add(t, "INSERT INTO TABX (CODICE, NOME, TESTO) "
                                 "VALUES (GEN_ID(CODICETABXCOUNTER, 1), :NOME, :TESTO)");
            add.set("NOME", key).set("TESTO", *value).execute();
        }
        t.commit();
    }
    // mkpath also creates any missing parent folders. The path is the home string with the name
    // appended directly.
    QString folder(const QString& name) {
        const QString path = f.installation.home() + name;
        QDir().mkpath(path);
        return path;
    }
    // Opening for writing creates an empty file. The tests need only that it exists.
    QString file(const QString& name) {
        const QString path = f.installation.home() + name;
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        return path;
    }
};

TEST_F(QuickTransfer, OpeningReadsTheKeysAndClosingStoresThemAgain) {
    // A fixed clock makes the document date equal the clock's day instead of today.
    FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
    f.dataModule.setClock(clock);
    f.setGlobal(QStringLiteral("CodiceDocCampione"), QStringLiteral("12"));
    f.setGlobal(QStringLiteral("DDTDepSuNumDoc"), QStringLiteral("3"));
    // A non-numeric value is read as 0, and close then stores "0".
    f.setGlobal(QStringLiteral("ModoGenCartone"), QStringLiteral("x"));
    f.setGlobal(QStringLiteral("AssDataSped"), QStringLiteral("2"));
    f.setGlobal(QStringLiteral("DataOrdAuto"), QStringLiteral("1"));
    f.setGlobal(QStringLiteral("GeneraUscita"), QStringLiteral("1"));
    const QuickTransferOpening opening = console.open();
    EXPECT_EQ(opening.keys.codiceDocCampione, QStringLiteral("12"));
    EXPECT_EQ(opening.keys.riferimentoDoc, 3);
    EXPECT_EQ(opening.keys.modoGenCartone, 0);
    EXPECT_EQ(opening.keys.assDataSped, 2);
    EXPECT_TRUE(opening.keys.dataOrdAutomatica);
    EXPECT_FALSE(opening.dataOrd.isValid()) << "the automatic order date leaves the field empty";
    EXPECT_EQ(opening.dataDoc, QDate(2026, 3, 4));
    EXPECT_TRUE(opening.keys.generaUscita);
    EXPECT_FALSE(opening.uscitaForzata);
    EXPECT_EQ(opening.pickerColumn, QStringLiteral("CORVELANE_NAME"));
    EXPECT_TRUE(f.ui.messages.empty());

    // close stores the keys, including DataDocInAuto, which was never set. Reopening must give
    // back equal keys.
    ASSERT_TRUE(console.close(opening.keys));
    EXPECT_EQ(f.global(QStringLiteral("DataOrdAuto")), QStringLiteral("1"));
    EXPECT_EQ(f.global(QStringLiteral("ModoGenCartone")), QStringLiteral("0"));
    EXPECT_EQ(f.global(QStringLiteral("DataDocInAuto")), QStringLiteral("0"));
    EXPECT_EQ(console.open().keys, opening.keys);
}

TEST_F(QuickTransfer, ReplicaWorkForcesTheExitAndPicksOnTheReplicaName) {
    // Replica work type 1 forces the exit even though GeneraUscita is 0, and it moves picking to
    // the replica name column.
    f.setGlobal(QStringLiteral("TipoLavCorveLane"), QStringLiteral("1"));
    f.setGlobal(QStringLiteral("GeneraUscita"), QStringLiteral("0"));
    const QuickTransferOpening opening = console.open();
    EXPECT_TRUE(opening.uscitaForzata);
    EXPECT_TRUE(opening.keys.generaUscita);
    EXPECT_EQ(opening.pickerColumn, QStringLiteral("CORVELANE_NAME01REPLICA"));
}

TEST_F(QuickTransfer, PdfPairingShowsItsFirstMissingPieceOnce) {
    f.setGlobal(QStringLiteral("ConfigPackListMass"), QStringLiteral("1"));
    const QString doubles = folder(QStringLiteral("doppi"));
    const QString lists = folder(QStringLiteral("pkl"));
    const QString pdfill = file(QStringLiteral("pdfill.exe"));
    const QString install = folder(QStringLiteral("depotrix"));
    const QString enabled =
        QStringLiteral("E' abilitata la gestione doppio pdf da unire da procedura esterna");
    const QString rest = enabled + QStringLiteral(" (Rest Service)");
    using Settings = std::vector<std::pair<QString, QString>>;
    // Each row adds one more setting to the one before it, so the single warning names the first
    // missing piece in check order. The order is: enable flag, doubled PDF folder, packing list
    // folder, then the pieces needed for the ModoPDFILL mode. No mode or mode 2 is local and needs
    // a program. Mode 1 needs a server and a program. Mode 3 needs an install folder, a valid
    // operator and a company.
    const struct {
        Settings host;   // the host warehouse database's settings
        Settings module; // the module's own
        QString warning; // empty: complete, the button shown
    } cases[] = {
        {{}, {}, {}}, // not enabled: hidden, no warning
        {{{"AbilitaPDFPkListEsterniDoppi", "1"}},
         {},
         enabled +
             QStringLiteral(" ma non è configurata in Depotrix la directory dove prelevare i doppi PDF")},
        {{{"AbilitaPDFPkListEsterniDoppi", "1"}, {"FilePDFPkListEsterniDoppi", doubles + "x"}},
         {},
         enabled +
             QStringLiteral(
                 " ma la directory dove prelevare i doppi PDF \"%1x\" configurata in Depotrix non esiste")
                 .arg(doubles)},
        {{{"AbilitaPDFPkListEsterniDoppi", "1"}, {"FilePDFPkListEsterniDoppi", doubles}},
         {},
         enabled + QStringLiteral(
                       " ma non è configurata in Depotrix la directory dove prelevare i pdf packing list "
                       "creati da procedura esterna")},
        {{{"AbilitaPDFPkListEsterniDoppi", "1"},
          {"FilePDFPkListEsterniDoppi", doubles},
          {"FilePDFPkListEsterni", lists + "x"}},
         {},
         enabled +
             QStringLiteral(
                 " ma la directory dove prelevare i pdf packing list creati da procedura esterna \"%1x\" "
                 "configurata in Depotrix non esiste")
                 .arg(lists)},
        {{{"AbilitaPDFPkListEsterniDoppi", "1"},
          {"FilePDFPkListEsterniDoppi", doubles},
          {"FilePDFPkListEsterni", lists}},
         {},
         enabled + QStringLiteral(" (locale) ma non è configurato in Depotrix il programma PDFILL")},
        {{{"AbilitaPDFPkListEsterniDoppi", "1"},
          {"FilePDFPkListEsterniDoppi", doubles},
          {"FilePDFPkListEsterni", lists},
          {"ProgrammaPDFILL", pdfill + "x"}},
         {},
         enabled + QStringLiteral(" ma il programma PDFILL \"%1x\" configurato in Depotrix non esiste")
                       .arg(pdfill)},
        {{{"AbilitaPDFPkListEsterniDoppi", "1"},
          {"FilePDFPkListEsterniDoppi", doubles},
          {"FilePDFPkListEsterni", lists},
          {"ProgrammaPDFILL", pdfill}},
         {},
         {}},
        {{{"AbilitaPDFPkListEsterniDoppi", "1"},
          {"FilePDFPkListEsterniDoppi", doubles},
          {"FilePDFPkListEsterni", lists},
          {"ModoPDFILL", "2"}},
         {},
         enabled + QStringLiteral(" (locale) ma non è configurato in Depotrix il programma QPDF")},
        {{{"AbilitaPDFPkListEsterniDoppi", "1"},
          {"FilePDFPkListEsterniDoppi", doubles},
          {"FilePDFPkListEsterni", lists},
          {"ModoPDFILL", "1"}},
         {},
         rest + QStringLiteral(" ma non è configurato in Depotrix il Server Rest")},
        {{{"AbilitaPDFPkListEsterniDoppi", "1"},
          {"FilePDFPkListEsterniDoppi", doubles},
          {"FilePDFPkListEsterni", lists},
          {"ModoPDFILL", "1"},
          {"RestServerPDFILL", "http://127.0.0.1:1"}},
         {},
         rest + QStringLiteral(" ma non è configurato in Depotrix il programma PDFILL su server rest")},
        {{{"AbilitaPDFPkListEsterniDoppi", "1"},
          {"FilePDFPkListEsterniDoppi", doubles},
          {"FilePDFPkListEsterni", lists},
          {"ModoPDFILL", "3"},
          {"RestServerQPDF", "http://127.0.0.1:1"}},
         {},
         rest + QStringLiteral(" ma non è configurata la directory di installazione di Depotrix")},
        {{{"AbilitaPDFPkListEsterniDoppi", "1"},
          {"FilePDFPkListEsterniDoppi", doubles},
          {"FilePDFPkListEsterni", lists},
          {"ModoPDFILL", "3"},
          {"RestServerQPDF", "http://127.0.0.1:1"}},
         {{"DirInstallFunzEst", install + "x"}},
         rest + QStringLiteral(" ma la directory di installazione di Depotrix\r\"%1x\"\rnon esiste")
                    .arg(install)},
        {{{"AbilitaPDFPkListEsterniDoppi", "1"},
          {"FilePDFPkListEsterniDoppi", doubles},
          {"FilePDFPkListEsterni", lists},
          {"ModoPDFILL", "3"},
          {"RestServerQPDF", "http://127.0.0.1:1"}},
         {{"DirInstallFunzEst", install}, {"OpRifFunzEst", "abc"}},
         rest + QStringLiteral(" ma l'operatore di riferimento non è configurato o non è valido")},
        // No host user database in the installation folder: no company, and none created.
        {{{"AbilitaPDFPkListEsterniDoppi", "1"},
          {"FilePDFPkListEsterniDoppi", doubles},
          {"FilePDFPkListEsterni", lists},
          {"ModoPDFILL", "3"},
          {"RestServerQPDF", "http://127.0.0.1:1"}},
         {{"DirInstallFunzEst", install}, {"OpRifFunzEst", "1"}},
         rest + QStringLiteral(" ma la ditta Depotrix di riferimento non è configurata")},
        // The demo installation's user database knows operator 1 and its company.
        {{{"AbilitaPDFPkListEsterniDoppi", "1"},
          {"FilePDFPkListEsterniDoppi", doubles},
          {"FilePDFPkListEsterni", lists},
          {"ModoPDFILL", "3"},
          {"RestServerQPDF", "http://127.0.0.1:1"},
          {"PrefissoDDTUnionePDF", "DDT_"}},
         {{"DirInstallFunzEst", f.installation.home()}, {"OpRifFunzEst", "1"}},
         {}},
    };
    // Every host key any row sets. All of them are cleared before each row so values from the
    // previous row do not carry over.
    const QStringList hostKeys = {"AbilitaPDFPkListEsterniDoppi",
                                  "FilePDFPkListEsterniDoppi",
                                  "FilePDFPkListEsterni",
                                  "ModoPDFILL",
                                  "ProgrammaPDFILL",
                                  "RestServerPDFILL",
                                  "RestServerQPDF",
                                  "PrefissoDDTUnionePDF"};
    int row = 0;
    for (const auto& c : cases) {
        for (const QString& key : hostKeys)
            setHostSetting(key, std::nullopt);
        for (const auto& [key, value] : c.host)
            setHostSetting(key, value);
        // The module's own two settings are cleared for the same reason.
        f.setGlobal(QStringLiteral("DirInstallFunzEst"), std::nullopt);
        f.setGlobal(QStringLiteral("OpRifFunzEst"), std::nullopt);
        for (const auto& [key, value] : c.module)
            f.setGlobal(key, value);
        f.ui.messages.clear();
        const QuickTransferOpening opening = console.open();
        SCOPED_TRACE(row++);
        // A row without a warning shows the button only when pairing is enabled. The first row has
        // no host settings, so the button stays hidden.
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(f.ui.messages.empty());
            EXPECT_EQ(opening.showUnionePdf, !c.host.empty());
        } else {
            ASSERT_EQ(f.ui.messages.size(), 1u);
            EXPECT_EQ(f.ui.messages[0].kind, MessageKind::Warning);
            EXPECT_EQ(f.ui.messages[0].text, c.warning);
            EXPECT_FALSE(opening.showUnionePdf);
        }
    }
    // The row with a missing user database must not have created one while looking up the company.
    EXPECT_FALSE(QFile::exists(install + QStringLiteral("/user/user.fdb")));
    // The last row's settings are still in place, so open now reads the company from the demo user
    // database and the prefixes.
    EXPECT_EQ(console.open().pdf.company, QStringLiteral("Demo S.r.l."));
    EXPECT_EQ(console.open().pdf.documentPrefix, QStringLiteral("DDT_"));
    EXPECT_EQ(console.open().pdf.packingListPrefix, QStringLiteral("PL_01"));
}

// A stand-in for the host's launcher: it records its arguments and exits with the code given.
struct Launcher : QuickTransfer {
    // Member initializers run after the base fixture exists, so folder can use its installation
    // home.
    QString install = folder(QStringLiteral("depotrix"));
    QString arguments = f.installation.home() + QStringLiteral("argomenti.txt");

    // The script appends with >>, so callers remove the arguments file before each run. ExeOwner
    // is added so the file can be started as a program.
    void writeLauncher(const QString& body) {
        QFile script(QDir(install).filePath(QStringLiteral("LauncherAux.exe")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '%1'; done\n%2\n")
                         .arg(arguments, body)
                         .toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
};

TEST_F(Launcher, PreChecksWarnAndStartNothing) {
    // An empty folder string means the real install folder, while nullopt means no setting at all.
    const struct {
        std::optional<QString> folder;
        bool program;
        std::optional<QString> depositor;
        QString warning;
    } cases[] = {
        {std::nullopt, true, QStringLiteral("DEMO"),
         QStringLiteral("Attenzione: manca la directory di installazione di Depotrix")},
        {QStringLiteral("/nessuna/cartella"), true, QStringLiteral("DEMO"),
         QStringLiteral(
             "Attenzione: la directory di installazione di Depotrix\r\"/nessuna/cartella\"\rnon esiste")},
        {QString(), false, QStringLiteral("DEMO"),
         QStringLiteral("Attenzione: manca l'eseguibile\r\"LauncherAux.exe\"")},
        {QString(), true, std::nullopt,
         QStringLiteral("Attenzione: manca il depositante di riferimento in Depotrix")},
    };
    for (const auto& c : cases) {
        // Removed each time so a row with program false really has no executable.
        QFile::remove(QDir(install).filePath(QStringLiteral("LauncherAux.exe")));
        if (c.program)
            writeLauncher(QStringLiteral("exit 0"));
        f.setGlobal(QStringLiteral("DirInstallFunzEst"),
                    c.folder && c.folder->isEmpty() ? install : c.folder);
        f.setGlobal(QStringLiteral("DepositanteDepotrix"), c.depositor);
        f.ui.messages.clear();
        const auto result = console.packingListMassivo();
        EXPECT_EQ(result.outcome, LaunchOutcome::Refused);
        ASSERT_EQ(f.ui.messages.size(), 1u);
        EXPECT_EQ(f.ui.messages[0].kind, MessageKind::Warning);
        EXPECT_EQ(f.ui.messages[0].text, c.warning);
    }
    // No row reached the launcher, since the arguments file was never written.
    EXPECT_FALSE(QFile::exists(arguments));
}

TEST_F(Launcher, ExitCodesToMessagesAndTheConsoleUsableAgain) {
    f.setGlobal(QStringLiteral("DirInstallFunzEst"), install);
    f.setGlobal(QStringLiteral("OpRifFunzEst"), QStringLiteral("7"));
    const struct {
        QString body;
        QString error; // empty: success, nothing shown
    } cases[] = {
        {QStringLiteral("exit 0"), {}},
        {QStringLiteral("exit 1"), QStringLiteral("Parametri incompleti")},
        {QStringLiteral("exit 2"), QStringLiteral("Tipo funzione non valida")},
        {QStringLiteral("exit 3"), QStringLiteral("Nome funzione non valida")},
        {QStringLiteral("exit 4"), QStringLiteral("Nome dll non valida")},
        {QStringLiteral("exit 5"), QStringLiteral("Parametri funzione non validi")},
        {QStringLiteral("exit 6"),
         QStringLiteral("Errore nell'apertura della finestra dei packing list massivi")},
        {QStringLiteral("exit 7"),
         QStringLiteral("Errore nella chiusura della finestra dei packing list massivi")},
        {QStringLiteral("exit 9"), {}},
        {QStringLiteral("kill -9 $$"),
         QStringLiteral("Errore generico durante l'apertura della finestra dei packing list massivi")},
    };
    // Exit codes 1 to 7 give their own error messages. Codes 0 and 9 count as success with nothing
    // shown. A process killed by a signal gives the generic error.
    for (const auto& c : cases) {
        writeLauncher(c.body);
        QFile::remove(arguments);
        f.ui.messages.clear();
        std::vector<bool> enabled;
        const auto result = console.packingListMassivo([&](bool value) { enabled.push_back(value); });
        // The console is disabled and then re-enabled for every exit code, so it stays usable
        // after a failure.
        EXPECT_EQ(enabled, (std::vector<bool>{false, true})) << c.body.toStdString();
        if (c.error.isEmpty()) {
            EXPECT_EQ(result.outcome, LaunchOutcome::Done);
            EXPECT_TRUE(f.ui.messages.empty());
        } else {
            EXPECT_EQ(result.outcome, LaunchOutcome::Failed);
            ASSERT_EQ(f.ui.messages.size(), 1u);
            EXPECT_EQ(f.ui.messages[0].kind, MessageKind::Error);
            EXPECT_EQ(f.ui.messages[0].text, c.error);
        }
        QFile recorded(arguments);
        ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
        // The arguments are the call type, the function name, the library name, operator 7 and the
        // depositor DEMO, which this test does not set.
        EXPECT_EQ(QString::fromUtf8(recorded.readAll()),
                  QStringLiteral("2\nShowPackListMassFormE\ndepotrix2.dll\n7\nDEMO\n"));
    }
}

TEST_F(Launcher, TheOperatorIsTheUserWhenOpRifFunzEstIsEmptyAndValuesStayArguments) {
    f.setGlobal(QStringLiteral("DirInstallFunzEst"), install);
    // The depositor contains a quote and shell characters.
    f.setGlobal(QStringLiteral("DepositanteDepotrix"), QStringLiteral("DE'MO $(x) ; y"));
    writeLauncher(QStringLiteral("exit 0"));
    EXPECT_EQ(console.packingListMassivo().outcome, LaunchOutcome::Done);
    QFile recorded(arguments);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // With OpRifFunzEst unset, the operator argument is 1. The depositor arrives as one argument
    // with the apostrophe replaced by ´ and $(x) and ; kept as written, so no shell expanded it.
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()),
              QStringLiteral("2\nShowPackListMassFormE\ndepotrix2.dll\n1\nDE´MO $(x) ; y\n"));
}

} // namespace
