# Sourced by with_weston.sh and with_mutter.sh: runs a Wayland compositor on the socket
# "wayland-vextorin" of a private runtime folder, then a command as its client, and stops the
# compositor after it. The command sees WAYLAND_DISPLAY and XDG_RUNTIME_DIR and no DISPLAY.
# Usage: run_beside_compositor <name> <compositor command...> -- <command...>
run_beside_compositor() {
  local name=$1
  shift
  local compositor_command=()
  while [[ $1 != -- ]]; do
    compositor_command+=("$1")
    shift
  done
  shift
  local runtime socket=wayland-vextorin status=0
  runtime=$(mktemp -d "${TMPDIR:-/tmp}/vextorin-$name.XXXXXX")
  chmod 700 "$runtime"
  XDG_RUNTIME_DIR=$runtime "${compositor_command[@]}" >"$runtime/$name.log" 2>&1 &
  local compositor=$!
  # The compositor is ready once its socket exists.
  for _ in $(seq 200); do
    [[ -S $runtime/$socket ]] && break
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.05
  done
  if [[ -S $runtime/$socket ]]; then
    (
      export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket
      unset DISPLAY
      "$@"
    ) || status=$?
  else
    echo "$name did not start" >&2
    cat "$runtime/$name.log" >&2
    status=1
  fi
  kill "$compositor" 2>/dev/null || true
  wait "$compositor" 2>/dev/null || true
  rm -rf "$runtime"
  return $status
}
