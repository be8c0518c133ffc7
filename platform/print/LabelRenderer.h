#pragma once

#include "platform/print/LabelLayout.h"

#include <QString>

#include <functional>

class QPainter;
class QPaintDevice;

namespace corvelane::print {

// Draws labels of one layout on the pages of a paint device whose page is the label.
class LabelRenderer {
public:
    // Raises PrintError when the layout's font is not installed.
    LabelRenderer(const LabelLayout& layout, QPaintDevice& device);

    // One label; `valueOf(name)` gives the value of each placeholder. Raises PrintError
    // (without the file's name) when a barcode value cannot be encoded.
    void draw(QPainter& painter, const std::function<QString(const QString&)>& valueOf) const;

private:
    double px(double mm) const;
    QRectF pixels(const QRectF& mm) const;
    void drawText(QPainter& painter, const QRectF& box, const QString& text, double size, double minSize,
                  bool bold, LabelAlignment alignment) const;

    const LabelLayout& m_layout;
    QPaintDevice& m_device;
};

} // namespace corvelane::print
