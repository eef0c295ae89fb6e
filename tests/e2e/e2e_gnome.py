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
import subprocess
import sys
import time

import Xlib.X
import Xlib.display

from e2e_support import (BINARY, OUT, application, atspi, check, find, finish, main_window, press, press_later, run_quiet,
                         same, states, stop, wait_for)

# Qt's title bar on Wayland, in the window's own pixels: 30 high, the buttons 18 wide and 5 apart,
# the rightmost 8 from the window's right edge (its shadowless frame is 3 wide at the sides).
TITLE_HEIGHT = 30
BUTTON_CENTRES_FROM_RIGHT = {"close": 8 + 9, "maximize": 8 + 18 + 5 + 9}
OUTPUT = (1280, 800)  # the compositor's output, in its own pixels
# Where the main window is dragged in the function layout before the dialogs open: at the output's
# bottom right, clear of the place GNOME gives a new window at the top left.
MAIN_PLACE = (481, 280)
APP = None  # the program on the accessibility bus, once started

class Mutter:
    """Mutter nested on the X server, its output at the top-left corner, scale device pixels per pixel."""

    def __init__(self, scale):
        self.scale = scale
        self.socket = f"vextorin-gnome-{scale}"
        self.log = open(os.path.join(OUT, f"mutter-{scale}x.txt"), "w")
        width, height = OUTPUT
        environment = dict(os.environ, MUTTER_DEBUG_DUMMY_MODE_SPECS=f"{width * scale}x{height * scale}",
                           MUTTER_DEBUG_DUMMY_MONITOR_SCALES=str(scale))
        self.process = subprocess.Popen(["mutter", "--nested", "--wayland", "--no-x11",
                                         f"--wayland-display={self.socket}"],
                                        env=environment, stdout=self.log, stderr=subprocess.STDOUT)
        socket_path = os.path.join(os.environ["XDG_RUNTIME_DIR"], self.socket)
        check(wait_for(lambda: os.path.exists(socket_path), 20) is not None, f"mutter at scale {scale} starts")
        self.park_pointer()
        self.empty = None
        for attempt in range(40):
            time.sleep(0.5)
            path = self.grab(f"empty{attempt % 2}")
            if self.empty is not None and same(self.empty, path):
                break
            self.empty = path

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()

    def park_pointer(self):
        # Below the dialogs and left of the main window, where nothing of the program shows.
        run_quiet("xdotool", "mousemove", str(5 * self.scale), str(795 * self.scale))

    def grab(self, name):
        path = os.path.join(OUT, f".gnome-{self.scale}x-{name}.png")
        width, height = OUTPUT
        run_quiet("import", "-window", "root", "-crop", f"{width * self.scale}x{height * self.scale}+0+0",
                  "+repage", path)
        return path

    def frame(self, reference, region):
        """What differs from the reference grab inside region (x0, x1 in the output's pixels), in
        device pixels: (x, y, width, height), or None."""
        now = self.grab("now")
        x0, x1 = region
        s = self.scale
        box = run_quiet("convert", reference, now, "-compose", "difference", "-composite", "-fill", "black",
                        "-draw", f"rectangle 0,0,{x0 * s - 1},{OUTPUT[1] * s}", "-draw",
                        f"rectangle {x1 * s},0,{OUTPUT[0] * s},{OUTPUT[1] * s}", "-threshold", "1%",
                        "-format", "%@", "info:")
        size, x, y = box.split("+")
        width, height = (int(v) for v in size.split("x"))
        return (int(x), int(y), width, height) if width > 0 and height > 0 else None

    def settled_frame(self, reference, region):
        self.park_pointer()
        frame = self.frame(reference, region)
        for _ in range(20):
            time.sleep(0.2)
            again = self.frame(reference, region)
            if again == frame:
                break
            frame = again
        return frame

    def click(self, point):
        run_quiet("xdotool", "mousemove", str(point[0]), str(point[1]))
        time.sleep(0.2)
        run_quiet("xdotool", "click", "1")

    def title_button(self, frame, button):
        x, y, width, _ = frame
        return x + width - BUTTON_CENTRES_FROM_RIGHT[button] * self.scale, y + (TITLE_HEIGHT // 2) * self.scale

    def drag_title(self, frame, to):
        x, y, _, _ = frame
        grab_x, grab_y = x + 60 * self.scale, y + (TITLE_HEIGHT // 2) * self.scale
        run_quiet("xdotool", "mousemove", str(grab_x), str(grab_y), "mousedown", "1")
        for step in range(1, 11):
            run_quiet("xdotool", "mousemove", str(grab_x + (to[0] * self.scale - x) * step // 10),
                      str(grab_y + (to[1] * self.scale - y) * step // 10))
            time.sleep(0.05)
        run_quiet("xdotool", "mouseup", "1")
        time.sleep(0.5)


def screenshot(frame, name):
    x, y, width, height = frame
    run_quiet("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", os.path.join(OUT, name))


def border_probes(frame, scale):
    """Four lines of pixels two pixels outside the frame, within the output: a window shown at any
    other size or place, even for one frame, changes at least one of them."""
    x, y, width, height = frame
    right, bottom = OUTPUT[0] * scale, OUTPUT[1] * scale
    lines = []
    if x >= 2:
        lines.append((x - 2, max(y - 2, 0), 1, min(height + 4, bottom - max(y - 2, 0))))
    if x + width + 2 < right:
        lines.append((x + width + 1, max(y - 2, 0), 1, min(height + 4, bottom - max(y - 2, 0))))
    if y >= 2:
        lines.append((max(x - 2, 0), y - 2, min(width + 4, right - max(x - 2, 0)), 1))
    if y + height + 2 < bottom:
        lines.append((max(x - 2, 0), y + height + 1, min(width + 4, right - max(x - 2, 0)), 1))
    return lines


def read_probes(screen, lines):
    return [screen.get_image(x, y, w, h, Xlib.X.ZPixmap, 0xFFFFFFFF).data for x, y, w, h in lines]


def maximize_ten_times(mutter, process, what, reference, region):
    before = mutter.settled_frame(reference, region)
    if not check(before is not None, f"scale {mutter.scale}: {what} shows"):
        return
    display = Xlib.display.Display()
    screen = display.screen().root
    lines = border_probes(before, mutter.scale)
    mutter.park_pointer()
    time.sleep(0.3)
    quiet = read_probes(screen, lines)
    button = mutter.title_button(before, "maximize")
    for press_number in range(1, 11):
        run_quiet("xdotool", "mousemove", str(button[0]), str(button[1]), "click", "1")
        # Watched while the compositor and the program answer: a dozen frames and more.
        changed = 0
        end = time.time() + 0.6
        while time.time() < end:
            changed += read_probes(screen, lines) != quiet
            time.sleep(0.02)
        check(changed == 0, f"scale {mutter.scale}: {what}, maximize press {press_number}: the window was seen "
                            f"beyond its frame {before} {changed} times")
        check(process.poll() is None, f"scale {mutter.scale}: the program survives the maximize button")
    display.close()
    mutter.park_pointer()
    check(mutter.settled_frame(reference, region) == before, f"scale {mutter.scale}: {what} stays where it was")


def help_window(mutter, process, item, name, shot, reference):
    press_later(("frame", "Vextorin"), ("push button", "帮助(H)"))
    if not check(wait_for(lambda: find(APP, "menu item", item), 5) is not None, f"the menu item {item}"):
        return
    press_later(("menu item", item))
    check(wait_for(lambda: find(APP, "dialog", name), 5) is not None, f"{name} opens")
    time.sleep(0.5)
    region = (0, MAIN_PLACE[0])
    frame = mutter.settled_frame(reference, region)
    if check(frame is not None, f"scale {mutter.scale}: {name} shows left of the main window"):
        screenshot(frame, f"gnome-{mutter.scale}x-{shot}.png")
        maximize_ten_times(mutter, process, name, reference, region)
        mutter.click(mutter.title_button(frame, "close"))
    check(wait_for(lambda: find(APP, "dialog", name) is None, 5) is not None, f"{name} closes")


def journey(scale):
    mutter = Mutter(scale)
    stderr_path = os.path.join(OUT, f"gnome-{scale}x-protocol.txt")
    process = None
    try:
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="wayland",
                           WAYLAND_DISPLAY=mutter.socket, WAYLAND_DEBUG="client")
        environment.pop("DISPLAY", None)
        with open(stderr_path, "w") as stderr:
            process = subprocess.Popen([BINARY], env=environment, stderr=stderr)
        global APP
        APP = application()
        window = main_window(APP) if APP is not None else None
        if not check(window is not None, f"scale {scale}: the main window appears on the accessibility bus"):
            return
        time.sleep(1.0)
        everything = (0, OUTPUT[0])
        frame = mutter.settled_frame(mutter.empty, everything)
        screenshot(frame, f"gnome-{scale}x-calculator.png")
        maximize_ten_times(mutter, process, "the main window", mutter.empty, everything)

        # Widened where GNOME placed the window, the function layout stays on the output.
        press(find(find(window, "panel", "模式按钮"), "check box", "函数"))
        fun = wait_for(lambda: find(find(window, "panel", "模式按钮"), "check box", "函数"), 5)
        check(wait_for(lambda: states(fun).contains(atspi().STATE_CHECKED), 5) is not None, "the function layout")
        time.sleep(0.5)
        frame = mutter.settled_frame(mutter.empty, everything)
        screenshot(frame, f"gnome-{scale}x-function.png")
        x, y, width, height = frame
        check(x >= 0 and y >= 0 and x + width <= OUTPUT[0] * scale and y + height <= OUTPUT[1] * scale,
              f"scale {scale}: the function layout {frame} lies on the output")
        maximize_ten_times(mutter, process, "the function layout", mutter.empty, everything)

        # The dialogs open at GNOME's place for new windows, left of the main window.
        mutter.drag_title(frame, MAIN_PLACE)
        mutter.park_pointer()
        time.sleep(0.3)
        reference = mutter.grab("main")
        help_window(mutter, process, "关于...", "About Vextorin", "about", reference)
        help_window(mutter, process, "版本 ...", "版本信息", "version", reference)
        check(process.poll() is None, f"scale {scale}: the program is still running")
    finally:
        if process is not None:
            stop(process)
        mutter.stop()
    with open(stderr_path, errors="replace") as log:
        asked = [line.strip() for line in log if "-> xdg_activation_v1@" in line]
    check(not asked, f"scale {scale}: activation requests: {asked[:4]}")


started = time.time()
SCALE = int(sys.argv[3])
journey(SCALE)
for leftover in (f for f in os.listdir(OUT) if f.startswith(f".gnome-{SCALE}x-")):
    os.remove(os.path.join(OUT, leftover))
finish(f"end-to-end on GNOME's compositor at scale {SCALE}", started)
