#pragma once

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QString>

#include <map>
#include <memory>

namespace corvelane {

namespace fb {
class Attachment;
}

// Draws generator values for a run that needs many of them. Like the "generator value with
// step" helper, every value is drawn outside the caller's unit of work and is never given
// back; unlike it, one private transaction and one prepared statement per generator serve the
// whole run instead of a transaction and a prepare per value.
class GeneratorSource {
public:
    explicit GeneratorSource(fb::Attachment& database);

    qint64 next(const QString& generator, qint64 step = 1);

private:
    fb::Transaction m_transaction;
    std::map<std::pair<QString, qint64>, std::unique_ptr<fb::Statement>> m_statements;
};

} // namespace corvelane
