#!/usr/bin/env bash
# Rotation and the Gaussian blur beside libvips, whole processes on the same 6000 x 4500
# photo-like JPEG (a twbench photo enlarged by vips, made once into build/bench/rotateblur-data):
#   twbench rotate IN OUT.pam 10 2 (bicubic) and 10 0 (shear)  beside  vips rotate IN OUT.v 10
#   twbench blur IN OUT.pam 5                                   beside  vips gaussblur IN OUT.v 5
# Each comparison runs in one hyperfine call (RUNS runs, default 5, interleaved by hyperfine's
# order) so both tools see the same load; the ratios are ours / vips (target: at most 1.0). Peak
# memory of each of ours from /usr/bin/time -v.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench rotateblur}"
RUNS="${RUNS:-5}"
DATA="$BIN/../rotateblur-data"
mkdir -p "$DATA"
if [ ! -s "$DATA/big.jpg" ]; then
  echo "rotateblur: making big.jpg (6000 x 4500)" >&2
  rm -rf "$DATA/photos"
  "$BIN/twbench" photos "$DATA/photos" 2 >/dev/null
  vips resize "$DATA/photos/photo001.jpg" "$DATA/big.tmp.jpg[Q=90]" 1.5
  mv "$DATA/big.tmp.jpg" "$DATA/big.jpg"
  rm -rf "$DATA/photos"
fi
IN="$DATA/big.jpg"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT

echo "machine: $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
compare() { # name ours-command vips-command
  hyperfine --style none --warmup 1 --runs "$RUNS" --export-json "$OUT/$1.json" \
    -n ours "$2" -n vips "$3" >/dev/null 2>&1
  python3 - "$OUT/$1.json" "$1" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
o, v = r["ours"], r["vips"]
print(f"{sys.argv[2]:<16} ours {o['median']:6.2f} s (min {o['min']:.2f})  vips {v['median']:6.2f} s"
      f" (min {v['min']:.2f})  ratio {o['median'] / v['median']:.2f}")
PY
}
compare "rotate-bicubic" "$BIN/twbench rotate $IN $OUT/a.pam 10 2" "vips rotate $IN $OUT/b.v 10"
compare "rotate-shear" "$BIN/twbench rotate $IN $OUT/a.pam 10 0" "vips rotate $IN $OUT/b.v 10"
compare "blur" "$BIN/twbench blur $IN $OUT/a.pam 5" "vips gaussblur $IN $OUT/b.v 5"
for job in "rotate 10 2" "rotate 10 0" "blur 5"; do
  set -- $job
  /usr/bin/time -f '%M' -o "$OUT/peak" "$BIN/twbench" "$1" "$IN" "$OUT/a.pam" "${@:2}" >/dev/null 2>&1
  echo "peak memory: twbench $job: $(($(tail -n1 "$OUT/peak") / 1024)) MB"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
