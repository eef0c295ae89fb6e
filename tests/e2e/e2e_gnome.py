#!/usr/bin/python3
"""The calculator on GNOME's compositor from outside, at scale 1 or 2.

Starts mutter nested in the virtual X server of $DISPLAY (its window there is the output, so the X
server's pointer is the compositor's) and the built program as a Wayland client of it. Types and
presses through the accessibility interface (AT-SPI); presses the title bars' maximize and close
buttons, which Qt draws itself on GNOME, with the pointer (xdotool). Every window's maximize
button is pressed ten times: the window is never seen at another size, and stays at its own. The
protocol log of the program (WAYLAND_DEBUG) must show no activation request. Run by
run_e2e_gnome.sh, which provides the X server, the session bus and the accessibility bus.
Screenshots land in the output folder as gnome-<scale>x-*.png.

Usage: e2e_gnome.py <vextorin binary> <folder for screenshots> <scale>
"""

import os
import sys
import time

from compositor import NestedCompositor
from e2e_support import (OUT, activation_requests, check, find, finish, open_from_help_menu, run_quiet, start_program,
                         stop, switch_to_function_layout, wait_for, wayland_environment)

OUTPUT = (1280, 800)  # the compositor's output, in its own pixels
# Where the main window is dragged in the function layout before the dialogs open: at the output's
# bottom right, clear of the place GNOME gives a new window at the top left.
MAIN_PLACE = (481, 280)
APP = None  # the program on the accessibility bus, once started


class Mutter(NestedCompositor):
    """Mutter nested on the X server."""

    name = "mutter"
    exact = False  # mutter draws its background a shade differently once a window shows
    parking = (5, 795)  # below the dialogs and left of the main window, where nothing of the program shows

    def __init__(self, scale):
        socket = f"vextorin-gnome-{scale}"
        width, height = OUTPUT
        environment = dict(os.environ, MUTTER_DEBUG_DUMMY_MODE_SPECS=f"{width * scale}x{height * scale}",
                           MUTTER_DEBUG_DUMMY_MONITOR_SCALES=str(scale))
        super().__init__(scale, OUTPUT, ["mutter", "--nested", "--wayland", "--no-x11", f"--wayland-display={socket}"],
                         socket, environment)


def maximize_ten_times(mutter, process, what, reference, region):
    def press_maximize(frame):
        run_quiet("xdotool", "mousemove", *(str(v) for v in mutter.title_button(frame, "maximize")), "click", "1")

    mutter.press_ten_times(process, what, lambda: mutter.settled_frame(reference, region), press_maximize)


def help_window(mutter, process, item, name, shot, reference):
    if not open_from_help_menu(APP, item, name):
        return
    time.sleep(0.5)
    region = (0, MAIN_PLACE[0])
    frame = mutter.settled_frame(reference, region)
    if check(frame is not None, f"scale {mutter.scale}: {name} shows left of the main window"):
        mutter.screenshot(frame, f"gnome-{mutter.scale}x-{shot}")
        maximize_ten_times(mutter, process, name, reference, region)
        mutter.click(mutter.title_button(frame, "close"))
    check(wait_for(lambda: find(APP, "dialog", name) is None, 5) is not None, f"{name} closes")


def journey(scale):
    mutter = Mutter(scale)
    stderr_path = os.path.join(OUT, f"gnome-{scale}x-protocol.txt")
    process = None
    try:
        global APP
        with open(stderr_path, "w") as stderr:
            process, APP, window = start_program(wayland_environment(mutter.socket), stderr)
        if not check(window is not None, f"scale {scale}: the main window appears on the accessibility bus"):
            return
        time.sleep(1.0)
        everything = (0, OUTPUT[0])
        frame = mutter.settled_frame(mutter.empty_reference, everything)
        if frame is not None:
            mutter.screenshot(frame, f"gnome-{scale}x-calculator")
        maximize_ten_times(mutter, process, "the main window", mutter.empty_reference, everything)

        # Widened where GNOME placed the window, the function layout stays on the output.
        switch_to_function_layout(window)
        time.sleep(0.5)
        frame = mutter.settled_frame(mutter.empty_reference, everything)
        if not check(frame is not None, f"scale {scale}: the function layout shows"):
            return
        mutter.screenshot(frame, f"gnome-{scale}x-function")
        x, y, width, height = frame
        check(x >= 0 and y >= 0 and x + width <= OUTPUT[0] * scale and y + height <= OUTPUT[1] * scale,
              f"scale {scale}: the function layout {frame} lies on the output")
        maximize_ten_times(mutter, process, "the function layout", mutter.empty_reference, everything)

        # The dialogs open at GNOME's place for new windows, left of the main window.
        mutter.drag_title(frame, MAIN_PLACE)
        mutter.park_pointer()
        time.sleep(0.3)
        reference = mutter.reference("main")
        help_window(mutter, process, "关于...", "About Vextorin", "about", reference)
        help_window(mutter, process, "版本 ...", "版本信息", "version", reference)
        check(process.poll() is None, f"scale {scale}: the program is still running")
    finally:
        if process is not None:
            stop(process)
        mutter.stop()
        mutter.remove_leftovers()
    asked = activation_requests(stderr_path)
    check(not asked, f"scale {scale}: activation requests: {asked[:4]}")


started = time.time()
SCALE = int(sys.argv[3])
journey(SCALE)
finish(f"end-to-end on GNOME's compositor at scale {SCALE}", started)
