// How both drawers end early: engine errors leave as exceptions, a stop request returns; the drawing stays.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlotFakes.h"
#include "engine/engine.h"
#include "plot/JDrawer.h"

namespace {

using InterruptTest = PlotTest;
using DrawFunction = void (JDrawer::*)(std::string, std::string, TColor);

TEST_F(InterruptTest, EngineErrorsLeaveBothDrawers) {
    struct Case {
        DrawFunction draw;
        std::string left;
        std::string right;
        std::string message;
    };
    const std::string overflow = "Floating point overflow";
    // clang-format off
    const Case cases[] = {
        {&JDrawer::DrawExplicit, "y", "1.2.3*x", "'1.2.3' is not a valid floating point value"},
        {&JDrawer::DrawExplicit, "x", "1E300*1E300*y", overflow},
        {&JDrawer::DrawImplicit, "x*y", "1..5", "'1..5' is not a valid floating point value"},
        {&JDrawer::DrawImplicit, "x*y", "1E300*1E300*x", overflow},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left + " = " + c.right);
        JDrawer drawer(canvas, host);
        try {
            (drawer.*c.draw)(c.left, c.right, kBlue);
            ADD_FAILURE() << "no error";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST_F(InterruptTest, ErrorInALaterPassKeepsTheEarlierPasses) {
    // The right side equals y on row 179 (y = 0), fails above it and overflows below it. The
    // failures above lift the pen in every column, so the first pass only moves.
    JDrawer drawer(canvas, host);
    EXPECT_THROW(drawer.DrawImplicit("y", "y+sqrt(~y)*1E300*1E300", kBlue), FloatOverflowError);
    std::vector<Call> firstPass{Pen(kBlue)};
    for (int c = 0; c < 512; ++c) firstPass.push_back(Move(c, 179));
    EXPECT_EQ(canvas.Calls(), firstPass);
    EXPECT_EQ(host.Repaints(), 1);
}

TEST_F(InterruptTest, StopRequestReturnsPromptlyLeavingWhatWasDrawn) {
    struct Case {
        DrawFunction draw;
        std::string left;
        std::string right;
        int stopAfterChecks;
        std::size_t penCalls;
    };
    // The drawers check once per column or row, and the scan once more after each pass.
    // clang-format off
    const Case cases[] = {
        {&JDrawer::DrawExplicit, "y", "sin(x)", 0, 0},
        {&JDrawer::DrawExplicit, "y", "sin(x)", 100, 100},
        {&JDrawer::DrawExplicit, "x", "y*y", 200, 200},
        {&JDrawer::DrawImplicit, "y", "y", 0, 0},
        {&JDrawer::DrawImplicit, "y", "y", 300, 300},            // during the first pass
        {&JDrawer::DrawImplicit, "y", "y", 10 * 513 - 1, 5120},  // after the tenth pass, before its question
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.left << " = " << c.right << ", stop after " << c.stopAfterChecks);
        RecordingCanvas full;
        FakeHost fullHost(full);
        {
            JDrawer drawer(full, fullHost);
            (drawer.*c.draw)(c.left, c.right, kBlue);
        }

        canvas.ClearCalls();
        host.events.clear();
        host.stopChecks = 0;
        host.stopAfterChecks = c.stopAfterChecks;
        JDrawer drawer(canvas, host);
        (drawer.*c.draw)(c.left, c.right, kBlue);

        // Stopped after exactly the checks allowed, with a prefix of the full drawing.
        EXPECT_EQ(host.stopChecks, c.stopAfterChecks + 1);
        ASSERT_LT(canvas.Calls().size(), full.Calls().size());
        EXPECT_TRUE(std::equal(canvas.Calls().begin(), canvas.Calls().end(), full.Calls().begin()));
        EXPECT_EQ(canvas.PenCalls().size(), c.penCalls);
        for (const std::string& event : host.events) EXPECT_FALSE(event.starts_with("Ask")) << event;
    }
}

}  // namespace
