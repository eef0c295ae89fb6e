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
