#!/usr/bin/env bash
# Load speed of the BMP, PNM, Targa and JPEG 2000 readers against ImageMagick and OpenJPEG's
# own decoder: whole-process wall time, best of 5. Run through scripts/bench formats.
#   photo.bmp, photo.ppm, photo.tga: 6000 x 4000, 24 bits (Targa run-length encoded)
#   photo.jp2 (lossless) and photo-r20.jp2 (rate 20): 4000 x 3000 by opj_compress
# Targets: twbench load / convert X ppm:/dev/null <= 0.8 for BMP, PNM and TGA;
# twbench load / opj_decompress -threads N <= 1.1 for JPEG 2000 (N: the threads our reader asks).
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench formats}"
WORK="${TW_BENCH_WORK:-$BIN/../formats-data}"
mkdir -p "$WORK"
cd "$WORK"
TW="$BIN/twbench"
THREADS="$(nproc)"

if [ ! -f photo-r20.jp2 ]; then
  "$TW" convert generated photo.bmp
  "$TW" convert generated photo.ppm
  "$TW" convert generated photo.tga
  pamcut -left 0 -top 0 -width 4000 -height 3000 photo.ppm > photo4k.ppm
  opj_compress -i photo4k.ppm -o photo.jp2 > /dev/null
  opj_compress -r 20 -i photo4k.ppm -o photo-r20.jp2 > /dev/null
fi

# Best wall time of 5 runs of a command, in milliseconds.
best() {
  local best=0 t0 t1 ms
  for _ in 1 2 3 4 5; do
    t0=$(date +%s%N)
    "$@" > /dev/null 2>&1
    t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000000 ))
    if [ "$best" -eq 0 ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

# ImageMagick must decode in memory: a disk cache would measure the disk.
before=$(ls /tmp | grep -c '^magick-' || true)
printf '%-16s %10s %10s %7s %7s\n' file ours_ms theirs_ms ratio target
for f in photo.bmp photo.ppm photo.tga; do
  ours=$(best "$TW" load "$f")
  theirs=$(best /usr/bin/convert "$f" ppm:/dev/null)
  printf '%-16s %10d %10d %7.2f %7s\n' "$f" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')" 0.8
done
for f in photo.jp2 photo-r20.jp2; do
  ours=$(best "$TW" load "$f")
  theirs=$(best opj_decompress -i "$f" -o "$WORK/out.ppm" -threads "$THREADS")
  printf '%-16s %10d %10d %7.2f %7s\n' "$f" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')" 1.1
done
after=$(ls /tmp | grep -c '^magick-' || true)
[ "$after" -le "$before" ] && echo "ImageMagick kept no disk cache" || echo "ImageMagick left $((after - before)) cache files in /tmp"
/usr/bin/convert -list resource | grep -Ei 'memory|disk|map' || true
