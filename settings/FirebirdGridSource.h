#pragma once

#include "settings/GridRowSource.h"

#include <memory>

namespace corvelane {

namespace fb {
class Attachment;
class Statement;
class Transaction;
} // namespace fb

// Rows of a query on any Firebird attachment: the main archive or a host database. The rows
// are read in a read-only transaction of the source's own while the grid is open.
class FirebirdGridSource : public GridRowSource {
public:
    explicit FirebirdGridSource(fb::Attachment& database);
    ~FirebirdGridSource() override;

    bool composesQuery() const override { return true; }
    std::vector<Column> describe(const QString& statement) override;
    void open(const Query& query) override;
    std::vector<QVariantList> fetch(int max) override;
    void close() override;
    QStringList primaryKey(const QString& table) override;
    QStringList indexedColumns(const QString& table) override;

private:
    fb::Attachment& m_database;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<fb::Statement> m_statement;
    std::vector<int> m_kinds;
    bool m_exhausted = true;
};

// Rows fetched elsewhere and handed to the grid whole.
class MemoryGridSource : public GridRowSource {
public:
    MemoryGridSource(std::vector<Column> columns, std::vector<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows)) {}

    bool composesQuery() const override { return false; }
    std::vector<Column> describe(const QString&) override { return m_columns; }
    void open(const Query&) override { m_next = 0; }
    std::vector<QVariantList> fetch(int max) override;
    void close() override { m_next = m_rows.size(); }

private:
    std::vector<Column> m_columns;
    std::vector<QVariantList> m_rows;
    size_t m_next = 0;
};

} // namespace corvelane
