#!/usr/bin/env bash
# The quick full-screen launch beside djpeg: a 6000 x 4000 generated JPEG shown by
# `tallowick big.jpg` with fresh settings (full-screen launch, fit, smoothing) on a 1280 x 1024
# screen, where the launch decodes it at quarter scale. twbench quicklaunch times spawn to first
# frame against djpeg -scale 1/2 plus a bare Qt window's start-up (medians of 15 interleaved warm
# rounds) and prints where the start-up's time goes. Target: first frame at most 1.5 x that
# baseline.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench quicklaunch}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$BIN/twbench" convert generated "$dir/big.jpg"
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN/twbench" quicklaunch "$dir/big.jpg"
  exit 0
fi
"$BIN/twbench" quicklaunch "$dir/big.jpg"
