/*
 * Paints one LabelLayout onto a QPaintDevice by turning its millimetre coordinates into device
 * pixels with the device's logical DPI. The constructor registers the DejaVu font files once per
 * process and refuses a layout whose font family is missing. draw expands each item's template
 * through the caller's lookup and paints by kind. Text shrinks in half-point steps down to its
 * minimum size and is then cut to fit. The renderer keeps references to the layout and the device,
 * so both must outlive it.
 */
#include "platform/print/LabelRenderer.h"

#include "platform/print/BarcodePainter.h"
#include "platform/print/PrintError.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace corvelane::print {

namespace {

// The layouts' default font comes with the module's dependencies; it is registered by file
// so that labels look the same whatever the system's font configuration offers.
void registerDefaultFonts() {
    // The function-local static runs the lambda only on the first call, and C++ makes that
    // initialisation thread-safe. A font file that fails to load leaves its family unregistered,
    // which the constructor's hasFamily check reports unless the system already provides that
    // family.
    static const bool done = [] {
        for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        return true;
    }();
    (void)done;
}

Qt::Alignment horizontal(LabelAlignment alignment) {
    switch (alignment) {
    case LabelAlignment::Center:
        return Qt::AlignHCenter;
    case LabelAlignment::Right:
        return Qt::AlignRight;
    case LabelAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

constexpr double kShrinkStep = 0.5;

} // namespace

LabelRenderer::LabelRenderer(const LabelLayout& layout, QPaintDevice& device)
    : m_layout(layout), m_device(device) {
    registerDefaultFonts();
    if (!QFontDatabase::hasFamily(layout.fontFamily))
        throw PrintError(QStringLiteral("Layout \"%1\" non valido: il font \"%2\" non è installato")
                             .arg(layout.path, layout.fontFamily));
}

// There are 25.4 mm in an inch, so 10 mm on a 300 dpi device is 118.1 px. The X resolution is used
// for both axes.
double LabelRenderer::px(double mm) const {
    return mm * m_device.logicalDpiX() / 25.4;
}

QRectF LabelRenderer::pixels(const QRectF& mm) const {
    return QRectF(px(mm.x()), px(mm.y()), px(mm.width()), px(mm.height()));
}

void LabelRenderer::drawText(QPainter& painter, const QRectF& box, const QString& text, double size,
                             double minSize, bool bold, LabelAlignment alignment) const {
    if (text.isEmpty())
        return;
    QFont font(m_layout.fontFamily);
    font.setBold(bold);
    // Shrink until the line fits its box, down to the smallest size allowed...
    QString shown = text;
    // With size 10 and minSize 6 the loop tries 10, 9.5, ... down to 6. std::max makes the last
    // step land exactly on the minimum, so size 6.3 tries 6.3 and then 6.
    for (double points = size;; points = std::max(minSize, points - kShrinkStep)) {
        font.setPointSizeF(points);
        // Measuring against m_device gives sizes in device pixels, the same units as `box`.
        const QFontMetricsF metrics(font, &m_device);
        const bool fits = metrics.horizontalAdvance(shown) <= box.width() && metrics.height() <= box.height();
        if (fits)
            break;
        if (points <= minSize) {
            // ...then cut it at the box.
            while (!shown.isEmpty() && metrics.horizontalAdvance(shown) > box.width())
                shown.chop(1);
            break;
        }
    }
    painter.save();
    // The clip keeps glyphs that are too tall, or a very long first character, from spilling over
    // neighbouring items.
    painter.setClipRect(box);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(box, int(horizontal(alignment) | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    painter.restore();
}

void LabelRenderer::draw(QPainter& painter, const std::function<QString(const QString&)>& valueOf) const {
    for (const LabelItem& item : m_layout.items) {
        switch (item.kind) {
        case LabelItem::Kind::Text:
            drawText(painter, pixels(item.box), item.content.expand(valueOf), item.fontSize, item.minFontSize,
                     item.bold, item.alignment);
            break;
        case LabelItem::Kind::Barcode: {
            const QString value = item.content.expand(valueOf);
            // An empty value draws neither the bars nor the human-readable line.
            if (value.isEmpty())
                break; // nothing to encode, nothing drawn
            // The value is encoded before anything is drawn, so a value that cannot be encoded
            // leaves no partial drawing of this item.
            const EncodedBarcode barcode(item.symbology, value);
            QRectF area = pixels(item.box);
            if (item.humanReadable) {
                QFont font(m_layout.fontFamily);
                font.setPointSizeF(item.fontSize);
                // The text line takes its font's height but never more than half the box. The bars
                // get whatever height remains above it.
                const double lineHeight =
                    std::min(QFontMetricsF(font, &m_device).height(), area.height() / 2);
                const QRectF line(area.left(), area.bottom() - lineHeight, area.width(), lineHeight);
                area.setHeight(area.height() - lineHeight);
                drawText(painter, line, value, item.fontSize, item.minFontSize, false,
                         LabelAlignment::Center);
            }
            barcode.paint(painter, area);
            break;
        }
        case LabelItem::Kind::Line: {
            painter.save();
            QPen pen(Qt::black, px(item.thickness));
            // FlatCap stops the stroke exactly at the two end points; the default cap would extend
            // it by half the thickness.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(px(item.x1), px(item.y1)), QPointF(px(item.x2), px(item.y2)));
            painter.restore();
            break;
        }
        case LabelItem::Kind::Box: {
            painter.save();
            // The pen is centred on the rectangle's edges, so half the thickness falls outside
            // item.box.
            painter.setPen(QPen(Qt::black, px(item.thickness)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(pixels(item.box));
            painter.restore();
            break;
        }
        }
    }
}

} // namespace corvelane::print
