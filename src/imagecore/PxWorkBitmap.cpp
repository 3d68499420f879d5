/*
 * Holds one malloc block described by its size, depth and row length. Allocate frees the old block
 * before asking for a new one, so a failed or non-positive request leaves the object empty.
 */
#include "PxWorkBitmap.h"

#include <cstdlib>
#include <limits>

#include "imagecore/PxNumbers.h"
#include "platform/base/Exceptions.h"

TPxWorkBitmap::TPxWorkBitmap(int Width, int Height, int BitsPerPixel) {
  if (Width > 0 && Height > 0)
    Allocate(Width, Height, BitsPerPixel);
}

TPxWorkBitmap::~TPxWorkBitmap() {
  Free();
}

void TPxWorkBitmap::Allocate(int Width, int Height, int BitsPerPixel) {
  if (Width == FWidth && Height == FHeight && BitsPerPixel == FBitsPerPixel)
    return;
  Free();
  if (Width <= 0 || Height <= 0 || BitsPerPixel <= 0)
    return;
  const int64_t Len = CalcRowLen(Width, BitsPerPixel, 32);
  if (Len > std::numeric_limits<int32_t>::max())
    throw EOutOfMemory(QStringLiteral("Image too large: %1 x %2").arg(Width).arg(Height));
  FBits = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(Len * Height)));
  if (!FBits)
    OutOfMemoryError();
  // Set only once malloc has succeeded; after a throw above, the zeros from Free still match the
  // null block.
  FWidth = Width;
  FHeight = Height;
  FBitsPerPixel = BitsPerPixel;
  FRowLen = static_cast<int>(Len);
}

void TPxWorkBitmap::Free() {
  std::free(FBits);
  FBits = nullptr;
  FWidth = FHeight = FBitsPerPixel = FRowLen = 0;
}
