// The curves of a picture read column by column from its drawing calls: what the keyboard trace
// speaks, and the pitches and samples of the picture's tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "PlotFakes.h"
#include "plot/CurveColumns.h"
#include "plot/JDrawer.h"
#include "plot/PictureTone.h"

namespace {

// The recorded calls as the plot job hands them over (pens and brushes left out: no curve depends
// on them).
std::vector<CanvasCall> AsCanvasCalls(const std::vector<Call>& calls) {
    std::vector<CanvasCall> converted;
    for (const Call& call : calls)
        if (!std::holds_alternative<canvas_call::PenColor>(call) &&
            !std::holds_alternative<canvas_call::BrushColor>(call))
            converted.push_back(call);
    return converted;
}

// A picture drawn on the default frame (origin (256, 179), 100 pixels per unit) by `draw`.
class CurvePicture : public PlotTest {
protected:
    CurveColumns Curves() const { return CurveColumns(AsCanvasCalls(canvas.Calls()), 512, 358); }

    void Plot(const char* left, const char* right) {
        JDrawer drawer(canvas, host);
        if (std::string(left) == "y") {
            drawer.DrawExplicit(left, right, kBlack);  // black, as the axes: the colour does not matter
        } else {
            drawer.DrawImplicit(left, right, kBlack);
        }
    }

    std::string Trace(int column) { return TraceText(frame, column, Curves().CurveRows(column)); }
};

TEST_F(CurvePicture, TraceSpeaksEveryCurveOfTheColumnTopToBottom) {
    struct Case {
        const char* picture;
        int column;  // the origin's is 256
        const char* spoken;
    };
    // clang-format off
    const Case cases[] = {
        {"sine", 256 + 157, "x = 1.57: y = 1.00"},
        {"sine", 256, "x = 0.00: y = 0.00"},
        {"sine", 256 - 157, "x = -1.57: y = -0.99"},  // the pixel row 278: 0.99999968 truncates toward zero
        {"sine", 0, "x = -2.56: y = -0.54"},          // the picture's edge column
        {"circle", 256, "x = 0.00: y = 1.00, y = -1.00"},
        {"circle", 256 + 60, "x = 0.60: y = 0.80, y = -0.80"},
        {"circle", 256 + 120, "x = 1.20: 没有曲线"},
        {"circle and line", 256, "x = 0.00: y = 1.00, y = 0.00, y = -1.00"},
        {"circle and line", 256 + 150, "x = 1.50: y = 1.50"},
        {"empty", 256 + 157, "x = 1.57: 没有曲线"},
        {"freehand", 200, "x = -0.56: y = 0.29"},
        {"freehand", 306, "x = 0.50: 没有曲线"},
        {"freehand wiped", 200, "x = -0.56: 没有曲线"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " at column " << c.column);
        canvas.ClearCalls();
        const std::string picture = c.picture;
        if (picture == "sine") Plot("y", "sin(x)");
        if (picture.starts_with("circle")) Plot("x*x+y*y", "1");
        if (picture == "circle and line") Plot("y", "x");
        if (picture.starts_with("freehand")) {
            canvas.MoveTo(100, 50);  // a right-button drag: one long line
            canvas.LineTo(300, 250);
        }
        if (picture == "freehand wiped") frame.Clear();
        EXPECT_EQ(Trace(c.column), c.spoken);
    }
}

TEST_F(CurvePicture, OnlyLinesAreCurves) {
    // Shapes and texts (the axes' arrow head, top dot and labels) are none; a one-pixel line is one.
    canvas.Polygon(std::vector<TPoint>{{10, 10}, {20, 10}, {15, 20}});
    canvas.Ellipse(10, 30, 20, 40);
    canvas.TextOut(12, 50, "1");
    canvas.MoveTo(15, 60);
    canvas.LineTo(16, 60);
    canvas.MoveTo(15, 80);  // a move alone draws nothing
    const CurveColumns curves = Curves();
    EXPECT_EQ(curves.CurveRows(15), std::vector<int>{60});
    EXPECT_EQ(curves.CurveRows(16), std::vector<int>{});
    EXPECT_EQ(curves.CurveRows(-1), std::vector<int>{});
    EXPECT_EQ(curves.CurveRows(512), std::vector<int>{});
}

TEST_F(CurvePicture, ASteepStepIsOneCurveAtItsMiddle) {
    canvas.MoveTo(40, 100);
    canvas.LineTo(41, 110);  // covers rows 100 to 104 of column 40, 105 to 109 of column 41
    canvas.LineTo(42, 110);
    EXPECT_EQ(Curves().CurveRows(40), std::vector<int>{102});
    EXPECT_EQ(Curves().CurveRows(41), std::vector<int>{107});
}

// The column of each sounding pitch, in order.
std::vector<int> Sounding(const std::vector<double>& pitches) {
    std::vector<int> columns;
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        if (pitches[i] > 0.0) columns.push_back(int(i));
    }
    return columns;
}

TEST_F(CurvePicture, PitchesFollowTheCurve) {
    const ToneShape shape;
    struct Case {
        const char* picture;
        int firstSounding, lastSounding;  // the columns, or -1 for silence throughout
    };
    const Case cases[] = {{"line", 78, 434}, {"circle", 156, 356}, {"empty", -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        canvas.ClearCalls();
        const std::string picture = c.picture;
        if (picture == "line") Plot("y", "x");
        if (picture == "circle") Plot("x*x+y*y", "1");
        const std::vector<double> pitches = ColumnPitches(Curves(), shape);
        ASSERT_EQ(pitches.size(), 512u);
        const std::vector<int> sounding = Sounding(pitches);
        if (c.firstSounding < 0) {
            EXPECT_TRUE(sounding.empty());
            continue;
        }
        ASSERT_FALSE(sounding.empty());
        EXPECT_EQ(sounding.front(), c.firstSounding);
        EXPECT_EQ(sounding.back(), c.lastSounding);
        EXPECT_EQ(int(sounding.size()), c.lastSounding - c.firstSounding + 1);  // no gap inside
        for (int column : sounding) {
            EXPECT_GE(pitches[column], shape.lowHz);
            EXPECT_LE(pitches[column], shape.highHz);
        }
        if (picture == "line") {
            // Never falling (two columns may share a row), from the bottom row to the top one.
            for (std::size_t i = 1; i < sounding.size(); ++i)
                EXPECT_GE(pitches[sounding[i]], pitches[sounding[i - 1]]) << "column " << sounding[i];
            EXPECT_NEAR(pitches[sounding.front()], shape.lowHz, 1.0);
            EXPECT_NEAR(pitches[sounding.back()], shape.highHz, 1.0);
        }
        if (picture == "circle") {
            // The tone keeps to one branch, the upper one it met first: it rises to the top of the
            // circle and falls again, never jumping to the lower branch.
            const int top = frame.XToPixel(0.0);
            for (int column = c.firstSounding + 1; column <= c.lastSounding; ++column) {
                const double step = pitches[column] / pitches[column - 1];
                if (column <= top - 2) {
                    EXPECT_GE(step, 1.0) << "column " << column;
                }
                if (column >= top + 2) {
                    EXPECT_LE(step, 1.0) << "column " << column;
                }
            }
            const double topRow = 79.0;  // y = 1
            EXPECT_NEAR(pitches[top],
                        shape.lowHz * std::pow(shape.highHz / shape.lowHz, (357.0 - topRow) / 357.0), 1.0);
        }
    }
}

// The sign changes of the samples from `begin` to `end`: twice the frequency times the length.
int SignChanges(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end) {
    int changes = 0;
    for (std::size_t i = begin + 1; i < end; ++i) changes += (samples[i - 1] < 0) != (samples[i] < 0);
    return changes;
}

TEST(PictureToneTest, SamplesPlayThePitchesInTurnWithSilenceBetween) {
    const ToneShape shape;
    // Four columns: low, silent, high, higher. Each plays 0.75 s.
    const std::vector<double> pitches = {200.0, 0.0, 600.0, 1200.0};
    const std::vector<std::int16_t> samples = ToneSamples(pitches, shape);
    ASSERT_EQ(samples.size(), std::size_t(3 * 44100));
    const std::size_t quarter = samples.size() / 4;
    const double seconds = 0.75;
    for (std::size_t column : {0u, 2u, 3u}) {
        const int changes = SignChanges(samples, column * quarter, (column + 1) * quarter);
        EXPECT_NEAR(changes / (2 * seconds), pitches[column], 3.0) << "column " << column;
    }
    EXPECT_TRUE(std::all_of(samples.begin() + quarter, samples.begin() + 2 * quarter,
                            [](std::int16_t s) { return s == 0; }));
    // Comfortably loud, never clipped, faded in at a stretch's start and out at its end.
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_GT(*high, 8000);
    EXPECT_LT(*high, 12000);
    EXPECT_GT(*low, -12000);
    for (std::size_t edge : {std::size_t(0), quarter - 1, 2 * quarter, samples.size() - 1})
        EXPECT_LT(std::abs(samples[edge]), 400) << "sample " << edge;
}

TEST_F(CurvePicture, TheToneOfARisingLineRises) {
    Plot("y", "x");
    const ToneShape shape;
    const std::vector<std::int16_t> samples = ToneSamples(ColumnPitches(Curves(), shape), shape);
    // Silent while the line is outside the picture, then ever more sign changes per stretch.
    const std::size_t firstSound = samples.size() * 78 / 512;
    EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + firstSound - 1,
                            [](std::int16_t s) { return s == 0; }));
    const std::size_t stretch = samples.size() * 40 / 512;
    int previous = 0;
    for (std::size_t begin = firstSound; begin + stretch <= samples.size() * 435 / 512; begin += stretch) {
        const int changes = SignChanges(samples, begin, begin + stretch);
        EXPECT_GT(changes, previous) << "from sample " << begin;
        previous = changes;
    }
}

}  // namespace
