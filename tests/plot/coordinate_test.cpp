// The shared frame: binding, conversions with truncation toward zero, the scale limit, erasing, the axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "PlotFakes.h"

namespace {

using CoordinateTest = PlotTest;

// Keeps the drawing order, which lets the tests below check the sequence of the labels as well as
// their places.
std::vector<Call> Labels(const std::vector<Call>& calls) {
    std::vector<Call> labels;
    for (const Call& call : calls) {
        if (Name(call) == "TextOut") labels.push_back(call);
    }
    return labels;
}

// The frame is one shared object, so whatever a test sets stays until the next Bind. The fixture
// binds before each test, which is why tests may change origin and scale without restoring them.
TEST_F(CoordinateTest, BindResetsOriginAndScaleAndDrawsNothing) {
    frame.SetOrigin({-40, 900});
    frame.SetScale(30);
    frame.Bind(canvas);
    EXPECT_EQ(frame.GetOrigin(), (TPoint{256, 179}));
    EXPECT_EQ(frame.GetScale(), 100);
    EXPECT_TRUE(canvas.Calls().empty());

    RecordingCanvas odd(7, 5);
    frame.Bind(odd);
    // The centre comes from integer division: 7 / 2 = 3 and 5 / 2 = 2.
    EXPECT_EQ(frame.GetOrigin(), (TPoint{3, 2}));
}

// Columns give (pixel - origin.X) / scale and rows give (origin.Y - pixel) / scale, since rows
// grow downward while y grows upward. The L suffixes matter: the comparison is exact, and where
// long double is wider than double, a quotient already rounded to double would not equal -2.56L.
TEST_F(CoordinateTest, PixelsToWorld) {
    EXPECT_EQ(frame.PixelToX(0), -2.56L);
    EXPECT_EQ(frame.PixelToX(511), 2.55L);
    EXPECT_EQ(frame.PixelToX(256), 0.0L);
    EXPECT_EQ(frame.PixelToY(0), 1.79L);
    EXPECT_EQ(frame.PixelToY(357), -1.78L);
    EXPECT_EQ(frame.PixelToY(179), 0.0L);
}

// The sums are 256 + 100 * world for the column and 179 - 100 * world for the row. Because the cut
// goes toward zero, pixel 0 collects sums from just above -1 to just below 1, twice the width of
// any other pixel.
TEST_F(CoordinateTest, WorldToPixelsTruncateTowardZero) {
    struct Case {
        double world;
        int column;
        int row;
    };
    // clang-format off
    const Case cases[] = {
        {1.0, 356, 79},
        {0.0, 256, 179},
        {-0.005, 255, 179},  // 255.5 -> 255 and 179.5 -> 179
        {-2.565, 0, 435},    // column -0.5 lands on column 0
        {-2.575, -1, 436},   // -1.5 -> -1, not -2 as flooring would give
        {1.795, 435, 0},     // row -0.5 lands on row 0
        {1.805, 436, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        EXPECT_EQ(frame.XToPixel(c.world), c.column);
        EXPECT_EQ(frame.YToPixel(c.world), c.row);
    }
}

// Just below 1.0 the column sum falls short of 356 by about 1.1e-14. Doubles near 356 are about
// 5.7e-14 apart, so a sum rounded to double becomes 356 and truncates to the wrong column.
TEST_F(CoordinateTest, TruncationIsOfTheExtendedPrecisionSum) {
    // Sums that lie just short of a whole pixel in long double but round onto it as a double.
    EXPECT_EQ(frame.XToPixel(std::nextafter(1.0, 0.0)), 355);    // 355.99999999999998889...
    EXPECT_EQ(frame.XToPixel(-32.43), -2986);                    // -2986.99999999999997158...
    EXPECT_EQ(frame.YToPixel(std::nextafter(-1.79, 0.0)), 357);  // 357.99999999999998134...
}

TEST_F(CoordinateTest, ConversionsMatchTheExtendedPrecisionFormulaNearEveryPixel) {
    // World values on and a few ulps either side of pixel edges, in frames whose origin and scale
    // make sums of many sizes; the reference truncates the long double sum directly.
    struct Frame {
        // The same world values feed both conversions, so the origins are paired to keep rows
        // small too. With {1000000007, -999999991}, the world value of column p lands near row 16
        // - p.
        TPoint origin;
        int scale;
    };
    // clang-format off
    const Frame frames[] = {
        {{256, 179}, 100},
        {{-7, 411}, 20},
        {{3001, -250}, 37},
        {{256, 179}, 123457},
        {{1000000007, -999999991}, 100},  // large terms cancelling to a small pixel
        {{-2147483000, 2147483000}, 33},
    };
    // clang-format on
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "scale " << f.scale);
        frame.SetOrigin(f.origin);
        frame.SetScale(f.scale);
        int mismatches = 0;
        for (int pixel = -600; pixel <= 600; ++pixel) {
            const double edge = static_cast<double>(frame.PixelToX(pixel));
            double world = edge;
            // Backs up four doubles, so the nine steps of the next loop cover four values below
            // the edge, the edge itself and four above.
            for (int step = 0; step < 4; ++step) world = std::nextafter(world, -1e300);
            for (int step = 0; step < 9; ++step, world = std::nextafter(world, 1e300)) {
                // Held as long double so that the product and the sum in the reference are
                // computed in that type; with an int here, scale * world would be rounded to
                // double first.
                const long double scale = f.scale;
                // The reference is cut to long long rather than int, so it cannot wrap and agree
                // with a wrapped result by accident. Mismatches are counted and checked once per
                // frame instead of asserting about 21,600 times.
                mismatches += frame.XToPixel(world) != static_cast<long long>(scale * world + f.origin.X);
                mismatches += frame.YToPixel(world) != static_cast<long long>(f.origin.Y - scale * world);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(CoordinateTest, DoubleFormsEqualTheRoundedExtendedQuotients) {
    // Every scale up to past the point where the fast path stops, origins near and far.
    int mismatches = 0;
    // With the far origin, pixel 700 gives 700 + 2147483000 = 2147483700, more than a 32-bit int
    // holds, so the difference has to be formed in a wider type.
    for (const TPoint origin : {TPoint{256, 179}, TPoint{-2147483000, 2147483000}, TPoint{12345, -777}}) {
        frame.SetOrigin(origin);
        for (int scale = 20; scale <= 2100; ++scale) {
            frame.SetScale(scale);
            for (int pixel = -700; pixel <= 700; pixel += 7) {
                // Exact equality: the double form must give the very double that the extended
                // quotient rounds to, not merely a close one.
                mismatches += frame.ColumnToX(pixel) != static_cast<double>(frame.PixelToX(pixel));
                mismatches += frame.RowToY(pixel) != static_cast<double>(frame.PixelToY(pixel));
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// At scale 100, 42949672.96 is 4294967296 pixels, and 256 plus that wraps to 256 in 32 bits. The
// test fixes no particular result for such input, only that it lies outside the picture, and the
// edge values 512 and 358 do not count as outside.
TEST_F(CoordinateTest, UnrepresentablePixelsFallOutsideThePicture) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // 2^32 pixels from the origin: cut to 32 bits, these would wrap back onto the origin.
    const double cases[] = {kInfinity, -kInfinity, std::nan(""), 1e300, -1e300, 42949672.96, -42949672.96};
    for (double world : cases) {
        SCOPED_TRACE(world);
        const int column = frame.XToPixel(world);
        const int row = frame.YToPixel(world);
        EXPECT_TRUE(column < 0 || column > 512) << column;
        EXPECT_TRUE(row < 0 || row > 358) << row;
    }
}

// The cases run in order on one frame: a refused value must leave the scale as the previous case
// set it. That is why 0 and -100 expect 20, while 19 still expects the 100 set by Bind.
TEST_F(CoordinateTest, SetScaleRefusesValuesBelowTwenty) {
    struct Case {
        int value;
        bool accepted;
        int scale;
    };
    const Case cases[] = {
        {19, false, 100}, {20, true, 20}, {0, false, 20}, {-100, false, 20}, {100000, true, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(frame.SetScale(c.value), c.accepted);
        EXPECT_EQ(frame.GetScale(), c.scale);
    }
}

TEST_F(CoordinateTest, ClearFillsThePictureWithWhite) {
    frame.Clear();
    EXPECT_EQ(canvas.Calls(),
              (std::vector<Call>{Brush(kWhite), Call{canvas_call::FillRect{0, 0, 512, 358}}}));
}

TEST_F(CoordinateTest, ClearAndAxesTakeTheBoundPicturesSize) {
    RecordingCanvas small(300, 200);
    frame.Bind(small);
    frame.Clear();
    // Bind put the origin at (150, 100) with scale 100. The y ticks would fall on rows 0 and 200,
    // too close to the ends, so the expected calls contain no y labels.
    frame.DrawAxes(true);
    // clang-format off
    const std::vector<Call> expected{
        Brush(kWhite), canvas_call::FillRect{0, 0, 300, 200},
        Pen(kBlack),
        Move(0, 100), Line(300, 100),
        Brush(kBlack), canvas_call::Polygon{{{291, 98}, {291, 102}, {300, 100}}}, Brush(kWhite),
        Text(155, 105, "0"),
        Move(250, 98), Line(250, 103), Text(247, 105, "1"),
        Move(50, 98), Line(50, 103), Text(45, 105, "-1"),
        Move(150, 0), Line(150, 200),
        Brush(kBlack), canvas_call::Ellipse{147, 0, 154, 5}, Brush(kWhite),
    };
    // clang-format on
    EXPECT_EQ(small.Calls(), expected);
}

// The order is part of the check: x axis, arrow, "0", ticks to the right, ticks to the left, then
// the y axis, its dot, and ticks upward and downward. Labels sit at fixed offsets from their tick:
// 3 columns left for positive x, 5 for negative x to make room for the sign, and 7 rows up on the
// y axis. The brush turns black only to fill the arrow and the dot and is white again before any
// text.
TEST_F(CoordinateTest, AxesOfTheDefaultFrame) {
    frame.DrawAxes(true);
    // clang-format off
    const std::vector<Call> expected{
        Pen(kBlack),
        Move(0, 179), Line(512, 179),
        Brush(kBlack), canvas_call::Polygon{{{503, 177}, {503, 181}, {512, 179}}}, Brush(kWhite),
        Text(261, 184, "0"),
        Move(356, 177), Line(356, 182), Text(353, 184, "1"),
        Move(456, 177), Line(456, 182), Text(453, 184, "2"),
        Move(156, 177), Line(156, 182), Text(151, 184, "-1"),
        Move(56, 177), Line(56, 182), Text(51, 184, "-2"),
        Move(256, 0), Line(256, 358),
        Brush(kBlack), canvas_call::Ellipse{253, 0, 260, 5}, Brush(kWhite),
        Move(254, 79), Line(259, 79), Text(263, 72, "1"),
        Move(254, 279), Line(259, 279), Text(263, 272, "-1"),
    };
    // clang-format on
    EXPECT_EQ(canvas.Calls(), expected);
}

TEST_F(CoordinateTest, AxesWithoutLinesLeaveOutOnlyTheTwoAxisLines) {
    frame.DrawAxes(true);
    // A copy, since ClearCalls below empties the canvas's own list.
    std::vector<Call> expected = canvas.Calls();
    std::erase_if(expected, [](const Call& call) {
        return call == Move(0, 179) || call == Line(512, 179) || call == Move(256, 0) ||
               call == Line(256, 358);
    });
    canvas.ClearCalls();
    frame.DrawAxes(false);
    EXPECT_EQ(canvas.Calls(), expected);
}

TEST_F(CoordinateTest, AxesAtScaleTwentyLabelMinus12To12AndMinus8To8) {
    frame.SetScale(20);
    frame.DrawAxes(true);
    std::vector<std::string> xTexts;  // labels on row 184, below the x axis
    std::vector<std::string> yTexts;  // labels at column 263, right of the y axis
    std::map<std::string, TPoint> xAt;
    std::map<std::string, TPoint> yAt;
    for (const Call& label : Labels(canvas.Calls())) {
        // Testing the row first is unambiguous: y labels lie on rows 172 - 20n, which is never 184
        // for a whole n. "0" belongs to the x labels.
        if (Point(label).Y == 184) {
            xTexts.push_back(TextOf(label));
            // The map keeps only the last place of a text, so a label drawn twice shows in the
            // list, not here.
            xAt[TextOf(label)] = Point(label);
        } else if (Point(label).X == 263) {
            yTexts.push_back(TextOf(label));
            yAt[TextOf(label)] = Point(label);
        }
    }
    std::vector<std::string> expectedX{"0"};
    std::vector<std::string> expectedY;
    for (int n = 1; n <= 12; ++n) expectedX.push_back(std::to_string(n));
    for (int n = -1; n >= -12; --n) expectedX.push_back(std::to_string(n));
    for (int n = 1; n <= 8; ++n) expectedY.push_back(std::to_string(n));
    for (int n = -1; n >= -8; --n) expectedY.push_back(std::to_string(n));

    // Makes sure that no label was drawn outside the two groups, which the sorting above would
    // pass over silently.
    EXPECT_EQ(Labels(canvas.Calls()).size(), xTexts.size() + yTexts.size());
    EXPECT_EQ(xTexts, expectedX);
    EXPECT_EQ(yTexts, expectedY);
    EXPECT_EQ(xAt["12"], (TPoint{493, 184}));  // tick at column 496
    EXPECT_EQ(xAt["-12"], (TPoint{11, 184}));  // tick at column 16
    EXPECT_EQ(yAt["8"], (TPoint{263, 12}));    // tick at row 19
    EXPECT_EQ(yAt["-8"], (TPoint{263, 332}));  // tick at row 339
}

// The limit itself is excluded at both ends. At scale 26 from column 243, the tenth tick right
// would be 243 + 260 = 503 = 512 - 9 and the ninth left 243 - 234 = 9, so 9 and 8 remain. From row
// 189 at scale 20, the ninth up would be 9 and the eighth down 349 = 358 - 9, leaving 8 and 7.
TEST_F(CoordinateTest, TicksStopShortOfTheLastNinePixels) {
    struct Case {
        int scale;
        TPoint origin;
        std::size_t xLabels;  // "0" included
        std::size_t yLabels;
    };
    // clang-format off
    const Case cases[] = {
        {26, {243, 179}, 1 + 9 + 8, 6 + 6},   // x ticks would fall on columns 503 and 9
        {20, {256, 189}, 1 + 12 + 12, 8 + 7},  // y ticks would fall on rows 9 and 349
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // The canvas keeps adding to its list, so without this the second case would also count
        // the labels of the first.
        canvas.ClearCalls();
        frame.SetScale(c.scale);
        frame.SetOrigin(c.origin);
        frame.DrawAxes(true);
        const auto labels = Labels(canvas.Calls());
        const auto onRow = std::count_if(labels.begin(), labels.end(),
                                         [&](const Call& l) { return Point(l).Y == c.origin.Y + 5; });
        const auto atColumn = std::count_if(labels.begin(), labels.end(),
                                            [&](const Call& l) { return Point(l).X == c.origin.X + 7; });
        EXPECT_EQ(static_cast<std::size_t>(onRow), c.xLabels);
        EXPECT_EQ(static_cast<std::size_t>(atColumn), c.yLabels);
        // With both counts right, the total shows that no label lies elsewhere and none was
        // counted in both groups.
        EXPECT_EQ(labels.size(), c.xLabels + c.yLabels);
    }
}

// Nothing is clipped to the picture: the x axis and its labels are still drawn at rows 400 and
// 405, below the last row. Ticks are kept by their position along their own axis only, so columns
// 50 to 450 and rows 300, 200 and 100 qualify, while row 0 is too near the edge. To the left and
// downward the first tick is already outside, so there are no negative labels.
TEST_F(CoordinateTest, AxesOfAnOriginOffThePictureStillDrawTicksWhereTheLoopsReach) {
    frame.SetOrigin({-50, 400});
    frame.DrawAxes(true);
    // clang-format off
    const std::vector<Call> expectedLabels{
        Text(-45, 405, "0"),
        Text(47, 405, "1"), Text(147, 405, "2"), Text(247, 405, "3"), Text(347, 405, "4"), Text(447, 405, "5"),
        Text(-43, 293, "1"), Text(-43, 193, "2"), Text(-43, 93, "3"),
    };
    // clang-format on
    EXPECT_EQ(Labels(canvas.Calls()), expectedLabels);
    // Call 0 sets the pen, so the x axis line starts at call 1.
    EXPECT_EQ(canvas.Calls()[1], Move(0, 400));
    EXPECT_TRUE(std::find(canvas.Calls().begin(), canvas.Calls().end(),
                          Call{canvas_call::Ellipse{-53, 0, -46, 5}}) != canvas.Calls().end());
}

}  // namespace
