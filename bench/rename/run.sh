#!/usr/bin/env bash
# The rename run beside its peers over the same renames in the same kind of folder: a fresh
# folder of 10,000 small files "DSC_00001.JPG"..., template "Image#####" (not timed), then, best
# of 5 each: twbench rename (the run window's walk, shown offscreen), the walk without the
# window (--engine), a C loop of rename(2) and a python3 loop of os.rename over the renames the
# run made. A shift-heavy case renumbers "Image00001"... listed in descending order.
# Target: twbench rename at most 2 x the C loop.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench rename}"
N="${1:-10000}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
echo "file system: $(stat -f -c %T "$dir") ($(df -P "$dir" | awk 'NR==2 {print $1}')), cores: $(nproc)"

# make PREFIX EXT: a fresh folder $dir/f of N files PREFIX00001EXT ..., each a few bytes.
make() {
  rm -rf "$dir/f"
  mkdir "$dir/f"
  python3 - "$dir/f" "$N" "$1" "$2" <<'PY'
import os, sys
d, n, prefix, ext = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
for i in range(1, n + 1):
    with open(os.path.join(d, "%s%05d%s" % (prefix, i, ext)), "wb") as f:
        f.write(b"%d" % i)
PY
}

ms() { sed -n 's/.* in \([0-9.]*\) ms.*/\1/p'; }
best() { sort -g | head -1; }

# case NAME PREFIX EXT ARGS: best of 5 for each runner.
case_() {
  local name="$1" prefix="$2" ext="$3"; shift 3
  local ours=() engine=() cloop=() py=()
  for i in 1 2 3 4 5; do
    make "$prefix" "$ext"; ours+=("$("$BIN/twbench" rename "$@" "$dir/f" 'Image#####' "$dir/pairs" | ms)")
    make "$prefix" "$ext"; engine+=("$("$BIN/twbench" rename --engine "$@" "$dir/f" 'Image#####' "$dir/pairs" | ms)")
    make "$prefix" "$ext"; cloop+=("$("$BIN/tw_rename_loop" "$dir/pairs" | ms)")
    make "$prefix" "$ext"
    py+=("$(python3 - "$dir/pairs" <<'PY'
import os, sys, time
pairs = [l.rstrip("\n").split("\t") for l in open(sys.argv[1], encoding="utf-8", errors="surrogateescape")]
t = time.perf_counter()
for a, b in pairs:
    os.rename(a, b)
print("python: %d renames in %.1f ms" % (len(pairs), (time.perf_counter() - t) * 1e3))
PY
    )")
  done
  local o e c p
  o=$(printf '%s\n' "${ours[@]}" | best); e=$(printf '%s\n' "${engine[@]}" | best)
  c=$(printf '%s\n' "${cloop[@]}" | best); p=$(printf '%s\n' "$(printf '%s\n' "${py[@]}" | ms)" | best)
  printf '%-28s %6d renames: twbench %8.1f ms  engine %8.1f ms  C loop %8.1f ms  python %8.1f ms  ratio %.2f x C (engine %.2f x C)\n' \
    "$name" "$(wc -l < "$dir/pairs")" "$o" "$e" "$c" "$p" "$(echo "$o / $c" | bc -l)" "$(echo "$e / $c" | bc -l)"
}

case_ "DSC_#####.JPG -> Image#####" DSC_ .JPG
case_ "Image##### descending" Image .jpg --desc
