// What the window tells a screen reader beyond Qt's standard accessible interfaces: names that
// never go empty, roles, the mode buttons' state, the tab bar's selected page, the menus of the
// text buttons, and notices spoken without moving the focus.
#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QToolButton;
class QWidget;

/// Installs the interfaces below for every widget that asks for one. Call once, after the
/// application object exists and before the windows are created.
void InstallAccessibility();

/// The label's accessible name is its text, or `name` while the text is empty; a change of
/// text is still announced as a change of name.
void SetFallbackName(QLabel* label, const QString& name);

/// The label's accessible name is `prefix` followed by its text ("结果 42"), or `prefix` alone
/// while the text is empty: a reader's review of the window says what the value is.
void SetNamePrefix(QLabel* label, const QString& prefix);

/// The widget is labelled by `label`: a reader takes it for part of that control, not for a
/// loose label of the panel around it (which a reader would speak on entering the panel).
void SetLabelledBy(QWidget* widget, QWidget* label);

/// The role a reader announces for the widget, where Qt's would mislead (a panel is not a frame,
/// the main window is one).
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

/// The container lists only its shown children: a twin hidden behind its front twin is not read.
void SetShownChildrenOnly(QWidget* container);

/// The button reads as a toggle that is on or off: which layout a mode button's twin pair is in.
void SetAccessibleChecked(QAbstractButton* button, bool checked);

/// The text button's menu is its accessible child, so a reader reaches the items while it is
/// open. Call once the button has its menu.
void ExposeMenu(QToolButton* button);

/// A notice a screen reader speaks once each time it is given, wherever the focus is: an object
/// with the notification role, out of sight, hidden and shown again with each notice (readers
/// speak a notification when it comes into view; a changed name alone they ignore).
class ReaderNotice : public QWidget {
public:
    explicit ReaderNotice(QWidget* parent);

    /// Speaks the text; the same text twice is spoken twice.
    void Say(const QString& text);
};
