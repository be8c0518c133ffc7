#pragma once

#include "platform/db/Error.h"

#include <string>
#include <vector>

namespace Firebird {
class IAttachment;
}

namespace corvelane::fb {

class Transaction;
class Statement;

struct ConnectOptions {
    std::string user = "SYSDBA";
    std::string password;
    // The connection character set: UTF8 lets "´", "è" and "€" travel unchanged whatever
    // the database's own character set (UTF8 here, WIN1252 on older installations).
    std::string charset = "UTF8";
    // Settles, right after connecting, the transactions a two-phase commit left prepared in
    // the database when its process died (see LimboResolution).
    bool resolvesLimbo = true;
};

struct CreateOptions {
    int pageSize = 4096;
    int dialect = 3;
    // Declared so that a column's width counts characters, not bytes.
    std::string defaultCharset = "UTF8";
    // Every page written reaches the disk before the write is taken as done: a database the
    // module creates survives a killed process or a power cut whole, whatever the engine's
    // configured default for new databases.
    bool forcedWrites = true;
};

// One connection to a Firebird database: a plain path opens the file embedded, "host:path"
// goes through a server. Like a database component it can be disconnected and connected
// again; the transactions and statements made on it follow: disconnecting rolls back the
// active transactions and releases the prepared statements, which prepare themselves
// again when next used.
class Attachment {
public:
    Attachment() = default;
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    void connect(const std::string& database, const ConnectOptions& options);
    void create(const std::string& database, const ConnectOptions& options, const CreateOptions& creation = {});
    void disconnect();
    bool isConnected() const { return m_handle != nullptr; }
    const std::string& database() const { return m_database; }

    // Runs one statement without parameters or results, DDL included, in the transaction.
    void executeImmediate(Transaction& transaction, const std::string& sql);

    Firebird::IAttachment* handle();

    // True for a database named through a server ("host:path", "host:C:\path",
    // "inet://host/path"); false for a file path, which is opened embedded ("C:\path" too).
    static bool isServerPath(const std::string& database);

private:
    friend class Transaction;
    friend class Statement;
    void attachTransaction(Transaction* t);
    void detachTransaction(Transaction* t);
    void attachStatement(Statement* s);
    void detachStatement(Statement* s);

    Firebird::IAttachment* m_handle = nullptr;
    std::string m_database;
    std::vector<Transaction*> m_transactions;
    std::vector<Statement*> m_statements;
};

} // namespace corvelane::fb
