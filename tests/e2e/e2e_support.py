"""What the end-to-end passes share: their arguments, the checks and the report, waits, keys typed
on the X server, the accessibility tree (AT-SPI), the program's process, and the exported bitmap.

Imported by e2e_test.py and e2e_x11_wm.py (X11), e2e_wayland.py, e2e_gnome.py and e2e_kwin.py
(Wayland: weston, GNOME's mutter and KDE's KWin, whose nested compositor all take from
compositor.py, as the X11 window managers' pass does) and orca_test.py (the screen reader). The accessibility library is loaded on first use only: the
screen reader's pass reads the reader's log, never the tree, and stays one client fewer on the
accessibility bus.
"""

import json
import os
import struct
import subprocess
import sys
import time

BINARY = sys.argv[1] if len(sys.argv) > 1 else None
OUT = sys.argv[2] if len(sys.argv) > 2 else None
if OUT is not None:
    os.makedirs(OUT, exist_ok=True)

failures = []
_started = time.time()


def check(condition, what):
    """Records a failure unless condition holds; returns condition. With E2E_TRACE set in the
    environment every check is printed with the seconds since the start, to see where a pass spends
    its time."""
    if os.environ.get("E2E_TRACE"):
        print(f"{time.time() - _started:7.1f} {what}", flush=True)
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def finish(what, started):
    """Prints the pass's count of failures and its time, and exits with 1 on any failure."""
    print(f"{what}: {len(failures)} failures in {time.time() - started:.1f} s", flush=True)
    sys.exit(1 if failures else 0)


def wait_for(predicate, timeout=10.0, step=0.02):
    """The first true value of predicate within timeout seconds, or None."""
    end = time.time() + timeout
    while time.time() < end:
        try:
            value = predicate()
        except Exception:  # the tree may change under a query
            value = None
        if value:
            return value
        time.sleep(step)
    return None


# --- the keyboard on the X server -------------------------------------------------------------

def key(*keys, delay=20):
    subprocess.run(["xdotool", "key", "--delay", str(delay), *keys], check=True)


def type_text(text, delay=20):
    subprocess.run(["xdotool", "type", "--delay", str(delay), text], check=True)


# --- the accessibility tree -------------------------------------------------------------------

def atspi():
    import pyatspi
    return pyatspi


class Notices:
    """The notifications the program shows for a screen reader to speak (a notification object
    coming into view), as the accessibility bus delivers them."""

    def __init__(self):
        self.said = []
        atspi().Registry.registerEventListener(self._showing, "object:state-changed:showing")

    def _showing(self, event):
        try:
            if event.detail1 == 1 and event.source.getRoleName() == "notification":
                self.said.append(event.source.name)
        except Exception:  # the object may be gone already
            pass

    def _pump(self, seconds):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        end = time.time() + seconds
        while time.time() < end:
            while context.pending():
                context.iteration(False)
            time.sleep(0.01)

    def after(self, action, wait=5.0):
        """What was shown in answer to action: what came before it is dropped first."""
        self.take(wait=0, settle=0.1)
        action()
        return self.take(wait=wait)

    def take(self, wait=5.0, settle=0.4):
        """What was shown since the last call: waits for the first, then for stragglers."""
        end = time.time() + wait
        while not self.said and time.time() < end:
            self._pump(0.05)
        self._pump(settle)
        said, self.said = self.said, []
        return said


def children(acc):
    try:
        return [c for c in acc if c is not None]
    except Exception:
        return []


def walk(acc):
    yield acc
    for child in children(acc):
        yield from walk(child)


def states(acc):
    return acc.getState()


def enabled(acc):
    return states(acc).contains(atspi().STATE_ENABLED)


def shown(acc):
    s = states(acc)
    return s.contains(atspi().STATE_SHOWING) and s.contains(atspi().STATE_VISIBLE)


def usable(acc):
    return shown(acc) and enabled(acc)


def find(root, role=None, name=None, only_shown=True):
    for acc in walk(root):
        if role is not None and acc.getRoleName() != role:
            continue
        if name is not None and acc.name != name:
            continue
        if only_shown and not shown(acc):
            continue
        return acc
    return None


def application():
    """The program on the accessibility bus, once it is there (30 s at the most)."""
    def lookup():
        for app in atspi().Registry.getDesktop(0):
            if app is not None and app.name == "Vextorin":
                return app
        return None
    return wait_for(lookup, 30)


def main_window(app):
    return wait_for(lambda: find(app, "frame", "Vextorin"), 30)


def set_text(acc, text):
    acc.queryEditableText().setTextContents(text)


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def press(acc):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return
    action.doAction(0)


def save_field(dialog):
    """The save dialog's editable file name field."""
    return wait_for(lambda: next(a for a in walk(dialog) if a.getRoleName() == "text" and shown(a)
                                 and states(a).contains(atspi().STATE_EDITABLE)), 5)


def close_error_box(app, what, error):
    """Checks that an error box shows error among its labels, and closes it with OK."""
    box = wait_for(lambda: find(app, "alert"), 5)
    if check(box is not None, f"{what}: an error box"):
        texts = [a.name for a in walk(box) if a.getRoleName() == "label"]
        check(error in texts, f"{what}: error box says {texts!r}, wanted {error!r}")
        press(find(box, "push button", "确定"))
        check(wait_for(lambda: find(app, "alert") is None, 5) is not None, "error box closed")


def shown_result(result):
    """The value the result line shows: its name without the word 结果 a reader hears before it."""
    name = result.name
    return name[len("结果"):].lstrip() if name.startswith("结果") else name


def check_evaluation(app, result, status, what, before, expected, notice, error):
    """Checks what "=" did: the result line shows expected, or the status line the notice with the
    result line as it was (before), or an error box shows error and closes with the result line
    kept; None (or "" for the notice) where that outcome is not wanted."""
    if expected is not None:
        check(wait_for(lambda: shown_result(result) == expected, 5) is not None,
              f"{what}: result {shown_result(result)!r}, wanted {expected!r}")
    if notice:
        check(wait_for(lambda: status.name == notice, 5) is not None,
              f"{what}: status line {status.name!r}, wanted {notice!r}")
        check(shown_result(result) == before, f"{what}: result line kept")
    if error is not None:
        close_error_box(app, what, error)
        check(shown_result(result) == before, f"{what}: result line kept after the box")


def wait_for_plot(draw):
    """True once a plot job has run: it disables the draw button and enables it again at its end."""
    wait_for(lambda: not enabled(draw), 1)
    return wait_for(lambda: enabled(draw), 20) is not None


# --- the program's process and what it writes -------------------------------------------------

# --- the desktop passes' common steps (e2e_gnome.py, e2e_kwin.py, e2e_x11_wm.py) ------------------

def start_program(environment, stderr=subprocess.DEVNULL):
    """Starts the program with its accessibility on: its process, and its main window on the
    accessibility bus (None if it never showed there)."""
    process = subprocess.Popen([BINARY], env=dict(environment, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                               stderr=stderr)
    app = application()
    return process, app, main_window(app) if app is not None else None


def wayland_environment(socket):
    """The program's environment as a Wayland client of the compositor at socket, with the protocol
    log (WAYLAND_DEBUG) on its standard error."""
    environment = dict(os.environ, QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=socket, WAYLAND_DEBUG="client")
    environment.pop("DISPLAY", None)
    return environment


def activation_requests(protocol_log):
    """The activation requests (xdg-activation) in a protocol log."""
    with open(protocol_log, errors="replace") as log:
        return [line.strip() for line in log if "-> xdg_activation_v1@" in line]


def switch_to_function_layout(window):
    """Presses 函数; whether it shows checked."""
    press(find(find(window, "panel", "模式按钮"), "check box", "函数"))
    fun = wait_for(lambda: find(find(window, "panel", "模式按钮"), "check box", "函数"), 5)
    return check(wait_for(lambda: states(fun).contains(atspi().STATE_CHECKED), 5) is not None, "the function layout")


def open_from_help_menu(app, item, name):
    """Opens the window called name through the item of the 帮助 menu; whether it opened."""
    press_later(("frame", "Vextorin"), ("push button", "帮助(H)"))
    if not check(wait_for(lambda: find(app, "menu item", item), 5) is not None, f"the menu item {item}"):
        return False
    press_later(("menu item", item))
    return check(wait_for(lambda: find(app, "dialog", name), 5) is not None, f"{name} opens")


def stop(process):
    """Ends the program if it still runs."""
    if process.poll() is None:
        process.kill()
        process.wait()


def check_exported_bitmap(path, curve_pixels=()):
    """Checks the exported picture: a 512 × 358 uncompressed 24-bit bitmap (ImageMagick's identify
    and the file's own header) with black axes; curve_pixels, (x, y) pairs, must be blue."""
    if not check(os.path.exists(path), "the picture exported"):
        return
    info = subprocess.run(["identify", "-format", "%m %w %h %[channels] %z", path], capture_output=True, text=True)
    check(info.stdout.strip() == "BMP3 512 358 srgb 8", f"identify: {info.stdout.strip()!r}")
    with open(path, "rb") as bitmap:
        header = bitmap.read(54)
    bits, compression = struct.unpack_from("<HI", header, 28)
    check((bits, compression) == (24, 0), f"bitmap header: {bits} bits, compression {compression}")

    def pixel(x, y):
        return subprocess.run(["convert", path, "-format", f"%[pixel:p{{{x},{y}}}]", "info:"],
                              capture_output=True, text=True).stdout.strip()
    check(pixel(30, 179) in ("black", "srgb(0,0,0)"), f"x axis black: {pixel(30, 179)}")
    check(pixel(256, 30) in ("black", "srgb(0,0,0)"), f"y axis black: {pixel(256, 30)}")
    for x, y in curve_pixels:
        p = pixel(x, y)
        check(p in ("blue", "srgb(0,0,255)"), f"curve pixel ({x}, {y}) blue: {p}")


# --- processes of their own and the screen --------------------------------------------------

# Presses a control from a process of its own: a press that opens a modal box, a menu or a dialog
# is answered only once that closes again, and this process must go on meanwhile.
PRESSER = """
import json, sys
sys.path.insert(0, sys.argv[4])
import e2e_support as t
acc = t.application()
for role, name in json.loads(sys.argv[3]):
    acc = t.wait_for(lambda: t.find(acc, role, name), 5)
try:
    t.press(acc)
except Exception:
    pass  # no answer while a modal window was open, or the program went meanwhile
"""


def press_later(*chain):
    """Presses the control found by following (role, name) steps from the application."""
    return subprocess.Popen([sys.executable, "-c", PRESSER, BINARY, OUT, json.dumps(chain),
                             os.path.dirname(os.path.abspath(__file__))],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def run_quiet(*command):
    return subprocess.run(list(command), capture_output=True, text=True, check=True).stdout.strip()


def same(a, b):
    """Whether two pictures are the same to the pixel."""
    compared = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return compared.stderr.strip() == "0"
