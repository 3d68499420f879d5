#!/usr/bin/env bash
# Contact sheets: 200 photo-like JPEGs on 1275 x 1650 sheets of 4 x 5 cells (no caption, header,
# footer, frame or shadow, quality 90: 10 pages) by twbench contactsheet beside ImageMagick's
# montage (its JPEG pages) joined by img2pdf, warm, three runs each with hyperfine.
# Target: twbench at most 1.0 x montage plus img2pdf.
# Debian's ImageMagick policy caps memory and area below what 200 inputs need: montage runs in a
# private mount namespace with a copy of the policy lacking those lines (the system file is
# untouched), as the pdf benchmark does.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench contactsheet}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/photos" "$dir/im"
"$BIN/twbench" photos "$dir/photos" 200
echo "cores: $(nproc)"
POLICY=/etc/ImageMagick-6/policy.xml
grep -v -E 'name="(memory|map|disk|area|width|height)"' "$POLICY" > "$dir/policy.xml"
cat > "$dir/montage.sh" <<IM
#!/usr/bin/env bash
set -e
mount --bind "$dir/policy.xml" "$POLICY"
rm -f "$dir"/im/page-*.jpg
montage -define jpeg:size=546x616 -auto-orient "$dir"/photos/*.jpg -tile 4x5 -geometry 273x308+15+5 \
  -quality 90 "$dir/im/page-%02d.jpg"
img2pdf "$dir"/im/page-*.jpg -o "$dir/im.pdf"
IM
chmod +x "$dir/montage.sh"
hyperfine --warmup 1 --runs 3 \
  -n twbench "$BIN/twbench contactsheet $dir/photos $dir/tw.pdf 4 5" \
  -n montage+img2pdf "unshare --mount $dir/montage.sh"
echo "twbench pages: $(pdfinfo "$dir/tw.pdf" | awk '/^Pages:/ {print $2}')"
echo "montage pages: $(pdfinfo "$dir/im.pdf" | awk '/^Pages:/ {print $2}')"
