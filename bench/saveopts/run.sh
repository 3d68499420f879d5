#!/usr/bin/env bash
# The save-options dialog's preview beside cjpeg: the benchmarks' 4000 x 3000 photo-like image,
# also written as PPM; twbench saveopts re-encodes it as the dialog does (4:2:0, optimised
# Huffman) at Q 40 and 90 and decodes the "After". Best of five, warm, against
# cjpeg -quality Q -sample 2x2 -optimize -dct int (the encode) and cjpeg | djpeg (the update).
# Target: the re-encode at most 1.2 x cjpeg.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench saveopts}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$BIN/twbench" saveopts photo 75 "$dir/in.ppm"
echo "cores: $(grep -c ^processor /proc/cpuinfo)"
for Q in 40 90; do
  ours="$("$BIN/twbench" saveopts "$dir/in.ppm" "$Q")"
  echo "$ours"
  hyperfine --warmup 1 --runs 5 --export-json "$dir/q$Q.json" \
    "cjpeg -quality $Q -sample 2x2 -optimize -dct int -outfile /dev/null $dir/in.ppm" \
    "cjpeg -quality $Q -sample 2x2 -optimize -dct int $dir/in.ppm | djpeg > /dev/null" >/dev/null
  python3 - "$dir/q$Q.json" "$Q" "$ours" <<'PY'
import json, re, sys
r = json.load(open(sys.argv[1]))["results"]
enc, upd = min(r[0]["times"]) * 1000, min(r[1]["times"]) * 1000
m = re.search(r"encode ([0-9.]+) ms, update ([0-9.]+) ms", sys.argv[3])
ours_enc, ours_upd = float(m.group(1)), float(m.group(2))
print("cjpeg Q%s: encode %.1f ms, encode+decode %.1f ms (best of 5)" % (sys.argv[2], enc, upd))
print("Q%s: re-encode %.2f x cjpeg (target <= 1.2: %s), update %.2f x cjpeg | djpeg"
      % (sys.argv[2], ours_enc / enc, "met" if ours_enc <= 1.2 * enc else "not met", ours_upd / upd))
PY
done
