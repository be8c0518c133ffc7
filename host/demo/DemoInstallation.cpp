#include "host/demo/DemoInstallation.h"

#include "frame/Installation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "schema/Schema.h"

#include <QDir>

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

    fb::Attachment archive;
    createOrUpgrade(archive, mainArchive(), SchemaKind::MainArchive, user, password);
}

} // namespace corvelane
