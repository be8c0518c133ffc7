/*
 * Runs one print job file: it reads the header, then either opens the named layout for editing or
 * exports labels into a PDF. run reads the header through PrintJobReader and turns every
 * PrintError into a Failed outcome. exportLabels loads the layout and checks its placeholders
 * against the job's variables and constants. It then draws one page per record with LabelRenderer
 * while the reader streams the records. The PDF goes through QSaveFile, so it replaces the target
 * only on commit, and an error inside the drawing loop cancels the write and rethrows.
 */
#include "platform/print/PrintServer.h"

#include "platform/print/LabelLayout.h"
#include "platform/print/LabelRenderer.h"
#include "platform/print/PrintError.h"
#include "platform/print/PrintJobReader.h"
#include "platform/print/PrintPaths.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QUrl>

namespace corvelane::print {

namespace {

// Points of the PDF's drawing grid per inch: fine enough for narrow bars.
constexpr int kResolution = 1200;

// Refused and Failed outcomes carry only a message for the user, with no output path and a label
// count of zero.
PrintOutcome refused(const QString& message) {
    return {PrintOutcome::Kind::Refused, message, {}, 0};
}
PrintOutcome failed(const QString& message) {
    return {PrintOutcome::Kind::Failed, message, {}, 0};
}

} // namespace

PrintServer::PrintServer()
    : m_open([](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }) {}

// EditaReport is handled before the Export checks, so an edit job needs no mode or output. A
// PrintError thrown while reading the job or exporting comes back as Failed with its message.
PrintOutcome PrintServer::run(const QString& jobFile) const {
    try {
        PrintJobReader job(jobFile);
        const PrintJobHeader& header = job.header();
        if (header.action == QLatin1String("EditaReport")) {
            const QString layout = localPrintPath(header.report);
            // A path that is missing or names a folder fails here, before the opener is asked.
            if (!QFileInfo(layout).isFile())
                return failed(QStringLiteral("Layout \"%1\" non trovato").arg(layout));
            if (!m_open(layout))
                return failed(
                    QStringLiteral("Impossibile aprire il layout \"%1\" con il suo editor").arg(layout));
            // A default outcome is Done, with no message, no output and zero labels.
            return {};
        }
        if (header.action != QLatin1String("Export"))
            return refused(QStringLiteral("Il server di stampa non gestisce l'azione \"%1\" (file \"%2\"): "
                                          "solo \"Export\" ed \"EditaReport\"")
                               .arg(header.action, jobFile));
        if (header.mode != QLatin1String("Etichetta"))
            return refused(
                QStringLiteral("Il server di stampa non gestisce la modalità \"%1\" (file \"%2\"): "
                               "solo \"Etichetta\"")
                    .arg(header.mode, jobFile));
        // An output name made only of blanks counts as no output.
        if (!header.hasOutput || header.outputName.trimmed().isEmpty())
            return refused(
                QStringLiteral("Il file di stampa \"%1\" non indica il file da generare").arg(jobFile));
        if (header.outputType != QLatin1String("PDF"))
            return refused(
                QStringLiteral("Il server di stampa non genera file \"%1\" (file \"%2\"): solo PDF")
                    .arg(header.outputType, jobFile));
        return exportLabels(job, jobFile);
    } catch (const PrintError& e) {
        return failed(e.message());
    }
}

PrintOutcome PrintServer::exportLabels(PrintJobReader& job, const QString& jobFile) const {
    const PrintJobHeader& header = job.header();
    // The layout is loaded and its placeholders are checked against variable names and constant
    // names together, before the output file is opened.
    const LabelLayout layout = LabelLayout::load(localPrintPath(header.report));
    QStringList known = header.variables;
    known += header.constants.keys();
    layout.checkPlaceholders(known);

    const QString output = localPrintPath(header.outputName);
    PrintJobRecord record;
    // The first record is read before the output is opened, so a job with no records creates no
    // PDF and leaves any existing file of that name alone.
    if (!job.next(record))
        return {PrintOutcome::Kind::Done, {}, {}, 0}; // no labels: no file

    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly))
        throw PrintError(
            QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(output, file.errorString()));
    int labels = 0;
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(kResolution);
        pdf.setCreator(QStringLiteral("Corvelane"));
        pdf.setTitle(header.title);
        // Each page takes the layout's size in millimetres exactly, upright and without margins,
        // so one page holds one label.
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(layout.widthMm, layout.heightMm),
                                                QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF()));
        const LabelRenderer renderer(layout, pdf);
        QPainter painter;
        if (!painter.begin(&pdf))
            throw PrintError(QStringLiteral("Impossibile scrivere il file \"%1\"").arg(output));
        try {
            do {
                // Every record after the first starts a new page, so the page count equals labels.
                if (labels > 0)
                    pdf.newPage();
                ++labels;
                // A record's variable wins over a constant of the same name, and a name found in
                // neither gives an empty string.
                const auto valueOf = [&](const QString& name) {
                    const auto variable = record.variables.constFind(name);
                    return variable != record.variables.cend() ? *variable : header.constants.value(name);
                };
                try {
                    renderer.draw(painter, valueOf);
                } catch (const PrintError& e) {
                    throw PrintError(QStringLiteral("File di stampa \"%1\", etichetta %2: %3")
                                         .arg(jobFile)
                                         .arg(labels)
                                         .arg(e.message()));
                }
            } while (job.next(record));
        } catch (...) {
            painter.end();
            file.cancelWriting();
            throw;
        }
        // The enclosing block ends the painter and destroys the writer before commit.
        painter.end();
    }
    if (!file.commit())
        throw PrintError(
            QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(output, file.errorString()));
    // The opener's result is not checked here: a PDF that cannot be shown still leaves the outcome
    // Done.
    if (header.showAtOnce)
        m_open(output);
    return {PrintOutcome::Kind::Done, {}, output, labels};
}

} // namespace corvelane::print
