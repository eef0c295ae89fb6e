// The result line's number format.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/engine.h"

// Each row pairs a double with the exact text expected from the default separator. Together the
// rows fix the rules: at most 15 significant digits, no trailing zeros, no sign on negative zero,
// and a switch to exponent form by magnitude. 123456789012345 stays plain while 1e15 becomes 1E15,
// and 0.0001 stays plain while 0.00001 becomes 1E-5.
TEST(NumberFormat, Cases) {
    struct Case {
        double value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
    const Case cases[] = {
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-2.5, "-2.5"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1e15, "1E15"},
        {123456789012345, "123456789012345"},
        {1234567890123456, "1.23456789012346E15"},
        {1000000000000005, "1.00000000000001E15"},  // half up from the exact value, not half even
        {999999999999999.9, "1E15"},                 // the carry moves the exponent
        {0.00099999999999999999, "0.001"},
        {3, "3"},
        {14, "14"},
        {2300, "2300"},
        {-0.0, "0"},
        {0.0, "0"},
        {inf, "INF"},
        {-inf, "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {1.6021892e-19, "1.6021892E-19"},
        {-6.022045e23, "-6.022045E23"},
        {5e-324, "4.94065645841247E-324"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {0.5, "0.5"},
        {100, "100"},
        {12.5, "12.5"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatNumber(c.value), c.text);
    }
}

// The separator replaces only the decimal point; digits, sign and exponent stay as they are, and
// no thousands grouping appears.
TEST(NumberFormat, DecimalSeparatorIsTheCallers) {
    EXPECT_EQ(FormatNumber(-2.5, ","), "-2,5");
    EXPECT_EQ(FormatNumber(1234567890123456, ","), "1,23456789012346E15");
    // This separator takes two bytes in UTF-8, so code that handles it as a single char would
    // break here.
    EXPECT_EQ(FormatNumber(0.001, "٫"), "0٫001");
}
