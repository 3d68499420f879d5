#!/usr/bin/env bash
# Decodes generated test suites with twbench and with a reference decoder and counts the files
# whose pixels match. Run through scripts/bench conformance (or with TW_BENCH_BIN pointing at
# any build's bin folder). Suites, made here from Debian's tools and a few hand-built files:
#   bmp  ImageMagick's BMP layouts and hand-built ones in the style of bmpsuite (palettes, bit
#        fields, 16- and 32-bit masks, RLE, top-down)          reference: ImageMagick
#   tga  ImageMagick's Targa files and hand-built origins       reference: netpbm tgatoppm / ImageMagick
#   tiff libtiff-tools' compressions and layouts (tiffcp), ImageMagick's photometrics, alpha,
#        deep grey, Lab, damaged fax, orientations, per-sample SampleFormat, a Group 4 page with
#        Group 3 options, pre-6.0 LZW; BigTIFF and float samples (refused)
#                                                               reference: ImageMagick (in sRGB,
#                                                               turned as the Orientation tag says)
#   gif  ImageMagick's GIFs, one lacking its block terminator    reference: ImageMagick
#   psd  ImageMagick's Photoshop files, CMYK and Lab with alpha  reference: ImageMagick
#   pnm  netpbm's PBM, PGM and PPM                              reference: ImageMagick
#   jp2  OpenJPEG's encoder                                     reference: opj_decompress
# A file matches when the sizes agree and every channel is within the tolerance (2; 3 where
# JPEG data is converted); files the reference cannot decode are left out.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench conformance}"
WORK="${TW_BENCH_WORK:-$(mktemp -d)}"
SUITES="${*:-bmp tga tiff gif psd pnm jp2}"
TW="$BIN/twbench"
IM=/usr/bin/convert
mkdir -p "$WORK"
cd "$WORK"
q() { "$@" > /dev/null 2>&1 || true; } # for commands that write files themselves

# Sources: a colourful picture, its alpha twin and a grey one.
"$IM" -size 61x37 plasma:fractal -seed 7 -depth 8 src.ppm
"$IM" src.ppm \( -size 61x37 gradient: \) -alpha off -compose copy_opacity -composite -depth 8 alpha.png
"$IM" src.ppm -colorspace gray -depth 8 grey.pgm

gen_bmp() {
  mkdir -p bmp
  q "$IM" src.ppm -monochrome bmp3:bmp/mono.bmp
  q "$IM" src.ppm -colors 16 -type Palette -compress none bmp3:bmp/pal4.bmp
  q "$IM" src.ppm -colors 16 -type Palette -compress RLE bmp3:bmp/rle4.bmp
  q "$IM" src.ppm -colors 200 -type Palette -compress none bmp3:bmp/pal8.bmp
  q "$IM" src.ppm -colors 60 -type Palette -compress RLE bmp3:bmp/rle8.bmp
  q "$IM" src.ppm -define bmp:subtype=RGB565 bmp:bmp/rgb565.bmp
  q "$IM" src.ppm -define bmp:subtype=RGB555 bmp:bmp/rgb555.bmp
  q "$IM" src.ppm -define bmp:subtype=ARGB4444 bmp:bmp/argb4444.bmp
  q "$IM" alpha.png -define bmp:subtype=ARGB1555 bmp:bmp/argb1555.bmp
  q "$IM" src.ppm bmp3:bmp/rgb24.bmp
  q "$IM" src.ppm bmp2:bmp/os2.bmp
  q "$IM" alpha.png bmp:bmp/rgba32.bmp
  q "$IM" src.ppm -flip -define bmp:top-down=true bmp3:bmp/topdown.bmp
  python3 - <<'EOF'
import struct
W, H = 29, 13
def pix(x, y): return ((x * 255) // (W - 1), (y * 255) // (H - 1), ((x // 3 + y // 2) % 2) * 200)
def rows(bits, f, topdown=False):
    out = b''
    ys = range(H) if topdown else range(H - 1, -1, -1)
    for y in ys:
        r = b''
        if bits == 1:
            acc = n = 0
            for x in range(W):
                acc = acc << 1 | f(*pix(x, y)); n += 1
                if n == 8 or x == W - 1:
                    r += bytes([(acc << (8 - n)) & 255]); acc = n = 0
        else:
            for x in range(W):
                v = f(*pix(x, y))
                r += struct.pack('<H' if bits == 16 else '<I', v) if bits in (16, 32) else bytes([v])
        r += b'\0' * ((4 - len(r) % 4) % 4)
        out += r
    return out
def bmp(name, bits, comp, extra, used, data, hsize=40, topdown=False, masks4=None):
    head = struct.pack('<IiiHHIIiiII', hsize, W, -H if topdown else H, 1, bits, comp, len(data), 2835, 2835, used, 0)
    if hsize == 108:
        head += b''.join(struct.pack('<I', m) for m in masks4) + b'BGRs' + b'\0' * 48
    off = 14 + len(head) + len(extra)
    open('bmp/' + name, 'wb').write(b'BM' + struct.pack('<IHHI', off + len(data), 0, 0, off) + head + extra + data)
le = lambda *v: b''.join(struct.pack('<I', x) for x in v)
bmp('mono-colours.bmp', 1, 0, le(0xC01020, 0x10E040), 2, rows(1, lambda r, g, b: int(r > 127)))
bmp('mono-inverted.bmp', 1, 0, le(0xFFFFFF, 0), 2, rows(1, lambda r, g, b: int(g > 127)))
bmp('pal8-grey-used.bmp', 8, 0, le(*[i * 0x010101 for i in range(100)]), 100, rows(8, lambda r, g, b: r * 99 // 255))
bmp('fields565-palette.bmp', 16, 3, le(0xF800, 0x7E0, 0x1F) + le(0xC01020, 0x10E040, 0x808080), 3,
    rows(16, lambda r, g, b: (r >> 3) << 11 | (g >> 2) << 5 | b >> 3))
bmp('fields555.bmp', 16, 3, le(0x7C00, 0x3E0, 0x1F), 0, rows(16, lambda r, g, b: (r >> 3) << 10 | (g >> 3) << 5 | b >> 3))
bmp('rgb555-white.bmp', 16, 0, b'', 0, rows(16, lambda r, g, b: 0x7FFF if r > 127 else (g >> 3) << 5))
bmp('fields32-bgr.bmp', 32, 3, le(0xFF0000, 0xFF00, 0xFF), 0, rows(32, lambda r, g, b: r << 16 | g << 8 | b | 0x5A000000))
bmp('fields32-rgb.bmp', 32, 3, le(0xFF, 0xFF00, 0xFF0000), 0, rows(32, lambda r, g, b: b << 16 | g << 8 | r | 0x33000000))
bmp('fields32-101010.bmp', 32, 3, le(0x3FF00000, 0xFFC00, 0x3FF), 0, rows(32, lambda r, g, b: (r << 2) << 20 | (g << 2) << 10 | b << 2))
bmp('fields32-v4-alpha.bmp', 32, 3, b'', 0, rows(32, lambda r, g, b: (r // 2 + 64) << 24 | r << 16 | g << 8 | b), 108,
    masks4=(0xFF0000, 0xFF00, 0xFF, 0xFF000000))
bmp('rgb24-topdown.bmp', 24, 0, b'', 0, b''.join(
    b''.join(bytes([b, g, r]) for r, g, b in (pix(x, y) for x in range(W))) + b'\0' * ((4 - W * 3 % 4) % 4) for y in range(H)), topdown=True)
EOF
}

gen_tga() {
  mkdir -p tga
  q "$IM" src.ppm -compress RLE tga/rle24.tga
  q "$IM" src.ppm -compress none tga/raw24.tga
  q "$IM" alpha.png tga/rgba32.tga
  q "$IM" src.ppm -colors 100 -type Palette tga/map8.tga
  q "$IM" src.ppm -type Grayscale -compress RLE tga/grey-rle.tga
  q "$IM" src.ppm -type Grayscale -compress none tga/grey.tga
  q "$IM" src.ppm -flip -orient TopLeft tga/topleft.tga
  ppmtotga -rgb src.ppm > tga/netpbm-rgb.tga 2> /dev/null || true
  ppmtotga -rgb -norle src.ppm > tga/netpbm-raw.tga 2> /dev/null || true
  ppmtotga -mono grey.pgm > tga/netpbm-grey.tga 2> /dev/null || true
  ppmtotga -cmap src.ppm > tga/netpbm-cmap.tga 2> /dev/null || true
}

gen_tiff() {
  mkdir -p tiff
  "$IM" src.ppm -compress none tiff/base.tif
  "$IM" alpha.png -compress none tiff/base-alpha.tif
  "$IM" src.ppm -colorspace cmyk -compress none tiff/base-cmyk.tif
  "$IM" grey.pgm -compress none tiff/base-grey.tif
  "$IM" src.ppm -monochrome -compress none tiff/base-mono.tif
  for c in none lzw lzw:2 zip zip:2 packbits jpeg; do
    n=${c//:/-}
    q tiffcp -c "$c" tiff/base.tif tiff/rgb-$n.tif
    q tiffcp -c "$c" tiff/base-grey.tif tiff/grey-$n.tif
    q tiffcp -c "$c" tiff/base-cmyk.tif tiff/cmyk-$n.tif
    [ "$c" = jpeg ] || q tiffcp -c "$c" tiff/base-alpha.tif tiff/rgba-$n.tif
  done
  q tiffcp -c jpeg -r 16 tiff/base.tif tiff/rgb-jpeg-strips.tif
  q tiffcp -c lzw -t -w 16 -l 16 tiff/base.tif tiff/rgb-tiled.tif
  q tiffcp -c jpeg -t -w 16 -l 16 tiff/base.tif tiff/rgb-jpeg-tiled.tif
  q tiffcp -p separate tiff/base.tif tiff/rgb-planar.tif
  for c in g3 g3:2d g4 packbits lzw; do q tiffcp -c "$c" tiff/base-mono.tif "tiff/mono-${c//:/-}.tif"; done
  q "$IM" src.ppm -colors 60 -type Palette -compress lzw tiff/palette.tif
  q "$IM" src.ppm -depth 16 -compress zip tiff/rgb16-zip.tif
  q "$IM" grey.pgm -depth 16 -compress lzw tiff/grey16.tif
  q "$IM" grey.pgm alpha.png -compose copy_opacity -composite -colorspace gray -depth 16 -compress zip tiff/greyalpha16-zip.tif
  q "$IM" grey.pgm -depth 12 -compress none tiff/grey12.tif
  q "$IM" alpha.png -define tiff:alpha=associated -compress none tiff/rgba-associated.tif
  q "$IM" src.ppm -colorspace Lab -compress none tiff/lab.tif
  # Tags the readers must follow: Orientation, SampleFormat once per sample (out of line).
  for o in 2 3 5 6 8; do cp tiff/base.tif "tiff/orient$o.tif"; q tiffset -s 274 "$o" "tiff/orient$o.tif"; done
  if [ -f tiff/rgb16-zip.tif ]; then
    cp tiff/rgb16-zip.tif tiff/rgb16-sampleformat.tif; q tiffset -s 339 3 1 1 1 tiff/rgb16-sampleformat.tif
  fi
  # Files the readers refuse with a reason: BigTIFF, floating-point samples.
  "$IM" src.ppm -monochrome -depth 1 -compress none mono1.tif
  q tiffcp -c g4 mono1.tif mono1-g4.tif
  q tiffcp -8 tiff/base.tif tiff/bigtiff.tif
  q "$IM" src.ppm -define quantum:format=floating-point -depth 32 -compress none tiff/float32.tif
  python3 - <<'EOF'
import struct
def with_tag(d, tag, typ, val):
    # The first IFD copied to the end of the file with one more entry (value inline).
    off = struct.unpack('<I', d[4:8])[0]
    n = struct.unpack('<H', d[off:off + 2])[0]
    ents = [d[off + 2 + 12 * i: off + 14 + 12 * i] for i in range(n)]
    ents = [e for e in ents if struct.unpack('<H', e[:2])[0] != tag]
    ents.append(struct.pack('<HHII', tag, typ, 1, val))
    ents.sort(key=lambda e: struct.unpack('<H', e[:2])[0])
    d = bytearray(d) + (b'\0' if len(d) % 2 else b'')
    at = len(d)
    d += struct.pack('<H', len(ents)) + b''.join(ents) + struct.pack('<I', 0)
    d[4:8] = struct.pack('<I', at)
    return bytes(d)
# A Group 4 page that also carries a Group 3 options tag with the fill-bit flag.
try:
    d = open('mono1-g4.tif', 'rb').read()
    if d[:2] == b'II':
        open('tiff/mono-g4-t4options.tif', 'wb').write(with_tag(d, 292, 4, 4))
except OSError:
    pass
# Pre-6.0 LZW (codes least significant bit first, widths growing at 512, 1024 and 2048) of the
# grey picture, in one strip.
def lzw_compat(data):
    out, acc, nacc = bytearray(), 0, 0
    def put(code, width):
        nonlocal acc, nacc
        acc |= code << nacc; nacc += width
        while nacc >= 8:
            out.append(acc & 255); acc >>= 8; nacc -= 8
    table, free, width = {}, 258, 9
    put(256, width)
    w = b''
    for c in data:
        wc = w + bytes([c])
        if len(wc) == 1 or wc in table:
            w = wc; continue
        put(table[w] if len(w) > 1 else w[0], width)
        if free < 4094:
            table[wc] = free; free += 1
            if free > (1 << width) and width < 12: width += 1
        else:
            put(256, width); table, free, width = {}, 258, 9
        w = bytes([c])
    if w: put(table[w] if len(w) > 1 else w[0], width)
    put(257, width)
    if nacc: out.append(acc & 255)
    return bytes(out)
p = open('grey.pgm', 'rb').read().split(b'\n', 3)
w, h = map(int, p[1].split()); pix = p[3][:w * h]
strip = lzw_compat(pix)
pad = len(strip) & 1
ents = [(256, 4, w), (257, 4, h), (258, 3, 8), (259, 3, 5), (262, 3, 1), (273, 4, 8), (277, 3, 1), (278, 4, h), (279, 4, len(strip))]
body = b''.join(struct.pack('<HHII', t, ty, 1, v) for t, ty, v in ents)
f = b'II' + struct.pack('<HI', 42, 8 + len(strip) + pad) + strip + b'\0' * pad + struct.pack('<H', len(ents)) + body + struct.pack('<I', 0)
open('tiff/grey-lzw-oldstyle.tif', 'wb').write(f)
EOF
  # A damaged Group 3 page: three bytes a third into the strip.
  if [ -f tiff/mono-g3.tif ]; then
    python3 - <<'EOF'
d = bytearray(open('tiff/mono-g3.tif', 'rb').read())
at = 8 + (len(d) - 8) // 6
d[at:at + 3] = b'\x00\x3f\xff'
open('tiff/mono-g3-damaged.tif', 'wb').write(d)
EOF
  fi
}

gen_gif() {
  mkdir -p gif
  q "$IM" src.ppm gif/rgb.gif
  q "$IM" src.ppm -interlace GIF gif/interlaced.gif
  q "$IM" src.ppm -colors 4 gif/four.gif
  q "$IM" grey.pgm gif/grey.gif
  q "$IM" src.ppm -monochrome gif/mono.gif
  q "$IM" alpha.png -channel A -threshold 50% gif/transparent.gif
  if [ -f gif/rgb.gif ]; then
    python3 - <<'EOF'
d = open('gif/rgb.gif', 'rb').read()
assert d.endswith(b'\x00\x3b')
open('gif/no-terminator.gif', 'wb').write(d[:-2] + b'\x3b')
EOF
  fi
}

gen_psd() {
  mkdir -p psd
  q "$IM" src.ppm psd/rgb.psd
  q "$IM" alpha.png psd/rgba.psd
  q "$IM" grey.pgm psd/grey.psd
  q "$IM" src.ppm -colorspace cmyk psd/cmyk.psd
  q "$IM" src.ppm -depth 16 psd/rgb16.psd
  q "$IM" src.ppm -colors 40 -type Palette psd/indexed.psd
  q "$IM" src.ppm -compress none psd/raw.psd
  q "$IM" alpha.png -colorspace cmyk psd/cmyk-alpha.psd
  q "$IM" alpha.png -colorspace Lab psd/lab-alpha.psd
}

gen_pnm() {
  mkdir -p pnm
  cp src.ppm pnm/raw.ppm; cp grey.pgm pnm/raw.pgm
  pnmtoplainpnm src.ppm > pnm/plain.ppm 2> /dev/null || true
  pnmtoplainpnm grey.pgm > pnm/plain.pgm 2> /dev/null || true
  pgmtopbm grey.pgm > pnm/raw.pbm 2> /dev/null || true
  pnmtoplainpnm pnm/raw.pbm > pnm/plain.pbm 2> /dev/null || true
  pamdepth 65535 src.ppm > pnm/deep.ppm 2> /dev/null || true
}

gen_jp2() {
  mkdir -p jp2
  q opj_compress -i src.ppm -o jp2/lossless.jp2
  q opj_compress -i src.ppm -o jp2/lossy.j2k -r 20
  q opj_compress -i grey.pgm -o jp2/grey.jp2
}

# Compares two PAM/PNM files: prints "match" or the reason.
cat > compare.py <<'EOF'
import sys
def load(path):
    d = open(path, 'rb').read()
    toks, pos = [], 0
    def tok():
        nonlocal pos
        while True:
            while d[pos:pos + 1].isspace(): pos += 1
            if d[pos:pos + 1] == b'#':
                while d[pos:pos + 1] not in (b'\n', b''): pos += 1
                continue
            break
        s = pos
        while pos < len(d) and not d[pos:pos + 1].isspace(): pos += 1
        return d[s:pos]
    m = tok()
    if m == b'P7':
        h = {}
        while True:
            t = tok()
            if t == b'ENDHDR': break
            h[t] = tok()
        w, hh, depth, mx = int(h[b'WIDTH']), int(h[b'HEIGHT']), int(h[b'DEPTH']), int(h[b'MAXVAL'])
    else:
        w, hh = int(tok()), int(tok())
        mx = 1 if m == b'P4' else int(tok())
        depth = 3 if m == b'P6' else 1
    pos += 1
    b = 2 if mx > 255 else 1
    px = []
    if m == b'P4':
        rb = (w + 7) // 8
        for y in range(hh):
            for x in range(w):
                v = 0 if d[pos + y * rb + x // 8] >> (7 - x % 8) & 1 else 255
                px.append((v, v, v, 255))
        return w, hh, px
    n = w * hh * depth
    vals = [int.from_bytes(d[pos + i * b:pos + i * b + b], 'big') * 255 // mx for i in range(n)]
    for i in range(w * hh):
        s = vals[i * depth:(i + 1) * depth]
        if depth <= 2: px.append((s[0], s[0], s[0], s[1] if depth == 2 else 255))
        else: px.append((s[0], s[1], s[2], s[3] if depth == 4 else 255))
    return w, hh, px
a, b, tol = load(sys.argv[1]), load(sys.argv[2]), int(sys.argv[3])
if a[:2] != b[:2]:
    print('size %dx%d vs %dx%d' % (a[0], a[1], b[0], b[1])); sys.exit()
bad = 0
for p, r in zip(a[2], b[2]):
    if p[3] == 0 and r[3] == 0: continue
    if max(abs(p[c] - r[c]) for c in range(4)) > tol: bad += 1
print('match' if bad == 0 else '%d pixels differ' % bad)
EOF

reference() { # file out.pnm
  case "$1" in
    *.jp2|*.j2k) opj_decompress -i "$1" -o "$2.pnm" > /dev/null 2>&1 && mv "$2.pnm" "$2" ;;
    *.tga) "$IM" "$1" -auto-orient -depth 8 "pam:$2" 2> /dev/null ;;
    *.tif) "$IM" "$1[0]" -auto-orient -colorspace sRGB -depth 8 "pam:$2" 2> /dev/null ;;
    *) "$IM" "$1[0]" -colorspace sRGB -depth 8 "pam:$2" 2> /dev/null ;;
  esac
}

for s in $SUITES; do
  "gen_$s"
  total=0; matched=0
  for f in "$s"/*; do
    case "$f" in *.ours.pam|*.ref.pam) continue ;; esac
    reference "$f" "$f.ref.pam" || continue
    [ -s "$f.ref.pam" ] || continue
    total=$((total + 1))
    tol=2
    case "$f" in *jpeg*|*lab*|*cmyk*|*.jp2|*.j2k) tol=3 ;; esac
    if "$TW" decode "$f" "$f.ours.pam" > /dev/null 2>&1; then
      verdict=$(python3 compare.py "$f.ours.pam" "$f.ref.pam" "$tol")
    else
      verdict="not decoded"
    fi
    [ "$verdict" = match ] && matched=$((matched + 1))
    printf '  %-32s %s\n' "$f" "$verdict"
  done
  printf '%-5s %d of %d files match the reference\n' "$s" "$matched" "$total"
done
