#!/usr/bin/env bash
# The declared-size rule on arithmetic-coded JPEG: a 32 x 32 picture coded by cjpeg -arithmetic
# whose frame header is changed to declare 16000 x 16000 (some 500 bytes) is loaded by
# twbench load under /usr/bin/time -v; it must be refused before anything large is allocated.
# Target: at most 0.1 s and 50 MB. Beside it the 32 x 32 original (twbench's own start-up and
# a load of next to nothing), a genuine arithmetic-coded 6000 x 4000 photo, which must load, and
# the same photo Huffman-coded. Run through scripts/bench hostilejpeg.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench hostilejpeg}"
DATA="$BIN/../hostilejpeg-data"
mkdir -p "$DATA"
cd "$DATA"
if [ ! -s hostile.jpg ] || [ ! -s tiny-arith.jpg ]; then
  python3 - <<'PY'
import struct
w = h = 32
with open("small.ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (w, h))
    f.write(bytes((x * 8 + y) % 256 for y in range(h) for x in range(w) for _ in range(3)))
PY
  cjpeg -arithmetic -outfile tiny-arith.jpg small.ppm
  python3 - <<'PY'
import struct
data = bytearray(open("tiny-arith.jpg", "rb").read())
p = 2
while p + 9 <= len(data):
    m = data[p + 1]
    if 0xC0 <= m <= 0xCF and m not in (0xC4, 0xC8, 0xCC):
        data[p + 5:p + 9] = struct.pack(">HH", 16000, 16000)
        break
    p += 2 + struct.unpack(">H", data[p + 2:p + 4])[0]
open("hostile.jpg", "wb").write(data)
PY
  "$BIN/twbench" convert generated photo.ppm
  cjpeg -arithmetic -quality 90 -outfile photo-arith.jpg photo.ppm
  cjpeg -quality 90 -outfile photo.jpg photo.ppm
  rm -f small.ppm photo.ppm
fi
echo "machine: $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for f in tiny-arith.jpg hostile.jpg photo-arith.jpg photo.jpg; do
  for run in 1 2 3; do
    set +e
    /usr/bin/time -v -o time.txt "$BIN/twbench" load "$f" >out.txt 2>&1
    rc=$?
    set -e
    wall="$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt)"
    rss="$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)"
    echo "$f ($(stat -c %s "$f") bytes) run $run: exit $rc, wall $wall, peak $((rss / 1024)) MB: $(tail -n1 out.txt)"
  done
done
rm -f time.txt out.txt
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
