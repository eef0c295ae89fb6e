#!/usr/bin/env bash
# Runs a command on the current X display with a window manager (openbox) managing it, so that
# windows get frames and title bars as on a desktop. Usage: with_window_manager.sh command...
set -euo pipefail
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
# The window manager is ready once it has announced itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@"
