#!/usr/bin/env bash
# The engine figures side by side, from the benchmark build (run through `scripts/bench engine`):
#   JPEG      ReadJpegStream into a TPxBitmap against a plain libjpeg-turbo loop, scales 1 to 8,
#             on a 4032 x 3024 JPEG;
#   resample  6000 x 4000 to 1920 wide in memory, every core against one thread;
#   pipeline  twbench resample (full decode, then resample) and twbench fit (reduced decode, then
#             resample) against vips on a 6000 x 4500 JPEG, as processes.
# Each figure is the median of RUNS runs (default 7). The test JPEGs are made once with
# ImageMagick into build/bench/engine-data.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench engine}"
RUNS="${RUNS:-7}"
DATA="$BIN/../engine-data"
mkdir -p "$DATA"
HERE="$(cd "$(dirname "$0")" && pwd)"

make_jpeg() { # name width height
  [ -s "$DATA/$1" ] && return
  echo "engine: making $1 ($2 x $3)" >&2
  /usr/bin/convert -seed 42 -size "$2x$3" plasma:fractal -attenuate 0.4 +noise Gaussian \
    -quality 92 -sampling-factor 2x2 "$DATA/$1.tmp.jpg"
  mv "$DATA/$1.tmp.jpg" "$DATA/$1"
}
make_jpeg camera.jpg 4032 3024
make_jpeg big.jpg 6000 4500

echo "machine: $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$BIN/tw_bench_engine" --jpeg="$DATA/camera.jpg" --benchmark_repetitions="$RUNS" \
  --benchmark_report_aggregates_only=true --benchmark_out="$DATA/engine.json" \
  --benchmark_out_format=json >/dev/null

OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
hyperfine --style none --warmup 1 --runs "$RUNS" --export-json "$DATA/pipeline.json" \
  -n twbench-resample "$BIN/twbench resample $DATA/big.jpg 1920 -1 lanczos3 $OUT/a.pam" \
  -n vips-resize "vips resize $DATA/big.jpg $OUT/b.v 0.32 --kernel lanczos3" \
  -n twbench-fit "$BIN/twbench fit $DATA/big.jpg 1920 -1 lanczos3 $OUT/c.pam" \
  -n vips-thumbnail "vips thumbnail $DATA/big.jpg $OUT/d.v 1920" >/dev/null 2>&1

echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$HERE/summary.py" "$DATA/engine.json" "$DATA/pipeline.json"
