#!/usr/bin/python3
"""The calculator on X11 under a desktop's own window manager: GNOME's mutter or KDE's KWin.

Starts the window manager on the virtual X server of $DISPLAY and the built program as an X11
client. Types and presses through the accessibility interface (AT-SPI); reads what the window
manager makes of each window from the X server (the EWMH properties every desktop's window manager
keeps: its frame, the actions it offers, its state). Every window (the main window in both layouts,
the about and the version window) must be offered no maximize; it is asked ten times all the same,
as a user or a panel can: a double click on its title bar and the standard maximize request
(_NET_WM_STATE), in turn, with the pixels around it read the while: it is never seen at another
size, and stays at its own. No window may ask for attention, the function layout and the dialogs
must lie on the screen, and the about window is centred on it (the program places its windows
itself on X11). Run by run_e2e_x11_wm.sh, which provides the X server, the session bus, the
accessibility bus and the window manager's configuration. At scale 2 the screen is twice as large
and Qt scales the program (QT_SCALE_FACTOR), as a desktop's 200 % does. Screenshots land in the
output folder as <wm>-x11-<scale>x-*.png.

Usage: e2e_x11_wm.py <vextorin binary> <folder for screenshots> <mutter | kwin> [scale: 1 or 2]
"""

import os
import sys
import time

from Xlib import X, Xatom, display, protocol

from compositor import NestedCompositor
from e2e_support import (check, find, finish, key, open_from_help_menu, run_quiet, start_program, stop,
                         switch_to_function_layout, wait_for)

SCREEN = (1440, 900)
COMMANDS = {"mutter": ["mutter", "--x11", "--replace"], "kwin": ["kwin_x11", "--replace"]}
APP = None  # the program on the accessibility bus, once started


class X11WindowManager(NestedCompositor):
    """The window manager of the X server, with the screen as its output."""

    parking = (5, 895)

    def __init__(self, wm, scale):
        self.name = f"{wm}-x11"
        self.shots = f"{wm}-x11-{scale}x"  # the screenshots' names begin so, as the checks' reports
        self.x = display.Display()
        self.atoms = {}
        super().__init__(scale, SCREEN, COMMANDS[wm], None)

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.x.intern_atom(name)
        return self.atoms[name]

    def property(self, window, name, kind=Xatom.CARDINAL):
        reply = window.get_full_property(self.atom(name), kind)
        return list(reply.value) if reply is not None else []

    def started(self):
        """An EWMH window manager names its check window on the root."""
        root = self.x.screen().root
        return bool(self.property(root, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW))

    def windows(self):
        """Each client window the window manager manages, by its title: its frame (x, y, width,
        height), whether it is offered maximize, whether it asks for attention, and the window."""
        root = self.x.screen().root
        found = {}
        for wid in self.property(root, "_NET_CLIENT_LIST", Xatom.WINDOW):
            window = self.x.create_resource_object("window", wid)
            title = window.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
            title = title.value.decode() if title is not None else ""
            geometry = window.get_geometry()
            origin = window.translate_coords(root, 0, 0)
            left, right, top, bottom = self.property(window, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
            frame = (-origin.x - left, -origin.y - top, geometry.width + left + right,
                     geometry.height + top + bottom)
            actions = self.property(window, "_NET_WM_ALLOWED_ACTIONS", Xatom.ATOM)
            maximizable = any(self.atom(a) in actions for a in ("_NET_WM_ACTION_MAXIMIZE_HORZ",
                                                               "_NET_WM_ACTION_MAXIMIZE_VERT"))
            attention = self.atom("_NET_WM_STATE_DEMANDS_ATTENTION") in self.property(window, "_NET_WM_STATE",
                                                                                      Xatom.ATOM)
            found[title] = (frame, maximizable, attention, window, top)
        return found

    def frame_of(self, title):
        return self.windows().get(title, (None,))[0]

    def ask_to_maximize(self, title, press_number):
        """Odd presses: a double click on the title bar; even ones: the request a panel or a key sends."""
        frame, _, _, window, top = self.windows()[title]
        if press_number % 2:
            x, y, _, _ = frame
            run_quiet("xdotool", "mousemove", str(x + 60), str(y + max(top, 2) // 2), "click", "--repeat", "2",
                      "--delay", "80", "1")
            return
        root = self.x.screen().root
        event = protocol.event.ClientMessage(
            window=window, client_type=self.atom("_NET_WM_STATE"),
            data=(32, [1, self.atom("_NET_WM_STATE_MAXIMIZED_VERT"), self.atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1,
                       0]))
        root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.x.flush()


def checks_of(wm, process, what, title):
    windows = wm.windows()
    if not check(title in windows, f"{wm.shots}: it manages {what} ({list(windows)})"):
        return
    check(not windows[title][1], f"{wm.shots}: no maximize offered for {what}")
    asking = [name for name, found in windows.items() if found[2]]
    check(not asking, f"{wm.shots}: no window asks for attention ({asking})")
    presses = iter(range(1, 11))
    wm.press_ten_times(process, what, lambda: wm.frame_of(title),
                       lambda frame: wm.ask_to_maximize(title, next(presses)))


def on_screen(wm, frame):
    x, y, width, height = frame
    right, bottom = wm.device(*SCREEN)
    return x >= 0 and y >= 0 and x + width <= right and y + height <= bottom


def help_window(wm, process, item, name, shot):
    if not open_from_help_menu(APP, item, name):
        return None
    frame = wait_for(lambda: wm.frame_of(name), 5)
    if check(frame is not None, f"{wm.shots}: {name} shows"):
        time.sleep(0.5)
        frame = wm.frame_of(name)
        wm.screenshot(frame, f"{wm.shots}-{shot}")
        check(on_screen(wm, frame), f"{wm.shots}: {name} {frame} lies on the screen")
        checks_of(wm, process, name, name)
    key("Escape")
    check(wait_for(lambda: find(APP, "dialog", name) is None, 5) is not None, f"{name} closes")
    return frame


def journey(wm_name, scale):
    wm = X11WindowManager(wm_name, scale)
    process = None
    try:
        # At 2x Qt scales the program as a desktop's setting of 200 % tells it to.
        global APP
        process, APP, window = start_program(dict(os.environ, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(scale)))
        if not check(window is not None, f"{wm.shots}: the main window appears on the accessibility bus"):
            return
        time.sleep(1.0)
        frame = wait_for(lambda: wm.frame_of("Vextorin"), 10)
        if frame is not None:
            wm.screenshot(frame, f"{wm.shots}-calculator")
        checks_of(wm, process, "the main window", "Vextorin")

        switch_to_function_layout(window)
        frame = wait_for(lambda: (lambda f: f if f and f[2] > 700 * scale else None)(wm.frame_of("Vextorin")), 5)
        if not check(frame is not None, f"{wm.shots}: the function layout shows"):
            return
        time.sleep(0.5)
        wm.screenshot(frame, f"{wm.shots}-function")
        check(on_screen(wm, frame), f"{wm.shots}: the function layout {frame} lies on the screen")
        checks_of(wm, process, "the function layout", "Vextorin")

        about = help_window(wm, process, "关于...", "About Vextorin", "about")
        if about is not None:
            x, y, width, height = about
            right, bottom = wm.device(*SCREEN)
            check(abs(x + width / 2 - right / 2) <= 2 * scale and abs(y + height / 2 - bottom / 2) <= 2 * scale,
                  f"{wm.shots}: the about window {about} is centred on the screen")
        help_window(wm, process, "版本 ...", "版本信息", "version")
        check(process.poll() is None, f"{wm.shots}: the program is still running")
    finally:
        if process is not None:
            stop(process)
        wm.stop()
        wm.remove_leftovers()


started = time.time()
WM = sys.argv[3]
SCALE = int(sys.argv[4]) if len(sys.argv) > 4 else 1
journey(WM, SCALE)
finish(f"end-to-end on X11 under {WM} at scale {SCALE}", started)
