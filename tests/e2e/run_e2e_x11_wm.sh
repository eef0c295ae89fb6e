#!/usr/bin/env bash
# Runs the end-to-end pass on X11 under a desktop's own window manager: GNOME's mutter or KDE's
# KWin (kwin_x11) on a virtual X server, the program as its X11 client, with a session bus and the
# accessibility bus. For KWin, installs it first where it is missing (script/packages-kwin).
# Usage: run_e2e_x11_wm.sh <vextorin binary> <output folder> <mutter | kwin> [scale: 1 or 2]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wm=$3
scale=${4:-1}
source "$here/session.sh"
[[ $wm != kwin ]] || install_kde_packages
start_session "$((1440 * scale))x$((900 * scale))" "fonts-$wm-x11-$scale" "$@"
start_desktop_runtime "x11-$wm"
/usr/bin/python3 "$here/e2e_x11_wm.py" "$binary" "$out" "$wm" "$scale"
