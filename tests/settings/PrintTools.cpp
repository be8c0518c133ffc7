/*
 * Answers questions about a PDF by running the command-line tools pdfinfo, pdftotext, pdftoppm,
 * zbarimg and pdffonts and reading what they print on standard output. Every query goes through
 * run, which waits up to a minute for the process and records a test failure, not an exception, if
 * the process times out or crashes. info then picks one "Key: value" line out of pdfinfo's
 * listing. Barcodes take two steps: the page is rendered to a PNG in a temporary folder, then
 * zbarimg decodes that image.
 */
#include "tests/settings/PrintTools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvelane::test {

namespace {

// Standard error is never read, so only stdout reaches the caller; after a timeout or crash the
// EXPECTs record the failure and whatever output has arrived, possibly none, is still returned.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString info(const QString& pdf, const QString& key) {
    // The pattern is anchored at a line start in multiline mode, so for key "Pages" the line
    // "Pages:          3" captures "3"; an absent key gives an empty capture.
    const QRegularExpression line(QLatin1Char('^') + key + QStringLiteral(":\\s*(.*)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).trimmed();
}

} // namespace

int PdfTools::pages(const QString& pdf) {
    // A missing Pages line gives 0, since toInt of an empty string is 0.
    return info(pdf, QStringLiteral("Pages")).toInt();
}

QString PdfTools::pageSize(const QString& pdf) {
    // Cutting at the first " pts" turns "595.276 x 841.89 pts (A4)" into "595.276 x 841.89".
    return info(pdf, QStringLiteral("Page size")).section(QStringLiteral(" pts"), 0, 0);
}

QString PdfTools::pageText(const QString& pdf, int page) {
    // -f and -l both set to `page` limit the extraction to that one page, and the final "-" sends
    // the text to stdout, where run captures it.
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}

QStringList PdfTools::pageBarcodes(const QString& pdf, int page) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // -singlefile drops the page-number suffix pdftoppm would add, so the image lands at exactly
    // prefix + ".png", the name zbarimg is given next.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    const QString decoded =
        run(QStringLiteral("zbarimg"),
            {QStringLiteral("--quiet"), QStringLiteral("--raw"), prefix + QStringLiteral(".png")});
    // --raw prints each decoded payload on a line of its own; SkipEmptyParts drops the empty piece
    // after the last newline, so a page without barcodes gives an empty list.
    return decoded.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString PdfTools::fonts(const QString& pdf) {
    return run(QStringLiteral("pdffonts"), {pdf});
}

} // namespace corvelane::test
