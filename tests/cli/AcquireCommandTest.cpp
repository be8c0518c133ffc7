#include "app/CorvelaneWiring.h"
#include "console/ImportConsole.h"
#include "console/ui/ImportFileForm.h"
#include "frame/DataModule.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/DatabaseQueries.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/ShipmentLines.h"
#include "tests/support/TestInstallation.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

using namespace corvelane;
using test::count;
using test::Fields;
using test::rows;

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

const QString kProgram = QStringLiteral(CORVELANE_BINARY_DIR "/bin/corvelane");

QStringList withHome(const test::TestInstallation& installation, const QStringList& arguments) {
    return QStringList{QStringLiteral("--home"), installation.home(), QStringLiteral("--user"),
                       QStringLiteral("1")} +
           arguments;
}

// The command line program on the test's installation.
Result runCommand(const test::TestInstallation& installation, const QStringList& arguments) {
    QProcess process;
    process.start(kProgram, withHome(installation, arguments));
    EXPECT_TRUE(process.waitForFinished(300000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Every table the writing stage fills, with its number of rows.
QStringList writtenTables(const QString& database) {
    QStringList counts;
    for (const char* table : {"CORVELANE", "CORVELANE_COLLI", "CLIENTI", "CONTATT", "CORVELANE_ORDINI",
                              "CORVELANE_ORIG", "CORVELANE_COLLI_ORIG"})
        counts
            << QStringLiteral("%1=%2").arg(QLatin1String(table)).arg(count(database, QLatin1String(table)));
    return counts;
}

QString heading() {
    QStringList labels;
    for (int position = 1; position <= 134; ++position)
        labels << QStringLiteral("F%1").arg(position);
    return labels.join(QLatin1Char(';'));
}

// A carton line of the given File Number: Shipment No, barcode, quantity and a consignee in
// Milano, with whatever the test adds.
QByteArray carton(const QString& file, int shipment, const QString& barcode, const QString& quantity,
                  const Fields& extra = {}) {
    Fields fields =
        test::cartonFields(file, shipment, barcode, quantity,
                           {{4, QStringLiteral("ORD-%1").arg(shipment)}, {29, QStringLiteral("RS")}});
    for (const auto& [position, value] : extra)
        fields[position] = value;
    return test::shipmentFileLine(fields);
}

QString gfix() {
    for (const char* name : {"gfix", "gfix-fb"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

TEST(AcquireCommand, AcquiresAFileOnceAndOnlyWhenToldYes) {
    test::TestInstallation installation;
    const QString file = installation.home() + QStringLiteral("import/spedizioni.csv");
    QDir().mkpath(installation.home() + QStringLiteral("import"));
    ASSERT_TRUE(test::writeShipmentFile(
        file, {heading().toLatin1(),
               carton(QStringLiteral("F-CLI-1"), 7001, QStringLiteral("B1"), QStringLiteral("3")),
               carton(QStringLiteral("F-CLI-1"), 7001, QStringLiteral("B2"), QStringLiteral("1")),
               carton(QStringLiteral("F-CLI-1"), 7002, QStringLiteral("B3"), QStringLiteral("2"))}));

    Result run =
        runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--skip-first-line"), file});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("-> No"))) << run.err.toStdString();
    EXPECT_EQ(count(installation.mainArchive(), QStringLiteral("CORVELANE")), 0);

    run = runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--skip-first-line"),
                                    QStringLiteral("--no-skip-first-line"), file});
    EXPECT_EQ(run.exitCode, 2);

    run = runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                    QStringLiteral("--skip-first-line"), file});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("Terminata acquisizione file\n\nTotale spedizioni create: 2\n"
                       "Totale spedizioni fallite: 0\nTotale dettagli colli aggiunti: 6\n"
                       "Totale dettagli colli falliti: 0\nTotale dettagli ordini aggiunti: 2\n\n"
                       "Totale clienti acquisiti: 1\nTotale province valorizzate: 0\n"
                       "Totale clienti falliti: 0\n\nTotale contatti acquisiti: 0\n"
                       "Totale contatti falliti: 0\n")))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Acquisizione completata"))) << run.err.toStdString();
    EXPECT_EQ(writtenTables(installation.mainArchive()),
              QStringList({"CORVELANE=2", "CORVELANE_COLLI=6", "CLIENTI=1", "CONTATT=0", "CORVELANE_ORDINI=2",
                           "CORVELANE_ORIG=2", "CORVELANE_COLLI_ORIG=6"}));
    // The override of "Salta prima riga" was for that run only.
    EXPECT_EQ(rows(installation.mainArchive(),
                   QStringLiteral("SELECT COUNT(*) FROM TABX WHERE NOME = 'SaltaPrimaRigaImportCorveLane'")),
              QStringList({"0"}));

    run = runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                    QStringLiteral("--skip-first-line"), file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("Il file con File Number [01] \"F-CLI-1\" è già stato acquisito")))
        << run.out.toStdString();
    EXPECT_EQ(count(installation.mainArchive(), QStringLiteral("CORVELANE")), 2);
}

namespace {

// Where an acquisition is killed: in the writing after so many of its memo lines or so many
// milliseconds; in the pre-load once the program has inserted so many rows in the archive.
struct KillPoint {
    enum Stage { PreLoad, Writing } stage = Writing;
    int lines = 0; // memo lines of the writing, or rows of the pre-load, before the kill; 0: by time
    int milliseconds = 0;

    std::string name() const {
        return (stage == PreLoad ? "pre-load" : "writing") +
               (lines ? " after " + std::to_string(lines) + (stage == PreLoad ? " rows" : " lines")
                      : " after " + std::to_string(milliseconds) + " ms");
    }
};

// Starts the acquisition of `file` and kills it (SIGKILL) at the point. The pre-load shows its
// findings only once it is done, so its progress is read from the server's monitoring tables
// of `archive`: the rows the program's attachments have inserted, committed or not.
void acquireAndKill(const test::TestInstallation& installation, const QString& file, const KillPoint& point,
                    const QString& archive = {}) {
    QProcess process;
    process.start(kProgram,
                  withHome(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"), file}));
    ASSERT_TRUE(process.waitForStarted());
    std::unique_ptr<fb::Attachment> monitor;
    if (point.stage == KillPoint::PreLoad)
        monitor = test::openDatabase(archive);
    const auto rowsInserted = [&]() -> qint64 {
        fb::Transaction t(*monitor);
        fb::Statement inserted(t, "SELECT COALESCE(SUM(R.MON$RECORD_INSERTS), 0) FROM MON$ATTACHMENTS A "
                                  "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = A.MON$STAT_ID "
                                  "WHERE A.MON$REMOTE_PID = :PID");
        inserted.set("PID", qint64(process.processId()));
        return inserted.scalarInt();
    };
    // The pre-load's memo lines come first, then the analysis ends and the writing begins.
    bool preLoading = true, writing = false, summaryShown = false;
    int written = 0;
    QElapsedTimer sinceWriting;
    QByteArray pending;
    const auto reached = [&] {
        const bool inStage = point.stage == KillPoint::PreLoad ? preLoading : writing;
        return inStage && ((point.lines && written >= point.lines) ||
                           (point.milliseconds && sinceWriting.elapsed() >= point.milliseconds));
    };
    while (process.state() == QProcess::Running) {
        process.waitForReadyRead(20);
        pending += process.readAllStandardOutput();
        if (preLoading && point.stage == KillPoint::PreLoad)
            written = int(rowsInserted());
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (writing && line == "Terminata acquisizione file")
                summaryShown = true;
            if (writing)
                ++written;
            else if (line == "Analisi file terminata") {
                preLoading = false;
                writing = true;
                written = 0;
                sinceWriting.start();
            }
            if (reached())
                break; // the lines after it are not read: they may be the summary
        }
        if (reached()) {
            process.kill();
            break;
        }
    }
    process.waitForFinished();
    ASSERT_TRUE(point.stage == KillPoint::PreLoad ? preLoading : writing)
        << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    ASSERT_FALSE(summaryShown) << "killed after the file was written";
}

// Firebird's validation finds no error. A process killed while it extended the database may
// leave pages it had taken but not yet linked: validation lists them as warnings and releases
// them, so that a second validation finds nothing at all. Through a server the killed
// program's attachment may take a moment to go, and validation waits for it.
void expectSoundDatabase(const QString& database) {
    const QString check = gfix();
    ASSERT_FALSE(check.isEmpty()) << "Firebird's gfix is not installed";
    const auto validate = [&] {
        QString output;
        int exitCode = -1;
        for (int attempt = 0; attempt < 50; ++attempt) {
            QProcess validation;
            validation.start(check, {QStringLiteral("-v"), QStringLiteral("-full"), database});
            EXPECT_TRUE(validation.waitForFinished(120000));
            exitCode = validation.exitCode();
            output =
                QString::fromUtf8(validation.readAllStandardOutput() + validation.readAllStandardError());
            if (exitCode == 0 || !output.contains(QStringLiteral("in use")))
                break;
            QThread::msleep(200);
        }
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        return output;
    };
    const QString report = validate();
    EXPECT_FALSE(report.contains(QRegularExpression(QStringLiteral("errors?\\s*:")))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("in use"))) << report.toStdString();
    const QString again = validate();
    EXPECT_TRUE(again.trimmed().isEmpty()) << again.toStdString();
}

// 3,000 lines in shipments of three; every quantity reads 0, so the writing stage writes one
// memo line for each line it writes.
QString longFile(const test::TestInstallation& installation) {
    const QString file = installation.home() + QStringLiteral("import/lungo.csv");
    QDir().mkpath(installation.home() + QStringLiteral("import"));
    QList<QByteArray> lines;
    for (int line = 0; line < 3000; ++line)
        lines << carton(QStringLiteral("F-KILL"), 9000 + line / 3, QStringLiteral("K%1").arg(line),
                        QStringLiteral("0"), {{12, QStringLiteral("Negozio %1").arg(line / 30)}});
    EXPECT_TRUE(test::writeShipmentFile(file, lines));
    return file;
}

const QStringList kNothingWritten{
    "CORVELANE=0",      "CORVELANE_COLLI=0",     "CLIENTI=0", "CONTATT=0", "CORVELANE_ORDINI=0",
    "CORVELANE_ORIG=0", "CORVELANE_COLLI_ORIG=0"};
const QStringList kFileWritten{
    "CORVELANE=1000",      "CORVELANE_COLLI=3000",     "CLIENTI=100", "CONTATT=0", "CORVELANE_ORDINI=1000",
    "CORVELANE_ORIG=1000", "CORVELANE_COLLI_ORIG=3000"};

// The demo installation's databases moved to the test server's folder, each beside a dati.ini
// that sends the connector to the server on 127.0.0.1, and the user database and archives
// pointed at them. Removed with the object.
class ServedArchives {
public:
    explicit ServedArchives(const test::TestInstallation& installation)
        : m_root(test::FirebirdServer::dataFolder() +
                 QStringLiteral("kill-%1/").arg(QDateTime::currentMSecsSinceEpoch())) {
        const DemoInstallation demo(installation.home());
        const auto move = [this](const QString& from) {
            const QString folder = m_root + QFileInfo(from).completeBaseName() + QLatin1Char('/');
            QDir().mkpath(folder);
            const QString to = folder + QFileInfo(from).fileName();
            EXPECT_TRUE(QFile::rename(from, to));
            QFile ini(folder + QStringLiteral("dati.ini"));
            EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(("[CONFIG]\r\nNome Server=127.0.0.1\r\nAlias=" + to + "\r\n").toUtf8());
            for (const QString& path : {to, folder})
                QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther |
                                                QFileDevice::ReadGroup | QFileDevice::WriteGroup);
            return to;
        };
        QFile::setPermissions(m_root,
                              QFile::permissions(m_root) | QFileDevice::WriteOther | QFileDevice::ExeOther);
        m_archive = move(demo.mainArchive());
        const QString warehouse = move(demo.warehouseDatabase());
        const QString documents = move(demo.documentsDatabase());
        m_dispenser = move(demo.dispenserArchive());
        const auto set = [](const QString& database, const QString& sql, const QString& value) {
            auto attachment = test::openDatabase(database);
            fb::Transaction t(*attachment);
            fb::Statement update(t, sql.toStdString());
            update.set("VALORE", value).execute();
            t.commit();
        };
        set(demo.userDatabase(), "UPDATE TABSOFTDES SET VALORE = :VALORE WHERE PARAMETRO = 'Archivio'",
            m_archive);
        set(archive(), "UPDATE TABX SET TESTO = :VALORE WHERE NOME = 'ArchivioLog' AND UTENTE IS NULL",
            warehouse);
        set(archive(), "UPDATE TABX SET TESTO = :VALORE WHERE NOME = 'ArchivioSol' AND UTENTE IS NULL",
            documents);
        set(QStringLiteral("127.0.0.1:") + warehouse,
            "UPDATE TABX SET TESTO = :VALORE WHERE NOME = 'ArchivioDispenser' AND UTENTE IS NULL",
            m_dispenser);
    }
    ~ServedArchives() { QDir(m_root).removeRecursively(); }

    // The names of the main archive and of the dispenser archive on the server.
    QString archive() const { return QStringLiteral("127.0.0.1:") + m_archive; }
    QString dispenser() const { return QStringLiteral("127.0.0.1:") + m_dispenser; }

private:
    QString m_root, m_archive, m_dispenser;
};

// The login for the test server, for this process and the programs it starts.
class ServerLogin {
public:
    ServerLogin() {
        const QByteArray password = test::FirebirdServer::password().toUtf8();
        for (const char* name : {"CORVELANE_DB_PASSWORD", "ISC_PASSWORD"})
            qputenv(name, password);
        qputenv("ISC_USER", "SYSDBA");
    }
    ~ServerLogin() {
        for (const char* name : {"CORVELANE_DB_PASSWORD", "ISC_PASSWORD", "ISC_USER"})
            qunsetenv(name);
    }
};

} // namespace

TEST(AcquireCommand, AnAcquisitionKilledWhileWritingLeavesNothingAndTheFileThenAcquiresWhole) {
    test::TestInstallation installation;
    const QString file = longFile(installation);
    for (const KillPoint point :
         {KillPoint{KillPoint::Writing, 1, 0}, KillPoint{KillPoint::Writing, 1500, 0},
          KillPoint{KillPoint::Writing, 2900, 0}, KillPoint{KillPoint::Writing, 0, 50}}) {
        SCOPED_TRACE(point.name());
        acquireAndKill(installation, file, point);
        EXPECT_EQ(writtenTables(installation.mainArchive()), kNothingWritten);
        expectSoundDatabase(installation.mainArchive());
    }

    const Result run = runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(writtenTables(installation.mainArchive()), kFileWritten);
}

// Through a server the rows go several to a statement: a program killed while the pre-load
// or the writing sends them leaves no row of the file on the server, and the archives sound.
TEST(AcquireCommand, AnAcquisitionThroughTheServerKilledAmidItsRowsLeavesNothing) {
    if (!test::FirebirdServer::required())
        GTEST_SKIP() << "set CORVELANE_TEST_SERVER to run against the Firebird server on 127.0.0.1";
    const ServerLogin login;
    test::TestInstallation installation;
    const QString file = longFile(installation);
    const ServedArchives served(installation);
    for (const KillPoint point :
         {KillPoint{KillPoint::PreLoad, 1200, 0}, KillPoint{KillPoint::Writing, 1500, 0}}) {
        SCOPED_TRACE(point.name());
        acquireAndKill(installation, file, point, served.archive());
        EXPECT_EQ(writtenTables(served.archive()), kNothingWritten);
        if (point.stage == KillPoint::PreLoad) {
            // The pre-load commits its rows and its numbers only once the file is in.
            EXPECT_EQ(count(served.archive(), QStringLiteral("CORVELANE_PRELOAD")), 0);
            EXPECT_EQ(count(served.dispenser(), QStringLiteral("STOSHIPMENTNOZELKO")), 0);
        }
        expectSoundDatabase(served.archive());
    }

    const Result run = runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(writtenTables(served.archive()), kFileWritten);
}

namespace {

// Every row of a table in key order, each column as "NAME=value", leaving out the columns
// that hold the time of the run.
QStringList dump(const QString& database, const QString& table, const QString& order) {
    static const QStringList clockColumns{"DATAORA",     "TIPO",           "DATACONTATTO",
                                          "ORACONTATTO", "INIZIOCONTATTO", "FINECONTATTO"};
    auto attachment = test::openDatabase(database);
    fb::Transaction t(*attachment);
    fb::Statement query(t, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order).toStdString());
    query.execute();
    QStringList result;
    while (query.fetch()) {
        QStringList values;
        for (int i = 0; i < query.columnCount(); ++i)
            if (!clockColumns.contains(query.columnName(i)))
                values << query.columnName(i) + QLatin1Char('=') +
                              (query.isNull(i) ? QStringLiteral("-") : query.text(i));
        result << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
    }
    return result;
}

QStringList everything(const test::TestInstallation& installation) {
    const QString archive = installation.mainArchive();
    const QString dispenser = DemoInstallation(installation.home()).dispenserArchive();
    return dump(archive, QStringLiteral("CORVELANE"), QStringLiteral("ID")) +
           dump(archive, QStringLiteral("CORVELANE_COLLI"), QStringLiteral("ID_PRATICA, PROGRESSIVO")) +
           dump(archive, QStringLiteral("CLIENTI"), QStringLiteral("CODICE")) +
           dump(archive, QStringLiteral("CONTATT"), QStringLiteral("CODICE")) +
           dump(archive, QStringLiteral("CORVELANE_ORDINI"), QStringLiteral("ID")) +
           dump(archive, QStringLiteral("CORVELANE_ORIG"), QStringLiteral("ID_SNAPSHOT")) +
           dump(archive, QStringLiteral("CORVELANE_COLLI_ORIG"),
                QStringLiteral("ID_SNAPSHOT, ID_PRATICA, PROGRESSIVO")) +
           dump(dispenser, QStringLiteral("PALLET_T"), QStringLiteral("ID")) +
           dump(dispenser, QStringLiteral("PALLET_R"), QStringLiteral("ID_SEQUENZA"));
}

// The installation as the golden file wants it: contacts generated on a contact line, the
// collection types named.
void configure(const test::TestInstallation& installation) {
    auto archive = test::openDatabase(installation.mainArchive());
    fb::Transaction t(*archive);
    fb::Statement global(
        t, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), :NOME, "
           ":TESTO)");
    for (const auto& [key, value] : std::map<const char*, const char*>{{"GenContattImportCorveLane", "1"},
                                                                       {"LineaContCorveLane", "SPED"},
                                                                       {"ClassContCorveLane", "ACQ"},
                                                                       {"TipoIncassoCash", "CONTANTI"},
                                                                       {"TipoIncassoCod", "CONTRASSEGNO"}})
        global.set("NOME", key).set("TESTO", value).execute();
    archive->executeImmediate(
        t, "INSERT INTO LINCON (CODICE, DESCRIZIONE, COLORE) VALUES ('SPED', 'Spedizioni', 32768)");
    t.commit();
}

QList<QByteArray> goldenFile() {
    const QString file = QStringLiteral("F'GOLD-2024");
    const Fields pallet{{93, QStringLiteral("PLT-1")},
                        {94, QStringLiteral("1,20")},
                        {95, QStringLiteral("0,80")},
                        {96, QStringLiteral("1,50")}};
    return {heading().toLatin1(),
            carton(file, 7101, QStringLiteral("G1"), QStringLiteral("3"), pallet),
            carton(file, 7102, QStringLiteral("G2"), QStringLiteral("1"),
                   {{12, QStringLiteral("Boutique dell'Òpera \"Centro\"")},
                    {14, QStringLiteral("00184")},
                    {15, QStringLiteral("Roma")},
                    {35, QStringLiteral("RM")},
                    {36, QStringLiteral("1")}}),
            carton(file, 7101, QStringLiteral("G3"), QStringLiteral("2,00"), pallet),
            carton(file, 7103, QStringLiteral("G4"), QStringLiteral("1"), {{19, QStringLiteral("0,009")}}),
            carton(file, 7104, QStringLiteral("G5"), QStringLiteral("1"), {{19, QStringLiteral("49,90")}})};
}

} // namespace

// One file, acquired once through the console's "Acquisisci" and once through the command
// line, each on a fresh installation: the same rows result everywhere.
TEST(AcquireCommand, TheConsoleAndTheCommandLineWriteTheSameTables) {
    QStringList byConsole;
    {
        test::TestInstallation installation;
        configure(installation);
        const QString path = installation.home() + QStringLiteral("import/oro.csv");
        QDir().mkpath(installation.home() + QStringLiteral("import"));
        ASSERT_TRUE(test::writeShipmentFile(path, goldenFile()));
        test::ScriptedInteraction ui;
        {
            auto context = installation.openContext(ui);
            TDataModuleCorvelane dataModule(*context);
            TImportFileForm form(dataModule, CorvelaneWiring(), ui);
            form.console().setOption(ImportConsole::Option::SaltaPrimaRiga, true);
            ui.files.push_back(path);
            form.findChild<QPushButton*>(QStringLiteral("Import_Corvelane_ButtonFile"))->click();
            ui.reviewAnswers.push_back(true);
            ui.answers.push_back(true);
            form.findChild<QPushButton*>(QStringLiteral("Import_Corvelane_ButtonAcquisisci"))->click();
            EXPECT_EQ(ui.messageTexts().last(), QStringLiteral("Acquisizione completata"));
            EXPECT_TRUE(ui.unexpected.isEmpty()) << ui.unexpected.join(QLatin1Char('|')).toStdString();
        }
        byConsole = everything(installation);
    }

    test::TestInstallation installation;
    configure(installation);
    const QString path = installation.home() + QStringLiteral("import/oro.csv");
    QDir().mkpath(installation.home() + QStringLiteral("import"));
    ASSERT_TRUE(test::writeShipmentFile(path, goldenFile()));
    const Result run = runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                                 QStringLiteral("--skip-first-line"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList byCommandLine = everything(installation);

    EXPECT_EQ(byCommandLine, byConsole);
    // 4 shipments, 8 cartons, 2 clients, 4 contacts, 4 orders, the snapshots, 1 pallet of 5.
    EXPECT_EQ(byConsole.size(), 4 + 8 + 2 + 4 + 4 + 4 + 8 + 1 + 5);
    EXPECT_TRUE(
        byConsole.contains(QStringLiteral("CORVELANE_ORDINI:ID=1|IDPRATICA=1|ORDINE=ORD-7101|NCOLLI=5")))
        << byConsole.filter(QStringLiteral("ORDINI")).join('\n').toStdString();
    EXPECT_EQ(byConsole.filter(QStringLiteral("CORVELANE_NAME=F´GOLD-2024|")).size(), 4 + 4);
}

// Acquired, then cancelled from the command line: the installation is as it was before,
// down to the client that another file still uses and the pallets of the other file.
TEST(AcquireCommand, ACancelledAcquisitionLeavesTheOtherFileAsItWas) {
    test::TestInstallation installation;
    configure(installation);
    QDir().mkpath(installation.home() + QStringLiteral("import"));
    const QString other = installation.home() + QStringLiteral("import/altro.csv");
    const QString golden = installation.home() + QStringLiteral("import/oro.csv");
    ASSERT_TRUE(test::writeShipmentFile(
        other, {heading().toLatin1(), carton(QStringLiteral("F-ALTRO"), 8001, QStringLiteral("A1"),
                                             QStringLiteral("2"), {{93, QStringLiteral("PLT-9")}})}));
    ASSERT_TRUE(test::writeShipmentFile(golden, goldenFile()));

    Result run = runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                           QStringLiteral("--skip-first-line"), other});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList before = everything(installation);
    run = runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                    QStringLiteral("--skip-first-line"), golden});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_GT(everything(installation).size(), before.size());

    // Typed with the apostrophe, found in its stored form; the shared client makes the
    // confirmation list the other file.
    run = runCommand(installation,
                     {QStringLiteral("cancel"), QStringLiteral("--yes"), QStringLiteral("F'GOLD-2024")});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("F-ALTRO"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Annullamento effettuato"))) << run.err.toStdString();
    EXPECT_EQ(everything(installation), before);

    // The same file acquires again.
    run = runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                    QStringLiteral("--skip-first-line"), golden});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

TEST(AcquireCommand, TwoProgramsWorkOnOneInstallationAtOnce) {
    test::TestInstallation installation;
    const QString folder = installation.home() + QStringLiteral("import/");
    QDir().mkpath(folder);
    // A file of its own consignee each, so that two files share no customer unless told.
    const auto file = [&](const QString& name, const QString& fileNumber, int shipment,
                          const QString& customerOf = QString()) {
        const QString owner = customerOf.isEmpty() ? fileNumber : customerOf;
        const Fields consignee{{11, QStringLiteral("Cliente ") + owner}, {12, QStringLiteral("Sede ") + owner}};
        const QString path = folder + name;
        EXPECT_TRUE(test::writeShipmentFile(
            path,
            {heading().toLatin1(),
             carton(fileNumber, shipment, fileNumber + QStringLiteral("-1"), QStringLiteral("2"), consignee),
             carton(fileNumber, shipment + 1, fileNumber + QStringLiteral("-2"), QStringLiteral("1"),
                    consignee)}));
        return path;
    };
    const QString first = file(QStringLiteral("a.csv"), QStringLiteral("F-DUE-A"), 8001);
    const QString second = file(QStringLiteral("b.csv"), QStringLiteral("F-DUE-B"), 8101);
    const QString third = file(QStringLiteral("c.csv"), QStringLiteral("F-DUE-C"), 8201);

    // The host program with the console open: this process keeps both archives, and a
    // transaction on the main one, while the command lines work.
    const auto main = test::openDatabase(installation.mainArchive());
    const auto dispenser = test::openDatabase(DemoInstallation(installation.home()).dispenserArchive());
    fb::Transaction console(*main);
    fb::Statement shipments(console, "SELECT COUNT(*) FROM CORVELANE");
    EXPECT_EQ(shipments.scalarInt(), 0);

    const auto together = [&](const QStringList& files) {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const QString& path : files) {
            processes.push_back(std::make_unique<QProcess>());
            processes.back()->start(
                kProgram, withHome(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                                  QStringLiteral("--skip-first-line"), path}));
        }
        std::vector<Result> results;
        for (const auto& process : processes) {
            EXPECT_TRUE(process->waitForFinished(300000));
            results.push_back({process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                               QString::fromUtf8(process->readAllStandardOutput()),
                               QString::fromUtf8(process->readAllStandardError())});
        }
        return results;
    };
    const auto shipmentsOf = [&](const char* fileNumber) {
        return QStringLiteral("%1 %2")
            .arg(count(installation.mainArchive(), "CORVELANE",
                       QStringLiteral("CORVELANE_NAME = '%1'").arg(QLatin1String(fileNumber))))
            .arg(count(installation.mainArchive(), "CORVELANE_COLLI",
                       QStringLiteral("ID_PRATICA IN (SELECT ID FROM CORVELANE WHERE CORVELANE_NAME = '%1')")
                           .arg(QLatin1String(fileNumber))));
    };

    // Two different files at once: both go in whole.
    for (const Result& run : together({first, second}))
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(shipmentsOf("F-DUE-A"), QStringLiteral("2 3"));
    EXPECT_EQ(shipmentsOf("F-DUE-B"), QStringLiteral("2 3"));

    // Another program in the middle of writing the same file (its registration not yet
    // committed, its shipments not yet visible): refused, nothing written.
    {
        fb::Transaction writing(*main);
        fb::Statement claim(writing, "INSERT INTO CORVELANE_FILE (CORVELANE_NAME) VALUES ('F-DUE-C')");
        claim.execute();
        const Result refused = runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                                         QStringLiteral("--skip-first-line"), third});
        EXPECT_GT(refused.exitCode, 0);
        EXPECT_TRUE(
            refused.err.contains(QStringLiteral("Il file con File Number [01] \"F-DUE-C\" è già stato "
                                                "acquisito o è in acquisizione da un altro programma")))
            << refused.out.toStdString() << refused.err.toStdString();
        EXPECT_EQ(shipmentsOf("F-DUE-C"), QStringLiteral("0 0"));
    }

    // The same file twice at once: one acquires it, the other is refused and writes nothing.
    const std::vector<Result> runs = together({third, third});
    int acquired = 0;
    for (const Result& run : runs) {
        if (run.exitCode == 0) {
            ++acquired;
            continue;
        }
        EXPECT_GT(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(
            (run.out + run.err)
                .contains(QStringLiteral("Il file con File Number [01] \"F-DUE-C\" è già stato acquisito")))
            << run.out.toStdString() << run.err.toStdString();
    }
    EXPECT_EQ(acquired, 1);
    EXPECT_EQ(shipmentsOf("F-DUE-C"), QStringLiteral("2 3"));

    // The console's transaction still reads its own snapshot; a new one sees the three files.
    EXPECT_EQ(shipments.scalarInt(), 0);
    console.commit();
    fb::Transaction later(*main);
    fb::Statement now(later, "SELECT COUNT(*) FROM CORVELANE");
    EXPECT_EQ(now.scalarInt(), 6);
    later.commit();

    // Another program holds the customer this file shares with F-DUE-A (the host's customer
    // screen saving an edit of it): the acquisition only refers to the customer, so it goes in
    // whole without waiting for the edit, and the edit commits after it.
    const QString sharing =
        file(QStringLiteral("d.csv"), QStringLiteral("F-DUE-D"), 8301, QStringLiteral("F-DUE-A"));
    const QString customer =
        rows(installation.mainArchive(),
             QStringLiteral("SELECT FIRST 1 CODICECLIENTE FROM CORVELANE WHERE CORVELANE_NAME = 'F-DUE-A'"))
            .value(0);
    ASSERT_FALSE(customer.isEmpty());
    {
        fb::Transaction editing(*main);
        fb::Statement edit(editing, "UPDATE CLIENTI SET TELEFONO1 = '02 1234' WHERE CODICE = :CODICE");
        edit.set("CODICE", customer).execute();
        const Result run = runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                                     QStringLiteral("--skip-first-line"), sharing});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        editing.commit();
    }
    EXPECT_EQ(shipmentsOf("F-DUE-D"), QStringLiteral("2 3"));
    EXPECT_EQ(rows(installation.mainArchive(),
                   QStringLiteral("SELECT DISTINCT V.CODICECLIENTE || ' ' || C.TELEFONO1 FROM CORVELANE V "
                                  "JOIN CLIENTI C ON C.CODICE = V.CODICECLIENTE WHERE V.CORVELANE_NAME = 'F-DUE-D'")),
              QStringList{customer + QStringLiteral(" 02 1234")});

    // Another program writing a customer under the very code the acquisition draws next, not
    // yet committed: the acquisition cannot write its own, stops, and leaves nothing of the
    // file (not the other shipments without this one); once the other program is done the
    // file goes in whole.
    const QString blocked = file(QStringLiteral("e.csv"), QStringLiteral("F-DUE-E"), 8401);
    const QStringList before = writtenTables(installation.mainArchive());
    {
        fb::Transaction other(*main);
        fb::Statement next(other, "SELECT GEN_ID(CODICECLIENTICORVELANECOUNTER, 0) + 1 FROM RDB$DATABASE");
        fb::Statement hold(other, "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES (:CODICE, 'Altro programma')");
        hold.set("CODICE", QStringLiteral("IN_%1").arg(next.scalarInt(), 7, 10, QLatin1Char('0'))).execute();
        const Result refused = runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                                         QStringLiteral("--skip-first-line"), blocked});
        EXPECT_GT(refused.exitCode, 0);
        EXPECT_TRUE(refused.err.contains(QStringLiteral(
            "Riga 1: un altro programma sta modificando gli stessi dati; il file non è stato acquisito, "
            "riprovare al termine dell'altro programma")))
            << refused.out.toStdString() << refused.err.toStdString();
        EXPECT_EQ(writtenTables(installation.mainArchive()), before);
        EXPECT_EQ(count(installation.mainArchive(), "CORVELANE_FILE", "CORVELANE_NAME = 'F-DUE-E'"), 0);
        other.rollback();
    }
    const Result run = runCommand(installation, {QStringLiteral("acquire"), QStringLiteral("--yes"),
                                                 QStringLiteral("--skip-first-line"), blocked});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(shipmentsOf("F-DUE-E"), QStringLiteral("2 3"));
}
