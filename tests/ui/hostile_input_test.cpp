// Hostile input and faults, each row with its expected safe result: what "=" and a plot make of
// texts no one should type, a long series of plots, and closing the window while a box is open.
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>

#include <cmath>
#include <vector>

#include "plot_support.h"

namespace {

// What "=" may make of a text. Value shows a result in Label1; Notice writes to the status bar and
// Box opens one error box, both leaving the old result; Refused means the paste itself was not
// taken, so there is nothing to evaluate.
enum class Outcome { Value, Notice, Box, Refused };

const QString kNotice = QStringLiteral("表达式有错误");
const QString kRefused = QStringLiteral("文本超过32767个字符，未被接受");

}  // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, which has to
// happen at global scope.
Q_DECLARE_METATYPE(Outcome)

class HostileInputTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_fixture = std::make_unique<PlotFixture>(); }
    void cleanup() {
        m_fixture.reset();
        // A test may have installed a presenter that refers to its own local variables. Clearing
        // it keeps a later box from calling into a function that has returned.
        SetRangeErrorPresenter({});
    }

    // clang-format off
    void equalsWithHostileInput_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("expected");  // the value, or the error box's text
        QTest::newRow("empty") << "" << Outcome::Notice << "";
        QTest::newRow("blanks") << "   " << Outcome::Notice << "";
        // 2 to the 20th is 1,048,576 characters, far over the limit of 32,767.
        QTest::newRow("1 MB of digits") << QString(1 << 20, u'9') << Outcome::Refused << "";
        QTest::newRow("1 MB without digits") << QString(1 << 20, u'+') << Outcome::Refused << "";
        QTest::newRow("100000 brackets each way")
            << QString("(").repeated(100000) + "1" + QString(")").repeated(100000) << Outcome::Refused << "";
        // 16000 + 1 + 16000 = 32,001 characters stay below the limit, so the depth of nesting
        // itself is put to the test; the row above has 200,001 and is refused by length.
        QTest::newRow("16000 brackets each way")
            << QString("(").repeated(16000) + "1" + QString(")").repeated(16000) << Outcome::Value << "1";
        QTest::newRow("10000 ~") << QString("~").repeated(10000) + "5" << Outcome::Notice << "";
        QTest::newRow("NUL inside") << QStringLiteral("1+") + QChar(u'\0') + QStringLiteral("2")
                                    << Outcome::Notice << "";
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("1") << Outcome::Notice << "";
        QTest::newRow("full-width from an input method") << "（１＋２）" << Outcome::Notice << "";
        QTest::newRow("emoji") << "1+😀" << Outcome::Notice << "";
        // A number too large as written becomes infinity, while a multiplication that overflows
        // raises an error: 1E308*10 would be 1E309, above the largest double of about 1.8E308.
        QTest::newRow("1E400") << "1E400" << Outcome::Value << "INF";
        // The ~ is the minus sign, so this is 1E-400, too small for a double and taken as zero.
        QTest::newRow("1E~400") << "1E~400" << Outcome::Value << "0";
        QTest::newRow("1E308*10") << "1E308*10" << Outcome::Box << "Floating point overflow.";
        // The largest factorial that fits a double; 171! would be about 1.24E309.
        QTest::newRow("170!") << "170!" << Outcome::Value << "7.25741561530799E306";
        QTest::newRow("1E9!") << "1E9!" << Outcome::Notice << "";
        QTest::newRow("~ chain") << "~~~1" << Outcome::Notice << "";
        QTest::newRow("~ in brackets") << "~(~(~1))" << Outcome::Value << "-1";
        QTest::newRow("stray closing bracket") << "(1+2))" << Outcome::Notice << "";
        QTest::newRow("brackets the wrong way") << ")(" << Outcome::Notice << "";
    }
    // clang-format on

    void equalsWithHostileInput() {
        QFETCH(QString, text);
        QFETCH(Outcome, outcome);
        QFETCH(QString, expected);
        RangeBoxRecorder ranges;
        ErrorBoxRecorder errors;
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        auto* label1 = m_fixture->control<QLabel>("Label1");
        auto* status = m_fixture->control<QLabel>("StatusBar1");
        m_fixture->click("BitBtn5");  // back to the calculator layout
        edit1->setText(QStringLiteral("7"));
        m_fixture->click("SpeedButton45");
        edit1->clear();

        // Pasted, as such a text would arrive.
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit1, Qt::Key_V, Qt::ControlModifier);
        // Refusal takes nothing at all: the field stays empty rather than holding the first 32,767
        // characters.
        if (outcome == Outcome::Refused) {
            QCOMPARE(edit1->text(), QString());
            QCOMPARE(status->text(), kRefused);
            return;
        }
        QCOMPARE(edit1->text(), text);
        QElapsedTimer clock;
        // Started after the paste, so the limit of one second covers the evaluation alone.
        clock.start();
        m_fixture->click("SpeedButton45");
        QVERIFY2(clock.elapsed() < 1000, "answers at once");
        switch (outcome) {
            case Outcome::Value:
                QCOMPARE(label1->text(), expected);
                QVERIFY(errors.boxes.isEmpty());
                break;
            case Outcome::Notice:
                QCOMPARE(status->text(), kNotice);
                QCOMPARE(label1->text(), QStringLiteral("7"));
                QVERIFY(errors.boxes.isEmpty());
                break;
            case Outcome::Box:
                QCOMPARE(errors.boxes.size(), 1);
                QCOMPARE(errors.boxes[0].text, expected);
                QCOMPARE(label1->text(), QStringLiteral("7"));
                break;
            // Already returned above; listed so that the switch names every outcome.
            case Outcome::Refused: break;
        }
        QCOMPARE(edit1->text(), text);  // nothing lost
    }

    // clang-format off
    void plotWithHostileInput_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("box");  // the error box's text, or empty for none
        QTest::newRow("empty side") << "y" << "" << "";
        QTest::newRow("both sides empty") << "" << "" << "";
        QTest::newRow("blanks") << "y" << "   " << "";
        QTest::newRow("10000 ~") << "y" << QString("~").repeated(10000) + "x" << "";
        QTest::newRow("NUL inside") << "y" << QStringLiteral("x") + QChar(u'\0') + QStringLiteral("*2") << "";
        QTest::newRow("full-width") << "y" << "（ｘ）" << "";
        QTest::newRow("emoji") << "x*y" << "😀" << "";
        QTest::newRow("overflow, explicit") << "y" << "1E308*10" << "Floating point overflow.";
        QTest::newRow("overflow, implicit") << "x*y" << "1E308*10" << "Floating point overflow.";
        QTest::newRow("two points") << "y" << "1.2.3" << "'1.2.3' is not a valid floating point value.";
        // Both sides overflow to infinity, and infinity minus infinity has no value.
        QTest::newRow("undefined difference") << "exp(710)" << "exp(710)" << "Invalid floating point operation.";
        QTest::newRow("1E9!") << "y" << "1E9!" << "";
        QTest::newRow("16000 brackets each way") << "y" << QString("(").repeated(16000) + "x" + QString(")").repeated(16000) << "";
    }
    // clang-format on

    void plotWithHostileInput() {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, box);
        RangeBoxRecorder ranges;
        ErrorBoxRecorder errors;
        QVERIFY(m_fixture->plot(left, right));
        QCOMPARE(errors.boxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) QCOMPARE(errors.boxes[0].text, box);
        // The plot must give the controls back whether it ended with or without an error box.
        for (const char* name : {"Button1", "Button2", "ToolButton4", "Image2"})
            QVERIFY2(m_fixture->control(name)->isEnabled(), name);
        QCOMPARE(m_fixture->control<QLineEdit>("Edit3")->text(), right);
    }

    void fiftyCurvesInARow() {
        ErrorBoxRecorder errors;
        std::vector<double> shifts;
        // Shifts from 0.0 to 4.9. Dividing each time avoids the rounding error that adding 0.1
        // repeatedly would build up.
        for (int k = 0; k < 50; ++k) shifts.push_back(k / 10.0);
        for (double shift : shifts) {
            QVERIFY(m_fixture->plot(QStringLiteral("y"), QStringLiteral("sin(x+%1)").arg(shift)));
        }
        QVERIFY(errors.boxes.isEmpty());
        // Every curve stays drawn: at column 256 (x = 0) each one passes its own row.
        const JCoordinate& frame = JCoordinate::Instance();
        // Checked after all fifty plots, so a curve wiped out by a later one would be found.
        for (double shift : shifts) {
            const int row = frame.YToPixel(std::sin(shift));
            QVERIFY2(m_fixture->image().pixel(256, row) == qRgb(0, 0, 255),
                     qPrintable(QString::number(shift)));
        }
    }

    void closingDuringARangeErrorBox() {
        // Becomes null when the job is deleted, so the presenter can test it. The presenter
        // captures it by reference because it is assigned after the plot starts.
        QPointer<DrawThread> job;
        bool jobEndedWhileShowing = false;
        SetRangeErrorPresenter([&](QWidget*, const QString&, const QString&) {
            // The job waits for this box; closing the window must not wait for it in turn.
            m_fixture->form().close();
            // Read while the presenter is still running: the job has to be finished by the time
            // close() returns, not after the box has gone.
            jobEndedWhileShowing = job && job->isFinished();
        });
        // Overflows once x * 1000 passes about 709.78, that is from about x = 0.71 on.
        m_fixture->startPlot(QStringLiteral("y"), QStringLiteral("exp(x*1000)"));
        // Looked up before the event loop runs again, while the job is still to be found under the
        // form.
        job = m_fixture->form().findChild<DrawThread*>();
        QVERIFY(job);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(m_fixture->waitForPlot());
        // A close() and a job waiting for each other would run into this limit.
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(jobEndedWhileShowing);
        QVERIFY(!m_fixture->form().isVisible());
    }

private:
    std::unique_ptr<PlotFixture> m_fixture;
};

VEXTORIN_UI_TEST_MAIN(HostileInputTest)

#include "hostile_input_test.moc"
