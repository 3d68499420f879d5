#pragma once
// Multi-page TIFF files written by the program's own writer, for the tests that read them.

#include <functional>

#include <QString>

#include <gtest/gtest.h>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"

namespace twtest {

// Writes Pages pages of W x H (24 bits) to File, Paint drawing each page before it is written.
inline void WriteTiffPages(const QString &File, int W, int H, int Pages,
                           const std::function<void(TPxBitmap &, int Page)> &Paint) {
  TPxBitmap B(W, H, pxRGB24);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  for (int Page = 0; Page < Pages; ++Page) {
    Paint(B, Page);
    IO.IOParams()->TIFF_IMAGEINDEX = Page;
    if (Page == 0)
      IO.SaveToFileTIFF(File);
    else
      ASSERT_EQ(IO.InsertToFileTIFF(File), Page + 1);
    ASSERT_FALSE(IO.AbortFlag());
  }
}

} // namespace twtest
