// The QImage canvas: lines without their end point, fills, shapes and text, pixel by pixel.
#include <QTest>

#include <climits>
#include <set>
#include <utility>

#include "ui/QImageCanvas.h"
#include "ui/VextorinApplication.h"

using Pixels = std::set<std::pair<int, int>>;
// Lets Qt Test hold a Pixels in a data column. The alias is needed here as well: the comma inside
// the set's type would split the macro's argument.
Q_DECLARE_METATYPE(Pixels)

namespace {

// Finds what was drawn by comparing with a canvas that starts out white, so anything painted white
// goes unseen. The set keeps no drawing order: it tells which pixels a line covers, not in what
// sequence.
Pixels NonWhite(const QImage& image) {
    Pixels pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) pixels.insert({x, y});
        }
    }
    return pixels;
}

}  // namespace

// Each test draws on a small canvas of its own, so none depends on another. Shapes are checked as
// sets of pixels through NonWhite(), colours by reading single pixels.
class CanvasTest : public QObject {
    Q_OBJECT
private slots:
    // clang-format off
    void lineLeavesOutItsEndPoint_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<Pixels>("expected");
        // Four steps from x = 2 to 6 paint 2, 3, 4 and 5. The leftward row swaps the ends and so
        // leaves out 2 instead of 6.
        QTest::newRow("horizontal rightward") << QPoint(2, 5) << QPoint(6, 5)
                                              << Pixels{{2, 5}, {3, 5}, {4, 5}, {5, 5}};
        QTest::newRow("horizontal leftward") << QPoint(6, 5) << QPoint(2, 5)
                                             << Pixels{{6, 5}, {5, 5}, {4, 5}, {3, 5}};
        QTest::newRow("vertical downward") << QPoint(4, 1) << QPoint(4, 4)
                                           << Pixels{{4, 1}, {4, 2}, {4, 3}};
        QTest::newRow("vertical upward") << QPoint(4, 4) << QPoint(4, 1)
                                         << Pixels{{4, 4}, {4, 3}, {4, 2}};
        // The height at each x is x / 3 rounded: 0.33 stays at 0, 0.67 goes to 1, 1.33 to 1 and
        // 1.67 to 2.
        QTest::newRow("shallow") << QPoint(0, 0) << QPoint(6, 2)
                                 << Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}};
        QTest::newRow("steep") << QPoint(1, 1) << QPoint(3, 7)
                               << Pixels{{1, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 6}};
        QTest::newRow("steep upward") << QPoint(3, 7) << QPoint(1, 1)
                                      << Pixels{{3, 7}, {3, 6}, {2, 5}, {2, 4}, {2, 3}, {1, 2}};
        QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(4, 4)
                                  << Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
        QTest::newRow("one step") << QPoint(3, 3) << QPoint(4, 3) << Pixels{{3, 3}};
        QTest::newRow("no length") << QPoint(3, 3) << QPoint(3, 3) << Pixels{};
        QTest::newRow("partly outside") << QPoint(-3, 2) << QPoint(2, 2)
                                        << Pixels{{0, 2}, {1, 2}};
    }
    // clang-format on

    void lineLeavesOutItsEndPoint() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(Pixels, expected);
        QImageCanvas canvas(10, 10);
        canvas.SetPenColor(0x0000FF);
        canvas.MoveTo(from.x(), from.y());
        canvas.LineTo(to.x(), to.y());
        QCOMPARE(NonWhite(canvas.Image()), expected);
        for (const auto& [x, y] : expected) QCOMPARE(canvas.Image().pixel(x, y), qRgb(255, 0, 0));
        // The pen moves to the end point although that pixel is not painted, so a following line
        // starts there. The extra brackets keep the commas from splitting the macro's arguments.
        QCOMPARE(canvas.PenPosition(), (TPoint{to.x(), to.y()}));
    }

    void polylineDrawsEachCornerOnce() {
        QImageCanvas canvas(6, 6);
        canvas.MoveTo(0, 0);
        canvas.LineTo(3, 0);
        canvas.LineTo(3, 3);
        // The first line leaves out (3, 0) and the second begins with it; (3, 3) stays white as
        // the end of the last.
        QCOMPARE(NonWhite(canvas.Image()), (Pixels{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}}));
    }

    void lineToAFarPointIsClippedQuickly() {
        QImageCanvas canvas(20, 10);
        // The ends are over 3.1 billion pixels apart. That distance does not fit an int, and
        // walking it pixel by pixel would take far too long.
        canvas.MoveTo(-1'000'000'000, 7);
        canvas.LineTo(INT_MAX, 7);
        Pixels row;
        for (int x = 0; x < 20; ++x) row.insert({x, 7});
        QCOMPARE(NonWhite(canvas.Image()), row);
    }

    void firstDrawingComesBeforeTheFirstUseAndKeepsItsState() {
        // The first call that needs the image makes it and runs the first drawing, whose pen,
        // brush and position do not leak into that call.
        QImageCanvas canvas(8, 8);
        int runs = 0;
        // Stores the drawing without running it; `runs` shows when it is carried out and that it
        // happens once.
        canvas.SetFirstDrawing([&] {
            ++runs;
            canvas.SetPenColor(0x0000FF);
            canvas.SetBrushColor(0x0000FF);
            canvas.MoveTo(0, 0);
            canvas.LineTo(4, 0);
        });
        canvas.SetPenColor(0x00FF00);
        canvas.MoveTo(0, 5);
        QVERIFY(!canvas.ImageMade());
        QCOMPARE(runs, 0);
        canvas.LineTo(3, 5);
        // Covers the single pixel (6, 6), which would turn red if the first drawing's brush had
        // stayed set.
        canvas.FillRect(6, 6, 7, 7);  // the brush is still white
        QCOMPARE(runs, 1);
        QCOMPARE(NonWhite(canvas.Image()), (Pixels{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 5}, {1, 5}, {2, 5}}));
        QCOMPARE(canvas.Image().pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(canvas.Image().pixel(0, 5), qRgb(0, 255, 0));
        QCOMPARE(canvas.PenPosition(), (TPoint{3, 5}));
        QCOMPARE(runs, 1);
    }

    void screenImageKeepsWhatWasDrawnBeforeItsRecord() {
        // Nothing reads the record on a 1x screen: nothing is kept. A screen above 1x that comes
        // later starts from the picture scaled up, then draws what follows at its resolution.
        QImageCanvas canvas(8, 8);
        canvas.SetPenColor(0x0000FF);
        canvas.MoveTo(0, 1);
        canvas.LineTo(8, 1);
        QVERIFY(canvas.Record().Calls().empty());
        QCOMPARE(&canvas.DeviceImage(1.0), &canvas.Image());

        canvas.Record().SetWanted(CanvasRecord::Reader::Screen, true);
        // The record starts with the second line, so it cannot redraw the whole picture on its
        // own.
        QVERIFY(!canvas.Record().Complete());
        canvas.MoveTo(0, 6);
        canvas.LineTo(8, 6);
        const QImage screen = canvas.DeviceImage(2.0);
        QCOMPARE(screen.size(), QSize(16, 16));
        // At twice the size, row 1 covers rows 2 and 3, and row 6 covers rows 12 and 13. Row 8
        // belongs to row 4, where nothing was drawn.
        QCOMPARE(screen.pixel(5, 3), qRgb(255, 0, 0));   // the early line, scaled up
        QCOMPARE(screen.pixel(5, 13), qRgb(255, 0, 0));  // the later one, drawn again
        QCOMPARE(screen.pixel(5, 8), qRgb(255, 255, 255));
    }

    void colourIsBlueGreenRed() {
        QCOMPARE(ToQColor(0xFF0000), QColor(0, 0, 255));
        // The bytes are 80 blue, 80 green and 00 red, and 0x80 is 128.
        QCOMPARE(ToQColor(0x808000), QColor(0, 128, 128));
        QCOMPARE(ToQColor(0x000080), QColor(128, 0, 0));
    }

    void fillRectLeavesOutRightAndBottom() {
        QImageCanvas canvas(8, 8);
        canvas.SetBrushColor(0x00FF00);
        canvas.FillRect(2, 2, 5, 4);
        QCOMPARE(NonWhite(canvas.Image()), (Pixels{{2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}}));
        QCOMPARE(canvas.Image().pixel(3, 3), qRgb(0, 255, 0));
    }

    void ellipseStaysInsideItsBox() {
        QImageCanvas canvas(12, 12);
        canvas.SetBrushColor(0x000000);
        canvas.Ellipse(2, 3, 9, 8);
        const Pixels pixels = NonWhite(canvas.Image());
        // Start values that the first pixel replaces; with nothing drawn they stay and the
        // comparison fails.
        int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
        for (const auto& [x, y] : pixels) {
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
        // Both corners of this QRect are inclusive: the ellipse reaches column 8 and row 7, and
        // the given right and bottom, 9 and 8, are left out.
        QCOMPARE(QRect(QPoint(left, top), QPoint(right, bottom)), QRect(QPoint(2, 3), QPoint(8, 7)));
        QCOMPARE(canvas.Image().pixel(5, 5), qRgb(0, 0, 0));
    }

    void polygonIsOutlinedAndFilled() {
        QImageCanvas canvas(12, 12);
        canvas.SetPenColor(0x0000FF);
        canvas.SetBrushColor(0xFF0000);
        const TPoint triangle[] = {{1, 1}, {1, 9}, {9, 5}};
        canvas.Polygon(triangle);
        QCOMPARE(canvas.Image().pixel(1, 5), qRgb(255, 0, 0));  // outline
        QCOMPARE(canvas.Image().pixel(3, 5), qRgb(0, 0, 255));  // inside
        QCOMPARE(canvas.Image().pixel(10, 5), qRgb(255, 255, 255));
    }

    void textIsBlackOnTheBrush() {
        QImageCanvas canvas(40, 30);
        canvas.SetBrushColor(0x00FFFF);
        canvas.TextOut(5, 5, "-12");
        // The corner of the text's box holds no part of a glyph, so it shows the brush: yellow,
        // from full red and green.
        QCOMPARE(canvas.Image().pixel(5, 5), qRgb(255, 255, 0));
        QCOMPARE(canvas.Image().pixel(0, 0), qRgb(255, 255, 255));
        bool black = false;
        for (const auto& [x, y] : NonWhite(canvas.Image())) {
            if (canvas.Image().pixel(x, y) == qRgb(0, 0, 0)) black = true;
        }
        QVERIFY(black);
    }
};

int main(int argc, char** argv) {
    // Made before the tests, because drawing text with Qt fonts needs an application object.
    VextorinApplication app(argc, argv);
    CanvasTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "canvas_test.moc"
