#!/usr/bin/python3
"""The calculator through Debian's screen reader: journeys made with the keyboard alone, each
checked against what the screen reader speaks (the "SPEECH OUTPUT" lines of its debug log).

Run by run_orca.sh, which provides the X server, the buses, the window manager and a scratch home.
Usage: orca_test.py <vextorin binary> <output folder>
"""

import os
import re
import subprocess
import sys
import time

import e2e_support
from e2e_support import BINARY, OUT, check, finish

HERE = os.path.dirname(os.path.abspath(__file__))
LOG = os.path.join(OUT, "orca-debug.txt")


class Speech:
    """What the screen reader has spoken so far, read from its debug log."""

    # "SPEECH OUTPUT: 'text'" and the voice after it (one, or a list of them); a key's name ends
    # in a blank.
    PATTERN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)? ?\[?\{")

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.said = []

    def poll(self):
        if not os.path.exists(self.path):
            return
        with open(self.path, "rb") as log:
            log.seek(self.offset)
            data = log.read()
        complete = data[:data.rfind(b"\n") + 1]
        self.offset += len(complete)
        for line in complete.decode("utf-8", errors="replace").splitlines():
            match = self.PATTERN.search(line)
            if match:
                self.said.append(match.group(1).strip())

    def mark(self):
        self.poll()
        return len(self.said)

    def since(self, mark):
        self.poll()
        return self.said[mark:]

    def wait_for(self, mark, predicate, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            if predicate(self.since(mark)):
                return True
            time.sleep(0.05)
        return predicate(self.since(mark))

    def settle(self, mark, quiet=0.8, timeout=10.0):
        """Waits until the reader has been silent for `quiet` seconds; returns what it said."""
        end = time.time() + timeout
        count, last = -1, time.time()
        while time.time() < end:
            said = self.since(mark)
            if len(said) != count:
                count, last = len(said), time.time()
            elif time.time() - last >= quiet:
                break
            time.sleep(0.05)
        return self.since(mark)


# Slower than the other passes: the reader speaks each key before the next one comes.
def key(*keys):
    e2e_support.key(*keys, delay=60)


def type_text(text):
    e2e_support.type_text(text, delay=60)


speech = Speech(LOG)


def tab_until(reached, most=8):
    """Presses Tab until the reader has said what `reached` looks for."""
    for _ in range(most):
        mark = speech.mark()
        key("Tab")
        speech.wait_for(mark, lambda said: any(s != "tab" for s in said), 5)
        if reached(speech.settle(mark, quiet=0.4)):
            return


def enter_equation(left, right):
    """Writes the equation into the function layout's boxes and moves on to the draw button."""
    tab_until(lambda said: any("等式左边" in s for s in said))
    key("ctrl+a")
    type_text(left)
    tab_until(lambda said: any("等式右边" in s for s in said))
    key("ctrl+a")
    type_text(right)
    tab_until(lambda said: any("绘图 push button" in s for s in said))


def tab_round(count):
    """Presses Tab count times, each once the reader has spoken the control it reached."""
    for _ in range(count):
        mark = speech.mark()
        key("Tab")
        speech.wait_for(mark, lambda said: any(s != "tab" for s in said), 5)
        speech.settle(mark, quiet=0.4)


def said_after(said, words):
    """What the reader said after the last utterance holding `words`."""
    last = max((i for i, s in enumerate(said) if words in s), default=len(said))
    return said[last + 1:]


def journey(name, steps, wanted, timeout=10.0, undo=None):
    """Runs the steps, waits until the reader is quiet, and checks what it said. With undo (steps
    that take the program back to where it was), a journey the reader answered with silence alone
    (the key's name at most) runs once more: under the reader, an access key pressed soon after
    another menu closed now and then goes unanswered (without the reader every such key opens its
    menu), and a second try shows whether the program or that was silent."""
    mark = speech.mark()
    steps()
    speech.wait_for(mark, lambda said: wanted(said), timeout)
    said = speech.settle(mark)
    print(f"{name}: {said}", flush=True)
    if undo is not None and not wanted(said) and len(said) <= 1:
        undo()
        speech.settle(speech.mark())
        return journey(f"{name} (again)", steps, wanted, timeout)
    check(wanted(said), f"{name}: the reader said {said}")
    return said


def run():
    prefs = os.path.join(OUT, "orca-prefs")
    os.makedirs(prefs, exist_ok=True)
    for entry in os.listdir(prefs):
        path = os.path.join(prefs, entry)
        if os.path.isfile(path):
            os.remove(path)
    if os.path.exists(LOG):
        os.remove(LOG)
    reader = subprocess.Popen([sys.executable, os.path.join(HERE, "orca_launcher.py"), prefs, LOG],
                              stdout=open(os.path.join(OUT, "orca-stdout.txt"), "w"), stderr=subprocess.STDOUT)
    check(speech.wait_for(0, lambda said: len(said) > 0, 30), "the screen reader starts and speaks")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    mark = speech.mark()
    app = subprocess.Popen([BINARY], env=env, stderr=open(os.path.join(OUT, "orca-app-stderr.txt"), "w"))
    try:
        said = speech.wait_for(mark, lambda said: any("表达式" in s for s in said), 30)
        print("start:", speech.settle(mark), flush=True)
        check(said, "the input line is announced when the window opens")
        # Each outcome is spoken once.
        journey("100/3 Enter", lambda: (type_text("100/3"), key("Return")),
                lambda said: said.count("notification 结果 33.3333333333333.") == 1)
        journey("1/0 Enter", lambda: (key("ctrl+a"), type_text("1/0"), key("Return")),
                lambda said: said.count("notification 表达式有错误.") == 1)
        journey("1.2.3 Enter", lambda: (key("ctrl+a"), type_text("1.2.3"), key("Return")),
                lambda said: any("1.2.3" in s and "valid" in s for s in said))
        journey("the error box closed", lambda: key("Return"),
                lambda said: any(s.rstrip(".") == "1.2.3" for s in said))
        # Round the Tab chain of the calculator layout (five stops) and on: only what it shows.
        plot_panel = ("等式左边", "等式右边", "绘图", "清空")
        said = journey("Tab round the calculator layout", lambda: tab_round(8),
                       lambda said: any("表达式" in s for s in said)
                       and not any(name in s for s in said for name in plot_panel))
        # The last result again, wherever the focus is.
        journey("F2", lambda: key("F2"), lambda said: said.count("notification 结果 33.3333333333333.") == 1)
        # The pages from the input line, each spoken, the focus staying there.
        journey("Ctrl+Tab", lambda: (key("ctrl+a", "BackSpace"), key("ctrl+Tab")),
                lambda said: any("普通" in s for s in said))
        journey("Ctrl+Page_Up", lambda: key("ctrl+Prior"), lambda said: any("常数" in s for s in said))
        # The page 三角, chosen on the tab list with the arrow key; its keys follow with Tab, and
        # each is typed once by Space or Enter.
        journey("to the page list", lambda: tab_until(lambda said: any("page tab list" in s for s in said)),
                lambda said: any("page tab list" in s for s in said))
        journey("the page 三角", lambda: key("Left"), lambda said: any("三角" in s for s in said))
        journey("to the keys", lambda: key("Tab"),
                lambda said: any(s.startswith("sin") for s in said) and any("求正弦" in s for s in said))
        journey("sin with Space", lambda: key("space"), lambda said: True)
        journey("on to cos", lambda: key("Right"), lambda said: any(s.startswith("cos") for s in said))
        journey("cos with Enter", lambda: key("Return"), lambda said: True)
        journey("back to the input line", lambda: key("Escape"),
                lambda said: any("sincos" in s for s in said) and not any("sinsin" in s or "coscos" in s
                                                                           for s in said))

        # The function layout by its mode button, and a plot made with the keyboard alone.
        tab_until(lambda said: any("函数 check box" in s for s in said))
        journey("函数 with Space", lambda: key("space"),
                lambda said: any("函数 开" in s for s in said) and "函数图象面板 panel." in said
                and not any("x =" in s for s in said))
        for left, right, end in (("x*x+y*y", "1", "绘图完成"), ("y", "x+1000", "图象中没有曲线")):
            enter_equation(left, right)
            journey(f"plot {left} = {right}", lambda: key("space"),
                    lambda said: any(end in s for s in said), timeout=30)
        # A scan that asks whether to go on, answered No.
        enter_equation("y", "y")
        journey("a scan's question", lambda: key("space"), lambda said: any("是否还要继续扫描" in s for s in said),
                timeout=30)
        journey("answered No", lambda: key("n"), lambda said: any("绘图已停止" in s for s in said))

        # The sine: drawn, heard, traced, exported. The focus waits on the equation meanwhile, and
        # the end of the plot is the last word of it (no progress after it).
        journey("清空 by Ctrl+R", lambda: key("ctrl+r"), lambda said: any("曲线已清除" in s for s in said))
        enter_equation("y", "sin(x)")
        journey("plot y = sin(x)", lambda: key("space"),
                lambda said: any("绘图完成" in s for s in said) and any("等式右边" in s for s in said)
                and not any("函数 check box" in s for s in said)
                and not any("percent" in s for s in said_after(said, "绘图完成")), timeout=30)
        said = journey("Ctrl+P: the picture heard", lambda: key("ctrl+p"),
                       lambda said: any("播放图象" in s or "没有可用的声音设备" in s for s in said))
        if any("播放图象" in s for s in said):
            print("the sound plays on a device", flush=True)
            journey("Escape stops the sound", lambda: key("Escape"), lambda said: any("已停止播放" in s for s in said))
        else:
            print("no sound device: its notice was spoken", flush=True)
        journey("Ctrl+T: the trace", lambda: key("ctrl+t"),
                lambda said: any("函数图象" in s for s in said) and any("x = 0.00: y = 0.00" in s for s in said))
        journey("the trace at x = π/2", lambda: key(*(["shift+Right"] * 15 + ["Right"] * 7)),
                lambda said: any("x = 1.57: y = 1.00" in s for s in said))
        # Up and Down choose among the curves of the column: the sine has one.
        for arrow in ("Down", "Up"):
            journey(f"{arrow}: the curves at x = π/2", lambda: key(arrow),
                    lambda said: any("y = 1.00，第 1 条，共 1 条" in s for s in said))
        journey("out of the picture", lambda: key("Escape"), lambda said: any("等式" in s for s in said))
        journey("Ctrl+S: the save dialog", lambda: key("ctrl+s"), lambda said: any("另存为" in s for s in said))
        journey("exported", lambda: (type_text("sine"), key("Return")),
                lambda said: any("已导出 sine.bmp" in s for s in said))
        for keys, spoken in (("ctrl+i", "放大，曲线已清除"), ("ctrl+u", "缩小，曲线已清除"),
                             ("ctrl+r", "恢复缺省状态，曲线已清除")):
            journey(keys, lambda: key(keys), lambda said: any(spoken in s for s in said))

        # The tool bars with the keyboard: F10 enters them, the arrows walk them, Space opens the
        # colour menu, Escape leaves.
        journey("F10", lambda: key("F10"), lambda said: any("函数曲线的颜色" in s for s in said))
        journey("the colour menu", lambda: key("space"), lambda said: any("Blue" in s for s in said))
        # A colour chosen is spoken; the focus goes back to the colour button, which opens the menu again.
        journey("a colour chosen", lambda: key("Down", "Return"), lambda said: any("颜色 Black" in s for s in said))
        journey("the colour menu again", lambda: key("space"),
                lambda said: any("Blue" in s or "Black" in s for s in said))
        # Qt reports the window as activated once the menu shows, so the reader then says the
        # window's name; the menu stays open and Escape closes it.
        journey("the menu closed", lambda: key("Escape"), lambda said: "escape" in said)
        journey("to 反函数", lambda: key("Right", "Right", "Right", "Right"),
                lambda said: any("反函数" in s for s in said))
        journey("out of the tool bars", lambda: key("Escape"), lambda said: any("等式" in s for s in said))
        # The menus by their access keys: the first item is spoken, and the menu stays open.
        for access, item in (("alt+f", "导出(S)..."), ("alt+g", "缩小"), ("alt+h", "版本 ...")):
            journey(access, lambda: key(access), lambda said: any(s.startswith(item) for s in said),
                    undo=lambda: key("Escape"))
            # The reader is told the focus is back in the edit box: it does not go on reading the menu.
            journey(f"{access}: Escape", lambda: key("Escape"),
                    lambda said: "escape" in said and any("等式" in s for s in said))
        # The about window says what its picture says.
        # (Opened again, the menu's first item is not spoken: the reader took it as its focus,
        # silently, when the window's activation interrupted the last opening.)
        journey("alt+h, Down", lambda: (key("alt+h"), time.sleep(0.5), key("Down")),
                lambda said: any(s.startswith("关于") for s in said), undo=lambda: key("Escape"))
        journey("the about window", lambda: key("Return"),
                lambda said: any("科学计算器" in s and "Version 1.21" in s for s in said))
        journey("the about window closed", lambda: key("Escape"), lambda said: any("等式" in s for s in said))
    finally:
        app.kill()
        app.wait()
        reader.terminate()
        try:
            reader.wait(5)
        except subprocess.TimeoutExpired:
            reader.kill()


started = time.time()
run()
finish("screen reader journeys", started)
