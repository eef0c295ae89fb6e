// The keypad: append keys, "AC", "=" and Enter with the number format, Escape, and the help line.
#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "support.h"
#include "ui/Controls.h"
#include "ui/f1.h"

namespace {

struct AppendKey {
    const char* name;
    const char* text;
    int page;  // -1: digit pad
};

// Written out from the keypad's design, independently of the window's own key table.
// clang-format off
constexpr AppendKey kAppendKeys[] = {
    {"SpeedButton26", "7", -1}, {"SpeedButton27", "8", -1}, {"SpeedButton28", "9", -1},
    {"SpeedButton29", "y", -1}, {"SpeedButton46", "x", -1}, {"SpeedButton31", "4", -1},
    {"SpeedButton32", "5", -1}, {"SpeedButton33", "6", -1}, {"SpeedButton34", "*", -1},
    {"SpeedButton35", "/", -1}, {"SpeedButton36", "1", -1}, {"SpeedButton37", "2", -1},
    {"SpeedButton38", "3", -1}, {"SpeedButton39", "+", -1}, {"SpeedButton40", "-", -1},
    {"SpeedButton41", "0", -1}, {"SpeedButton42", ".", -1}, {"SpeedButton43", "E", -1},
    {"SpeedButton44", "π", -1},
    {"SpeedButton1", "sin", 0}, {"SpeedButton2", "cos", 0}, {"SpeedButton3", "tan", 0},
    {"SpeedButton4", "cot", 0}, {"SpeedButton5", "sec", 0}, {"SpeedButton6", "arcsin", 0},
    {"SpeedButton7", "arccos", 0}, {"SpeedButton8", "arctan", 0}, {"SpeedButton9", "arccot", 0},
    {"SpeedButton10", "csc", 0}, {"SpeedButton66", "SinH", 0}, {"SpeedButton62", "CosH", 0},
    {"SpeedButton61", "TanH", 0}, {"SpeedButton50", "~", 0}, {"SpeedButton51", "(", 0},
    {"SpeedButton52", ")", 0},
    {"SpeedButton11", "Na", 1}, {"SpeedButton13", "k", 1}, {"SpeedButton15", "Vm", 1},
    {"SpeedButton17", "e", 1}, {"SpeedButton19", "me", 1}, {"SpeedButton12", "u", 1},
    {"SpeedButton14", "εo", 1}, {"SpeedButton16", "μo", 1}, {"SpeedButton18", "c", 1},
    {"SpeedButton20", "h", 1}, {"SpeedButton21", "G", 1}, {"SpeedButton22", "g", 1},
    {"SpeedButton23", "R", 1}, {"SpeedButton24", "π", 1}, {"SpeedButton49", "~", 1},
    {"SpeedButton48", "(", 1}, {"SpeedButton47", ")", 1},
    {"SpeedButton53", "exp", 2}, {"SpeedButton55", "abs", 2}, {"SpeedButton57", "sqrt", 2},
    {"SpeedButton59", "!", 2}, {"SpeedButton54", "ln", 2}, {"SpeedButton56", "lg", 2},
    {"SpeedButton58", "pow", 2}, {"SpeedButton60", "mod", 2}, {"SpeedButton65", "~", 2},
    {"SpeedButton63", "(", 2}, {"SpeedButton64", ")", 2},
};
// clang-format on

// Whether the engine's tables spell `word` so: an operator or function, a constant or a variable.
bool IsEngineWord(const std::string& word) {
    const auto& operators = GetOperatorSet()->GetWords();
    const auto& constants = GetConstantSet()->GetNames();
    const auto& variables = GetVariableSet()->GetNames();
    return std::find(operators.begin(), operators.end(), word) != operators.end() ||
           std::find(constants.begin(), constants.end(), word) != constants.end() ||
           std::find(variables.begin(), variables.end(), word) != variables.end();
}

struct HelpRow {
    const char* name;
    int page;
    const char* text;
};

// clang-format off
constexpr HelpRow kHelpRows[] = {
    {"SpeedButton43", -1, "科学计数法，例：2.3E3 的值为 2300"},
    {"SpeedButton44", -1, "3.14159265358979323846"},
    {"SpeedButton1", 0, "求正弦，例：sin(π/6)"},
    {"SpeedButton2", 0, "求余弦，例：cos(π/6)"},
    {"SpeedButton3", 0, "求正切，例：tan(π/6)"},
    {"SpeedButton4", 0, "求余切，例：cot(π/6)"},
    {"SpeedButton5", 0, "求正割，例：sec(π/6)"},
    {"SpeedButton6", 0, "求反正弦，例：arcsin(π/6)"},
    {"SpeedButton7", 0, "求反余弦，例：arccos(π/6)"},
    {"SpeedButton8", 0, "求反正切，例：arctan(π/6)"},
    {"SpeedButton9", 0, "求反余切，例：arccot(π/6)"},
    {"SpeedButton10", 0, "求余割，例：csc(π/6)"},
    {"SpeedButton66", 0, "求双曲正弦，例：SinH(π/6)"},
    {"SpeedButton62", 0, "求双曲余弦，例：CosH(π/6)"},
    {"SpeedButton61", 0, "求双曲正切，例：TanH(π/6)"},
    {"SpeedButton50", 0, "负号，例：3.2*(~5)"},
    {"SpeedButton51", 0, "左括号"},
    {"SpeedButton52", 0, "右括号"},
    {"SpeedButton11", 1, "6.022045E23"},
    {"SpeedButton13", 1, "1.380662E-23"},
    {"SpeedButton15", 1, "0.02241383"},
    {"SpeedButton17", 1, "1.6021892E-19"},
    {"SpeedButton19", 1, "9.109534E-31"},
    {"SpeedButton12", 1, "1.6605655E-27"},
    {"SpeedButton14", 1, "8.854187818E-12"},
    {"SpeedButton16", 1, "1.256637061E-6"},
    {"SpeedButton18", 1, "299792458"},
    {"SpeedButton20", 1, "6.626176E-34"},
    {"SpeedButton21", 1, "6.672E-11"},
    {"SpeedButton22", 1, "9.80665"},
    {"SpeedButton23", 1, "8.31441"},
    {"SpeedButton24", 1, "3.14159265358979323846"},
    {"SpeedButton49", 1, "负号，例：3.2*(~5)"},
    {"SpeedButton48", 1, "左括号"},
    {"SpeedButton47", 1, "右括号"},
    {"SpeedButton53", 2, "e 的 n 次方，例：exp(2)的值为7.39"},
    {"SpeedButton54", 2, "求以 e 为底的对数，例：ln(e)"},
    {"SpeedButton55", 2, "求绝对值，例：abs(~5)的值是5"},
    {"SpeedButton56", 2, "求以10为底的对数，例：lg(10)"},
    {"SpeedButton57", 2, "求平方根，例：sqrt(9)的值是3"},
    {"SpeedButton58", 2, "乘方，例：3pow2 的值是9"},
    {"SpeedButton59", 2, "求阶乘，例：5! 为 5*4*3*2*1 = 120"},
    {"SpeedButton60", 2, "求余数，例：7mod2 的值是1"},
    {"SpeedButton65", 2, "负号，例：3.2*(~5)"},
    {"SpeedButton63", 2, "左括号"},
    {"SpeedButton64", 2, "右括号"},
};
// clang-format on

}  // namespace

class KeypadTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QLocale::setDefault(QLocale::c());
        m_fixture = std::make_unique<WindowFixture>();
    }
    void cleanup() {
        m_fixture.reset();
        QLocale::setDefault(QLocale::c());
    }

    // clang-format off
    void everyAppendKeySpellsTheEngineWord_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        for (const AppendKey& key : kAppendKeys) {
            QTest::newRow(key.name) << QString::fromLatin1(key.name) << QString::fromUtf8(key.text)
                                    << key.page;
        }
    }
    // clang-format on

    void everyAppendKeySpellsTheEngineWord() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, page);
        // Digits, the point and the brackets are lexical; every other key is a word of a table.
        const bool lexical = text.size() == 1 && QStringLiteral("0123456789.()").contains(text);
        if (!lexical) QVERIFY2(IsEngineWord(text.toStdString()), qPrintable(text));
        m_fixture->click("BitBtn6");  // enables "x" and "y"
        if (page >= 0) m_fixture->control<QTabWidget>("PageControl1")->setCurrentIndex(page);
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        edit1->setText(QStringLiteral("2*"));
        edit1->setFocus();
        auto* key = m_fixture->control<QAbstractButton>(name.toLatin1().constData());
        QCOMPARE(key->text(), text);
        QVERIFY(!(key->focusPolicy() & Qt::ClickFocus));
        // CurrentEdit is Edit2 after the Fun pair; a click into Edit1 makes it current again.
        QTest::mouseClick(edit1, Qt::LeftButton);
        QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(edit1->text(), QStringLiteral("2*") + text);
        QCOMPARE(edit1->cursorPosition(), edit1->text().size());
    }

    void keysBuildAnExpressionAtTheEnd() {
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        m_fixture->control<QTabWidget>("PageControl1")->setCurrentIndex(0);
        edit1->setText(QStringLiteral("2*"));
        const char* keys[] = {"SpeedButton1", "SpeedButton51", "SpeedButton38", "SpeedButton52"};
        const char* texts[] = {"2*sin", "2*sin(", "2*sin(3", "2*sin(3)"};
        for (int i = 0; i < 4; ++i) {
            m_fixture->click(keys[i]);
            QCOMPARE(edit1->text(), QString::fromLatin1(texts[i]));
            QCOMPARE(edit1->cursorPosition(), edit1->text().size());
        }
    }

    void appendIgnoresCaretAndSelection() {
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        edit1->setText(QStringLiteral("12"));
        edit1->setSelection(0, 1);
        m_fixture->click("SpeedButton32");
        QCOMPARE(edit1->text(), QStringLiteral("125"));
        QCOMPARE(edit1->cursorPosition(), 3);
    }

    void xAndYKeysFollowTheFunPair() {
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        m_fixture->click("SpeedButton46");
        m_fixture->click("SpeedButton29");
        QCOMPARE(edit1->text(), QString());
        m_fixture->click("BitBtn6");
        auto* edit2 = m_fixture->control<QLineEdit>("Edit2");
        m_fixture->click("SpeedButton46");
        m_fixture->click("SpeedButton29");
        QCOMPARE(edit2->text(), QStringLiteral("yxy"));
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
        status->setText(QStringLiteral("line"));
        m_fixture->click("BitBtn6");
        auto* edit3 = m_fixture->control<QLineEdit>("Edit3");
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
        QCOMPARE(m_fixture->form().CurrentEdit(), edit3);
    }

    // clang-format off
    void equalsAndEnterShowTheValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1+2") << "1+2" << "3";
        QTest::newRow("x*y+1") << "x*y+1" << "2";
        QTest::newRow("1/3") << "1/3" << "0.333333333333333";
        QTest::newRow("2/3") << "2/3" << "0.666666666666667";
        QTest::newRow("~2.5") << "~2.5" << "-2.5";
        QTest::newRow("0.0001") << "0.0001" << "0.0001";
        QTest::newRow("0.00001") << "0.00001" << "1E-5";
        QTest::newRow("1E15") << "1E15" << "1E15";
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
        QCOMPARE(QApplication::focusWidget(), edit1);

        label1->setText(QStringLiteral("before"));
        QTest::keyClick(edit1, Qt::Key_Return);
        QCOMPARE(label1->text(), shown);
        label1->setText(QStringLiteral("before"));
        QTest::keyClick(edit1, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(label1->text(), shown);
        QCOMPARE(edit1->text(), text);
        QCOMPARE(m_fixture->control<QLabel>("StatusBar1")->text(), QString());
    }

    void valueUsesTheLocaleDecimalSeparator() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_fixture->control<QLineEdit>("Edit1")->setText(QStringLiteral("1/4"));
        m_fixture->click("SpeedButton45");
        QCOMPARE(m_fixture->control<QLabel>("Label1")->text(), QStringLiteral("0,25"));
    }

    void failureShowsTheNoticeAndKeepsTheValue() {
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        auto* label1 = m_fixture->control<QLabel>("Label1");
        auto* status = m_fixture->control<QLabel>("StatusBar1");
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
        QCOMPARE(status->text(), QStringLiteral("表达式有错误"));
    }

    void enterInThePlotEditsEvaluatesNothing() {
        auto* label1 = m_fixture->control<QLabel>("Label1");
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
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->setText(QStringLiteral("1+"));
        edit->end(false);

        // One character too many: nothing of it is taken.
        QGuiApplication::clipboard()->setText(QStringLiteral("1+").repeated(16382) + QStringLiteral("11"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("1+"));
        QCOMPARE(status->text(), refused);

        // Exactly up to the limit: taken whole.
        status->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("1+").repeated(16382) + QStringLiteral("1"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text().size(), 32767);
        QCOMPARE(status->text(), QString());
        if (name == u"Edit1") {
            m_fixture->click("SpeedButton45");
            QCOMPARE(m_fixture->control<QLabel>("Label1")->text(), QStringLiteral("16384"));
        }

        // Typing and the keypad at the limit are refused the same way.
        QTest::keyClick(edit, Qt::Key_1);
        QCOMPARE(edit->text().size(), 32767);
        QCOMPARE(status->text(), refused);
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
        for (const HelpRow& row : kHelpRows) {
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.page
                                    << QString::fromUtf8(row.text);
        }
    }
    // clang-format on

    void helpLineNamesTheKeyUnderThePointer() {
        QFETCH(QString, name);
        QFETCH(int, page);
        QFETCH(QString, help);
        if (page >= 0) m_fixture->control<QTabWidget>("PageControl1")->setCurrentIndex(page);
        auto* status = m_fixture->control<QLabel>("StatusBar1");
        status->setText(QStringLiteral("表达式有错误"));
        QTest::mouseMove(m_fixture->control(name.toLatin1().constData()));
        QTRY_COMPARE(status->text(), help);
    }

    void unwiredKeysLeaveTheHelpLine() {
        auto* status = m_fixture->control<QLabel>("StatusBar1");
        m_fixture->control<QTabWidget>("PageControl1")->setCurrentIndex(0);
        QTest::mouseMove(m_fixture->control("SpeedButton1"));
        const QString sine = QStringLiteral("求正弦，例：sin(π/6)");
        QTRY_COMPARE(status->text(), sine);
        const char* unwired[] = {"SpeedButton26", "SpeedButton42", "SpeedButton39", "SpeedButton45",
                                 "SpeedButton30", "SpeedButton29", "SpeedButton34", "SpeedButton40"};
        for (const char* name : unwired) {
            QTest::mouseMove(m_fixture->control(name));
            QCOMPARE(status->text(), sine);
        }
    }

    void helpLineDistinguishesCase() {
        auto* status = m_fixture->control<QLabel>("StatusBar1");
        // On X11 the pointer really moves: its motion arrives from the server a little later.
        QTest::mouseMove(m_fixture->control("SpeedButton17"));
        QTRY_COMPARE(status->text(), QStringLiteral("1.6021892E-19"));
        QTest::mouseMove(m_fixture->control("SpeedButton43"));
        QTRY_COMPARE(status->text(), QStringLiteral("科学计数法，例：2.3E3 的值为 2300"));
        QTest::mouseMove(m_fixture->control("SpeedButton22"));
        QTRY_COMPARE(status->text(), QStringLiteral("9.80665"));
    }

private:
    std::unique_ptr<WindowFixture> m_fixture;
};

VEXTORIN_UI_TEST_MAIN(KeypadTest)

#include "keypad_test.moc"
