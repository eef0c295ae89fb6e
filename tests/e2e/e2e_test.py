#!/usr/bin/python3
"""The calculator from outside, as a person and a screen reader use it.

Starts the built program as its own process on the X server of $DISPLAY, drives it with the
pointer and the keyboard (xdotool) and reads it through the desktop's accessibility interface
(AT-SPI, python3-pyatspi). Run by run_e2e.sh, which provides the X server, the session bus, the
accessibility bus and a window manager.

Usage: e2e_test.py <vextorin binary> <folder for screenshots and exported files>
"""

import os
import shutil
import subprocess
import tempfile
import time

import pyatspi
import Xlib.X
import Xlib.display
import Xlib.protocol.event

from e2e_support import (BINARY, OUT, Notices, application, check, check_evaluation, check_exported_bitmap, enabled, find, finish,
                         key, main_window, save_field, set_text, shown_result, states, stop, text_of, type_text, usable,
                         wait_for, wait_for_plot, walk)


# --- the pointer and the window on the X server ----------------------------------------------

def centre(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x + e.width // 2, e.y + e.height // 2


def click(acc):
    x, y = centre(acc)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)







def ask_to_close(window_id):
    connection = Xlib.display.Display()
    window = connection.create_resource_object("window", window_id)
    protocols = connection.intern_atom("WM_PROTOCOLS")
    delete = connection.intern_atom("WM_DELETE_WINDOW")
    message = Xlib.protocol.event.ClientMessage(window=window, client_type=protocols,
                                                data=(32, [delete, Xlib.X.CurrentTime, 0, 0, 0]))
    window.send_event(message)
    connection.sync()  # the server has handled the request before this connection goes
    connection.close()


def screenshot(name):
    subprocess.run(["import", "-window", "root", os.path.join(OUT, name + ".png")], check=True)


# --- the run ----------------------------------------------------------------------------------

def calculator_cases(window):
    display = find(window, "panel", "显示")
    edit1 = find(display, "text", "表达式")
    result = find(display, "label")
    status = find(find(window, "panel", "数字键"), "status bar")
    equals = find(find(window, "panel", "数字键"), "push button", "=")

    cases = [
        # text, how, expected result line (None: unchanged), status line, error box text
        ("100/3", "=", "33.3333333333333", "", None),
        ("1000000000000005", "Enter", "1.00000000000001E15", "", None),
        ("~1E~5", "=", "-1E-5", "", None),
        ("", "=", None, "表达式有错误", None),
        ("1.2.3", "Enter", None, None, "'1.2.3' is not a valid floating point value."),
    ]
    for text, how, expected, notice, error in cases:
        before = shown_result(result)
        set_text(edit1, text)
        check(text_of(edit1) == text, f"input line holds {text!r}")
        if text:
            # The whole line is one run of text attributes: a reader that gathers the runs reads
            # it to its end.
            run = edit1.queryText().getAttributeRun(len(text) - 1, False)
            check(tuple(run[1:]) == (0, len(text)), f"{text!r}: attribute run {tuple(run[1:])}")
        NOTICES.take(wait=0, settle=0.1)
        if how == "=":
            click(equals)
        else:
            click(edit1)
            key("End", "Return")
        spoken = [] if error is not None else ["结果 " + expected] if expected is not None else [notice]
        said = NOTICES.take(wait=5 if spoken else 1)
        check(said == spoken, f"{text!r} by {how}: notices {said}, wanted {spoken}")
        check_evaluation(APP, result, status, f"{text!r} by {how}", before, expected, notice, error)

    # Typed on the keyboard as a person would.
    set_text(edit1, "")
    click(edit1)
    type_text("6*7")
    key("Return")
    check(wait_for(lambda: shown_result(result) == "42", 5) is not None, f"typed 6*7: result {shown_result(result)!r}")
    screenshot("calculator")

    # Another page: its name is spoken, and its keys are found as shown, with their help, although
    # the tree was read (every_control_is_named) while the page was hidden.
    said = NOTICES.after(lambda: click(find(window, "page tab", "三角")))
    check(said == ["三角"], f"page change: notices {said}")
    sine = wait_for(lambda: find(window, "push button", "sin"), 5)
    if check(sine is not None, "the key sin shows after the page change"):
        check(sine.description == "求正弦，例：sin(π/6)", f"sin's description {sine.description!r}")
    click(find(window, "page tab", "常数"))
    NOTICES.take()


def function_layout(window, folder):
    fun = find(find(window, "panel", "模式按钮"), "check box", "函数")
    check(not states(fun).contains(pyatspi.STATE_CHECKED), "函数 reads off in the calculator layout")
    said = NOTICES.after(lambda: click(fun))
    check(said == ["函数 开"], f"函数: notices {said}")
    fun = wait_for(lambda: find(find(window, "panel", "模式按钮"), "check box", "函数"), 5)
    check(wait_for(lambda: states(fun).contains(pyatspi.STATE_CHECKED), 5) is not None,
          "函数 reads on in the function layout")
    left = wait_for(lambda: find(window, "text", "等式左边"))
    right = find(window, "text", "等式右边")
    draw = find(window, "push button", "绘图")
    screenshot("function")

    # Entering the panel a reader speaks its loose labels: the coordinates label the coordinate bar.
    coordinates = find(window, "label", " x = 0.15   y = 0.29")
    if check(coordinates is not None, "the coordinates show"):
        relations = [r.getRelationType() for r in coordinates.getRelationSet()]
        check(pyatspi.RELATION_LABELLED_BY in relations, f"the coordinates' relations {relations}")

    for name, l, r, end in (("sine", "y", "sin(x)", "绘图完成"), ("circle", "x*x+y*y", "1", "绘图完成"),
                            ("nothing", "y", "x+1000", "图象中没有曲线")):
        set_text(left, l)
        set_text(right, r)
        NOTICES.take(wait=0, settle=0.1)
        click(draw)
        check(wait_for_plot(draw), f"{l} = {r} drawn")
        said = NOTICES.take()
        check(said == [end], f"{l} = {r}: notices {said}, wanted {end}")
        screenshot("plot-" + name)

    # Export through the menu and the save dialog.
    path = os.path.join(folder, "plot.bmp")
    click(find(window, "push button", "文件(F)"))
    item = wait_for(lambda: find(window, "menu item", "导出(S)..."), 5)
    if not check(item is not None, "the 文件 menu's items are reachable while it is open"):
        return
    click(item)
    dialog = wait_for(lambda: find(APP, "dialog"), 5)
    if not check(dialog is not None, "the save dialog"):
        return
    name_field = save_field(dialog)
    set_text(name_field, path)
    click(name_field)
    key("End", "Return")
    wait_for(lambda: os.path.exists(path) and find(APP, "dialog") is None, 10)
    check(find(APP, "dialog") is None, "the save dialog closed")
    # The sine crosses column 100 at row 179 + 99.994 (sin(-1.56) = -0.99994), truncated: 278; the
    # circle's top is row 79.
    check_exported_bitmap(path, curve_pixels=((100, 278), (256, 79)))


def every_control_is_named(window):
    containers = {"filler", "panel", "layered pane", "tool bar", "page tab list", "popup menu"}
    silent_keys = set("0123456789+-*/.") | {"AC", "=", "x", "y"}
    for acc in walk(window):
        if not usable(acc):
            continue
        role = acc.getRoleName()
        if role not in containers:
            check(acc.name.strip() != "", f"a {role} without a name")
        if role == "push button" and acc.parent is not None and acc.parent.getRoleName() == "panel":
            parent = acc.parent.name
            if parent in ("数字键", "三角", "常数", "普通") and acc.name not in silent_keys:
                check(acc.description.strip() != "", f"key {acc.name!r} without its description")
    selected = [t.name for t in walk(window) if t.getRoleName() == "page tab"
                and states(t).contains(pyatspi.STATE_SELECTED)]
    check(selected == ["常数"], f"selected page tab {selected}")
    twins = [a.name for a in walk(find(window, "panel", "模式按钮")) if a.getRoleName() == "check box"]
    check(sorted(twins) == ["函数", "最上", "最小"], f"mode buttons read once each: {twins}")


def window_id(process):
    # The program's own main window: mapped, titled "Vextorin", and the largest such (Qt also
    # keeps a small unmapped leader window of that title).
    found = subprocess.run(["xdotool", "search", "--all", "--pid", str(process.pid), "--onlyvisible",
                            "--name", "^Vextorin$"], capture_output=True, text=True).stdout.split()
    sizes = []
    for candidate in found:
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", candidate],
                                  capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        sizes.append((int(values.get("WIDTH", 0)) * int(values.get("HEIGHT", 0)), int(candidate)))
    return max(sizes)[1]


def close_and_wait(process, what):
    # As the title bar's close button does: the window is asked to close (WM_DELETE_WINDOW).
    started = time.time()
    ask_to_close(window_id(process))
    try:
        code = process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        if shutil.which("gdb"):  # where it hangs, for the report
            stacks = subprocess.run(["gdb", "-p", str(process.pid), "-batch", "-ex", "thread apply all bt"],
                                    capture_output=True, text=True).stdout
            print(stacks[-6000:], flush=True)
        process.kill()
        code = None
    took = time.time() - started
    check(code == 0, f"{what}: exit code {code}")
    check(took < 1.0, f"{what}: closed in {took:.2f} s")


def close_during_scan(window, process):
    # Two thousand sines on each pixel: a scan of many seconds.
    terms = "+".join(f"sin(x*y+{i})" for i in range(2000))
    click(find(find(window, "panel", "模式按钮"), "check box", "函数"))
    left = wait_for(lambda: find(window, "text", "等式左边"))
    set_text(left, terms)
    set_text(find(window, "text", "等式右边"), "1000")
    draw = find(window, "push button", "绘图")
    click(draw)
    check(wait_for(lambda: not enabled(draw), 5) is not None, "the scan runs")
    time.sleep(0.3)
    check(not enabled(draw), "the scan still runs")
    close_and_wait(process, "closing during a scan")


def start(stderr_path):
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    with open(stderr_path, "w") as stderr:
        process = subprocess.Popen([BINARY], env=environment, stderr=stderr)
    global APP
    APP = application()
    window = main_window(APP) if APP is not None else None
    return process, window


def run():
    folder = tempfile.mkdtemp(prefix="vextorin-e2e-")
    stderr_paths = [os.path.join(OUT, "stderr.txt"), os.path.join(OUT, "stderr-scan.txt")]
    process, window = start(stderr_paths[0])
    try:
        if not check(window is not None, "the main window appears on the accessibility bus as a frame"):
            return
        every_control_is_named(window)
        calculator_cases(window)
        function_layout(window, folder)
        every_control_is_named(window)  # again, in the function layout
        close_and_wait(process, "closing after the session")
    finally:
        stop(process)
        shutil.rmtree(folder, ignore_errors=True)

    process, window = start(stderr_paths[1])
    try:
        if check(window is not None, "the program starts again"):
            close_during_scan(window, process)
    finally:
        stop(process)
    for path in stderr_paths:
        with open(path) as stderr:
            thread_lines = [line for line in stderr if "QThread" in line or "thread" in line.lower()]
        check(not thread_lines, f"standard error about threads: {thread_lines}")


APP = None
NOTICES = Notices()
started = time.time()
run()
finish("end-to-end", started)
