#!/usr/bin/python3
"""The calculator on Wayland from outside, at scale 1 and at scale 2.

Starts weston (its X11 backend, inside the virtual X server of $DISPLAY, so that the compositor has
a pointer) and the built program as a Wayland client of it. Types and presses through the
accessibility interface (AT-SPI), as a screen reader can; presses the title bar's maximize and
close buttons, which Qt draws itself on Wayland, with the compositor's pointer (xdotool on the X
server). Run by run_e2e_wayland.sh, which provides the X server, the session bus and the
accessibility bus. Screenshots of the window land in the output folder as wayland-<scale>x-*.png.

Usage: e2e_wayland.py <vextorin binary> <folder for screenshots and exported files>
"""

import os
import shutil
import subprocess
import tempfile
import time

from compositor import NestedCompositor
from e2e_support import (BINARY, OUT, Notices, application, atspi, check, check_evaluation, check_exported_bitmap, enabled,
                         find, finish, key, main_window, press, press_later, save_field, set_text, shown_result, states,
                         stop, text_of, wait_for, wait_for_plot, walk)

FUNCTION_WIDTH = 783  # the function layout's window, title bar included, in the window's own pixels
PANEL_HEIGHT = 40  # weston's panel along the top, and a little more: its clock changes
APP = None  # the program on the accessibility bus, once started


class Compositor(NestedCompositor):
    """Weston on the X server."""

    name = "weston"
    parking = (640, 880)  # on the desktop below the window, where the pointer looks the same in every screenshot

    def __init__(self, scale):
        socket = f"vextorin-e2e-{scale}"
        super().__init__(scale, (1280, 900),
                         ["weston", "--backend=x11-backend.so", f"--socket={socket}", "--width=1280", "--height=900",
                          f"--scale={scale}", "--use-pixman", "--idle-time=0"], socket)

    def window_frame(self):
        """The program's window on the output (title bar included) in device pixels: what differs from
        the empty desktop below the panel."""
        return self.frame(self.empty_reference, top=PANEL_HEIGHT)

    def settled_window_frame(self):
        return self.settled_frame(self.empty_reference, top=PANEL_HEIGHT)

    def function_layout_frame(self):
        """The window's frame if it shows the function layout's width, else None."""
        frame = self.settled_window_frame()
        return frame if frame and frame[2] >= FUNCTION_WIDTH * self.scale else None

    def window_screenshot(self, name):
        frame = self.settled_window_frame()
        return self.screenshot(frame, f"wayland-{self.scale}x-{name}") if frame else None

    def move_window_to_the_left(self):
        """Drags the window by its title bar to the output's left edge: weston places a new window
        anywhere, and the function layout must fit on the output beside it. A program still busy
        starting may take the press too late for the compositor to start the drag: then again."""
        for _ in range(3):
            self.drag_title(self.settled_window_frame(), (20, 50))
            x, y, _, _ = self.settled_window_frame()
            if abs(x - 20 * self.scale) <= 2 * self.scale and abs(y - 50 * self.scale) <= 2 * self.scale:
                return True
        return False

    def click_title_button(self, button):
        self.click(self.title_button(self.settled_window_frame(), button))


def start(compositor, stderr_path):
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="wayland",
                       WAYLAND_DISPLAY=compositor.socket)
    environment.pop("DISPLAY", None)  # Wayland only
    with open(stderr_path, "w") as stderr:
        process = subprocess.Popen([BINARY], env=environment, stderr=stderr)
    global APP
    APP = application()
    window = main_window(APP) if APP is not None else None
    # Shown and drawn on the output.
    time.sleep(1.0)
    if window is not None:
        check(compositor.move_window_to_the_left(), f"scale {compositor.scale}: the window dragged to the left")
    return process, window


def equals_cases(window):
    display = find(window, "panel", "显示")
    edit1 = find(display, "text", "表达式")
    result = find(display, "label")
    keys = find(window, "panel", "数字键")
    equals = find(keys, "push button", "=")
    status = find(keys, "status bar")
    for text, expected, notice, error in (
            ("100/3", "33.3333333333333", "", None),
            ("~1E~5", "-1E-5", "", None),
            ("", None, "表达式有错误", None),
            ("1.2.3", None, None, "'1.2.3' is not a valid floating point value.")):
        before = shown_result(result)
        set_text(edit1, text)
        check(text_of(edit1) == text, f"input line holds {text!r}")
        spoken = [] if error is not None else ["结果 " + expected] if expected is not None else [notice]
        if error is None:
            said = NOTICES.after(lambda: press(equals))
        else:
            said = NOTICES.after(lambda: press_later(("frame", "Vextorin"), ("panel", "数字键"), ("push button", "=")),
                                 wait=1)
        check(said == spoken, f"{text!r} =: notices {said}, wanted {spoken}")
        check_evaluation(APP, result, status, f"{text!r} =", before, expected, notice, error)


def function_layout(window):
    fun = find(find(window, "panel", "模式按钮"), "check box", "函数")
    said = NOTICES.after(lambda: press(fun))
    check(said == ["函数 开"], f"函数: notices {said}")
    fun = wait_for(lambda: find(find(window, "panel", "模式按钮"), "check box", "函数"), 5)
    check(wait_for(lambda: states(fun).contains(atspi().STATE_CHECKED), 5) is not None,
          "函数 reads on in the function layout")
    left = wait_for(lambda: find(window, "text", "等式左边"))
    right = find(window, "text", "等式右边")
    draw = find(window, "push button", "绘图")
    return left, right, draw


def plot(left, right, draw, l, r):
    set_text(left, l)
    set_text(right, r)

    def drawn():
        press(draw)
        check(wait_for_plot(draw), f"{l} = {r} drawn")
    said = NOTICES.after(drawn)
    check(said == ["绘图完成"], f"{l} = {r}: notices {said}")


def export(window, folder):
    path = os.path.join(folder, "plot.bmp")
    press_later(("frame", "Vextorin"), ("push button", "文件(F)"))
    item = wait_for(lambda: find(APP, "menu item", "导出(S)..."), 5)
    if not check(item is not None, "the 文件 menu's export item"):
        return
    press_later(("menu item", "导出(S)..."))
    dialog = wait_for(lambda: find(APP, "dialog"), 5)
    if not check(dialog is not None, "the save dialog"):
        return
    name_field = save_field(dialog)
    set_text(name_field, path)
    save = next((a for a in walk(dialog) if a.getRoleName() == "push button" and a.name in ("保存(S)", "保存")),
                None)
    if not check(save is not None, "the save dialog's save button"):
        return

    def saved():
        press(save)
        wait_for(lambda: os.path.exists(path) and find(APP, "dialog") is None, 10)
        check(find(APP, "dialog") is None, "the save dialog closed")
    said = NOTICES.after(saved)
    check(said == ["已导出 plot.bmp"], f"the export: notices {said}")
    check_exported_bitmap(path)


def reader_keys(compositor, window):
    """The reader's own keys, typed on weston's keyboard once the window has it back from the save
    dialog: F2 speaks the answer, Ctrl+T enters the picture's trace and speaks its first column,
    Right the next, Escape leaves it."""
    check(wait_for(lambda: states(window).contains(atspi().STATE_ACTIVE), 5) is not None,
          f"scale {compositor.scale}: the window active again after the save dialog")
    time.sleep(0.3)  # the keyboard's focus comes with the activation
    said = NOTICES.after(lambda: key("F2"))
    check(said == ["结果 -1E-5"], f"scale {compositor.scale}: F2: notices {said}")
    for keys in ("ctrl+t", "Right"):
        said = NOTICES.after(lambda: key(keys))
        check(len(said) == 1 and said[0].startswith("x = "), f"scale {compositor.scale}: {keys}: notices {said}")
    key("Escape")


def zoom(window):
    """Zooming clears the curves, as the reader is told."""
    for name, notice in (("放大", "放大，曲线已清除"), ("缩小", "缩小，曲线已清除")):
        button = find(window, "push button", name)
        if not check(button is not None, f"the {name} button"):
            return
        said = NOTICES.after(lambda: press(button))
        check(said == [notice], f"{name}: notices {said}")


def maximize_request(compositor, process, window):
    before = compositor.settled_window_frame()
    compositor.click_title_button("maximize")
    time.sleep(1.5)  # the compositor's answer, the program's, and a few caret blinks
    check(process.poll() is None, f"scale {compositor.scale}: the program survives the maximize button")
    after = wait_for(lambda: compositor.window_frame() == before, 5)
    check(after is not None, f"scale {compositor.scale}: the window keeps its size and place after the maximize "
                             f"button: {before} before, {compositor.window_frame()} after")
    check(find(window, "panel", "显示") is not None, "the window still answers on the accessibility bus")


def close_during_scan(compositor, process, window):
    terms = "+".join(f"sin(x*y+{i})" for i in range(2000))
    left, right, draw = function_layout(window)
    set_text(left, terms)
    set_text(right, "1000")
    press(draw)
    check(wait_for(lambda: not enabled(draw), 5) is not None, "the scan runs")
    time.sleep(0.3)
    check(not enabled(draw), "the scan still runs")
    # The title bar's close button, measured from the click, once the window shows the function
    # layout's width.
    frame = wait_for(compositor.function_layout_frame, 5)
    if not check(frame is not None, f"scale {compositor.scale}: the function layout shows during the scan: "
                                    f"{compositor.window_frame()}"):
        return
    close = compositor.title_button(frame, "close")
    started = time.time()
    compositor.click(close)
    try:
        code = process.wait(timeout=5)
        missed = ""
    except subprocess.TimeoutExpired:
        # What the click met, kept for the report, before the program ends.
        shutil.copy(compositor.grab("now"), os.path.join(OUT, f"wayland-{compositor.scale}x-close-failed.png"))
        missed = f" (clicked at {close}, the window measured at {frame}, now at {compositor.window_frame()})"
        process.kill()
        code = None
    took = time.time() - started
    check(code == 0, f"scale {compositor.scale}: closing during a scan: exit code {code}{missed}")
    check(took < 1.0, f"scale {compositor.scale}: closing during a scan: closed in {took:.2f} s")


def journey(scale):
    compositor = Compositor(scale)
    folder = tempfile.mkdtemp(prefix="vextorin-e2e-wayland-")
    stderr_paths = [os.path.join(OUT, f"wayland-{scale}x-stderr.txt"),
                    os.path.join(OUT, f"wayland-{scale}x-stderr-scan.txt")]
    try:
        process, window = start(compositor, stderr_paths[0])
        try:
            if not check(window is not None, f"scale {scale}: the main window appears on the accessibility bus"):
                return
            equals_cases(window)
            compositor.window_screenshot("calculator")
            maximize_request(compositor, process, window)
            left, right, draw = function_layout(window)
            time.sleep(0.5)
            function = compositor.window_screenshot("function")
            # The window draws on after the maximize button: the wider layout shows.
            check(compositor.function_layout_frame() is not None,
                  f"scale {scale}: the function layout shows after the maximize button: {function}")
            plot(left, right, draw, "y", "sin(x)")
            plot(left, right, draw, "x*x+y*y", "1")
            time.sleep(0.3)
            compositor.window_screenshot("plot")
            export(window, folder)
            reader_keys(compositor, window)
            zoom(window)
            maximize_request(compositor, process, window)
        finally:
            stop(process)
        process, window = start(compositor, stderr_paths[1])
        try:
            if check(window is not None, f"scale {scale}: the program starts again"):
                close_during_scan(compositor, process, window)
        finally:
            stop(process)
    finally:
        compositor.stop()
        compositor.remove_leftovers()
        shutil.rmtree(folder, ignore_errors=True)
    for path in stderr_paths:
        with open(path) as stderr:
            faults = [line for line in stderr if "Protocol error" in line or "thread" in line.lower()
                      or "not possible on wayland" in line]
        check(not faults, f"standard error of {os.path.basename(path)}: {faults}")


started = time.time()
NOTICES = Notices()  # the notifications a screen reader speaks, as the accessibility bus delivers them
for scale in (1, 2):
    journey(scale)
finish("end-to-end on Wayland", started)
