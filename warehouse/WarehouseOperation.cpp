/*
 * Implements the frame shared by every warehouse step: the operator code and work type read at
 * construction, the preconditions that connect the host databases, the findings of Verifica, and
 * the write discipline of Esegui. transaction() creates transactions on demand. Outside a write,
 * each database gets its own transaction, kept in m_transactions at the index given by slot().
 * During write(), the databases named by writeTogether share one DistributedTransaction, built on
 * first use. Statements from prepare() are bound to those transactions, so every path that drops
 * or replaces transactions clears m_statements first. write() commits or rolls back all it
 * touched, and the destructor rolls back whatever is still active before disconnecting.
 */
#include "warehouse/WarehouseOperation.h"

#include "frame/DataModule.h"
#include "frame/DbHelpers.h"
#include "frame/HostDatabases.h"
#include "frame/Interaction.h"
#include "frame/TabX.h"
#include "platform/db/DistributedTransaction.h"
#include "platform/db/Error.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "warehouse/WarehouseSettings.h"
#include "warehouse/WarehouseStatements.h"

#include <algorithm>
#include <cmath>

namespace corvelane {

namespace {

// The enum value used as an index into m_transactions, whose four entries follow the declaration
// order: Warehouse 0, Documents 1, Archive 2, Dispenser 3.
std::size_t slot(WarehouseOperation::Database database) {
    return static_cast<std::size_t>(database);
}

} // namespace

WarehouseOperation::WarehouseOperation(TDataModuleCorvelane& dataModule, Interaction& ui)
    : m_dataModule(dataModule), m_ui(ui) {
    // Both are read once, when the step is created, so a parameter changed while the step lives is
    // not seen by it.
    m_operatorCode = WarehouseSettings::operatorCode(context());
    m_workType = WarehouseSettings::workType(context());
}

WarehouseOperation::~WarehouseOperation() {
    // Statements first, then the transactions (rolled back when still active), then the
    // connections; every path out of a step ends here.
    m_statements.clear();
    // A destructor must not throw, so a database error during the rollback is swallowed and the
    // cleanup goes on to free the transactions and disconnect.
    try {
        rollbackTransactions();
    } catch (const fb::Error&) {
        // The connection is gone: nothing is left to undo.
    }
    // The transactions are freed before their attachments are disconnected.
    dropTransactions();
    m_warehouse.disconnect();
    m_documents.disconnect();
    m_dispenser.disconnect();
}

TTabXForm& WarehouseOperation::context() const {
    return m_dataModule.context();
}

QString WarehouseOperation::shipmentNameColumn() const {
    return WarehouseSettings::shipmentNameColumn(m_workType);
}

// For example, i=1 and n=3 give 33.33, rounded to 33; i=2 and n=3 give 66.67, rounded to 67. An n
// of 0 or less gives 0 instead of a division by zero.
int WarehouseOperation::percent(qint64 i, qint64 n) {
    if (n <= 0)
        return 0;
    return int(std::lround(double(i) / double(n) * 100.0));
}

// Archive has no attachment of its own and falls through to the host context's IBDatabase1
// connection.
fb::Attachment& WarehouseOperation::attachment(Database database) {
    switch (database) {
    case Database::Warehouse:
        return m_warehouse;
    case Database::Documents:
        return m_documents;
    case Database::Dispenser:
        return m_dispenser;
    case Database::Archive:
        break;
    }
    return context().IBDatabase1();
}

// Dropping the transactions makes the next transaction() call build them afresh under the new
// grouping. Statements prepared earlier are freed with them, so references returned by prepare()
// before this call no longer point to live statements.
void WarehouseOperation::writeTogether(std::vector<Database> databases) {
    dropTransactions();
    m_together = std::move(databases);
}

fb::Transaction& WarehouseOperation::transaction(Database database) {
    // The checks read each database in its own transaction; only the writing joins them.
    const bool together =
        m_writing && std::find(m_together.begin(), m_together.end(), database) != m_together.end();
    // During a write, a database of the group gets its share of the one distributed transaction
    // through on(); a database outside the group, or any database while not writing, uses its own.
    if (together) {
        if (!m_distributed) {
            // Built once every database of the group is connected.
            std::vector<fb::Attachment*> group;
            for (Database member : m_together)
                group.push_back(&attachment(member));
            m_distributed = std::make_unique<fb::DistributedTransaction>(std::move(group));
        }
        return m_distributed->on(attachment(database));
    }
    // Each own transaction is created by concurrencyTransaction on first use and kept until
    // dropTransactions or destruction; openWarehouse starts the warehouse one straight away.
    auto& own = m_transactions[slot(database)];
    if (!own)
        own = concurrencyTransaction(attachment(database));
    return *own;
}

// Statements go first because they are bound to the transactions freed after them.
void WarehouseOperation::dropTransactions() {
    m_statements.clear();
    m_distributed.reset();
    for (auto& own : m_transactions)
        own.reset();
}

// The distributed transaction commits its whole group. Each own transaction uses commitRetaining,
// so it stays usable for reads after the write.
void WarehouseOperation::commitTransactions() {
    if (m_distributed && m_distributed->isActive())
        m_distributed->commit();
    for (auto& own : m_transactions)
        if (own && own->isActive())
            own->commitRetaining();
}

// Mirrors commitTransactions: the group is rolled back, and rollbackRetaining keeps each own
// transaction open. Only active transactions are touched.
void WarehouseOperation::rollbackTransactions() {
    if (m_distributed && m_distributed->isActive())
        m_distributed->rollback();
    for (auto& own : m_transactions)
        if (own && own->isActive())
            own->rollbackRetaining();
}

// A File Number made only of spaces counts as missing.
void WarehouseOperation::checkFileNumber() {
    if (m_fileNumber.trimmed().isEmpty())
        throw OperationError(QStringLiteral("Specificare l'Corvelane File Number"));
}

// WarehouseSettings::depositor trims the setting, so a setting of blanks is refused here too.
void WarehouseOperation::readDepositor() {
    m_depositor = WarehouseSettings::depositor(context());
    if (m_depositor.isEmpty())
        throw OperationError(QStringLiteral("Manca l'impostazione del depositante Depotrix"));
}

// The path must already exist. The warehouse transaction starts at once, so the checks that follow
// read within the same transaction.
void WarehouseOperation::openWarehouse() {
    if (!HostDatabases::connectExistingPath(context().connector(), m_warehouse,
                                            HostDatabases(context()).warehousePath()))
        throw OperationError(QStringLiteral("Impossibile connettersi all'archivio Depotrix"));
    transaction(Database::Warehouse).start();
}

void WarehouseOperation::openDocuments() {
    if (!HostDatabases::connectExistingPath(context().connector(), m_documents,
                                            HostDatabases(context()).documentsPath()))
        throw OperationError(QStringLiteral("Impossibile connettersi all'archivio Quadrivo"));
}

// Counts the CLIENTIDEP rows with the depositor's code, and zero refuses. With no message given,
// depositor D01 yields: Depositante "D01" non trovato.
void WarehouseOperation::requireDepositorRecord(const QString& message) {
    fb::Statement query(transaction(Database::Warehouse), depositorRecordSql().toStdString());
    query.set("CODICE", m_depositor);
    if (query.scalarInt() == 0)
        throw OperationError(
            message.isEmpty() ? QStringLiteral("Depositante \"%1\" non trovato").arg(m_depositor) : message);
}

// The order is the refusal order: setting checks refuse before any connection is tried, and the
// documents archive is connected only when asked for.
void WarehouseOperation::checkPreconditions(bool documents) {
    checkFileNumber();
    readDepositor();
    openWarehouse();
    if (documents)
        openDocuments();
}

void WarehouseOperation::skipFinding(const QString& line) {
    memo(line);
}

// A blocking finding only records the failure, so the check loop goes on and lists every problem;
// endChecks raises the refusal afterwards.
void WarehouseOperation::blockingFinding(const QString& line) {
    memo(line);
    m_result = false;
}

// Blocking findings win over an empty work list: a run with both reports "Elaborazione non
// consentita".
void WarehouseOperation::endChecks(bool workListEmpty, const QString& nothingToDo) {
    if (!m_result)
        throw OperationError(QString::fromLatin1(kRefused));
    if (workListEmpty)
        throw OperationError(nothingToDo);
}

// With the memo off, findings are not shown, but blockingFinding still clears m_result.
void WarehouseOperation::memo(const QString& line) {
    if (m_usesMemo)
        m_ui.memo(line);
}

void WarehouseOperation::progressStart() {
    if (m_usesMemo)
        m_ui.progress(0);
}

void WarehouseOperation::progressStep(qint64 i, qint64 n) {
    if (m_usesMemo)
        m_ui.progress(percent(i, n));
}

// Statements and the distributed transaction belong to the transactions used by the checks, so
// they are freed, while each own transaction is restarted. Statements for the write must therefore
// be prepared inside body.
void WarehouseOperation::write(const QString& message, const std::function<void()>& body) {
    // A run starts from fresh transactions: what Verifica read is not what Esegui writes on.
    m_statements.clear();
    m_distributed.reset();
    for (auto& own : m_transactions)
        if (own)
            own->restart();
    m_writing = true;
    // Resets m_writing on every way out, exceptions included, so transaction() returns to
    // per-database transactions after the write.
    struct Writing {
        bool& flag;
        ~Writing() { flag = false; }
    } writing{m_writing};
    // The commit is inside the try, so a failing commit is rolled back and reported like any
    // statement error.
    try {
        body();
        commitTransactions();
    } catch (const fb::Error& e) {
        // An error from the rollback itself is swallowed so that the user sees the first error.
        try {
            rollbackTransactions();
        } catch (const fb::Error&) {
        }
        // For example, message "Errore X" and a database text "Y" give "Errore X\rY".
        throw OperationError(message + QLatin1Char('\r') + e.text());
    } catch (const OperationError&) {
        try {
            rollbackTransactions();
        } catch (const fb::Error&) {
        }
        // An OperationError raised by body is rethrown unchanged, keeping its text and kind, after
        // the rollback.
        throw;
    }
}

// The statement is bound to the transaction current for database and owned by m_statements until
// the next clear.
fb::Statement& WarehouseOperation::prepare(Database database, const QString& sql) {
    m_statements.push_back(std::make_unique<fb::Statement>(transaction(database), sql.toStdString()));
    return *m_statements.back();
}

// Step 1: each call advances the generator by one.
qint64 WarehouseOperation::nextGenerator(Database database, const QString& generator) {
    return generatorValueWithStep(attachment(database), generator, 1);
}

// Uses the same text, carriage return, database text format as write() does for its own failures.
void failOnDatabaseError(const QString& text, const fb::Error& error) {
    throw OperationError(text + QLatin1Char('\r') + error.text());
}

} // namespace corvelane
