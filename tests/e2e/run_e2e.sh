#!/usr/bin/env bash
# Runs the end-to-end test: a virtual X server, a session bus with the accessibility bus, a window
# manager, and one pinned set of fonts, so that the run and its screenshots are the same each time.
# Usage: run_e2e.sh <vextorin binary> <output folder>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
binary=$1
out=$2
mkdir -p "$out"

if [[ -z ${E2E_INSIDE:-} ]]; then
  export E2E_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$0" "$@"
fi

# Only the fonts the window maps its design fonts to.
cat > "$out/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/wqy</dir>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <cachedir>$out/fontcache</cachedir>
</fontconfig>
EOF
export FONTCONFIG_FILE=$out/fonts.conf
export XDG_RUNTIME_DIR=$out/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export LC_ALL=C.UTF-8

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'kill $bus 2>/dev/null || true' EXIT
"$here/../ui/with_window_manager.sh" /usr/bin/python3 "$here/e2e_test.py" "$binary" "$out"
