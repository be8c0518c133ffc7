/*
 * Implements access to the sender registry in table SOGGETTI and the coding of new subjects over
 * REST. connect opens the archive named in the settings and creates one transaction object, which
 * every later call reuses. Each lookup restarts that transaction, runs a statement prepared once
 * and cached, and rolls back when done. The principal code filters every SOGGETTI query, so it
 * should be set before the lookups. loadRestSettings and loadOperatorAddress fill the server and
 * address that codeSubject then sends.
 */
#include "services/TDAOMittenteZelkoDesk.h"

#include "frame/ArchiveConnector.h"
#include "frame/TabX.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/http/HttpClient.h"

#include <stdexcept>

namespace corvelane {

namespace {

std::runtime_error failure(const QString& text) {
    return std::runtime_error(text.toStdString());
}

} // namespace

TDAOMittenteZelkoDesk::TDAOMittenteZelkoDesk(TTabXForm& context) : m_context(context) {}

// Resetting the statements and then the transaction in the body fixes their order; m_archive is
// released afterwards by member destruction, so it goes last.
TDAOMittenteZelkoDesk::~TDAOMittenteZelkoDesk() {
    // Statements before their transaction, the transaction before its attachment.
    m_fixedSender.reset();
    m_otherPrincipal.reset();
    m_byName.reset();
    m_byExternalCode.reset();
    m_setting.reset();
    m_transaction.reset();
}

// Replaces the defaults taken from the ZelkoDeskRest constants.
void TDAOMittenteZelkoDesk::setRestEndpoint(int port, int connectMs, int readMs) {
    m_port = port;
    m_connectMs = connectMs;
    m_readMs = readMs;
}

// The path from the settings is split into folder and file for the connector. Both connectExisting
// and isConnected must hold. m_archive and m_transaction are replaced only after success, so a
// failed connect leaves the previous state unchanged.
void TDAOMittenteZelkoDesk::connect() {
    const QString path = m_context.ValoreTabX(QStringLiteral("ArchivioZelkoDesk"), false).trimmed();
    if (path.isEmpty())
        throw failure(QStringLiteral("Non configurato collegamento ad Archivio ZelkoDesk (Impostazioni)"));
    auto archive = std::make_unique<fb::Attachment>();
    const auto [folder, file] = ArchiveConnector::splitPath(path);
    if (!m_context.connector().connectExisting(*archive, folder, file) || !archive->isConnected())
        throw failure(QStringLiteral("Impossibile stabilire la connessione ad Archivio ZelkoDesk ") + path);
    m_archive = std::move(archive);
    m_transaction =
        std::make_unique<fb::Transaction>(*m_archive, fb::TransactionOptions::concurrencyNoWait());
}

// Prepares on first use only. Later calls ignore sql, so each cached pointer must always be paired
// with the same query.
fb::Statement& TDAOMittenteZelkoDesk::prepared(std::unique_ptr<fb::Statement>& statement, const char* sql) {
    if (!statement)
        statement = std::make_unique<fb::Statement>(*m_transaction, sql);
    return *statement;
}

// Throws if connect has not run. Any transaction still active, for instance from beginBatch, is
// rolled back, so each lookup starts fresh. The guard rolls back after run returns or throws, and
// swallows its own errors so run's exception is the one that propagates. The return type is run's.
template <typename Lookup> auto TDAOMittenteZelkoDesk::lookup(Lookup&& run) {
    if (!m_transaction)
        throw failure(QStringLiteral("Archivio ZelkoDesk non collegato"));
    if (m_transaction->isActive())
        m_transaction->rollback();
    m_transaction->start();
    struct RollBack {
        fb::Transaction& transaction;
        ~RollBack() {
            try {
                if (transaction.isActive())
                    transaction.rollback();
            } catch (...) {
                // The lookup's own error, if any, is the one worth reporting.
            }
        }
    } guard{*m_transaction};
    return run();
}

// Both codes must be set before any query runs. Three cases follow: the sender is under the
// principal and flagged (returns), it is under the principal but not flagged, or it is not under
// the principal; each of the last two raises its own message.
void TDAOMittenteZelkoDesk::checkFixedSender(const QString& senderCode) {
    if (senderCode.isEmpty())
        throw failure(QStringLiteral("Codice mittente OrbiTransit non impostato (nel depositante)"));
    if (m_principal.isEmpty())
        throw failure(QStringLiteral("Codice committente OrbiTransit non impostato (nel depositante)"));
    lookup([&] {
        fb::Statement& sender = prepared(
            m_fixedSender,
            "SELECT T_MITTENTE FROM SOGGETTI WHERE CODICE = :CODICE AND CLIENTE_COLLEGATO = :COMMITTENTE");
        sender.set("CODICE", senderCode).set("COMMITTENTE", m_principal);
        sender.execute();
        if (sender.fetch()) {
            const QString flag = sender.text(0).trimmed();
            // The cursor is closed before returning or throwing, so the cached statement can
            // execute again on the next call.
            sender.closeCursor();
            if (flag == QLatin1String("1"))
                return;
            throw failure(
                QStringLiteral("Il mittente %1 configurato nel depositante è codificato in ZelkoDesk e "
                               "correttamente collegato al committente %2, ma non è stato qualificato "
                               "come soggetto mittente")
                    .arg(senderCode, m_principal));
        }
        // IS DISTINCT FROM also matches rows whose CLIENTE_COLLEGATO is NULL, so a sender linked
        // to no principal counts as coded elsewhere.
        fb::Statement& elsewhere =
            prepared(m_otherPrincipal, "SELECT COUNT(*) FROM SOGGETTI WHERE CODICE = "
                                       ":CODICE AND CLIENTE_COLLEGATO IS DISTINCT FROM "
                                       ":COMMITTENTE");
        elsewhere.set("CODICE", senderCode).set("COMMITTENTE", m_principal);
        if (elsewhere.scalarInt() > 0)
            throw failure(
                QStringLiteral("Il mittente %1 configurato nel depositante è codificato in ZelkoDesk ma "
                               "non è collegato al committente %2 (cliente collegato)")
                    .arg(senderCode, m_principal));
        throw failure(
            QStringLiteral("Il mittente %1 configurato nel depositante non è codificato in ZelkoDesk")
                .arg(senderCode));
    });
}

bool TDAOMittenteZelkoDesk::knownByName(const QString& name) {
    return lookup([&] {
        fb::Statement& known =
            prepared(m_byName, "SELECT COUNT(*) FROM SOGGETTI WHERE T_MITTENTE = 1 AND CLIENTE_COLLEGATO = "
                               ":COMMITTENTE AND (RAGSOC = :RAGSOC OR RAGSOC = :RAGSOC_RADDOPPIATA)");
        // Example: "L'Aquila Srl" is also searched as "L''Aquila Srl".
        QString doubled = name;
        doubled.replace(QLatin1Char('\''), QLatin1String("''"));
        known.set("COMMITTENTE", m_principal).set("RAGSOC", name).set("RAGSOC_RADDOPPIATA", doubled);
        return known.scalarInt() > 0;
    });
}

// Gives nullopt when no row matches; with several rows, only the first fetched is returned.
std::optional<QString> TDAOMittenteZelkoDesk::nameByExternalCode(const QString& externalCode) {
    return lookup([&]() -> std::optional<QString> {
        fb::Statement& coded = prepared(
            m_byExternalCode, "SELECT RAGSOC FROM SOGGETTI WHERE T_MITTENTE = 1 AND CODICE_ESTERNO = "
                              ":CODICE_ESTERNO AND CLIENTE_COLLEGATO = :COMMITTENTE");
        coded.set("CODICE_ESTERNO", externalCode).set("COMMITTENTE", m_principal);
        coded.execute();
        if (!coded.fetch())
            return std::nullopt;
        const QString name = coded.text(0);
        coded.closeCursor();
        return name;
    });
}

// With COALESCE, rows whose UTENTE is NULL count as 0, like global rows. A key with no row gives
// an empty string.
QString TDAOMittenteZelkoDesk::archiveSetting(const QString& key) {
    return lookup([&] {
        fb::Statement& setting = prepared(
            m_setting, "SELECT FIRST 1 TESTO FROM TABX WHERE NOME = :NOME AND COALESCE(UTENTE, 0) = 0");
        setting.set("NOME", key);
        setting.execute();
        QString value;
        if (setting.fetch()) {
            value = setting.text(0);
            setting.closeCursor();
        }
        return value;
    });
}

void TDAOMittenteZelkoDesk::loadRestSettings() {
    struct Required {
        const char* key;
        const char* what;
    };
    // All four keys must be non-empty, but only the first one's value, the server address, is
    // kept.
    static const Required required[] = {
        {"ServerRestZelkoDeskIP", "l'indirizzo IP del Server Rest ZelkoDesk"},
        {"RestConvegno_User", "lo user per il log-in al Server Rest Convegno"},
        {"RestConvegno_Password", "la password per il log-in al Server Rest Convegno"},
        {"RestConvegno_IP", "l'indirizzo IP del Server Rest Convegno"},
    };
    QString server;
    for (const Required& r : required) {
        const QString value = archiveSetting(QString::fromLatin1(r.key)).trimmed();
        if (value.isEmpty())
            throw failure(QStringLiteral("Non è stato impostato %1 (Impostazioni varie dello ZelkoDesk)")
                              .arg(QString::fromUtf8(r.what)));
        if (server.isEmpty())
            server = value;
    }
    // Called only to validate the host; the URL is discarded. m_server is assigned only if this
    // does not throw.
    ZelkoDeskRest::codingUrl(server, m_port); // refuses what is not a bare host
    m_server = server;
}

void TDAOMittenteZelkoDesk::loadOperatorAddress() {
    // These values come from the module's own settings through the context, not from the archive's
    // TABX.
    const auto global = [this](const char* key) {
        return m_context.ValoreTabX(QString::fromLatin1(key), false).trimmed();
    };
    OperatorAddress address;
    address.name = global("CodSoggNomeOperatore");
    // An unset operator name falls back to the company name.
    if (address.name.isEmpty())
        address.name = m_context.GetNomeDitta().trimmed();
    address.street = global("CodSoggIndirizzo");
    address.postcode = global("CodSoggCap");
    address.town = global("CodSoggLocalita");
    address.province = global("CodSoggProvincia");
    // m_address is replaced only when the whole address passes complete().
    if (!address.complete())
        throw failure(QStringLiteral(
            "Non è stato impostato l'indirizzo dell'operatore per la codifica soggetti (Impostazioni)"));
    m_address = address;
}

void TDAOMittenteZelkoDesk::codeSubject(const QString& externalCode, const QString& name) {
    // The URL is rebuilt on each call from the server loaded by loadRestSettings and the current
    // port.
    const QString url = ZelkoDeskRest::codingUrl(m_server, m_port);
    const http::HttpHeaders headers{
        {"Content-Type", "application/json"},
        {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8"},
        {"Accept-Charset", "utf-8"},
        {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/52.0.2743.116 Safari/537.36"},
    };
    // The subject's JSON body is built from the name, the external code, the principal and the
    // operator address; ZelkoDeskRest::checkAnswer then judges the POST's response.
    ZelkoDeskRest::checkAnswer(http::HttpClient::post(
        url, headers, ZelkoDeskRest::subjectBody(name, externalCode, m_principal, m_address), m_connectMs,
        m_readMs));
}

// Does nothing before connect. Any active transaction is committed before a new one starts.
void TDAOMittenteZelkoDesk::beginBatch() {
    if (!m_transaction)
        return;
    if (m_transaction->isActive())
        m_transaction->commit();
    m_transaction->start();
}

// Commits only when a transaction is active, so calling it twice, or without a connection, does
// nothing.
void TDAOMittenteZelkoDesk::endBatch() {
    if (m_transaction && m_transaction->isActive())
        m_transaction->commit();
}

} // namespace corvelane
