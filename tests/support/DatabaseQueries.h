#pragma once

#include <QString>
#include <QStringList>

namespace corvelane {
namespace fb {
class Attachment;
} // namespace fb
} // namespace corvelane

// The database helpers of the tests: each call runs in a transaction of its own, so what it
// reads is what was committed. A database is either an open attachment or the path of a
// database file, opened for the call.
namespace corvelane::test {

// Runs `sql` (a statement or an EXECUTE BLOCK) and commits.
void execute(fb::Attachment& database, const QString& sql);
void execute(const QString& database, const QString& sql);

// The first column of the first row of `select`, as an integer.
qint64 scalar(fb::Attachment& database, const QString& select);
qint64 scalar(const QString& database, const QString& select);

// The rows of `table`, or of those that meet `condition` (an SQL condition).
qint64 count(fb::Attachment& database, const QString& table, const QString& condition = {});
qint64 count(const QString& database, const QString& table, const QString& condition = {});

// Every row of `select`, its columns as text ("-" for NULL) joined by "|".
QStringList rows(fb::Attachment& database, const QString& select);
QStringList rows(const QString& database, const QString& select);

} // namespace corvelane::test
