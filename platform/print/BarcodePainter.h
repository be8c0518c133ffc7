#pragma once

#include "platform/print/LabelLayout.h"

#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace corvelane::print {

// A barcode encoded by libzint, as the dark rectangles of its vector form, in the symbol's
// own units. Drawn as filled rectangles, so that a PDF carries it as vector bars.
class EncodedBarcode {
public:
    // Raises PrintError with the encoder's reason when the value cannot be encoded.
    EncodedBarcode(Symbology symbology, const QString& value);

    // Fills `area` with the bars (linear codes stretch to it; matrix codes keep square
    // modules and are centred).
    void paint(QPainter& painter, const QRectF& area) const;

private:
    bool m_matrix = false;
    double m_width = 0;
    double m_height = 0;
    std::vector<QRectF> m_bars;
};

} // namespace corvelane::print
