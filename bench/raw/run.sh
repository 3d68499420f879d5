#!/usr/bin/env bash
# The embedded preview of a 24 MP DNG (6000 x 4000, full-size quality-90 JPEG preview): twbench
# through the RAW plug-in, decoded at full scale, beside LibRaw's own extraction plus djpeg.
# Run through scripts/bench raw. Target: ours / theirs <= 1.3.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench raw}"
WORK="${TW_BENCH_WORK:-$BIN/../raw-data}"
mkdir -p "$WORK"
cd "$WORK"
[ -f x.dng ] || "$BIN/tw_bench_makedng" x.dng
hyperfine --warmup 3 --runs 20 --export-json raw.json \
  -n ours "$BIN/twbench raw x.dng /dev/null preview" \
  -n theirs "simple_dcraw -e x.dng && djpeg -outfile /dev/null x.dng.thumb.jpg"
python3 - <<'PY'
import json
r = {x["command"]: x["median"] for x in json.load(open("raw.json"))["results"]}
print("ratio ours/theirs: %.2f (target <= 1.3)" % (r["ours"] / r["theirs"]))
PY
