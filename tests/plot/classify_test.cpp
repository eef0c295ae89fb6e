// The choice between the explicit drawer and the implicit scan.
#include <gtest/gtest.h>

#include <string_view>

#include "plot/Classify.h"

namespace {

TEST(ClassifyTest, ExplicitWhenOneSideIsALoneLetterTheOtherSideLacks) {
    struct Case {
        std::string_view left;
        std::string_view right;
        bool isExplicit;
    };
    // clang-format off
    const Case cases[] = {
        {"y", "sin(x)", true},
        {"x", "y*y", true},
        {"2*x", "y", true},
        {"y*y", "x", true},
        {"y", "x", true},
        {"x", "y", true},
        {"y", "", true},          // every sample fails later, but the form is explicit
        {"y", "exp(x)", true},
        {"x*x+y*y", "1", false},
        {"x", "exp(y)", false},   // "exp" contains the letter x
        {"exp(y)", "x", false},
        {"y", "y", false},
        {"x", "x", false},
        {"y", "x*y", false},
        {"sin(y)", "y", false},
        {"Y", "sin(x)", false},   // case-sensitive
        {" y", "sin(x)", false},  // no trimming
        {"y ", "sin(x)", false},
        {"", "", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.left << "\" = \"" << c.right << '"');
        EXPECT_EQ(IsExplicitEquation(c.left, c.right), c.isExplicit);
    }
}

}  // namespace
