/*
 * Models the typed data of a print job. A definition list holds each field's name, type and size,
 * and each value is bound to a definition; any setter clears the value's null flag, and each type
 * has its own text format. The constants list creates a definition and its value together. The
 * header holds one value per variable and creates rows, each with one value per field definition.
 */
#include "settings/StQMXDati.h"

#include "frame/Formats.h"

#include <stdexcept>

namespace corvelane {

namespace {

// Accepts a name only if it is made of ASCII letters, digits, '_', '-' and '.', does not start
// with a digit, '-' or '.', and does not start with "xml" in any case. For example, "Qta_1"
// passes, while "1Qta", "XmlDati" and "Città" fail.
bool plainName(const QString& name) {
    if (name.isEmpty() || name.at(0).isDigit() || name.at(0) == QLatin1Char('-') ||
        name.at(0) == QLatin1Char('.'))
        return false;
    for (const QChar c : name) {
        const bool ascii = c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('_') ||
                                                  c == QLatin1Char('-') || c == QLatin1Char('.'));
        if (!ascii)
            return false;
    }
    return !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

// A number as the module writes it: up to 15 significant digits, the module's decimal
// separator, no thousands separator.
QString formatNumber(double value) {
    // Format 'g' with 15 digits switches to exponent form for very large or very small values:
    // 1e20 gives "1e+20", while 1234.5 gives "1234.5" before the point is replaced.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), Formats::decimalSeparator());
    return text;
}

} // namespace

// Small and ordinary integers share one name, float and BCD share one, and blob and memo share
// one. Every other type reads as ftString.
QString StQMXTipo::nome(std::uint8_t tipo) {
    switch (tipo) {
    case ftSmallint:
    case ftInteger:
        return QStringLiteral("ftInteger");
    case ftFloat:
    case ftBCD:
        return QStringLiteral("ftFloat");
    case ftDate:
        return QStringLiteral("ftDate");
    case ftTime:
        return QStringLiteral("ftTime");
    case ftDateTime:
        return QStringLiteral("ftDateTime");
    case ftBlob:
    case ftMemo:
        return QStringLiteral("ftBlob");
    default:
        return QStringLiteral("ftString");
    }
}

int TStQMXListaTipiDati::add(const QString& name, std::uint8_t type, std::int16_t size) {
    // Throws before anything is stored, and names are not checked for duplicates. Definitions are
    // held through unique_ptr, so their addresses stay fixed as the list grows while values keep
    // pointers to them.
    if (!plainName(name))
        throw std::invalid_argument("print job: not a plain name: " + name.toStdString());
    m_items.push_back(std::make_unique<TStQMXTipoDato>(TStQMXTipoDato{name, type, size}));
    return int(m_items.size()) - 1;
}

void TStQMXDato::setText(const QString& text) {
    const std::uint8_t type = m_definition->Tipo;
    // Blob and memo text is kept whole. Other types are cut to Dimensione characters, with a
    // negative size counting as 0: a size of 5 turns "Milano" into "Milan".
    m_text = (type == StQMXTipo::ftBlob || type == StQMXTipo::ftMemo)
                 ? text
                 : text.left(std::max<qsizetype>(0, m_definition->Dimensione));
    m_null = false;
}

void TStQMXDato::setInteger(qint64 value) {
    m_integer = value;
    m_null = false;
}

void TStQMXDato::setNumber(double value) {
    m_number = value;
    m_null = false;
}

void TStQMXDato::setDate(const QDate& value) {
    m_date = value;
    m_null = false;
}

void TStQMXDato::setTime(const QTime& value) {
    m_time = value;
    m_null = false;
}

void TStQMXDato::setDateTime(const QDateTime& value) {
    m_dateTime = value;
    m_null = false;
}

// A null value gives empty text. Numbers, dates and times get fixed formats, and only the text
// types come back with escaped set.
QString TStQMXDato::formatted(bool& escaped) const {
    escaped = false;
    if (m_null)
        return {};
    switch (m_definition->Tipo) {
    case StQMXTipo::ftSmallint:
    case StQMXTipo::ftInteger:
        return QString::number(m_integer);
    case StQMXTipo::ftFloat:
    case StQMXTipo::ftBCD:
        return formatNumber(m_number);
    case StQMXTipo::ftDate:
        return m_date.toString(QStringLiteral("dd/MM/yyyy"));
    case StQMXTipo::ftTime:
        return m_time.toString(QStringLiteral("HH:mm:ss"));
    case StQMXTipo::ftDateTime:
        return m_dateTime.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default:
        escaped = true;
        return m_text;
    }
}

TStQMXDato& TStQMXCostanti::add(const QString& name, std::uint8_t type, std::int16_t size) {
    const int index = m_values.add(name, type, size);
    return m_dato.emplace_back(m_values.at(index));
}

TStQMXRiga::TStQMXRiga(const TStQMXListaTipiDati& fields) {
    m_values.reserve(size_t(fields.count()));
    for (int i = 0; i < fields.count(); ++i)
        m_values.emplace_back(fields.at(i));
}

TStQMXTestata::TStQMXTestata(const TStQMXListaTipiDati& variables, const TStQMXListaTipiDati& fields)
    : m_fields(&fields) {
    m_values.reserve(size_t(variables.count()));
    for (int i = 0; i < variables.count(); ++i)
        m_values.emplace_back(variables.at(i));
}

TStQMXDato* TStQMXTestata::value(const QString& name) {
    for (TStQMXDato& v : m_values)
        if (v.definition().Nome == name)
            return &v;
    return nullptr;
}

TStQMXRiga& TStQMXTestata::addRow() {
    return m_righe.emplace_back(*m_fields);
}

} // namespace corvelane
