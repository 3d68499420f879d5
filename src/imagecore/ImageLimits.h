#pragma once
// The one cap on what a declared image size may ask for, and the check every reader makes on a
// header before it allocates. A small file never costs gigabytes: a size is refused when its
// pixels pass MaxImagePixels, or when the bytes that remain could never hold its data even at
// the format's best compression.

#include <cstdint>

// Largest image, in pixels, any reader or the viewer builds (16384 x 16384).
constexpr int64_t MaxImagePixels = int64_t(16384) * 16384;

// True when width x height is positive and within MaxImagePixels.
constexpr bool ImageSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= MaxImagePixels && height <= MaxImagePixels &&
         width * height <= MaxImagePixels;
}

// True when `remaining` bytes could hold a width x height image whose best compression needs at
// least one byte per `pixelsPerByte` pixels (a ratio the format's reader names: 1 for
// uncompressed data, the run length of the densest run-length code, and so on). Truncated files
// whose data covers part of the image still pass when the reader allows it through
// `minimumFraction` (the share of the image the remaining bytes must cover, 1 = all).
constexpr bool DeclaredSizeFits(int64_t width, int64_t height, int64_t remaining,
                                double pixelsPerByte, double minimumFraction = 1.0) {
  if (!ImageSizeAllowed(width, height) || remaining < 0 || pixelsPerByte <= 0)
    return false;
  const double needed = double(width) * double(height) / pixelsPerByte * minimumFraction;
  return double(remaining) >= needed;
}
