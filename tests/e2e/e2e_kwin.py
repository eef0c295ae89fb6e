#!/usr/bin/python3
"""The calculator on KDE's compositor from outside, at scale 1 or 2.

Starts KWin nested in the virtual X server of $DISPLAY (its window there is the output, so the X
server's pointer is the compositor's) and the built program as a Wayland client of it. Types and
presses through the accessibility interface (AT-SPI); reads where the windows are from KWin itself
(a script run through its scripting interface). KWin draws the title bars, and for a window of a
fixed size it offers no maximize (which KWin must confirm for every window); the request a user can
still make is a double click on the title bar, made ten times on every window: the window is never
seen at another size, and stays at its own. The function layout must lie wholly on the output, the
about and version windows must open centred over the main window, no window may ask for
attention, and the program's protocol log (WAYLAND_DEBUG) must show no activation request. Run by run_e2e_kwin.sh, which provides the X
server, the session bus, the accessibility bus and KWin's configuration. Screenshots land in the
output folder as kwin-<scale>x-*.png.

KDE on X11 has a pass of its own, with GNOME on X11: e2e_x11_wm.py.

Usage: e2e_kwin.py <vextorin binary> <folder for screenshots> <scale: 1 or 2> <kwin_wayland>
"""

import os
import sys
import time

from compositor import NestedCompositor
from e2e_support import (OUT, activation_requests, check, find, finish, key, open_from_help_menu, run_quiet,
                         start_program, stop, switch_to_function_layout, wait_for, wayland_environment)

# Wide enough for the function layout where KWin centres the calculator (about 1315 pixels are
# needed; the README says what happens on narrower screens).
OUTPUT = (1440, 900)
# Breeze's title bar, in the window's own pixels: a point on it clear of its buttons, its icon (on
# X11) and its text.
TITLE_POINT = (60, 14)
APP = None  # the program on the accessibility bus, once started


class KWin(NestedCompositor):
    """KWin nested on the X server, and its own account of the windows' frames."""

    name = "kwin"
    parking = (5, 895)

    def __init__(self, scale, binary):
        socket = f"vextorin-kde-{scale}"
        width, height = OUTPUT
        self.queries = 0
        super().__init__(scale, OUTPUT,
                         [binary, "--x11-display", os.environ["DISPLAY"], "--socket", socket, "--width", str(width),
                          "--height", str(height), "--scale", str(scale), "--no-lockscreen", "--no-global-shortcuts",
                          "--no-kactivities"], socket)

    def windows(self):
        """Each window KWin manages, by its caption: its frame in device pixels, whether KWin offers
        to maximize it, and whether it asks for attention. Asked of KWin through a script (its
        scripting interface on the session bus) that prints them to KWin's log."""
        self.queries += 1
        marker = f"vextorin-windows-{self.queries}"
        script = os.path.join(os.environ["XDG_RUNTIME_DIR"], f"{marker}.js")
        with open(script, "w") as file:
            file.write("var clients = workspace.clientList();\n"
                       "for (var i = 0; i < clients.length; i++) {\n"
                       "    var c = clients[i], g = c.frameGeometry;\n"
                       f"    print('{marker}|' + c.caption + '|' + g.x + '|' + g.y + '|' + g.width + '|' + g.height +\n"
                       "          '|' + c.maximizable + '|' + c.demandsAttention);\n"
                       "}\n"
                       f"print('{marker}|end');\n")

        def kwin(method, *arguments):
            run_quiet("dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting",
                      f"org.kde.kwin.Scripting.{method}", *arguments)

        kwin("loadScript", f"string:{script}", f"string:{marker}")
        kwin("start")

        def answer():
            with open(self.log.name, errors="replace") as log:
                lines = [line.split(f"{marker}|", 1)[1].strip() for line in log if f"{marker}|" in line]
            return lines if "end" in lines else None

        lines = wait_for(answer, 5) or []
        kwin("unloadScript", f"string:{marker}")
        os.remove(script)
        found = {}
        for line in lines[:-1]:
            caption, *numbers, maximizable, attention = line.split("|")
            # KWin counts in the output's own pixels.
            frame = tuple(round(float(v)) * self.scale for v in numbers)
            found[caption] = (frame, maximizable == "true", attention == "true")
        return found

    def frame_of(self, caption):
        return self.windows().get(caption, (None,))[0]

    def double_click_title(self, frame):
        x, y, _, _ = frame
        run_quiet("xdotool", "mousemove", str(x + TITLE_POINT[0] * self.scale), str(y + TITLE_POINT[1] * self.scale),
                  "click", "--repeat", "2", "--delay", "80", "1")


def centre(frame):
    x, y, width, height = frame
    return x + width / 2, y + height / 2


def ten_double_clicks(kwin, process, what, caption):
    windows = kwin.windows()
    if not check(caption in windows, f"scale {kwin.scale}: KWin manages {what} ({list(windows)})"):
        return
    check(not windows[caption][1], f"scale {kwin.scale}: KWin offers no maximize for {what}")
    asking = [name for name, (_, _, attention) in windows.items() if attention]
    check(not asking, f"scale {kwin.scale}: no window asks for attention ({asking})")
    kwin.press_ten_times(process, what, lambda: kwin.frame_of(caption), kwin.double_click_title)


def help_window(kwin, process, item, name, shot):
    if not open_from_help_menu(APP, item, name):
        return
    frame = wait_for(lambda: kwin.frame_of(name), 5)
    if check(frame is not None, f"scale {kwin.scale}: {name} shows"):
        time.sleep(0.5)
        kwin.screenshot(frame, f"kwin-{kwin.scale}x-{shot}")
        x, y, width, height = frame
        check(x >= 0 and y >= 0 and x + width <= OUTPUT[0] * kwin.scale and y + height <= OUTPUT[1] * kwin.scale,
              f"scale {kwin.scale}: {name} {frame} lies on the output")
        main = kwin.frame_of("Vextorin")
        (dx, dy), (mx, my) = centre(frame), centre(main)
        # KWin rounds the place to whole pixels of its own.
        check(abs(dx - mx) <= 2 * kwin.scale and abs(dy - my) <= 2 * kwin.scale,
              f"scale {kwin.scale}: {name} {frame} opens centred over the main window {main}")
        ten_double_clicks(kwin, process, name, name)
    key("Escape")
    check(wait_for(lambda: find(APP, "dialog", name) is None, 5) is not None, f"{name} closes")


def journey(scale, kwin_binary):
    kwin = KWin(scale, kwin_binary)
    protocol_path = os.path.join(OUT, f"kwin-{scale}x-protocol.txt")
    process = None
    try:
        global APP
        with open(protocol_path, "w") as protocol:
            process, APP, window = start_program(wayland_environment(kwin.socket), protocol)
        if not check(window is not None, f"scale {scale}: the main window appears on the accessibility bus"):
            return
        time.sleep(1.0)
        frame = wait_for(lambda: kwin.frame_of("Vextorin"), 10)
        if frame is not None:
            kwin.screenshot(frame, f"kwin-{scale}x-calculator")
        ten_double_clicks(kwin, process, "the main window", "Vextorin")

        # Widened where KWin placed the window, the function layout stays on the output.
        switch_to_function_layout(window)
        frame = wait_for(lambda: (lambda f: f if f and f[2] > 700 * scale else None)(kwin.frame_of("Vextorin")), 5)
        if not check(frame is not None, f"scale {scale}: the function layout shows"):
            return
        time.sleep(0.5)
        kwin.screenshot(frame, f"kwin-{scale}x-function")
        x, y, width, height = frame
        check(x >= 0 and y >= 0 and x + width <= OUTPUT[0] * scale and y + height <= OUTPUT[1] * scale,
              f"scale {scale}: the function layout {frame} lies on the output")
        ten_double_clicks(kwin, process, "the function layout", "Vextorin")

        help_window(kwin, process, "关于...", "About Vextorin", "about")
        help_window(kwin, process, "版本 ...", "版本信息", "version")
        check(process.poll() is None, f"scale {scale}: the program is still running")
    finally:
        if process is not None:
            stop(process)
        kwin.stop()
        kwin.remove_leftovers()
    asked = activation_requests(protocol_path)
    check(not asked, f"scale {scale}: activation requests: {asked[:4]}")


started = time.time()
SCALE = int(sys.argv[3])
journey(SCALE, sys.argv[4])
finish(f"end-to-end on KDE's compositor at scale {SCALE}", started)
