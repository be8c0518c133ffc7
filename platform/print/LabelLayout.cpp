/*
 * Reads a label layout from JSON into a LabelLayout and checks every key, type and range before
 * anything is drawn. Each helper reports a problem by throwing a local LayoutProblem whose text
 * gives the position, such as "elemento 2 (text): ...". parse catches that and any nlohmann::json
 * exception, then rethrows them as PrintError with the file's path in front. load only opens the
 * file and passes its bytes to parse. Text and barcode contents become LabelTemplate parts, and
 * checkPlaceholders later matches their names against the names a job supplies.
 */
#include "platform/print/LabelLayout.h"

#include "platform/print/PrintError.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <initializer_list>

namespace corvelane::print {

using nlohmann::json;

namespace {

// A problem of the layout, completed with the file's name where it is caught.
struct LayoutProblem {
    // Holds the message without the file name; parse adds the path through layoutError when it
    // converts this into a PrintError.
    QString text;
};

// Being [[noreturn]] lets alignment and symbology end on a call to this with no return statement
// after it.
[[noreturn]] void problem(const QString& text) {
    throw LayoutProblem{text};
}

QString qstr(const std::string& s) {
    return QString::fromStdString(s);
}

// A key of `object` that is not in `keys` raises at once, so a misspelled optional key such as
// "algin" fails instead of quietly falling back to its default. Every caller checks is_object
// first.
void allowKeys(const json& object, std::initializer_list<const char*> keys, const QString& where) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* key : keys)
            known = known || it.key() == key;
        if (!known)
            problem(QStringLiteral("%1: chiave \"%2\" sconosciuta").arg(where, qstr(it.key())));
    }
}

// Returns a reference into `object`, so the result lives only as long as the document. A missing
// key raises with `where` as the position.
const json& member(const json& object, const char* key, const QString& where) {
    const auto it = object.find(key);
    if (it == object.end())
        problem(QStringLiteral("%1: manca \"%2\"").arg(where, QLatin1String(key)));
    return *it;
}

// is_number accepts both integers and floats, so 3 and 3.0 both read as 3.0. Strings, booleans and
// null are refused.
double number(const json& value, const QString& what) {
    if (!value.is_number())
        problem(QStringLiteral("%1 deve essere un numero").arg(what));
    return value.get<double>();
}

// The test is written as !(n > 0) so that zero, negative values and anything that fails the
// comparison, NaN included, are all refused.
double positive(const json& value, const QString& what) {
    const double n = number(value, what);
    if (!(n > 0))
        problem(QStringLiteral("%1 deve essere maggiore di 0").arg(what));
    return n;
}

double notNegative(const json& value, const QString& what) {
    const double n = number(value, what);
    if (n < 0)
        problem(QStringLiteral("%1 non può essere negativo").arg(what));
    return n;
}

// An absent key gives `fallback` without checking it. A present key, even an explicit null, must
// hold a positive number.
double optionalPositive(const json& object, const char* key, double fallback, const QString& where) {
    const auto it = object.find(key);
    return it == object.end() ? fallback
                              : positive(*it, QStringLiteral("%1: \"%2\"").arg(where, QLatin1String(key)));
}

// Only a JSON boolean is accepted, so 1, 0 or "true" raise instead of being converted.
bool optionalFlag(const json& object, const char* key, bool fallback, const QString& where) {
    const auto it = object.find(key);
    if (it == object.end())
        return fallback;
    if (!it->is_boolean())
        problem(QStringLiteral("%1: \"%2\" deve essere true o false").arg(where, QLatin1String(key)));
    return it->get<bool>();
}

QString text(const json& value, const QString& what) {
    if (!value.is_string())
        problem(QStringLiteral("%1 deve essere un testo").arg(what));
    return qstr(value.get<std::string>());
}

// [x, y, width, height]
QRectF box(const json& object, const QString& where) {
    // For example, "box": [2, 3, 40, 10] gives a rectangle at 2 mm, 3 mm that is 40 mm by 10 mm.
    // The origin may be 0 but the width and height must be above 0.
    const json& value = member(object, "box", where);
    const QString what = where + QStringLiteral(": \"box\"");
    if (!value.is_array() || value.size() != 4)
        problem(what + QStringLiteral(" deve essere [x, y, larghezza, altezza]"));
    return QRectF(notNegative(value[0], what + QStringLiteral(" x")),
                  notNegative(value[1], what + QStringLiteral(" y")),
                  positive(value[2], what + QStringLiteral(" larghezza")),
                  positive(value[3], what + QStringLiteral(" altezza")));
}

// Reads a two-element [x, y] array under `key`. Both coordinates may be 0 but not negative.
QPointF point(const json& object, const char* key, const QString& where) {
    const json& value = member(object, key, where);
    const QString what = QStringLiteral("%1: \"%2\"").arg(where, QLatin1String(key));
    if (!value.is_array() || value.size() != 2)
        problem(what + QStringLiteral(" deve essere [x, y]"));
    return QPointF(notNegative(value[0], what + QStringLiteral(" x")),
                   notNegative(value[1], what + QStringLiteral(" y")));
}

// An absent "align" means Left. The value must match "left", "center" or "right" exactly, in lower
// case.
LabelAlignment alignment(const json& object, const QString& where) {
    const auto it = object.find("align");
    if (it == object.end())
        return LabelAlignment::Left;
    const QString value = text(*it, where + QStringLiteral(": \"align\""));
    if (value == QLatin1String("left"))
        return LabelAlignment::Left;
    if (value == QLatin1String("center"))
        return LabelAlignment::Center;
    if (value == QLatin1String("right"))
        return LabelAlignment::Right;
    problem(QStringLiteral("%1: allineamento \"%2\" sconosciuto (left, center, right)").arg(where, value));
}

// Names are compared against symbologyName, so the accepted spellings are exactly the ones that
// function returns for the five listed values.
Symbology symbology(const QString& name, const QString& where) {
    for (Symbology s :
         {Symbology::Code128, Symbology::Code39, Symbology::Ean13, Symbology::QrCode, Symbology::DataMatrix})
        if (symbologyName(s) == name)
            return s;
    problem(QStringLiteral("%1: simbologia \"%2\" sconosciuta (code128, code39, ean13, qrcode, datamatrix)")
                .arg(where, name));
}

// `where` is 1-based, so index 2 reports as "elemento 3". It gains " (type)" once the type is
// read, so every later message names both the item and its kind. An unknown type is reported
// without the type suffix.
LabelItem readItem(const json& object, int index) {
    QString where = QStringLiteral("elemento %1").arg(index + 1);
    if (!object.is_object())
        problem(where + QStringLiteral(" deve essere un oggetto"));
    LabelItem item;
    const QString type = text(member(object, "type", where), where + QStringLiteral(": \"type\""));
    where += QStringLiteral(" (%1)").arg(type);
    if (type == QLatin1String("text")) {
        allowKeys(object, {"type", "box", "text", "size", "minSize", "bold", "align"}, where);
        item.kind = LabelItem::Kind::Text;
        item.box = box(object, where);
        item.fontSize = optionalPositive(object, "size", 10, where);
        // minSize defaults to the smaller of 6 and size, so a size of 4 gives a minimum of 4 and
        // the default can never exceed the size. Only an explicit minSize can trip the check
        // below.
        item.minFontSize = optionalPositive(object, "minSize", std::min(6.0, item.fontSize), where);
        if (item.minFontSize > item.fontSize)
            problem(where + QStringLiteral(": \"minSize\" supera \"size\""));
        item.bold = optionalFlag(object, "bold", false, where);
        item.alignment = alignment(object, where);
        item.content = LabelTemplate::parse(
            text(member(object, "text", where), where + QStringLiteral(": \"text\"")), where);
    } else if (type == QLatin1String("barcode")) {
        allowKeys(object, {"type", "box", "symbology", "data", "humanReadable", "size"}, where);
        item.kind = LabelItem::Kind::Barcode;
        item.box = box(object, where);
        item.symbology = symbology(
            text(member(object, "symbology", where), where + QStringLiteral(": \"symbology\"")), where);
        item.humanReadable = optionalFlag(object, "humanReadable", true, where);
        item.fontSize = optionalPositive(object, "size", 8, where);
        // For a barcode the shrink floor of the human-readable line is not configurable: with the
        // default size 8 it is 4, and with size 3 it is 3.
        item.minFontSize = std::min(4.0, item.fontSize);
        item.alignment = LabelAlignment::Center;
        item.content = LabelTemplate::parse(
            text(member(object, "data", where), where + QStringLiteral(": \"data\"")), where);
    } else if (type == QLatin1String("line")) {
        allowKeys(object, {"type", "from", "to", "thickness"}, where);
        item.kind = LabelItem::Kind::Line;
        // A line has no box, so item.box stays an empty QRectF. Only the four coordinates and the
        // thickness matter for it.
        const QPointF from = point(object, "from", where), to = point(object, "to", where);
        item.x1 = from.x(), item.y1 = from.y(), item.x2 = to.x(), item.y2 = to.y();
        item.thickness = optionalPositive(object, "thickness", 0.3, where);
    } else if (type == QLatin1String("box")) {
        allowKeys(object, {"type", "box", "thickness"}, where);
        item.kind = LabelItem::Kind::Box;
        item.box = box(object, where);
        item.thickness = optionalPositive(object, "thickness", 0.3, where);
    } else {
        problem(QStringLiteral("elemento %1: tipo \"%2\" sconosciuto (text, barcode, line, box)")
                    .arg(index + 1)
                    .arg(type));
    }
    return item;
}

// Every PrintError about a layout's content goes through here, so messages always start with the
// path in quotes.
QString layoutError(const QString& path, const QString& text) {
    return QStringLiteral("Layout \"%1\" non valido: %2").arg(path, text);
}

} // namespace

// The return after the switch is reached only for a value outside the five enumerators.
QString symbologyName(Symbology symbology) {
    switch (symbology) {
    case Symbology::Code128:
        return QStringLiteral("code128");
    case Symbology::Code39:
        return QStringLiteral("code39");
    case Symbology::Ean13:
        return QStringLiteral("ean13");
    case Symbology::QrCode:
        return QStringLiteral("qrcode");
    case Symbology::DataMatrix:
        return QStringLiteral("datamatrix");
    }
    return {};
}

// Scans once, character by character. "{{" and "}}" add a single brace to the pending literal, and
// a lone "{" opens a placeholder that runs to the next "}". Adjacent literal text is merged into
// one part. For example, "Lotto {{ {Codice} }}" gives the literal "Lotto { ", the placeholder
// "Codice" and the literal " }". An empty source gives no parts, so expand returns an empty
// string.
LabelTemplate LabelTemplate::parse(const QString& source, const QString& where) {
    LabelTemplate result;
    QString literal;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == QLatin1Char('{') && i + 1 < source.size() && source[i + 1] == QLatin1Char('{')) {
            literal += c;
            ++i;
        } else if (c == QLatin1Char('}') && i + 1 < source.size() && source[i + 1] == QLatin1Char('}')) {
            literal += c;
            ++i;
        } else if (c == QLatin1Char('{')) {
            // The name ends at the first "}" after the opening brace. If there is none anywhere
            // later, the template is refused.
            const qsizetype end = source.indexOf(QLatin1Char('}'), i + 1);
            if (end < 0)
                problem(QStringLiteral("%1: \"{\" senza \"}\" in \"%2\"").arg(where, source));
            // The name is trimmed, so "{ Codice }" names "Codice". Only whitespace inside the
            // braces counts as empty.
            const QString name = source.mid(i + 1, end - i - 1).trimmed();
            if (name.isEmpty())
                problem(QStringLiteral("%1: segnaposto vuoto in \"%2\"").arg(where, source));
            if (!literal.isEmpty())
                result.m_parts.push_back({false, literal});
            literal.clear();
            result.m_parts.push_back({true, name});
            // Moves to the closing brace; the loop's ++i then continues after it.
            i = end;
        } else if (c == QLatin1Char('}')) {
            // A single "}" that is neither doubled nor closing a placeholder is an error rather
            // than literal text.
            problem(QStringLiteral("%1: \"}\" senza \"{\" in \"%2\"").arg(where, source));
        } else {
            literal += c;
        }
    }
    if (!literal.isEmpty())
        result.m_parts.push_back({false, literal});
    return result;
}

// Lists placeholder names in template order, with duplicates kept.
QStringList LabelTemplate::names() const {
    QStringList names;
    for (const Part& part : m_parts)
        if (part.placeholder)
            names << part.text;
    return names;
}

// The exists check comes first so that a missing file gets its own "non trovato" message instead
// of the generic open error.
LabelLayout LabelLayout::load(const QString& path) {
    QFile file(path);
    if (!file.exists())
        throw PrintError(QStringLiteral("Layout \"%1\" non trovato").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw PrintError(
            QStringLiteral("Impossibile leggere il layout \"%1\": %2").arg(path, file.errorString()));
    return parse(file.readAll(), path);
}

// The inner try turns a JSON syntax error into a LayoutProblem with an Italian prefix. The outer
// handlers convert every LayoutProblem and any other library exception into a PrintError naming
// `path`.
LabelLayout LabelLayout::parse(const QByteArray& source, const QString& path) {
    LabelLayout layout;
    layout.path = path;
    try {
        json document;
        try {
            document = json::parse(source.constData(), source.constData() + source.size());
        } catch (const json::parse_error& e) {
            problem(QStringLiteral("non è un documento JSON (%1)").arg(QString::fromUtf8(e.what())));
        }
        const QString top = QStringLiteral("documento");
        if (!document.is_object())
            problem(QStringLiteral("il documento deve essere un oggetto JSON"));
        allowKeys(document, {"format", "version", "page", "font", "items"}, top);
        const json& version = member(document, "version", top);
        // The version must be a JSON integer equal to kFormatVersion; 1.0 is refused because it is
        // stored as a float.
        if (!version.is_number_integer() || version.get<int>() != kFormatVersion)
            problem(QStringLiteral("versione del formato non gestita (attesa %1)").arg(kFormatVersion));
        const json& page = member(document, "page", top);
        if (!page.is_object())
            problem(QStringLiteral("\"page\" deve essere un oggetto"));
        allowKeys(page, {"width", "height"}, QStringLiteral("page"));
        layout.widthMm =
            positive(member(page, "width", QStringLiteral("page")), QStringLiteral("\"page\": \"width\""));
        layout.heightMm =
            positive(member(page, "height", QStringLiteral("page")), QStringLiteral("\"page\": \"height\""));
        // "font" is optional. The default family is the one LabelRenderer registers from the
        // DejaVu font files.
        const auto font = document.find("font");
        layout.fontFamily =
            font == document.end() ? QStringLiteral("DejaVu Sans") : text(*font, QStringLiteral("\"font\""));
        const json& items = member(document, "items", top);
        if (!items.is_array())
            problem(QStringLiteral("\"items\" deve essere un elenco"));
        // An empty "items" array is accepted and yields a label with nothing on it. Items keep
        // their file order, which is also the drawing order.
        for (size_t i = 0; i < items.size(); ++i)
            layout.items.push_back(readItem(items[i], int(i)));
    } catch (const LayoutProblem& p) {
        throw PrintError(layoutError(path, p.text));
    } catch (const json::exception& e) {
        throw PrintError(layoutError(path, QString::fromUtf8(e.what())));
    }
    return layout;
}

// Items are checked in order and the first unknown name raises, numbered from 1 like readItem's
// messages. The match is case-sensitive.
void LabelLayout::checkPlaceholders(const QStringList& known) const {
    for (size_t i = 0; i < items.size(); ++i)
        for (const QString& name : items[i].content.names())
            if (!known.contains(name))
                throw PrintError(layoutError(
                    path,
                    QStringLiteral("elemento %1: \"{%2}\" non è una variabile né una costante della stampa")
                        .arg(i + 1)
                        .arg(name)));
}

} // namespace corvelane::print
