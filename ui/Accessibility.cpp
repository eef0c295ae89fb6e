// Accessible interfaces for the widgets whose standard ones leave a screen reader short.
#include "ui/Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <QVariant>

#include <vector>

namespace {

// Dynamic properties that ask the factory for an interface of ours.
constexpr char kFallbackName[] = "vextorinFallbackName";
constexpr char kRole[] = "vextorinRole";
constexpr char kShownChildrenOnly[] = "vextorinShownChildrenOnly";
constexpr char kChecked[] = "vextorinChecked";
constexpr char kLabelledBy[] = "vextorinLabelledBy";
constexpr char kNamePrefix[] = "vextorinNamePrefix";

// Takes its argument by value, so the caller's string stays as it was; "&Open" comes back as
// "Open".
QString WithoutAccessKey(QString text) { return text.remove(u'&'); }

// A widget with the properties above: its role, its name, its shown children, its checked state,
// and a press action for buttons.
class WidgetAccessible : public QAccessibleWidget {
public:
    explicit WidgetAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override {
        // An explicit role wins over everything else, even over the checkbox role that a checked
        // property brings.
        if (widget()->property(kRole).isValid()) return QAccessible::Role(widget()->property(kRole).toInt());
        // Tests that the property is set, not that it is true: an unchecked button is a checkbox
        // too.
        if (widget()->property(kChecked).isValid()) return QAccessible::CheckBox;
        if (qobject_cast<QAbstractButton*>(widget())) return QAccessible::Button;
        if (qobject_cast<QLabel*>(widget())) return QAccessible::StaticText;
        return QAccessibleWidget::role();
    }

    QString text(QAccessible::Text t) const override {
        // A name set on the widget itself wins, and requests other than the name go to Qt; the
        // choices below apply only to an empty accessible name.
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        // For a label the order is prefix, own text, fallback. With prefix "Size" and text "10 MB"
        // the name is "Size 10 MB"; with no text it is just "Size". The fallback is read only when
        // both prefix and text are empty.
        if (auto* label = qobject_cast<QLabel*>(widget())) {
            const QString prefix = widget()->property(kNamePrefix).toString();
            if (!prefix.isEmpty()) return label->text().isEmpty() ? prefix : prefix + u' ' + label->text();
            if (!label->text().isEmpty()) return label->text();
            return widget()->property(kFallbackName).toString();
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget())) return WithoutAccessKey(button->text());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // A widget without the property keeps Qt's own state, so a button that is really checkable
        // still reports its real one.
        if (widget()->property(kChecked).isValid()) {
            s.checkable = true;
            s.checked = widget()->property(kChecked).toBool();
        }
        return s;
    }

    // childCount, child and indexOfChild must agree on one list. Each therefore takes the same
    // branch on ShownOnly and builds the list afresh from ShownChildren, so an index holds only
    // until a child is shown, hidden, added or removed.
    int childCount() const override {
        if (!ShownOnly()) return QAccessibleWidget::childCount();
        return int(ShownChildren().size());
    }

    QAccessibleInterface* child(int index) const override {
        if (!ShownOnly()) return QAccessibleWidget::child(index);
        const std::vector<QWidget*> children = ShownChildren();
        if (index < 0 || index >= int(children.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(children[std::size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!ShownOnly()) return QAccessibleWidget::indexOfChild(child);
        const std::vector<QWidget*> children = ShownChildren();
        for (std::size_t i = 0; i < children.size(); ++i) {
            // Compares the widgets behind the interfaces, so no interface has to be created for
            // the siblings that are passed over.
            if (child && child->object() == children[i]) return int(i);
        }
        return -1;
    }

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto related = QAccessibleWidget::relations(match);
        auto* label = widget()->property(kLabelledBy).value<QWidget*>();
        // The match argument is a mask of wanted relations, so the label is added only when labels
        // are asked for. What Qt found itself stays in the list.
        if (label && match.testFlag(QAccessible::Label)) {
            if (QAccessibleInterface* labelling = QAccessible::queryAccessibleInterface(label))
                related.append({labelling, QAccessible::Label});
        }
        return related;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // Put first, so that press comes ahead of whatever actions Qt lists for the widget.
        if (qobject_cast<QAbstractButton*>(widget())) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        if (button && actionName == pressAction()) {
            // Goes through click(), so the button's signals fire as they do for a mouse press, and
            // a disabled button ignores it.
            button->click();
        } else {
            QAccessibleWidget::doAction(actionName);
        }
    }

private:
    bool ShownOnly() const { return widget()->property(kShownChildrenOnly).toBool(); }

    // Collects the direct child widgets in the order of children(), leaving out windows, hidden
    // widgets and menus. The test is isHidden rather than !isVisible: a child that is invisible
    // only because its container is not on screen yet still counts.
    std::vector<QWidget*> ShownChildren() const {
        std::vector<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !child->isHidden() && !qobject_cast<QMenu*>(child))
                shown.push_back(child);
        }
        return shown;
    }
};

// A text button that drops down a menu: the menu is its child, so that a reader reaches the items.
class MenuButtonAccessible : public QAccessibleWidget {
public:
    // The factory makes this class only for a button that has a menu, and the methods below use
    // menu() without a null check. The button has to keep a menu for as long as this interface is
    // in use.
    explicit MenuButtonAccessible(QToolButton* button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return WithoutAccessKey(Button()->text());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        // Read from the menu on each call rather than stored, so expanded and collapsed are always
        // opposites and follow the menu however it was opened.
        s.expanded = Button()->menu()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Button()->menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == Button()->menu() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& actionName) override {
        // Show-menu and press do the same thing, since a click on an instant-popup button also
        // opens its menu.
        if (actionName == showMenuAction() || actionName == pressAction()) {
            // Does not return until the menu has closed, so code after this call would run only
            // then.
            Button()->showMenu();
        } else {
            QAccessibleWidget::doAction(actionName);
        }
    }

private:
    QToolButton* Button() const { return static_cast<QToolButton*>(widget()); }
};

class TabBarAccessible;

// One tab of a tab bar: its text, its place, and whether its page is the one shown.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Keeps a position, not the identity of a tab: after tabs are moved or removed, this object
    // describes whichever tab now stands at that index.
    TabAccessible(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    // Becomes false when the bar is destroyed, which clears the QPointer, or when the bar shrinks
    // to m_index tabs or fewer. The text, rectangle, state and press action check it before
    // touching the bar.
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    // A tab is not a QObject, so there is none to return. That is also why TabBarAccessible has to
    // register these interfaces and find them again by id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return Parent()->window(); }
    QAccessibleInterface* parent() const override { return Parent(); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        switch (t) {
            case QAccessible::Name: return WithoutAccessKey(m_bar->tabText(m_index));
            case QAccessible::Description: return m_bar->tabToolTip(m_index);
            default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect tab = m_bar->tabRect(m_index);
        // tabRect is in the bar's coordinates while readers expect screen ones; only the corner
        // needs mapping, as the size is the same in both.
        return QRect(m_bar->mapToGlobal(tab.topLeft()), tab.size());
    }

    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) return s;
        const bool current = m_index == m_bar->currentIndex();
        s.selectable = true;
        s.selected = current;
        s.focusable = true;
        // Keyboard focus belongs to the bar as a whole, so only the current tab passes it on as
        // its own.
        s.focused = current && m_bar->hasFocus();
        s.disabled = !m_bar->isTabEnabled(m_index);
        s.invisible = !m_bar->isVisible() || !m_bar->isTabVisible(m_index);
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast is needed because the action interface is the second base class: its address
        // differs from that of the object, and a void pointer can no longer be adjusted by the
        // receiver.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override {
        // Pressing a tab selects it, which changes the page just as a click on it would.
        if (isValid() && actionName == pressAction()) m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAccessibleInterface* Parent() const { return QAccessible::queryAccessibleInterface(m_bar); }

    QPointer<QTabBar> m_bar;
    int m_index;
};

// A tab bar whose tabs say which one is selected.
class TabBarAccessible : public QAccessibleWidget {
public:
    explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}

    ~TabBarAccessible() override {
        // Tabs have no QObject whose destruction would clear their entries from Qt's cache, so
        // they are removed here by id, which also deletes the interfaces.
        for (QAccessible::Id id : m_tabs) QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return WithoutAccessKey(Bar()->tabText(Bar()->currentIndex()));
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return Bar()->count(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= Bar()->count()) return nullptr;
        // Tab interfaces are made on demand and kept, with the one for tab i at m_tabs[i]. The
        // size is read before the push, so each new entry gets its own position as index: child(2)
        // on an empty list creates 0, 1 and 2. The list does not shrink with the bar; surplus
        // entries report themselves invalid and serve again if tabs are added.
        while (int(m_tabs.size()) <= index) {
            m_tabs.push_back(
                QAccessible::registerAccessibleInterface(new TabAccessible(Bar(), int(m_tabs.size()))));
        }
        return QAccessible::accessibleInterface(m_tabs[std::size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        // Searches only tabs already handed out by child(), since no other tab has an interface
        // that could be passed in.
        for (std::size_t i = 0; i < m_tabs.size(); ++i) {
            if (QAccessible::accessibleInterface(m_tabs[i]) == child) return int(i);
        }
        return -1;
    }

private:
    QTabBar* Bar() const { return static_cast<QTabBar*>(widget()); }

    // Mutable because child() is const yet fills the list. It holds ids rather than pointers, as
    // Qt's cache owns the interfaces.
    mutable std::vector<QAccessible::Id> m_tabs;
};

// A one-line edit box. Qt's own interface reports every character's text attributes as an empty
// run, and a reader that gathers the runs of a line then stops before its last character: here the
// whole text is one run (the box has one font and no formatting).
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        // The contents are the value, not the name; the name still comes from Qt, for instance
        // from a buddy label.
        if (t == QAccessible::Value) return Edit()->text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t == QAccessible::Value) {
            Edit()->setText(text);
        } else {
            QAccessibleWidget::setText(t, text);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !Edit()->isReadOnly();
        s.readOnly = Edit()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        // Both text interfaces are extra base classes, so each needs its own cast before it
        // becomes a void pointer.
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text.
    QString text(int startOffset, int endOffset) const override {
        // The end offset is exclusive while mid() takes a length: offsets 2 and 5 give the three
        // characters 2, 3 and 4.
        return Edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(Edit()->text().size()); }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        const int count = characterCount();
        // An offset equal to the count is accepted, because the caret can stand after the last
        // character. For "abc", offset 3 yields the run 0 to 3, while 4 yields -1 for both ends.
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = count;
        return {};
    }

    // The caret and the selection.
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // The box has at most one selection, so any index but 0 gives the empty range set above.
        if (selectionIndex != 0 || !Edit()->hasSelectedText()) return;
        *startOffset = Edit()->selectionStart();
        *endOffset = Edit()->selectionEnd();
    }
    // With room for a single selection, adding one replaces the one there was.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) Edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0) return;
        // QLineEdit takes a start and a length, so the exclusive end is converted; the caret ends
        // up at endOffset.
        Edit()->setSelection(startOffset, endOffset - startOffset);
    }

    // Geometry, measured from the caret, which the box places on the screen (scrolled or not).
    QRect characterRect(int offset) const override {
        const QString shown = Edit()->displayText();
        if (offset < 0 || offset >= shown.size()) return {};
        const QFontMetrics metrics(Edit()->font());
        const QRect caret = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The caret's x already includes scrolling and margins, so only the text width between
        // caret and character is added. With the caret at x 50 after 30 pixels of text, and 10
        // pixels of text before the character, x is 50 + 10 - 30 = 30. A character after the caret
        // gives a positive difference in the same way.
        const int x = caret.x() + metrics.horizontalAdvance(shown.left(offset)) -
                      metrics.horizontalAdvance(shown.left(Edit()->cursorPosition()));
        const QRect local(x, caret.y(), metrics.horizontalAdvance(shown.at(offset)), caret.height());
        return QRect(Edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // The box scrolls to keep its caret in view, so moving the caret does the scrolling. The
        // start comes last, so it is the end that gives way when the range is too wide; the caret
        // stays at the start.
        Edit()->setCursorPosition(endIndex);
        Edit()->setCursorPosition(startIndex);
    }

    // Editing.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    // An insertion is a replacement of an empty range, so it shares the read-only check with
    // deletion.
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (Edit()->isReadOnly()) return;
        QString changed = Edit()->text();
        // Offsets become a position and a length: replacing 1 to 3 of "hello" with "a" removes
        // "el" and leaves "halo".
        changed.replace(startOffset, endOffset - startOffset, text);
        Edit()->setText(changed);
    }

private:
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
};

// Qt calls this when an object without a cached interface is first queried. Returning null leaves
// the object to Qt's other factories. The order matters: the checks by widget class come before
// the properties, so a tab bar gets its own class whatever properties it carries.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) return nullptr;
    if (auto* bar = qobject_cast<QTabBar*>(widget)) return new TabBarAccessible(bar);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // Other echo modes fall through, because LineEditAccessible hands out the real text, which
        // a password box must not reveal.
        if (edit->echoMode() == QLineEdit::Normal) return new LineEditAccessible(edit);
    }
    if (auto* button = qobject_cast<QToolButton*>(widget)) {
        // Only buttons whose whole click opens the menu qualify; in the other popup modes a press
        // has a separate action.
        if (button->menu() && button->popupMode() == QToolButton::InstantPopup)
            return new MenuButtonAccessible(button);
    }
    for (const char* property :
         {kFallbackName, kRole, kShownChildrenOnly, kChecked, kLabelledBy, kNamePrefix}) {
        // Any property that has been set counts, even one holding false or an empty string.
        if (widget->property(property).isValid()) return new WidgetAccessible(widget);
    }
    return nullptr;
}

// Interfaces are created on first use and kept: one made before the widget asked for ours (an
// accessibility event while it was being set up) is dropped, so that the next use makes ours.
void UseOurInterface(QWidget* widget) {
    // The property must be set before this call: the query itself may run the factory, which then
    // already sees it and returns ours, and nothing is dropped.
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget);
    if (current && !dynamic_cast<WidgetAccessible*>(current) && !dynamic_cast<MenuButtonAccessible*>(current))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

}  // namespace

void InstallAccessibility() {
    static bool installed = false;
    // Installing the factory twice would put it in Qt's list twice, so later calls do nothing.
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

void SetFallbackName(QLabel* label, const QString& name) {
    label->setProperty(kFallbackName, name);
    UseOurInterface(label);
}

void SetNamePrefix(QLabel* label, const QString& prefix) {
    label->setProperty(kNamePrefix, prefix);
    UseOurInterface(label);
}

void SetLabelledBy(QWidget* widget, QWidget* label) {
    // Stored as a plain QWidget pointer, the type relations() reads back. The property does not
    // own the label, which must outlive its use here.
    widget->setProperty(kLabelledBy, QVariant::fromValue(label));
    UseOurInterface(widget);
}

void SetAccessibleRole(QWidget* widget, QAccessible::Role role) {
    // Kept as an int because role() reads it with toInt().
    widget->setProperty(kRole, int(role));
    UseOurInterface(widget);
}

void SetShownChildrenOnly(QWidget* container) {
    container->setProperty(kShownChildrenOnly, true);
    UseOurInterface(container);
}

void SetAccessibleChecked(QAbstractButton* button, bool checked) {
    // Passing false is not the same as never calling this: the button is then announced as an
    // unchecked checkbox.
    button->setProperty(kChecked, checked);
    UseOurInterface(button);
}

// Sets no property, since the factory knows such a button by its menu and popup mode. Both must be
// set before this call, or the interface made will not be the menu one.
void ExposeMenu(QToolButton* button) { UseOurInterface(button); }

ReaderNotice::ReaderNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReaderNotice"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);  // takes no room and draws nothing
    // Notification is the role that marks this widget's name as a message to be announced.
    SetAccessibleRole(this, QAccessible::Notification);
    hide();
}

void ReaderNotice::Say(const QString& text) {
    // Hidden first so that show() is a real change even when an earlier notice is still up;
    // showing a visible widget again would raise no event. The name is set in between, so the new
    // text is in place when the reader hears of the widget appearing.
    hide();
    setAccessibleName(text);
    show();
    // Puts the notice beneath its siblings, so that showing it does not disturb what lies on top.
    lower();
}
