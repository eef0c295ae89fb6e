// DrawExplicit: the form chosen from the lone letter, one sample per column or row, and the pen rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <tuple>

#include "PlotFakes.h"
#include "engine/engine.h"
#include "plot/JDrawer.h"

namespace {

constexpr TColor kTeal = 0x808000;

class ExplicitTest : public PlotTest {
protected:
    // The pen calls of drawing left = right, keyed by the column (or row) that sampled them.
    std::map<int, Call> Draw(const std::string& left, const std::string& right, bool byRow = false) {
        canvas.ClearCalls();
        JDrawer drawer(canvas, host);
        drawer.DrawExplicit(left, right, kTeal);
        EXPECT_EQ(canvas.Calls().at(0), Pen(kTeal));
        std::map<int, Call> samples;
        for (const Call& call : canvas.PenCalls()) {
            const int key = byRow ? Point(call).Y : Point(call).X;
            EXPECT_FALSE(samples.contains(key)) << "two calls for sample " << key;
            samples[key] = call;
        }
        return samples;
    }
};

TEST_F(ExplicitTest, SineIsOneRunAcrossThePicture) {
    const auto samples = Draw("y", "sin(x)");
    ASSERT_EQ(samples.size(), 512u);
    EXPECT_EQ(samples.at(0), Move(0, 233));  // sin(-2.56) = -0.549
    for (int c = 1; c < 512; ++c) {
        EXPECT_EQ(Name(samples.at(c)), "LineTo") << c;
    }
    EXPECT_EQ(samples.at(511), Line(511, 123));  // sin(2.55) = 0.558
}

TEST_F(ExplicitTest, OneOverXBranchesLeaveAndEnterAtTheEdges) {
    const auto samples = Draw("y", "1/x");
    EXPECT_EQ(Name(samples.at(0)), "MoveTo");
    for (int c = 1; c <= 200; ++c) EXPECT_EQ(Name(samples.at(c)), "LineTo") << c;
    EXPECT_EQ(samples.at(200), Line(200, 357));
    for (int c = 201; c <= 255; ++c) {
        EXPECT_EQ(Name(samples.at(c)), "MoveTo") << c;
        EXPECT_GT(Point(samples.at(c)).Y, 358) << c;
    }
    EXPECT_FALSE(samples.contains(256));  // x = 0 fails
    for (int c = 257; c <= 311; ++c) {
        EXPECT_EQ(Name(samples.at(c)), "MoveTo") << c;
        EXPECT_LT(Point(samples.at(c)).Y, 0) << c;
    }
    EXPECT_EQ(samples.at(311), Move(311, -2));
    EXPECT_EQ(samples.at(312), Line(312, 0));  // joined to row -2: the branch starts at the top edge
    for (int c = 313; c < 512; ++c) EXPECT_EQ(Name(samples.at(c)), "LineTo") << c;
}

TEST_F(ExplicitTest, SquareRootStartsAtTheOriginWithoutALeadIn) {
    const auto samples = Draw("y", "sqrt(x)");
    ASSERT_EQ(samples.size(), 256u);  // columns 0 to 255 fail
    EXPECT_EQ(samples.begin()->second, Move(256, 179));
    for (int c = 257; c < 512; ++c) EXPECT_EQ(Name(samples.at(c)), "LineTo") << c;
}

TEST_F(ExplicitTest, FailedSampleStartsANewRun) {
    struct Case {
        std::string left;
        std::string right;
        bool byRow;
        int failing;  // the column (or row) where the sample fails
    };
    // The diagonal, failing where its variable is 0 only.
    // clang-format off
    const Case cases[] = {
        {"y", "1/(1/x)", false, 256},
        {"x", "1/(1/y)", true, 179},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left + " = " + c.right);
        const auto samples = Draw(c.left, c.right, c.byRow);
        EXPECT_EQ(Name(samples.at(c.failing - 1)), "LineTo");
        EXPECT_FALSE(samples.contains(c.failing));
        EXPECT_EQ(Name(samples.at(c.failing + 1)), "MoveTo");
        EXPECT_EQ(Name(samples.at(c.failing + 2)), "LineTo");
    }
    EXPECT_EQ(Draw("y", "1/(1/x)").at(255), Line(255, 180));
}

TEST_F(ExplicitTest, SamplesCoverTheBoundPictureWhateverItsSize) {
    RecordingCanvas small(300, 200);
    frame.Bind(small);
    for (const auto& [left, right, count] : {std::tuple{"y", "x", 300u}, std::tuple{"x", "y", 200u}}) {
        SCOPED_TRACE(std::string(left) + " = " + right);
        small.ClearCalls();
        JDrawer drawer(small, host);
        drawer.DrawExplicit(left, right, kTeal);
        EXPECT_EQ(small.PenCalls().size(), count);
    }
}

TEST_F(ExplicitTest, EdgesOfThePictureCountAsInsideUpToWidthAndHeight) {
    struct Case {
        std::string left;
        std::string right;
        TPoint last;
    };
    // Constant curves along each edge; row 358 and column 512 lie one past the picture yet
    // count as inside, and a pixel just above row 0 or left of column 0 truncates onto it.
    // clang-format off
    const Case cases[] = {
        {"y", "~1.79", {511, 358}},
        {"y", "1.79", {511, 0}},
        {"x", "2.56", {512, 357}},
        {"x", "~2.56", {0, 357}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left + " = " + c.right);
        const auto samples = Draw(c.left, c.right, c.left == "x");
        ASSERT_EQ(samples.size(), c.left == "x" ? 358u : 512u);
        EXPECT_EQ(Name(samples.begin()->second), "MoveTo");
        EXPECT_EQ(samples.rbegin()->second, Line(c.last.X, c.last.Y));
        for (auto it = std::next(samples.begin()); it != samples.end(); ++it) {
            EXPECT_EQ(Name(it->second), "LineTo") << it->first;
        }
    }
}

TEST_F(ExplicitTest, ParabolaOpeningRightOnlyMovesWherePastTheRightEdge) {
    const auto samples = Draw("x", "y*y", true);
    ASSERT_EQ(samples.size(), 358u);
    int outside = 0;
    for (int r = 0; r < 358; ++r) {
        const Call& call = samples.at(r);
        SCOPED_TRACE(r);
        EXPECT_GE(Point(call).X, 256);
        EXPECT_EQ(Point(call).X, Point(samples.at(r <= 179 ? r : 358 - r)).X);  // mirrored about row 179
        if (Point(call).X > 512) {
            EXPECT_EQ(Name(call), "MoveTo");
            ++outside;
        } else if (r > 0) {
            EXPECT_EQ(Name(call), "LineTo");  // joined, also right after an outside point
        }
    }
    EXPECT_GT(outside, 10);
    EXPECT_TRUE(Point(samples.at(0)).X > 512 && Point(samples.at(357)).X > 512);
}

TEST_F(ExplicitTest, LoneLetterOnEitherSideGivesTheSameDrawing) {
    struct Case {
        std::string left;
        std::string right;
        std::string sameAsLeft;
        std::string sameAsRight;
        bool byRow;
    };
    // clang-format off
    const Case cases[] = {
        {"2*x", "y", "y", "2*x", false},
        {"y*y", "x", "x", "y*y", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left + " = " + c.right);
        const auto drawn = Draw(c.left, c.right, c.byRow);
        EXPECT_FALSE(drawn.empty());
        EXPECT_EQ(drawn, Draw(c.sameAsLeft, c.sameAsRight, c.byRow));
    }

    JDrawer drawer(canvas, host);
    drawer.DrawExplicit("2*x", "y", kTeal);
    EXPECT_FALSE(drawer.LeftExpress().Elements().empty());
    EXPECT_TRUE(drawer.RightExpress().Elements().empty());
}

TEST_F(ExplicitTest, DiagonalByColumnsAndByRows) {
    // y = x and x = y: the same line, column + row = 435, give or take the truncation.
    for (const bool byRow : {false, true}) {
        SCOPED_TRACE(byRow ? "x = y" : "y = x");
        const auto samples = byRow ? Draw("x", "y", true) : Draw("y", "x");
        EXPECT_EQ(samples.size(), byRow ? 358u : 512u);
        int inside = 0;
        for (const auto& [key, call] : samples) {
            const TPoint p = Point(call);
            if (p.X < 0 || p.X > 512 || p.Y < 0 || p.Y > 358) continue;
            ++inside;
            EXPECT_LE(std::abs(p.X + p.Y - 435), 1) << p.X << "," << p.Y;
        }
        EXPECT_GT(inside, 300);
    }
}

TEST_F(ExplicitTest, DrawsNothingButSetsThePen) {
    // clang-format off
    const std::pair<std::string, std::string> cases[] = {
        {"y", ""},     // every sample fails
        {"x*y", "1"},  // neither side is a lone letter
        {"Y", "sin(x)"},
    };
    // clang-format on
    for (const auto& [left, right] : cases) {
        SCOPED_TRACE(left + " = " + right);
        EXPECT_TRUE(Draw(left, right).empty());
        EXPECT_EQ(canvas.Calls(), std::vector<Call>{Pen(kTeal)});
    }
}

}  // namespace
