#!/usr/bin/env bash
# Installing and packaging, checked the way a new user would: install into a
# prefix and read the manual page; build the Debian package, unpack it into a
# temporary folder (the machine is not changed) and transpose the example
# score with the unpacked tool, comparing with the build's own output.
# Expects the build in build/ (the README's test command makes it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== cmake --install into a prefix =="
cmake --install build --prefix "$work/prefix"
test -x "$work/prefix/bin/notavo"
if command -v man >/dev/null; then
  man -l "$work/prefix/share/man/man1/notavo.1" 2>/dev/null | grep -q "notavo - transpose MusicXML scores"
else
  echo "(man is not installed here: the manual page is not rendered)"
fi
test -f "$work/prefix/share/doc/notavo/README.md"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
grep -q "\"notavo $version\"" "$work/prefix/share/man/man1/notavo.1"

echo "== the Debian package =="
(cd build && cpack -G DEB)
deb="build/notavo_${version}_amd64.deb"
dpkg-deb --info "$deb" >/dev/null
dpkg-deb -x "$deb" "$work/deb"
test -f "$work/deb/usr/share/man/man1/notavo.1"
test -f "$work/deb/usr/share/doc/notavo/README.md"

mkdir "$work/packaged" "$work/built"
cp examples/ode_to_joy.musicxml "$work/packaged/"
cp examples/ode_to_joy.musicxml "$work/built/"
(cd "$work/packaged" && "$work/deb/usr/bin/notavo" -key 3 ode_to_joy.musicxml >console)
(cd "$work/built" && "$root/build/notavo" -key 3 ode_to_joy.musicxml >console)
cmp "$work/packaged/ode_to_joy(3).musicxml" "$work/built/ode_to_joy(3).musicxml"
cmp "$work/packaged/console" "$work/built/console"
echo "$deb installs a notavo that transposes the example as the build does"
