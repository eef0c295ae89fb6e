// The plot panel's view commands and mouse: clear, zoom, restore, colours, inverse function, menu
// state, shortcuts, bitmap export, coordinates, guides, origin drag and freehand lines.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>
#include <QtMath>

#include <sys/mount.h>
#include <unistd.h>

#include "plot_support.h"
#include "ui/Pictures.h"

namespace {

// Renders the icon at one size and converts it to one pixel format, so that comparing two of these
// images compares their pixels and not the way each icon happens to be stored.
QImage IconImage(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Reads four bytes, lowest first, whatever the byte order of the machine. The address need not be
// aligned, which matters for header fields at offsets such as 2 and 10. The offset is not checked,
// so the caller has to verify the size of the bytes first.
quint32 U32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 U16(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

}  // namespace

// Each test, and each data row of one, runs on a main window of its own, while the coordinate
// frame is a single object shared by the whole process. The expected numbers rest on a new fixture
// starting at scale 100 with the origin at pixel (256, 179). Most picture checks compare with
// AxesOnly(), which draws with the frame's present origin and scale, so a wrong frame has to be
// caught by the separate checks of GetScale() and GetOrigin().
class PlotViewTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_fixture = std::make_unique<PlotFixture>();
        m_frame = &JCoordinate::Instance();
    }
    void cleanup() {
        // The presenters set by the tests capture locals of the test function by reference. They
        // are dropped here, after every test, so that no later export can call one whose locals
        // are gone.
        SetSaveDialogPresenter({});
        m_fixture.reset();
    }

    void clearErasesTheCurvesKeepingTheFrame() {
        // Zooms in from 100 to 110 first, so that a clear that reset the scale to its starting
        // value would be noticed.
        m_fixture->click("ToolButton6");
        QVERIFY(m_fixture->plot("y", "sin(x)"));
        m_fixture->click("Button2");
        QCOMPARE(m_frame->GetScale(), 110);
        QCOMPARE(m_fixture->image(), AxesOnly());
    }

    void zoomOutStopsAtScale20() {
        auto* zoomOut = m_fixture->control("ToolButton5");
        // Eight clicks lead from 90 down to 20, and the button is still enabled on arriving there.
        // Only the ninth click, which finds no room left, disables it.
        for (int click = 1; click <= 8; ++click) {
            m_fixture->click("ToolButton5");
            QCOMPARE(m_frame->GetScale(), 100 - 10 * click);
            QVERIFY(zoomOut->isEnabled());
        }
        // Gives the ninth click a curve to erase; without it the comparison with the bare axes
        // would hold even if that click did nothing.
        QVERIFY(m_fixture->plot("y", "sin(x)"));
        m_fixture->click("ToolButton5");
        QCOMPARE(m_frame->GetScale(), 20);
        QVERIFY(!zoomOut->isEnabled());
        QCOMPARE(m_fixture->image(), AxesOnly());  // erased all the same

        // One step in, from 20 to 30, is enough to make zooming out available again.
        m_fixture->click("ToolButton6");
        QCOMPARE(m_frame->GetScale(), 30);
        QVERIFY(zoomOut->isEnabled());
        QCOMPARE(m_fixture->image(), AxesOnly());
    }

    void aJobEnablesZoomOutEvenAtScale20() {
        auto* zoomOut = m_fixture->control("ToolButton5");
        // Eight clicks reach scale 20 and the ninth disables the button.
        for (int click = 0; click < 9; ++click) m_fixture->click("ToolButton5");
        QVERIFY(!zoomOut->isEnabled());
        QVERIFY(m_fixture->plot("y", "sin(x)"));
        QVERIFY(zoomOut->isEnabled());
        // The button was enabled by the job although the scale is still at its limit, so this
        // click changes no scale and only disables the button again.
        m_fixture->click("ToolButton5");
        QCOMPARE(m_frame->GetScale(), 20);
        QVERIFY(!zoomOut->isEnabled());
    }

    void restoreCentresTheOriginKeepingTheScale() {
        for (int click = 0; click < 9; ++click) m_fixture->click("ToolButton5");
        // Setting the origin on the frame does not go through the panel. The clear that follows
        // brings the picture in line with the moved origin, so that the inequality checked below
        // can come only from the freehand line.
        m_frame->SetOrigin({100, 60});
        m_fixture->click("Button2");
        Press(m_fixture->picture(), {300, 300}, Qt::RightButton);  // a freehand line to erase
        // The line appears while the pointer moves; the check below runs with the button still
        // held.
        Move(m_fixture->picture(), {400, 300}, Qt::RightButton);
        QVERIFY(m_fixture->image() != AxesOnly());
        m_fixture->click("ToolButton7");
        QCOMPARE(m_frame->GetOrigin(), (TPoint{256, 179}));
        QCOMPARE(m_frame->GetScale(), 20);
        QVERIFY(!m_fixture->control("ToolButton5")->isEnabled());  // not touched
        QCOMPARE(m_fixture->image(), AxesOnly());
    }

    // clang-format off
    void inverseFunctionExchangesXAndY_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("newLeft");
        QTest::addColumn<QString>("newRight");
        // The exchange goes letter by letter and knows no function names, so the x inside exp
        // turns into y as well. Each side stays in its own box.
        QTest::newRow("y = exp(x)+x") << "y" << "exp(x)+x" << "x" << "eyp(y)+y";
        // Only the lower-case letters are exchanged: in X+x the second letter becomes y and the
        // first stays.
        QTest::newRow("upper case stays") << "X+x" << "Y*y" << "X+y" << "Y*x";
    }
    // clang-format on

    void inverseFunctionExchangesXAndY() {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, newLeft);
        QFETCH(QString, newRight);
        auto* edit2 = m_fixture->control<QLineEdit>("Edit2");
        auto* edit3 = m_fixture->control<QLineEdit>("Edit3");
        edit2->setText(left);
        edit3->setText(right);
        // The button rewrites the two edit boxes and starts no plot, so the picture has to be the
        // same afterwards.
        const QImage before = m_fixture->image();
        m_fixture->click("ToolButton8");
        QCOMPARE(edit2->text(), newLeft);
        QCOMPARE(edit3->text(), newRight);
        QCOMPARE(m_fixture->image(), before);
    }

    // clang-format off
    void colourItems_data() {
        // The index serves three times: as the item's position in the menu, as the picture the
        // item shows, and as the picture the tool button takes over once the item is chosen.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRgb>("rgb");
        QTest::newRow("Blue") << 0 << "Blue" << qRgb(0, 0, 255);
        QTest::newRow("Black") << 1 << "Black" << qRgb(0, 0, 0);
        QTest::newRow("Teal") << 2 << "Teal" << qRgb(0, 128, 128);
        QTest::newRow("Green") << 3 << "Green" << qRgb(0, 128, 0);
        QTest::newRow("Maroon") << 4 << "Maroon" << qRgb(128, 0, 0);
        QTest::newRow("Red") << 5 << "Red" << qRgb(255, 0, 0);
        QTest::newRow("Lime") << 6 << "Lime" << qRgb(0, 255, 0);
        QTest::newRow("Yellow") << 7 << "Yellow" << qRgb(255, 255, 0);
        QTest::newRow("Fuchsia") << 8 << "Fuchsia" << qRgb(255, 0, 255);
        QTest::newRow("Aqua") << 9 << "Aqua" << qRgb(0, 255, 255);
    }
    // clang-format on

    void colourItems() {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QRgb, rgb);
        auto* menu = m_fixture->form().findChild<QMenu*>("PopupMenu1");
        auto* toolButton4 = m_fixture->control<QToolButton>("ToolButton4");
        // Comes before the access by index: a failed check leaves the function, so the index stays
        // in range. It also fails when an item is added that has no row in the table.
        QCOMPARE(menu->actions().size(), 10);
        QAction* item = menu->actions().at(index);
        QCOMPARE(item->text(), caption);
        QCOMPARE(IconImage(item->icon()), IconImage(ImageListIcon(index)));
        // Before any choice the button shows picture 0, the blue one, which is why the first curve
        // below is expected in blue.
        QCOMPARE(IconImage(toolButton4->icon()), IconImage(ImageListIcon(0)));

        // A curve drawn before keeps its colour; the next curve takes the item's.
        QVERIFY(m_fixture->plot("y", "~x"));
        item->trigger();
        QCOMPARE(IconImage(toolButton4->icon()), IconImage(ImageListIcon(index)));
        QVERIFY(m_fixture->plot("y", "x"));
        // A column away from the origin, where the two lines cross. At scale 100, column 300 is x
        // = 0.44, which puts y = x near row 135 and y = -x near row 223, so neither sample can hit
        // the other curve.
        const int column = 300;
        const int onDiagonal = m_frame->YToPixel(double(m_frame->PixelToX(column)));
        const int onAntiDiagonal = m_frame->YToPixel(-double(m_frame->PixelToX(column)));
        QCOMPARE(QColor(m_fixture->image().pixel(column, onDiagonal)), QColor(rgb));
        QCOMPARE(QColor(m_fixture->image().pixel(column, onAntiDiagonal)), QColor(Qt::blue));
    }

    void zoomMenuTakesTheToolButtonsState() {
        auto* g1 = m_fixture->form().findChild<QMenu*>("G1");
        auto* n5 = m_fixture->form().findChild<QAction*>("N5");
        auto* n4 = m_fixture->form().findChild<QAction*>("N4");
        auto* n6 = m_fixture->form().findChild<QAction*>("N6");
        for (int click = 0; click < 9; ++click) m_fixture->click("ToolButton5");
        // popup() returns at once, unlike exec(), so the test can look at the items while the menu
        // is open and hide it itself.
        g1->popup(QPoint(0, 0));
        QVERIFY(!n5->isEnabled());
        QVERIFY(n4->isEnabled());
        QVERIFY(n6->isEnabled());
        g1->hide();

        n4->trigger();
        QCOMPARE(m_frame->GetScale(), 30);
        g1->popup(QPoint(0, 0));
        QVERIFY(n5->isEnabled());
        g1->hide();
        // A disabled action ignores trigger(), so this step depends on the item having been
        // enabled when the menu was opened just before.
        n5->trigger();
        QCOMPARE(m_frame->GetScale(), 20);
        // Moves the origin off its central place, since otherwise the last check would hold
        // without the item doing anything.
        m_frame->SetOrigin({10, 10});
        n6->trigger();
        QCOMPARE(m_frame->GetOrigin(), (TPoint{256, 179}));
    }

    // clang-format off
    void shortcutsActOnlyWhileTheirButtonIsEnabled_data() {
        // The scale and origin columns hold what is expected after the key. Each shortcut changes
        // one of the two and has to leave the other as it was; for example Ctrl+R moves the origin
        // to (256, 179) and keeps scale 110.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("calculatorLayout");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QPoint>("origin");
        // From scale 110 with the origin at (40, 30).
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << "ToolButton5" << false << 100 << QPoint(40, 30);
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << "ToolButton6" << false << 120 << QPoint(40, 30);
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << "ToolButton7" << false << 110 << QPoint(256, 179);
        // The calculator layout expects the same results as the function layout, so the shortcuts
        // do not depend on which layout is showing.
        QTest::newRow("Ctrl+U, calculator layout") << int(Qt::Key_U) << "ToolButton5" << true << 100 << QPoint(40, 30);
        QTest::newRow("Ctrl+I, calculator layout") << int(Qt::Key_I) << "ToolButton6" << true << 120 << QPoint(40, 30);
        QTest::newRow("Ctrl+R, calculator layout") << int(Qt::Key_R) << "ToolButton7" << true << 110 << QPoint(256, 179);
    }
    // clang-format on

    void shortcutsActOnlyWhileTheirButtonIsEnabled() {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(bool, calculatorLayout);
        QFETCH(int, scale);
        QFETCH(QPoint, origin);
        // The fixture has already chosen the function layout in its constructor; this click
        // switches away from it.
        if (calculatorLayout) m_fixture->click("BitBtn5");
        // Used before each of the two key presses, because the first one changes the frame. Scale
        // 110 and origin (40, 30) both differ from the starting values, so a reset of either would
        // show.
        auto setUp = [this] {
            m_frame->SetScale(110);
            m_frame->SetOrigin({40, 30});
        };
        // The key goes to the focused edit box first, as typed.
        QWidget* focused = QApplication::focusWidget();
        // The casts of the focused widget below are used without a check of their own and rely on
        // this one.
        QVERIFY(qobject_cast<QLineEdit*>(focused) != nullptr);

        setUp();
        const QString text = qobject_cast<QLineEdit*>(focused)->text();
        QTest::keyClick(focused, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(m_frame->GetScale(), scale);
        QCOMPARE(m_frame->GetOrigin(), (TPoint{origin.x(), origin.y()}));
        // Unix key bindings would have the edit box take Ctrl+U to delete its line.
        QCOMPARE(qobject_cast<QLineEdit*>(focused)->text(), text);

        setUp();
        // The temporary byte array lives until the end of the full expression, so the pointer into
        // it is valid throughout the call to control(). With the button disabled, the same key
        // must leave both scale and origin alone.
        m_fixture->control(button.toLatin1().constData())->setEnabled(false);
        QTest::keyClick(focused, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(m_frame->GetScale(), 110);
        QCOMPARE(m_frame->GetOrigin(), (TPoint{40, 30}));
    }

    void exportWritesAnUncompressed24BitBitmap() {
        QTemporaryDir folder;
        const QString path = folder.filePath("plot.bmp");
        {
            // The inner scope closes this file before the export runs, so that the older content
            // is on disk and the export really has something to replace.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older file, replaced without a question");
        }
        QVERIFY(m_fixture->plot("y", "sin(x)"));
        QStringList problems;
        // The presenter stands in for the user: it receives the prepared dialog and returns the
        // chosen path. Its findings are collected and checked after the export, because QVERIFY
        // leaves its function with a bare return, which a lambda that returns a path cannot have.
        SetSaveDialogPresenter([&](QFileDialog& dialog) {
            auto expect = [&](bool holds, const char* what) {
                if (!holds) problems << QString::fromLatin1(what);
            };
            expect(dialog.objectName() == "SaveDialog1", "name");
            expect(dialog.parentWidget() == &m_fixture->form(), "parent");
            expect(dialog.acceptMode() == QFileDialog::AcceptSave, "accept mode");
            expect(dialog.nameFilters() == QStringList{"位图(*.bmp)"}, "filter");
            expect(dialog.defaultSuffix() == "bmp", "suffix");
            expect(dialog.testOption(QFileDialog::DontConfirmOverwrite), "overwrite prompt");
            return path;
        });
        ErrorBoxRecorder errors;
        m_fixture->form().findChild<QAction*>("N2")->trigger();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(", ")));
        QVERIFY(errors.boxes.isEmpty());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        constexpr int kRowBytes = 512 * 3;  // already a multiple of four: no padding
        // 54 + 1536 × 358 = 549942 bytes. This check has to stay ahead of the header reads and the
        // pixel loop, which index into the bytes without checks of their own.
        QCOMPARE(bytes.size(), 54 + kRowBytes * 358);
        QCOMPARE(bytes.left(2), QByteArray("BM"));
        QCOMPARE(U32(bytes, 2), quint32(bytes.size()));
        QCOMPARE(U32(bytes, 10), 54u);   // pixels right after the two headers
        QCOMPARE(U32(bytes, 14), 40u);   // the information header
        QCOMPARE(U32(bytes, 18), 512u);  // width
        QCOMPARE(U32(bytes, 22), 358u);  // height, positive: bottom row first
        QCOMPARE(U16(bytes, 26), 1);     // planes
        QCOMPARE(U16(bytes, 28), 24);    // bits per pixel
        QCOMPARE(U32(bytes, 30), 0u);    // no compression

        const QImage image = m_fixture->image();
        int differences = 0;
        // The file starts with the bottom row, so row 0 of the picture is the last one stored, at
        // byte 54 + 357 × 1536 = 548406, and row 357 is the first, at byte 54.
        for (int row = 0; row < 358; ++row) {
            const auto* line =
                reinterpret_cast<const uchar*>(bytes.constData()) + 54 + (357 - row) * kRowBytes;
            for (int column = 0; column < 512; ++column) {
                // A pixel is stored as blue, green, red, hence the reversed indexes when the
                // colour is put together.
                const uchar* bgr = line + column * 3;
                // Adds one for every pixel that differs. A single comparison of the sum then
                // covers all 512 × 358 pixels.
                differences += qRgb(bgr[2], bgr[1], bgr[0]) != image.pixel(column, row);
            }
        }
        QCOMPARE(differences, 0);
    }

    // clang-format off
    void exportDialogStartsInTheDocumentsFolder_data() {
        // The expected folder is given relative to the temporary home that the test creates.
        QTest::addColumn<bool>("documentsExists");
        QTest::addColumn<QString>("folder");
        QTest::newRow("Documents") << true << "Documents";
        QTest::newRow("no Documents folder: home") << false << "";
    }
    // clang-format on

    void exportDialogStartsInTheDocumentsFolder() {
        QFETCH(bool, documentsExists);
        QFETCH(QString, folder);
        QTemporaryDir home;
        if (documentsExists) QVERIFY(QDir(home.path()).mkdir("Documents"));
        const QByteArray oldHome = qgetenv("HOME");
        // Points the home folder at a temporary one before the dialog is made, so that the result
        // depends on the row's Documents folder and not on the account running the test.
        qputenv("HOME", home.path().toLocal8Bit());
        QString shownIn;
        SetSaveDialogPresenter([&](QFileDialog& dialog) {
            shownIn = dialog.directory().absolutePath();
            // Ends the export as a cancelled one; only the folder the dialog would open in is of
            // interest.
            return QString();
        });
        m_fixture->form().findChild<QAction*>("N2")->trigger();
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the changed home to the tests that follow.
        qputenv("HOME", oldHome);
        QCOMPARE(shownIn, QDir(home.path()).absoluteFilePath(folder));
    }

    // clang-format off
    void exportThatCannotWriteNamesTheFileAndTheReason_data() {
        // Three paths that cannot be created as files: the parent is a regular file, the parent
        // does not exist, or the target is itself a folder. None of them relies on permissions, so
        // they fail for root as well.
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("below a regular file") << "file.txt/plot.bmp";
        QTest::newRow("in a missing folder") << "missing/plot.bmp";
        QTest::newRow("a folder") << "folder";
    }
    // clang-format on

    void exportThatCannotWriteNamesTheFileAndTheReason() {
        QFETCH(QString, relativePath);
        QTemporaryDir folder;
        {
            QFile regular(folder.filePath("file.txt"));
            QVERIFY(regular.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(folder.path()).mkdir("folder"));
        const QString path = folder.filePath(relativePath);
        SetSaveDialogPresenter([&](QFileDialog&) { return path; });
        ErrorBoxRecorder errors;
        QVERIFY(m_fixture->plot("y", "sin(x)"));
        const QImage before = m_fixture->image();
        m_fixture->form().findChild<QAction*>("N2")->trigger();
        QCOMPARE(errors.boxes.size(), 1);
        // The fixed part of the message, with the path in the platform's notation. The reason
        // follows it, and its wording is left open, since it differs from row to row.
        const QString named =
            QStringLiteral("Cannot create file \"%1\". ").arg(QDir::toNativeSeparators(path));
        QVERIFY2(errors.boxes[0].text.startsWith(named), qPrintable(errors.boxes[0].text));
        QVERIFY2(errors.boxes[0].text.size() > named.size() + 2, "no reason given");
        // This is the text a Qt device gives when no error has been recorded, so finding it would
        // mean that the real reason was lost on the way to the message.
        QVERIFY2(!errors.boxes[0].text.contains(QStringLiteral("Unknown error")),
                 qPrintable(errors.boxes[0].text));
        QCOMPARE(errors.boxes[0].parent, &m_fixture->form());
        // Asks for a regular file and not for mere existence, because in the last row the path
        // does exist, as a folder.
        QVERIFY(!QFileInfo(path).isFile());
        QCOMPARE(m_fixture->image(), before);
    }

    void exportOnAFullDiskNamesTheReasonAndKeepsTheOldFile() {
        // A file system too small for the bitmap, so that the write fails midway.
        if (geteuid() != 0) QSKIP("mounting a small file system needs root");
        QTemporaryDir folder;
        const QByteArray mountPoint = QFile::encodeName(folder.path());
        // Mounts 64 KiB over the temporary folder. The bitmap has a fixed size of more than 500
        // KiB whatever the picture shows, so the axes alone are enough and no curve is plotted.
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("cannot mount a tmpfs here");
        // Declared after the folder, so it runs before the folder is removed. The file opened for
        // reading further down is declared later still and is therefore closed first; an open file
        // would keep the file system busy and make the unmount fail.
        const auto unmount = qScopeGuard([&] { ::umount(mountPoint.constData()); });
        const QString path = folder.filePath("plot.bmp");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old picture");
        }
        SetSaveDialogPresenter([&](QFileDialog&) { return path; });
        ErrorBoxRecorder errors;
        m_fixture->form().findChild<QAction*>("N2")->trigger();
        QCOMPARE(errors.boxes.size(), 1);
        // The system's own text for the error, so the reason has to come from the failed write
        // itself.
        QVERIFY2(errors.boxes[0].text.contains(QStringLiteral("No space left on device")),
                 qPrintable(errors.boxes[0].text));
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the old picture"));
        // The old content alone would not show whether a partly written file had been left beside
        // it; the listing does.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"plot.bmp"});  // no leftovers
    }

    void cancelledExportDoesNothing() {
        int shown = 0;
        SetSaveDialogPresenter([&](QFileDialog&) {
            ++shown;
            return QString();
        });
        ErrorBoxRecorder errors;
        m_fixture->form().findChild<QAction*>("N2")->trigger();
        // Shows that the dialog was really reached. Without this count, an export that did nothing
        // at all would pass too.
        QCOMPARE(shown, 1);
        QVERIFY(errors.boxes.isEmpty());
    }

    // clang-format off
    void coordinatesOfThePointer_data() {
        // At the starting frame x = (column - 256) / 100 and y = (179 - row) / 100, since rows
        // count downwards. Pixel (511, 357) thus gives 2.55 and -1.78. A value without a minus
        // sign has a space in its place, which keeps the text at one width.
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QString>("text");
        QTest::newRow("origin") << QPoint(256, 179) << "x =  0.00 y =  0.00";
        QTest::newRow("top-left corner") << QPoint(0, 0) << "x = -2.56 y =  1.79";
        QTest::newRow("bottom-right corner") << QPoint(511, 357) << "x =  2.55 y = -1.78";
    }
    // clang-format on

    void coordinatesOfThePointer() {
        QFETCH(QPoint, pixel);
        QFETCH(QString, text);
        Move(m_fixture->picture(), pixel, Qt::NoButton);
        QCOMPARE(m_fixture->control<PanelStatusBar>("StatusBar2")->PanelText(0), text);
    }

    // clang-format off
    void pointerShapeNearTheOrigin_data() {
        // The area that counts as near is a square reaching 9 pixels from the origin on each axis,
        // not a circle: (247, 188) is nearly 13 pixels away in a straight line and still inside,
        // while 10 pixels along a single axis are outside.
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("shape");
        QTest::newRow("on the origin") << QPoint(256, 179) << int(Qt::SizeAllCursor);
        QTest::newRow("9 pixels off on both axes") << QPoint(247, 188) << int(Qt::SizeAllCursor);
        QTest::newRow("10 pixels right") << QPoint(266, 179) << int(Qt::CrossCursor);
        QTest::newRow("10 pixels up") << QPoint(256, 169) << int(Qt::CrossCursor);
    }
    // clang-format on

    void pointerShapeNearTheOrigin() {
        QFETCH(QPoint, pixel);
        QFETCH(int, shape);
        Move(m_fixture->picture(), pixel, Qt::NoButton);
        QCOMPARE(int(m_fixture->picture()->cursor().shape()), shape);
    }

    void leftPressNearTheOriginDragsIt() {
        PlotPicture* picture = m_fixture->picture();
        QVERIFY(m_fixture->plot("y", "sin(x)"));
        // Six pixels off the origin on both axes, which is near enough to grab it. Such a press
        // starts a drag, so the two guides stay hidden.
        Press(picture, {262, 173}, Qt::LeftButton);
        QVERIFY(!m_fixture->control("Shape37")->isVisible());
        QVERIFY(!m_fixture->control("Shape38")->isVisible());
        Move(picture, {300, 200}, Qt::LeftButton);
        // The origin jumps to the pointer itself; the six pixels between the press and the old
        // origin are not carried along.
        QCOMPARE(m_frame->GetOrigin(), (TPoint{300, 200}));
        QCOMPARE(m_fixture->image(), AxesOnly());  // the axes redrawn there, the curve erased
        Move(picture, {320, 150}, Qt::LeftButton);
        QCOMPARE(m_frame->GetOrigin(), (TPoint{320, 150}));
        QCOMPARE(m_fixture->image(), AxesOnly());
        Release(picture, {320, 150}, Qt::LeftButton);
        // After the release a move no longer drags, so the origin stays where the last held move
        // put it.
        Move(picture, {400, 100}, Qt::NoButton);
        QCOMPARE(m_frame->GetOrigin(), (TPoint{320, 150}));
    }

    void guidesFollowThePointerAndHide() {
        PlotPicture* picture = m_fixture->picture();
        QWidget* horizontal = m_fixture->control("Shape37");
        QWidget* vertical = m_fixture->control("Shape38");
        // Takes the column from the vertical guide and the row from the horizontal one, relative
        // to the picture, so that the result can be compared directly with pointer positions.
        auto guides = [&] { return QPoint(vertical->x() - picture->x(), horizontal->y() - picture->y()); };
        // Asks for the real cursor position and not that of the last event, because a confined
        // pointer is moved back and ends up somewhere other than where the event said.
        auto pointer = [&] { return picture->mapFromGlobal(QCursor::pos()); };

        Press(picture, {100, 50}, Qt::LeftButton);
        QVERIFY(horizontal->isVisible() && vertical->isVisible());
        QCOMPARE(guides(), QPoint(100, 50));
        Move(picture, {200, 80}, Qt::LeftButton);
        QCOMPARE(guides(), QPoint(200, 80));

        // Alt keeps the vertical guide and the pointer on its column.
        Move(picture, {250, 90}, Qt::LeftButton, Qt::AltModifier);
        // The event was at (250, 90): the row follows it, while the column stays at 200, where the
        // guide stood before Alt was held.
        QCOMPARE(guides(), QPoint(200, 90));
        QCOMPARE(pointer(), QPoint(200, 90));
        Move(picture, {260, 100}, Qt::LeftButton, Qt::AltModifier);
        QCOMPARE(guides(), QPoint(200, 100));
        QCOMPARE(pointer(), QPoint(200, 100));
        // With Ctrl as well, the horizontal guide's confinement is the one in force.
        Move(picture, {270, 120}, Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier);
        // Neither guide moves while both keys are held, although the event was at (270, 120).
        QCOMPARE(guides(), QPoint(200, 100));
        QCOMPARE(pointer(), QPoint(200, 100));
        Move(picture, {300, 150}, Qt::LeftButton, Qt::ControlModifier);
        // With Alt released the vertical guide takes the event's column 300 again, while Ctrl
        // still holds the row at 100.
        QCOMPARE(guides(), QPoint(300, 100));
        QCOMPARE(pointer(), QPoint(300, 100));
        // Without either key the pointer is free again from the next move on.
        Move(picture, {320, 200}, Qt::LeftButton);
        Move(picture, {330, 210}, Qt::LeftButton);
        QCOMPARE(guides(), QPoint(330, 210));

        Release(picture, {330, 210}, Qt::LeftButton);
        QVERIFY(!horizontal->isVisible() && !vertical->isVisible());
        Move(picture, {340, 220}, Qt::NoButton);
        // The release hides the guides and also ends the tracking: they keep their last position
        // when the pointer moves on.
        QCOMPARE(guides(), QPoint(330, 210));
    }

    // Qt delivers the second press of a double click as a double-click event in place of a press
    // event. The picture has to treat it as a press, both for the guides and for dragging the
    // origin.
    void heldSecondClickOfADoubleClickPresses() {
        PlotPicture* picture = m_fixture->picture();
        QWidget* horizontal = m_fixture->control("Shape37");
        QWidget* vertical = m_fixture->control("Shape38");
        DoubleClickAndHold(picture, {120, 60}, Qt::LeftButton);
        QVERIFY(horizontal->isVisible() && vertical->isVisible());
        Move(picture, {140, 70}, Qt::LeftButton);
        QCOMPARE(QPoint(vertical->x() - picture->x(), horizontal->y() - picture->y()), QPoint(140, 70));
        Release(picture, {140, 70}, Qt::LeftButton);
        QVERIFY(!horizontal->isVisible() && !vertical->isVisible());

        DoubleClickAndHold(picture, {258, 181}, Qt::LeftButton);  // near the origin
        Move(picture, {300, 200}, Qt::LeftButton);
        QCOMPARE(m_frame->GetOrigin(), (TPoint{300, 200}));
        Release(picture, {300, 200}, Qt::LeftButton);
    }

    void freehandLinesTakeTheCanvasPen() {
        PlotPicture* picture = m_fixture->picture();
        auto drawFreehand = [&](int row) {
            Press(picture, {100, row}, Qt::RightButton);
            Move(picture, {150, row}, Qt::RightButton);
            Release(picture, {150, row}, Qt::RightButton);
        };
        auto pixelsOfColour = [&](int row, QRgb colour) {
            int count = 0;
            // Covers columns 100 to 149. The line's end point at column 150 is not counted, which
            // gives the 50 pixels expected below.
            for (int column = 100; column < 150; ++column)
                count += m_fixture->image().pixel(column, row) == colour;
            return count;
        };
        // Black after the axes were drawn, the last curve's colour after a plot.
        drawFreehand(40);
        QCOMPARE(pixelsOfColour(40, qRgb(0, 0, 0)), 50);
        QVERIFY(!m_fixture->control("Shape37")->isVisible());
        m_fixture->form().findChild<QAction*>("Red1")->trigger();
        QVERIFY(m_fixture->plot("y", "x"));
        // At the starting frame y = x crosses row 300 near column 135, inside the counted stretch.
        // It has the same red as the line, so the crossing does not disturb the count.
        drawFreehand(300);
        QCOMPARE(pixelsOfColour(300, qRgb(255, 0, 0)), 50);
    }

    // What the screen shows: at 1× the picture itself, pixel for pixel; on a high-density screen
    // (run again with QT_SCALE_FACTOR) the same drawings at the screen's resolution, while the
    // picture that the plot reads and the export saves stays the plot core's 512 × 358 pixels.
    void pictureOnScreenAtTheScreensResolution() {
        PlotPicture* picture = m_fixture->picture();
        const qreal ratio = picture->devicePixelRatioF();
        // Renders the widget as the screen would show it, at the device's resolution, and brings
        // the result to one format for the comparisons.
        auto shown = [&] { return picture->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        const TPoint origin = m_frame->GetOrigin();
        // Taken before the first plot, since the axis checks at the end need a rendering without
        // curves.
        const QImage axes = shown();

        QVERIFY(m_fixture->plot("y", "sin(x)"));
        QCOMPARE(m_fixture->image(), CoreDrawing("y", "sin(x)", kBlue));
        QVERIFY(m_fixture->plot("x*x+y*y", "4"));
        Press(picture, {60, 300}, Qt::RightButton);
        Move(picture, {200, 340}, Qt::RightButton);
        Release(picture, {200, 340}, Qt::RightButton);
        const QImage image = m_fixture->image();
        QCOMPARE(image.size(), QSize(512, 358));
        const QImage plotted = shown();
        if (ratio == 1.0) {
            QCOMPARE(axes, AxesOnly());
            QCOMPARE(plotted, image);
            return;
        }

        // Rounded up for fractional ratios: at 1.25 the height is 447.5, which needs 448 device
        // rows.
        const QSize deviceSize(qCeil(512 * ratio), qCeil(358 * ratio));
        QCOMPARE(plotted.size(), deviceSize);
        // The edges of the curves, the line, the arrow and the labels are smoothed at the screen's
        // resolution: colours that the picture, or any copy of it scaled pixel by pixel, lacks.
        QSet<QRgb> pictureColours;
        // Every colour in the picture. Enlarging it pixel by pixel could only repeat these, so
        // each device pixel with another colour was drawn at the screen's resolution.
        for (int row = 0; row < image.height(); ++row)
            for (int column = 0; column < image.width(); ++column)
                pictureColours.insert(image.pixel(column, row));
        int smoothed = 0;
        for (int row = 0; row < plotted.height(); ++row)
            for (int column = 0; column < plotted.width(); ++column)
                smoothed += !pictureColours.contains(plotted.pixel(column, row));
        QVERIFY2(smoothed > 500, qPrintable(QString::number(smoothed)));
        // Straight lines on whole device pixels stay sharp: at 2× the x axis is two device rows of
        // black between white ones, halfway between two ticks.
        if (ratio == 2.0) {
            // With the origin at (256, 179) and scale 100 this is device column 612 and row 358:
            // rows 358 and 359 have to be black, 357 and 360 white. Half a unit from the origin
            // there is no tick to interfere.
            const int column = 2 * (origin.X + m_frame->GetScale() / 2);
            const int row = 2 * origin.Y;
            QCOMPARE(axes.pixel(column, row - 1), qRgb(255, 255, 255));
            QCOMPARE(axes.pixel(column, row), qRgb(0, 0, 0));
            QCOMPARE(axes.pixel(column, row + 1), qRgb(0, 0, 0));
            QCOMPARE(axes.pixel(column, row + 2), qRgb(255, 255, 255));
        }
    }

    // The buttons' pictures on a screen of twice the density are the pictures drawn at that
    // density, not the 10- and 16-pixel ones enlarged; at 1× the pictures themselves.
    void buttonPicturesAtTheScreensResolution() {
        const qreal ratio = m_fixture->form().devicePixelRatioF();
        if (ratio != 1.0 && ratio != 2.0) QSKIP("pictures exist for 1× and 2×; Qt scales the nearer one");
        const QString suffix = ratio == 2.0 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
        constexpr QImage::Format kArgb = QImage::Format_ARGB32;
        auto* fun = m_fixture->control<QPushButton>("BitBtn5");
        auto* zoomIn = m_fixture->form().findChild<QAction*>("N4");
        const struct {
            QIcon icon;
            QSize size;
            QString picture;
        } cases[] = {{fun->icon(), QSize(10, 10), "calc"}, {zoomIn->icon(), QSize(16, 16), "imagelist10"}};
        for (const auto& row : cases) {
            // Asks for the logical size together with the ratio, so at 2× the 10-pixel picture
            // comes out as 20 × 20 device pixels and is compared with the file drawn for that
            // density.
            const QImage shown = row.icon.pixmap(row.size, ratio).toImage().convertToFormat(kArgb);
            QCOMPARE(shown.size(), row.size * ratio);
            QCOMPARE(shown, LoadPicture(row.picture + suffix).toImage().convertToFormat(kArgb));
        }
    }

private:
    // Replaced for every test, so pointers to controls must not be kept from one test to the next.
    std::unique_ptr<PlotFixture> m_fixture;
    // Points to the shared frame, which the test does not own; it is fetched again in init().
    JCoordinate* m_frame = nullptr;
};

VEXTORIN_UI_TEST_MAIN(PlotViewTest)

#include "plot_view_test.moc"
