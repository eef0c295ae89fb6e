// What the window system lets the program do with its windows and the pointer, and the program's
// answers on Wayland to a maximize request that a fixed-size window cannot follow and to Qt's own
// activation requests.
#pragma once

class QApplication;

/// Whether the platform lets a program move the pointer (false on Wayland, where Qt only warns).
bool CanMovePointer();

/// On Wayland, where Qt draws the title bar itself with a maximize button on every window, keeps
/// a fixed-size window at its size when that button is pressed: the request is taken back in the
/// same message (weston then does nothing), a compositor that maximizes the window all the same
/// (GNOME's, though its least and greatest sizes are equal) is asked again to restore it, and the
/// window draws nothing until it has; one that refuses sends nothing, and the window's record of
/// its state goes back to normal. Elsewhere the window manager leaves
/// fixed-size windows unmaximizable and nothing is installed.
void InstallFixedSizeWindowGuard(QApplication* application);

/// On Wayland, stops Qt 6.4 from asking the compositor to activate the focused window each time
/// the keyboard focus moves inside the program (GNOME shows such a request as "is ready"). The
/// compositor activates the windows the user opens; the program has no other reason to ask.
void StopActivationRequestsOnFocusChanges(QApplication* application);
