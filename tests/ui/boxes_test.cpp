// The error box, the range-error box, and the about and version windows.
#include <QAccessible>
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <thread>

#include "support.h"
#include "ui/Pictures.h"
#include "ui/RangeErrorBox.h"

namespace {

/// Closes the modal window that opens next, after handing it to `inspect`.
void CloseNextModal(std::function<void(QWidget*)> inspect) {
    // A zero timer fires on the next turn of the event loop, so this must be called before the
    // action that opens the window: that action blocks in the window's own loop, and the timer
    // runs inside it. `inspect` is copied into the timer, but the locals it refers to must live
    // until then.
    QTimer::singleShot(0, [inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        inspect(modal);
        // Closing ends the window's loop and lets the blocked trigger() return; without it the
        // test would hang there.
        if (modal) modal->close();
    });
}

}  // namespace

// Qt Test calls init() and cleanup() around each test function and again around each row of a
// _data function, so every run starts with new windows in m_fixture. Tests reach the controls by
// object name and read back texts, sizes and positions; boxes are caught by recorders, and modal
// windows by CloseNextModal().
class BoxesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_fixture = std::make_unique<WindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // clang-format off
    void errorTextGetsAFullStop_data() {
        // The rows follow the code of the last character: above '.' (0x2E) a full stop is added,
        // otherwise the text stays. So '/' (0x2F) and '9' (0x39) get one, while ')' (0x29), '-'
        // (0x2D) and '.' itself do not.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter") << "Floating point overflow" << "Floating point overflow.";
        QTest::newRow("digit") << "code 9" << "code 9.";
        QTest::newRow("Chinese") << "表达式有错误" << "表达式有错误.";
        QTest::newRow("full stop") << "done." << "done.";
        QTest::newRow("bracket, below the point") << "(a)" << "(a)";
        QTest::newRow("minus, below the point") << "a-" << "a-";
        QTest::newRow("slash, above the point") << "a/" << "a/.";
        QTest::newRow("empty") << "" << "";
    }
    // clang-format on

    void errorTextGetsAFullStop() {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(ErrorBoxText(message), text);
    }

    // clang-format off
    void escapedErrorsShowInTheBox_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("text");
        const QString conversion = QStringLiteral("'1.2.3' is not a valid floating point value.");
        const QString overflow = QStringLiteral("Floating point overflow.");
        QTest::newRow("1.2.3 by =") << "1.2.3" << false << conversion;
        QTest::newRow("1.2.3 by Enter") << "1.2.3" << true << conversion;
        // 1E300*1E300 would be 1E600, beyond the largest double of about 1.8E308; each number on
        // its own is still in range.
        QTest::newRow("1E300*1E300 by =") << "1E300*1E300" << false << overflow;
        QTest::newRow("1E300*1E300 by Enter") << "1E300*1E300" << true << overflow;
    }
    // clang-format on

    void escapedErrorsShowInTheBox() {
        QFETCH(QString, expression);
        QFETCH(bool, byEnter);
        QFETCH(QString, text);
        ErrorBoxRecorder recorder;
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        auto* label1 = m_fixture->control<QLabel>("Label1");
        auto* status = m_fixture->control<QLabel>("StatusBar1");
        // A first, valid evaluation puts 7 into Label1, so that the check below can tell a kept
        // result from a cleared or overwritten one.
        edit1->setText(QStringLiteral("7"));
        m_fixture->click("SpeedButton45");
        // Set after the click, which may write to the status itself; any later change then shows
        // as a difference from this marker.
        status->setText(QStringLiteral("status"));

        edit1->setText(expression);
        // A count for the whole application, so it is compared with its value before the
        // evaluation and not with zero.
        const int escapedBefore = VextorinApplication::EscapedErrors();
        if (byEnter) {
            QTest::keyClick(edit1, Qt::Key_Return);
        } else {
            m_fixture->click("SpeedButton45");
        }
        // One box for two evaluations: the valid 7 above raised none.
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].caption, QStringLiteral("Vextorin"));
        QCOMPARE(recorder.boxes[0].text, text);
        QCOMPARE(recorder.boxes[0].parent, &m_fixture->form());
        // Reported by the handler itself, not by the application's last resort.
        QCOMPARE(VextorinApplication::EscapedErrors(), escapedBefore);
        QCOMPARE(label1->text(), QStringLiteral("7"));
        QCOMPARE(status->text(), QStringLiteral("status"));
        QCOMPARE(edit1->text(), expression);

        // The event loop goes on.
        edit1->setText(QStringLiteral("1+2"));
        m_fixture->click("SpeedButton45");
        QCOMPARE(label1->text(), QStringLiteral("3"));
        QCOMPARE(recorder.boxes.size(), 1);
    }

    void rangeErrorOfTheEngineShowsTheStopBox() {
        RangeBoxRecorder recorder;
        // The largest argument whose exponential fits a double is about 709.78, so 710 overflows
        // by a small margin.
        m_fixture->control<QLineEdit>("Edit1")->setText(QStringLiteral("exp(710)"));
        m_fixture->click("SpeedButton45");
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("exp: OVERFLOW error"));
        // Unlike the error box with its fixed caption, this one is titled with the file name of
        // the running program, here the test's own.
        QCOMPARE(recorder.boxes[0].caption, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QCOMPARE(recorder.boxes[0].parent, &m_fixture->form());
        // Evaluation goes on with the infinite value after the box.
        QCOMPARE(m_fixture->control<QLabel>("Label1")->text(), QStringLiteral("INF"));
    }

    void rangeErrorFromAnUnroutedThreadShowsTheBoxWithoutWaiting() {
        // No thread of the program reports without a route; one that did would not hang on the
        // box, which closing the window could not interrupt.
        RangeBoxRecorder recorder;
        std::thread worker([] { ShowRangeErrorBox("cosh"); });
        // The join blocks the UI thread. If the worker waited for its box to be answered, neither
        // thread could go on.
        worker.join();
        // No events have been handled since the worker began, so the box can be queued but not yet
        // shown.
        QVERIFY(recorder.boxes.isEmpty());
        QTRY_COMPARE(recorder.boxes.size(), 1);
        QVERIFY(recorder.onUiThread);
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("cosh: OVERFLOW error"));
        QCOMPARE(recorder.boxes[0].parent, &m_fixture->form());
    }

    void qtsOwnTextsAreChinese() {
        // The window is Chinese whatever the locale (the tests run in C.UTF-8): so are the boxes'
        // buttons and the save dialog.
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Yes | QDialogButtonBox::No);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("是(&Y)"));
        QCOMPARE(buttons.button(QDialogButtonBox::No)->text(), QStringLiteral("否(&N)"));
        QFileDialog dialog;
        // Qt's own dialog has the label looked up below and takes its text from Qt's translations;
        // a dialog drawn by the platform would offer neither.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const QString fileName = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
        QVERIFY2(fileName.contains(QStringLiteral("文件")), qPrintable(fileName));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("另存为"));
    }

    void aboutPictureDecodesFromJpeg() {
        // Checked first, so that a missing plugin is named as the cause instead of appearing as an
        // empty picture.
        QVERIFY2(QImageReader::supportedImageFormats().contains("jpeg"), "Qt's JPEG image plugin is missing");
        QImageReader reader(QStringLiteral(":/pictures/about.jpg"));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage picture = LoadAboutPicture();
        QVERIFY2(!picture.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(picture.size(), QSize(471, 390));
        QCOMPARE(kAboutPictureSize, picture.size());  // the window is sized by it before decoding
    }

    void aboutWindowIsModalAndReusable() {
        TForm2* about = m_fixture->windows.Form2;
        QCOMPARE(about->windowTitle(), QStringLiteral("About Vextorin"));
        QCOMPARE(about->size(), QSize(471, 390));
        QCOMPARE(about->parentWidget(), &m_fixture->form());
        QAction* n1 = m_fixture->form().findChild<QAction*>(QStringLiteral("N1"));
        QCOMPARE(n1->text(), QStringLiteral("关于..."));
        // The second pass shows that closing hides the window and keeps it usable: the same object
        // has to open again.
        for (int time = 0; time < 2; ++time) {
            // Reset in each pass, or the pointer left from the first would satisfy the check in
            // the second.
            QWidget* shown = nullptr;
            QSize picture;
            // Armed before the trigger, which returns once the window has been closed.
            CloseNextModal([&](QWidget* modal) {
                shown = modal;
                picture = modal->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().size();
            });
            n1->trigger();
            QCOMPARE(shown, about);
            QCOMPARE(picture, QSize(471, 390));
            QVERIFY(!about->isVisible());
        }
    }

    void aboutWindowTellsAReaderWhatItsPictureSays() {
        TForm2* about = m_fixture->windows.Form2;
        // Qt's accessibility cache owns the interfaces, so they are not deleted here.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(about);
        QAccessibleInterface* picture =
            QAccessible::queryAccessibleInterface(about->findChild<QLabel*>(QStringLiteral("Image1")));
        // The words drawn on the picture, then what it shows; the window's description is what a
        // reader speaks when the window opens.
        const QString words = QStringLiteral("Vextorin 科学计算器 · 函数绘图 Version 1.21");
        QCOMPARE(picture->text(QAccessible::Name), words);
        QCOMPARE(picture->text(QAccessible::Description), QStringLiteral("坐标网格上的三条彩色函数曲线"));
        QCOMPARE(window->text(QAccessible::Description),
                 words + QStringLiteral("。坐标网格上的三条彩色函数曲线"));
    }

    // clang-format off
    void aboutWindowIsCentredByItsFrame_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QPoint>("frameTopLeft");
        // Half of the space left over, rounded down: (1280 - 471) / 2 gives 404 and (800 - 390) /
        // 2 gives 205.
        QTest::newRow("no frame") << QRect(0, 0, 1280, 800) << QMargins() << QPoint(404, 205);
        // Margins are left, top, right, bottom. The outer size is 471 + 8 = 479 by 390 + 26 = 416,
        // so the frame starts at (1280 - 479) / 2 = 400 and (800 - 416) / 2 = 192.
        QTest::newRow("title bar") << QRect(0, 0, 1280, 800) << QMargins(4, 22, 4, 4) << QPoint(400, 192);
        // The free area starts at 40, which is added to the centring: 40 + (1240 - 479) / 2 = 420.
        QTest::newRow("panel on the left") << QRect(40, 0, 1240, 800) << QMargins(4, 22, 4, 4)
                                           << QPoint(420, 192);
    }
    // clang-format on

    void aboutWindowIsCentredByItsFrame() {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QPoint, frameTopLeft);
        QCOMPARE(TForm2::CentredFramePosition(available, QSize(471, 390), frame), frameTopLeft);
    }

    void aboutWindowShowsCentredOnTheDesktop() {
        // As shown: on a display with a window manager the frame includes its title bar.
        TForm2* about = m_fixture->windows.Form2;
        // Shown without its modal loop, so the test can go on while the window is open.
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        const QRect desktop = about->screen()->availableGeometry();
        // With a window manager, the frame counts once the window manager has told its size
        // (a busy one may take a while).
        const bool framed =
            QGuiApplication::platformName() == u"xcb" &&
            QTest::qWaitFor([&] { return !m_fixture->form().windowHandle()->frameMargins().isNull(); }, 5000);
        // A frame around the main window means a window manager is at work, so the about window
        // should get one too. Without one the wait is passed over; a frame that does not come in
        // 20 seconds skips the test instead of failing it.
        if (framed &&
            !QTest::qWaitFor([&] { return !about->windowHandle()->frameMargins().isNull(); }, 20000))
            QSKIP("the window manager did not report the about window's frame");
        // The frame around the window as placed. Qt keeps the frame it first read, and one read
        // while the window manager was still building it is no frame (a 1 × 1 frame, now and
        // then): the main window's, the same decoration, then stands in.
        const auto outer = [&] {
            QMargins frame = TForm2::ReportedFrame(about);
            if (frame.isNull()) frame = m_fixture->form().windowHandle()->frameMargins();
            return about->geometry().marginsAdded(frame);
        };
        // The condition is evaluated anew on each try, and outer() reads the geometry each time,
        // since the window may still be moved after it is exposed. One pixel of difference is
        // allowed because halving odd sizes rounds.
        QTRY_VERIFY2_WITH_TIMEOUT(qAbs(outer().center().y() - desktop.center().y()) <= 1 &&
                                      qAbs(outer().center().x() - desktop.center().x()) <= 1,
                                  qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                 .arg(outer().x())
                                                 .arg(outer().y())
                                                 .arg(outer().width())
                                                 .arg(outer().height())),
                                  20000);
        about->hide();
    }

    // clang-format off
    void versionWindowShowsItsLabels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Label1") << "Label1" << QPoint(16, 40)
                                << "您正在使用的是 Vextorin 1.21 版，请多多批评指正。";
        QTest::newRow("Label2") << "Label2" << QPoint(16, 88) << "感谢您使用 Vextorin .";
        QTest::newRow("Label3") << "Label3" << QPoint(16, 136) << "感谢您对世界人民所做的一切贡献。";
        QTest::newRow("Label5") << "Label5" << QPoint(17, 179) << "来信必付。";
        QTest::newRow("Label4") << "Label4" << QPoint(329, 209) << "再见！";
    }
    // clang-format on

    void versionWindowShowsItsLabels() {
        QFETCH(QString, name);
        QFETCH(QPoint, position);
        QFETCH(QString, caption);
        TFormVersionInfo* version = m_fixture->windows.FormVersionInfo;
        auto* label = version->findChild<QLabel*>(name);
        QVERIFY(label != nullptr);
        QCOMPARE(label->pos(), position);
        QCOMPARE(label->text(), caption);
        // The whole caption fits inside the label, and the label inside the window.
        QVERIFY(version->rect().contains(label->geometry()));
        // The size the caption needs in the font in use. If it were larger than the label, part of
        // the text would be cut off.
        const QSize textSize = label->sizeHint();
        QVERIFY2(textSize.width() <= label->width() && textSize.height() <= label->height(),
                 qPrintable(QStringLiteral("%1 × %2").arg(textSize.width()).arg(textSize.height())));
    }

    void versionWindowIsModalAndReusable() {
        TFormVersionInfo* version = m_fixture->windows.FormVersionInfo;
        QCOMPARE(version->windowTitle(), QStringLiteral("版本信息"));
        QCOMPARE(version->size(), QSize(426, 253));
        QCOMPARE(version->parentWidget(), &m_fixture->form());
        QAction* n3 = m_fixture->form().findChild<QAction*>(QStringLiteral("N3"));
        QCOMPARE(n3->text(), QStringLiteral("版本 ..."));
        for (int time = 0; time < 2; ++time) {
            QWidget* shown = nullptr;
            QPoint position;
            CloseNextModal([&](QWidget* modal) {
                shown = modal;
                // With no modal window the position stays (0, 0) and the comparison of `shown`
                // fails, instead of a null pointer being used.
                position = modal ? modal->pos() : QPoint();
            });
            n3->trigger();
            QCOMPARE(shown, version);
            QCOMPARE(position, QPoint(233, 131));
        }
    }

private:
    // Set from init() to cleanup(); owned through a pointer because the test object outlives each
    // set of windows.
    std::unique_ptr<WindowFixture> m_fixture;
};

VEXTORIN_UI_TEST_MAIN(BoxesTest)

#include "boxes_test.moc"
