// The canvas record: kept only while a reader wants it, a late reader told what it missed, and
// the replay handing every call on in order.
#include <gtest/gtest.h>

#include <vector>

#include "PlotFakes.h"
#include "plot/CanvasRecord.h"

namespace {

using Reader = CanvasRecord::Reader;

TEST(CanvasRecordTest, KeepsCallsOnlyWhileAReaderWantsThem) {
    CanvasRecord record(512, 358);
    record.SetPenColor(kBlue);
    record.MoveTo(1, 2);
    record.LineTo(3, 4);
    EXPECT_FALSE(record.Wanted());
    EXPECT_TRUE(record.Calls().empty());
    EXPECT_EQ(record.PenColor(), kBlue);  // the state is kept all the same
    EXPECT_EQ(record.Position(), (TPoint{3, 4}));

    // A reader that comes late finds the state the missed calls left, and that the record is partial.
    record.SetWanted(Reader::Screen, true);
    EXPECT_FALSE(record.Complete());
    record.LineTo(5, 6);
    EXPECT_EQ(record.Calls(), (std::vector<Call>{Pen(kBlue), Brush(kWhite), Move(3, 4), Line(5, 6)}));

    // A second reader neither restarts the record nor hides the first one's going.
    const auto restarts = record.Restarts();
    record.SetWanted(Reader::KeyboardTrace, true);
    record.SetWanted(Reader::Screen, false);
    EXPECT_EQ(record.Restarts(), restarts);
    EXPECT_TRUE(record.Wanted());
    EXPECT_FALSE(record.Wanted(Reader::Screen));
    // With the last reader gone the record is let go.
    record.SetWanted(Reader::KeyboardTrace, false);
    record.LineTo(7, 8);
    EXPECT_TRUE(record.Calls().empty());
}

TEST(CanvasRecordTest, ReaderFromTheStartAndRestartSeeAWholeRecord) {
    CanvasRecord record(512, 358);
    record.SetWanted(Reader::Screen, true);
    EXPECT_TRUE(record.Complete());
    EXPECT_TRUE(record.Calls().empty());

    record.SetBrushColor(kBlack);
    record.MoveTo(9, 9);
    record.Restart();  // the picture was filled whole: what came before is gone, the state stays
    record.FillRect(0, 0, 512, 358);
    EXPECT_TRUE(record.Complete());
    EXPECT_EQ(record.Calls(), (std::vector<Call>{Pen(kBlack), Brush(kBlack), Move(9, 9),
                                                 Call{canvas_call::FillRect{0, 0, 512, 358}}}));
}

TEST(CanvasRecordTest, ReplayRepeatsEveryCallInOrder) {
    RecordingCanvas original;
    const TPoint triangle[] = {{1, 1}, {1, 9}, {9, 5}};
    original.SetPenColor(kBlue);
    original.SetBrushColor(kBlack);
    original.MoveTo(1, 2);
    original.LineTo(3, 4);
    original.Polygon(triangle);
    original.Ellipse(1, 2, 3, 4);
    original.FillRect(5, 6, 7, 8);
    original.TextOut(9, 10, "-12");

    RecordingCanvas copy;
    ReplayCanvasCalls(original.Calls(), copy);
    EXPECT_EQ(copy.Calls(), original.Calls());
    EXPECT_EQ(copy.Calls().size(), 8u);
}

}  // namespace
