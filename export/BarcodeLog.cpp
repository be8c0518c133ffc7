/*
 * Reads the first and last barcode of one LOG_GEN_BARCODE row, either the newest by DATA_ORA or
 * the one with a given ID. Each read runs in its own read-only transaction. A shared helper runs
 * the statement and takes the two text columns of the first row, giving none when no row comes
 * back.
 */
#include "export/BarcodeLog.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace corvelane {

namespace {

std::optional<BarcodeLog::Range> readRange(fb::Statement& select) {
    select.execute();
    if (!select.fetch())
        return std::nullopt;
    return BarcodeLog::Range{select.text(0), select.text(1)};
}

fb::TransactionOptions readOnly() {
    fb::TransactionOptions options;
    options.readOnly = true;
    return options;
}

} // namespace

std::optional<BarcodeLog::Range> BarcodeLog::newest(fb::Attachment& archive) {
    fb::Transaction transaction(archive, readOnly());
    // FIRST 1 with DATA_ORA DESC keeps only the latest assignment's row.
    fb::Statement select(transaction, "SELECT FIRST 1 BARCODE_INIZIO, BARCODE_FINE FROM LOG_GEN_BARCODE "
                                      "ORDER BY DATA_ORA DESC");
    return readRange(select);
}

std::optional<BarcodeLog::Range> BarcodeLog::byId(fb::Attachment& archive, qint64 id) {
    fb::Transaction transaction(archive, readOnly());
    fb::Statement select(transaction,
                         "SELECT BARCODE_INIZIO, BARCODE_FINE FROM LOG_GEN_BARCODE WHERE ID = :ID");
    select.set("ID", id);
    return readRange(select);
}

} // namespace corvelane
