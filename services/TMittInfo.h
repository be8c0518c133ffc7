#pragma once

#include <QString>

#include <vector>

namespace corvelane {

// One sender found in a shipment file.
struct TMittInfo {
    QString code;     // SENDER_CODE [106]
    QString name;     // the stored name, or the file's name for a sender to create
    QString fileName; // the name found in the file
};

// The senders of a file, in the order they were recorded.
class TMittInfoList {
public:
    void add(TMittInfo info) { m_items.push_back(std::move(info)); }
    // The position of the sender with exactly this code, or -1.
    int indexOf(const QString& code) const;
    int count() const { return int(m_items.size()); }
    const TMittInfo& at(int index) const { return m_items.at(std::size_t(index)); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<TMittInfo> m_items;
};

} // namespace corvelane
