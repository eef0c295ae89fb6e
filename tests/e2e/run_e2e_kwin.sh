#!/usr/bin/env bash
# Runs the end-to-end pass on KDE's compositor: the program as a Wayland client of KWin, nested in
# a virtual X server (KWin's window there is its output, and the X server's pointer is the
# compositor's), at the given scale (1 or 2), with a session bus and the accessibility bus.
# Installs KWin first where it is missing (script/packages-kwin). KDE on X11: run_e2e_x11_wm.sh.
#
# Debian installs kwin_wayland with a file capability (cap_sys_resource), which a container without
# that capability in its bounding set cannot execute ("Operation not permitted"); the pass runs a
# copy of the binary, which carries none.
# Usage: run_e2e_kwin.sh <vextorin binary> <output folder> <1 or 2>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scale=$3
source "$here/session.sh"
install_kde_packages
start_session "$((1440 * scale))x$((900 * scale))" "fonts-kwin-$scale" "$@"
start_desktop_runtime kwin
cp /usr/bin/kwin_wayland "$runtime/kwin_wayland"
/usr/bin/python3 "$here/e2e_kwin.py" "$binary" "$out" "$scale" "$runtime/kwin_wayland"
