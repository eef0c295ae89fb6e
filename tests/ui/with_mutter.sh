#!/usr/bin/env bash
# Runs a command as a client of GNOME's compositor, mutter, on a private socket in a private
# runtime folder, with a session bus of its own (mutter needs one; it needs no system bus): its
# headless Wayland backend with one virtual monitor of 1280 × 1024.
# Usage: with_mutter.sh command...
# The command sees WAYLAND_DISPLAY and XDG_RUNTIME_DIR; QT_QPA_PLATFORM is left to the caller.
set -euo pipefail
if [[ -z ${WITH_MUTTER_INSIDE:-} ]]; then
  export WITH_MUTTER_INSIDE=1
  exec dbus-run-session -- "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/beside_compositor.sh"
run_beside_compositor mutter mutter --headless --virtual-monitor 1280x1024 --wayland --no-x11 \
  --wayland-display=wayland-vextorin -- "$@"
