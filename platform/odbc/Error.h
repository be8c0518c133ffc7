#pragma once

#include <QString>

#include <stdexcept>
#include <vector>

namespace corvelane::odbc {

// One diagnostic record of a failed ODBC call.
struct Diagnostic {
    QString sqlState; // five characters, "08001", "42S02"...
    int nativeCode = 0;
    QString message;
};

// A failed ODBC call. what() is the driver's text (UTF-8): the messages of its diagnostic
// records, one per line, repeated lines left out. Texts of a connection never carry its
// password: they are scrubbed before the error is made.
class Error : public std::runtime_error {
public:
    explicit Error(std::vector<Diagnostic> records);

    // An error raised by this layer itself (misuse, a value it cannot convert).
    static Error local(const QString& message);

    QString text() const { return QString::fromUtf8(what()); }
    // The first record's state and native code ("" and 0 for a local error).
    QString sqlState() const;
    int nativeCode() const;
    const std::vector<Diagnostic>& diagnostics() const { return m_records; }

private:
    std::vector<Diagnostic> m_records;
};

} // namespace corvelane::odbc
