#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvelane::print {

// A piece of text with "{Name}" placeholders that name job variables or constants; "{{"
// and "}}" stand for the braces themselves.
class LabelTemplate {
public:
    LabelTemplate() = default;
    // Raises PrintError (mentioning `where`) for an unclosed or empty placeholder.
    static LabelTemplate parse(const QString& text, const QString& where);

    QStringList names() const;
    template <class Lookup> QString expand(const Lookup& valueOf) const {
        QString result;
        for (const Part& part : m_parts)
            result += part.placeholder ? valueOf(part.text) : part.text;
        return result;
    }

private:
    struct Part {
        bool placeholder = false;
        QString text;
    };
    std::vector<Part> m_parts;
};

enum class LabelAlignment { Left, Center, Right };
enum class Symbology { Code128, Code39, Ean13, QrCode, DataMatrix };

// One drawn element of a label. Boxes and coordinates are in millimetres from the top left
// corner of the label; font sizes in points.
struct LabelItem {
    enum class Kind { Text, Barcode, Line, Box };
    Kind kind = Kind::Text;
    QRectF box;                            // text, barcode, box
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // line
    double thickness = 0.3;                // line, box (mm)
    double fontSize = 10;                  // text, and the barcode's human-readable line
    double minFontSize = 6;                // a text that does not fit shrinks down to this size
    bool bold = false;
    LabelAlignment alignment = LabelAlignment::Left;
    Symbology symbology = Symbology::Code128;
    bool humanReadable = true; // barcode: its text under the bars
    LabelTemplate content;     // text: the text; barcode: the data
};

// A label layout (".LBL"): a small JSON document, see the README. Reading checks it whole,
// so that a bad layout is reported before any page is drawn.
struct LabelLayout {
    static constexpr int kFormatVersion = 1;

    QString path;
    double widthMm = 0;
    double heightMm = 0;
    QString fontFamily;
    std::vector<LabelItem> items;

    // Raises PrintError naming the file and the problem.
    static LabelLayout load(const QString& path);
    static LabelLayout parse(const QByteArray& json, const QString& path);

    // Every placeholder must name one of `known`; raises PrintError otherwise.
    void checkPlaceholders(const QStringList& known) const;
};

QString symbologyName(Symbology symbology);

} // namespace corvelane::print
