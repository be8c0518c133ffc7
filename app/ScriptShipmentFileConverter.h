#pragma once

#include "intake/ShipmentFileConverter.h"

namespace corvelane {

class Interaction;

// The acquisition's conversion-script step done by the conversion engine: a silent run of
// FileConversion whose failure, or whose anomalies, the acquisition reports as
// "Impossibile convertire file " followed by the reason.
class ScriptShipmentFileConverter : public ShipmentFileConverter {
public:
    // `ui`, when given, shows the conversion's progress.
    explicit ScriptShipmentFileConverter(Interaction* ui = nullptr) : m_ui(ui) {}

    Outcome convert(const QString& script, const QString& origin, const QString& destination,
                    bool skipFirstLine) override;

private:
    Interaction* m_ui;
};

} // namespace corvelane
