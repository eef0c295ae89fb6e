// The plot job in the window: what it draws, the scan's question, the commands it disables while it
// runs, its errors, and closing the window while it runs.
#include <QAction>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "plot_support.h"

namespace {

constexpr QRgb kBlueRgb = 0xFF0000FF;
constexpr QRgb kWhiteRgb = 0xFFFFFFFF;

// The seven commands a job disables, in the order it does so.
const char* const kJobCommands[] = {"Button1",     "Button2",     "ToolButton4", "ToolButton5",
                                    "ToolButton6", "ToolButton7", "Image2"};

QString Question(int passes) { return QStringLiteral("已经扫描了%1次，是否还要继续扫描？").arg(passes); }

int ColumnsWith(const QImage& image, QRgb colour) {
    int columns = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) == colour) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

}  // namespace

class PlotJobTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_fixture = std::make_unique<PlotFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // clang-format off
    void drawsWhatThePlotCoreDraws_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::newRow("y = sin(x), by columns") << "y" << "sin(x)";
        QTest::newRow("x = y*y, by rows") << "x" << "y*y";
        QTest::newRow("y = 1/x, two branches") << "y" << "1/x";
        QTest::newRow("x*x+y*y = 1, scanned to exhaustion") << "x*x+y*y" << "1";
        QTest::newRow("x*y = 1, a hyperbola scanned") << "x*y" << "1";
        QTest::newRow("y = (empty), nothing") << "y" << "";
    }
    // clang-format on

    void drawsWhatThePlotCoreDraws() {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QuestionRecorder questions;
        const QImage expected = CoreDrawing(left, right, kBlue);
        QVERIFY(m_fixture->plot(left, right));
        QCOMPARE(m_fixture->image(), expected);
        QVERIFY(questions.boxes.isEmpty());
        for (const char* name : kJobCommands) QVERIFY2(m_fixture->control(name)->isEnabled(), name);
    }

    void sineRunsAcrossEveryColumn() {
        QVERIFY(m_fixture->plot("y", "sin(x)"));
        // One run from column 0 to 511; a line leaves its end point out, so the last pixel drawn
        // lies in column 510 and the pen stands on the sample of column 511.
        QCOMPARE(ColumnsWith(m_fixture->image().copy(0, 0, 511, 358), kBlueRgb), 511);
        const JCoordinate& frame = JCoordinate::Instance();
        const TPoint last{511, frame.YToPixel(std::sin(double(frame.PixelToX(511))))};
        QCOMPARE(m_fixture->picture()->Canvas().PenPosition(), last);
    }

    void scanMovesTheProgressBar() {
        auto* progress = m_fixture->control<QProgressBar>("ProgressBar1");
        QVERIFY(m_fixture->plot("x*x+y*y", "1"));
        // The bar shows the newest range and position a moment later, not at every change.
        QTRY_COMPARE(progress->maximum(), 512);
        QTRY_COMPARE(progress->value(), 500);
    }

    void scanAsksAfterEveryTenthPass() {
        QuestionRecorder questions;
        QStringList problems;
        questions.onAsk = [&] {
            // The picture already shows every pass before the question, and the job's commands
            // stay disabled while it waits for the answer.
            const int passes = 10 * int(questions.boxes.size());
            const QImage image = m_fixture->image();
            // Pass 30 tests nothing: its rows would start below the picture.
            const int lastRow = 12 * std::min(passes, 29);
            if (image.pixel(300, lastRow) != kBlueRgb)
                problems << QStringLiteral("pass %1 missing").arg(passes);
            if (passes < 30 && image.pixel(300, lastRow + 12) != kWhiteRgb)
                problems << QStringLiteral("pass after %1 drawn").arg(passes);
            for (const char* name : kJobCommands) {
                if (m_fixture->control(name)->isEnabled()) problems << QString::fromLatin1(name) + " enabled";
            }
        };
        QVERIFY(m_fixture->plot("y", "y"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(", ")));
        QCOMPARE(questions.boxes.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(questions.boxes[i].text, Question(10 * (i + 1)));
            QCOMPARE(questions.boxes[i].caption, QStringLiteral("Vextorin"));
            QCOMPARE(questions.boxes[i].parent, &m_fixture->form());
        }
        for (int row = 12; row <= 348; row += 12) QCOMPARE(m_fixture->image().pixel(0, row), kBlueRgb);
        for (const char* name : kJobCommands) QVERIFY2(m_fixture->control(name)->isEnabled(), name);
    }

    void answerNoEndsTheScanAtOnce() {
        QuestionRecorder questions;
        questions.answers = {false};
        QVERIFY(m_fixture->plot("y", "y"));
        QCOMPARE(questions.boxes.size(), 1);
        QCOMPARE(m_fixture->image().pixel(300, 120), kBlueRgb);
        QCOMPARE(m_fixture->image().pixel(300, 132), kWhiteRgb);
        for (const char* name : kJobCommands) QVERIFY2(m_fixture->control(name)->isEnabled(), name);
    }

    void whileAJobRunsItsCommandsIgnoreInput() {
        PlotFixture& f = *m_fixture;
        QuestionRecorder questions;
        questions.answers = {false};
        QTemporaryDir folder;
        QString exported;
        SetSaveDialogPresenter([&](QFileDialog&) { return exported = folder.filePath("during.bmp"); });
        JCoordinate& frame = JCoordinate::Instance();
        auto* edit2 = f.control<QLineEdit>("Edit2");
        auto* coordinates = f.control<PanelStatusBar>("StatusBar2");
        // Without a job the pointer's moves reach the picture.
        QTest::mouseMove(f.picture(), QPoint(20, 20));
        QCOMPARE(coordinates->PanelText(0), QStringLiteral("x = -2.36 y =  1.59"));
        QStringList problems;
        auto expect = [&](bool holds, const char* what) {
            if (!holds) problems << QString::fromLatin1(what);
        };
        questions.onAsk = [&] {
            const QImage before = f.image();
            const QString text = coordinates->PanelText(0);
            for (const char* name : {"Button1", "Button2", "ToolButton5", "ToolButton6", "ToolButton7"}) {
                f.click(name);
            }
            for (Qt::Key key : {Qt::Key_U, Qt::Key_I, Qt::Key_R}) {
                QTest::keyClick(f.control("Edit1"), key, Qt::ControlModifier);
            }
            QTest::mouseMove(f.picture(), QPoint(40, 40));
            QTest::mousePress(f.picture(), Qt::RightButton, {}, QPoint(30, 30));
            QTest::mouseMove(f.picture(), QPoint(90, 30));
            QTest::mouseRelease(f.picture(), Qt::RightButton, {}, QPoint(90, 30));
            expect(f.image() == before, "picture changed");
            expect(frame.GetScale() == 100 && frame.GetOrigin() == TPoint{256, 179}, "frame changed");
            expect(coordinates->PanelText(0) == text, "coordinates shown");
            expect(f.form().findChildren<DrawThread*>().size() == 1, "second job");
            // The inverse function, the edit boxes and the export stay usable.
            f.click("ToolButton8");
            expect(edit2->text() == "x", "inverse function refused");
            f.form().findChild<QAction*>("N2")->trigger();
            expect(!exported.isEmpty() && QFileInfo::exists(exported), "export refused");
        };
        QVERIFY(f.plot("y", "y"));
        SetSaveDialogPresenter({});
        QCOMPARE(questions.boxes.size(), 1);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(", ")));
    }

    // clang-format off
    void engineErrorEndsTheJobKeepingTheDrawing_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("curveColumns");
        const QString overflow = QStringLiteral("Floating point overflow.");
        QTest::newRow("malformed number") << "y" << "1.2.3*x" << "'1.2.3' is not a valid floating point value." << 0;
        // y = x for x <= 0, inside the picture from column 78; an overflow from column 257 on.
        QTest::newRow("overflow halfway") << "y" << "x+(x+abs(x))*1E300*1E300" << overflow << 178;
        QTest::newRow("overflow in a scan") << "x*y" << "1E300*1E300*x" << overflow << 0;
    }
    // clang-format on

    void engineErrorEndsTheJobKeepingTheDrawing() {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, message);
        QFETCH(int, curveColumns);
        ErrorBoxRecorder errors;
        QVERIFY(m_fixture->plot(left, right));
        QCOMPARE(errors.boxes.size(), 1);
        QCOMPARE(errors.boxes[0].text, message);
        QCOMPARE(errors.boxes[0].caption, QStringLiteral("Vextorin"));
        QCOMPARE(errors.boxes[0].parent, &m_fixture->form());
        QCOMPARE(ColumnsWith(m_fixture->image(), kBlueRgb), curveColumns);
        for (const char* name : kJobCommands) QVERIFY2(m_fixture->control(name)->isEnabled(), name);
        // The window goes on: the next plot draws.
        m_fixture->click("Button2");
        QVERIFY(m_fixture->plot("y", "sin(x)"));
        QCOMPARE(ColumnsWith(m_fixture->image(), kBlueRgb), 511);
        QCOMPARE(errors.boxes.size(), 1);
    }

    void rangeErrorShowsOneStopBoxPerJob() {
        // exp overflows in every column right of x = 0.71: about 185 range errors per job.
        SetRangeErrorReporter({});
        const QImage expected = CoreDrawing("y", "exp(x*1000)", kBlue);
        InstallRangeErrorBox();
        RangeBoxRecorder ranges;
        ErrorBoxRecorder errors;
        QVERIFY(m_fixture->plot("y", "exp(x*1000)"));
        QCOMPARE(ranges.boxes.size(), 1);
        QCOMPARE(ranges.boxes[0].text, QStringLiteral("exp: OVERFLOW error"));
        QCOMPARE(ranges.boxes[0].parent, &m_fixture->form());
        QVERIFY(ranges.onUiThread);
        QCOMPARE(m_fixture->image(), expected);
        QVERIFY(m_fixture->plot("y", "exp(x*1000)"));
        QCOMPARE(ranges.boxes.size(), 2);
        QVERIFY(errors.boxes.isEmpty());
        for (const char* name : kJobCommands) QVERIFY2(m_fixture->control(name)->isEnabled(), name);
    }

    void closingDuringALongScanStopsTheJob() {
        // A scan that would take many seconds: each pixel evaluates two hundred sines.
        QStringList terms;
        for (int i = 0; i < 200; ++i) terms << QStringLiteral("sin(x*y+%1)").arg(i);
        auto* progress = m_fixture->control<QProgressBar>("ProgressBar1");
        m_fixture->startPlot(terms.join(u'+'), QStringLiteral("1000"));
        QTRY_VERIFY_WITH_TIMEOUT(progress->maximum() == 512, kJobTimeoutMs);
        QPointer<DrawThread> job = m_fixture->form().findChild<DrawThread*>();
        QVERIFY(job && job->isRunning());
        m_fixture->form().close();
        QVERIFY(!job || job->isFinished());
        QVERIFY(progress->value() < 500);
        QCoreApplication::sendPostedEvents();  // what the job posted before it stopped
        m_fixture.reset();
    }

    void closingDuringAPendingQuestion() {
        QuestionRecorder questions;
        bool jobEndedWhileAsking = false;
        questions.onAsk = [&] {
            // The job waits for this answer; closing the window must not wait for it in turn.
            m_fixture->form().close();
            const QList<DrawThread*> jobs = m_fixture->form().findChildren<DrawThread*>();
            jobEndedWhileAsking = jobs.size() == 1 && jobs[0]->isFinished();
        };
        QVERIFY(m_fixture->plot("y", "y"));
        QVERIFY(jobEndedWhileAsking);
        // The stop counts as No: nothing after the tenth pass, no second question.
        QCOMPARE(questions.boxes.size(), 1);
        QCOMPARE(m_fixture->image().pixel(300, 132), kWhiteRgb);
        m_fixture.reset();
    }

    void destroyingTheWindowWhileTheJobWaits() {
        QuestionRecorder questions;
        ErrorBoxRecorder errors;
        QWidget* button1 = m_fixture->control("Button1");
        m_fixture->startPlot("y", "y");
        QPointer<DrawThread> job = m_fixture->form().findChild<DrawThread*>();
        QVERIFY(job);
        // Only the events already posted are sent in each round, so the rounds end with the one
        // that ran the job's first task: it disables the draw button and reads the equation.
        while (button1->isEnabled()) {
            QCoreApplication::sendPostedEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // No events from here on: the job draws ten passes and waits in its second call for a
        // question that the user-interface thread never gets to show.
        const QDeadlineTimer deadline(kJobTimeoutMs);
        while (job->WaitingCall() != 2 && !deadline.hasExpired()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QCOMPARE(job->WaitingCall(), 2);
        m_fixture.reset();
        QVERIFY(!job);
        QCoreApplication::sendPostedEvents();
        QVERIFY(questions.boxes.isEmpty());
        QVERIFY(errors.boxes.isEmpty());
    }

private:
    std::unique_ptr<PlotFixture> m_fixture;
};

VEXTORIN_UI_TEST_MAIN(PlotJobTest)

#include "plot_job_test.moc"
