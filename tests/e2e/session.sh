# The set-up the end-to-end runners share; sourced by every run_*.sh beside it.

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

# Installs what KDE's passes need (script/packages-kwin) where it is missing, once, before the
# runner starts again inside the virtual X server.
install_kde_packages() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  [[ -n ${E2E_INSIDE:-} ]] || "$root/script/bootstrap" "$root/script/packages-kwin"
}

# The desktop passes' own runtime folder ($runtime, exported as XDG_RUNTIME_DIR) and configuration
# folder (XDG_CONFIG_HOME, where KDE's Breeze draws no shadows, so that a window's frame is what
# differs on the screen), and the accessibility bus; all ended and removed at exit.
start_desktop_runtime() {
  runtime=$(mktemp -d "${TMPDIR:-/tmp}/vextorin-e2e-$1.XXXXXX")
  chmod 700 "$runtime"
  export XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$runtime/config
  mkdir -p "$XDG_CONFIG_HOME"
  printf '[Common]\nShadowSize=ShadowNone\n' > "$XDG_CONFIG_HOME/breezerc"
  start_accessibility_bus
  trap 'kill $bus 2>/dev/null || true; rm -rf "$runtime"' EXIT
}
