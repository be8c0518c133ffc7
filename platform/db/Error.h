#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvelane::fb {

// What a caller can usefully tell the user about a failed database call.
enum class ErrorCategory {
    Connection,   // the database could not be reached, opened or logged into
    Constraint,   // a key, unique or foreign-key rule refused the write
    LockConflict, // another transaction holds the row ("nowait" transactions fail at once)
    Other,
};

// A failed Firebird call. what() is Firebird's own message text (UTF-8), the text the user
// reads after the fixed Italian prefix of each operation.
class Error : public std::runtime_error {
public:
    Error(std::string message, std::vector<std::intptr_t> codes, std::string sqlState);

    // An error raised by this layer itself (misuse, conversion), not by Firebird.
    static Error local(const std::string& message);

    QString text() const { return QString::fromUtf8(what()); }
    const std::vector<std::intptr_t>& codes() const { return m_codes; }
    const std::string& sqlState() const { return m_sqlState; }
    ErrorCategory category() const;
    bool hasCode(std::intptr_t code) const;
    // The server refused the user name or password: trying elsewhere would not help.
    bool loginRefused() const;
    // The database file is held by a process whose engine cannot share it (a server or a
    // program that opens it exclusively).
    bool databaseInUse() const;
    // A primary or unique key already held by another row, committed or still being written by
    // another transaction.
    bool duplicateKey() const;

private:
    std::vector<std::intptr_t> m_codes;
    std::string m_sqlState;
};

} // namespace corvelane::fb
