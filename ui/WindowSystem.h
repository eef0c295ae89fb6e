// What the window system lets the program do with its windows and the pointer, and the answer to
// a maximize request that a fixed-size window cannot follow on Wayland.
#pragma once

class QApplication;

/// Whether the platform lets a program move the pointer (false on Wayland, where Qt only warns).
bool CanMovePointer();

/// On Wayland, where Qt draws the title bar itself with a maximize button on every window, answers
/// that button on a fixed-size window within the protocol: the window takes the maximized size the
/// compositor gives, asks at once to be restored, and takes its fixed size again. Elsewhere the
/// window manager leaves fixed-size windows unmaximizable and nothing is installed.
void InstallFixedSizeWindowGuard(QApplication* application);
