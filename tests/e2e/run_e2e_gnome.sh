#!/usr/bin/env bash
# Runs the end-to-end pass on GNOME's compositor: the program as a Wayland client of mutter, nested
# in a virtual X server (mutter's window there is its output, and the X server's pointer is the
# compositor's), at the given scale (1 or 2), with a session bus and the accessibility bus. The X
# screen is the output's size, so that each screenshot reads no more than the output.
# Usage: run_e2e_gnome.sh <vextorin binary> <output folder> <scale>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
binary=$1
out=$2
scale=$3
mkdir -p "$out"

source "$here/session.sh"
run_inside_session "$((1280 * scale))x$((800 * scale))" "$@"
pin_fonts "$out/fonts-gnome-$scale.conf" "$out/fontcache-gnome-$scale"
runtime=$(mktemp -d "${TMPDIR:-/tmp}/vextorin-e2e-gnome.XXXXXX")
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
export LC_ALL=C.UTF-8

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'kill $bus 2>/dev/null || true; rm -rf "$runtime"' EXIT
/usr/bin/python3 "$here/e2e_gnome.py" "$binary" "$out" "$scale"
