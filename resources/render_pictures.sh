#!/usr/bin/env bash
# Renders the pictures in resources/pictures from their sources in resources/src. The rendered
# files are kept in git, so building needs none of this; run it after changing a source.
# Needs: librsvg2-bin (rsvg-convert), imagemagick (convert), fonts-comic-neue.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$here/src
out=$here/pictures
mkdir -p "$out"
rsvg-convert -w 480 -h 270 "$src/loading.svg" -o "$out/loading.png"
rsvg-convert -w 256 -h 256 "$src/Mavu_logo.svg" -o "$out/Mavu_logo.png"
rsvg-convert -w 96 -h 96 "$src/microphone.svg" -o "$out/microphone.png"
# The icon holds the sizes that title bars, task bars and notification areas ask for.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
files=()
for s in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$s" -h "$s" "$src/Mavu_logo.svg" -o "$tmp/$s.png"
  files+=("$tmp/$s.png")
done
convert "${files[@]}" "$out/Mavu_logo.ico"
# PNG chunks that carry the render time would make every run a change.
for f in "$out"/*.png; do convert "$f" -define png:exclude-chunks=date,time "$f"; done
ls -l "$out"
