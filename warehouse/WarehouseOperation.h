#pragma once

#include "frame/Interaction.h"
#include "platform/db/Attachment.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace corvelane {

class Interaction;
class TDataModuleCorvelane;
class TTabXForm;
namespace fb {
class DistributedTransaction;
class Error;
class Statement;
class Transaction;
} // namespace fb

// A refusal or failure of a warehouse step: the Italian text the user is shown. A refusal is
// shown as a warning unless the step names another kind (a connection that failed, for one).
class OperationError : public std::runtime_error {
public:
    explicit OperationError(const QString& message, std::optional<MessageKind> kind = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind) {}
    const QString& message() const { return m_message; }
    MessageKind kind(MessageKind otherwise) const { return m_kind.value_or(otherwise); }

private:
    QString m_message;
    std::optional<MessageKind> m_kind;
};

// A statement's failure as a step reports it: its text, a line break, the database's own message.
[[noreturn]] void failOnDatabaseError(const QString& text, const fb::Error& error);


// What every warehouse step shares. A step lives for one button press: it is created, given
// its inputs, then runs its three phases, Verifica (check and collect), ChiediConferma (a
// Yes/No question) and Esegui (write), and is destroyed.
//
// The frame gives a step its operator code and work type, the common preconditions with
// their messages, the findings of the checks, the progress of its loops and the writing
// discipline: one run either commits whole or leaves every database as it was (generator
// values aside). Findings and progress reach the user through the Interaction, so one step
// runs alike under the console, the command line and the tests.
//
// A phase that refuses or fails raises OperationError; Verifica ends with "Elaborazione non
// consentita" after blocking findings. A false result of Verifica is a silent abort.
class WarehouseOperation {
public:
    // The databases a step writes. With `together` they are written in one transaction over
    // all of them, committed in two phases, so that none keeps its part when another's commit
    // fails; otherwise each has a transaction of its own, committed one after the other.
    // The dispenser archive is reached only by the steps that name it.
    enum class Database { Warehouse, Documents, Archive, Dispenser };

    WarehouseOperation(TDataModuleCorvelane& dataModule, Interaction& ui);
    // Frees the statements, rolls back what is still active and disconnects the host databases.
    virtual ~WarehouseOperation();
    WarehouseOperation(const WarehouseOperation&) = delete;
    WarehouseOperation& operator=(const WarehouseOperation&) = delete;

    virtual bool Verifica() = 0;
    virtual bool ChiediConferma() = 0;
    virtual bool Esegui() = 0;

    // Inputs.
    void setFileNumber(const QString& fileNumber) { m_fileNumber = fileNumber; }
    const QString& fileNumber() const { return m_fileNumber; }
    // Steps that report no findings (pallet positioning) leave the memo alone.
    void setUsesMemo(bool value) { m_usesMemo = value; }
    bool usesMemo() const { return m_usesMemo; }

    int operatorCode() const { return m_operatorCode; }
    int workType() const { return m_workType; }
    const QString& depositor() const { return m_depositor; }
    // CORVELANE_NAME, or CORVELANE_NAME01REPLICA in Replica work.
    QString shipmentNameColumn() const;

    TDataModuleCorvelane& dataModule() const { return m_dataModule; }
    TTabXForm& context() const;
    Interaction& interaction() const { return m_ui; }

    // The host databases, connected by the preconditions.
    fb::Attachment& warehouse() { return m_warehouse; }
    fb::Attachment& documents() { return m_documents; }
    fb::Attachment& dispenser() { return m_dispenser; }
    // The step's transaction on each database (the main archive's is the step's own, not the
    // host context's shared one).
    fb::Transaction& transaction(Database database);

    static constexpr const char* kRefused = "Elaborazione non consentita";

    // Progress of the i-th item (from 1) of n, in percent rounded to the nearest integer.
    static int percent(qint64 i, qint64 n);

protected:
    // Write the given databases in one transaction (the checks still read each in its own).
    void writeTogether(std::vector<Database> databases);

    // The common preconditions, in their order.
    void checkFileNumber(); // 1
    void readDepositor();   // 2
    void openWarehouse();   // 3
    void openDocuments();   // 3, where needed
    // 4: the depositor's CLIENTIDEP row exists; refused with `message` (default
    // "Depositante "{depositor}" non trovato") when it does not.
    void requireDepositorRecord(const QString& message = {});
    // 1 to 3 together, with the document database when `documents`.
    void checkPreconditions(bool documents = false);

    // Findings of Verifica: each is one memo line; a blocking one also refuses the run.
    void skipFinding(const QString& line);
    void blockingFinding(const QString& line);
    bool hasBlockingFindings() const { return !m_result; }
    // After the loop: "Elaborazione non consentita" when blocked, else `nothingToDo` when the
    // work list is empty.
    void endChecks(bool workListEmpty, const QString& nothingToDo);

    void memo(const QString& line);
    void progressStart();
    void progressStep(qint64 i, qint64 n);

    // Esegui's frame: restarts the step's transactions, runs `body`, and commits. A database
    // error (or an OperationError) rolls every transaction back and raises `message`, "\r"
    // and the database's own message.
    void write(const QString& message, const std::function<void()>& body);
    // A statement prepared once for the whole run, freed with the step.
    fb::Statement& prepare(Database database, const QString& sql);
    // A generator value of the database that holds the generator, drawn in a transaction of
    // its own: it is never given back.
    qint64 nextGenerator(Database database, const QString& generator);

private:
    fb::Attachment& attachment(Database database);
    void dropTransactions();
    void commitTransactions();
    void rollbackTransactions();

    TDataModuleCorvelane& m_dataModule;
    Interaction& m_ui;
    QString m_fileNumber;
    int m_operatorCode = 0;
    int m_workType = 0;
    QString m_depositor;
    bool m_usesMemo = true;
    bool m_result = true;
    bool m_writing = false;

    fb::Attachment m_warehouse;
    fb::Attachment m_documents;
    fb::Attachment m_dispenser;
    std::vector<Database> m_together;
    std::unique_ptr<fb::DistributedTransaction> m_distributed;
    std::unique_ptr<fb::Transaction> m_transactions[4];
    std::vector<std::unique_ptr<fb::Statement>> m_statements;
};

} // namespace corvelane
