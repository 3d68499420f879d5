# Sourced by the side-by-side scripts: exif_photos BIN DIR COUNT makes DIR/photos, COUNT
# photo-like JPEGs of 8-14 MP (twbench photos), each given an EXIF block (camera make and
# date) at quality 90.
exif_photos() {
  local bin="$1" dir="$2" count="$3"
  mkdir -p "$dir/raw" "$dir/photos"
  "$bin/twbench" photos "$dir/raw" "$count" >/dev/null
  for f in "$dir"/raw/*.jpg; do
    "$bin/twbench" convert -set JPEG_QUALITY=90 -set EXIF_HASEXIF=1 -set "EXIF_MAKE=Tallow Camera" \
      -set "EXIF_DATETIMEORIGINAL=2024:05:06 07:08:09" "$f" "$dir/photos/$(basename "$f")" >/dev/null
  done
  rm -rf "$dir/raw"
}
