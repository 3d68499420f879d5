#pragma once
// Grey mask files for the frame-mask tests, written by the program's PNG writer.

#include <functional>

#include <QString>

#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"

namespace masktest {

// Grey(X, Y) gives each level of a W x H mask saved as File.
inline QString WriteMask(const QString &File, int W, int H, const std::function<uint8_t(int, int)> &Grey) {
  TPxBitmap M(W, H, px8Gray);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      M.SetPixel8(X, Y, Grey(X, Y));
  TImgIO IO;
  IO.SetAttachedPxBitmap(&M);
  IO.SaveToFile(File);
  IO.SetAttachedPxBitmap(nullptr);
  return File;
}

} // namespace masktest
