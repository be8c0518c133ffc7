/*
 * Tests the fixed-point Decimal type, built from an integer count of units and a scale, so
 * Decimal(125, 1) is 12.5. The tests cover parsing with a chosen decimal separator, formatting
 * with or without a fixed number of decimals, rounding to an integer, comparing across scales and
 * simple arithmetic.
 */
#include "platform/Decimal.h"

#include <gtest/gtest.h>

using corvelane::Decimal;

TEST(Decimal, ParsesFormatsRoundsAndCompares) {
    EXPECT_EQ(Decimal::parse(u"12,5", QLatin1Char(',')), Decimal(125, 1));
    EXPECT_EQ(Decimal::parse(u"-0,005", QLatin1Char(',')), Decimal(-5, 3));
    // Rejected inputs: empty text, a separator with no digits, two separators, the wrong
    // separator, a trailing letter, and more digits than the value can hold.
    for (const char16_t* bad : {u"", u",", u"1,2,3", u"1.5", u"12a", u"99999999999999999999"})
        EXPECT_FALSE(Decimal::parse(bad, QLatin1Char(',')).has_value()) << QString::fromUtf16(bad).toStdString();

    EXPECT_EQ(Decimal(125, 1).toString(QLatin1Char(','), 2), QStringLiteral("12,50"));
    // With no decimal count, trailing zeros are dropped (1.200 is written "1.2") and '.' is the
    // separator.
    EXPECT_EQ(Decimal(1200, 3).toString(), QStringLiteral("1.2"));
    EXPECT_EQ(Decimal(-5, 3).toString(QLatin1Char(','), 3), QStringLiteral("-0,005"));
    EXPECT_EQ(Decimal(7).toString(), QStringLiteral("7"));

    EXPECT_EQ(Decimal(25, 1).rounded(), 3);   // 2.5 -> 3
    EXPECT_EQ(Decimal(-25, 1).rounded(), -3); // halves away from zero
    EXPECT_EQ(Decimal(24, 1).rounded(), 2);

    EXPECT_EQ(Decimal(10, 1), Decimal(1000, 3));
    EXPECT_LT(Decimal(999, 3), Decimal(1));
    // The sum takes the finer scale: 1.5 + 0.25 = 1.75, that is 175 at scale 2.
    EXPECT_EQ(Decimal(15, 1) + Decimal(25, 2), Decimal(175, 2));
    EXPECT_EQ(Decimal(15, 1) * 3, Decimal(45, 1));
}
