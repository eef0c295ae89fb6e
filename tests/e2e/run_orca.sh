#!/usr/bin/env bash
# Runs the screen reader journeys: a virtual X server, a session bus with the accessibility bus, a
# window manager, the speech service, and the screen reader with empty preferences, whose debug
# log the journeys read for what it speaks.
# Usage: run_orca.sh <vextorin binary> <output folder>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/session.sh"
start_session 1280x800 fonts "$@"
# A runtime folder of this run's own: the speech service started for it listens there.
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/vextorin-orca-runtime.XXXXXX)
export HOME=$out/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
rm -rf "$HOME" && mkdir -p "$HOME"
export GTK_USE_PORTAL=0 NO_AT_BRIDGE=0

# The speech service of this run alone, its voice played to ALSA's null device (a virtual X server
# has no sound card, and speaking to a missing one blocks the reader until it gives up).
speechd=$out/speechd
rm -rf "$speechd" && mkdir -p "$speechd/log"
ln -s /etc/speech-dispatcher/modules "$speechd/modules"
cat > "$speechd/speechd.conf" <<CONF
LogLevel 3
LogDir "$speechd/log"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
CONF
socket=$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock
mkdir -p "$(dirname "$socket")"
export SPEECHD_ADDRESS=unix_socket:$socket

start_accessibility_bus
speech-dispatcher --run-single --timeout 0 --config-dir "$speechd" --communication-method unix_socket \
  --socket-path "$socket" >"$speechd/log/stdout.txt" 2>&1 &
speaker=$!
trap 'kill $bus $speaker 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
for _ in $(seq 100); do [[ -S $socket ]] && break; sleep 0.05; done
"$here/../ui/with_window_manager.sh" /usr/bin/python3 "$here/orca_test.py" "$binary" "$out"
