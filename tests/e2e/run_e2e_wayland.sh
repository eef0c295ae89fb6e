#!/usr/bin/env bash
# Runs the end-to-end pass on Wayland: the program as a client of weston, with a session bus and
# the accessibility bus, at scale 1 and at scale 2. Weston runs on its X11 backend inside a virtual
# X server: the headless backend has no pointer, and the title bar's buttons (which Qt draws on
# Wayland) can only be pressed with one. The program itself sees Wayland only.
# Usage: run_e2e_wayland.sh <vextorin binary> <output folder>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/session.sh"
start_session 2600x2000 fonts-wayland "$@"
runtime=$(mktemp -d "${TMPDIR:-/tmp}/vextorin-e2e-wayland.XXXXXX")
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime

start_accessibility_bus
trap 'kill $bus 2>/dev/null || true; rm -rf "$runtime"' EXIT
/usr/bin/python3 "$here/e2e_wayland.py" "$binary" "$out"
