#!/usr/bin/env bash
# Twenty photo-like 4000 x 3000 JPEGs (quality 90, from twbench's generated image) into one PDF
# by twbench (DCT pages at quality 90) beside ImageMagick's convert, timed by hyperfine.
# Debian's ImageMagick policy forbids the PDF coder and caps resources; convert runs in a private
# mount namespace with a copy of the policy lacking those lines (the system file is untouched).
# Run through scripts/bench pdf (TW_BENCH_BIN points at the benchmark build).
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench pdf}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

"$BIN/twbench" resample generated 4000 3000 fastlinear photo.pam 2>/dev/null
for i in $(seq -w 1 20); do
  convert photo.pam -quality 90 "p$i.jpg" 2>/dev/null || {
    # Vary each page a little so no two are alike.
    "$BIN/twbench" convert -set JPEG_QUALITY=90 photo.pam "p$i.jpg"
  }
  convert "p$i.jpg" -rotate "$((10#$i % 2 * 180))" -quality 90 "p$i.jpg"
done

POLICY=/etc/ImageMagick-6/policy.xml
grep -v -E 'pattern="PDF"|name="(memory|map|disk|area|width|height)"' "$POLICY" > policy.xml

cat > im.sh <<IM
#!/usr/bin/env bash
mount --bind "$WORK/policy.xml" "$POLICY"
exec convert "$WORK"/p*.jpg -quality 90 "$WORK/im.pdf"
IM
chmod +x im.sh

hyperfine --warmup 1 --runs 5 \
  -n twbench "\"$BIN/twbench\" convert -set PDF_COMPRESSION=4 -set JPEG_QUALITY=90 $(echo p*.jpg) out.pdf 2>/dev/null" \
  -n imagemagick "unshare --mount ./im.sh"

echo "twbench pages: $(pdfinfo out.pdf | awk '/^Pages:/ {print $2}')"
echo "ImageMagick pages: $(pdfinfo im.pdf | awk '/^Pages:/ {print $2}')"
