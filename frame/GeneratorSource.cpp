/*
 * Draws generator values through one read-committed transaction opened at construction, preparing
 * one statement per (generator, step) pair on first use and reusing it afterwards.
 */
#include "frame/GeneratorSource.h"

#include "platform/db/Identifier.h"

namespace corvelane {

GeneratorSource::GeneratorSource(fb::Attachment& database)
    : m_transaction(database, fb::TransactionOptions::readCommitted()) {}

qint64 GeneratorSource::next(const QString& generator, qint64 step) {
    // operator[] adds an empty entry for a new pair, which the check below fills.
    auto& statement = m_statements[{generator, step}];
    if (!statement)
        statement = std::make_unique<fb::Statement>(m_transaction, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE")
                                                                       .arg(fb::identifier(generator))
                                                                       .arg(step)
                                                                       .toStdString());
    return statement->scalarInt();
}

} // namespace corvelane
