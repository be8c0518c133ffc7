#pragma once

#include <QString>
#include <QStringList>

namespace corvelane {

// How a conversion ended.
// - Ok: the destination is complete and every value passed its check.
// - Anomalies: the destination is complete, but some values were replaced (a number or a
//   date that did not pass its check, a ";" inside a fixed-length value); the lines say which.
// - Failed: the conversion could not be done (a missing file, a bad script, a script column
//   that the origin line does not have, a write error); message says why and no destination
//   file was written. Callers that need a clean file treat both Anomalies and Failed as failure.
struct ConversionOutcome {
    enum class Result { Ok, Anomalies, Failed };

    // Anomaly lines kept in memory (for the memo and the callers' messages); every line goes
    // to the anomaly file whatever their number.
    static constexpr qsizetype kKeptAnomalies = 10000;

    Result result = Result::Ok;
    QString message;           // Failed: why, in the words shown to the user
    QStringList anomalies;     // the first kKeptAnomalies anomaly lines
    qint64 anomalyCount = 0;   // all of them
    qint64 convertedLines = 0; // origin lines converted (a skipped heading not counted)
    QString anomalyFile;       // the anomaly file written, if any

    bool ok() const { return result == Result::Ok; }
    bool failed() const { return result == Result::Failed; }

    // What the anomaly list shows after the run: the anomaly lines (with a closing line when
    // some are only in the anomaly file), or the one line saying there are none.
    QStringList memoLines() const;
    // The text a silent caller shows after its own prefix: the message of a failure, or the
    // first `maxLines` anomaly lines ("\r" between lines, as the module's messages break them).
    QString failureText(qsizetype maxLines = 30) const;

private:
    QStringList listing(qsizetype maxLines) const;
};

} // namespace corvelane
