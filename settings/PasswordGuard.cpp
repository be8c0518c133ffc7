/*
 * Reads the current user's stored password from UTENTI and keeps asking through the injected
 * prompt until the answer matches or the user cancels. A read error, and a user with no password,
 * each end the check before any prompt is shown, with their own message and outcome.
 */
#include "settings/PasswordGuard.h"

#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

namespace {

// Compares every character, not stopping at the first difference.
bool sameSecret(const QString& given, const QString& stored) {
    // The lengths of the UTF-8 bytes are checked first. After that every byte is XOR-accumulated,
    // so the loop's running time depends only on the length, not on where the first difference
    // lies.
    const QByteArray a = given.toUtf8();
    const QByteArray b = stored.toUtf8();
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

PasswordGuard::Outcome PasswordGuard::prove() {
    QString stored;
    try {
        // The transaction lives only inside the try block, so it ends before any prompt is shown.
        fb::Transaction transaction(m_context.IBDatabaseUser(), fb::TransactionOptions::readCommitted());
        fb::Statement query(transaction, "SELECT PWDUTENTE FROM UTENTI WHERE CODICE = :CODICE");
        query.set("CODICE", m_context.GetNumUser());
        query.execute();
        if (query.fetch())
            stored = query.text(0);
    } catch (const fb::Error& e) {
        m_ui.error(QStringLiteral("Errore interno durante la lettura della password utente:\r") + e.text());
        return Outcome::Failed;
    }
    // A missing UTENTI row also leaves stored empty, so an unknown user is reported as having no
    // password.
    if (stored.isEmpty()) {
        m_ui.warning(
            QStringLiteral("L'utente corrente non ha una password impostata: impossibile cambiare opzione"));
        return Outcome::NoPassword;
    }
    // The only ways out are a cancel or a match; an empty answer and a wrong one both warn and ask
    // again.
    for (;;) {
        const std::optional<QString> answer =
            m_prompt(QStringLiteral("Password richiesta"), QStringLiteral("Inserire la password utente"));
        if (!answer)
            return Outcome::Cancelled;
        if (answer->isEmpty())
            m_ui.warning(QStringLiteral("E' necessario autorizzare con password"));
        else if (sameSecret(*answer, stored))
            return Outcome::Granted;
        else
            m_ui.warning(QStringLiteral("Password errata"));
    }
}

} // namespace corvelane
