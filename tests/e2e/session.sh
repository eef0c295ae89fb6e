# The set-up the end-to-end runners share; sourced by run_e2e.sh, run_e2e_wayland.sh and run_orca.sh.

# Runs the calling script again, once, inside a virtual X server with a screen of the given size
# ("1280x800") and a session bus of its own.
run_inside_session() {
  local screen=$1
  shift
  if [[ -z ${E2E_INSIDE:-} ]]; then
    export E2E_INSIDE=1
    exec xvfb-run -a -s "-screen 0 ${screen}x24" dbus-run-session -- "$0" "$@"
  fi
}

# Pins fontconfig to the two families the window maps its design fonts to, so that every run and
# its screenshots look the same: writes the configuration to <file>, its cache in <cache folder>.
pin_fonts() {
  local file=$1 cache=$2
  cat > "$file" <<XML
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/wqy</dir>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <cachedir>$cache</cachedir>
</fontconfig>
XML
  export FONTCONFIG_FILE=$file
}

# The runners' common start, called with a screen size, a name for the font configuration and the
# runner's own arguments (<vextorin binary> <output folder>): sets $binary and $out, makes the
# folder, runs the script again inside the virtual X server, pins the fonts under the folder and
# takes the C.UTF-8 locale.
start_session() {
  local screen=$1 fonts=$2
  shift 2
  binary=$1
  out=$2
  mkdir -p "$out"
  run_inside_session "$screen" "$@"
  pin_fonts "$out/$fonts.conf" "$out/fontcache${fonts#fonts}"
  export LC_ALL=C.UTF-8
}

# Starts the accessibility bus on the session bus, leaving its process id in $bus.
start_accessibility_bus() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  bus=$!
}
