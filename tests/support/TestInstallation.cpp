/*
 * Sets up the demo installation in a folder of the test's own and points CORVELANE_HOME at it
 * while the object lives, restoring the previous value afterwards. Paths are asked of a new
 * DemoInstallation on the same home each time. addUser writes a user and that user's archive
 * setting in one transaction, and openContext builds a host context for a given user.
 */
#include "tests/support/TestInstallation.h"

#include "frame/HostContextFactory.h"
#include "frame/TabX.h"
#include "host/demo/DemoInstallation.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane::test {

// The previous value is read in the initialiser, before qputenv replaces it.
TestInstallation::TestInstallation() : m_previousHome(qgetenv("CORVELANE_HOME")) {
    DemoInstallation(home()).create();
    qputenv("CORVELANE_HOME", home().toUtf8());
}

TestInstallation::~TestInstallation() {
    // qgetenv gives an empty array both for an unset variable and for one set to empty, so both
    // cases end unset.
    if (m_previousHome.isEmpty())
        qunsetenv("CORVELANE_HOME");
    else
        qputenv("CORVELANE_HOME", m_previousHome);
}

QString TestInstallation::mainArchive() const { return DemoInstallation(home()).mainArchive(); }
QString TestInstallation::userDatabase() const { return DemoInstallation(home()).userDatabase(); }

void TestInstallation::addUser(int number, const QString& name) const {
    // Both inserts share one transaction and are committed together only after both succeed.
    auto users = openDatabase(userDatabase());
    fb::Transaction t(*users);
    fb::Statement user(t, "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (:CODICE, :NOME, :DITTA)");
    user.set("CODICE", number).set("NOME", name).set("DITTA", QString::fromLatin1(DemoInstallation::kCompany));
    user.execute();
    fb::Statement archive(t, "INSERT INTO TABSOFTDES (UTENTE, INTESTAZIONE, PARAMETRO, VALORE) "
                             "VALUES (:UTENTE, :DITTA, 'Archivio', :VALORE)");
    archive.set("UTENTE", number).set("DITTA", QString::fromLatin1(DemoInstallation::kCompany));
    archive.set("VALORE", mainArchive());
    archive.execute();
    t.commit();
}

std::unique_ptr<TTabXForm> TestInstallation::openContext(Interaction& ui, int userNumber) const {
    return createHostContext(ui, userNumber, true);
}

} // namespace corvelane::test
