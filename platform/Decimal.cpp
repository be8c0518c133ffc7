/*
 * Decimal arithmetic on a 64-bit count of units at a decimal scale. Operands are brought to the
 * larger scale before adding, subtracting or comparing, so 1.5 (15, scale 1) plus 2 (2, scale 0)
 * gives 35 at scale 1. Widening and arithmetic throw std::overflow_error when 64 bits overflow,
 * while parse reports overflow by returning nullopt.
 */
#include "platform/Decimal.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace corvelane {

namespace {

// There is no overflow check: 10^18 is the largest power that fits, and a negative n gives 1.
std::int64_t pow10(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

std::int64_t checkedMul(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        throw std::overflow_error("decimal overflow");
    return r;
}

std::int64_t checkedAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        throw std::overflow_error("decimal overflow");
    return r;
}

// Both values brought to the larger scale.
std::pair<std::int64_t, std::int64_t> aligned(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.scale, b.scale);
    return {a.rescaled(s).units, b.rescaled(s).units};
}

} // namespace

Decimal Decimal::rescaled(int newScale) const {
    if (newScale == scale)
        return *this;
    if (newScale > scale)
        return Decimal(checkedMul(units, pow10(newScale - scale)), newScale);
    // Narrowing divides with truncation, then rounds halves away from zero. Example: 1.25 (125,
    // scale 2) to scale 1 gives q 12 and r 5; 2*5 >= 10, so 13. -1.25 gives -13.
    const std::int64_t divisor = pow10(scale - newScale);
    std::int64_t q = units / divisor;
    const std::int64_t r = units % divisor;
    if (2 * (r < 0 ? -r : r) >= divisor)
        q += units < 0 ? -1 : 1;
    return Decimal(q, newScale);
}

// Goes through double, so very large unit counts can lose precision.
double Decimal::toDouble() const { return double(units) / double(pow10(scale)); }

std::int64_t Decimal::rounded() const { return rescaled(0).units; }

QString Decimal::toString(QChar separator, int decimals) const {
    Decimal v = *this;
    if (decimals >= 0)
        v = rescaled(decimals);
    const bool negative = v.units < 0;
    // Work on the magnitude as unsigned so that the most negative value prints too.
    std::uint64_t magnitude = negative ? 0 - std::uint64_t(v.units) : std::uint64_t(v.units);
    QString digits = QString::number(magnitude);
    if (v.scale > 0) {
        if (digits.size() <= v.scale)
            digits = QString(v.scale - digits.size() + 1, QLatin1Char('0')) + digits;
        QString fraction = digits.right(v.scale);
        QString whole = digits.left(digits.size() - v.scale);
        if (decimals < 0) {
            while (fraction.endsWith(QLatin1Char('0')))
                fraction.chop(1);
        }
        digits = fraction.isEmpty() ? whole : whole + separator + fraction;
    }
    if (negative && digits != QLatin1String("0"))
        digits.prepend(QLatin1Char('-'));
    return digits;
}

std::optional<Decimal> Decimal::parse(QStringView text, QChar separator) {
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    std::int64_t units = 0;
    int scale = 0;
    bool seenSeparator = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only the first separator is skipped; a second one falls through to the digit test and
        // fails.
        if (c == separator && !seenSeparator) {
            seenSeparator = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        seenDigit = true;
        // Overflow of the accumulated units makes the parse fail instead of throwing.
        if (__builtin_mul_overflow(units, std::int64_t(10), &units) ||
            __builtin_add_overflow(units, std::int64_t(c.unicode() - '0'), &units))
            return std::nullopt;
        if (seenSeparator)
            ++scale;
        // More than 18 decimals fails, which keeps 10^scale within 64 bits for pow10.
        if (scale > 18)
            return std::nullopt;
    }
    if (!seenDigit)
        return std::nullopt;
    // Example: "-12.50" gives units -1250 at scale 2; a lone "-" or "." fails for lack of digits.
    return Decimal(negative ? -units : units, scale);
}

Decimal Decimal::fromDouble(double value, int scale) {
    const double scaled = std::round(value * double(pow10(scale)));
    // 9.2e18 is just under the 64-bit limit, so the cast below stays in range; NaN also fails this
    // test.
    if (!(std::fabs(scaled) < 9.2e18))
        throw std::overflow_error("decimal overflow");
    return Decimal(std::int64_t(scaled), scale);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    auto [x, y] = aligned(a, b);
    return Decimal(checkedAdd(x, y), std::max(a.scale, b.scale));
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    auto [x, y] = aligned(a, b);
    return Decimal(checkedAdd(x, -y), std::max(a.scale, b.scale));
}

Decimal operator*(const Decimal& a, std::int64_t factor) { return Decimal(checkedMul(a.units, factor), a.scale); }

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    auto [x, y] = aligned(a, b);
    return x <=> y;
}

} // namespace corvelane
