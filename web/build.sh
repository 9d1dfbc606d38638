#!/usr/bin/env bash
# Builds the page: notavo compiled to WebAssembly with Emscripten (Debian's
# emscripten, with zlib and minizip built from Debian's zlib source package)
# into web/dist/notavo.js, and Verovio (npm) beside it. Installs what a fresh
# machine lacks. Open web/index.html from the folder, or serve web/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

need=()
command -v em++ >/dev/null || need+=(emscripten)
[ -d /usr/share/nodejs/acorn ] || need+=(node-acorn)
command -v npm >/dev/null || need+=(npm)
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}"
fi
export NODE_PATH=/usr/share/nodejs

# zlib's sources, for zlib and minizip, as the Windows build fetches them.
zlib=build-web/zlib-source
ci/zlib_source.sh "$zlib"

emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DNOTAVO_TESTS=OFF \
  -DNOTAVO_STATIC=OFF -DNOTAVO_ZLIB_SOURCE="$root/$zlib" \
  -DNOTAVO_MINIZIP_SOURCE="$root/$zlib/contrib/minizip" >/dev/null
cmake --build build-web -j2 --target notavo_web
(cd web && npm install --no-audit --no-fund --loglevel=error)
mkdir -p web/dist
cp build-web/notavo.js web/dist/notavo.js
cp web/node_modules/verovio/dist/verovio-toolkit-wasm.js web/dist/
echo "built: web/index.html (open it, or serve web/)"
