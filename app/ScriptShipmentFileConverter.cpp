/*
 * Adapts the conversion engine to the acquisition's converter interface. It packs the four
 * arguments into a FileConversionRequest, runs FileConversion with the optional interaction, and
 * maps the engine's three results onto Outcome statuses.
 */
#include "app/ScriptShipmentFileConverter.h"

#include "export/FileConversion.h"

namespace corvelane {

ShipmentFileConverter::Outcome ScriptShipmentFileConverter::convert(const QString& script,
                                                                    const QString& origin,
                                                                    const QString& destination,
                                                                    bool skipFirstLine) {
    FileConversionRequest request;
    request.script = script;
    request.origin = origin;
    request.destination = destination;
    request.skipFirstLine = skipFirstLine;
    const ConversionOutcome converted = FileConversion::run(request, m_ui);
    Outcome outcome;
    switch (converted.result) {
    // Ok carries no text.
    case ConversionOutcome::Result::Ok:
        outcome.status = Outcome::Status::Ok;
        break;
    case ConversionOutcome::Result::Anomalies:
        // A file with values the script had to replace is not acquired.
        outcome.status = Outcome::Status::Anomalies;
        // The engine's failure text lands in anomalies here but in message on failure, so callers
        // read a different field for each status.
        outcome.anomalies = converted.failureText();
        break;
    case ConversionOutcome::Result::Failed:
        outcome.status = Outcome::Status::Failed;
        outcome.message = converted.failureText();
        break;
    }
    return outcome;
}

} // namespace corvelane
