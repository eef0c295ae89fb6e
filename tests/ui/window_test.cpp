// The main window's frame: start state, width rule, strip, mode buttons, focus and key preview.
#include <QAccessible>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextLayout>
#include <QTimer>

#include "plot_support.h"
#include "support.h"
#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/Pictures.h"

namespace {

// The glyph runs of `text` laid out in one line in `font`.
QList<QGlyphRun> GlyphRuns(const QString& text, const QFont& font) {
    // No width is set on the line, so the text is not wrapped. A glyph run carries a single raw
    // font, and through it the font tests learn which face really supplied the characters after
    // any fallback.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

// The button of a twin pair that lies in front at the pair's spot.
QWidget* FrontOf(QWidget* button) { return button->parentWidget()->childAt(button->geometry().center()); }

}  // namespace

// Qt Test runs init() and cleanup() around every test function and every row of its data table, so
// a test starts with new windows and may resize them, type into them or switch layouts without
// undoing it. State outside the windows, such as the program cursor or an installed presenter, has
// to be put back separately.
class WindowTest : public QObject {
    Q_OBJECT
private slots:
    // The fixture's constructor holds checks of its own. When one fails in here, Qt Test records
    // the failure and skips the test function that would have followed.
    void init() { m_fixture = std::make_unique<WindowFixture>(); }
    void cleanup() {
        // A drag test that fails half-way returns before its mouse release and leaves the program
        // cursor at 2. Setting it to 0 here keeps that from reaching the next test, since
        // cleanup() also runs after a failure.
        SetProgramCursor(0);
        m_fixture.reset();
    }

    void startState() {
        TForm1& form = m_fixture->form();
        QCOMPARE(form.windowTitle(), QStringLiteral("Vextorin"));
        QCOMPARE(form.size(), QSize(251, 456));
        // The outer size is the client size plus a frame of 8 pixels in width and 26 in height:
        // 251 + 8 = 259 and 456 + 26 = 482. The width tests further down work with outer sizes.
        QCOMPARE(QSize(form.OuterWidth(), form.OuterHeight()), QSize(259, 482));
        QCOMPARE(form.pos(), QPoint(10, 49));
        QVERIFY(form.IsAlwaysOnTop());
        auto* pages = m_fixture->control<QTabWidget>("PageControl1");
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
        QCOMPARE(pages->tabText(0), QStringLiteral("三角"));
        QCOMPARE(pages->tabText(1), QStringLiteral("常数"));
        QCOMPARE(pages->tabText(2), QStringLiteral("普通"));
        auto* edit1 = m_fixture->control<EditBox>("Edit1");
        // The focus and CurrentEdit() are two separate pieces of state, and the keypad writes into
        // the current edit. Both have to name Edit1 before anything is clicked.
        QCOMPARE(QApplication::focusWidget(), edit1);
        QCOMPARE(form.CurrentEdit(), edit1);
        // These two keys are off in the calculator layout; funThenMinThenMin() follows them as
        // they are switched on and off with the function layout.
        QVERIFY(!m_fixture->control("SpeedButton29")->isEnabled());
        QVERIFY(!m_fixture->control("SpeedButton46")->isEnabled());
        QCOMPARE(m_fixture->control<QLineEdit>("Edit2")->text(), QStringLiteral("y"));
        QCOMPARE(m_fixture->control<QLabel>("StatusBar1")->text(), QString());
        QVERIFY(!m_fixture->control("Shape37")->isVisible());
        QVERIFY(!m_fixture->control("Shape38")->isVisible());
        QCOMPARE(m_fixture->control<PanelStatusBar>("StatusBar2")->PanelText(0),
                 QStringLiteral(" x = 0.15   y = 0.29"));
        // The two buttons of a pair share one spot, so the state of a pair shows in which of them
        // lies in front. At the start these are BitBtn6 over BitBtn5, BitBtn3 over BitBtn4 and
        // BitBtn2 over BitBtn1.
        QCOMPARE(QFrontOf("BitBtn6"), m_fixture->control("BitBtn6"));
        QCOMPARE(QFrontOf("BitBtn3"), m_fixture->control("BitBtn3"));
        QCOMPARE(QFrontOf("BitBtn2"), m_fixture->control("BitBtn2"));
    }

    void cursorsAreOurOwnPictures() {
        // A cursor with a standard shape has a null pixmap, so these checks fail if a picture
        // cursor falls back to a system shape.
        QVERIFY(!ScreenCursor(1).pixmap().isNull());
        QVERIFY(!ScreenCursor(2).pixmap().isNull());
        QVERIFY(ScreenCursor(1).pixmap().toImage() != ScreenCursor(2).pixmap().toImage());
        // Equal cache keys mean the same pixmap data, not merely equal pixels. The strip therefore
        // has to use the cursor that ScreenCursor(1) hands out, not one drawn again from the same
        // picture.
        QCOMPARE(m_fixture->control("Image1")->cursor().pixmap().cacheKey(),
                 ScreenCursor(1).pixmap().cacheKey());
    }

    // clang-format off
    void fontTableResolvesToInstalledFonts_data() {
        // The first column is the font name that is asked for, the second the family that has to
        // come out of the matching.
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("family");
        QTest::newRow("宋体") << "宋体" << "WenQuanYi Micro Hei Vextorin";
        QTest::newRow("Arial") << "Arial" << "Liberation Sans";
        QTest::newRow("MS Sans Serif") << "MS Sans Serif" << "Liberation Sans";
        QTest::newRow("MS Serif") << "MS Serif" << "Liberation Serif";
        QTest::newRow("Lucida Handwriting") << "Lucida Handwriting" << "Liberation Serif";
    }
    // clang-format on

    void fontTableResolvesToInstalledFonts() {
        QFETCH(QString, design);
        QFETCH(QString, family);
        const QFont font = DesignFont(design, 16);
        // QFontInfo reports the font that was really matched, while QFont::family() would just
        // return the name that was asked for.
        QCOMPARE(QFontInfo(font).family(), family);
        // Chinese text in any of these fonts is drawn in a CJK face, never as empty boxes: the
        // program's own in "宋体", the installed one where a Latin family lacks the characters.
        const QStringList cjk{CjkFamily(), QStringLiteral("WenQuanYi Micro Hei")};
        // The rows with a Latin family may take their Chinese glyphs from this installed face, so
        // its absence is reported here and not as a puzzling family name in the loop.
        QVERIFY(QFontDatabase::families().contains(cjk[1]));
        for (const QGlyphRun& run : GlyphRuns(QStringLiteral("表达式"), font)) {
            QVERIFY2(cjk.contains(run.rawFont().familyName()), qPrintable(run.rawFont().familyName()));
            // The other rows may end in either CJK face, but 宋体 has to use the program's own one.
            if (design == QStringLiteral("宋体")) QCOMPARE(run.rawFont().familyName(), cjk[0]);
            // Glyph index 0 is the font's missing-character glyph, the empty box.
            for (quint32 glyph : run.glyphIndexes()) QVERIFY(glyph != 0);
        }
    }

    // The program's CJK face holds every character of the program's texts and draws them exactly
    // as the installed face does; a character it lacks comes from the installed face.
    void ownCjkFaceCoversTheTextsAndDrawsThemAsTheInstalledFace() {
        QCOMPARE(CjkFamily(), QStringLiteral("WenQuanYi Micro Hei Vextorin"));
        // Collects each non-ASCII character once, in the order in which it is first met, and so
        // serves as both the set to check and the sample text to draw.
        QString texts;
        for (const char* folder : {"engine", "plot", "ui"}) {
            // The iterator does not descend into subfolders, so the scan covers the sources lying
            // directly in these three folders.
            QDirIterator files(QStringLiteral(VEXTORIN_SOURCE_DIR "/") + QLatin1String(folder),
                               {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
            while (files.hasNext()) {
                QFile file(files.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                // The whole file is read, so characters in source comments count as well as those
                // in string literals, and the face has to hold them too.
                for (const QChar c : QString::fromUtf8(file.readAll())) {
                    if (c.unicode() > 0x7F && !texts.contains(c)) texts += c;
                }
            }
        }
        // Guards against a scan that found nothing, with which the coverage loop would pass
        // without checking a character. The two characters must be neighbours in the collected
        // text, so no other new character may turn up between their first appearances.
        QVERIFY(texts.contains(QStringLiteral("常数")));
        const QRawFont own = QRawFont::fromFont(DesignFont(QStringLiteral("宋体"), 12));
        // Makes sure that the raw font is the program's own face; with a substitute the loop below
        // would test the wrong font.
        QCOMPARE(own.familyName(), CjkFamily());
        for (const QChar c : texts) {
            // Run ui/resources/make_cjk_font.py when this fails.
            QVERIFY2(own.supportsCharacter(c),
                     qPrintable(QStringLiteral("%1 (U+%2) is not in the program's CJK face")
                                    .arg(c)
                                    .arg(c.unicode(), 4, 16, QChar(u'0'))));
        }
        // The printable ASCII characters, 0x20 to 0x7E, join after the coverage loop, so they are
        // compared as drawn pixels but are not part of that loop.
        for (char16_t ascii = 0x20; ascii < 0x7F; ++ascii) texts += QChar(ascii);

        // Draws the same text with the same settings into a new white image, so that two results
        // differ just where the glyphs or their spacing differ.
        const auto draw = [&](const QString& family, int pixelSize, bool bold) {
            QFont font(family);
            font.setPixelSize(pixelSize);
            font.setBold(bold);
            // The height allows eight rows of the pixel size plus 8: 12 px gives an image of 1200
            // × 160, 27 px one of 1200 × 280. Text that runs past the lower edge is not compared.
            QImage image(1200, 8 * (pixelSize + 8), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // The sample is mostly a run without spaces, so wrapping at word ends alone would not
            // be enough to keep it inside the image.
            painter.drawText(image.rect(), Qt::TextWordWrap | Qt::TextWrapAnywhere, texts);
            return image;
        };
        for (const int pixelSize : {12, 16, 20, 27}) {
            for (const bool bold : {false, true}) {
                const QImage ours = draw(CjkFamily(), pixelSize, bold);
                const QImage installed = draw(QStringLiteral("WenQuanYi Micro Hei"), pixelSize, bold);
                // Shows that the comparison can tell faces apart. If unknown family names all
                // ended in one substitute, the equality below would hold and prove nothing.
                QVERIFY(ours != draw(QStringLiteral("Liberation Serif"), pixelSize, bold));
                QVERIFY2(ours == installed,
                         qPrintable(QStringLiteral("%1 px%2").arg(pixelSize).arg(bold ? " bold" : "")));
            }
        }

        const QString notInOurTexts = QStringLiteral("猫");
        // The example has to be a character that the scanned sources do not use. Once one of them
        // does, this line fails and the fallback needs another example.
        QVERIFY(!texts.contains(notInOurTexts));
        const QList<QGlyphRun> runs = GlyphRuns(notInOurTexts, DesignFont(QStringLiteral("宋体"), 12));
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].rawFont().familyName(), QStringLiteral("WenQuanYi Micro Hei"));
        // value(0) gives 0 for an empty list, so a run without glyphs fails the check and is not
        // read out of range.
        QVERIFY(runs[0].glyphIndexes().value(0) != 0);
    }

    void plotPanelIsBuiltAfterTheFirstPaintOrWhenFirstNeeded() {
        // The fixture has already waited for its own panel, so its windows are of no use here.
        // Each block below makes its own set, which is destroyed at the end of the block before
        // the next one is created.
        m_fixture.reset();
        const auto panelOf = [](TForm1& form) { return form.findChild<QWidget*>(QStringLiteral("Panel5")); };
        {
            // Shown: the calculator first, the panel right after, without any action.
            ApplicationWindows windows = CreateApplicationWindows();
            QVERIFY(panelOf(*windows.Form1) == nullptr);
            windows.Form1->show();
            // The panel is built once the event loop has delivered the first paint, so this polls
            // where the check before show() could look at once.
            QTRY_VERIFY(panelOf(*windows.Form1) != nullptr);
        }
        {
            // Before the first paint, the function layout builds it, behind the calculator column,
            // and next after the input line for the Tab key.
            ApplicationWindows windows = CreateApplicationWindows();
            TForm1& form = *windows.Form1;
            QVERIFY(panelOf(form) == nullptr);
            // click() works on a button whose window is not shown and runs the connected code
            // before it returns. The panel therefore has to exist on the next line, without any
            // waiting.
            form.findChild<QPushButton*>(QStringLiteral("BitBtn6"))->click();
            QWidget* panel = panelOf(form);
            QVERIFY(panel != nullptr);
            // The form has not been shown yet, so isVisible() would be false for any child.
            // isHidden() tells whether the panel itself was hidden.
            QVERIFY(!panel->isHidden());
            // The client width is 791 - 8 = 783. Taking off the 7 pixels of the strip and the 531
            // of the panel puts the panel's left edge at 245.
            QCOMPARE(panel->geometry(), QRect(783 - 7 - 531, 0, 531, 456));
            // 245 is the panel's first pixel column, just right of the calculator column, while x
            // = 100 lies where the two overlap and the column has to win.
            QCOMPARE(form.childAt(QPoint(245, 100)), panel);
            QVERIFY(form.childAt(QPoint(100, 100)) != panel);
            // Back to the calculator layout and to the function layout again: the panel has to
            // outlast the switch with its picture still to be found in it.
            form.findChild<QPushButton*>(QStringLiteral("BitBtn5"))->click();
            QCOMPARE(form.findChild<QWidget*>(QStringLiteral("Image2"))->accessibleName(),
                     QStringLiteral("函数图象"));
            form.findChild<QPushButton*>(QStringLiteral("BitBtn6"))->click();
            form.show();
            form.activateWindow();
            // The application has a focus widget only while one of its windows is active, so the
            // Tab check has to wait for that.
            QVERIFY(QTest::qWaitForWindowActive(&form));
            auto* edit1 = form.findChild<QWidget*>(QStringLiteral("Edit1"));
            edit1->setFocus();
            QTest::keyClick(edit1, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), form.findChild<QWidget*>(QStringLiteral("Edit2")));
        }
        {
            // Zooming out with Ctrl+U in the calculator layout acts on the picture it builds.
            ApplicationWindows windows = CreateApplicationWindows();
            QVERIFY(panelOf(*windows.Form1) == nullptr);
            windows.Form1->findChild<QAction*>(QStringLiteral("Action1"))->trigger();
            QVERIFY(panelOf(*windows.Form1) != nullptr);
            // The scale belongs to the one JCoordinate instance and not to the window, so it can
            // be read without going through the panel.
            QCOMPARE(JCoordinate::Instance().GetScale(), 90);
        }
    }

    void stripShowsTheMiddleOfItsGrip() {
        // The 16 × 600 grip centred in the 7 × 456 strip: its dots from row 240 show from row 168.
        const QImage strip = m_fixture->control("Image1")->grab().toImage();
        // 251 - 7 = 244 is where the strip begins, and it runs the full client height of 456.
        QCOMPARE(strip.size(), QSize(7, 456));
        QCOMPARE(strip.pixelColor(0, 0), QColor(212, 208, 200));
        // Centring cuts (600 - 456) / 2 = 72 rows off the top of the grip, which brings its row
        // 240 to 240 - 72 = 168. The pixel at (0, 0) lies clear of the dots and shows the plain
        // face colour.
        QCOMPARE(strip.pixelColor(3, 168), QColor(Qt::white));
        QCOMPARE(strip.pixelColor(5, 170), QColor(128, 128, 128));
    }

    void picturesNotShownAreNotMadeAtStart() {
        // In the calculator layout neither the plot picture nor the about picture is made; the plot
        // picture is, with its axes, once the function layout paints it.
        auto* image2 = m_fixture->control<PlotPicture>("Image2");
        QVERIFY(!image2->Canvas().ImageMade());
        auto* about = m_fixture->windows.Form2->findChild<QLabel*>(QStringLiteral("Image1"));
        QVERIFY(about->pixmap().isNull());
        m_fixture->click("BitBtn6");
        // The click switches the layout at once, but the picture is made when the paint event
        // arrives, so this has to poll.
        QTRY_VERIFY(image2->Canvas().ImageMade());
        QCOMPARE(image2->Image(), AxesOnly());
    }

    void plotPictureIsBoundWithAxes() {
        auto* image2 = m_fixture->control<PlotPicture>("Image2");
        // The function layout is never entered in this test, so Image() has to deliver the
        // finished picture, axes included, without the control having been painted.
        const QImage& image = image2->Image();
        QCOMPARE(image.size(), QSize(512, 358));
        QCOMPARE(image2->size(), QSize(512, 358));
        // The frame was bound with its origin at (256, 179) and the axes drawn through it.
        QCOMPARE(image.pixel(30, 179), qRgb(0, 0, 0));
        // (256, 179) is the middle of 512 × 358. Row 179 is the horizontal axis and column 256 the
        // vertical one; the white point at (30, 100) lies on neither.
        QCOMPARE(image.pixel(256, 120), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(30, 100), qRgb(255, 255, 255));
        QCOMPARE(image2->cursor().shape(), Qt::CrossCursor);
    }

    // clang-format off
    void controlsLieAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        // The rectangles are relative to each control's parent, as geometry() reports them. That
        // is why the buttons at y = 6 are not at the top of the window.
        QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 241, 56);
        QTest::newRow("Edit1") << "Edit1" << QRect(4, 3, 234, 28);
        QTest::newRow("Label1") << "Label1" << QRect(4, 31, 234, 22);
        QTest::newRow("Panel4") << "Panel4" << QRect(0, 56, 241, 35);
        // BitBtn6 and BitBtn5 have the same rectangle on purpose: they are a twin pair, and
        // FrontOf() finds the one in front by looking at the centre of that spot.
        QTest::newRow("BitBtn6") << "BitBtn6" << QRect(107, 6, 40, 20);
        QTest::newRow("BitBtn5") << "BitBtn5" << QRect(107, 6, 40, 20);
        QTest::newRow("BitBtn3") << "BitBtn3" << QRect(152, 6, 40, 20);
        QTest::newRow("BitBtn2") << "BitBtn2" << QRect(197, 6, 40, 20);
        QTest::newRow("Panel2") << "Panel2" << QRect(0, 91, 241, 165);
        QTest::newRow("Panel3") << "Panel3" << QRect(0, 256, 241, 201);
        QTest::newRow("StatusBar1") << "StatusBar1" << QRect(1, 178, 239, 22);
        QTest::newRow("Image1") << "Image1" << QRect(244, 0, 7, 456);
        // The panel ends where the strip begins, at 251 - 7 = 244, so in the calculator layout its
        // left edge lies at 244 - 531 = -287, outside the window.
        QTest::newRow("Panel5") << "Panel5" << QRect(244 - 531, 0, 531, 456);
        QTest::newRow("Edit2") << "Edit2" << QRect(10, 39, 160, 26);
        QTest::newRow("Edit3") << "Edit3" << QRect(198, 39, 227, 26);
        QTest::newRow("Button1") << "Button1" << QRect(434, 40, 43, 23);
        QTest::newRow("Button2") << "Button2" << QRect(483, 40, 42, 22);
        QTest::newRow("Image2") << "Image2" << QRect(10, 71, 512, 358);
        QTest::newRow("Shape37") << "Shape37" << QRect(10, 176, 512, 1);
        QTest::newRow("Shape38") << "Shape38" << QRect(16, 71, 1, 358);
        QTest::newRow("StatusBar2") << "StatusBar2" << QRect(2, 433, 527, 23);
        QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(379, 435, 150, 21);
        QTest::newRow("ControlBar1") << "ControlBar1" << QRect(3, 1, 518, 30);
        QTest::newRow("SpeedButton26") << "SpeedButton26" << QRect(13, 9, 42, 39);
        QTest::newRow("SpeedButton29") << "SpeedButton29" << QRect(142, 9, 19, 40);
        QTest::newRow("SpeedButton46") << "SpeedButton46" << QRect(161, 9, 23, 40);
        QTest::newRow("SpeedButton1") << "SpeedButton1" << QRect(4, 4, 45, 26);
    }
    // clang-format on

    void controlsLieAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        // The byte array made from the name lives until the end of the full expression, which is
        // long enough for control() to use the pointer.
        QCOMPARE(m_fixture->control(name.toUtf8().constData())->geometry(), geometry);
    }

    void calculatorColumnHidesThePlotPanel() {
        // In the calculator layout the plot panel's left part lies behind the column.
        TForm1& form = m_fixture->form();
        // (20, 20) lies inside both Panel1 and the plot panel, which spans x from -287 to 244
        // here, so the result depends on which of them is in front. childAt() returns the
        // innermost child, hence the test for Panel1 or anything inside it.
        QWidget* atDisplay = form.childAt(20, 20);
        QVERIFY(atDisplay != nullptr);
        QVERIFY(m_fixture->control("Panel1")->isAncestorOf(atDisplay) ||
                atDisplay == m_fixture->control("Panel1"));
    }

    // clang-format off
    void widthRule_data() {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        // The rows sit on both sides of each limit. A request below 270 becomes 259, one above 770
        // becomes 791, and from 270 to 770 it is kept: 269 gives 259, 270 stays, 770 stays, 771
        // gives 791.
        QTest::newRow("100") << 100 << 259;
        QTest::newRow("260 of the Min pair") << 260 << 259;
        QTest::newRow("269") << 269 << 259;
        QTest::newRow("270") << 270 << 270;
        QTest::newRow("528") << 528 << 528;
        QTest::newRow("770") << 770 << 770;
        QTest::newRow("771") << 771 << 791;
        QTest::newRow("2000") << 2000 << 791;
    }
    // clang-format on

    void widthRule() {
        QFETCH(int, requested);
        QFETCH(int, expected);
        TForm1& form = m_fixture->form();
        form.SetOuterSize(requested, 482);
        QCOMPARE(form.OuterWidth(), expected);
        QCOMPARE(form.width(), expected - 8);
        QCOMPARE(form.OuterHeight(), 482);
        // The strip and the plot panel stay aligned to the right edge.
        QCOMPARE(m_fixture->control("Image1")->geometry(), QRect(expected - 8 - 7, 0, 7, 456));
        // With a width of 528 the strip stands at 528 - 8 - 7 = 513 and the panel at 513 - 531 =
        // -18, so part of the panel is still behind the calculator column.
        QCOMPARE(m_fixture->control("Panel5")->x(), expected - 8 - 7 - 531);
    }

    // clang-format off
    void stripDoubleClick_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("expected");
        // The choice turns at 528: a narrower window opens to 791, and one of 528 or more closes
        // to 259.
        QTest::newRow("527") << 527 << 791;
        QTest::newRow("528") << 528 << 259;
        QTest::newRow("791") << 791 << 259;
        QTest::newRow("259") << 259 << 791;
    }
    // clang-format on

    void stripDoubleClick() {
        QFETCH(int, width);
        QFETCH(int, expected);
        TForm1& form = m_fixture->form();
        form.SetOuterSize(width, 482);
        QWidget* strip = m_fixture->control("Image1");
        DoubleClickAndHold(strip, QPoint(3, 100), Qt::LeftButton);
        // The helper leaves the button held, and the second press has started a drag. The release
        // ends it, and so the cursor is back at 0 below.
        Release(strip, QPoint(3, 100), Qt::LeftButton);
        QCOMPARE(form.OuterWidth(), expected);
        QCOMPARE(ProgramCursor(), 0);
    }

    // clang-format off
    void doubleClickAndHoldDragsAfterOneSkippedMove_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
    }
    // clang-format on

    void doubleClickAndHoldDragsAfterOneSkippedMove() {
        QFETCH(Qt::MouseButton, button);
        TForm1& form = m_fixture->form();
        QWidget* strip = m_fixture->control("Image1");
        // The second press of the double-click starts a drag; its first move only clears the
        // skip flag.
        DoubleClickAndHold(strip, QPoint(3, 100), button);
        // The fixture starts at 259, below 528, so the double-click itself opens the window to 791
        // before any move arrives.
        QCOMPARE(form.OuterWidth(), 791);
        QCOMPARE(ProgramCursor(), 2);
        Move(strip, QPoint(-600, 100), button);
        QCOMPARE(form.OuterWidth(), 791);
        // Same position as before, but now it counts. At width 791 the strip stands at client x
        // 776, so the pointer is at 176. By the formula in stripDragFollowsThePointer() the
        // request is 176 + 4 + (7 - 3 + 3) = 187, which the width rule turns into 259.
        Move(strip, QPoint(-600, 100), button);
        QCOMPARE(form.OuterWidth(), 259);
        Release(strip, QPoint(-600, 100), button);
        QCOMPARE(ProgramCursor(), 0);
    }

    // clang-format off
    void stripDragFollowsThePointer_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("expected");
        // The requests are outer widths and pass through the same rule as in widthRule(): 500, 270
        // and 640 are kept, while 269 and 771 snap to the narrow and the wide end.
        QTest::newRow("left, inside the range") << Qt::LeftButton << 500 << 500;
        QTest::newRow("left, 270 stays") << Qt::LeftButton << 270 << 270;
        QTest::newRow("left, snaps to 259") << Qt::LeftButton << 269 << 259;
        QTest::newRow("left, snaps to 791") << Qt::LeftButton << 771 << 791;
        QTest::newRow("right button drags too") << Qt::RightButton << 640 << 640;
    }
    // clang-format on

    void stripDragFollowsThePointer() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, request);
        QFETCH(int, expected);
        TForm1& form = m_fixture->form();
        QWidget* strip = m_fixture->control("Image1");
        const int pressX = 2;
        QTest::mousePress(strip, button, {}, QPoint(pressX, 100));
        QCOMPARE(ProgramCursor(), 2);
        // The drag cursor is set for the whole application, so it stays while the pointer is
        // outside the narrow strip. The cache key shows that it is the picture of ScreenCursor(2).
        QCOMPARE(QApplication::overrideCursor()->pixmap().cacheKey(), ScreenCursor(2).pixmap().cacheKey());
        // Requested outer width = pointer's screen x - outer left edge + (7 - pressX + 3).
        const int outerLeft = form.mapToGlobal(QPoint(0, 0)).x() - 4;
        // Solves the formula for the pointer. With pressX = 2 the bracket is 8, so a request of
        // 500 puts the pointer 492 pixels right of the outer left edge; that edge is 4 pixels,
        // half the frame's 8, left of the client area.
        const int screenX = outerLeft + request - (7 - pressX + 3);
        // mouseMove() takes a position inside the widget, so the screen point is converted back
        // into the strip's own coordinates.
        QTest::mouseMove(strip,
                         strip->mapFromGlobal(QPoint(screenX, strip->mapToGlobal(QPoint(0, 100)).y())));
        QCOMPARE(form.OuterWidth(), expected);
        QCOMPARE(form.OuterHeight(), 482);
        QTest::mouseRelease(strip, button, {}, QPoint(pressX, 100));
        QCOMPARE(ProgramCursor(), 0);
        // A null pointer means that no override cursor is left, so the drag has to take off as
        // many as it put on.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Without a drag a move changes nothing.
        QTest::mouseMove(strip, QPoint(3, 50));
        QCOMPARE(form.OuterWidth(), expected);
    }

    void funThenMinThenMin() {
        TForm1& form = m_fixture->form();
        m_fixture->click("BitBtn6");
        QCOMPARE(form.OuterWidth(), 791);
        QCOMPARE(form.CurrentEdit(), m_fixture->control("Edit2"));
        QCOMPARE(QApplication::focusWidget(), m_fixture->control("Edit2"));
        // Edit2 starts with the text "y", so position 1 is behind its last character and typing
        // carries on from there.
        QCOMPARE(m_fixture->control<QLineEdit>("Edit2")->cursorPosition(), 1);
        QVERIFY(m_fixture->control("SpeedButton29")->isEnabled());
        QCOMPARE(QFrontOf("BitBtn6"), m_fixture->control("BitBtn5"));

        m_fixture->click("BitBtn2");
        // The mini layout keeps the narrow width and cuts the height: 84 + 26 = 110.
        QCOMPARE(QSize(form.OuterWidth(), form.OuterHeight()), QSize(259, 110));
        QCOMPARE(form.size(), QSize(251, 84));
        QCOMPARE(form.CurrentEdit(), m_fixture->control("Edit1"));
        QCOMPARE(QApplication::focusWidget(), m_fixture->control("Edit1"));
        QCOMPARE(QFrontOf("BitBtn2"), m_fixture->control("BitBtn1"));

        m_fixture->click("BitBtn1");
        QCOMPARE(QSize(form.OuterWidth(), form.OuterHeight()), QSize(259, 482));
        QCOMPARE(QFrontOf("BitBtn2"), m_fixture->control("BitBtn2"));
        // Leaving the mini layout brings back the full height but not the function width. The pair
        // still shows BitBtn5 and both keys stay enabled, although the window is only 259 wide.
        QCOMPARE(QFrontOf("BitBtn6"), m_fixture->control("BitBtn5"));
        QVERIFY(m_fixture->control("SpeedButton29")->isEnabled());
        QVERIFY(m_fixture->control("SpeedButton46")->isEnabled());
        QCOMPARE(form.CurrentEdit(), m_fixture->control("Edit1"));

        m_fixture->click("BitBtn5");
        // The width was 259 already, so this click shows in the two keys and in the pair going
        // back to BitBtn6.
        QCOMPARE(form.OuterWidth(), 259);
        QVERIFY(!m_fixture->control("SpeedButton29")->isEnabled());
        QVERIFY(!m_fixture->control("SpeedButton46")->isEnabled());
        QCOMPARE(QFrontOf("BitBtn6"), m_fixture->control("BitBtn6"));
    }

    void topPairTogglesAlwaysOnTop() {
        TForm1& form = m_fixture->form();
        m_fixture->click("BitBtn3");
        QVERIFY(!form.IsAlwaysOnTop());
        // Qt hides a widget when its window flags are changed, until it is shown again. So after
        // the switch the window has to be visible, of the same size, active and with the focus
        // where it was.
        QVERIFY(form.isVisible());
        QCOMPARE(QFrontOf("BitBtn3"), m_fixture->control("BitBtn4"));
        QCOMPARE(form.size(), QSize(251, 456));
        QVERIFY(form.isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), m_fixture->control("Edit1"));
        m_fixture->click("BitBtn4");
        QVERIFY(form.IsAlwaysOnTop());
        QCOMPARE(QFrontOf("BitBtn3"), m_fixture->control("BitBtn3"));
    }

    // Changing the on-top flag must not leave CurrentEdit behind the focus: on X11 a re-created
    // native window stops delivering focus changes to the edit boxes.
    void currentEditFollowsTheFocusAfterOnTopChanges() {
        TForm1& form = m_fixture->form();
        m_fixture->click("BitBtn6");
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        auto* edit3 = m_fixture->control<QLineEdit>("Edit3");
        // Three switches, off, on and off again, so that a loss of focus tracking shows whichever
        // way the flag changes. Each round adds one digit to either box, which gives "222" and
        // "333" at the end.
        for (const char* onTopButton : {"BitBtn3", "BitBtn4", "BitBtn3"}) {
            m_fixture->click(onTopButton);
            QTest::mouseClick(edit3, Qt::LeftButton);
            QCOMPARE(form.CurrentEdit(), edit3);
            m_fixture->click("SpeedButton37");  // "2"
            QVERIFY(edit3->text().endsWith(u'2'));
            QTest::mouseClick(edit1, Qt::LeftButton);
            QCOMPARE(form.CurrentEdit(), edit1);
            m_fixture->click("SpeedButton38");  // "3"
            QVERIFY(edit1->text().endsWith(u'3'));
            // Tab and the program move it too.
            edit3->setFocus(Qt::TabFocusReason);
            QCOMPARE(form.CurrentEdit(), edit3);
        }
        QCOMPARE(edit3->text(), QStringLiteral("222"));
        QCOMPARE(edit1->text(), QStringLiteral("333"));
    }

    void clickedEditBecomesCurrentAndPageSwitchGivesItTheFocus() {
        TForm1& form = m_fixture->form();
        m_fixture->click("BitBtn6");
        QWidget* edit3 = m_fixture->control("Edit3");
        QTest::mouseClick(edit3, Qt::LeftButton);
        QCOMPARE(form.CurrentEdit(), edit3);
        m_fixture->click("Button1");
        // The focus is moved away by hand so that the check does not depend on whether a click on
        // Button1 takes it. Button1 is no edit box, so Edit3 has to remain the current one.
        m_fixture->control("Button1")->setFocus();
        QVERIFY(QApplication::focusWidget() != edit3);
        auto* pages = m_fixture->control<QTabWidget>("PageControl1");
        // Clicks the tab itself, so the page changes the way it does for a user, and the switch
        // has to hand the focus to the current edit box.
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), edit3);
    }

    void keypadKeysNeverTakeTheFocus() {
        auto* pages = m_fixture->control<QTabWidget>("PageControl1");
        pages->setCurrentIndex(0);
        m_fixture->click("SpeedButton1");
        m_fixture->click("SpeedButton26");
        // Neither the page switch nor the two keys may keep the focus, or typing on the keyboard
        // would no longer reach the edit box.
        QCOMPARE(QApplication::focusWidget(), m_fixture->control("Edit1"));
    }

    // clang-format off
    void modifierKeysColourTheGuideLines_data() {
        // The key and the modifier pass through the table as plain int and are cast back where
        // they are used.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifier");
        QTest::addColumn<QString>("coloured");
        QTest::addColumn<QString>("untouched");
        QTest::newRow("Alt colours the vertical guide") << int(Qt::Key_Alt) << int(Qt::AltModifier)
                                                         << "Shape38" << "Shape37";
        QTest::newRow("Ctrl colours the horizontal guide")
            << int(Qt::Key_Control) << int(Qt::ControlModifier) << "Shape37" << "Shape38";
    }
    // clang-format on

    void modifierKeysColourTheGuideLines() {
        QFETCH(int, key);
        QFETCH(int, modifier);
        QFETCH(QString, coloured);
        QFETCH(QString, untouched);
        auto* colouredLine = m_fixture->control<ShapeLine>(coloured.toUtf8().constData());
        auto* untouchedLine = m_fixture->control<ShapeLine>(untouched.toUtf8().constData());
        // The keys are sent to the focused edit box and not to the form, so the guides change
        // colour only if the form sees its children's keys as well.
        QWidget* edit1 = m_fixture->control("Edit1");
        const QColor buttonFace = m_fixture->form().palette().color(QPalette::Button);
        // With a black button colour a coloured and an untouched guide would look the same, and
        // the checks below would say nothing.
        QVERIFY(buttonFace != QColor(Qt::black));
        // As X11 reports them: the state before the key, which QKeyEvent turns into the state
        // after it (held on press, released on release).
        QTest::keyPress(edit1, Qt::Key(key), Qt::NoModifier);
        QCOMPARE(colouredLine->PenColor(), buttonFace);
        QCOMPARE(untouchedLine->PenColor(), QColor(Qt::black));
        QTest::keyRelease(edit1, Qt::Key(key), Qt::KeyboardModifiers(modifier));
        QCOMPARE(colouredLine->PenColor(), QColor(Qt::black));
    }

    void tabFocusKeepsTheCaret() {
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        edit1->setText(QStringLiteral("123"));
        edit1->setCursorPosition(1);
        m_fixture->control("BitBtn6")->setFocus();
        edit1->setFocus(Qt::TabFocusReason);
        // A plain QLineEdit selects all of its text when Tab brings the focus, so the next key
        // would replace the expression. Here the caret has to stay at 1, between "1" and "2".
        QVERIFY(!edit1->hasSelectedText());
        QCOMPARE(edit1->cursorPosition(), 1);
    }

    void focusFromAnotherWindowKeepsASelection() {
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        edit1->setText(QStringLiteral("12345"));
        edit1->setSelection(1, 2);
        // Sending the two focus events directly imitates a switch to another window and back
        // without needing a second window. The selection of two characters from index 1, "23" of
        // "12345", has to outlast both.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(edit1, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(edit1, &in);
        QCOMPARE(edit1->selectedText(), QStringLiteral("23"));
    }

    void tabReachesOnlyWhatTheLayoutShows_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("reached");
        QTest::addColumn<QStringList>("hidden");
        const QStringList plotPanel{"Edit2", "Edit3", "Button1", "Button2"};
        // qt_tabwidget_tabbar is the object name that Qt itself gives to the tab bar inside a
        // QTabWidget.
        QTest::newRow("calculator") << QStringList{} << QStringList{"Edit1", "qt_tabwidget_tabbar"}
                                    << plotPanel;
        // The mini layout leaves 84 pixels of client height, so the tab bar counts as hidden along
        // with the plot panel's controls.
        QTest::newRow("mini") << QStringList{"BitBtn2"} << QStringList{"Edit1"}
                              << plotPanel + QStringList{"qt_tabwidget_tabbar"};
        QTest::newRow("function") << QStringList{"BitBtn6"}
                                  << plotPanel + QStringList{"Edit1", "qt_tabwidget_tabbar"} << QStringList{};
        QTest::newRow("function, then calculator")
            << QStringList{"BitBtn6", "BitBtn5"} << QStringList{"Edit1", "qt_tabwidget_tabbar"} << plotPanel;
        QTest::newRow("mini, then full")
            << QStringList{"BitBtn2", "BitBtn1"} << QStringList{"Edit1", "qt_tabwidget_tabbar"} << plotPanel;
    }

    void tabReachesOnlyWhatTheLayoutShows() {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, reached);
        QFETCH(QStringList, hidden);
        for (const QString& name : clicks) m_fixture->click(name.toLatin1().constData());
        QSet<QString> visited;
        m_fixture->control("Edit1")->setFocus();
        // The longest row expects six names, so 30 presses go well beyond one round of the focus
        // chain. The name is stored before the key is sent, which makes Edit1 the first entry, and
        // repeats merge in the set.
        for (int i = 0; i < 30; ++i) {
            visited.insert(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (const QString& name : reached) QVERIFY2(visited.contains(name), qPrintable(name));
        for (const QString& name : hidden) {
            QVERIFY2(!visited.contains(name), qPrintable(name));
            // Nor does a reader find it: Qt reports a hidden control as invisible.
            QVERIFY2(QAccessible::queryAccessibleInterface(m_fixture->control(name.toLatin1().constData()))
                         ->state()
                         .invisible,
                     qPrintable(name));
        }
    }

    void toolBarsAreEnteredWithF10() {
        m_fixture->click("BitBtn6");
        QWidget* edit2 = m_fixture->control("Edit2");
        QTRY_COMPARE(QApplication::focusWidget(), edit2);
        const auto focusName = [] {
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        };
        const auto press = [](int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); };
        press(Qt::Key_F10);
        QCOMPARE(focusName(), QStringLiteral("ToolButton4"));
        QStringList walked;
        // The tool buttons form one ring of eight, from 4 to 8 and then 1 to 3. The eighth press
        // therefore arrives at ToolButton4 again, and Left from there steps back to ToolButton3.
        for (int i = 0; i < 8; ++i) {
            press(Qt::Key_Right);
            walked << focusName();
        }
        QCOMPARE(walked, (QStringList{"ToolButton5", "ToolButton6", "ToolButton7", "ToolButton8",
                                      "ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4"}));
        press(Qt::Key_Left);
        QCOMPARE(focusName(), QStringLiteral("ToolButton3"));

        // Space presses the button under the focus, which keeps the focus for the next press.
        press(Qt::Key_Home);
        // Home goes to the first button, ToolButton4, so two steps to the right reach ToolButton6.
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QCOMPARE(focusName(), QStringLiteral("ToolButton6"));
        // The scale is shared by the whole program, so the test compares with the value found here
        // and not with a fixed number.
        const int scale = JCoordinate::Instance().GetScale();
        press(Qt::Key_Space);
        QCOMPARE(JCoordinate::Instance().GetScale(), scale + 10);
        QCOMPARE(focusName(), QStringLiteral("ToolButton6"));

        // Escape goes back to the edit box the keypad writes into.
        press(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), edit2);
        // The pointer still leaves the focus where it was.
        m_fixture->click("ToolButton7");
        QCOMPARE(QApplication::focusWidget(), edit2);

        // In the calculator layout the tool bars are not shown: F10 does nothing there.
        m_fixture->click("BitBtn5");
        QWidget* edit1 = m_fixture->control("Edit1");
        QTRY_COMPARE(QApplication::focusWidget(), edit1);
        press(Qt::Key_F10);
        QCOMPARE(QApplication::focusWidget(), edit1);

        // The colour button's menu opens from the keyboard, with Space or the Down key.
        m_fixture->click("BitBtn6");
        QTRY_COMPARE(QApplication::focusWidget(), edit2);
        auto* colours = m_fixture->form().findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        int opened = 0;
        // aboutToShow comes before the menu is on the screen, so closing is left to a zero timer
        // that fires once the event loop runs again. A menu left open would hold the keyboard and
        // mouse.
        connect(colours, &QMenu::aboutToShow, colours, [&] {
            ++opened;
            QTimer::singleShot(0, colours, &QMenu::close);
        });
        press(Qt::Key_F10);
        QCOMPARE(focusName(), QStringLiteral("ToolButton4"));
        press(Qt::Key_Space);
        QTRY_COMPARE(opened, 1);
    }

    void exportIsCtrlSInEveryLayout() {
        int dialogs = 0;
        SetSaveDialogPresenter([&](QFileDialog&) {
            ++dialogs;
            // No dialog opens and no file name is returned, so the test counts requests without
            // writing a file.
            return QString();
        });
        QTest::keyClick(m_fixture->control("Edit1"), Qt::Key_S, Qt::ControlModifier);
        m_fixture->click("BitBtn2");
        QTest::keyClick(m_fixture->control("Edit1"), Qt::Key_S, Qt::ControlModifier);
        // The presenter refers to the local counter, so it is removed before the check, where a
        // failing QCOMPARE would leave the function early.
        SetSaveDialogPresenter({});
        QCOMPARE(dialogs, 2);
    }

    void statusBar2PanelsKeepTheirWidths() {
        auto* bar = m_fixture->control<PanelStatusBar>("StatusBar2");
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("Panel0"))->width(), 140);
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("Panel1"))->width(), 50);
    }

    void menuAccessKeysOnlyWhileThePlotPanelShows() {
        auto* fileMenu = m_fixture->form().findChild<QMenu*>(QStringLiteral("F1"));
        bool opened = false;
        connect(fileMenu, &QMenu::aboutToShow, fileMenu, [&] {
            opened = true;
            QTimer::singleShot(0, fileMenu, &QMenu::close);
        });
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        QTest::keyClick(edit1, Qt::Key_F, Qt::AltModifier);
        // The key was handled before keyClick() returned, so the menu must not have opened by now,
        // and the hidden tool button must not have taken the focus either.
        QVERIFY(!opened);
        QVERIFY(!m_fixture->control("ToolButton1")->hasFocus());

        m_fixture->click("BitBtn6");
        // The key goes to whatever has the focus after the switch of layout, not to a fixed edit
        // box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(opened);
    }

private:
    // Either button of a pair can be named, since both lie at the same spot; the tests name one
    // and compare the result with the one they expect in front. An unknown name ends the program
    // in control().
    QWidget* QFrontOf(const char* name) { return FrontOf(m_fixture->control(name)); }

    // Null between cleanup() and the next init(), and also after the reset at the start of
    // plotPanelIsBuiltAfterTheFirstPaintOrWhenFirstNeeded().
    std::unique_ptr<WindowFixture> m_fixture;
};

// The application object is created before the test object and outlives it, as widgets, fonts and
// cursors need it.
VEXTORIN_UI_TEST_MAIN(WindowTest)

#include "window_test.moc"
