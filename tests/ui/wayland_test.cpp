// The windows as clients of a Wayland compositor (with_weston.sh): the title bar that Qt draws
// there offers a maximize button even on fixed-size windows.
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QWindow>

#include "support.h"
#include "ui/Controls.h"
#include "ui/FormAbout.h"
#include "ui/FormVerInfo.h"
#include "ui/Pictures.h"

namespace {

enum class Subject { Main, About, Version, ErrorBox, Question };

// Every size a widget is given, as its resize events tell them, and how often it paints.
class SizeRecorder : public QObject {
public:
    explicit SizeRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QList<QSize> sizes;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) sizes.append(static_cast<QResizeEvent*>(event)->size());
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

Q_DECLARE_METATYPE(Subject)

class WaylandTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland")); }

    void windowsStayTheirSizeWhenAskedToMaximize_data() {
        QTest::addColumn<Subject>("subject");
        QTest::newRow("main window") << Subject::Main;
        QTest::newRow("about") << Subject::About;
        QTest::newRow("version") << Subject::Version;
        QTest::newRow("error box") << Subject::ErrorBox;
        QTest::newRow("question") << Subject::Question;
    }

    void windowsStayTheirSizeWhenAskedToMaximize() {
        QFETCH(Subject, subject);
        ApplicationWindows windows = CreateApplicationWindows();
        windows.Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.Form1.get()));
        QWidget* window = windows.Form1.get();
        std::unique_ptr<QMessageBox> box;
        switch (subject) {
            case Subject::Main: break;
            case Subject::About: window = windows.Form2; break;
            case Subject::Version: window = windows.FormVersionInfo; break;
            case Subject::ErrorBox:
                box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Vextorin"),
                                                    QStringLiteral("Syntax error."), QMessageBox::Ok,
                                                    windows.Form1.get());
                window = box.get();
                break;
            case Subject::Question:
                box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Vextorin"),
                                                    QStringLiteral("继续？"),
                                                    QMessageBox::Yes | QMessageBox::No, windows.Form1.get());
                window = box.get();
                break;
        }
        if (window != windows.Form1.get()) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        const QSize size = window->size();
        const SizeRecorder recorder(window);

        QWindow* native = window->windowHandle();
        // Whether the compositor paces this window's frames: weston's headless backend answers no
        // frame callback, so there the window paints once and then waits (the end-to-end pass on
        // weston's X11 backend sees its frames instead).
        window->update();
        const bool paced = QTest::qWaitFor([&] { return recorder.paints > 0; }, 1000);
        // Twice: the second request finds the window as the first one left it.
        for (int round = 0; round < 2; ++round) {
            // What the title bar's maximize button does with the window it decorates.
            native->setWindowStates(native->windowStates() ^ Qt::WindowMaximized);
            // The compositor answers; every repaint after that (the caret blinks) is checked
            // against its answer, and a mismatch ends the connection and the program.
            for (int i = 0; i < 10; ++i) {
                window->update();
                windows.Form1->update();
                QTest::qWait(30);
            }
            QTRY_VERIFY(!native->windowStates().testFlag(Qt::WindowMaximized));
            QTRY_COMPARE(window->size(), size);
            QCOMPARE(native->minimumSize(), size);
            QCOMPARE(native->maximumSize(), size);
            QVERIFY(window->isVisible());
        }
        // Not even for a moment at another size.
        for (const QSize& given : recorder.sizes) QCOMPARE(given, size);
        // And it still draws, whatever the compositor answered.
        if (paced) {
            const int paints = recorder.paints;
            window->update();
            QTRY_VERIFY(recorder.paints > paints);
        }
    }

    // On a screen of twice the density the about picture is the one drawn at that density.
    void aboutPictureAtTheScreensResolution() {
        ApplicationWindows windows = CreateApplicationWindows();
        windows.Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.Form1.get()));
        windows.Form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.Form2));
        const qreal ratio = windows.Form2->devicePixelRatioF();
        const QPixmap picture = windows.Form2->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap();
        QCOMPARE(picture.devicePixelRatio(), ratio);
        QCOMPARE(picture.size(), kAboutPictureSize * ratio);
        QCOMPARE(windows.Form2->size(), kAboutPictureSize);
    }

    // Wayland lets no program move the pointer, and Qt warns on every try: the guides held with
    // Alt or Ctrl work from the confined position alone there, without a try.
    void guidesHeldWithAltOrCtrlNeverMoveThePointer() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("cursor position")));
        ApplicationWindows windows = CreateApplicationWindows();
        windows.Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.Form1.get()));
        QTRY_VERIFY(windows.Form1->findChild<QWidget*>(QStringLiteral("Panel5")) != nullptr);
        QTest::mouseClick(windows.Form1->findChild<QWidget*>(QStringLiteral("BitBtn6")), Qt::LeftButton);
        auto* picture = windows.Form1->findChild<PlotPicture*>(QStringLiteral("Image2"));
        QWidget* horizontal = windows.Form1->findChild<QWidget*>(QStringLiteral("Shape37"));
        QWidget* vertical = windows.Form1->findChild<QWidget*>(QStringLiteral("Shape38"));
        auto guides = [&] { return QPoint(vertical->x() - picture->x(), horizontal->y() - picture->y()); };

        Press(picture, {100, 50}, Qt::LeftButton);
        Move(picture, {200, 80}, Qt::LeftButton);
        Move(picture, {250, 90}, Qt::LeftButton, Qt::AltModifier);
        Move(picture, {260, 100}, Qt::LeftButton, Qt::AltModifier);
        QCOMPARE(guides(), QPoint(200, 100));
        Move(picture, {300, 150}, Qt::LeftButton, Qt::ControlModifier);
        Move(picture, {310, 170}, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(guides(), QPoint(310, 100));
        Release(picture, {310, 170}, Qt::LeftButton);
    }
};

VEXTORIN_UI_TEST_MAIN(WaylandTest)

#include "wayland_test.moc"
