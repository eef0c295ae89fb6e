#!/usr/bin/env bash
# The program names itself as its desktop entry says, so that a dock shows the entry's name and
# icon for its windows: on Wayland the window's application id is the entry's name, on X11 the
# windows' class is the entry's StartupWMClass.
# Usage: desktop_identity.sh path/to/vextorin path/to/org.vextorin.Vextorin.desktop
set -euo pipefail
program=$1
entry=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
expected_id=$(basename "$entry" .desktop)
expected_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[[ -n $expected_class ]] || { echo "FAIL: $entry has no StartupWMClass" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wayland: the application id the program sends with its main window.
cat >"$work/wayland.sh" <<'INNER'
WAYLAND_DEBUG=client "$1" 2>"$2" &
program=$!
for _ in $(seq 200); do grep -q 'set_app_id' "$2" && break; sleep 0.05; done
kill "$program"
wait "$program" 2>/dev/null || true
INNER
QT_QPA_PLATFORM=wayland "$here/with_weston.sh" bash "$work/wayland.sh" "$program" "$work/wayland.log"
app_id=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\([^"]*\)").*/\1/p' "$work/wayland.log" | tail -1)
if [[ $app_id != "$expected_id" ]]; then
  echo "FAIL: the Wayland application id is '$app_id', the desktop entry is '$expected_id'" >&2
  exit 1
fi

# X11: the class in WM_CLASS (instance, class) of the main window.
cat >"$work/x11.sh" <<'INNER'
"$1" 2>/dev/null &
program=$!
window=$(timeout 20 xdotool search --sync --name '^Vextorin$' | head -1)
xprop -id "$window" WM_CLASS >"$2"
kill "$program"
wait "$program" 2>/dev/null || true
INNER
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/x11.sh" "$program" "$work/x11.log"
class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' "$work/x11.log")
if [[ $class != "$expected_class" ]]; then
  echo "FAIL: the windows' X11 class is '$class', the desktop entry's StartupWMClass is '$expected_class'" >&2
  exit 1
fi
echo "PASS: Wayland application id $app_id, X11 class $class"
