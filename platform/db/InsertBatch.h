#pragma once

#include "platform/db/Statement.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvelane::fb {

class Error;
class Transaction;

// Rows of one table sent several at a time: each row is bound on row() as for a plain INSERT
// and handed over with add(); once `rowsPerBlock` rows wait they go to the server in one
// EXECUTE BLOCK, its inputs declared with the types of the columns they fill. Through a
// server that is one round trip for the block instead of one per row.
//
// A block is one statement: it writes all its rows or none. When it fails, its rows are sent
// again one INSERT each, so that the row at fault is known and the others still go in; the
// rows' failures go to the handler, in order, with the tag given to add(). Without a handler
// the first failure is thrown. Rows left when the caller is done go with flush(), one
// INSERT each (fewer than a block).
class InsertBatch {
public:
    using RowFailure = std::function<void(std::int64_t tag, const Error& error)>;

    InsertBatch(Transaction& transaction, const std::string& table, const std::vector<std::string>& columns,
                int rowsPerBlock, RowFailure onFailure = {});
    ~InsertBatch();
    InsertBatch(const InsertBatch&) = delete;
    InsertBatch& operator=(const InsertBatch&) = delete;

    // The single-row INSERT, its parameters named as the columns: bind the next row here.
    // Values stay bound from one row to the next, as on any statement.
    Statement& row() { return m_row; }
    // The row bound now joins the waiting rows; true when that sent a block.
    bool add(std::int64_t tag = 0);
    // Sends the waiting rows.
    void flush();

    int rowsPerBlock() const { return m_rowsPerBlock; }
    std::size_t waiting() const { return m_tags.size(); }

    // The statements that make a block of `rows` rows of `columns`, for tests and measurement.
    static std::string blockSql(const std::string& table, const std::vector<std::string>& columns, int rows);

private:
    void sendBlock();
    void sendOneByOne();

    Statement m_row;
    std::unique_ptr<Statement> m_block;
    int m_rowsPerBlock;
    std::size_t m_columns;
    RowFailure m_onFailure;
    std::vector<Statement::Value> m_waiting; // the waiting rows' values, row after row
    std::vector<std::int64_t> m_tags;
};

} // namespace corvelane::fb
