/*
 * Turns a finished outcome into display lines: a failure gives only its message, a clean run one
 * fixed line, otherwise the kept anomaly lines up to a limit.
 */
#include "export/ConversionOutcome.h"

namespace corvelane {

QStringList ConversionOutcome::listing(qsizetype maxLines) const {
    if (result == Result::Failed)
        return {message};
    if (anomalyCount == 0)
        return {QStringLiteral("Non sono state rilevate anomalie")};
    QStringList lines = anomalies.mid(0, maxLines);
    // With 25 anomalies and maxLines 10, ten lines show and a closing line counts the other 15 as
    // being in the anomaly file.
    if (anomalyCount > lines.size())
        lines << QStringLiteral("Altre %1 anomalie sono elencate nel file \"%2\"")
                     .arg(anomalyCount - lines.size())
                     .arg(anomalyFile);
    return lines;
}

QStringList ConversionOutcome::memoLines() const {
    return listing(kKeptAnomalies);
}

QString ConversionOutcome::failureText(qsizetype maxLines) const {
    return listing(maxLines).join(QLatin1Char('\r'));
}

} // namespace corvelane
