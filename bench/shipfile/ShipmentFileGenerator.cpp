/*
 * Writes a semicolon-separated benchmark file: a heading of every field label, then carton lines,
 * each converted to Windows-1252 and ended by CR LF. Values wraps one Mersenne Twister seeded from
 * the generator's seed, so the same seed and line count give the same file on the same standard
 * library. write draws each shipment's cartons and quantities, fills the MASTER-level fields once
 * per shipment and repeats them on each of its carton lines, and draws every other field afresh
 * for each line.
 */
#include "bench/shipfile/ShipmentFileGenerator.h"

#include "intake/ShipmentFields.h"
#include "platform/text/Windows1252.h"

#include <QDate>
#include <QFile>
#include <QStringList>

#include <array>
#include <random>
#include <vector>

namespace corvelane::bench {

namespace {

const std::array<const char*, 24> kWords = {
    "Calzature", "Rossi",   "Bianchi",   "Milano", "Roma",     "Torino", "Napoli",  "Firenze",
    "Sneaker",   "Stivale", "Mocassino", "Pelle",  "Camoscio", "Nero",   "Marrone", "Blu",
    "Verde",     "Città",   "Negozio",   "Outlet", "Corso",    "Via",    "Piazza",  "Società"};

class Values {
public:
    explicit Values(std::uint32_t seed) : m_random(seed) {}

    // Both bounds are inclusive. Every call draws from the one shared engine, so each value
    // depends on the order of all earlier draws.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // Joins one to three pool words with spaces and, one time in four, appends a number from 1 to
    // 999. A positive limit cuts the result, e.g. "Roma Via 42" with limit 6 gives "Roma V"; zero
    // leaves it whole.
    QString words(int limit) {
        QString text;
        const int count = number(1, 3);
        for (int i = 0; i < count; ++i) {
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            text += QString::fromUtf8(kWords[size_t(number(0, int(kWords.size()) - 1))]);
        }
        if (number(0, 3) == 0)
            text += QLatin1Char(' ') + QString::number(number(1, 999));
        return limit > 0 ? text.left(limit) : text;
    }
    // The width only pads with zeros. With 6 digits, 4217 gives "C004217", but 12345678 keeps all
    // eight digits, which a positive limit may then cut.
    QString code(const char* prefix, int digits, int limit) {
        QString text = QString::fromLatin1(prefix) +
                       QStringLiteral("%1").arg(number(0, 99999999), digits, 10, QLatin1Char('0'));
        return limit > 0 ? text.left(limit) : text;
    }
    // The decimal separator is a comma: an integer part from 0 to high, then exactly decimals
    // random digits, e.g. decimals 2 and high 2500 can give "1834,07".
    QString decimal(int decimals, int high) {
        QString text = QString::number(number(0, high)) + QLatin1Char(',');
        for (int i = 0; i < decimals; ++i)
            text += QChar(u'0' + number(0, 9));
        return text;
    }
    // A day zero to sixty days after a fixed start, as dd/MM/yyyy. dateTime adds a zero-padded
    // time with the hour between 6 and 20.
    QString date() { return QDate(2024, 3, 1).addDays(number(0, 60)).toString(QStringLiteral("dd/MM/yyyy")); }
    QString dateTime() {
        return date() + QStringLiteral(" %1:%2:%3")
                            .arg(number(6, 20), 2, 10, QLatin1Char('0'))
                            .arg(number(0, 59), 2, 10, QLatin1Char('0'))
                            .arg(number(0, 59), 2, 10, QLatin1Char('0'));
    }

    // A plausible value of a field, by its meaning where it has one, otherwise by its kind.
    QString field(const ShipmentField& field) {
        // The listed positions get fixed or narrowly patterned values before the kind is
        // consulted, so these values take the place of the kind rule.
        switch (field.position) {
        case 14:
        case 130:
            return QStringLiteral("%1").arg(number(100, 98168), 5, 10, QLatin1Char('0'));
        case 16:
        case 133:
            return QStringLiteral("IT");
        case 17:
            return QStringLiteral("+39 02 %1").arg(number(1000000, 9999999));
        case 18:
            return QStringLiteral("ordini%1@calzature-rossi.it,logistica@calzature-rossi.it")
                .arg(number(1, 99));
        case 29:
            return number(0, 1) ? QStringLiteral("RS") : QStringLiteral("LS");
        case 35:
        case 132:
            return QStringLiteral("MI");
        case 53:
            return QStringLiteral("EUR");
        case 128:
            return QStringLiteral("01");
        }
        switch (field.kind) {
        case FieldKind::Text:
            // Short text fields get C codes, mid-length ones REF- codes, and longer or unlimited
            // ones get words. For example, limit 10 gives "C" plus at least six digits, cut to ten
            // characters.
            if (field.limit > 0 && field.limit <= 12)
                return code("C", 6, field.limit);
            if (field.limit > 0 && field.limit <= 30)
                return code("REF-", 8, field.limit);
            return words(field.limit);
        case FieldKind::Integer:
            return QString::number(number(1, 500));
        case FieldKind::Decimal:
            // For decimals the limit is the number of digits after the comma. Three-decimal fields
            // keep their integer part between 0 and 9.
            return decimal(field.limit, field.limit == 3 ? 9 : 2500);
        case FieldKind::Date:
            return date();
        case FieldKind::DateTime:
            return dateTime();
        case FieldKind::Flag:
            return number(0, 4) == 0 ? QStringLiteral("1") : QStringLiteral("0");
        }
        return QString();
    }

private:
    std::mt19937 m_random;
};

} // namespace

// Any existing file is truncated. Returns false when the file cannot be opened or a carton line
// fails to write; otherwise returns the result of the final flush.
bool ShipmentFileGenerator::write(const QString& path, qint64 lines) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    Values values(m_seed);
    const auto fields = ShipmentFields::all();

    QStringList heading;
    for (const ShipmentField& field : fields)
        heading << QString::fromUtf8(field.label);
    file.write(text::toWindows1252(heading.join(QLatin1Char(';'))) + "\r\n");

    // Indexed by position minus one and refilled at the start of every shipment.
    std::vector<QString> master(fields.size());
    QStringList line;
    qint64 written = 0;
    // Runs until exactly lines carton lines are written; zero or a negative count leaves only the
    // heading.
    for (int shipment = 1; written < lines; ++shipment) {
        const int cartons = int(std::min<qint64>(values.number(1, 20), lines - written));
        std::vector<int> quantities(static_cast<size_t>(cartons));
        int total = 0;
        for (int& q : quantities)
            total += (q = values.number(1, 24));
        for (const ShipmentField& field : fields)
            if (field.level == FieldLevel::Master)
                master[size_t(field.position - 1)] = values.field(field);
        // These overrides come after the random fill so that they replace its draws. Index 30 gets
        // the sum of this shipment's carton quantities.
        master[0] = QStringLiteral("F20240305-BENCH");
        master[2] = QString::number(100000 + shipment);
        master[30] = QString::number(total);
        master[33] = QStringLiteral("CD%1").arg(shipment);
        master[102] = QStringLiteral("SN-%1").arg(shipment, 8, 10, QLatin1Char('0'));
        // Position 9 gets ZK, the shipment padded to eight digits and the carton to three, so
        // shipment 7, carton 2 gives ZK00000007002. Position 10 gets that carton's quantity.
        for (int carton = 0; carton < cartons; ++carton) {
            line.clear();
            for (const ShipmentField& field : fields) {
                if (field.level == FieldLevel::Master)
                    line << master[size_t(field.position - 1)];
                else if (field.position == 9)
                    line << QStringLiteral("ZK%1%2")
                                .arg(shipment, 8, 10, QLatin1Char('0'))
                                .arg(carton + 1, 3, 10, QLatin1Char('0'));
                else if (field.position == 10)
                    line << QString::number(quantities[size_t(carton)]);
                else
                    line << values.field(field);
            }
            if (file.write(text::toWindows1252(line.join(QLatin1Char(';'))) + "\r\n") < 0)
                return false;
            ++written;
        }
    }
    return file.flush();
}

} // namespace corvelane::bench
