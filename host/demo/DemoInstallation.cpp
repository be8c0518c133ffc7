#include "host/demo/DemoInstallation.h"

#include "frame/Installation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFile>

static void initDemoResources() { Q_INIT_RESOURCE(demo); }

namespace corvelane {

namespace {

void setUserParameter(fb::Transaction& transaction, int user, const QString& company, const QString& name,
                      const QString& value) {
    fb::Statement update(transaction, "UPDATE TABSOFTDES SET VALORE = :VALORE WHERE UTENTE = :UTENTE "
                                      "AND INTESTAZIONE = :DITTA AND PARAMETRO = :PARAMETRO");
    update.set("VALORE", value).set("UTENTE", user).set("DITTA", company).set("PARAMETRO", name);
    update.execute();
    if (update.affectedRows() > 0)
        return;
    fb::Statement insert(transaction, "INSERT INTO TABSOFTDES (UTENTE, INTESTAZIONE, PARAMETRO, VALORE) "
                                      "VALUES (:UTENTE, :DITTA, :PARAMETRO, :VALORE)");
    insert.set("VALORE", value).set("UTENTE", user).set("DITTA", company).set("PARAMETRO", name);
    insert.execute();
}

// A global TABX parameter (UTENTE null) of any database with the host's TABX layout. An
// existing value is overwritten only when `overwrite` is set: the demo's own paths follow the
// installation folder, choices the user may have changed stay.
void setGlobalParameter(fb::Transaction& transaction, const QString& name, const QString& value,
                        bool overwrite) {
    fb::Statement exists(transaction, "SELECT COUNT(*) FROM TABX WHERE NOME = :NOME AND UTENTE IS NULL");
    exists.set("NOME", name);
    if (exists.scalarInt() > 0) {
        if (!overwrite)
            return;
        fb::Statement update(transaction,
                             "UPDATE TABX SET TESTO = :TESTO WHERE NOME = :NOME AND UTENTE IS NULL");
        update.set("TESTO", value).set("NOME", name);
        update.execute();
        return;
    }
    fb::Statement insert(transaction, "INSERT INTO TABX (CODICE, NOME, TESTO) "
                                      "VALUES (GEN_ID(CODICETABXCOUNTER, 1), :NOME, :TESTO)");
    insert.set("NOME", name).set("TESTO", value);
    insert.execute();
}

// A few postal codes, when the table has none.
void addPostcodes(fb::Transaction& transaction) {
    fb::Statement count(transaction, "SELECT COUNT(*) FROM CAP_PROVINCE");
    if (count.scalarInt() > 0)
        return;
    fb::Statement insert(transaction, "INSERT INTO CAP_PROVINCE (CAP, PROVINCIA) VALUES (:CAP, :PROVINCIA)");
    const char* rows[][2] = {{"20121", "MI"}, {"00184", "RM"}, {"10121", "TO"}, {"50122", "FI"},
                             {"80133", "NA"}, {"40121", "BO"}, {"30121", "VE"}, {"37121", "VR"}};
    for (const auto& row : rows) {
        insert.set("CAP", row[0]).set("PROVINCIA", row[1]);
        insert.execute();
    }
}

// The label layout of the carton export, in the demo's "Directory bin"; a layout already
// there (perhaps edited) stays.
void installLabelLayout(const QString& binFolder) {
    initDemoResources();
    const QString target = binFolder + QStringLiteral("Report/EticExpCorvelane.LBL");
    if (QFile::exists(target))
        return;
    QDir().mkpath(binFolder + QStringLiteral("Report"));
    QFile::copy(QStringLiteral(":/demo/Report/EticExpCorvelane.LBL"), target);
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
}

} // namespace

DemoInstallation::DemoInstallation(QString home) : m_home(std::move(home)) {
    m_home = QDir(m_home).absolutePath();
    if (!m_home.endsWith(QLatin1Char('/')))
        m_home += QLatin1Char('/');
}

void DemoInstallation::create() {
    for (const char* folder : {"user", "dati", "bin", "temp", "import"})
        QDir().mkpath(m_home + QLatin1String(folder));
    const QString user = defaultDatabaseUser();
    const QString password = defaultDatabasePassword();

    fb::Attachment users;
    createOrUpgrade(users, userDatabase(), SchemaKind::UserDatabase, user, password);
    {
        fb::Transaction transaction(users);
        const QString company = QString::fromLatin1(kCompany);
        fb::Statement exists(transaction, "SELECT COUNT(*) FROM UTENTI WHERE CODICE = :CODICE");
        exists.set("CODICE", kUserNumber);
        if (exists.scalarInt() == 0) {
            fb::Statement insert(transaction,
                                 "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) VALUES (:CODICE, :NOME, '', :DITTA)");
            insert.set("CODICE", kUserNumber).set("NOME", QString::fromLatin1(kUserName)).set("DITTA", company);
            insert.execute();
        }
        setUserParameter(transaction, kUserNumber, company, QStringLiteral("Archivio"), mainArchive());
        setUserParameter(transaction, kUserNumber, company, QStringLiteral("Directory bin"), m_home + QStringLiteral("bin/"));
        setUserParameter(transaction, kUserNumber, company, QStringLiteral("Directory tabelle temporanee"),
                         m_home + QStringLiteral("temp/"));
        transaction.commit();
    }

    installLabelLayout(m_home + QStringLiteral("bin/"));

    fb::Attachment archive;
    createOrUpgrade(archive, mainArchive(), SchemaKind::MainArchive, user, password);
    createHostDatabases(user, password);
    {
        fb::Transaction transaction(archive);
        setGlobalParameter(transaction, QStringLiteral("ArchivioLog"), warehouseDatabase(), true);
        setGlobalParameter(transaction, QStringLiteral("ArchivioSol"), documentsDatabase(), true);
        setGlobalParameter(transaction, QStringLiteral("DepositanteDepotrix"),
                           QString::fromLatin1(kDepositor), false);
        transaction.commit();
    }
}

void DemoInstallation::createHostDatabases(const QString& user, const QString& password) {
    fb::Attachment documents;
    createOrUpgrade(documents, documentsDatabase(), SchemaKind::Documents, user, password);

    fb::Attachment dispenser;
    createOrUpgrade(dispenser, dispenserArchive(), SchemaKind::Dispenser, user, password);
    {
        fb::Transaction transaction(dispenser);
        addPostcodes(transaction);
        transaction.commit();
    }

    fb::Attachment warehouse;
    createOrUpgrade(warehouse, warehouseDatabase(), SchemaKind::Warehouse, user, password);
    fb::Transaction transaction(warehouse);
    setGlobalParameter(transaction, QStringLiteral("ArchivioDispenser"), dispenserArchive(), true);
    fb::Statement depositor(transaction, "SELECT COUNT(*) FROM CLIENTIDEP WHERE CODICE = :CODICE");
    depositor.set("CODICE", kDepositor);
    if (depositor.scalarInt() == 0) {
        fb::Statement insert(transaction,
                             "INSERT INTO CLIENTIDEP (CODICE, SIGLASEGNACARTONE, ABILITA_CONTROLLI_EXIT, "
                             "ABILITA_CONS_QTA, ABILITAREQUESTEDPAIRS, CODICEDESTINATARIOFULL, "
                             "ESPLOSIONE_ALPI, ABILITAAUTOCALCSHIPMENTNO) "
                             "VALUES (:CODICE, :SIGLA, 0, 0, 0, 0, 0, 0)");
        insert.set("CODICE", kDepositor).set("SIGLA", kCartonSign);
        insert.execute();
    }
    addPostcodes(transaction);
    transaction.commit();
}

} // namespace corvelane
