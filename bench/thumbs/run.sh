#!/usr/bin/env bash
# The thumbnail cache beside vipsthumbnail: 100 photo-like JPEGs of 8-14 MP (some turned by
# EXIF), every thumbnail made into a fresh database by twbench thumbs (cold) and then read back
# (warm), timed with hyperfine beside vipsthumbnail -s 256 over the same files.
# Targets: cold at most 0.7 x vipsthumbnail's wall time; warm at most 50 ms for the 100 files.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench thumbs}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/photos" "$dir/vips"
"$BIN/twbench" photos "$dir/photos" 100
cat /proc/cpuinfo | grep -c ^processor | sed 's/^/cores: /'
hyperfine --warmup 1 --runs 5 --export-markdown "$dir/thumbs.md" \
  "$BIN/twbench thumbs $dir/photos $dir/RERovida.db >/dev/null" \
  "vipsthumbnail -s 256 -o $dir/vips/%s.jpg $dir/photos/*.jpg"
cat "$dir/thumbs.md"
# twbench's own split: the making (cold) and the read-back (warm).
for i in 1 2 3; do "$BIN/twbench" thumbs "$dir/photos" "$dir/RERovida.db"; done
