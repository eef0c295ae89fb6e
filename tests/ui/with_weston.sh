#!/usr/bin/env bash
# Runs a command as a client of a Wayland compositor of its own: weston's headless backend on a
# private socket in a private runtime folder, with the desktop shell drawing nothing but answering
# as a desktop does (maximize, minimize, focus). Usage: with_weston.sh [--scale=N] command...
# The command sees WAYLAND_DISPLAY and XDG_RUNTIME_DIR; QT_QPA_PLATFORM is left to the caller.
set -euo pipefail
scale=1
if [[ ${1:-} == --scale=* ]]; then
  scale=${1#--scale=}
  shift
fi
source "$(dirname "${BASH_SOURCE[0]}")/beside_compositor.sh"
run_beside_compositor weston weston --backend=headless-backend.so --socket=wayland-vextorin --width=1280 \
  --height=1024 --scale="$scale" --use-pixman --idle-time=0 -- "$@"
