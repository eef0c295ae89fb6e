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
runtime=$(mktemp -d "${TMPDIR:-/tmp}/vextorin-weston.XXXXXX")
chmod 700 "$runtime"
socket=wayland-vextorin
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=$socket --width=1280 --height=1024 \
  --scale="$scale" --use-pixman --idle-time=0 >"$runtime/weston.log" 2>&1 &
compositor=$!
cleanup() {
  kill "$compositor" 2>/dev/null || true
  wait "$compositor" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
# The compositor is ready once its socket exists.
for _ in $(seq 200); do
  [[ -S $runtime/$socket ]] && break
  kill -0 "$compositor" 2>/dev/null || { cat "$runtime/weston.log" >&2; exit 1; }
  sleep 0.05
done
[[ -S $runtime/$socket ]] || { echo "with_weston.sh: weston did not start" >&2; cat "$runtime/weston.log" >&2; exit 1; }
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket
unset DISPLAY
status=0
"$@" || status=$?
exit $status
