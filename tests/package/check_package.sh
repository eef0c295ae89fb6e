#!/usr/bin/env bash
# Checks the release files: the desktop entry and the AppStream metainfo validate, and the Debian
# package built by cpack unpacks (into a scratch root) to a launchable application where the
# desktop looks for one. Usage: check_package.sh <build folder>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$1
id=org.vextorin.Vextorin

desktop-file-validate "$root/data/$id.desktop"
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
