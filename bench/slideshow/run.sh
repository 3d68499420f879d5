#!/usr/bin/env bash
# The slideshow builder beside the batch converter: 100 photo-like JPEGs of 8-14 MP with an EXIF
# block, built by twbench slideshow into one program (fit into 1920 x 1920, JPEG quality 85,
# EXIF kept, the builder's defaults: thumbnails on), again without thumbnails, and converted by
# twbench batch fitting the same files into 1920 x 1920 at quality 85; warm, three runs each.
# Target: the slideshow build at most 1.0 x the batch's wall time.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench slideshow}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/../photos.sh"
exif_photos "$BIN" "$dir" 100
mkdir -p "$dir/batch"
echo "cores: $(nproc)"
hyperfine --warmup 1 --runs 3 --export-markdown "$dir/slideshow.md" \
  -n "slideshow" "$BIN/twbench slideshow $dir/photos $dir/show 1920 1920 >/dev/null" \
  -n "slideshow, no thumbnails" "$BIN/twbench slideshow $dir/photos $dir/show 1920 1920 nothumbs >/dev/null" \
  -n "batch" "rm -f $dir/batch/*.jpg; $BIN/twbench batch $dir/photos $dir/batch 1920 >/dev/null"
cat "$dir/slideshow.md"
"$BIN/twbench" slideshow "$dir/photos" "$dir/show" 1920 1920
"$BIN/twbench" batch "$dir/photos" "$dir/batch" 1920
