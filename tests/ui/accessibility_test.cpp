// What a screen reader finds in the window: names, key descriptions, the mode pairs' state, the
// selected page, the menus' items, the result line and the edit boxes' text.
#include <QAccessible>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "plot_support.h"
#include "support.h"
#include "ui/Controls.h"
#include "ui/HelpTexts.h"

namespace {

// Every interface below root, depth first.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit) {
    // The visit comes before the descent, so root itself is visited too and a parent is seen
    // before its children. Searches that keep their first hit rely on this order.
    visit(root);
    for (int i = 0; i < root->childCount(); ++i) {
        // An interface may count a child yet return null for it; such an entry is passed over, not
        // followed.
        if (QAccessibleInterface* child = root->child(i)) Walk(child, visit);
    }
}

// True for what the user can reach at this moment. Controls that the current layout or page hides
// drop out here, so a test has to bring them up before it can check them.
bool Usable(QAccessibleInterface* item) {
    const QAccessible::State state = item->state();
    return !state.invisible && !state.disabled && !state.offscreen;
}

// Returns the first item, parents before children, whose role and name both match exactly, or null
// when there is none. The walk can't be cut short, so the check on found keeps later matches from
// replacing the first.
QAccessibleInterface* Find(QAccessibleInterface* root, QAccessible::Role role, const QString& name) {
    QAccessibleInterface* found = nullptr;
    Walk(root, [&](QAccessibleInterface* item) {
        if (!found && item->role() == role && item->text(QAccessible::Name) == name) found = item;
    });
    return found;
}

// The accessibility events Qt gives a reader, for as long as it lives. Qt gives none without a
// platform that carries them (not the offscreen one): ui_x11_accessibility_test runs these tests.
class ReaderEvents {
public:
    // Qt takes a plain function pointer as its handler, which can't capture this, so the lambda
    // reaches the list through the static pointer. That pointer is set before the handler goes in,
    // because an event may arrive at once. Since it is shared, one recorder at a time may live.
    ReaderEvents() {
        s_events = &events;
        m_previous = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            s_events->push_back({event->type(), event->object()});
        });
    }
    // Undoes the constructor in reverse: the earlier handler is back in place before the pointer
    // is cleared, so no event can reach the lambda with a null list.
    ~ReaderEvents() {
        QAccessible::installUpdateHandler(m_previous);
        s_events = nullptr;
    }

    // Holds type and object in order of arrival. The event itself belongs to its sender and is not
    // kept; the object pointers serve for comparison.
    std::vector<std::pair<QAccessible::Event, QObject*>> events;

private:
    static inline std::vector<std::pair<QAccessible::Event, QObject*>>* s_events = nullptr;
    QAccessible::UpdateHandler m_previous;
};

}  // namespace

// Each test drives a real window through the fixture and reads it back through Qt's accessibility
// interfaces. Controls are looked up by object name, so renaming one in the window breaks the
// tests that use it.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each data row, so page, layout and text left by one
    // test don't reach the next.
    void init() { m_fixture = std::make_unique<WindowFixture>(); }
    // Runs even when a check failed and returned early from the test, so the window is gone before
    // the next one is built.
    void cleanup() { m_fixture.reset(); }

    void mainWindowIsAFrameWithItsTitle() {
        QAccessibleInterface* window = Form();
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Vextorin"));
    }

    void everyUsableControlHasAName() {
        // Roles that merely group other items. They may stay nameless; their children are still
        // walked and checked.
        const QList<QAccessible::Role> containers = {QAccessible::Client,      QAccessible::Pane,
                                                     QAccessible::LayeredPane, QAccessible::ToolBar,
                                                     QAccessible::PageTabList, QAccessible::PopupMenu};
        // The first pass checks the window as it opens, the second after the click that turns the
        // function layout on. The click is not undone, so the name checks after the loop run in
        // the function layout.
        for (bool functionLayout : {false, true}) {
            if (functionLayout) m_fixture->click("BitBtn6");
            QStringList unnamed;
            Walk(Form(), [&](QAccessibleInterface* item) {
                if (!Usable(item) || containers.contains(item->role())) return;
                // Nameless items are collected, not checked on the spot: a failing QVERIFY would
                // return from the lambda alone, and this way one failure lists them all. An item
                // with no object behind it is listed as "?".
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
            // These two keys are left out of the description check and the count whatever the help
            // lookup gives for their text; their names are checked above like the others.
            if (help && key->objectName() != u"SpeedButton29" && key->objectName() != u"SpeedButton46") {
                QCOMPARE(item->text(QAccessible::Description), *help);
                ++described;
            }
        }
        // Keys without a help text are skipped silently, so a lookup that found nothing would pass
        // the loop. The exact count, 44 + 2, rules that out and has to change when a key with help
        // is added or removed.
        QCOMPARE(described, 46);  // the 44 function and constant keys, "E" and "π" of the digit pad
    }

    void modePairsReadOnceWithTheirState() {
        QAccessibleInterface* panel = Interface("Panel4");
        // An empty result means that no check box has this name, which keeps a missing button
        // apart from one that is merely unchecked.
        auto checkedOf = [&](const QString& name) {
            QAccessibleInterface* button = Find(panel, QAccessible::CheckBox, name);
            return button ? std::optional<bool>(button->state().checked) : std::nullopt;
        };
        // Three pairs give three children. A pair whose two buttons were both exposed would raise
        // the count, and so would one left behind after the clicks below.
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
        // Page 0 comes last on purpose: the press on tab 2 after the loop then has to change the
        // page to pass.
        for (int page : {1, 2, 0}) {
            pages->setCurrentIndex(page);
            for (int i = 0; i < 3; ++i) {
                QAccessibleInterface* tab = list->child(i);
                QCOMPARE(tab->role(), QAccessible::PageTab);
                QCOMPARE(tab->text(QAccessible::Name), pages->tabText(i));
                QCOMPARE(bool(tab->state().selected), i == page);
            }
        }
        // Presses the tab as a reader would, through its action interface and without mouse or key
        // events.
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
        // Page 1 comes first and last, so it is also checked after having been hidden in between.
        // That is the case in which a stale invisible state would show.
        for (int page : {1, 0, 2, 1}) {
            pages->setCurrentIndex(page);
            QCOMPARE(stack->childCount(), 1);
            QAccessibleInterface* shown = stack->child(0);
            QCOMPARE(shown->text(QAccessible::Name), pages->tabText(page));
            // The lookup must work in both directions: the child found at index 0 has to report
            // index 0 itself.
            QCOMPARE(stack->indexOfChild(shown), 0);
            QVERIFY(!shown->state().invisible);
            QAccessibleInterface* first = shown->child(0);
            QVERIFY(first && !first->state().invisible);
            // The first key of each page must have a help text, as value() throws on an empty
            // optional.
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
        // The name is cleared before the action, so a text left from the step before can't pass
        // for a new one, and the same text spoken twice running is still noticed. An empty result
        // means the notice is visible but was given nothing to say.
        const auto noticeAfter = [&](const std::function<void()>& act) {
            notice->setAccessibleName({});
            act();
            return notice->isVisible() ? notice->accessibleName() : QStringLiteral("(hidden)");
        };
        ErrorBoxRecorder errors;
        QuestionRecorder questions;
        // One No, meant for the plot of y = y, the step that asks whether to go on.
        questions.answers = {false};
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        auto* pages = m_fixture->control<QTabWidget>("PageControl1");
        WindowFixture& f = *m_fixture;
        // Sets both sides of the equation, starts the job and waits, with the event loop running,
        // until the form has no DrawThread child left. False means that the time ran out.
        const auto plotted = [&](const char* left, const char* right) {
            f.control<QLineEdit>("Edit2")->setText(QString::fromUtf8(left));
            f.control<QLineEdit>("Edit3")->setText(QString::fromUtf8(right));
            f.click("Button1");
            return QTest::qWaitFor([&] { return f.form().findChild<DrawThread*>() == nullptr; },
                                   kJobTimeoutMs);
        };
        QTemporaryDir folder;
        // Gives the export a path in the temporary folder without showing the dialog. The notice
        // is expected to name the file alone, not its folder.
        SetSaveDialogPresenter([&](QFileDialog&) { return folder.filePath(QStringLiteral("曲线.bmp")); });
        // Keys go to whichever widget has the focus at that moment, so the shortcuts must work
        // from wherever the previous step left it.
        const auto key = [](int key, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        };
        const auto chooseColour = [&](const char* item) {
            f.form().findChild<QAction*>(QString::fromLatin1(item))->trigger();
        };
        // The steps share one window and build on each other, so their order matters. F2 finds no
        // result at first, and near the end still repeats 33.3333333333333, because the failed 1/0
        // does not replace the last good result. Likewise Ctrl+Tab speaks page 1 because an
        // earlier step chose page 0.
        const std::pair<std::function<void()>, QString> steps[] = {
            {[&] { key(Qt::Key_F2); }, "没有结果"},
            {[&] {
                 // 100/3 is spoken with 15 significant digits, two before the point and thirteen
                 // after it.
                 edit1->setText("100/3");
                 f.click("SpeedButton45");
             },
             "结果 33.3333333333333"},
            {[&] { key(Qt::Key_F2); }, "结果 33.3333333333333"},
            {[&] {
                 // A wrong expression here is told by the notice and opens no error box; the
                 // single box counted at the end comes from the plot of 1.2.3.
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
            {[&] { key(Qt::Key_I, Qt::ControlModifier); }, "放大，曲线已清除"},
            {[&] { key(Qt::Key_U, Qt::ControlModifier); }, "缩小，曲线已清除"},
            {[&] { key(Qt::Key_R, Qt::ControlModifier); }, "恢复缺省状态，曲线已清除"},
            {[&] { f.click("Button2"); }, "曲线已清除"},
            {[&] { chooseColour("Red1"); }, "颜色 Red"},
            {[&] { key(Qt::Key_S, Qt::ControlModifier); }, "已导出 曲线.bmp"},
            {[&] { key(Qt::Key_F2); }, "结果 33.3333333333333"},
            {[&] { key(Qt::Key_Tab, Qt::ControlModifier); }, "常数"},
            {[&] { f.click("BitBtn5"); }, "函数 关"},
            {[&] { f.click("BitBtn2"); }, "最小 开"},
            {[&] { f.click("BitBtn1"); }, "最小 关"},
        };
        for (const auto& [act, spoken] : steps) QCOMPARE(noticeAfter(act), spoken);
        SetSaveDialogPresenter({});
        // Exactly one question and one error box over all the steps: a second of either would mean
        // that some other step had interrupted the user.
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
            // The count is checked first because the next line reads the first entry, which an
            // empty list doesn't have.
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

    // Runs once for each row above. The menus are read without being opened, so a reader can learn
    // a button's items beforehand.
    void menusOfTheTextButtonsAreTheirChildren() {
        QFETCH(QString, button);
        QFETCH(QStringList, items);
        QAccessibleInterface* item = Interface(button.toLatin1().constData());
        QCOMPARE(item->role(), QAccessible::ButtonMenu);
        // The menu is the button's one child, and its items hang below the menu, not below the
        // button.
        QCOMPARE(item->childCount(), 1);
        QAccessibleInterface* menu = item->child(0);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QStringList names;
        for (int i = 0; i < menu->childCount(); ++i) names << menu->child(i)->text(QAccessible::Name);
        // Comparing whole lists checks number, order and text together. The text includes the
        // shortcut after a tab character, as in "缩小\tCtrl+U".
        QCOMPARE(names, items);
    }

    void resultLineIsNamedWithItsValue() {
        // A review of the window reads the line as "结果 42", not a loose "42".
        QAccessibleInterface* result = Interface("Label1");
        // Before the first calculation the name is the bare caption; the value is added once there
        // is one.
        QCOMPARE(result->text(QAccessible::Name), QStringLiteral("结果"));
        m_fixture->control<QLineEdit>("Edit1")->setText(QStringLiteral("6*7"));
        m_fixture->click("SpeedButton45");
        QCOMPARE(result->text(QAccessible::Name), QStringLiteral("结果 42"));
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
            // Offset 6 is the place after the last of the six characters, where the cursor stands
            // after typing. It must report the same run, 0 to 6, as the offsets inside the text.
            for (int offset : {0, 3, 5, 6}) {
                // Starts at a value that no offset can have, so a call that leaves start and end
                // untouched fails the comparison.
                int start = -2;
                int end = -2;
                text->attributes(offset, &start, &end);
                QCOMPARE(std::pair(start, end), std::pair(0, 6));
            }
            // Written through the reader, as a braille display or a dictation tool does.
            Interface(name)->editableTextInterface()->replaceText(0, 6, QStringLiteral("cos(y)"));
            // The end offset 6 is exclusive and covers all six old characters; a shorter
            // replacement would leave a rest of "sin(x)" behind.
            QCOMPARE(edit->text(), QStringLiteral("cos(y)"));
        }
    }

    void pagesAndTheirKeysByTheKeyboardAlone() {
        WindowFixture& f = *m_fixture;
        auto* edit1 = f.control<QLineEdit>("Edit1");
        auto* pages = f.control<QTabWidget>("PageControl1");
        auto* notice = f.form().findChild<QWidget*>(QStringLiteral("ReaderNotice"));
        const auto focused = [] { return QApplication::focusWidget(); };
        const auto key = [&](int key, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(focused(), Qt::Key(key), modifiers);
        };
        edit1->setFocus();
        // The focus may arrive only once the window is active, so it is waited for. The keys below
        // go to the focused widget and would miss the box otherwise.
        QTRY_COMPARE(focused(), edit1);

        // From the edit box, round the pages, each spoken, the focus staying in the box.
        const struct {
            int key;
            Qt::KeyboardModifiers modifiers;
            int page;
        } pageKeys[] = {{Qt::Key_Tab, Qt::ControlModifier, 2},
                        {Qt::Key_PageDown, Qt::ControlModifier, 0},
                        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
                        {Qt::Key_PageUp, Qt::ControlModifier, 1}};
        // The window opens on page 1. Ctrl+Tab goes to 2, Ctrl+PageDown wraps round to 0,
        // Ctrl+Shift+Tab wraps back to 2 and Ctrl+PageUp ends on 1, so both key pairs and both
        // wraps are covered.
        for (const auto& step : pageKeys) {
            key(step.key, step.modifiers);
            QCOMPARE(pages->currentIndex(), step.page);
            QCOMPARE(focused(), edit1);
            QCOMPARE(notice->accessibleName(), pages->tabText(step.page));
        }

        // On the tab bar the arrows choose the page and leave the focus there for the next arrow.
        pages->tabBar()->setFocus(Qt::TabFocusReason);
        // From page 1, where the loop above ended, to page 0, whose keys the rest of the test
        // uses.
        key(Qt::Key_Left);
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(focused(), pages->tabBar());

        // Tab goes on to the page's keys; Space and Enter type a key once, the arrows walk the grid,
        // Escape goes back to the edit box.
        edit1->clear();
        // The box was emptied just before, so the texts compared below hold nothing but what the
        // page's keys typed.
        key(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("SpeedButton1"));  // sin
        key(Qt::Key_Space);
        QCOMPARE(edit1->text(), QStringLiteral("sin"));
        QStringList walked;
        // Starts on "sin". Right and Down go through "cos" and "arccos" to "CosH", and Up returns
        // to "arccos". End jumps to the last key ")", from which Right wraps to "sin" and Left
        // wraps back. Home and Left repeat the wrap from the other end and leave the focus on ")".
        for (int arrow : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Right,
                          Qt::Key_Left, Qt::Key_Home, Qt::Key_Left}) {
            key(arrow);
            walked << qobject_cast<QAbstractButton*>(focused())->text();
        }
        QCOMPARE(walked, (QStringList{"cos", "arccos", "CosH", "arccos", ")", "sin", ")", "sin", ")"}));
        // Return types the ")" the walk ended on. Left moves to "(", which Enter types, so "sin"
        // becomes "sin)(".
        key(Qt::Key_Return);
        key(Qt::Key_Left);
        key(Qt::Key_Enter);
        QCOMPARE(edit1->text(), QStringLiteral("sin)("));
        key(Qt::Key_Escape);
        QCOMPARE(focused(), edit1);

        // The page's key last reached is its Tab stop; no other key of it is in the Tab chain.
        int stops = 0;
        for (auto* k : pages->widget(0)->findChildren<SpeedButton*>())
            stops += k->focusPolicy() != Qt::NoFocus;
        QCOMPARE(stops, 1);
        // SpeedButton51 is the "(" key that the last arrow reached. Its policy is TabFocus without
        // click focus, which is why the click below leaves the focus in the edit box.
        QCOMPARE(f.control("SpeedButton51")->focusPolicy(), Qt::TabFocus);
        // The pointer still leaves the focus where it was.
        f.click("SpeedButton2");
        QCOMPARE(focused(), edit1);
    }

    void altWithALetterNoMenuTakesTypesNothing() {
        auto* edit1 = m_fixture->control<QLineEdit>("Edit1");
        edit1->setFocus();
        QTest::keyClick(edit1, Qt::Key_F, Qt::AltModifier);
        QTest::keyClick(edit1, Qt::Key_G, Qt::AltModifier);
        QCOMPARE(edit1->text(), QString());
        // The same key without Alt must type its letter; this proves that the box was taking keys
        // and that the empty text above is due to Alt.
        QTest::keyClick(edit1, Qt::Key_G);
        QCOMPARE(edit1->text(), QStringLiteral("g"));
    }

    void drawingKeepsTheKeyboardOnTheEquation() {
        // The draw button is disabled while the job runs: the focus goes to the equation, not to
        // whatever control follows the button.
        m_fixture->click("BitBtn6");
        auto* draw = m_fixture->control<QPushButton>("Button1");
        m_fixture->control<QLineEdit>("Edit3")->setText(QStringLiteral("sin(x)"));
        draw->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(draw->hasFocus());
        // Space presses the button from the keyboard, so the button holds the focus at the moment
        // the job disables it.
        QTest::keyClick(draw, Qt::Key_Space);
        QVERIFY(QTest::qWaitFor([&] { return m_fixture->form().findChild<DrawThread*>() == nullptr; },
                                kJobTimeoutMs));
        QCOMPARE(QApplication::focusWidget(), m_fixture->control("Edit3"));
    }

    void theEndOfAPlotIsItsLastWord() {
        // The progress bar's last change comes before the end is spoken: a reader speaking the bar
        // after "绘图完成" would say "97 percent".
        m_fixture->click("BitBtn6");
        auto* notice = m_fixture->form().findChild<QWidget*>(QStringLiteral("ReaderNotice"));
        auto* progress = m_fixture->control<QProgressBar>("ProgressBar1");
        int changesAfterTheEnd = 0;
        // Counts a change of the bar only while the finished notice is showing. Changes during a
        // plot don't count, since the name is cleared before each start.
        connect(progress, &QProgressBar::valueChanged, progress, [&] {
            if (notice->isVisible() && notice->accessibleName() == u"绘图完成") ++changesAfterTheEnd;
        });
        for (int plot = 0; plot < 3; ++plot) {
            notice->setAccessibleName({});
            m_fixture->control<QLineEdit>("Edit2")->setText(QStringLiteral("x*x+y*y"));
            // The right side runs 1, 2, 3, so each round draws a different circle in the same
            // window.
            m_fixture->control<QLineEdit>("Edit3")->setText(QString::number(plot + 1));
            m_fixture->click("Button1");
            QVERIFY(QTest::qWaitFor([&] { return m_fixture->form().findChild<DrawThread*>() == nullptr; },
                                    kJobTimeoutMs));
            // Two progress intervals leave time for a late update of the bar to arrive and be
            // counted; without the wait the test could end before it.
            QTest::qWait(2 * PlotPanelHost::kProgressIntervalMs);
            QCOMPARE(notice->accessibleName(), QStringLiteral("绘图完成"));
        }
        QCOMPARE(changesAfterTheEnd, 0);
    }

    void aClosedMenuGivesTheReaderTheFocusBack() {
        // Qt keeps the focus in the edit box while a menu is open and says nothing when it closes:
        // the reader would go on reading the closed menu's item.
        if (!QAccessible::isActive()) QSKIP("no accessibility bridge on this platform");
        m_fixture->click("BitBtn6");
        QWidget* edit2 = m_fixture->control("Edit2");
        QTRY_COMPARE(QApplication::focusWidget(), edit2);
        for (const char* name : {"F1", "G1", "H1", "PopupMenu1"}) {
            auto* menu = m_fixture->form().findChild<QMenu*>(QString::fromLatin1(name));
            menu->popup(edit2->mapToGlobal(QPoint(0, 0)));
            QTRY_VERIFY(menu->isVisible());
            // Created once the menu is open, so that focus events from the opening can't be taken
            // for the one that closing must send. A new recorder in each round also starts with an
            // empty list.
            ReaderEvents reader;
            QTest::keyClick(menu, Qt::Key_Escape);
            // One focus event for the edit box is enough, whatever else arrives around it. The
            // cast gives the pair the same type as the recorded ones.
            QTRY_VERIFY(std::find(reader.events.begin(), reader.events.end(),
                                  std::pair(QAccessible::Focus, static_cast<QObject*>(edit2))) !=
                        reader.events.end());
        }
    }

private:
    // Asks Qt anew at each call. Qt owns the interface and drops it with its widget, so it must
    // not be deleted or kept beyond the test.
    QAccessibleInterface* Form() { return QAccessible::queryAccessibleInterface(&m_fixture->form()); }
    QAccessibleInterface* Interface(const char* name) {
        return QAccessible::queryAccessibleInterface(m_fixture->control(name));
    }

    // Empty before init and after cleanup, so the helpers above work inside a test alone.
    std::unique_ptr<WindowFixture> m_fixture;
};

VEXTORIN_UI_TEST_MAIN(AccessibilityTest)

#include "accessibility_test.moc"
