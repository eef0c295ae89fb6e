// DrawImplicit: passes, the 12-row start, tolerance, joining limit, exhaustion, progress and the question.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlotFakes.h"
#include "plot/JDrawer.h"

namespace {

constexpr TColor kRed = 0x0000FF;

class ImplicitTest : public PlotTest {
protected:
    void Draw(const std::string& left, const std::string& right) {
        JDrawer drawer(canvas, host);
        drawer.DrawImplicit(left, right, kRed);
    }

    std::string Question(int passes) {
        return "Ask 已经扫描了" + std::to_string(passes) + "次，是否还要继续扫描？";
    }

    // What the host sees of one pass: progress at every 50th column, then the repaint.
    void ExpectPass(std::vector<std::string>& events, std::size_t canvasCalls) {
        for (int c = 0; c < 512; c += 50) events.push_back("Position " + std::to_string(c));
        events.push_back("Repaint after " + std::to_string(canvasCalls) + " calls");
    }
};

TEST_F(ImplicitTest, EveryPixelMatchingDrawsEveryTwelfthRowAndAsksAfterEveryTenthPass) {
    Draw("y", "y");

    std::vector<Call> expectedCalls{Pen(kRed)};
    std::vector<std::string> expectedEvents{"Position 0", "Max 512"};
    for (int pass = 1; pass <= 30; ++pass) {
        if (pass <= 29) {  // pass 30 starts at row 360 and tests nothing
            expectedCalls.push_back(Move(0, 12 * pass));
            for (int c = 1; c < 512; ++c) expectedCalls.push_back(Line(c, 12 * pass));
        }
        ExpectPass(expectedEvents, expectedCalls.size());
        if (pass % 10 == 0) expectedEvents.push_back(Question(pass));
    }
    EXPECT_EQ(canvas.Calls(), expectedCalls);
    EXPECT_EQ(host.events, expectedEvents);
}

TEST_F(ImplicitTest, AnsweringNoEndsTheScanAtOnce) {
    host.answerNoAtPass = 10;
    Draw("y", "y");
    EXPECT_EQ(canvas.Calls().size(), 1u + 10 * 512);
    EXPECT_EQ(canvas.Calls().back(), Line(511, 120));
    EXPECT_EQ(host.Repaints(), 10);
    EXPECT_EQ(host.events.back(), Question(10));
}

TEST_F(ImplicitTest, NoMatchingPixelEndsAfterOnePassWithoutAQuestion) {
    Draw("x*x+y*y", "100");
    std::vector<std::string> expectedEvents{"Position 0", "Max 512"};
    ExpectPass(expectedEvents, 1);
    EXPECT_EQ(canvas.Calls(), std::vector<Call>{Pen(kRed)});
    EXPECT_EQ(host.events, expectedEvents);
}

TEST_F(ImplicitTest, DifferenceMustBeBelowTheTolerance) {
    struct Case {
        std::string left;
        std::string right;
        bool matches;
    };
    // clang-format off
    const Case cases[] = {
        {"0.009", "0", false},
        {"0", "0.009", false},
        {"0.0089", "0", true},
        {"0", "0.0089", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left + " = " + c.right);
        canvas.ClearCalls();
        host.events.clear();
        Draw(c.left, c.right);
        EXPECT_EQ(canvas.PenCalls().empty(), !c.matches);
    }
}

TEST_F(ImplicitTest, ErrorsOfEitherSideOrOfTheirDifferenceEndTheScan) {
    struct Case {
        std::string left;
        std::string right;
        std::string message;
    };
    // clang-format off
    const Case cases[] = {
        // Infinite minus infinite: the same invalid operation as inside one side.
        {"exp(710)", "exp(710)", "Invalid floating point operation"},
        {"exp(710)-exp(710)", "0", "Invalid floating point operation"},
        // The right side is evaluated even where the left side fails.
        {"sqrt(~1)", "1E308*10", "Floating point overflow"},
        {"1E308*10", "sqrt(~1)", "Floating point overflow"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left + " = " + c.right);
        try {
            Draw(c.left, c.right);
            ADD_FAILURE() << "no error raised";
        } catch (const EngineError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST_F(ImplicitTest, ProgressMovesAfterItsColumnIsScanned) {
    Draw("y", "y");
    // Before the first pass nothing is drawn; then column 0 of the first pass has drawn its
    // point (after the pen colour), column 50 its 51st.
    ASSERT_GE(host.callsAtPosition.size(), 3u);
    EXPECT_EQ(host.callsAtPosition[0], 0u);
    EXPECT_EQ(host.callsAtPosition[1], 2u);
    EXPECT_EQ(host.callsAtPosition[2], 52u);
}

TEST_F(ImplicitTest, ScanCoversTheBoundPictureWhateverItsSize) {
    RecordingCanvas small(300, 200);
    FakeHost smallHost(small);
    frame.Bind(small);
    JDrawer drawer(small, smallHost);
    drawer.DrawImplicit("y", "y", kRed);

    // Rows 12 to 192 in 16 passes; after the 16th every column has 8 rows left.
    std::vector<Call> expectedCalls{Pen(kRed)};
    std::vector<std::string> expectedEvents{"Position 0", "Max 300"};
    for (int pass = 1; pass <= 16; ++pass) {
        expectedCalls.push_back(Move(0, 12 * pass));
        for (int c = 1; c < 300; ++c) expectedCalls.push_back(Line(c, 12 * pass));
        for (int c = 0; c < 300; c += 50) expectedEvents.push_back("Position " + std::to_string(c));
        expectedEvents.push_back("Repaint after " + std::to_string(expectedCalls.size()) + " calls");
        if (pass == 10) expectedEvents.push_back(Question(10));
    }
    EXPECT_EQ(small.Calls(), expectedCalls);
    EXPECT_EQ(smallHost.events, expectedEvents);
}

TEST_F(ImplicitTest, PointsMoreThanOneHundredRowsApartAreNotJoined) {
    struct Case {
        std::string right;
        std::vector<Call> calls;
    };
    // The steep line y = k*x crosses columns 255, 256 and 257 only, k rows apart.
    // clang-format off
    const Case cases[] = {
        {"100*x", {Pen(kRed), Move(255, 279), Line(256, 179), Line(257, 79)}},
        {"101*x", {Pen(kRed), Move(255, 280), Move(256, 179), Move(257, 78)}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        canvas.ClearCalls();
        Draw("y+0", c.right);
        EXPECT_EQ(canvas.Calls(), c.calls);
    }
}

TEST_F(ImplicitTest, PointsMoreThanOneHundredColumnsApartAreNotJoined) {
    struct Case {
        std::string right;
        Call gapEnd;
    };
    // Zero (a point at row 179) where |x - shift| >= 0.5, below the picture in between; the
    // mismatching columns leave the pen down.
    // clang-format off
    const Case cases[] = {
        {"1000*(abs(x)-0.5-abs(abs(x)-0.5))", Line(306, 179)},              // 206 to 306
        {"1000*(abs(x-0.005)-0.5-abs(abs(x-0.005)-0.5))", Move(307, 179)},  // 206 to 307
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        canvas.ClearCalls();
        Draw("y+0", c.right);
        const std::vector<Call> pen = canvas.PenCalls();
        ASSERT_FALSE(pen.empty());
        EXPECT_EQ(pen.front(), Move(0, 179));
        for (const Call& call : pen) {
            SCOPED_TRACE(testing::PrintToString(call));
            EXPECT_EQ(Point(call).Y, 179);
            if (Point(call).X == Point(c.gapEnd).X) {
                EXPECT_EQ(call, c.gapEnd);
            } else if (Point(call).X != 0) {
                EXPECT_EQ(Name(call), "LineTo");
            }
        }
        EXPECT_EQ(std::count(pen.begin(), pen.end(), Line(206, 179)), 1);
        EXPECT_EQ(std::count(pen.begin(), pen.end(), c.gapEnd), 1);
    }
}

TEST_F(ImplicitTest, HyperbolaBranchesAreNeverJoined) {
    Draw("x*y", "1");
    const std::vector<Call> pen = canvas.PenCalls();
    int left = 0;
    int right = 0;
    TPoint from{};
    for (const Call& call : pen) {
        const TPoint to = Point(call);
        (to.X < 256 ? left : right) += 1;
        if (Name(call) == "LineTo") {
            EXPECT_EQ(from.X < 256, to.X < 256) << from.X << "," << from.Y << " to " << to.X << "," << to.Y;
        }
        from = to;
    }
    EXPECT_GT(left, 50);
    EXPECT_GT(right, 50);
}

TEST_F(ImplicitTest, ScanEndsOnceEveryColumnHasAtMostNineRowsLeft) {
    struct Case {
        std::string right;
        int passes;
    };
    // clang-format off
    const Case cases[] = {
        {"~1.70", 1},  // points on row 349: 9 rows left
        {"~1.69", 2},  // points on row 348: 10 rows left, a second pass finds nothing
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        host.events.clear();
        canvas.ClearCalls();
        Draw("y+0", c.right);
        EXPECT_EQ(canvas.PenCalls().size(), 512u);
        EXPECT_EQ(host.Repaints(), c.passes);
    }
}

}  // namespace
