// What a screen reader hears of TForm1: a name in the window's language for every control that
// Qt would leave unnamed, roles where Qt's would mislead, and which layout each mode pair is in.
// The keys' help texts are their descriptions (set where the keys are created).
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

#include <algorithm>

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
    const std::pair<QPushButton*, bool> modes[] = {{BitBtn1, true},  {BitBtn2, false}, {BitBtn3, true},
                                                   {BitBtn4, false}, {BitBtn5, true},  {BitBtn6, false}};
    for (const auto& [button, on] : modes) SetAccessibleChecked(button, on);
    // A mode button gives the focus back to the edit box, so a reader would never speak the new
    // state: it is spoken after the click has done its work (connected after the handlers). The
    // twins read in opposite states, and a click brings the other twin to the front.
    for (const auto& [button, on] : modes) {
        const QString spoken = button->text() + (on ? QStringLiteral(" 关") : QStringLiteral(" 开"));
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

void TForm1::HideWhatTheLayoutHides(bool plotPanelShows) {
    const QRect client = rect();
    // A control is shown while part of it lies inside the window and, on the plot panel, right of
    // the calculator column that covers the panel's left part. In the calculator layout only the
    // panel's edge shows beside the column, none of its controls.
    const auto shown = [&](QWidget* control, bool behindColumn) {
        QRect area(control->mapTo(this, QPoint(0, 0)), control->size());
        if (behindColumn) area.setLeft(std::max(area.left(), Panel1->width()));
        return area.isValid() && area.intersects(client) && (!behindColumn || plotPanelShows);
    };
    for (QWidget* control : std::initializer_list<QWidget*>{Panel2, Panel3})
        control->setVisible(shown(control, false));
    if (Panel5 == nullptr) return;
    const std::initializer_list<QWidget*> plotControls = {
        ControlBar1, Edit2, Label6, Edit3, Button1, Button2, Image2, StatusBar2, ProgressBar1};
    for (QWidget* control : plotControls) {
        control->setVisible(shown(control, true));
    }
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

QList<QToolButton*> TForm1::ToolBarKeyStops() const {
    QList<QToolButton*> stops;
    if (Panel5 == nullptr || !ControlBar1->isVisible()) return stops;
    for (QToolBar* bar : {ToolBar2, ToolBar1}) {
        for (QAction* action : bar->actions()) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            // Buttons behind the calculator column are out of reach, as for the pointer.
            if (button && button->isVisible() && button->isEnabled() &&
                button->mapTo(this, QPoint(button->width(), 0)).x() > Panel1->width())
                stops.append(button);
        }
    }
    return stops;
}

bool TForm1::ToolBarKey(QWidget* focused, int key) {
    // The tool buttons never take the focus from the pointer; the keyboard reaches them with F10,
    // as it reaches a desktop program's tool bars.
    auto* button = qobject_cast<QToolButton*>(focused);
    const QList<QToolButton*> stops = ToolBarKeyStops();
    const qsizetype at = button ? stops.indexOf(button) : -1;
    if (key == Qt::Key_F10) {
        if (at >= 0) {
            FocusCurrentEdit(false);
        } else if (!stops.isEmpty()) {
            stops.first()->setFocus(Qt::ShortcutFocusReason);
        }
        return at >= 0 || !stops.isEmpty();
    }
    if (at < 0) return false;
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const qsizetype step = key == Qt::Key_Right ? 1 : stops.size() - 1;
            stops[(at + step) % stops.size()]->setFocus(Qt::OtherFocusReason);
            return true;
        }
        case Qt::Key_Home: stops.first()->setFocus(Qt::OtherFocusReason); return true;
        case Qt::Key_End: stops.last()->setFocus(Qt::OtherFocusReason); return true;
        case Qt::Key_Down:
            if (button->menu() == nullptr) return false;
            SelectFirstItemOnceShown(button->menu());
            button->showMenu();
            return true;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The colour button's face does nothing when clicked: the keyboard opens its menu.
            if (button->menu() != nullptr && (button->popupMode() == QToolButton::InstantPopup ||
                                              button->popupMode() == QToolButton::MenuButtonPopup)) {
                SelectFirstItemOnceShown(button->menu());
                button->showMenu();
            } else {
                button->click();
            }
            return true;
        case Qt::Key_Escape: FocusCurrentEdit(false); return true;
        default: return false;
    }
}

void TForm1::SelectFirstItemOnceShown(QMenu* menu) {
    // The menu opens inside the button's own event loop: the timer fires once it shows.
    QTimer::singleShot(0, menu, [menu] {
        if (!menu->isVisible()) return;
        for (QAction* item : menu->actions()) {
            if (item->isEnabled() && item->isVisible() && !item->isSeparator()) {
                // The item highlighted when the menu last closed would not be reported again.
                menu->setActiveAction(nullptr);
                menu->setActiveAction(item);
                return;
            }
        }
    });
}

void TForm1::Announce(const QString& text) { m_notice->Say(text); }
