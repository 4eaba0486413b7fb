/*
 * Pins down the text form of numbers and the way back from text. Shortest forms must parse to the
 * very same double, whatever locale the process has set. Parsing accepts a text only as a whole,
 * and rounding to an integer gives a defined result even for values no long long can hold.
 */
#include "Platform/Base/NumberFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace vantrel;

TEST(NumberFormat, ShortestForms) {
    struct Case {
        double value;
        const char* text;
    };
    // Whole values keep a ".0". The exponent form begins at 1e16 and below 0.0001: 1e15 is written
    // out in full, while 0.00001 becomes 1e-05.
    const Case cases[] = {
        {3, "3.0"},
        {12, "12.0"},
        {20.25, "20.25"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {1e-06, "1e-06"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-1.5, "-1.5"},
        {1e16, "1e+16"},
        {1e15, "1000000000000000.0"},
        {123456.789, "123456.789"},
        {0, "0.0"},
        {1.0 / 3.0, "0.3333333333333333"},
        {2.5e-7, "2.5e-07"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatShortest(c.value), c.text) << c.text;
    // Widened to double, 0.1f is about 0.100000001490116, so "0.1" comes out only if the digits
    // are chosen for a float.
    EXPECT_EQ(formatShortest(0.1f), "0.1");
    EXPECT_EQ(formatShortest(1.0f), "1.0");
}

TEST(NumberFormat, IgnoresTheUserLocale) {
    // A locale with a decimal comma must not leak into any text we write.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::setlocale(LC_ALL, "C");
    EXPECT_EQ(formatShortest(20.25), "20.25");
    // The double nearest 1.005 lies slightly below it, hence 1.00 and not 1.01.
    EXPECT_EQ(formatFixed(1.005, 2), "1.00");
    EXPECT_EQ(formatFixed(2.5, 1), "2.5");
    EXPECT_EQ(parseDouble("20.25"), 20.25);
    // The locale belongs to the whole process, so later tests would inherit it.
    std::setlocale(LC_ALL, "C");
}

TEST(NumberFormat, ParsesWholeTextsOnly) {
    EXPECT_EQ(parseDouble("1e-06"), 1e-06);
    EXPECT_EQ(parseDouble("+2"), 2.0);
    EXPECT_FALSE(parseDouble(""));
    EXPECT_FALSE(parseDouble("2x"));
    EXPECT_FALSE(parseDouble(" 2"));
    EXPECT_EQ(parseInteger("42"), 42);
    EXPECT_FALSE(parseInteger("4.2"));
    // Every shortest text reads back as the same value.
    for (double v : {0.1, 1e-300, 123.456, 9.999e15, 1.7976931348623157e308})
        EXPECT_EQ(parseDouble(formatShortest(v)), v);
}

TEST(NumberFormat, RoundedWholeSaturates) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const long long most = std::numeric_limits<long long>::max(), least = std::numeric_limits<long long>::min();
    struct Case {
        double value;
        long long whole;
    };
    // Halves round away from zero, so -2.5 gives -3. 9223372036854775808.0 is 2^63, one more than
    // the largest long long, and saturates; its negative is exactly the smallest.
    for (const Case& c : {Case{42.4, 42}, Case{99.5, 100}, Case{0.4, 0}, Case{-2.5, -3}, Case{nan, 0}, Case{inf, most},
                          Case{-inf, least}, Case{1e300, most}, Case{-1e300, least}, Case{9223372036854775808.0, most},
                          Case{-9223372036854775808.0, least}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(roundedWhole(c.value), c.whole);
    }
}
