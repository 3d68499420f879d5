/*
 * Keeps 1-bit or 24-bit pixels in a QImage and lets a canvas paint on that same image.
 * AllocateBits builds the image, its cached sizes and the bitmap header together, and Allocate and
 * Assign both go through it. The canvas is created on first request and holds a pointer to the
 * image.
 */
#include "PxDibbitmap.h"

#include <cstring>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/base/Exceptions.h"

TPxDibbitmap::TPxDibbitmap() = default;

TPxDibbitmap::~TPxDibbitmap() {
  FreeBits();
}

uint8_t *TPxDibbitmap::GetScanline(int Row) {
  if (FCanvas)
    FCanvas->EndPaint();
  return FImage.scanLine(Row);
}

TPxPixelFormatId TPxDibbitmap::GetPixelFormat() {
  return FBitCount == 1 ? px1Bit : FBitCount == 24 ? pxRGB24 : pxNoFormat;
}

void TPxDibbitmap::Allocate(int Width, int Height, TPxPixelFormatId PixelFormat) {
  if (PixelFormat == px1Bit)
    AllocateBits(Width, Height, 1);
  else if (PixelFormat == pxRGB24)
    AllocateBits(Width, Height, 24);
}

void TPxDibbitmap::Assign(TPxBaseBitmap *Source) {
  auto *Src = dynamic_cast<TPxDibbitmap *>(Source);
  if (!Src || Src == this)
    return;
  // AllocateBits would ignore a zero size and keep the old pixels, so an empty source is handled
  // here.
  if (Src->FWidth <= 0 || Src->FHeight <= 0) {
    FreeBits();
    return;
  }
  AllocateBits(Src->FWidth, Src->FHeight, Src->FBitCount);
  if (Src->FCanvas)
    Src->FCanvas->EndPaint();
  // Both images now share size and format, so their row strides match and one copy moves all rows.
  std::memcpy(FImage.bits(), Src->FImage.constBits(), static_cast<size_t>(FImage.sizeInBytes()));
}

void TPxDibbitmap::AllocateBits(int Width, int Height, int BitCount) {
  if (Width <= 0 || Height <= 0 || (BitCount != 1 && BitCount != 24))
    return;
  // The old image goes first, so a failed allocation leaves this object empty.
  FreeBits();
  QImage Img(Width, Height, BitCount == 1 ? QImage::Format_Mono : QImage::Format_BGR888);
  if (Img.isNull())
    OutOfMemoryError();
  if (BitCount == 1)
    Img.setColorTable(MonoColorTable());
  Img.fill(0);
  FImage = std::move(Img);
  FWidth = Width;
  FHeight = Height;
  FBitCount = BitCount;
  // QImage pads rows to 4 bytes: 10 pixels of 24 bits need 30 bytes but take 32.
  FRowLen = static_cast<int>(FImage.bytesPerLine());
  FInfo.Header.biWidth = Width;
  FInfo.Header.biHeight = Height;
  FInfo.Header.biBitCount = static_cast<uint16_t>(BitCount);
  FInfo.Header.biSizeImage = static_cast<uint32_t>(static_cast<int64_t>(FRowLen) * Height);
}

void TPxDibbitmap::FreeBits() {
  // The canvas paints on FImage, so it must go before the image is replaced.
  FCanvas.reset();
  FImage = QImage();
  FWidth = FHeight = FBitCount = FRowLen = 0;
}

TCanvas *TPxDibbitmap::Canvas() {
  if (FImage.isNull())
    return nullptr;
  if (!FCanvas)
    FCanvas = std::make_unique<TCanvas>(&FImage);
  return FCanvas.get();
}
