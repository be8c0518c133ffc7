#pragma once

#include <QString>

#include <cstdint>

namespace corvelane::bench {

// Writes realistic shipment files: one File Number, shipments of 1 to 20 cartons numbered by
// Shipment No, every one of the 134 fields filled with a value of its kind, the MASTER fields
// repeated on every carton of a shipment, Windows-1252, CR LF, a heading line first.
class ShipmentFileGenerator {
public:
    explicit ShipmentFileGenerator(std::uint32_t seed = 20240305) : m_seed(seed) {}

    // `lines` carton lines after the heading; false when the file cannot be written.
    bool write(const QString& path, qint64 lines) const;

private:
    std::uint32_t m_seed;
};

} // namespace corvelane::bench
