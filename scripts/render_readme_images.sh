#!/usr/bin/env bash
# Renders the README's pictures of the example score: as written, moved up a
# minor third in plain mode, and moved up a minor third with -full. Needs
# notavo built into build/ and Debian's musescore3 and xvfb (run once; the
# pictures are committed, so readers need neither).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
for tool in mscore3 xvfb-run; do
  command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install musescore3 xvfb)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/ode_to_joy.musicxml" "$work/ode.musicxml"
(cd "$work" && "$root/build/notavo" -key 3 ode.musicxml >/dev/null &&
  mv "ode(3).musicxml" plain.musicxml &&
  "$root/build/notavo" -full -key 3 ode.musicxml >/dev/null && mv "ode(3).musicxml" full.musicxml)
render() {  # SCORE PICTURE
  # One page; trimmed to the music with a margin of 10 pixels.
  xvfb-run -a mscore3 -T 10 -r 110 -o "$work/page.png" "$1" >/dev/null 2>&1
  mv "$work"/page*.png "$2"
}
render "$work/ode.musicxml" "$root/doc/images/ode_to_joy.png"
render "$work/plain.musicxml" "$root/doc/images/ode_to_joy_plain_up_3.png"
render "$work/full.musicxml" "$root/doc/images/ode_to_joy_full_up_3.png"
echo "rendered into doc/images"
