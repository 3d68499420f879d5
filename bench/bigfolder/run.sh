#!/usr/bin/env bash
# A folder of N camera JPEGs opened in the browser (twbench browse, offscreen, empty thumbnail
# database) for N = 10,000 and 100,000 (or the counts given): time to the first full screen of
# thumbnails, time to the last thumbnail, peak resident memory, the machine's load around each
# run; then the time to the last thumbnail of each count beside the one before it.
# Goals: the last thumbnail grows linearly (10 times the files take at most 11 times as long);
# peak RSS <= 250 MB at 10,000 and <= 300 MB at 100,000; first full screen <= 2 s.
# The folders hold hard links of six generated photos (8-14 MP), so they take little disk.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench bigfolder}"
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(10000 100000)
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$BIN/twbench" photos "$dir/src" 6 >/dev/null
declare -A last
for n in "${counts[@]}"; do
  mkdir "$dir/f$n"
  # One process makes the links: a fork per file takes longer than the browse on a busy machine.
  python3 - "$dir" "$n" <<'PY'
import glob, os, sys
d, n = sys.argv[1], int(sys.argv[2])
srcs = sorted(glob.glob(d + "/src/*.jpg"))
for i in range(n):
    os.link(srcs[i % len(srcs)], "%s/f%d/DSC_%06d.jpg" % (d, n, i))
PY
  echo "N = $n"
  echo "load before: $(uptime)"
  out="$("$BIN/twbench" browse "$dir/f$n")"
  echo "$out"
  echo "load after:  $(uptime)"
  last[$n]="$(sed -n 's/.*last thumbnail \([0-9]*\) ms.*/\1/p' <<<"$out" | tail -1)"
  rm -rf "$dir/f$n"
done
echo "time to the last thumbnail:"
prev=""
for n in "${counts[@]}"; do
  line="  $n files: ${last[$n]:-?} ms"
  if [ -n "$prev" ] && [ -n "${last[$n]:-}" ] && [ -n "${last[$prev]:-}" ] && [ "${last[$prev]}" -gt 0 ]; then
    line+="$(awk -v a="${last[$prev]}" -v b="${last[$n]}" -v na="$prev" -v nb="$n" \
      'BEGIN { printf ", %.2f x the time of %d files for %.0f x the files", b / a, na, nb / na }')"
  fi
  echo "$line"
  prev="$n"
done
