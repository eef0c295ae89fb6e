// What a screen reader hears of TForm1: a name in the window's language for every control that
// Qt would leave unnamed, roles where Qt's would mislead, which layout each mode pair is in, and the
// notices it speaks. The keys' help texts are their descriptions (set where the keys are created).
#include "ui/f1.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "ui/Accessibility.h"
#include "ui/Controls.h"
#include "ui/KeypadFocus.h"

namespace {

struct ReaderName {
    const char* control;  // the control's design name
    const char* name;
    QAccessible::Role role = QAccessible::NoRole;  // NoRole: Qt's own
};

const ReaderName kFrameNames[] = {
    {"Panel1", "显示", QAccessible::Pane},
    {"Edit1", "表达式"},
    {"Panel4", "模式按钮", QAccessible::Pane},
    {"Panel2", "功能键", QAccessible::Pane},
    {"PageControl1", "功能键页"},
    {"TabSheet1", "三角", QAccessible::Pane},
    {"TabSheet2", "常数", QAccessible::Pane},
    {"TabSheet3", "普通", QAccessible::Pane},
    {"Panel3", "数字键", QAccessible::Pane},
    {"Image1", "拖动以改变窗口宽度", QAccessible::Splitter},
};

const ReaderName kPlotPanelNames[] = {
    {"Panel5", "函数图象面板", QAccessible::Pane},
    {"ControlBar1", "工具栏", QAccessible::Pane},
    {"ToolBar1", "菜单"},
    {"ToolBar2", "绘图工具"},
    {"Edit2", "等式左边"},
    {"Label6", "等于"},
    {"Edit3", "等式右边"},
    {"Image2", "函数图象", QAccessible::Graphic},
    {"Shape37", "水平参考线", QAccessible::Separator},
    {"Shape38", "垂直参考线", QAccessible::Separator},
    {"StatusBar2", "坐标栏", QAccessible::Pane},
    {"ProgressBar1", "扫描进度"},
};

template <std::size_t N>
void NameControls(QWidget* window, const ReaderName (&names)[N]) {
    for (const ReaderName& entry : names) {
        auto* control = window->findChild<QWidget*>(QString::fromLatin1(entry.control));
        control->setAccessibleName(QString::fromUtf8(entry.name));
        if (entry.role != QAccessible::NoRole) SetAccessibleRole(control, entry.role);
    }
}

}  // namespace

void TForm1::DescribeForReaders() {
    SetAccessibleRole(this, QAccessible::Window);
    m_notice = new ReaderNotice(this);
    NameControls(this, kFrameNames);
    // Labels whose name is their text, and this while they show none.
    SetNamePrefix(Label1, QStringLiteral("结果"));
    SetFallbackName(StatusBar1, QStringLiteral("状态栏"));
    SetAccessibleRole(StatusBar1, QAccessible::StatusBar);
    // Only the page shown is the page stack's child. A reader remembers what it first saw of an
    // object, and Qt tells it when a page comes into view but not that it became visible: a page
    // first met while hidden would stay invisible to it, with its keys.
    auto* pages = PageControl1->findChild<QStackedWidget*>();
    SetAccessibleRole(pages, QAccessible::LayeredPane);
    SetShownChildrenOnly(pages);
    // Each page and the digit pad are one stop of the Tab key; the arrows move among their keys.
    for (int page = 0; page < PageControl1->count(); ++page)
        MakeKeyGroupReachable(PageControl1->widget(page));
    MakeKeyGroupReachable(Panel3);

    // Only the front twin of a mode pair is read, as on or off: on while its layout is in force.
    SetShownChildrenOnly(Panel4);
    for (const ModeButton& mode : kModeButtons) SetAccessibleChecked(this->*mode.button, mode.readsOn);
    // A mode button gives the focus back to the edit box, so a reader would never speak the new
    // state: it is spoken after the click has done its work (connected after the handlers). The
    // twins read in opposite states, and a click brings the other twin to the front.
    for (const ModeButton& mode : kModeButtons) {
        QPushButton* button = this->*mode.button;
        const QString spoken =
            button->text() + (mode.readsOn ? QStringLiteral(" 关") : QStringLiteral(" 开"));
        connect(button, &QPushButton::clicked, this, [this, spoken] { Announce(spoken); });
    }
}

void TForm1::DescribePlotPanelForReaders() {
    NameControls(this, kPlotPanelNames);
    SetFallbackName(StatusBar2->PanelLabel(0), QStringLiteral("指针坐标"));
    SetFallbackName(StatusBar2->PanelLabel(1), QStringLiteral("状态"));
    // The coordinates belong to the coordinate bar: entering the panel speaks its name only, not
    // whatever coordinates the bar showed last.
    for (int panel : {0, 1}) SetLabelledBy(StatusBar2->PanelLabel(panel), StatusBar2);
    // The tool buttons say what their pictures show: their tooltips' words.
    for (QToolButton* button : {ToolButton4, ToolButton5, ToolButton6, ToolButton7, ToolButton8})
        button->setAccessibleName(button->toolTip());
    // The tool bars' extension buttons, shown only when a bar is too narrow for its buttons.
    for (QToolBar* bar : {ToolBar1, ToolBar2}) {
        if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            more->setAccessibleName(QStringLiteral("更多"));
    }
    for (QToolButton* button : ToolBar1->findChildren<QToolButton*>()) {
        if (button->menu()) ExposeMenu(button);
    }
    for (QMenu* menu : {F1, G1, H1, PopupMenu1}) {
        // Once the menu has gone and the focus is back (or has moved on to a dialog).
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, &TForm1::FocusBackForReaders); });
    }
}

void TForm1::FocusBackForReaders() {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || focused->window() != this || QApplication::activePopupWidget() != nullptr)
        return;
    QAccessibleEvent event(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void TForm1::PageChangedForReaders() {
    QAccessibleEvent reordered(PageControl1->findChild<QStackedWidget*>(), QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
    Announce(PageControl1->tabText(PageControl1->currentIndex()));
}

void TForm1::PlotEndedForReaders(bool declined, bool drewLine) {
    if (declined) {
        Announce(QStringLiteral("绘图已停止"));
    } else {
        Announce(drewLine ? QStringLiteral("绘图完成") : QStringLiteral("图象中没有曲线"));
    }
}

void TForm1::Announce(const QString& text) { m_notice->Say(text); }
