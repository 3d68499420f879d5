#!/usr/bin/env bash
# "Design and Preview": one slider step (value, the slider timer, "After" painted) in an
# offscreen 1920 x 1080 window on a 6000 x 4000 photo, every value off neutral and Sepia on,
# beside twbench hsl at the "After" size. Target: a step at most 33 ms.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench adjuststep}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$BIN/twbench" saveopts photo 90 "$dir/small.ppm" >/dev/null
"$BIN/twbench" resample "$dir/small.ppm" 6000 4000 lanczos3 "$dir/photo.pam" >/dev/null
# Our reader takes PPM, not PAM: ImageMagick carries the pixels over.
convert "$dir/photo.pam" "$dir/photo.jpg"
out="$("$BIN/twbench" adjuststep "$dir/photo.jpg")"
echo "$out"
size="$(echo "$out" | sed -n 's/.*After \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"
read -r w h <<<"$size"
"$BIN/twbench" resample "$dir/photo.jpg" "$w" "$h" linear "$dir/after.pam" >/dev/null
convert "$dir/after.pam" "$dir/after.ppm"
"$BIN/twbench" hsl "$dir/after.ppm" "$dir/out.pam" 5 10 -5
