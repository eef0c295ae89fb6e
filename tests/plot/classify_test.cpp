// The equation's form: y = f(x), x = g(y) or neither, which decides how it is drawn.
#include <gtest/gtest.h>

#include <string_view>

#include "plot/Classify.h"

namespace {

TEST(ClassifyTest, SolvedWhenOneSideIsALoneLetterTheOtherSideLacks) {
    struct Case {
        std::string_view left;
        std::string_view right;
        EquationKind kind;
    };
    constexpr auto kExplicit = EquationKind::Explicit, kInverse = EquationKind::Inverse,
                   kImplicit = EquationKind::Implicit;
    // clang-format off
    const Case cases[] = {
        {"y", "sin(x)", kExplicit},
        {"x", "y*y", kInverse},
        {"2*x", "y", kExplicit},
        {"y*y", "x", kInverse},
        {"y", "x", kExplicit},
        {"x", "y", kInverse},
        {"y", "", kExplicit},          // every sample fails later, but the form is y = f(x)
        {"y", "exp(x)", kExplicit},
        {"x*x+y*y", "1", kImplicit},
        {"x", "exp(y)", kImplicit},   // "exp" contains the letter x
        {"exp(y)", "x", kImplicit},
        {"y", "y", kImplicit},
        {"x", "x", kImplicit},
        {"y", "x*y", kImplicit},
        {"sin(y)", "y", kImplicit},
        {"Y", "sin(x)", kImplicit},   // case-sensitive
        {" y", "sin(x)", kImplicit},  // no trimming
        {"y ", "sin(x)", kImplicit},
        {"", "", kImplicit},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.left << "\" = \"" << c.right << '"');
        EXPECT_EQ(ClassifyEquation(c.left, c.right), c.kind);
    }
}

}  // namespace
