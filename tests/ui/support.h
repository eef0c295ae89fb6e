// Shared pieces of the window tests: a fresh main window per test, controls by name, recorders
// that stand in for the message boxes, and a main() with the application's error handling.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QMouseEvent>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

#include "ui/Boxes.h"
#include "ui/RangeErrorBox.h"
#include "ui/StartUp.h"
#include "ui/VextorinApplication.h"

/// Sends a mouse event straight to the widget, with the buttons and keys held.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers keys = {}) {
    QMouseEvent event(type, QPointF(position), QPointF(widget->mapToGlobal(position)), button, buttons, keys);
    QApplication::sendEvent(widget, &event);
}

inline void Press(QWidget* widget, QPoint position, Qt::MouseButton button) {
    SendMouse(widget, QEvent::MouseButtonPress, position, button, button);
}

inline void Move(QWidget* widget, QPoint position, Qt::MouseButtons held, Qt::KeyboardModifiers keys = {}) {
    SendMouse(widget, QEvent::MouseMove, position, Qt::NoButton, held, keys);
}

inline void Release(QWidget* widget, QPoint position, Qt::MouseButton button) {
    SendMouse(widget, QEvent::MouseButtonRelease, position, button, Qt::NoButton);
}

/// A double-click as a widget receives it from a real display: press, release, then the second
/// press as a double-click event alone. The button stays held.
inline void DoubleClickAndHold(QWidget* widget, QPoint position, Qt::MouseButton button) {
    Press(widget, position, button);
    Release(widget, position, button);
    SendMouse(widget, QEvent::MouseButtonDblClick, position, button, button);
}

/// One box that a presenter was asked to show.
struct ShownBox {
    QWidget* parent;
    QString caption;
    QString text;
};

/// Records the error boxes instead of showing them, for as long as it lives.
class ErrorBoxRecorder {
public:
    ErrorBoxRecorder() {
        SetErrorPresenter([this](QWidget* parent, const QString& caption, const QString& text) {
            boxes.append({parent, caption, text});
        });
    }
    ~ErrorBoxRecorder() { SetErrorPresenter({}); }

    QList<ShownBox> boxes;
};

/// Records the range-error boxes and whether all of them showed on the user-interface thread,
/// for as long as it lives.
class RangeBoxRecorder {
public:
    RangeBoxRecorder() {
        SetRangeErrorPresenter([this](QWidget* parent, const QString& caption, const QString& text) {
            onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            boxes.append({parent, caption, text});
        });
    }
    ~RangeBoxRecorder() { SetRangeErrorPresenter({}); }

    QList<ShownBox> boxes;
    bool onUiThread = true;
};

/// Records the question boxes and answers them from a list (Yes once it is empty), for as long
/// as it lives; onAsk runs while the question is open.
class QuestionRecorder {
public:
    QuestionRecorder() {
        SetQuestionPresenter([this](QWidget* parent, const QString& caption, const QString& text) {
            boxes.append({parent, caption, text});
            if (onAsk) onAsk();
            return answers.isEmpty() ? true : answers.takeFirst();
        });
    }
    ~QuestionRecorder() { SetQuestionPresenter({}); }

    QList<ShownBox> boxes;
    QList<bool> answers;
    std::function<void()> onAsk;
};

/// The program's windows, the main one shown and active, as after start-up.
class WindowFixture {
public:
    WindowFixture() : windows(CreateApplicationWindows()) {
        form().show();
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        // The plot panel follows the window's first paint.
        QTRY_VERIFY(form().findChild<QWidget*>(QStringLiteral("Panel5")) != nullptr);
    }

    TForm1& form() { return *windows.Form1; }

    template <typename Widget = QWidget>
    Widget* control(const char* name) {
        auto* widget = form().findChild<Widget*>(QString::fromUtf8(name));
        if (widget == nullptr) qFatal("no control %s", name);
        return widget;
    }

    void click(const char* name) { QTest::mouseClick(control(name), Qt::LeftButton); }

    ApplicationWindows windows;
};

/// A test main that runs the tests inside the program's own application class.
#define VEXTORIN_UI_TEST_MAIN(TestClass)        \
    int main(int argc, char** argv) {           \
        VextorinApplication app(argc, argv);    \
        TestClass test;                         \
        return QTest::qExec(&test, argc, argv); \
    }
