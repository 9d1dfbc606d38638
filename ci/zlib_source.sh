#!/usr/bin/env bash
# zlib_source.sh DEST: zlib's sources (with contrib/minizip) from the zlib
# source package of this very suite, into DEST unless they are there. A
# deb-src line is added beside the binary one (same archive, same suites),
# so that an update keeps every binary list as it was. For the builds that
# have no minizip (Windows) or no zlib at all (WebAssembly).
set -euo pipefail
dest=$1
[ -f "$dest/contrib/minizip/unzip.c" ] && exit 0
echo "== fetching zlib's source package =="
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
if ! apt-get source --print-uris zlib >/dev/null 2>&1; then
  sources=/etc/apt/sources.list.d/debian.sources
  awk 'BEGIN { RS = ""; ORS = "\n\n" } NR == 1 { sub(/Types: deb/, "Types: deb-src"); print }' \
    "$sources" | $sudo_cmd tee /etc/apt/sources.list.d/notavo-deb-src.sources >/dev/null
  $sudo_cmd apt-get update -qq
fi
fetch=$(mktemp -d)
(cd "$fetch" && apt-get source -qq zlib)
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$fetch"/zlib-*/ "$dest"
rm -rf "$fetch"
