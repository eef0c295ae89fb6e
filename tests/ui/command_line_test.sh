#!/usr/bin/env bash
# The program's command line from outside, with no display: --version and --help answer, a window
# with nowhere to show says so in one line and exits 1, and another platform still opens it.
# Usage: command_line_test.sh <vextorin>
set -uo pipefail
program=$1
fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
runtime=$scratch/runtime
mkdir -m 700 "$runtime"

# Runs the program with no display in its environment; extra NAME=value words come first.
run() {
  timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" \
      LC_ALL=C.UTF-8 "$@" >"$scratch/out" 2>"$scratch/err"
}
check() {  # description, expected status, actual status
  if [[ $2 != "$3" ]]; then
    echo "FAIL: $1: exit status $3, expected $2"; echo "stdout:"; cat "$scratch/out"
    echo "stderr:"; cat "$scratch/err"; fail=1
  fi
}

for option in --version -v; do
  run "$program" "$option"; check "$option" 0 $?
  [[ $(cat "$scratch/out") == "Vextorin 1.21" ]] || { echo "FAIL: $option printed: $(cat "$scratch/out")"; fail=1; }
done

run "$program" --help; check --help 0 $?
[[ ! -s $scratch/err ]] || { echo "FAIL: --help wrote to standard error:"; cat "$scratch/err"; fail=1; }
for wanted in --help --version --platform --reverse; do
  grep -q -- "$wanted" "$scratch/out" || { echo "FAIL: --help does not list $wanted"; cat "$scratch/out"; fail=1; }
done

line="vextorin: no X11 or Wayland display: set DISPLAY or WAYLAND_DISPLAY"
for platform in "" xcb wayland "wayland;xcb"; do
  run QT_QPA_PLATFORM="$platform" "$program"; check "no display, QT_QPA_PLATFORM='$platform'" 1 $?
  [[ $(cat "$scratch/err") == "$line" && ! -s $scratch/out ]] ||
    { echo "FAIL: no display ('$platform') printed:"; cat "$scratch/err" "$scratch/out"; fail=1; }
done

# A display that is set but cannot be opened: the same line, and status 1 rather than Qt's abort.
run DISPLAY=:97 "$program"; check "unreachable DISPLAY" 1 $?
[[ $(tail -n 1 "$scratch/err") == "$line" ]] || { echo "FAIL: unreachable DISPLAY printed:"; cat "$scratch/err"; fail=1; }

# A platform without a display server opens the window: it is still running after two seconds.
for arguments in "-platform offscreen" "-platform xcb;offscreen"; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" \
      "$program" $arguments >/dev/null 2>&1 &
  pid=$!
  sleep 2
  if kill -0 $pid 2>/dev/null; then kill $pid; wait $pid 2>/dev/null
  else echo "FAIL: $arguments: the window did not stay open"; fail=1; fi
done

exit $fail
