#!/usr/bin/env bash
# The browser's folder scan beside ls -l: a folder of 10,000 JPEG names and a few subfolders,
# scanned and sorted by twbench scan as the browser does, timed with hyperfine (warm cache).
# Target: twbench scan at most 2 x ls -l. Then the paint benchmark (target: 16 ms a frame).
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench browser}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
for ((i = 1; i <= 10000; i++)); do printf '%*s' $((i % 7 + 1)) '' > "$dir/IMG_$i.jpg"; done
mkdir -p "$dir/2019" "$dir/2020" "$dir/Holiday" "$dir/misc"
hyperfine --warmup 3 --runs 20 --export-markdown "$dir/scan.md" \
  "$BIN/twbench scan $dir 0 >/dev/null 2>&1" "ls -l $dir >/dev/null"
cat "$dir/scan.md"
"$BIN/tw_bench_browser" --benchmark_min_time=2
