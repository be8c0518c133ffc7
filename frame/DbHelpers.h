#pragma once

#include "platform/db/Transaction.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvelane {

namespace fb {
class Attachment;
class Statement;
} // namespace fb

// Small database and text helpers shared by every screen and operation. None of them
// shows a message: database errors propagate unless a helper says otherwise.

// Draws GEN_ID(generator, step) in a transaction of its own, which is then rolled back:
// a generator increment is never undone, so the value is never given back.
qint64 generatorValueWithStep(fb::Attachment& database, const QString& generator, qint64 step);
// The next value (step 1) as text.
QString nextGeneratorValue(fb::Attachment& database, const QString& generator);

// The number of rows a SELECT returns, counted by the server ("SELECT COUNT(*) FROM (...)"),
// with its parameters bound by `bind`; -1 when the count cannot be read.
qint64 countRows(fb::Transaction& transaction, const QString& select,
                 const std::function<void(fb::Statement&)>& bind = {});

// A new transaction with the module's usual parameters: concurrency, no wait.
std::unique_ptr<fb::Transaction> concurrencyTransaction(fb::Attachment& database);

// TESTO of the global TABX row (UTENTE null) named `key` of any database; empty when none.
QString globalParameter(fb::Attachment& database, const QString& key);

// The column names of a table in definition order; false when the table has none.
bool columnNames(fb::Attachment& database, const QString& table, fb::Transaction& transaction, QStringList& names);

// `text` preceded by as many `fill` characters as needed to reach `length`.
QString padLeft(const QString& text, int length, QChar fill);
QString replaceApostrophes(const QString& text, const QString& replacement);
// The acute accent that parameter values and File Numbers store in place of "'".
QString withAcuteAccents(const QString& text);

} // namespace corvelane
