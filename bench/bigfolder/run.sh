#!/usr/bin/env bash
# A folder of N camera JPEGs opened in the browser (twbench browse, offscreen, empty thumbnail
# database) for N = 1,000, 10,000 and 100,000 (or the counts given): time to the first full
# screen of thumbnails, time to the last thumbnail, peak resident memory.
# Goals: peak RSS <= 250 MB at 10,000 and <= 300 MB at 100,000; first full screen <= 2 s.
# The folders hold hard links of six generated photos (8-14 MP), so they take little disk.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench bigfolder}"
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(1000 10000 100000)
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$BIN/twbench" photos "$dir/src" 6 >/dev/null
for n in "${counts[@]}"; do
  mkdir "$dir/f$n"
  srcs=("$dir"/src/*.jpg)
  for ((i = 0; i < n; i++)); do
    ln "${srcs[i % ${#srcs[@]}]}" "$(printf '%s/f%s/DSC_%06d.jpg' "$dir" "$n" "$i")"
  done
  echo "N = $n"
  "$BIN/twbench" browse "$dir/f$n"
  rm -rf "$dir/f$n"
done
