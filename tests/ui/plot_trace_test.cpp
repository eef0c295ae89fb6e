// The plot picture from the keyboard: the trace that speaks the curves of a column, its mark over
// the picture, and the picture's tone on a sound device that may be missing.
#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "plot/CurveColumns.h"
#include "plot/PictureTone.h"
#include "plot_support.h"
#include "ui/PlotSound.h"
#include "ui/PlotTrace.h"

namespace {

// What a fake sound device was given, shared with the thread that plays.
struct DeviceLog {
    std::mutex mutex;
    std::vector<std::int16_t> samples;
    int sampleRate = 0;
    std::atomic<bool> discarded = false;
    std::atomic<int> writes = 0;
};

class FakeOutput : public AudioOutput {
public:
    FakeOutput(std::shared_ptr<DeviceLog> log, bool opens, std::chrono::milliseconds perWrite)
        : m_log(std::move(log)), m_opens(opens), m_perWrite(perWrite) {}

    bool Open(int sampleRate) override {
        if (!m_opens) return false;
        std::lock_guard lock(m_log->mutex);
        m_log->sampleRate = sampleRate;
        return true;
    }
    bool Write(std::span<const std::int16_t> samples) override {
        std::this_thread::sleep_for(m_perWrite);
        std::lock_guard lock(m_log->mutex);
        m_log->samples.insert(m_log->samples.end(), samples.begin(), samples.end());
        ++m_log->writes;
        return true;
    }
    void Drain() override {}
    void Discard() override { m_log->discarded = true; }

private:
    std::shared_ptr<DeviceLog> m_log;
    bool m_opens;
    std::chrono::milliseconds m_perWrite;
};

}  // namespace

class PlotTraceTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_fixture = std::make_unique<PlotFixture>();
        m_notice = m_fixture->form().findChild<QWidget*>(QStringLiteral("ReaderNotice"));
    }
    void cleanup() {
        m_fixture.reset();
        SetAudioOutputMaker({});
        SetSaveDialogPresenter({});
    }

    void traceSpeaksTheCurvesOfTheColumn_data() {
        QTest::addColumn<QStringList>("equations");  // left=right, or "freehand"
        QTest::addColumn<QList<int>>("keys");        // pressed after Ctrl+T; Shift+key as -key
        QTest::addColumn<QString>("spoken");
        const QList<int> toHalfPi = QList<int>(15, -Qt::Key_Right) + QList<int>(7, Qt::Key_Right);
        QTest::newRow("sine at π/2") << QStringList{"y=sin(x)"} << toHalfPi << "x = 1.57: y = 1.00";
        QTest::newRow("sine at the origin")
            << QStringList{"y=sin(x)"} << QList<int>{} << "x = 0.00: y = 0.00";
        QTest::newRow("sine at the left edge")
            << QStringList{"y=sin(x)"} << QList<int>{Qt::Key_Home} << "x = -2.56: y = -0.54";
        // The last column holds the last sample's point, which a line leaves out: nothing is drawn there.
        QTest::newRow("past the right edge")
            << QStringList{"y=sin(x)"} << QList<int>{Qt::Key_End, -Qt::Key_Right} << "x = 2.55: 没有曲线";
        QTest::newRow("circle") << QStringList{"x*x+y*y=1"} << QList<int>{}
                                << "x = 0.00: y = 1.00, y = -1.00";
        QTest::newRow("circle and line")
            << QStringList{"x*x+y*y=1", "y=x"} << QList<int>{} << "x = 0.00: y = 1.00, y = 0.00, y = -1.00";
        QTest::newRow("the second curve of three")
            << QStringList{"x*x+y*y=1", "y=x"} << QList<int>{Qt::Key_Down}
            << "x = 0.00: y = 0.00，第 2 条，共 3 条";
        QTest::newRow("back to the first")
            << QStringList{"x*x+y*y=1", "y=x"} << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}
            << "x = 0.00: y = 1.00，第 1 条，共 3 条";
        // The axes are no curves, black as the curve may be: the y axis, and a tick of the x axis.
        QTest::newRow("empty picture") << QStringList{} << QList<int>{} << "x = 0.00: 没有曲线";
        QTest::newRow("a tick") << QStringList{} << QList<int>(10, -Qt::Key_Right) << "x = 1.00: 没有曲线";
        QTest::newRow("freehand") << QStringList{"freehand"}
                                  << QList<int>(5, -Qt::Key_Left) + QList<int>(6, Qt::Key_Left)
                                  << "x = -0.56: y = 0.29";
    }

    void traceSpeaksTheCurvesOfTheColumn() {
        QFETCH(QStringList, equations);
        QFETCH(QList<int>, keys);
        QFETCH(QString, spoken);
        m_fixture->form().findChild<QAction*>(QStringLiteral("Black1"))->trigger();  // the axes' colour
        for (const QString& equation : equations) {
            if (equation == u"freehand") {
                // A right-button drag draws a line (100, 50) to (300, 250): x = -0.56 lies on row 150.
                PlotPicture* picture = m_fixture->picture();
                Press(picture, QPoint(100, 50), Qt::RightButton);
                Move(picture, QPoint(300, 250), Qt::RightButton);
                Release(picture, QPoint(300, 250), Qt::RightButton);
            } else {
                QVERIFY(m_fixture->plot(equation.section(u'=', 0, 0), equation.section(u'=', 1)));
            }
        }
        const QImage before = m_fixture->image();
        Key(Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), m_fixture->picture());
        for (int key : keys) Key(std::abs(key), key < 0 ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(Spoken(), spoken);
        // The mark shows over the picture at the column, the picture itself unchanged.
        auto* mark = m_fixture->form().findChild<QWidget*>(QStringLiteral("TraceMark"));
        QVERIFY(mark && mark->isVisible());
        QCOMPARE(mark->geometry(), m_fixture->picture()->geometry());
        QCOMPARE(m_fixture->image(), before);
    }

    void theMarkNeverReachesThePictureOrTheExport() {
        QVERIFY(m_fixture->plot("y", "sin(x)"));
        QTemporaryDir folder;
        const auto exported = [&](const QString& name) {
            SetSaveDialogPresenter([&](QFileDialog&) { return folder.filePath(name); });
            Key(Qt::Key_S, Qt::ControlModifier);
            QFile file(folder.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray untraced = exported(QStringLiteral("before.bmp"));
        const QImage shown = m_fixture->picture()->grab().toImage();
        QVERIFY(!untraced.isEmpty());
        Key(Qt::Key_T, Qt::ControlModifier);
        Key(Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(exported(QStringLiteral("traced.bmp")), untraced);
        QCOMPARE(m_fixture->picture()->grab().toImage(), shown);
        // Escape leaves the picture for the edit box the keypad writes into. The pointer goes through
        // the mark to the picture, and a click gives the picture no focus.
        QWidget* current = m_fixture->form().CurrentEdit();
        Key(Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), current);
        QVERIFY(!m_fixture->form().findChild<QWidget*>(QStringLiteral("TraceMark"))->isVisible());
        QTest::mouseClick(m_fixture->picture(), Qt::LeftButton, {}, QPoint(300, 100));
        QCOMPARE(QApplication::focusWidget(), current);
        QVERIFY(m_fixture->picture()->focusPolicy() == Qt::TabFocus);
    }

    void thePictureHeard() {
        auto log = std::make_shared<DeviceLog>();
        SetAudioOutputMaker(
            [log] { return std::make_unique<FakeOutput>(log, true, std::chrono::milliseconds(0)); });
        QVERIFY(m_fixture->plot("y", "x"));
        Key(Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE(Spoken(), QStringLiteral("播放结束"));
        // What the device got is the picture's tone, whole.
        const ToneShape shape;
        const std::vector<double> pitches =
            ColumnPitches(m_fixture->picture()->findChild<PlotTrace*>()->Curves(), shape);
        std::lock_guard lock(log->mutex);
        QCOMPARE(log->sampleRate, shape.sampleRate);
        QVERIFY(log->samples == ToneSamples(pitches, shape));
    }

    void escapeStopsTheTone() {
        auto log = std::make_shared<DeviceLog>();
        // A device as slow as a real one: 20 ms of tone takes 20 ms.
        SetAudioOutputMaker(
            [log] { return std::make_unique<FakeOutput>(log, true, std::chrono::milliseconds(20)); });
        QVERIFY(m_fixture->plot("y", "sin(x)"));
        Key(Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE(Spoken(), QStringLiteral("播放图象，Esc 停止"));
        QTRY_VERIFY(log->writes > 2);
        Key(Qt::Key_Escape);
        QCOMPARE(Spoken(), QStringLiteral("已停止播放"));
        QTRY_VERIFY(log->discarded);
        const int writes = log->writes;
        QTest::qWait(200);
        QCOMPARE(log->writes.load(), writes);
        QCOMPARE(Spoken(), QStringLiteral("已停止播放"));  // the stopped tone reports nothing more
        // Escape without a tone goes on to the edit box as before: it empties the input line.
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        edit1->setText(QStringLiteral("1+2"));
        edit1->setFocus();
        QTest::keyClick(edit1, Qt::Key_Escape);
        QCOMPARE(edit1->text(), QString());
    }

    void noDeviceIsANoticeNotAnError() {
        ErrorBoxRecorder errors;
        SetAudioOutputMaker(
            [] { return std::make_unique<FakeOutput>(nullptr, false, std::chrono::milliseconds(0)); });
        QVERIFY(m_fixture->plot("y", "sin(x)"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            m_notice->setAccessibleName({});
            Key(Qt::Key_P, Qt::ControlModifier);
            QTRY_COMPARE(Spoken(), QStringLiteral("没有可用的声音设备，无法播放"));
        }
        QVERIFY(errors.boxes.isEmpty());
        // Nothing plays, so Escape is the edit box's again.
        m_notice->setAccessibleName({});
        Key(Qt::Key_Escape);
        QCOMPARE(Spoken(), QString());
    }

    void anEmptyPictureHasNoTone() {
        int made = 0;
        SetAudioOutputMaker([&made] {
            ++made;
            return std::unique_ptr<AudioOutput>();
        });
        Key(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(Spoken(), QStringLiteral("图象中没有曲线"));
        QCOMPARE(made, 0);
    }

private:
    void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    QString Spoken() const { return m_notice->isVisible() ? m_notice->accessibleName() : QString(); }

    std::unique_ptr<PlotFixture> m_fixture;
    QWidget* m_notice = nullptr;
};

VEXTORIN_UI_TEST_MAIN(PlotTraceTest)

#include "plot_trace_test.moc"
