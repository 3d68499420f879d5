#pragma once
// The one cap on what a declared image size may ask for, and the check every reader makes on a
// header before it allocates. A small file never costs gigabytes: a size is refused when its
// pixels pass MaxImagePixels, or when the bytes that remain could never hold its data even at
// the format's best compression.
//
// How a reader uses it: once the header is read and before anything is allocated for the
// pixels (the bitmap, a mask, a row or tile buffer, a codec's frame buffers), it calls
// DeclaredSizeFits with the bytes from its position to the end of the data; a refused size ends
// the read with the abort flag set. A probe that reads only the parameters allocates nothing and
// still reports the declared size. Sizes whose area the format lets a file leave without coded
// data (a GIF screen around its frames, a run-length code that ends the bitmap early) are held
// to ImageSizeAllowed; the coded part is held to DeclaredSizeFits as any other.

#include <cstdint>

// Largest image, in pixels, any reader or the viewer builds (16384 x 16384).
constexpr int64_t MaxImagePixels = int64_t(16384) * 16384;

// The best compression of the codings several formats share: the most uncompressed bytes, or
// for JPEG the most 8 x 8 blocks, that one byte of coded data can stand for.
// Deflate (PNG, TIFF Deflate, PSD ZIP): a 258-byte match coded in two bits.
constexpr double DeflateBytesPerByte = 1032;
// LZW with 12-bit codes (GIF, TIFF): a 12-bit code stands for fewer than 4096 bytes (one per GIF pixel).
constexpr double LzwBytesPerByte = 4096 / 1.5;
// PackBits (TIFF, PSD, and the like run-length codes): a run of 128 bytes in two bytes.
constexpr double PackBitsBytesPerByte = 64;
// JPEG with Huffman codes: every block of every component costs at least its 1-bit DC code.
constexpr double JpegHuffmanBlocksPerByte = 8;
// JPEG with arithmetic codes: the adaptive coder can spend as little as 1/32768 bit on a block of
// one flat colour (a 16000 x 16000 grey frame fits in some 100 bytes), so its bound is a sane
// limit instead: a byte stands for at most 1024 blocks, thirty times what a white page with a
// line of text needs. A frame of one flat colour larger than that is refused.
constexpr double JpegArithmeticBlocksPerByte = 1024;

// True when width x height is positive and within MaxImagePixels.
constexpr bool ImageSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= MaxImagePixels && height <= MaxImagePixels &&
         width * height <= MaxImagePixels;
}

// True when the size is allowed and `remaining` bytes could hold its data at the format's best
// compression. `pixelsPerByte` is the most pixels one byte of coded data can stand for:
//   uncompressed          1 / bytes per pixel (a 24-bit RGB strip: 1/3)
//   byte-oriented codes   the coding's constant above / bytes per pixel (8-bit LZW: 2730.7)
//   PNG                   width x height x DeflateBytesPerByte / (height x (1 + row bytes))
//   JPEG                  output pixels x JpegHuffmanBlocksPerByte / blocks of all components
// `remaining` counts every byte after the header, so a genuine file cut short still loads the
// rows that are there unless almost nothing of it is left; `minimumFraction` lowers the share
// of the image the bytes must be able to hold (1 = all of it; the JPEG and PNM readers take an
// eighth, so a file cut short shows the rows it holds).
constexpr bool DeclaredSizeFits(int64_t width, int64_t height, int64_t remaining,
                                double pixelsPerByte, double minimumFraction = 1.0) {
  if (!ImageSizeAllowed(width, height) || remaining < 0 || pixelsPerByte <= 0)
    return false;
  const double needed = double(width) * double(height) / pixelsPerByte * minimumFraction;
  return double(remaining) >= needed;
}
