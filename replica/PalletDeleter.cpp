/*
 * Removes one shipment's pallets for one depositor with a single block, prepared on first use and
 * executed again for each shipment: the PALLET_R rows of each matching header, then the headers.
 */
#include "replica/PalletDeleter.h"

#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <optional>

namespace corvelane {

TPalletDeleter::TPalletDeleter(fb::Transaction& transaction, const QString& depositor)
    : m_transaction(transaction), m_depositor(depositor) {}

TPalletDeleter::~TPalletDeleter() = default;

void TPalletDeleter::deleteShipment(const QString& shipmentNumber) {
    if (!m_delete) {
        // The headers store an empty depositor as null, hence IS NOT DISTINCT FROM.
        m_delete = std::make_unique<fb::Statement>(
            m_transaction,
            "EXECUTE BLOCK (SHIPMENT VARCHAR(64) = :SHIPMENT, DEP VARCHAR(30) = :DEP) AS\n"
            "DECLARE VARIABLE PALLET_ID INTEGER;\n"
            "BEGIN\n"
            "  FOR SELECT ID FROM PALLET_T\n"
            "      WHERE SHIPMENTNUMBER = :SHIPMENT AND DEPOSITANTE IS NOT DISTINCT FROM :DEP\n"
            "      INTO :PALLET_ID DO\n"
            "    DELETE FROM PALLET_R WHERE ID_PALLET = :PALLET_ID;\n"
            "  DELETE FROM PALLET_T\n"
            "    WHERE SHIPMENTNUMBER = :SHIPMENT AND DEPOSITANTE IS NOT DISTINCT FROM :DEP;\n"
            "END");
    }
    m_delete->set("SHIPMENT", shipmentNumber);
    // An empty depositor binds null, matching the headers the composer wrote through nullIfEmpty.
    m_delete->set("DEP", m_depositor.isEmpty() ? std::nullopt : std::optional<QString>(m_depositor));
    m_delete->execute();
}

} // namespace corvelane
