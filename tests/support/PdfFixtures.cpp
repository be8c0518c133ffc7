/*
 * Builds PDF material for the merge tests. write paints one line of text onto a one-page PDF.
 * qpdfService returns a responder for LoopbackHttpPeer that merges two PDFs with libqpdf as a JSON
 * request directs. standInPdfill writes a shell script that logs its arguments and copies a file,
 * and recordedArguments reads that log back.
 */
#include "tests/support/PdfFixtures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>

#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <exception>

namespace corvelane::test {

void PdfFixtures::write(const QString& path, const QString& text) {
    QPdfWriter pdf(path);
    QPainter painter(&pdf);
    QFont font = painter.font();
    font.setPointSize(24);
    painter.setFont(font);
    // The text sits centred in the top quarter of the page; the page is finished when the painter
    // and the writer go out of scope.
    painter.drawText(QRect(0, 0, pdf.width(), pdf.height() / 4), Qt::AlignCenter, text);
}

QString PdfFixtures::qpdfProgram() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    // EXPECT rather than ASSERT: the failure is recorded but the empty path is still returned.
    EXPECT_FALSE(program.isEmpty()) << "qpdf is installed by scripts/install-deps";
    return program;
}

LoopbackHttpPeer::Responder PdfFixtures::qpdfService() {
    // The HTTP status is always 200. Any std::exception, whether from bad JSON, a missing key
    // thrown by at(), or qpdf itself, becomes Status "1" with the exception's text.
    return [](const LoopbackHttpPeer::Request& request) -> std::pair<int, QByteArray> {
        nlohmann::ordered_json answer;
        try {
            const nlohmann::json body = nlohmann::json::parse(request.body.toStdString());
            QPDF first, second, merged;
            first.processFile(body.at("FileInput1").get<std::string>().c_str());
            second.processFile(body.at("FileInput2").get<std::string>().c_str());
            // The output starts with no pages; addPage with false appends, so the pages of
            // FileInput1 come first, then those of FileInput2.
            merged.emptyPDF();
            QPDFPageDocumentHelper pages(merged);
            for (QPDF* input : {&first, &second})
                for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*input).getAllPages())
                    pages.addPage(page, false);
            QPDFWriter writer(merged, body.at("FileOutput").get<std::string>().c_str());
            writer.write();
            // ordered_json keeps Status before Messaggio in the dumped body.
            answer["Status"] = "0";
            answer["Messaggio"] = "";
        } catch (const std::exception& e) {
            answer["Status"] = "1";
            answer["Messaggio"] = e.what();
        }
        return {200, QByteArray::fromStdString(answer.dump())};
    };
}

QString PdfFixtures::standInPdfill(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("pdfill"));
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // The script puts each argument on its own line in arguments.txt in the script's own
    // directory, overwriting the file on each run, then runs cp with its second and fourth
    // arguments.
    script.write(
        "#!/bin/sh\n"
        "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done >\"$(dirname \"$0\")/arguments.txt\"\n"
        "exec cp \"$2\" \"$4\"\n");
    script.close();
    // Without the execute bits, running the script would fail.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

QStringList PdfFixtures::recordedArguments(const QString& folder) {
    QFile file(QDir(folder).filePath(QStringLiteral("arguments.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing log gives an empty list; SkipEmptyParts drops the part after the final newline,
    // and it also drops any argument that was empty.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace corvelane::test
