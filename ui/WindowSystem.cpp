// What the window system lets the program do, and fixed-size windows asked to maximize on Wayland.
#include "ui/WindowSystem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QWindow>

#include "ui/Boxes.h"

namespace {

bool IsWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

constexpr Qt::WindowStates kTakesTheScreen = Qt::WindowMaximized | Qt::WindowFullScreen;

// The fixed size a window had before the compositor was asked to maximize it, kept on the window
// until it is restored.
constexpr char kFixedSizeProperty[] = "vextorinFixedSize";

// xdg-shell obliges a maximized window to take exactly the size the compositor configures, and
// Qt's title bar asks for that state on any window. Qt sends the request before it tells the
// window, so the window cannot refuse it; a window whose fixed size stayed in force would commit
// its old size in the maximized state, a protocol error that ends the program. So: as soon as
// the window hears of the request its size limits are lifted, the maximized configure is taken
// as it comes, restoring is asked for at once, and once restored the fixed size is back.
class FixedSizeWindowGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        ReportErrors([&] { Filter(watched, event); });
        return false;
    }

private:
    void Filter(QObject* watched, QEvent* event) {
        // Every event of the program passes here: the two types first, then the window.
        if (event->type() != QEvent::PlatformSurface && event->type() != QEvent::WindowStateChange) return;
        auto* window = qobject_cast<QWindow*>(watched);
        if (window == nullptr) return;
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            connect(window, &QWindow::windowStateChanged, this,
                    [this, window](Qt::WindowState) { ReportErrors([&] { StateRequested(window); }); });
        } else if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
            StateApplied(window);
        }
    }

    // The window's state as the program or the title bar set it, before the compositor answers.
    static void StateRequested(QWindow* window) {
        if (!(window->windowStates() & kTakesTheScreen)) return;
        if (window->property(kFixedSizeProperty).isValid()) return;
        if (window->minimumSize() != window->maximumSize()) return;
        window->setProperty(kFixedSizeProperty, window->minimumSize());
        window->setMinimumSize(QSize(0, 0));
        window->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    // The state the compositor configured, now in force.
    static void StateApplied(QWindow* window) {
        const QVariant fixed = window->property(kFixedSizeProperty);
        if (!fixed.isValid()) return;
        if (window->windowStates() & kTakesTheScreen) {
            // Asked once the window has taken the configured size, which Qt applies after the state.
            QMetaObject::invokeMethod(
                window,
                [window] {
                    ReportErrors([&] { window->setWindowStates(window->windowStates() & ~kTakesTheScreen); });
                },
                Qt::QueuedConnection);
            return;
        }
        window->setProperty(kFixedSizeProperty, QVariant());
        const QSize size = fixed.toSize();
        window->setMinimumSize(size);
        window->setMaximumSize(size);
        window->resize(size);
    }
};

}  // namespace

bool CanMovePointer() { return !IsWayland(); }

void InstallFixedSizeWindowGuard(QApplication* application) {
    if (!IsWayland()) return;
    application->installEventFilter(new FixedSizeWindowGuard(application));
}
