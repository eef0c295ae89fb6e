// The maths library's range-error box ("<function>: OVERFLOW error") and where each thread's
// range errors go: the box on the user-interface thread, a plot job's own stoppable wait on its
// thread.
#pragma once

#include <functional>
#include <string_view>

#include "ui/Boxes.h"

/// Replaces the range-error box's presenter; an empty function restores the stop message box.
/// Callable from any thread.
void SetRangeErrorPresenter(BoxPresenter presenter);

/// Shows "<function>: OVERFLOW error" captioned with the program's file name. On the
/// user-interface thread it returns when the box is closed; on a thread with a route the route
/// takes it (a plot job waits for the box in a way that closing the window ends). Any other
/// thread hands the box to the user-interface thread and goes on without waiting for it.
void ShowRangeErrorBox(std::string_view function);

/// Makes the engine report its range errors through ShowRangeErrorBox.
void InstallRangeErrorBox();

/// While it lives, the range errors reported on the thread that created it go to its handler
/// instead of the box.
class ThreadRangeErrorRoute {
public:
    explicit ThreadRangeErrorRoute(std::function<void(std::string_view function)> handler);
    ~ThreadRangeErrorRoute();
    ThreadRangeErrorRoute(const ThreadRangeErrorRoute&) = delete;
    ThreadRangeErrorRoute& operator=(const ThreadRangeErrorRoute&) = delete;

private:
    std::function<void(std::string_view)> m_handler;
    const std::function<void(std::string_view)>* m_previous;
};
