// TImgProc: copying to and pasting from the clipboard.
#include "imagecore/ImgProc.h"

#include <cmath>
#include <cstring>

#include <QImage>

#include "imagecore/DIB.h"
#include "imagecore/IOAttachedView.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxScreen.h"
#include "imagecore/SelectionBox.h"
#include "platform/Bitmap.h"
#include "platform/Clipboard.h"

namespace {

// The screen's resolution for the block's resolution fields; 0 without a screen.
int ScreenPixelsPerInch() {
  int X, Y;
  ScreenResolution(X, Y);
  return X;
}

// An image of any QImage format into Bitmap (1-bit, palette or 24-bit, with its transparency in
// the alpha channel). False for a null image.
bool ImageToBitmap(const QImage &Img, TPxBitmap *Bitmap) {
  if (Img.isNull())
    return false;
  QImage Colour = Img;
  const bool Alpha = Img.hasAlphaChannel();
  QImage WithAlpha;
  // The image goes through ARGB32 first so that premultiplied colours are divided back by their
  // alpha. WithAlpha is kept because the RGB32 copy no longer carries the alpha values, which are
  // read from it further down.
  if (Alpha) {
    WithAlpha = Img.convertToFormat(QImage::Format_ARGB32);
    Colour = WithAlpha.convertToFormat(QImage::Format_RGB32);
  } else if (Img.format() != QImage::Format_Mono && Img.format() != QImage::Format_Indexed8 &&
             Img.format() != QImage::Format_BGR888) {
    Colour = Img.convertToFormat(QImage::Format_RGB32);
  }
  if (Colour.isNull())
    return false;
  TBitmap T;
  T.SetImage(Colour);
  Bitmap->CopyFromTBitmap(&T);
  if (Alpha && !WithAlpha.isNull()) {
    TPxBitmap *A = Bitmap->GetAlphaChannel();
    for (int Y = 0; Y < WithAlpha.height(); ++Y) {
      const auto *S = reinterpret_cast<const QRgb *>(WithAlpha.constScanLine(Y));
      uint8_t *D = A->GetScanline(Y);
      for (int X = 0; X < WithAlpha.width(); ++X)
        D[X] = static_cast<uint8_t>(qAlpha(S[X]));
    }
    // The flag has to be recomputed before it is read, since the loop wrote the rows directly. If
    // every value is 255 the channel says nothing, and it is dropped.
    UpdateFullyOpaque(A);
    if (A->Full())
      Bitmap->RemoveAlphaChannel();
  }
  return !Bitmap->IsEmpty();
}

} // namespace

// Offers the same picture in two forms, the BMP file bytes and a QImage decoded from them.
// PasteFromClipboard tries the two forms in that order.
void TImgProc::PutOnClipboard(const QByteArray &Block) {
  const QByteArray File = DIBToBMPFile(Block);
  Clipboard()->SetImage(File, QImage::fromData(File, "BMP"));
}

// A missing or empty mask means a plain rectangle, cut straight from the work bitmap. With a mask
// SelectionBoxBitmap builds the picture, and if it returns null the rectangle is used after all.
QByteArray TImgProc::SelectionDIB(const TImgProcSelection &S) {
  const int Dpi = ScreenPixelsPerInch();
  if (!S.Mask || S.Mask->IsEmpty())
    return BitmapToDIB(FWorkBitmap, S.X1, S.Y1, S.Y2, S.X2, Dpi);
  std::unique_ptr<TPxBitmap> Box = SelectionBoxBitmap(*this);
  return Box ? BitmapToDIB(Box.get(), 0, 0, 0, 0, Dpi) : BitmapToDIB(FWorkBitmap, S.X1, S.Y1, S.Y2, S.X2, Dpi);
}

void TImgProc::CopyToClipboard() {
  if (!CheckPixelFormat())
    return;
  PutOnClipboard(BitmapToDIB(FWorkBitmap, 0, 0, 0, 0, ScreenPixelsPerInch()));
}

// Without a selection the whole image is copied, whereas SelCutToClip does nothing in that case.
void TImgProc::SelCopyToClip() {
  if (!CheckPixelFormat())
    return;
  TImgProcSelection S;
  if (!GetSelectionInfo(S)) {
    CopyToClipboard();
    return;
  }
  PutOnClipboard(SelectionDIB(S));
}

void TImgProc::SelCutToClip() {
  if (!CheckPixelFormat())
    return;
  TImgProcSelection S;
  if (!GetSelectionInfo(S))
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("SelCutToClip"), 1);
  // The pixels must reach the clipboard before the fill below overwrites them. X2 and Y2 lie one
  // past the selection and FillRect takes the last pixel, hence the - 1: X1 = 10 and X2 = 20 fill
  // columns 10 to 19.
  PutOnClipboard(SelectionDIB(S));
  if (!S.Mask || S.Mask->IsEmpty())
    FWorkBitmap->FillRect(S.X1, S.Y1, S.X2 - 1, S.Y2 - 1, BackgroundFillValue());
  else
    FillUnderMask(S.Mask);
  NotifyImageChanged();
}

void TImgProc::PasteFromClipboard() {
  if (!CheckPixelFormat())
    return;
  TPxBitmap Pasted;
  bool Ok = false;
  const QByteArray Bmp = Clipboard()->BmpFile();
  if (!Bmp.isEmpty())
    Ok = BMPFileToBitmap(Bmp, &Pasted);
  // Reached both when there are no BMP bytes and when they could not be decoded. Until one form
  // succeeds only Pasted is touched, so a failed paste leaves the image as it was and saves no
  // undo step.
  if (!Ok)
    Ok = ImageToBitmap(Clipboard()->Image(), &Pasted);
  if (!Ok)
    return;
  if (FAutoUndo)
    SaveUndoWithCaption(QStringLiteral("PasteFromClipboard"), 1);
  FWorkBitmap->Assign(&Pasted);
  NotifyImageChanged();
}
