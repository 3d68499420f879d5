#!/usr/bin/env bash
# TIFF decoding speed, run through scripts/bench: a 6000 x 4000 RGB photo (twbench's generated
# image) compressed by tiffcp with LZW and with Deflate, both with the horizontal predictor; for
# each, our decode (twbench decode, its load time) beside tiffcp -c none of the same file,
# median of 5 runs each. Target: ours <= 1.3 x tiffcp.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench tiff}"
RUNS="${RUNS:-5}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

"$BIN/twbench" convert generated "$WORK/photo.tif" 2>/dev/null
tiffcp -c lzw:2 "$WORK/photo.tif" "$WORK/lzw.tif"
tiffcp -c zip:2 "$WORK/photo.tif" "$WORK/zip.tif"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

ours() { # load time in ms
  "$BIN/twbench" decode "$1" "$WORK/out.pam" 2>&1 >/dev/null | awk '/^load:/ {print $2}'
}
theirs() { # wall time of tiffcp -c none in ms
  local s e
  s=$(date +%s%N)
  tiffcp -c none "$1" "$WORK/none.tif"
  e=$(date +%s%N)
  awk -v s="$s" -v e="$e" 'BEGIN {printf "%.3f\n", (e - s) / 1000000}'
}

status=0
for kind in lzw zip; do
  f="$WORK/$kind.tif"
  o=$(for i in $(seq "$RUNS"); do ours "$f"; done | median)
  t=$(for i in $(seq "$RUNS"); do theirs "$f"; done | median)
  ratio=$(awk -v o="$o" -v t="$t" 'BEGIN {printf "%.3f", o / t}')
  met=$(awk -v r="$ratio" 'BEGIN {print (r <= 1.3) ? 1 : 0}')
  printf '%-4s  ours %9.1f ms   tiffcp %9.1f ms   ratio %5s  %s\n' "$kind" "$o" "$t" "$ratio" \
    "$([ "$met" = 1 ] && echo met || echo MISSED)"
  [ "$met" = 1 ] || status=1
done
exit $status
