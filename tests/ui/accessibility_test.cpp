// What a screen reader finds in the window: names, key descriptions, the mode pairs' state, the
// selected page, the menus' items, the result line and the edit boxes' text.
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <functional>

#include "plot_support.h"
#include "support.h"
#include "ui/Controls.h"
#include "ui/HelpTexts.h"

namespace {

// Every interface below root, depth first.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit) {
    visit(root);
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* child = root->child(i)) Walk(child, visit);
    }
}

bool Usable(QAccessibleInterface* item) {
    const QAccessible::State state = item->state();
    return !state.invisible && !state.disabled && !state.offscreen;
}

QAccessibleInterface* Find(QAccessibleInterface* root, QAccessible::Role role, const QString& name) {
    QAccessibleInterface* found = nullptr;
    Walk(root, [&](QAccessibleInterface* item) {
        if (!found && item->role() == role && item->text(QAccessible::Name) == name) found = item;
    });
    return found;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_fixture = std::make_unique<WindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void mainWindowIsAFrameWithItsTitle() {
        QAccessibleInterface* window = Form();
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Vextorin"));
    }

    void everyUsableControlHasAName() {
        const QList<QAccessible::Role> containers = {QAccessible::Client,      QAccessible::Pane,
                                                     QAccessible::LayeredPane, QAccessible::ToolBar,
                                                     QAccessible::PageTabList, QAccessible::PopupMenu};
        for (bool functionLayout : {false, true}) {
            if (functionLayout) m_fixture->click("BitBtn6");
            QStringList unnamed;
            Walk(Form(), [&](QAccessibleInterface* item) {
                if (!Usable(item) || containers.contains(item->role())) return;
                if (item->text(QAccessible::Name).trimmed().isEmpty())
                    unnamed << (item->object() ? item->object()->objectName() : QStringLiteral("?"));
            });
            QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u' ')));
        }
        QCOMPARE(Interface("Edit1")->text(QAccessible::Name), QStringLiteral("表达式"));
        QCOMPARE(Interface("Edit2")->text(QAccessible::Name), QStringLiteral("等式左边"));
        QCOMPARE(Interface("ToolButton7")->text(QAccessible::Name), QStringLiteral("恢复缺省状态"));
        QCOMPARE(Interface("Image2")->text(QAccessible::Name), QStringLiteral("函数图象"));
    }

    void keysCarryTheirHelpAsDescription() {
        int described = 0;
        for (auto* key : m_fixture->form().findChildren<SpeedButton*>()) {
            const std::optional<QString> help = HelpTextFor(key->text());
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(key);
            QCOMPARE(item->text(QAccessible::Name), key->text());
            if (help && key->objectName() != u"SpeedButton29" && key->objectName() != u"SpeedButton46") {
                QCOMPARE(item->text(QAccessible::Description), *help);
                ++described;
            }
        }
        QCOMPARE(described, 46);  // the 44 function and constant keys, "E" and "π" of the digit pad
    }

    void modePairsReadOnceWithTheirState() {
        QAccessibleInterface* panel = Interface("Panel4");
        auto checkedOf = [&](const QString& name) {
            QAccessibleInterface* button = Find(panel, QAccessible::CheckBox, name);
            return button ? std::optional<bool>(button->state().checked) : std::nullopt;
        };
        QCOMPARE(panel->childCount(), 3);
        QCOMPARE(checkedOf(QStringLiteral("函数")), std::optional<bool>(false));
        QCOMPARE(checkedOf(QStringLiteral("最上")), std::optional<bool>(true));
        QCOMPARE(checkedOf(QStringLiteral("最小")), std::optional<bool>(false));
        m_fixture->click("BitBtn6");
        m_fixture->click("BitBtn3");
        QCOMPARE(panel->childCount(), 3);
        QCOMPARE(checkedOf(QStringLiteral("函数")), std::optional<bool>(true));
        QCOMPARE(checkedOf(QStringLiteral("最上")), std::optional<bool>(false));
    }

    void tabsSayWhichPageIsSelected() {
        auto* pages = m_fixture->control<QTabWidget>("PageControl1");
        QAccessibleInterface* list = nullptr;
        Walk(Form(), [&](QAccessibleInterface* item) {
            if (!list && item->role() == QAccessible::PageTabList) list = item;
        });
        QVERIFY(list);
        QCOMPARE(list->childCount(), 3);
        for (int page : {1, 2, 0}) {
            pages->setCurrentIndex(page);
            for (int i = 0; i < 3; ++i) {
                QAccessibleInterface* tab = list->child(i);
                QCOMPARE(tab->role(), QAccessible::PageTab);
                QCOMPARE(tab->text(QAccessible::Name), pages->tabText(i));
                QCOMPARE(bool(tab->state().selected), i == page);
            }
        }
        list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pages->currentIndex(), 2);
    }

    void onlyTheShownPageIsRead() {
        // A reader that met a page while it was hidden would keep it as invisible, keys and all.
        auto* pages = m_fixture->control<QTabWidget>("PageControl1");
        QAccessibleInterface* stack = nullptr;
        Walk(Form(), [&](QAccessibleInterface* item) {
            if (!stack && item->role() == QAccessible::LayeredPane) stack = item;
        });
        QVERIFY(stack);
        for (int page : {1, 0, 2, 1}) {
            pages->setCurrentIndex(page);
            QCOMPARE(stack->childCount(), 1);
            QAccessibleInterface* shown = stack->child(0);
            QCOMPARE(shown->text(QAccessible::Name), pages->tabText(page));
            QCOMPARE(stack->indexOfChild(shown), 0);
            QVERIFY(!shown->state().invisible);
            QAccessibleInterface* first = shown->child(0);
            QVERIFY(first && !first->state().invisible);
            QCOMPARE(first->text(QAccessible::Description),
                     HelpTextFor(first->text(QAccessible::Name)).value());
        }
    }

    void noticesSayWhatHappened() {
        // What a reader is given to speak, without a focus change, after each action: the
        // notification object's name (the e2e test checks that it is spoken, once each time).
        auto* notice = m_fixture->form().findChild<QWidget*>(QStringLiteral("ReaderNotice"));
        QVERIFY(notice);
        QCOMPARE(QAccessible::queryAccessibleInterface(notice)->role(), QAccessible::Notification);
        const auto noticeAfter = [&](const std::function<void()>& act) {
            notice->setAccessibleName({});
            act();
            return notice->isVisible() ? notice->accessibleName() : QStringLiteral("(hidden)");
        };
        ErrorBoxRecorder errors;
        QuestionRecorder questions;
        questions.answers = {false};
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        auto* pages = m_fixture->control<QTabWidget>("PageControl1");
        WindowFixture& f = *m_fixture;
        const auto plotted = [&](const char* left, const char* right) {
            f.control<QLineEdit>("Edit2")->setText(QString::fromUtf8(left));
            f.control<QLineEdit>("Edit3")->setText(QString::fromUtf8(right));
            f.click("Button1");
            return QTest::qWaitFor([&] { return f.form().findChild<DrawThread*>() == nullptr; },
                                   kJobTimeoutMs);
        };
        const std::pair<std::function<void()>, QString> steps[] = {
            {[&] {
                 edit1->setText("100/3");
                 f.click("SpeedButton45");
             },
             "结果 33.3333333333333"},
            {[&] {
                 edit1->setText("1/0");
                 f.click("SpeedButton45");
             },
             "表达式有错误"},
            {[&] { pages->setCurrentIndex(0); }, "三角"},
            {[&] { f.click("BitBtn3"); }, "最上 关"},
            {[&] { f.click("BitBtn4"); }, "最上 开"},
            {[&] { f.click("BitBtn6"); }, "函数 开"},
            {[&] { QVERIFY(plotted("x*x+y*y", "1")); }, "绘图完成"},
            {[&] { QVERIFY(plotted("y", "x+1000")); }, "图象中没有曲线"},
            {[&] { QVERIFY(plotted("y", "y")); }, "绘图已停止"},      // answered No at the question
            {[&] { QVERIFY(plotted("x*x+y*y", "1")); }, "绘图完成"},  // the answer is not kept
            {[&] { QVERIFY(plotted("y", "1.2.3")); }, ""},            // the error box speaks
            {[&] { f.click("BitBtn5"); }, "函数 关"},
            {[&] { f.click("BitBtn2"); }, "最小 开"},
            {[&] { f.click("BitBtn1"); }, "最小 关"},
        };
        for (const auto& [act, spoken] : steps) QCOMPARE(noticeAfter(act), spoken);
        QCOMPARE(questions.boxes.size(), 1);
        QCOMPARE(errors.boxes.size(), 1);
    }

    void coordinatesAreNoLooseLabelOfThePlotPanel() {
        // A reader entering a panel speaks the panel's labels that label nothing: the coordinates
        // label the coordinate bar, so entering the plot panel speaks its name alone.
        QAccessibleInterface* bar = Interface("StatusBar2");
        for (int panel : {0, 1}) {
            QAccessibleInterface* field = bar->child(panel);
            QVERIFY(field);
            const auto labels = field->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.first().first, bar);
        }
        QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral(" x = 0.15   y = 0.29"));
    }

    void menusOfTheTextButtonsAreTheirChildren_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("文件") << "ToolButton1" << QStringList{"导出(S)..."};
        QTest::newRow("图象") << "ToolButton2"
                              << QStringList{"缩小\tCtrl+U", "放大\tCtrl+I", "初始状态\tCtrl+R"};
        QTest::newRow("帮助") << "ToolButton3" << QStringList{"版本 ...", "关于..."};
    }

    void menusOfTheTextButtonsAreTheirChildren() {
        QFETCH(QString, button);
        QFETCH(QStringList, items);
        QAccessibleInterface* item = Interface(button.toLatin1().constData());
        QCOMPARE(item->role(), QAccessible::ButtonMenu);
        QCOMPARE(item->childCount(), 1);
        QAccessibleInterface* menu = item->child(0);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QStringList names;
        for (int i = 0; i < menu->childCount(); ++i) names << menu->child(i)->text(QAccessible::Name);
        QCOMPARE(names, items);
    }

    void resultLineIsNamedByItsValue() {
        QAccessibleInterface* result = Interface("Label1");
        QCOMPARE(result->text(QAccessible::Name), QStringLiteral("结果"));
        m_fixture->control<QLineEdit>("Edit1")->setText(QStringLiteral("6*7"));
        m_fixture->click("SpeedButton45");
        QCOMPARE(result->text(QAccessible::Name), QStringLiteral("42"));
        QCOMPARE(Interface("StatusBar1")->text(QAccessible::Name), QStringLiteral("状态栏"));
    }

    void editBoxesReadTheirWholeTextAsOneRun() {
        for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
            auto* edit = m_fixture->control<QLineEdit>(name);
            edit->setText(QStringLiteral("sin(x)"));
            QAccessibleTextInterface* text = Interface(name)->textInterface();
            QVERIFY(text);
            QCOMPARE(text->characterCount(), 6);
            QCOMPARE(text->text(0, 6), QStringLiteral("sin(x)"));
            for (int offset : {0, 3, 5, 6}) {
                int start = -2;
                int end = -2;
                text->attributes(offset, &start, &end);
                QCOMPARE(std::pair(start, end), std::pair(0, 6));
            }
            // Written through the reader, as a braille display or a dictation tool does.
            Interface(name)->editableTextInterface()->replaceText(0, 6, QStringLiteral("cos(y)"));
            QCOMPARE(edit->text(), QStringLiteral("cos(y)"));
        }
    }

private:
    QAccessibleInterface* Form() { return QAccessible::queryAccessibleInterface(&m_fixture->form()); }
    QAccessibleInterface* Interface(const char* name) {
        return QAccessible::queryAccessibleInterface(m_fixture->control(name));
    }

    std::unique_ptr<WindowFixture> m_fixture;
};

VEXTORIN_UI_TEST_MAIN(AccessibilityTest)

#include "accessibility_test.moc"
