#!/usr/bin/env bash
# Windows, checked from Linux: cross-builds notavo.exe with mingw-w64 (with
# zlib from Debian's mingw-w64 package and minizip built from Debian's own
# zlib source package, which it fetches), runs
# the unit and end-to-end tests under Wine (headless, in a Wine prefix of its
# own that is removed afterwards), then transposes the example score with
# notavo.exe and with the Linux build and compares the two byte for byte.
# Installs the packages it needs when they are missing. Any failure fails it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64)
command -v wine >/dev/null || need+=(wine wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
[ -f /usr/x86_64-w64-mingw32/include/zlib.h ] || need+=(libz-mingw-w64-dev)
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "== installing: ${need[*]} =="
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}"
fi

work=$(mktemp -d)
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# One Wine server for the whole run, so that each test starts in a moment,
# and a new prefix whose background processes (started here, away from the
# test runner's pipes) stay up with it.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot --init >/dev/null 2>&1

# minizip's sources, from the zlib source package of this very suite.
ci/zlib_source.sh build-windows/zlib-source
minizip=build-windows/zlib-source/contrib/minizip

echo "== cross-building notavo.exe =="
cmake --preset windows -DNOTAVO_MINIZIP_SOURCE="$root/$minizip"
cmake --build --preset windows -j2

echo "== unit and end-to-end tests under Wine =="
ctest --preset windows

echo "== the example score on Windows and on Linux =="
[ -x build/notavo ] || { cmake -S . -B build && cmake --build build -j2; }
mkdir "$work/windows" "$work/linux"
cp examples/ode_to_joy.musicxml "$work/windows/"
cp examples/ode_to_joy.musicxml "$work/linux/"
(cd "$work/windows" && wine "$root/build-windows/notavo.exe" -key 3 ode_to_joy.musicxml >console)
(cd "$work/linux" && "$root/build/notavo" -key 3 ode_to_joy.musicxml >console)
cmp "$work/windows/ode_to_joy(3).musicxml" "$work/linux/ode_to_joy(3).musicxml"
# The Windows console writes CR LF where Linux writes LF.
cmp <(tr -d '\r' <"$work/windows/console") "$work/linux/console"
echo "notavo.exe and notavo wrote the same score and the same trace"
