#!/usr/bin/env bash
# Runs a command with the accessibility bus on a session bus of its own, so that Qt's bridge to
# screen readers is active and hands the program's accessibility events on, as under a desktop.
# Usage: with_accessibility_bus.sh command... (inside an X server)
set -euo pipefail
if [[ -z ${WITH_ACCESSIBILITY_BUS:-} ]]; then
  export WITH_ACCESSIBILITY_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'kill $bus 2>/dev/null || true' EXIT
# The bus is ready once the launcher has registered its name on the session bus.
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.05
done
"$@"
