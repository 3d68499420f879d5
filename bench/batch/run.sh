#!/usr/bin/env bash
# The batch converter beside vipsthumbnail: 100 photo-like JPEGs of 8-14 MP, each given an EXIF
# block (camera make and date), converted by twbench batch (the convert page's walk and
# per-file conversion: fit into 1600 x 1600 with Lanczos3, JPEG quality 85 keeping EXIF) and by
# vipsthumbnail -s 1600 at Q=85, warm, three runs each with hyperfine.
# Target: twbench batch at most 1.0 x vipsthumbnail's wall time.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench batch}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/../photos.sh"
exif_photos "$BIN" "$dir" 100
mkdir -p "$dir/ours" "$dir/vips"
echo "cores: $(grep -c ^processor /proc/cpuinfo)"
hyperfine --warmup 1 --runs 3 --export-markdown "$dir/batch.md" \
  "rm -f $dir/ours/*.jpg; $BIN/twbench batch $dir/photos $dir/ours >/dev/null" \
  "rm -f $dir/vips/*.jpg; vipsthumbnail -s 1600 -o $dir/vips/%s.jpg[Q=85] $dir/photos/*.jpg"
cat "$dir/batch.md"
rm -f "$dir"/ours/*.jpg
"$BIN/twbench" batch "$dir/photos" "$dir/ours"
"$BIN/twbench" info "$(ls "$dir"/ours/*.jpg | head -1)" | grep -E '^(WIDTH|HEIGHT|EXIF_MAKE)=' || true
