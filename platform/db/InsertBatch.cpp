/*
 * Builds the single-row INSERT and the EXECUTE BLOCK text, and keeps the bound rows' values in one
 * flat vector until a block fills. add copies the row statement's current values. sendBlock lends
 * that vector to the block statement and, if the block fails, falls back to sendOneByOne, which
 * binds each waiting row on the row statement in turn and reports its failure. With rowsPerBlock 1
 * no block statement exists, and each add sends its row as one INSERT.
 */
#include "platform/db/InsertBatch.h"

#include "platform/db/Error.h"

namespace corvelane::fb {

namespace {

// Columns {A, B} on table T give "INSERT INTO T (A, B) VALUES (:A, :B)".
std::string singleInsert(const std::string& table, const std::vector<std::string>& columns) {
    std::string names, values;
    for (const std::string& column : columns) {
        names += (names.empty() ? "" : ", ") + column;
        values += (values.empty() ? ":" : ", :") + column;
    }
    return "INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")";
}

} // namespace

// Two rows of column A on T declare P0_0 and P1_0, each TYPE OF COLUMN T.A, and run two INSERTs.
std::string InsertBatch::blockSql(const std::string& table, const std::vector<std::string>& columns,
                                  int rows) {
    std::string names;
    for (const std::string& column : columns)
        names += (names.empty() ? "" : ", ") + column;
    // Inputs are named by row and column number: a column's own name may already take the
    // 31 characters an identifier allows.
    std::string inputs, body;
    for (int r = 0; r < rows; ++r) {
        std::string values;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string input = "P" + std::to_string(r) + "_" + std::to_string(c);
            inputs += (inputs.empty() ? "" : ", ") + input + " TYPE OF COLUMN " + table + "." + columns[c] +
                      " = :" + input;
            values += (values.empty() ? ":" : ", :") + input;
        }
        body += "INSERT INTO " + table + " (" + names + ") VALUES (" + values + ");\n";
    }
    return "EXECUTE BLOCK (" + inputs + ") AS\nBEGIN\n" + body + "END";
}

InsertBatch::InsertBatch(Transaction& transaction, const std::string& table,
                         const std::vector<std::string>& columns, int rowsPerBlock, RowFailure onFailure)
    : m_row(transaction, singleInsert(table, columns)), m_rowsPerBlock(std::max(rowsPerBlock, 1)),
      m_columns(columns.size()), m_onFailure(std::move(onFailure)) {
    if (m_rowsPerBlock > 1)
        m_block = std::make_unique<Statement>(transaction, blockSql(table, columns, m_rowsPerBlock));
    m_waiting.reserve(m_columns * std::size_t(m_rowsPerBlock));
    m_tags.reserve(std::size_t(m_rowsPerBlock));
}

InsertBatch::~InsertBatch() = default;

bool InsertBatch::add(std::int64_t tag) {
    // Copies all the values bound on the row statement, one row after another in the flat vector.
    m_waiting.insert(m_waiting.end(), m_row.m_values.begin(), m_row.m_values.end());
    m_tags.push_back(tag);
    if (m_tags.size() < std::size_t(m_rowsPerBlock))
        return false;
    sendBlock();
    return true;
}

void InsertBatch::flush() {
    if (m_tags.size() == std::size_t(m_rowsPerBlock))
        sendBlock();
    else
        sendOneByOne();
}

void InsertBatch::sendBlock() {
    if (!m_block) {
        sendOneByOne();
        return;
    }
    // The block's inputs are the rows' parameters in the same order, row after row.
    m_block->m_values.swap(m_waiting);
    try {
        m_block->execute();
    } catch (const Error&) {
        m_waiting.swap(m_block->m_values);
        sendOneByOne();
        return;
    }
    m_waiting.swap(m_block->m_values);
    m_waiting.clear();
    m_tags.clear();
}

void InsertBatch::sendOneByOne() {
    // The current row's values are bound again afterwards: the caller may rely on them.
    std::vector<Statement::Value> bound = m_row.m_values;
    // The waiting rows are taken out first, so nothing stays waiting even when a failure is
    // thrown.
    const std::vector<std::int64_t> tags = std::move(m_tags);
    const std::vector<Statement::Value> waiting = std::move(m_waiting);
    m_tags.clear();
    m_waiting.clear();
    for (std::size_t r = 0; r < tags.size(); ++r) {
        // Row r starts at r times m_columns: with 3 columns, row 2 reads slots 6 to 8.
        std::copy_n(waiting.begin() + std::ptrdiff_t(r * m_columns), m_columns, m_row.m_values.begin());
        try {
            m_row.execute();
        } catch (const Error& error) {
            // Without a handler the first failure ends the loop, and the rows after it are not
            // sent.
            if (!m_onFailure) {
                m_row.m_values = std::move(bound);
                throw;
            }
            m_onFailure(tags[r], error);
        }
    }
    m_row.m_values = std::move(bound);
}

} // namespace corvelane::fb
