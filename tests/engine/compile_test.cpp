// Postfix conversion: the order of the elements that CompileExpression produces.
#include <gtest/gtest.h>

#include <optional>

#include "support.h"

TEST(Compile, PostfixOrder) {
    struct Case {
        const char* text;
        const char* postfix;
    };
    // clang-format off
    const Case cases[] = {
        {"", ""},
        {"2+3*4", "2 3 4 * +"},
        {"2*3+4", "2 3 * 4 +"},
        {"(2+3)*4", "2 3 + 4 *"},
        {"8/2/2", "8 2 / 2 /"},
        {"2pow3pow2", "2 3 pow 2 pow"},
        {"2*3!", "2 3 ! *"},
        {"3!!", "3 ! !"},
        {"sin(x)!", "x sin !"},
        {"~2*3", "2 ~ 3 *"},
        {"~1E3", "1 ~ 3 E"},
        {"2*1E3", "2 1 3 E *"},
        {"10mod3+1", "10 3 mod 1 +"},
        {"sinx", "x sin"},
        {"~sin(x)", "~ x sin"},
        {"sincos(x)", "sin x cos"},
        {"~(sin(x))", "x sin ~"},
        {"sin(cos(x))", "x cos sin"},
        {"2*~3", "2 3 ~ *"},
        {"1E~3", "1 3 ~ E"},
        {"~~5", "~ 5 ~"},
        {"(1+2", "1 2 + ("},
        {"1+2)", "1 2 + )"},
        {")", ")"},
        {")(", ") ("},             // the ")" at the bottom is popped by the arriving "("
        {"2(3", "2 3 ("},
        {"2(3)", "2 3"},
        {"((1))", "1"},
        {"x*x+y*y", "x x * y y * +"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Postfix(c.text), c.postfix);
    }
}

TEST(Compile, ConversionErrorLeavesTheDestinationAsItWas) {
    JExpress express;
    CompileExpression(express, "2+3");
    ExpectError<NumberConversionError>([&] { CompileExpression(express, "1.2.3"); },
                                       "'1.2.3' is not a valid floating point value");
    EXPECT_EQ(Describe(express.Elements()), "2 3 +");
    double value = 0;
    ASSERT_TRUE(EvaluateExpression(express, value, 1, 1));
    EXPECT_EQ(value, 5);
}

TEST(Compile, RecompilingReplacesAndCopiesAreIndependent) {
    std::optional<JExpress> first(std::in_place);
    CompileExpression(*first, "x+1");
    JExpress copy = *first;
    CompileExpression(*first, "x*10");
    double value = 0;
    ASSERT_TRUE(EvaluateExpression(*first, value, 2, 0));
    EXPECT_EQ(value, 20);
    // The copy runs what it was given, after the original has been recompiled and is gone.
    first.reset();
    ASSERT_TRUE(EvaluateExpression(copy, value, 2, 0));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(Describe(copy.Elements()), "x 1 +");
}
