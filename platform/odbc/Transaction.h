#pragma once

namespace corvelane::odbc {

class Connection;

// An explicit transaction: autocommit is off from construction to commit() or rollback().
// A transaction still open when destroyed rolls back. One at a time per connection.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_connection != nullptr; }

private:
    friend class Connection;
    void end(bool commit);
    // The connection closed under the transaction: its work is already rolled back.
    void abandon() { m_connection = nullptr; }

    Connection* m_connection;
};

} // namespace corvelane::odbc
