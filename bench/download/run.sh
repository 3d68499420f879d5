#!/usr/bin/env bash
# The memory-card download beside cp: 200 camera-like JPEGs of about 3 MB (EXIF dates over three
# days, not timed), then hyperfine (warm cache, a fresh destination on the same file system for
# every run): twbench download SRC DST (the download core as its dialog runs it: EXIF dates,
# "$Y-$M-$D_####", "Year \ Date", verified copies) and cp SRC/* DST/, and twbench on an empty
# card for its start-up alone. Target: twbench download at most 1.2 x cp.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench download}"
N="${1:-200}"
dir="$(mktemp -d "${TW_BENCH_TMP:-$PWD}/dlbench.XXXXXX")"
trap 'rm -rf "$dir"' EXIT
echo "file system: $(stat -f -c %T "$dir") ($(df -P "$dir" | awk 'NR==2 {print $1}')), cores: $(nproc)"

mkdir -p "$dir/src/DCIM/100TEST" "$dir/empty"
# One noisy 2048 x 1536 JPEG of about 3 MB, then copies with their own EXIF dates.
convert -size 2048x1536 xc:gray +noise Random -quality 97 "$dir/seed.jpg"
for i in $(seq 1 "$N"); do
  day=$(( (i - 1) * 3 / N + 1 ))
  f="$dir/src/DCIM/100TEST/IMG_$(printf %04d "$i").JPG"
  cp "$dir/seed.jpg" "$f"
  exiftool -q -overwrite_original "-DateTimeOriginal=2009:05:0$day 12:$(printf %02d $((i % 60))):00" "$f"
done
du -sh "$dir/src"

hyperfine --warmup 1 --runs "${RUNS:-10}" --export-json "$dir/times.json" \
  --prepare "rm -rf '$dir/dst' && mkdir '$dir/dst'" \
  -n "twbench download" "'$BIN/twbench' download '$dir/src/DCIM/100TEST' '$dir/dst'" \
  -n "cp" "cp '$dir/src/DCIM/100TEST/'* '$dir/dst/'" \
  -n "twbench start-up" "'$BIN/twbench' download '$dir/empty' '$dir/dst'"
python3 - "$dir/times.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
tw, cp = r["twbench download"], r["cp"]
print(f"twbench download / cp: {tw['median'] / cp['median']:.2f} x by medians "
      f"({tw['median'] * 1000:.0f} ms / {cp['median'] * 1000:.0f} ms), "
      f"{tw['mean'] / cp['mean']:.2f} x by means; target <= 1.2 x")
up = r["twbench start-up"]["median"]
print(f"of which twbench's start-up (an empty card) {up * 1000:.0f} ms; "
      f"the download alone {(tw['median'] - up) / cp['median']:.2f} x cp")
PY
