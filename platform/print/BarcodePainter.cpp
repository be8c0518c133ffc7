/*
 * Turns a text value into barcode bars with the zint library and paints them scaled into a
 * rectangle. The constructor encodes the value as UTF-8, renders zint's vector output once, and
 * keeps only the foreground rectangles with the symbol's overall size. The zint symbol is freed
 * when the constructor ends, even when it throws. paint() maps the stored bars onto any area,
 * stretching linear codes and keeping two-dimensional codes square and centred.
 */
#include "platform/print/BarcodePainter.h"

#include "platform/print/PrintError.h"

#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <memory>

namespace corvelane::print {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// Unknown enum values fall back to Code 128.
int zintSymbology(Symbology symbology) {
    switch (symbology) {
    case Symbology::Code128:
        return BARCODE_CODE128;
    case Symbology::Code39:
        return BARCODE_CODE39;
    case Symbology::Ean13:
        return BARCODE_EANX;
    case Symbology::QrCode:
        return BARCODE_QRCODE;
    case Symbology::DataMatrix:
        return BARCODE_DATAMATRIX;
    }
    return BARCODE_CODE128;
}

} // namespace

EncodedBarcode::EncodedBarcode(Symbology symbology, const QString& value)
    : m_matrix(symbology == Symbology::QrCode || symbology == Symbology::DataMatrix) {
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        throw PrintError(QStringLiteral("Memoria insufficiente per il codice a barre"));
    symbol->symbology = zintSymbology(symbology);
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0; // the human-readable line is drawn with the label's own font
    const QByteArray data = value.toUtf8();
    int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                 int(data.size()));
    // Encoding warnings are below ZINT_ERROR, so they still let the vector be built; an error at
    // either step throws with zint's message.
    if (status < ZINT_ERROR)
        status = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (status >= ZINT_ERROR)
        throw PrintError(QStringLiteral("il valore \"%1\" non si può codificare in %2: %3")
                             .arg(value, symbologyName(symbology), QString::fromLatin1(symbol->errtxt)));
    // Sizes are in zint's vector units; paint() uses them only as ratios against the bars.
    m_width = symbol->vector->width;
    m_height = symbol->vector->height;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7) // the foreground (or black) only; white is the page
            m_bars.emplace_back(r->x, r->y, r->width, r->height);
}

void EncodedBarcode::paint(QPainter& painter, const QRectF& area) const {
    if (m_width <= 0 || m_height <= 0)
        return;
    double sx = area.width() / m_width;
    double sy = area.height() / m_height;
    QPointF origin = area.topLeft();
    if (m_matrix) {
        // Example: a 21×21 QR symbol in a 210×100 area gets scale 100/21 on both axes, so it is
        // 100 wide and moves 55 right to sit centred.
        sx = sy = std::min(sx, sy);
        origin += QPointF((area.width() - m_width * sx) / 2, (area.height() - m_height * sy) / 2);
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& bar : m_bars)
        painter.drawRect(QRectF(origin.x() + bar.x() * sx, origin.y() + bar.y() * sy, bar.width() * sx,
                                bar.height() * sy));
    painter.restore();
}

} // namespace corvelane::print
