#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace corvelane {

// A fixed-point number: units / 10^scale. NUMERIC and DECIMAL columns travel as this type,
// never as double, so that amounts and pallet measures compare exactly.
struct Decimal {
    std::int64_t units = 0;
    int scale = 0;

    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t u, int s = 0) : units(u), scale(s) {}

    // The same value with another scale; halves are rounded away from zero.
    Decimal rescaled(int newScale) const;
    double toDouble() const;
    // Rounded to the nearest integer, halves away from zero.
    std::int64_t rounded() const;
    bool isZero() const { return units == 0; }

    // Plain text with the given decimal separator and exactly `decimals` digits after it
    // (-1: as many as the scale has, trailing zeros dropped, no separator for integers).
    QString toString(QChar separator = QLatin1Char('.'), int decimals = -1) const;

    // Reads an optional sign, digits and at most one decimal separator. No thousands
    // separators, no exponent. Fails on anything else or on overflow.
    static std::optional<Decimal> parse(QStringView text, QChar separator = QLatin1Char('.'));
    static Decimal fromDouble(double value, int scale);

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, std::int64_t factor);
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }
};

} // namespace corvelane
