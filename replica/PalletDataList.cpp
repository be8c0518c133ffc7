/*
 * Keeps pallets in composition order plus a hash from (shipment number, IDPLT) to their position,
 * so lookups need no scan.
 */
#include "replica/PalletDataList.h"

namespace corvelane {

void TPalletDataList::clear() {
    m_pallets.clear();
    m_index.clear();
}

TPalletData& TPalletDataList::add(TPalletData pallet) {
    m_index.insert({pallet.header.shipmentNumber, pallet.header.idplt}, int(m_pallets.size()));
    m_pallets.push_back(std::move(pallet));
    return m_pallets.back();
}

TPalletData* TPalletDataList::find(const QString& shipmentNumber, const QString& idplt) {
    const auto found = m_index.constFind({shipmentNumber, idplt});
    // The pointer stays valid only until the next add, which may reallocate the vector.
    return found == m_index.constEnd() ? nullptr : &m_pallets[size_t(*found)];
}

} // namespace corvelane
