#!/usr/bin/env bash
# Checks the release files: the desktop entry and the AppStream metainfo validate, the Debian
# package built by cpack passes Debian's checker (lintian, pedantic) without an error or a warning,
# unpacks (into a scratch root) to a launchable application where the desktop looks for one, with
# its copyright file, changelog and manual page, and its binary is hardened.
# Usage: check_package.sh <build folder>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$1
id=org.vextorin.Vextorin

# The validator prints hints (such as two main categories) without failing: any output fails here.
validation=$(desktop-file-validate "$root/data/$id.desktop" 2>&1)
[[ -z $validation ]] || { echo "package: desktop-file-validate: $validation"; exit 1; }
appstreamcli validate --no-net "$root/data/$id.metainfo.xml"

rm -f "$build"/vextorin_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/vextorin_*.deb)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"

fail=0
expect() {
  if [[ ! -e $scratch/$1 ]]; then echo "package: missing /$1"; fail=1; fi
}
expect usr/bin/vextorin
expect usr/share/applications/$id.desktop
expect usr/share/metainfo/$id.metainfo.xml
expect usr/share/icons/hicolor/scalable/apps/$id.svg
for size in 16 32 48 64 128 256; do expect usr/share/icons/hicolor/${size}x$size/apps/$id.png; done
[[ -x $scratch/usr/bin/vextorin ]] || { echo "package: vextorin is not executable"; fail=1; }
desktop-file-validate "$scratch/usr/share/applications/$id.desktop"
grep -qx 'Exec=vextorin' "$scratch/usr/share/applications/$id.desktop" || { echo "package: Exec"; fail=1; }

expect usr/share/doc/vextorin/copyright
expect usr/share/doc/vextorin/changelog.gz
expect usr/share/man/man1/vextorin.1.gz
grep -q '^License: Apache-2.0' "$scratch/usr/share/doc/vextorin/copyright" ||
  { echo "package: the copyright file does not name the font's licence"; fail=1; }

# lintian prints one line a finding, "E: ", "W: ", "I: ", "P: " first; errors and warnings fail.
# (As root it adds a line of its own about that, which is not a finding.)
findings=$(lintian --pedantic --no-cfg "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[[ -n $findings ]] && echo "$findings" | sed 's/^/lintian: /'
if echo "$findings" | grep -q '^[EW]: '; then echo "package: lintian reports errors or warnings"; fail=1; fi

# The distribution's hardening, as hardening-check reads it off the packaged binary.
hardening=$(hardening-check "$scratch/usr/bin/vextorin" 2>&1 || true)
for feature in "Stack protected" "Fortify Source functions" "Read-only relocations" "Immediate binding" \
               "Stack clash protection" "Control flow integrity"; do
  echo "$hardening" | grep -q "^ $feature: yes" ||
    { echo "package: hardening-check: $(echo "$hardening" | grep "^ $feature" || echo "$feature: missing")"; fail=1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-wqy-microhei qt6-qpa-plugins libqt6widgets6 libc6; do
  [[ $depends == *"$needed"* ]] || { echo "package: Depends lacks $needed: $depends"; fail=1; }
done
# The packaged binary starts and runs from where the package puts it.
QT_QPA_PLATFORM=offscreen timeout 10 "$scratch/usr/bin/vextorin" -platform offscreen >/dev/null 2>&1 &
pid=$!
sleep 2
if kill -0 $pid 2>/dev/null; then kill $pid; else echo "package: vextorin did not keep running"; fail=1; fi

echo "package: $(basename "$deb"), $(dpkg-deb -c "$deb" | grep -vc '/$') files"
exit $fail
