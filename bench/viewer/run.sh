#!/usr/bin/env bash
# The viewer beside djpeg on a 4000 x 3000 photo-like camera JPEG (quality 90, 4:2:0): djpeg at
# half scale and at full size (best of 5, hyperfine, warm cache), then twbench show (best of 5
# rounds inside one process). Targets: first frame at most 1.5 x djpeg -scale 1/2; final
# full-quality frame at most 1.3 x djpeg; next image after its preload at most 30 ms.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench viewer}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$BIN/twbench" camera "$dir/camera.jpg"
hyperfine --warmup 2 --runs 5 --export-json "$dir/djpeg.json" \
  "djpeg -scale 1/2 -outfile /dev/null $dir/camera.jpg" "djpeg -outfile /dev/null $dir/camera.jpg" >/dev/null
python3 - "$dir/djpeg.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(f'{r["command"].split(" /")[0]}: best {min(r["times"]) * 1000:.1f} ms')
PY
"$BIN/twbench" show "$dir/camera.jpg"
