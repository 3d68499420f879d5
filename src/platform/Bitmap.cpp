/*
 * Keeps a bitmap's pixels in a QImage and draws on them through a canvas made on first request.
 * Resizing and format conversion build a new QImage and move it into FImage, so the canvas, which
 * is given the address of FImage, still points at the current image. Methods that replace or
 * change the image end painting first. While there is no image, FEmptyFormat holds the pixel
 * format, and the next SetSize allocates in it.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/Canvas.h"
#include "platform/base/Exceptions.h"

namespace {

QList<QRgb> GrayRamp() {
  QList<QRgb> T(256);
  for (int I = 0; I < 256; ++I)
    T[I] = qRgb(I, I, I);
  return T;
}

// Brings a 1-bit image to the black-and-white table: each index keeps the look of its colour
// (grey level 128 and above is white).
void NormalizeMono(QImage &Img) {
  const QList<QRgb> T = Img.colorTable();
  // An index the table does not contain counts as black.
  auto White = [&](int I) { return I < T.size() && qGray(T[I]) >= 128; };
  const bool W0 = White(0), W1 = White(1);
  Img.setColorTable(MonoColorTable());
  // Index 0 is already dark and 1 light, so the new table is enough and the bits stay.
  if (!W0 && W1)
    return;
  for (int Y = 0; Y < Img.height(); ++Y) {
    uint8_t *Row = Img.scanLine(Y);
    const qsizetype N = Img.bytesPerLine();
    // A reversed table needs its bits flipped to look the same: 10100000 becomes 01011111. If both
    // colours fall on the same side, the index makes no difference and every bit gets that one
    // value.
    if (W0 && !W1)
      for (qsizetype I = 0; I < N; ++I)
        Row[I] = static_cast<uint8_t>(~Row[I]);
    else
      std::memset(Row, W0 ? 0xFF : 0x00, static_cast<size_t>(N));
  }
}

} // namespace

QList<QRgb> MonoColorTable() {
  return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
}

QImage::Format QImageFormatOf(TPixelFormat Format) {
  switch (Format) {
  case pf1bit: return QImage::Format_Mono;
  case pf8bit: return QImage::Format_Indexed8;
  case pf15bit: return QImage::Format_RGB555;
  case pf16bit: return QImage::Format_RGB16;
  case pf24bit: return QImage::Format_BGR888;
  case pfDevice:
  case pf32bit: return QImage::Format_RGB32;
  default: return QImage::Format_Invalid;
  }
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int Width, int Height, TPixelFormat Format) {
  // Format before size: with no image yet it is just noted, and SetSize then allocates in it.
  SetPixelFormat(Format);
  SetSize(Width, Height);
}

TBitmap::~TBitmap() {
  // The canvas holds a pointer to FImage, so it has to go before the image does.
  FCanvas.reset();
}

TPixelFormat TBitmap::PixelFormat() const {
  switch (FImage.isNull() ? FEmptyFormat : FImage.format()) {
  case QImage::Format_Mono: return pf1bit;
  case QImage::Format_Indexed8: return pf8bit;
  case QImage::Format_RGB555: return pf15bit;
  case QImage::Format_RGB16: return pf16bit;
  case QImage::Format_BGR888: return pf24bit;
  case QImage::Format_RGB32: return pf32bit;
  default: return pfCustom;
  }
}

// Replaces the image by one of the given size and format, keeping the top-left pixels if the
// format is unchanged. A width or height of 0 or less drops the image but remembers the format. A
// failed allocation throws before FImage is touched.
void TBitmap::Recreate(int AWidth, int AHeight, QImage::Format Format, const QList<QRgb> &Table) {
  EndPaint();
  if (AWidth <= 0 || AHeight <= 0) {
    FImage = QImage();
    FEmptyFormat = Format;
    return;
  }
  QImage New(AWidth, AHeight, Format);
  if (New.isNull())
    OutOfMemoryError();
  // A new QImage has undefined contents, and the copy below may not cover all of it.
  New.fill(0);
  if (Format == QImage::Format_Mono || Format == QImage::Format_Indexed8)
    New.setColorTable(!Table.isEmpty()                ? Table
                      : Format == QImage::Format_Mono ? MonoColorTable()
                                                      : GrayRamp());
  // Rows are copied as raw bytes, which is valid only between equal formats. The shorter row
  // length and the smaller height bound the copy, so neither image is overrun.
  if (!FImage.isNull() && FImage.format() == Format) {
    const int Rows = std::min(AHeight, FImage.height());
    const size_t Bytes = static_cast<size_t>(std::min(New.bytesPerLine(), FImage.bytesPerLine()));
    for (int Y = 0; Y < Rows; ++Y)
      std::memcpy(New.scanLine(Y), FImage.constScanLine(Y), Bytes);
  }
  FImage = std::move(New);
  FEmptyFormat = Format;
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  if (AWidth == Width() && AHeight == Height() && !FImage.isNull())
    return;
  const QImage::Format F = FImage.isNull() ? FEmptyFormat : FImage.format();
  Recreate(AWidth, AHeight, F, FImage.colorTable());
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == pf4bit)
    throw EInvalidOperation(QStringLiteral("4-bit bitmaps are not supported"));
  const QImage::Format F = QImageFormatOf(Value);
  if (F == QImage::Format_Invalid)
    return;
  EndPaint();
  if (FImage.isNull()) {
    FEmptyFormat = F;
    return;
  }
  if (FImage.format() == F)
    return;
  QImage New = FImage.convertToFormat(F, Qt::ThresholdDither | Qt::AvoidDither);
  if (New.isNull())
    OutOfMemoryError();
  // Qt chooses the colour table of its mono result, so the bits are brought to 0 black, 1 white
  // here.
  if (F == QImage::Format_Mono)
    NormalizeMono(New);
  FImage = std::move(New);
  FEmptyFormat = F;
}

bool TBitmap::Monochrome() const {
  if (PixelFormat() != pf1bit)
    return false;
  if (FImage.isNull())
    return true;
  const QList<QRgb> T = FImage.colorTable();
  // The masks leave out alpha; only the colours have to match.
  return T.size() == 2 && (T[0] & 0xFFFFFF) == 0 && (T[1] & 0xFFFFFF) == 0xFFFFFF;
}

void TBitmap::SetMonochrome(bool Value) {
  if (!Value || Monochrome())
    return;
  // SetPixelFormat would return at once for an image that is already 1-bit, so its table is
  // normalised directly.
  if (PixelFormat() == pf1bit && !FImage.isNull()) {
    EndPaint();
    NormalizeMono(FImage);
    return;
  }
  SetPixelFormat(pf1bit);
}

uint8_t *TBitmap::ScanLine(int Row) {
  EndPaint();
  return FImage.scanLine(Row);
}

void TBitmap::SetColorTable(const QList<QRgb> &Table) {
  EndPaint();
  if (FImage.isNull())
    return;
  FImage.setColorTable(Table);
}

TCanvas *TBitmap::Canvas() {
  if (!FCanvas)
    FCanvas = std::make_unique<TCanvas>(&FImage);
  return FCanvas.get();
}

void TBitmap::EndPaint() {
  if (FCanvas)
    FCanvas->EndPaint();
}

bool TBitmap::Painting() const {
  return FCanvas && FCanvas->Painting();
}

void TBitmap::Assign(const TBitmap *Source) {
  if (!Source || Source == this)
    return;
  EndPaint();
  // copy() duplicates the pixels instead of sharing them. A null result is an error only if Source
  // has an image.
  QImage New = Source->FImage.copy();
  if (New.isNull() && !Source->FImage.isNull())
    OutOfMemoryError();
  FImage = std::move(New);
  FEmptyFormat = Source->FImage.isNull() ? Source->FEmptyFormat : Source->FImage.format();
}

QImage &TBitmap::Image() {
  EndPaint();
  return FImage;
}

void TBitmap::SetImage(const QImage &Value) {
  EndPaint();
  // Shares the pixels with Value until one of the two is written to.
  FImage = Value;
  // A null Value keeps the former format for the next SetSize.
  if (!FImage.isNull())
    FEmptyFormat = FImage.format();
}
