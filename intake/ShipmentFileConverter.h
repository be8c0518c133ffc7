#pragma once

#include <QString>

namespace corvelane {

// Rewrites a file into the shipment file layout with a conversion script (a ".conf" file of
// the conversion engine). The acquisition calls it when the global parameter
// CorvelaneConfConvCSV names a script; the engine itself lives with the other conversions.
class ShipmentFileConverter {
public:
    struct Outcome {
        enum class Status {
            Ok,        // the destination holds the converted file
            Anomalies, // converted, but some values did not fit the script: `anomalies` lists them
            Failed     // the conversion stopped: `message` says why
        };
        Status status = Status::Failed;
        QString message;
        QString anomalies; // one anomaly per line
    };

    virtual ~ShipmentFileConverter() = default;

    // Converts `origin` with `script` into `destination` (replaced), without the first line
    // of the origin when skipFirstLine is set. Never asks the user anything.
    virtual Outcome convert(const QString& script, const QString& origin, const QString& destination,
                            bool skipFirstLine) = 0;
};

} // namespace corvelane
