/*
 * Builds the exception text from the diagnostic records and gives access to the first record's
 * state and native code.
 */
#include "platform/odbc/Error.h"

#include <QStringList>

namespace corvelane::odbc {

namespace {

std::string joinMessages(const std::vector<Diagnostic>& records) {
    QStringList lines;
    for (const Diagnostic& record : records) {
        // Lines are compared after trimming, so records differing only in surrounding spaces give
        // one line.
        const QString line = record.message.trimmed();
        // Some drivers report the same failure once per layer with the same words.
        if (!line.isEmpty() && !lines.contains(line))
            lines << line;
    }
    // Two records that both say "Login failed" give a what() of a single line.
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

Error::Error(std::vector<Diagnostic> records)
    : std::runtime_error(joinMessages(records)), m_records(std::move(records)) {}

Error Error::local(const QString& message) {
    // A local error has one record with an empty state and native code 0.
    return Error({Diagnostic{QString(), 0, message}});
}

QString Error::sqlState() const {
    return m_records.empty() ? QString() : m_records.front().sqlState;
}

int Error::nativeCode() const {
    return m_records.empty() ? 0 : m_records.front().nativeCode;
}

} // namespace corvelane::odbc
