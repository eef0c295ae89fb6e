// TForm1's keyboard paths: the window-wide keys and shortcuts, the menus' access keys, and the
// tool bars walked from the keyboard (F10, the arrows, Space, Enter, Down and Escape).
#include "ui/f1.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "ui/Boxes.h"
#include "ui/Controls.h"

void TForm1::CreateActions() {
    // Application-wide, so that the keys work in every layout, whichever control has the focus.
    const std::pair<QAction * TForm1::*, const char*> actions[] = {
        {&TForm1::Action1, "Ctrl+U"}, {&TForm1::Action2, "Ctrl+I"}, {&TForm1::Action3, "Ctrl+R"}};
    int number = 1;
    for (const auto& [member, keys] : actions) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("Action%1").arg(number++));
        action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        action->setShortcutContext(Qt::ApplicationShortcut);
        addAction(action);
        this->*member = action;
    }
    // Export, from every layout: the 文件 menu drops down only while the plot panel shows it.
    ExportAction = new QAction(this);
    ExportAction->setObjectName(QStringLiteral("ExportAction"));
    ExportAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    ExportAction->setShortcutContext(Qt::WindowShortcut);
    addAction(ExportAction);
    connect(ExportAction, &QAction::triggered, this, [this] {
        EnsurePlotPanel();
        N2Click();
    });
    connect(Action1, &QAction::triggered, this, &TForm1::Action1Execute);
    connect(Action2, &QAction::triggered, this, &TForm1::Action2Execute);
    connect(Action3, &QAction::triggered, this, &TForm1::Action3Execute);
}

void TForm1::Action1Execute() { ClickWhenEnabled(&TForm1::ToolButton5); }

void TForm1::Action2Execute() { ClickWhenEnabled(&TForm1::ToolButton6); }

void TForm1::Action3Execute() { ClickWhenEnabled(&TForm1::ToolButton7); }

void TForm1::ClickWhenEnabled(QToolButton* TForm1::*button) {
    // The shortcut works in every layout: the panel is built first if the key comes before it.
    EnsurePlotPanel();
    if ((this->*button)->isEnabled()) (this->*button)->click();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    bool consumed = false;
    ReportErrors([&] { consumed = FilterEvent(watched, event); });
    return consumed;
}

bool TForm1::FilterEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The menus drop down from the text buttons only while the plot panel shows them: their access
    // keys do nothing while the calculator column covers the buttons.
    if (type == QEvent::Shortcut && ToolBar1 != nullptr && watched->parent() == ToolBar1) {
        if (auto* button = qobject_cast<QToolButton*>(watched)) {
            const bool covered = button->mapTo(this, QPoint(button->width(), 0)).x() <= Panel1->width();
            if (!covered && button->menu() != nullptr) SelectFirstItemOnceShown(button->menu());
            return covered;
        }
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress && keyEvent->modifiers() == Qt::NoModifier &&
        ToolBarKey(widget, keyEvent->key()))
        return true;
    if (type == QEvent::KeyPress) {
        FormKeyDown(keyEvent->modifiers());
        if (ReaderKey(widget, *keyEvent)) return true;
        if (watched == Edit1) Edit1KeyPress(keyEvent->key());
    } else {
        FormKeyUp(keyEvent->modifiers());
    }
    // Every other key goes on to the focused control unchanged.
    return false;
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
