/*
 * Loads the module library the first time it is needed, resolves an entry point by its name,
 * records the opening in the user database and then calls the entry point with the user number and
 * the new opening identifier. Any failure before the call returns -1, with the text in error when
 * one was given.
 */
#include "host/ScreenLauncher.h"

#include "frame/Installation.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QDateTime>

#include <cstdint>

namespace corvelane {

ScreenLauncher::ScreenLauncher(QString userDatabase, QString library)
    : m_userDatabase(std::move(userDatabase)), m_library(library) {}

QStringList ScreenLauncher::entryPoints() {
    return {QStringLiteral("ShowImportFileFormX"), QStringLiteral("ShowImpoFormX"),
            QStringLiteral("ShowExportOrbitransitFormX"), QStringLiteral("ShowElabConversioneFormX")};
}

int ScreenLauncher::registerOpening(int userNumber, const QString& entryPoint) {
    fb::Attachment users;
    users.connect(m_userDatabase.toStdString(),
                  {defaultDatabaseUser().toStdString(), defaultDatabasePassword().toStdString()});
    fb::Transaction transaction(users);
    // The identifier is drawn from the generator inside the insert and read back through
    // RETURNING, so one round trip both records the opening and numbers it.
    fb::Statement insert(transaction, "INSERT INTO TESSIVARFUNZ (IDFINESTRA, UTENTE, FUNZIONE, DATAORA) "
                                      "VALUES (GEN_ID(IDFINESTRACOUNTER, 1), :UTENTE, :FUNZIONE, :DATAORA) "
                                      "RETURNING IDFINESTRA");
    insert.set("UTENTE", userNumber).set("FUNZIONE", entryPoint).set("DATAORA", QDateTime::currentDateTime());
    insert.execute();
    insert.fetch();
    const int id = int(insert.integer(0));
    // Committed before the entry point runs, so the row for the identifier already exists when the
    // screen starts.
    transaction.commit();
    return id;
}

int ScreenLauncher::open(const QString& entryPoint, int userNumber, QString* error) {
    using EntryPoint = std::int32_t (*)(std::int32_t, std::int32_t);
    // The library is loaded once and stays loaded for later calls.
    if (!m_library.isLoaded() && !m_library.load()) {
        if (error)
            *error = m_library.errorString();
        return -1;
    }
    const auto function = reinterpret_cast<EntryPoint>(m_library.resolve(entryPoint.toLatin1().constData()));
    if (!function) {
        if (error)
            *error = m_library.errorString();
        return -1;
    }
    int openingId = -1;
    try {
        openingId = registerOpening(userNumber, entryPoint);
    } catch (const fb::Error& e) {
        if (error)
            *error = e.text();
        return -1;
    }
    // The entry point's return value is ignored; the result is the opening identifier.
    function(userNumber, openingId);
    return openingId;
}

} // namespace corvelane
