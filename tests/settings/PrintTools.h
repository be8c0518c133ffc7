#pragma once

#include <QString>
#include <QStringList>

namespace corvelane::test {

// PDFs read back by their own tools (poppler-utils, zbar-tools).
struct PdfTools {
    static int pages(const QString& pdf);
    // The text of one page (1-based), as pdftotext reads it.
    static QString pageText(const QString& pdf, int page);
    // The barcodes zbarimg finds on one page rendered at 300 dpi.
    static QStringList pageBarcodes(const QString& pdf, int page);
    // pdffonts' table of the fonts, one line per font.
    static QString fonts(const QString& pdf);
    // "WIDTH x HEIGHT" in points, as pdfinfo gives the page size.
    static QString pageSize(const QString& pdf);
};

} // namespace corvelane::test
