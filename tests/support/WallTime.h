#pragma once

#include <QDateTime>
#include <QString>

namespace corvelane::test {

// The date and time a TIMESTAMP column holds, whatever zone the QDateTime is in: stored
// timestamps are wall-clock times and compare as such.
inline QString wallTime(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

} // namespace corvelane::test
