#!/usr/bin/env bash
# Runs the end-to-end pass on X11 under a desktop's own window manager: GNOME's mutter or KDE's
# KWin (kwin_x11) on a virtual X server, the program as its X11 client, with a session bus and the
# accessibility bus. For KWin, installs it first where it is missing (script/packages-kwin) and
# gives it a configuration folder of the pass's own, where Breeze draws no shadows.
# Usage: run_e2e_x11_wm.sh <vextorin binary> <output folder> <mutter | kwin> [scale: 1 or 2]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wm=$3
scale=${4:-1}
if [[ -z ${E2E_INSIDE:-} && $wm == kwin ]]; then
  "$here/../../script/bootstrap" "$here/../../script/packages-kwin"
fi
source "$here/session.sh"
start_session "$((1440 * scale))x$((900 * scale))" "fonts-$wm-x11-$scale" "$@"
runtime=$(mktemp -d "${TMPDIR:-/tmp}/vextorin-e2e-x11-wm.XXXXXX")
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
export XDG_CONFIG_HOME=$runtime/config
mkdir -p "$XDG_CONFIG_HOME"
printf '[Common]\nShadowSize=ShadowNone\n' > "$XDG_CONFIG_HOME/breezerc"

start_accessibility_bus
trap 'kill $bus 2>/dev/null || true; rm -rf "$runtime"' EXIT
/usr/bin/python3 "$here/e2e_x11_wm.py" "$binary" "$out" "$wm" "$scale"
