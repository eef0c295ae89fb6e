#!/usr/bin/env bash
# Runs the end-to-end test: a virtual X server, a session bus with the accessibility bus, a window
# manager, and one pinned set of fonts, so that the run and its screenshots are the same each time.
# Usage: run_e2e.sh <vextorin binary> <output folder>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/session.sh"
start_session 1280x800 fonts "$@"
export XDG_RUNTIME_DIR=$out/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

start_accessibility_bus
trap 'kill $bus 2>/dev/null || true' EXIT
"$here/../ui/with_window_manager.sh" /usr/bin/python3 "$here/e2e_test.py" "$binary" "$out"
