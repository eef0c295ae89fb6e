// The keypad: append keys, "AC", "=" and Enter with the number format, Escape, and the help line.
#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QSet>
#include <QTabWidget>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "support.h"
#include "ui/Controls.h"
#include "ui/HelpTexts.h"
#include "ui/Keypad.h"
#include "ui/f1.h"

namespace {

// Whether the engine's tables spell `word` so: an operator or function, a constant or a variable.
bool IsEngineWord(const std::string& word) {
    // Each table is searched for the whole word, so a caption that only begins like an engine word
    // is not found.
    const auto& operators = GetOperatorSet()->GetWords();
    const auto& constants = GetConstantSet()->GetNames();
    const auto& variables = GetVariableSet()->GetNames();
    return std::find(operators.begin(), operators.end(), word) != operators.end() ||
           std::find(constants.begin(), constants.end(), word) != constants.end() ||
           std::find(variables.begin(), variables.end(), word) != variables.end();
}

// The page a key lies on, -1 for the digit pad.
int PageOf(const KeyDefinition& definition) {
    // Counts places from Trig, which gives 0, the next place 1 and so on. Callers pass the result
    // to setCurrentIndex, so the enumerators must stay in the order of the tabs.
    return definition.place == KeyPlace::DigitPad ? -1 : int(definition.place) - int(KeyPlace::Trig);
}

// The value of an expression evaluated as "=" does, or nothing when it has none.
std::optional<double> ValueOf(const std::string& text) {
    // A fresh expression for each call, so nothing compiled earlier can leak into the result. Both
    // variables are 1, which is why "x*y+1" is expected to show 2 further down.
    JExpress express;
    CompileExpression(express, text);
    double value = 0.0;
    // A failed evaluation returns nothing instead of the initial 0.0, so callers can tell it from
    // a genuine zero.
    if (!EvaluateExpression(express, value, 1.0, 1.0)) return std::nullopt;
    return value;
}

}  // namespace

// Drives a real window through simulated clicks and keys and reads the results back from its
// widgets, which are looked up by object name. Qt Test runs each private slot as a test, once per
// row where a slot of the same name ending in _data supplies rows. Names that recur: SpeedButton45
// is "=", SpeedButton30 is "AC", BitBtn6 brings in the pair Edit2 and Edit3, Label1 shows the
// value and StatusBar1 carries notices and help.
class KeypadTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row. The C locale is set before the window is built,
    // so expected values can be written with a decimal point on any machine.
    void init() {
        QLocale::setDefault(QLocale::c());
        m_fixture = std::make_unique<WindowFixture>();
    }
    // Runs after a failed test too, so the German locale that one test sets does not reach the
    // next. The window goes first, while its locale is still in force.
    void cleanup() {
        m_fixture.reset();
        QLocale::setDefault(QLocale::c());
    }

    // clang-format off
    void everyAppendKeySpellsTheEngineWord_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        for (const KeyDefinition& key : kKeys) {
            // Keys with another role act on the window instead of adding their caption, so they
            // get no row.
            if (key.key.role != KeyRole::Append) continue;
            // Captions are read as UTF-8 because some, such as "π", lie outside Latin-1; the
            // object names are plain ASCII.
            QTest::newRow(key.name) << QString::fromLatin1(key.name) << QString::fromUtf8(key.key.caption)
                                    << PageOf(key);
        }
    }
    // clang-format on

    void everyAppendKeySpellsTheEngineWord() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, page);
        // Digits, the point and the brackets are lexical; every other key is a word of a table.
        const bool lexical = text.size() == 1 && QStringLiteral("0123456789.()").contains(text);
        // The length test matters because contains() looks for a substring: without it a caption
        // like "12" or an empty one would count as lexical and skip the table lookup.
        if (!lexical) QVERIFY2(IsEngineWord(text.toStdString()), qPrintable(text));
        m_fixture->click("BitBtn6");  // enables "x" and "y"
        // A key on a page that is not current is hidden and cannot be clicked, so its page is
        // raised first. The digit pad needs no page, hence the -1.
        if (page >= 0) m_fixture->control<QTabWidget>("PageControl1")->setCurrentIndex(page);
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        // The prefix tells appending from replacing: the "sin" key must leave "2*sin", not "sin".
        edit1->setText(QStringLiteral("2*"));
        edit1->setFocus();
        auto* key = m_fixture->control<QAbstractButton>(name.toLatin1().constData());
        QCOMPARE(key->text(), text);
        // A key that took the focus on a click would pull it out of the edit box, and typing could
        // not go on there.
        QVERIFY(!(key->focusPolicy() & Qt::ClickFocus));
        // CurrentEdit is Edit2 after the Fun pair; a click into Edit1 makes it current again.
        QTest::mouseClick(edit1, Qt::LeftButton);
        QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(edit1->text(), QStringLiteral("2*") + text);
        QCOMPARE(edit1->cursorPosition(), edit1->text().size());
    }

    void keysBuildAnExpressionAtTheEnd() {
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        // SpeedButton1 lies on the first page; the other three keys are reached without changing
        // it.
        m_fixture->control<QTabWidget>("PageControl1")->setCurrentIndex(0);
        edit1->setText(QStringLiteral("2*"));
        const char* keys[] = {"SpeedButton1", "SpeedButton51", "SpeedButton38", "SpeedButton52"};
        const char* texts[] = {"2*sin", "2*sin(", "2*sin(3", "2*sin(3)"};
        // Each key adds to what the one before it left, so a wrong step shows up at its own
        // comparison and not only in the final text.
        for (int i = 0; i < 4; ++i) {
            m_fixture->click(keys[i]);
            QCOMPARE(edit1->text(), QString::fromLatin1(texts[i]));
            QCOMPARE(edit1->cursorPosition(), edit1->text().size());
        }
    }

    void appendIgnoresCaretAndSelection() {
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        edit1->setText(QStringLiteral("12"));
        // Selects the "1" and leaves the caret behind it. Typing over the selection would give
        // "52" and inserting at the caret "152"; the key must give "125".
        edit1->setSelection(0, 1);
        m_fixture->click("SpeedButton32");
        QCOMPARE(edit1->text(), QStringLiteral("125"));
        QCOMPARE(edit1->cursorPosition(), 3);
    }

    void xAndYKeysFollowTheFunPair() {
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        // Until BitBtn6 is clicked these two keys are disabled, so the clicks leave Edit1 empty.
        m_fixture->click("SpeedButton46");
        m_fixture->click("SpeedButton29");
        QCOMPARE(edit1->text(), QString());
        m_fixture->click("BitBtn6");
        auto* edit2 = m_fixture->control<QLineEdit>("Edit2");
        m_fixture->click("SpeedButton46");
        m_fixture->click("SpeedButton29");
        // Edit2 already holds "y" when the pair appears; the two clicks add "x" and then "y".
        QCOMPARE(edit2->text(), QStringLiteral("yxy"));
        // Going back with BitBtn5 disables the keys again, so the next click reaches neither Edit1
        // nor Edit2.
        m_fixture->click("BitBtn5");
        m_fixture->click("SpeedButton46");
        QCOMPARE(edit1->text(), QString());
        QCOMPARE(edit2->text(), QStringLiteral("yxy"));
    }

    void clearEmptiesOnlyTheCurrentEdit() {
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        auto* label1 = m_fixture->control<QLabel>("Label1");
        auto* status = m_fixture->control<QLabel>("StatusBar1");
        edit1->setText(QStringLiteral("1+2"));
        m_fixture->click("SpeedButton45");
        // A marker text: if "AC" cleared the status line as well, the comparison below would find
        // it gone.
        status->setText(QStringLiteral("line"));
        m_fixture->click("BitBtn6");
        auto* edit3 = m_fixture->control<QLineEdit>("Edit3");
        // The click makes Edit3 the current edit, which is the one "AC" acts on. Setting its text
        // alone would not do that.
        QTest::mouseClick(edit3, Qt::LeftButton);
        edit3->setText(QStringLiteral("sin(x)"));
        m_fixture->click("SpeedButton30");
        QCOMPARE(edit3->text(), QString());
        QCOMPARE(edit1->text(), QStringLiteral("1+2"));
        QCOMPARE(label1->text(), QStringLiteral("3"));
        QCOMPARE(status->text(), QStringLiteral("line"));
        // "=" still evaluates Edit1.
        edit1->setText(QStringLiteral("2+2"));
        m_fixture->click("SpeedButton45");
        QCOMPARE(label1->text(), QStringLiteral("4"));
        // Evaluating reads Edit1 without making it current, so the next append key still goes to
        // Edit3.
        QCOMPARE(m_fixture->form().CurrentEdit(), edit3);
    }

    // clang-format off
    void equalsAndEnterShowTheValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1+2") << "1+2" << "3";
        QTest::newRow("x*y+1") << "x*y+1" << "2";
        // Values are shown with at most 15 significant digits, rounded: 2/3 ends in 7, while 1/3
        // simply stops after fifteen threes.
        QTest::newRow("1/3") << "1/3" << "0.333333333333333";
        QTest::newRow("2/3") << "2/3" << "0.666666666666667";
        QTest::newRow("~2.5") << "~2.5" << "-2.5";
        // The pair of rows marks the switch to the exponent form at the small end: 0.0001 is still
        // written out, a tenth of it becomes 1E-5.
        QTest::newRow("0.0001") << "0.0001" << "0.0001";
        QTest::newRow("0.00001") << "0.00001" << "1E-5";
        QTest::newRow("1E15") << "1E15" << "1E15";
        // Fifteen digits before the point are still written out. The next row has sixteen, so it
        // is rounded to 15 significant digits, 1.23456789012346, and gets an exponent.
        QTest::newRow("123456789012345") << "123456789012345" << "123456789012345";
        QTest::newRow("1234567890123456") << "1234567890123456" << "1.23456789012346E15";
    }
    // clang-format on

    void equalsAndEnterShowTheValue() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        auto* label1 = m_fixture->control<QLabel>("Label1");
        edit1->setText(text);
        m_fixture->click("SpeedButton45");
        QCOMPARE(label1->text(), shown);
        QCOMPARE(edit1->text(), text);
        // The click on "=" must leave the focus in the input line, so that typing can continue.
        QCOMPARE(QApplication::focusWidget(), edit1);

        // Overwrites the value from the click. Otherwise a Return that did nothing would still
        // find the right text in the label.
        label1->setText(QStringLiteral("before"));
        QTest::keyClick(edit1, Qt::Key_Return);
        QCOMPARE(label1->text(), shown);
        label1->setText(QStringLiteral("before"));
        // Qt reports the Enter of the numeric pad as a key code of its own, separate from Return,
        // so both are tried.
        QTest::keyClick(edit1, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(label1->text(), shown);
        QCOMPARE(edit1->text(), text);
        QCOMPARE(m_fixture->control<QLabel>("StatusBar1")->text(), QString());
    }

    void valueUsesTheLocaleDecimalSeparator() {
        // Set after the window was built, so the separator has to come from the default locale at
        // the time of the click, not from one remembered at construction.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_fixture->control<QLineEdit>("Edit1")->setText(QStringLiteral("1/4"));
        m_fixture->click("SpeedButton45");
        QCOMPARE(m_fixture->control<QLabel>("Label1")->text(), QStringLiteral("0,25"));
    }

    void failureShowsTheNoticeAndKeepsTheValue() {
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        auto* label1 = m_fixture->control<QLabel>("Label1");
        auto* status = m_fixture->control<QLabel>("StatusBar1");
        // Puts 42 in the label first, so that the failing division has an earlier value to keep.
        edit1->setText(QStringLiteral("6*7"));
        m_fixture->click("SpeedButton45");
        edit1->setText(QStringLiteral("1/0"));
        m_fixture->click("SpeedButton45");
        QCOMPARE(status->text(), QStringLiteral("表达式有错误"));
        QCOMPARE(label1->text(), QStringLiteral("42"));
        QCOMPARE(edit1->text(), QStringLiteral("1/0"));
        edit1->setText(QStringLiteral("5"));
        m_fixture->click("SpeedButton45");
        QCOMPARE(label1->text(), QStringLiteral("5"));
        // A later success updates the value but does not take the old notice away.
        QCOMPARE(status->text(), QStringLiteral("表达式有错误"));
    }

    void enterInThePlotEditsEvaluatesNothing() {
        auto* label1 = m_fixture->control<QLabel>("Label1");
        // Gives Edit1 something to evaluate: if Return in Edit2 or Edit3 acted like "=", the label
        // would show 3 instead of staying empty.
        m_fixture->control<QLineEdit>("Edit1")->setText(QStringLiteral("1+2"));
        m_fixture->click("BitBtn6");
        for (const char* name : {"Edit2", "Edit3"}) {
            QWidget* edit = m_fixture->control(name);
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_Return);
            QCOMPARE(label1->text(), QString());
        }
    }

    // clang-format off
    void editThatDoesNotFitIsRefusedWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("Edit1") << "Edit1";
        QTest::newRow("Edit3") << "Edit3";
    }
    // clang-format on

    void editThatDoesNotFitIsRefusedWhole() {
        QFETCH(QString, name);
        m_fixture->click("BitBtn6");
        auto* edit = m_fixture->control<QLineEdit>(name.toUtf8().constData());
        auto* status = m_fixture->control<QLabel>("StatusBar1");
        const QString refused = QStringLiteral("文本超过32767个字符，未被接受");
        // Besides giving the focus for the paste, the click makes this box the current edit, so
        // the keypad key at the end of the test goes here too.
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->setText(QStringLiteral("1+"));
        edit->end(false);

        // One character too many: nothing of it is taken.
        QGuiApplication::clipboard()->setText(QStringLiteral("1+").repeated(16382) + QStringLiteral("11"));
        // The clipboard holds 16382 * 2 + 2 = 32766 characters; with the two already in the box
        // that makes 32768, one above the limit.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("1+"));
        QCOMPARE(status->text(), refused);

        // Exactly up to the limit: taken whole.
        status->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("1+").repeated(16382) + QStringLiteral("1"));
        // One character fewer on the clipboard, 32765, and the two in the box give 32767.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text().size(), 32767);
        QCOMPARE(status->text(), QString());
        // Only Edit1 is evaluated by "=". The text holds 1 + 16382 + 1 ones joined by plus signs,
        // hence 16384; a shortened paste would give another sum.
        if (name == u"Edit1") {
            m_fixture->click("SpeedButton45");
            QCOMPARE(m_fixture->control<QLabel>("Label1")->text(), QStringLiteral("16384"));
        }

        // Typing and the keypad at the limit are refused the same way.
        QTest::keyClick(edit, Qt::Key_1);
        QCOMPARE(edit->text().size(), 32767);
        QCOMPARE(status->text(), refused);
        // Emptied so that the notice found next can only come from the keypad key.
        status->clear();
        m_fixture->click("SpeedButton36");  // "1"
        QCOMPARE(edit->text().size(), 32767);
        QVERIFY(edit->text().endsWith(QStringLiteral("+1")));
        QCOMPARE(status->text(), refused);
    }

    void escapeEmptiesTheInputLine() {
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        auto* label1 = m_fixture->control<QLabel>("Label1");
        edit1->setText(QStringLiteral("8"));
        QTest::keyClick(edit1, Qt::Key_Return);
        // An unfinished expression: Escape must empty the box without evaluating it, so the label
        // keeps the 8 and no bracket has to be closed first.
        edit1->setText(QStringLiteral("sin(3"));
        QTest::keyClick(edit1, Qt::Key_Escape);
        QCOMPARE(edit1->text(), QString());
        QCOMPARE(label1->text(), QStringLiteral("8"));
        // Typed characters still reach the box.
        QTest::keyClicks(edit1, QStringLiteral("12"));
        QCOMPARE(edit1->text(), QStringLiteral("12"));
    }

    // clang-format off
    void helpLineNamesTheKeyUnderThePointer_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("help");
        for (const KeyDefinition& key : kKeys) {
            // Keys without a help text get no row here; unwiredKeysLeaveTheHelpLine covers them.
            if (const std::optional<QString> help = HelpText(key.key))
                QTest::newRow(key.name) << QString::fromLatin1(key.name) << PageOf(key) << *help;
        }
    }
    // clang-format on

    void helpLineNamesTheKeyUnderThePointer() {
        QFETCH(QString, name);
        QFETCH(int, page);
        QFETCH(QString, help);
        if (page >= 0) m_fixture->control<QTabWidget>("PageControl1")->setCurrentIndex(page);
        auto* status = m_fixture->control<QLabel>("StatusBar1");
        // Starts from an error notice, which shows that the help replaces whatever the line held
        // before.
        status->setText(QStringLiteral("表达式有错误"));
        QTest::mouseMove(m_fixture->control(name.toLatin1().constData()));
        QTRY_COMPARE(status->text(), help);
    }

    void unwiredKeysLeaveTheHelpLine() {
        auto* status = m_fixture->control<QLabel>("StatusBar1");
        m_fixture->control<QTabWidget>("PageControl1")->setCurrentIndex(0);
        QTest::mouseMove(m_fixture->control("SpeedButton1"));
        const QString sine = QStringLiteral("求正弦，例：sin(π/6)");
        // Waits until the sine help has arrived; it is the known text that the keys in the loop
        // must leave alone.
        QTRY_COMPARE(status->text(), sine);
        int unwired = 0;
        for (const KeyDefinition& key : kKeys) {
            if (HelpText(key.key)) continue;
            ++unwired;
            // No page has to be raised: everyPageKeyHasAHelpText ensures that keys without help
            // lie on the digit pad.
            QTest::mouseMove(m_fixture->control(key.name));
            QCOMPARE(status->text(), sine);
        }
        // The digits, ".", the four arithmetic keys, "x", "y", "AC" and "=".
        QCOMPARE(unwired, 19);
    }

    // The rules every row of the key table keeps.
    void everyPageKeyHasAHelpText() {
        for (const KeyDefinition& key : kKeys) {
            if (key.place != KeyPlace::DigitPad) QVERIFY2(HelpText(key.key).has_value(), key.name);
        }
    }

    void captionsAndNamesAreUnique() {
        QSet<QString> names;
        QSet<QPair<int, QString>> captions;  // per page; "π", "~" and the brackets repeat across pages
        for (const KeyDefinition& key : kKeys) {
            // The names are also how the tests find a key's widget and label its data row, so a
            // duplicate would make both ambiguous.
            QVERIFY2(!names.contains(QString::fromLatin1(key.name)), key.name);
            names.insert(QString::fromLatin1(key.name));
            const QPair<int, QString> caption(PageOf(key), QString::fromUtf8(key.key.caption));
            QVERIFY2(!captions.contains(caption), key.key.caption);
            captions.insert(caption);
        }
        // Keys that share a caption share what they do and their help.
        for (const KeyDefinition& a : kKeys) {
            for (const KeyDefinition& b : kKeys) {
                if (QString::fromUtf8(a.key.caption) != QString::fromUtf8(b.key.caption)) continue;
                QCOMPARE(int(a.key.role), int(b.key.role));
                // Two keys that both lack a help text compare equal as well; one with and one
                // without do not.
                QCOMPARE(HelpText(a.key), HelpText(b.key));
            }
        }
    }

    void constantHelpIsTheConstantsValue() {
        // A constant's help, read as a number, is the value the constant's key inserts; π's help
        // writes more digits than a double holds and reads back as the same double.
        int constants = 0;
        for (const KeyDefinition& key : kKeys) {
            const std::string caption = key.key.caption;
            const auto& names = GetConstantSet()->GetNames();
            if (std::find(names.begin(), names.end(), caption) == names.end()) continue;
            ++constants;
            const std::optional<QString> help = HelpText(key.key);
            QVERIFY2(help.has_value(), key.name);
            bool isNumber = false;
            const double shown = help->toDouble(&isNumber);
            QVERIFY2(isNumber, qPrintable(*help));
            // Wrapped in std::optional, the numbers are compared exactly, where QCOMPARE on plain
            // doubles would allow a small difference. A constant that fails to evaluate gives an
            // empty optional and cannot match.
            QCOMPARE(std::optional<double>(shown), ValueOf(caption));
        }
        QCOMPARE(constants, 15);  // fourteen constants, π twice
    }

    void helpExamplesEvaluate() {
        // The example after "例：" runs up to a blank or "的": it is written in the language.
        const QString example = QStringLiteral("例：");
        for (const KeyDefinition& key : kKeys) {
            const std::optional<QString> help = HelpText(key.key);
            if (!help || !help->contains(example)) continue;
            QString text = help->mid(help->indexOf(example) + example.size());
            // "2.3E3 的值为 2300" is cut at the blank to "2.3E3"; "sin(π/6)" contains neither mark
            // and stays whole.
            text = text.section(u' ', 0, 0).section(QStringLiteral("的"), 0, 0);
            // The example must use the key it explains: the sine help has to contain "sin".
            QVERIFY2(text.contains(QString::fromUtf8(key.key.caption)), qPrintable(*help));
            // Asks only that the example has a value; the result quoted in the help text is not
            // compared.
            QVERIFY2(ValueOf(text.toStdString()).has_value(), qPrintable(text));
        }
    }

    void helpLineDistinguishesCase() {
        auto* status = m_fixture->control<QLabel>("StatusBar1");
        // On X11 the pointer really moves: its motion arrives from the server a little later.
        QTest::mouseMove(m_fixture->control("SpeedButton17"));
        // Each expected text differs from the one before it, so a wait can end only once the
        // pointer has reached the new key.
        QTRY_COMPARE(status->text(), QStringLiteral("1.6021892E-19"));
        QTest::mouseMove(m_fixture->control("SpeedButton43"));
        QTRY_COMPARE(status->text(), QStringLiteral("科学计数法，例：2.3E3 的值为 2300"));
        QTest::mouseMove(m_fixture->control("SpeedButton22"));
        QTRY_COMPARE(status->text(), QStringLiteral("9.80665"));
        QTest::mouseMove(m_fixture->control("SpeedButton44"));
        QTRY_COMPARE(status->text(), QStringLiteral("3.14159265358979323846"));
    }

private:
    // Holds a window only between init and cleanup; replacing it for each row keeps texts, pages
    // and the current edit from carrying over.
    std::unique_ptr<WindowFixture> m_fixture;
};

VEXTORIN_UI_TEST_MAIN(KeypadTest)

#include "keypad_test.moc"
