#pragma once

#include "replica/PalletData.h"

#include <QHash>
#include <QString>

#include <utility>

#include <vector>

namespace corvelane {

// The composed pallets in composition order. A client's pallet identifier is unique only
// within one shipment, so a pallet is found by both together.
class TPalletDataList {
public:
    void clear();
    int count() const { return int(m_pallets.size()); }
    bool isEmpty() const { return m_pallets.empty(); }

    TPalletData& add(TPalletData pallet);
    // The pallet of that shipment with that identifier; null when none is composed yet.
    TPalletData* find(const QString& shipmentNumber, const QString& idplt);

    TPalletData& operator[](int index) { return m_pallets[size_t(index)]; }
    const TPalletData& operator[](int index) const { return m_pallets[size_t(index)]; }
    std::vector<TPalletData>::iterator begin() { return m_pallets.begin(); }
    std::vector<TPalletData>::iterator end() { return m_pallets.end(); }
    std::vector<TPalletData>::const_iterator begin() const { return m_pallets.begin(); }
    std::vector<TPalletData>::const_iterator end() const { return m_pallets.end(); }

private:
    std::vector<TPalletData> m_pallets;
    QHash<std::pair<QString, QString>, int> m_index; // (shipment number, IDPLT) -> position
};

} // namespace corvelane
