"""A Wayland compositor nested in the virtual X server, watched and pressed from outside.

The Wayland passes (weston in e2e_wayland.py, GNOME's mutter in e2e_gnome.py, KDE's KWin in
e2e_kwin.py) start their compositor with its output at the X server's top-left corner, scale
device pixels per pixel, so the X server's pointer is the compositor's and the X server's pixels
are the output's. Qt draws the title bars on weston and mutter, KWin draws its own; their buttons
are pressed with the pointer (xdotool), and windows are found as what differs from a reference
picture of the output.
"""

import os
import subprocess
import time

from Xlib import X, display

from e2e_support import OUT, check, run_quiet, same, wait_for

# Qt's title bar on Wayland, in the window's own pixels: 30 high, the buttons 18 wide and 5 apart,
# the rightmost 8 from the window's right edge.
TITLE_HEIGHT = 30
BUTTON_CENTRES_FROM_RIGHT = {"close": 8 + 9, "maximize": 8 + 18 + 5 + 9}


def first_difference(a, b):
    """The first index where two equally long, different byte strings differ."""
    low, high = 0, len(a)  # a[:low] == b[:low], a[:high] != b[:high]
    while high - low > 1:
        middle = (low + high) // 2
        if a[:middle] == b[:middle]:
            low = middle
        else:
            high = middle
    return low


class NestedCompositor:
    """The compositor's process, its output of output_size pixels at the given scale, and the
    pictures of it: `empty` (a file) and `empty_reference`, the output once its desktop has settled.
    Subclasses give `name` (the files' prefix) and `parking`, where the pointer rests in output
    pixels, clear of every window."""

    name = "compositor"
    parking = (0, 0)
    # Whether the desktop's pixels beside a window stay exactly as they were without it; where
    # they do not, windows are found by ImageMagick with a tolerance of 1 %, from picture files.
    exact = True

    def __init__(self, scale, output_size, command, socket, environment=None):
        self.scale = scale
        self.output_size = output_size
        self.socket = socket
        self.log = open(os.path.join(OUT, f"{self.name}-{scale}x.txt"), "w")
        self.process = subprocess.Popen(command, env=environment, stdout=self.log, stderr=subprocess.STDOUT)
        check(wait_for(self.started, 20) is not None, f"{self.name} at scale {scale} starts")
        self.root = display.Display().screen().root
        # The empty desktop, once the compositor has drawn it: two grabs alike.
        self.park_pointer()
        self.empty = None
        for attempt in range(40):
            time.sleep(0.5)
            path = self.grab(f"empty{attempt % 2}")
            if self.empty is not None and same(self.empty, path):
                break
            self.empty = path
        self.empty_reference = self.reference("empty")

    def started(self):
        """Whether the compositor has started: its Wayland socket is there."""
        return os.path.exists(os.path.join(os.environ["XDG_RUNTIME_DIR"], self.socket))

    def reference(self, name):
        """The output as it is now, to find windows by what differs from it later."""
        return self.pixels() if self.exact else self.grab(name)

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()

    def device(self, width, height):
        return width * self.scale, height * self.scale

    def park_pointer(self):
        run_quiet("xdotool", "mousemove", *(str(v) for v in self.device(*self.parking)))

    def grab(self, name):
        """The output as a picture file, for screenshots and comparisons by an independent reader."""
        path = os.path.join(OUT, f".{self.name}-{self.scale}x-{name}.png")
        width, height = self.device(*self.output_size)
        run_quiet("import", "-window", "root", "-crop", f"{width}x{height}+0+0", "+repage", path)
        return path

    def pixels(self):
        """The output's pixels as the X server holds them, one row after another, four bytes each;
        the fourth, which a depth of 24 leaves undefined (nested mutter fills it), is cleared."""
        width, height = self.device(*self.output_size)
        pixels = bytearray(self.root.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF).data)
        pixels[3::4] = bytes(len(pixels) // 4)
        return bytes(pixels)

    def frame(self, reference, columns=None, top=0):
        """What differs from the reference, in device pixels (x, y, width, height), or None: within
        columns (x0, x1 in output pixels) and below row top, if given."""
        self.park_pointer()
        time.sleep(0.3)
        width, height = self.device(*self.output_size)
        x0, x1 = (v * self.scale for v in columns) if columns else (0, width)
        if not self.exact:
            return self.tolerant_frame(reference, x0, x1, top * self.scale)
        now = self.pixels()
        stride = len(now) // height
        span = slice(x0 * 4, x1 * 4)

        def row_of(picture, row):
            return picture[row * stride:(row + 1) * stride][span]

        rows = [row for row in range(top * self.scale, height) if row_of(now, row) != row_of(reference, row)]
        if not rows:
            return None
        left, right = x1, x0
        for row in rows:
            a, b = row_of(now, row), row_of(reference, row)
            left = min(left, x0 + first_difference(a, b) // 4)
            right = max(right, x0 + (len(a) - 1 - first_difference(a[::-1], b[::-1])) // 4)
        return left, rows[0], right - left + 1, rows[-1] - rows[0] + 1

    def tolerant_frame(self, reference, x0, x1, top):
        now = self.grab("now")
        width, height = self.device(*self.output_size)
        blackened = ["-fill", "black", "-draw", f"rectangle 0,0,{width},{top - 1}"] if top > 0 else []
        if x0 > 0:
            blackened += ["-draw", f"rectangle 0,0,{x0 - 1},{height}"]
        if x1 < width:
            blackened += ["-draw", f"rectangle {x1},0,{width},{height}"]
        box = run_quiet("convert", reference, now, "-compose", "difference", "-composite", *blackened,
                        "-threshold", "1%", "-format", "%@", "info:")
        size, x, y = box.split("+")
        w, h = (int(v) for v in size.split("x"))
        return (int(x), int(y), w, h) if w > 0 and h > 0 else None

    def settled_frame(self, reference, columns=None, top=0):
        """The frame once two measurements agree: a closed menu or dialog may still show for a
        moment."""
        frame = self.frame(reference, columns, top)
        for _ in range(20):
            again = self.frame(reference, columns, top)
            if again == frame:
                break
            frame = again
        return frame

    def screenshot(self, frame, name):
        x, y, width, height = frame
        path = os.path.join(OUT, f"{name}.png")
        run_quiet("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", path)
        return path

    def click(self, point):
        # Over the button first, as a hand moves: the window learns that the pointer entered it.
        run_quiet("xdotool", "mousemove", str(point[0]), str(point[1]))
        time.sleep(0.2)
        run_quiet("xdotool", "click", "1")

    def title_button(self, frame, button):
        x, y, width, _ = frame
        return x + width - BUTTON_CENTRES_FROM_RIGHT[button] * self.scale, y + (TITLE_HEIGHT // 2) * self.scale

    def drag_title(self, frame, to):
        """Drags the window of the frame by its title bar to the output point to."""
        x, y, _, _ = frame
        grab_x, grab_y = x + 60 * self.scale, y + (TITLE_HEIGHT // 2) * self.scale
        run_quiet("xdotool", "mousemove", str(grab_x), str(grab_y), "mousedown", "1")
        for step in range(1, 11):
            run_quiet("xdotool", "mousemove", str(grab_x + (to[0] * self.scale - x) * step // 10),
                      str(grab_y + (to[1] * self.scale - y) * step // 10))
            time.sleep(0.05)
        run_quiet("xdotool", "mouseup", "1")
        time.sleep(0.5)

    def border_probes(self, frame):
        """Four lines of pixels two pixels outside the frame, within the output: a window shown at
        any other size or place, even for one frame, changes at least one of them."""
        x, y, width, height = frame
        right, bottom = self.device(*self.output_size)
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

    def read_probes(self, lines):
        return [self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data for x, y, w, h in lines]

    def press_ten_times(self, process, what, frame_of, press):
        """Makes the request press(frame) ten times to the window whose frame frame_of() gives,
        watching the pixels around it: the window may never be seen at another size or place, and
        must stay where it was."""
        before = frame_of()
        if not check(before is not None, f"scale {self.scale}: {what} shows"):
            return
        lines = self.border_probes(before)
        self.park_pointer()
        time.sleep(0.3)
        quiet = self.read_probes(lines)
        for press_number in range(1, 11):
            press(before)
            # Watched while the compositor and the program answer: a dozen frames and more.
            changed = 0
            end = time.time() + 0.6
            while time.time() < end:
                changed += self.read_probes(lines) != quiet
                time.sleep(0.02)
            check(changed == 0, f"scale {self.scale}: {what}, maximize request {press_number}: the window was "
                                f"seen beyond its frame {before} {changed} times")
            check(process.poll() is None, f"scale {self.scale}: the program survives the maximize request")
        self.park_pointer()
        check(frame_of() == before, f"scale {self.scale}: {what} stays where it was")

    def remove_leftovers(self):
        for leftover in (f for f in os.listdir(OUT) if f.startswith(f".{self.name}-{self.scale}x-")):
            os.remove(os.path.join(OUT, leftover))
