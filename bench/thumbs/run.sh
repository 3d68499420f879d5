#!/usr/bin/env bash
# The thumbnail cache beside vipsthumbnail: 100 photo-like JPEGs of 8-14 MP (some turned by
# EXIF), every thumbnail made into a fresh database by twbench thumbs (cold) and then read back
# (warm), timed with hyperfine beside eight vipsthumbnail -s 256 running in parallel over the
# same files. Prints both wall times, their ratio and the cores each used ((user + system) / wall).
# Targets: cold at most 0.3 x the eight vipsthumbnail; warm at most 50 ms for the 100 files.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench thumbs}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/photos" "$dir/vips"
"$BIN/twbench" photos "$dir/photos" 100
cat /proc/cpuinfo | grep -c ^processor | sed 's/^/cores: /'
echo "load before: $(uptime)"
per=$(( (100 + 7) / 8 ))
hyperfine --warmup 1 --runs 5 --export-markdown "$dir/thumbs.md" --export-json "$dir/thumbs.json" \
  -n cold "$BIN/twbench thumbs $dir/photos $dir/RERovida.db >/dev/null" \
  -n "8 x vipsthumbnail" "ls $dir/photos/*.jpg | xargs -P 8 -n $per vipsthumbnail -s 256 -o $dir/vips/%s.jpg"
echo "load after:  $(uptime)"
cat "$dir/thumbs.md"
jq -r '.results as $r
  | ($r[] | "\(.command): \(.mean * 1000 | round) ms wall, cores used \((.user + .system) / .mean * 100 | round / 100)"),
    "cold / 8 x vipsthumbnail: \($r[0].mean / $r[1].mean * 100 | round / 100) (goal <= 0.3)"' "$dir/thumbs.json"
# twbench's own split: the making (cold, with its cores used) and the read-back (warm).
for i in 1 2 3; do "$BIN/twbench" thumbs "$dir/photos" "$dir/RERovida.db"; done
