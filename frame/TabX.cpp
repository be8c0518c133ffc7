/*
 * Holds the host context: the user database, created if absent along with its TABSCRIPT table, and
 * the current user's name, password and company read from UTENTI. It also keeps an in-memory list
 * of named context rows and the main archive, whose TABX table stores text and memo parameters.
 * Each parameter read or write runs in a short transaction of its own on the archive, while
 * generator values and the window registry use the long-lived shared transactions. Until
 * ConnettiDatabase1 has once connected the archive, parameter reads return empty and writes fail.
 * After that, a closed archive makes reads raise.
 */
#include "frame/TabX.h"

#include "frame/DbHelpers.h"
#include "frame/Interaction.h"
#include "platform/db/Identifier.h"
#include "platform/db/Statement.h"

#include <QDir>

namespace corvelane {

namespace {

// U+00B4, the acute accent, stored in place of every apostrophe written to TABX.
const QString kApostropheReplacement = QString(QChar(0x00B4));

} // namespace

// The transactions are bound to attachments declared before them, which are still unconnected
// here.
TTabXForm::TTabXForm(Interaction& ui, const QString& installationFolder)
    : m_ui(ui), m_folder(installationFolder), m_connector(ui), m_userTransaction(m_userDatabase),
      m_archiveTransaction(m_archive) {
    const QString userFolder = m_folder + QStringLiteral("user/");
    // mkpath creates the user folder so the connector can create user.fdb there on a first run.
    QDir().mkpath(userFolder);
    if (!m_connector.connect(m_userDatabase, userFolder, QStringLiteral("user.fdb"))) {
        m_ui.error(QStringLiteral("Errore inizializzazione database utenti"));
        return;
    }
    try {
        fb::Transaction check(m_userDatabase);
        fb::Statement exists(check,
                             "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TABSCRIPT'");
        // The table is created only when the system catalogue has no relation named TABSCRIPT.
        if (exists.scalarInt() == 0) {
            m_userDatabase.executeImmediate(check,
                                            "CREATE TABLE TABSCRIPT ("
                                            "PROGETTO VARCHAR(15) NOT NULL, SCRIPTFORM VARCHAR(15) NOT NULL, "
                                            "CONTESTO SMALLINT NOT NULL, UTENTE VARCHAR(15) NOT NULL, "
                                            "DESCRIZIONESITUAZIONE BLOB, SCRIPT BLOB, "
                                            "MODIFICATODAUTENTE SMALLINT, DATAULTIMAMODIFICA DATE, "
                                            "STATUS SMALLINT, "
                                            "PRIMARY KEY (PROGETTO, SCRIPTFORM, CONTESTO, UTENTE))");
            // When the table already exists, check is never committed and its destructor discards
            // it.
            check.commit();
        }
    } catch (const fb::Error&) {
        m_ui.error(QStringLiteral("Errore interno di CREATE: impossibile creare la tabella TABSCRIPT"));
    }
}

TTabXForm::~TTabXForm() = default;

// Each field is cleared first, so an unknown number or an unconnected user database leaves name,
// password and company empty.
void TTabXForm::SetUserPerNum(int userNumber) {
    m_userNumber = userNumber;
    m_userName.clear();
    m_password.clear();
    m_company.clear();
    if (!m_userDatabase.isConnected())
        return;
    try {
        fb::Statement name(m_userTransaction, "SELECT NOMEUTENTE FROM UTENTI WHERE CODICE = :CODICE");
        name.set("CODICE", QString::number(userNumber));
        name.execute();
        if (name.fetch())
            m_userName = name.text(0);
        name.closeCursor();

        // Password and company are looked up by user name, not by code, so a number without a row
        // looks them up by an empty name.
        fb::Statement password(m_userTransaction, "SELECT PWDUTENTE FROM UTENTI WHERE NOMEUTENTE = :NOME");
        password.set("NOME", m_userName);
        password.execute();
        if (password.fetch())
            m_password = password.text(0);
        password.closeCursor();

        m_userTransaction.restart();
        fb::Statement company(m_userTransaction, "SELECT DITTA FROM UTENTI WHERE NOMEUTENTE = :NOME");
        company.set("NOME", m_userName);
        company.execute();
        if (company.fetch())
            m_company = company.text(0);
    } catch (const fb::Error&) {
        // An unreadable user database leaves the user without name and company, as a user
        // number without a row does.
    }
}

// Keyed by user number, company and parameter name, so SetUserPerNum must have run first; a
// missing row, an unconnected user database or a query error all read empty.
QString TTabXForm::CaricaParametro(const QString& name) {
    if (!m_userDatabase.isConnected())
        return {};
    try {
        fb::Statement query(m_userTransaction, "SELECT VALORE FROM TABSOFTDES WHERE UTENTE = :UTENTE "
                                               "AND INTESTAZIONE = :DITTA AND PARAMETRO = :PARAMETRO");
        query.set("UTENTE", m_userNumber).set("DITTA", m_company).set("PARAMETRO", name);
        query.execute();
        return query.fetch() ? query.text(0) : QString();
    } catch (const fb::Error&) {
        return {};
    }
}

// Linear scan matching Nome alone, so when rows differ only in Tipo or Utente the earliest
// inserted one wins.
ContextRow* TTabXForm::findByName(const QString& name) {
    for (ContextRow& row : m_rows)
        if (row.Nome == name)
            return &row;
    return nullptr;
}

const ContextRow* TTabXForm::findByName(const QString& name) const {
    // The non-const overload changes nothing, so casting away const here only reuses its search.
    return const_cast<TTabXForm*>(this)->findByName(name);
}

// A matched row keeps its Codice, so codes stay stable across overwrites; new rows get the next
// code: 1, 2, 3 and so on.
void TTabXForm::Inserisci(const ContextRow& row) {
    for (ContextRow& existing : m_rows) {
        if (existing.Tipo == row.Tipo && existing.Nome == row.Nome && existing.Utente == row.Utente) {
            existing.Numero = row.Numero;
            existing.Testo = row.Testo;
            existing.Data = row.Data;
            existing.Memo = row.Memo;
            existing.Livello1 = row.Livello1;
            existing.Livello2 = row.Livello2;
            return;
        }
    }
    ContextRow added = row;
    added.Codice = m_nextRowCode++;
    m_rows.push_back(std::move(added));
}

QString TTabXForm::GetV(const QString& name) const {
    const ContextRow* row = findByName(name);
    return row ? row->Testo : QString();
}

QString TTabXForm::GetM(const QString& name) const {
    const ContextRow* row = findByName(name);
    return row ? row->Memo : QString();
}

// Changes only an existing row and returns false when no row has that name; SetV never adds one.
bool TTabXForm::SetV(const QString& name, const QString& value) {
    ContextRow* row = findByName(name);
    if (row)
        row->Testo = value;
    return row != nullptr;
}

bool TTabXForm::SetM(const QString& name, const QString& value) {
    ContextRow* row = findByName(name);
    if (row)
        row->Memo = value;
    return row != nullptr;
}

// Any previous archive connection is dropped first, so a failed call leaves the archive closed.
void TTabXForm::ConnettiDatabase1(const QString& rowName) {
    m_archive.disconnect();
    const QString path = GetV(rowName).trimmed();
    // A user without an archive setting gets the error, not a new empty archive in
    // whatever folder the process happens to run in.
    if (path.isEmpty()) {
        m_ui.error(QStringLiteral("Errore apertura archivio"));
        return;
    }
    const auto [folder, file] = ArchiveConnector::splitPath(path);
    if (!m_connector.connect(m_archive, folder, file))
        m_ui.error(QStringLiteral("Errore apertura archivio"));
    // Sticky flag: once any connection has succeeded, a later closed archive makes readParameter
    // raise instead of reading empty.
    m_archiveOpened = m_archiveOpened || m_archive.isConnected();
}

// The reason follows on a new line, using the "\r" break that message texts use.
ParameterReadError::ParameterReadError(const QString& key, const QString& reason)
    : std::runtime_error(
          QStringLiteral("Impossibile leggere il parametro \"%1\":\r%2").arg(key, reason).toStdString()),
      m_key(key) {}

// column is pasted into the SQL text; the callers pass only TESTO or MEMO.
QString TTabXForm::readParameter(const char* column, const QString& key, bool perUser) {
    if (!m_archive.isConnected()) {
        // A setting that cannot be read must not pass for one that is not set.
        if (m_archiveOpened)
            throw ParameterReadError(key, QStringLiteral("Archivio non collegato"));
        return {};
    }
    try {
        // Rows are read in a fixed order so that "the first row" is always the same one.
        QString sql = QStringLiteral("SELECT %1 FROM TABX WHERE NOME = :NOME").arg(QLatin1String(column));
        if (perUser)
            sql += QStringLiteral(" AND UTENTE = :UTENTE");
        // For a global read the NULL-UTENTE row sorts first, then the lowest CODICE: with rows
        // (UTENTE 3, CODICE 1) and (NULL, CODICE 9), the NULL one is read.
        sql += QStringLiteral(" ORDER BY UTENTE NULLS FIRST, CODICE");
        // A read-committed read of its own: whatever another screen or opening has stored
        // is seen at once, however long the shared transaction has been running.
        fb::Transaction transaction(
            m_archive, fb::TransactionOptions{fb::TransactionOptions::Isolation::ReadCommitted, false, true});
        fb::Statement query(transaction, sql.toStdString());
        query.set("NOME", key);
        if (perUser)
            query.set("UTENTE", m_userNumber);
        query.execute();
        return query.fetch() ? query.text(0) : QString();
    } catch (const fb::Error& e) {
        // Database failures become ParameterReadError, carrying the key and the driver's text.
        throw ParameterReadError(key, e.text());
    }
}

// Errors are turned into false; on a failure the transaction is never committed.
bool TTabXForm::writeParameter(const char* column, const QString& key, const std::optional<QString>& value,
                               bool perUser) {
    if (!m_archive.isConnected())
        return false;
    try {
        // A unit of work of its own, committed at once: a global write must reach the rows
        // other users stored after this screen opened, which the shared transaction's
        // snapshot would not see.
        fb::Transaction transaction(m_archive);
        writeParameterIn(transaction, column, key, value, perUser);
        transaction.commit();
        return true;
    } catch (const fb::Error&) {
        return false;
    }
}

void TTabXForm::writeParameterIn(fb::Transaction& transaction, const char* column, const QString& key,
                                 const std::optional<QString>& value, bool perUser) {
    // Without perUser no UTENTE filter applies: the count and the update cover every row with that
    // NOME, per-user rows included.
    const QString userCondition = perUser ? QStringLiteral(" AND UTENTE = :UTENTE") : QString();
    fb::Statement existing(
        transaction,
        (QStringLiteral("SELECT COUNT(*) FROM TABX WHERE NOME = :NOME") + userCondition).toStdString());
    existing.set("NOME", key);
    if (perUser)
        existing.set("UTENTE", m_userNumber);
    const bool found = existing.scalarInt() > 0;

    std::optional<QString> stored = value;
    if (stored)
        stored = replaceApostrophes(*stored, kApostropheReplacement);

    if (!found) {
        // The new CODICE comes from nextGeneratorValue on the archive as text and is converted
        // back to a number below.
        const QString code = nextGeneratorValue(m_archive, QStringLiteral("CODICETABXCOUNTER"));
        fb::Statement insert(transaction, QStringLiteral("INSERT INTO TABX (CODICE, NOME, %1, UTENTE) "
                                                         "VALUES (:CODICE, :NOME, :VALORE, :UTENTE)")
                                              .arg(QLatin1String(column))
                                              .toStdString());
        insert.set("CODICE", code.toLongLong()).set("NOME", key).set("VALORE", stored);
        // A global row stores UTENTE as NULL, which readParameter sorts first.
        insert.set("UTENTE", perUser ? std::optional<std::int64_t>(m_userNumber) : std::nullopt);
        insert.execute();
    } else {
        fb::Statement update(
            transaction,
            (QStringLiteral("UPDATE TABX SET %1 = :VALORE WHERE NOME = :NOME").arg(QLatin1String(column)) +
             userCondition)
                .toStdString());
        update.set("VALORE", stored).set("NOME", key);
        if (perUser)
            update.set("UTENTE", m_userNumber);
        update.execute();
    }
}

// Raises before opening anything when the archive is closed; otherwise every write runs in one
// transaction, each one choosing MEMO or TESTO from its memo flag.
void TTabXForm::SettaValoriTabX(const std::vector<ParameterWrite>& values, bool perUser) {
    if (!m_archive.isConnected())
        throw fb::Error::local("archivio non connesso");
    // Rolled back by its destructor when any write raises.
    fb::Transaction transaction(m_archive);
    for (const ParameterWrite& write : values)
        writeParameterIn(transaction, write.memo ? "MEMO" : "TESTO", write.key, write.value, perUser);
    transaction.commit();
}

QString TTabXForm::ValoreTabX(const QString& key, bool perUser) {
    return readParameter("TESTO", key, perUser);
}
QString TTabXForm::ValoreMTabX(const QString& key, bool perUser) {
    return readParameter("MEMO", key, perUser);
}

bool TTabXForm::SettaValoreTabX(const QString& key, const std::optional<QString>& value, bool perUser) {
    return writeParameter("TESTO", key, value, perUser);
}

bool TTabXForm::SettaValoreMTabX(const QString& key, const std::optional<QString>& value, bool perUser) {
    return writeParameter("MEMO", key, value, perUser);
}

// Draws from the shared archive transaction with step 1; unlike the parameter calls it catches
// nothing, so an fb::Error reaches the caller.
QString TTabXForm::ValoreGeneratore(const QString& generator) {
    fb::Statement query(m_archiveTransaction,
                        QStringLiteral("SELECT GEN_ID(%1, 1) AS VALORE FROM RDB$DATABASE")
                            .arg(fb::identifier(generator))
                            .toStdString());
    return QString::number(query.scalarInt());
}

bool TTabXForm::ScritturaHandleDiApertura(const QString& openingId, const QString& handle) {
    if (!m_userDatabase.isConnected())
        return false;
    try {
        // The user transaction is restarted before the update and commit-retained after it, so the
        // change is committed while the transaction stays usable.
        m_userTransaction.restart();
        fb::Statement update(
            m_userTransaction,
            "UPDATE TESSIVARFUNZ SET HANDLEFINESTRA = :HANDLE WHERE IDFINESTRA = :IDFINESTRA");
        update.set("HANDLE", handle).set("IDFINESTRA", openingId);
        update.execute();
        m_userTransaction.commitRetaining();
        return true;
    } catch (const fb::Error&) {
        return false;
    }
}

} // namespace corvelane
