/*
 * Converts one text file through a conversion script. It checks the request, parses the script,
 * then streams the origin in 1 MiB pieces into a ConversionEngine. The engine writes converted
 * bytes to the destination and reported lines to an anomaly file beside the origin. Both outputs
 * are ReplacingFiles, committed only when the conversion succeeds and cancelled otherwise. The
 * anomaly file is created only when the first line is reported. With an Interaction, progress
 * follows the bytes read against the origin's size.
 */
#include "export/FileConversion.h"

#include "export/ConversionEngine.h"
#include "frame/ReplacingFile.h"
#include "frame/Interaction.h"
#include "platform/text/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace corvelane {

namespace {

// The origin is read in pieces of this size: memory stays the same whatever its length.
constexpr qint64 kReadSize = 1 << 20;

// Builds a Failed outcome carrying only the message.
ConversionOutcome failure(const QString& message) {
    ConversionOutcome outcome;
    outcome.result = ConversionOutcome::Result::Failed;
    outcome.message = message;
    return outcome;
}

// Example: "Impossibile leggere il file origine", "C:/a/b.csv" and an error text give the words,
// the native path in quotes, then "\r" and the error.
QString fileError(const QString& what, const QString& path, const QString& error) {
    return QStringLiteral("%1 \"%2\":\r%3").arg(what, QDir::toNativeSeparators(path), error);
}

// Shows the progress only when the percentage changes: each update repaints the screen.
class Progress {
public:
    // ui may be null, as run allows, and then every call does nothing.
    Progress(Interaction* ui, qint64 total) : m_ui(ui), m_total(total) {
        if (m_ui)
            m_ui->progress(0);
    }
    ~Progress() {
        if (m_ui)
            m_ui->progress(-1);
    }
    void at(qint64 done) {
        if (!m_ui || m_total <= 0)
            return;
        // Integer rounding to the nearest percent: with a total of 3, done 1 and 2 give 101/3 = 33
        // and 201/3 = 67.
        const int percent = int((done * 100 + m_total / 2) / m_total);
        if (percent != m_shown) {
            m_shown = percent;
            m_ui->progress(percent);
        }
    }

private:
    Interaction* m_ui;
    qint64 m_total;
    int m_shown = 0;
};

} // namespace

// Checks the origin, then an empty destination name, then the destination's folder, returning the
// first warning or an empty string when all pass.
QString FileConversion::precondition(const FileConversionRequest& request) {
    const QFileInfo origin(request.origin);
    if (request.origin.isEmpty() || !origin.isFile())
        return QStringLiteral("Attenzione: file origine inesistente");
    if (request.destination.trimmed().isEmpty())
        return QStringLiteral("Attenzione: si prega di specificare un file di destinazione");
    if (!QFileInfo(request.destination).absoluteDir().exists())
        return QStringLiteral("Attenzione: il percorso scelto per il file destinazione è inesistente");
    return {};
}

ConversionOutcome FileConversion::run(const FileConversionRequest& request, Interaction* ui) {
    const QString warning = precondition(request);
    if (!warning.isEmpty())
        return failure(warning);

    QFile scriptFile(request.script);
    if (!scriptFile.open(QIODevice::ReadOnly))
        return failure(fileError(QStringLiteral("Impossibile leggere lo script di conversione"),
                                 request.script, scriptFile.errorString()));
    const QByteArray scriptBytes = scriptFile.readAll();
    // readAll reports no failure itself, so the device error is checked after it.
    if (scriptFile.error() != QFileDevice::NoError)
        return failure(fileError(QStringLiteral("Impossibile leggere lo script di conversione"),
                                 request.script, scriptFile.errorString()));
    const ConversionScript script = ConversionScript::parse(scriptBytes);
    if (!script.valid())
        return failure(script.error());

    QFile origin(request.origin);
    // Unbuffered, since the loop already reads in kReadSize pieces.
    if (!origin.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failure(fileError(QStringLiteral("Impossibile leggere il file origine"), request.origin,
                                 origin.errorString()));
    ReplacingFile destination(request.destination);
    if (!destination.open())
        return failure(fileError(QStringLiteral("Impossibile scrivere il file destinazione"),
                                 request.destination, destination.errorString()));

    // The anomaly file goes in the origin's folder, named by anomalyFileName().
    const QString anomalyPath = QFileInfo(request.origin).absoluteDir().filePath(anomalyFileName());
    std::unique_ptr<ReplacingFile> anomalyFile;

    ConversionOptions options;
    options.skipFirstLine = request.skipFirstLine;
    options.insertHeader = request.insertHeader;
    options.replacement = text::toWindows1252(request.replacement);
    ConversionEngine engine(
        script, options,
        [&](QByteArrayView bytes, QString& error) {
            if (destination.write(bytes.data(), bytes.size()))
                return true;
            error = fileError(QStringLiteral("Impossibile scrivere il file destinazione"),
                              request.destination, destination.errorString());
            return false;
        },
        [&](const QString& line, QString& error) {
            // Opened on the first anomaly line only, so a conversion with no anomalies leaves no
            // anomaly file.
            if (!anomalyFile) {
                anomalyFile = std::make_unique<ReplacingFile>(anomalyPath);
                if (!anomalyFile->open()) {
                    error = fileError(QStringLiteral("Impossibile scrivere il file delle anomalie"),
                                      anomalyPath, anomalyFile->errorString());
                    return false;
                }
            }
            // Each anomaly line is written in Windows-1252 and ended by CR LF.
            const QByteArray bytes = text::toWindows1252(line) + "\r\n";
            if (anomalyFile->write(bytes.constData(), bytes.size()))
                return true;
            error = fileError(QStringLiteral("Impossibile scrivere il file delle anomalie"), anomalyPath,
                              anomalyFile->errorString());
            return false;
        });

    Progress progress(ui, origin.size());
    QByteArray buffer(kReadSize, Qt::Uninitialized);
    qint64 done = 0;
    bool converted = true;
    for (;;) {
        const qint64 read = origin.read(buffer.data(), kReadSize);
        // A read error cancels the destination and returns at once.
        if (read < 0) {
            destination.cancel();
            return failure(fileError(QStringLiteral("Impossibile leggere il file origine"), request.origin,
                                     origin.errorString()));
        }
        // Zero bytes read means the end of the origin.
        if (read == 0)
            break;
        if (!engine.feed(QByteArrayView(buffer.constData(), read))) {
            converted = false;
            break;
        }
        done += read;
        progress.at(done);
    }
    // finish is called only when every piece was fed without failure.
    if (converted)
        converted = engine.finish();

    ConversionOutcome outcome = engine.outcome();
    // On failure the engine's own outcome is returned and no output file is committed.
    if (!converted) {
        destination.cancel();
        if (anomalyFile)
            anomalyFile->cancel();
        return outcome;
    }
    if (anomalyFile) {
        // The anomaly file is committed before the destination, so a failure there leaves the
        // destination uncommitted.
        if (!anomalyFile->commit()) {
            destination.cancel();
            return failure(fileError(QStringLiteral("Impossibile scrivere il file delle anomalie"),
                                     anomalyPath, anomalyFile->errorString()));
        }
        // On success the outcome names the anomaly file for the caller.
        outcome.anomalyFile = anomalyPath;
    }
    if (!destination.commit())
        return failure(fileError(QStringLiteral("Impossibile scrivere il file destinazione"),
                                 request.destination, destination.errorString()));
    return outcome;
}

} // namespace corvelane
