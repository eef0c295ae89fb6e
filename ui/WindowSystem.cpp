// What the window system lets the program do, fixed-size windows asked to maximize on Wayland, and
// Qt's activation requests there.
#include "ui/WindowSystem.h"

#include <chrono>

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client-core.h>
#include <QApplication>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ui/Boxes.h"

namespace {

bool IsWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

constexpr Qt::WindowStates kTakesTheScreen = Qt::WindowMaximized | Qt::WindowFullScreen;

// Set on a window from a maximize request until the compositor has refused or undone it: the
// window draws nothing meanwhile.
constexpr char kHeldProperty[] = "vextorinHeldMaximized";
// Set on a window while the compositor's configured state in force is maximized or full-screen.
constexpr char kAppliedProperty[] = "vextorinAppliedMaximized";
// How long a refusal takes at most: a compositor answers a request within a few frames.
constexpr std::chrono::milliseconds kRefusalWait{500};

bool IsFixedSize(const QWindow* window) { return window->minimumSize() == window->maximumSize(); }

// Qt's title bar asks the compositor for the maximized state on any window, before the window
// hears of it, and Qt keeps the state as asked. The window's size limits stay in force, and the
// request is taken back in the same message (weston then configures nothing). A compositor that
// refuses sends nothing, and the window only takes back its record of the state. One that
// maximizes it all the same (GNOME's) configures the maximized size, which xdg-shell obliges the
// window's next frame to have; Qt has acknowledged it by the time the window hears of the state,
// and keeps the window at its fixed size. So the window draws no frame from the request until the
// compositor has refused or restored it: its exposures and update requests are held back,
// restoring is asked for again as soon as the maximized state is in force, and the restored
// configure is acknowledged before anything is drawn again.
class FixedSizeWindowGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        bool held = false;
        ReportErrors([&] { held = Filter(watched, event); });
        return held;
    }

private:
    bool Filter(QObject* watched, QEvent* event) {
        // Every event of the program passes here: the types first, then the window.
        const QEvent::Type type = event->type();
        if (type != QEvent::PlatformSurface && type != QEvent::WindowStateChange && type != QEvent::Expose &&
            type != QEvent::UpdateRequest)
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        if (window == nullptr) {
            // A widget's own update request paints its window as well.
            auto* widget = qobject_cast<QWidget*>(watched);
            return type == QEvent::UpdateRequest && widget != nullptr && widget->isWindow() &&
                   widget->windowHandle() != nullptr && IsHeld(widget->windowHandle());
        }
        switch (type) {
            case QEvent::PlatformSurface:
                if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                    QPlatformSurfaceEvent::SurfaceCreated) {
                    connect(window, &QWindow::windowStateChanged, this,
                            [window](Qt::WindowState) { ReportErrors([&] { StateRecorded(window); }); });
                }
                return false;
            case QEvent::WindowStateChange:
                if (event->spontaneous()) StateApplied(window);
                return false;
            default: return IsHeld(window);
        }
    }

    static bool IsHeld(const QWindow* window) { return window->property(kHeldProperty).toBool(); }
    static bool IsApplied(const QWindow* window) { return window->property(kAppliedProperty).toBool(); }

    static void Release(QWindow* window) {
        window->setProperty(kHeldProperty, QVariant());
        window->requestUpdate();
    }

    // The window's state as the title bar, the program or the compositor recorded it. A request
    // to maximize holds the window's drawing from the moment it is sent: the compositor's answer
    // may come with the next configure, which Qt acknowledges before the window hears of it. A
    // compositor that refuses sends nothing, and the window draws again after a moment.
    static void StateRecorded(QWindow* window) {
        if ((window->windowStates() & kTakesTheScreen) && IsFixedSize(window)) {
            if (!IsApplied(window)) TakeBackAtOnce(window);
            if (!IsHeld(window)) {
                window->setProperty(kHeldProperty, true);
                QTimer::singleShot(kRefusalWait, window, [window] {
                    ReportErrors([&] {
                        if (IsHeld(window) && !IsApplied(window)) Release(window);
                    });
                });
            }
        }
        SettleLater(window);
    }

    // The title bar's request has just been sent; the request to undo it goes with it, in the same
    // message, before the compositor answers. Qt itself would ask only once the state is in force,
    // and a compositor that waits for a frame in the maximized state before it undoes it (weston:
    // a frame at any other size than the configured one is a protocol error there) would then hold
    // the window undrawn. Asked together, such a compositor configures nothing; GNOME's maximizes
    // and restores, which the rest of this guard covers.
    static void TakeBackAtOnce(QWindow* window) {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        if (native == nullptr) return;
        auto* toplevel = static_cast<wl_proxy*>(native->nativeResourceForWindow("xdg_toplevel", window));
        if (toplevel == nullptr) return;
        // xdg_toplevel's requests unset_maximized and unset_fullscreen, without arguments.
        constexpr uint32_t kUnsetMaximized = 10;
        constexpr uint32_t kUnsetFullscreen = 12;
        const uint32_t opcode =
            window->windowStates() & Qt::WindowFullScreen ? kUnsetFullscreen : kUnsetMaximized;
        wl_proxy_marshal_flags(toplevel, opcode, nullptr, wl_proxy_get_version(toplevel), 0);
    }

    // The compositor's state, now in force.
    static void StateApplied(QWindow* window) {
        const bool takesTheScreen = (window->windowStates() & kTakesTheScreen) != 0;
        window->setProperty(kAppliedProperty, takesTheScreen ? QVariant(true) : QVariant());
        if (takesTheScreen) {
            if (!IsFixedSize(window)) return;
            window->setProperty(kHeldProperty, true);
            SettleLater(window);
        } else if (IsHeld(window)) {
            Release(window);
        }
    }

    // Once the current event is handled: a fixed-size window recorded as maximized, by its title
    // bar or by the compositor, goes back to its normal state. Qt asks the compositor to restore
    // the window only where the compositor had maximized it.
    static void SettleLater(QWindow* window) {
        QMetaObject::invokeMethod(
            window,
            [window] {
                ReportErrors([&] {
                    if ((window->windowStates() & kTakesTheScreen) && IsFixedSize(window))
                        window->setWindowStates(window->windowStates() & ~kTakesTheScreen);
                });
            },
            Qt::QueuedConnection);
    }
};

}  // namespace

bool CanMovePointer() { return !IsWayland(); }

void InstallFixedSizeWindowGuard(QApplication* application) {
    if (!IsWayland()) return;
    application->installEventFilter(new FixedSizeWindowGuard(application));
}

void StopActivationRequestsOnFocusChanges(QApplication* application) {
    if (!IsWayland()) return;
    // Qt 6.4's Wayland platform connects the application's focus-object signal to an activation
    // request for the focus window (carrying the last input's serial, which the compositor may
    // no longer honour); the program makes no connection of its own to that signal.
    QObject::disconnect(application, SIGNAL(focusObjectChanged(QObject*)), application, nullptr);
}
