// TImgView: the render cache, scrolling it, composing the back buffer and painting.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>

#include "controls/ImgView.h"
#include "controls/ImgView_p.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/ResampleBands_p.h"
#include "platform/Canvas.h"

namespace {

// Keeps a product that should be a whole number but comes out as 2.9999999999 from being floored
// to the pixel before.
constexpr double Eps = 1e-7;

// Builds the first row pixel by pixel, then copies it to the others. TColor holds red in its low
// byte while the rows are stored B, G, R, hence the reversed shifts.
void FillRect24(TBitmap &B, const QRect &R, TColor Color) {
  const int32_t C = ColorToRGB(Color);
  const uint8_t Px[3] = {uint8_t(C >> 16), uint8_t(C >> 8), uint8_t(C)};
  const QRect Clip = R & QRect(0, 0, B.Width(), B.Height());
  if (Clip.isEmpty())
    return;
  uint8_t *First = B.ScanLine(Clip.top()) + Clip.left() * 3;
  for (int X = 0; X < Clip.width(); ++X)
    std::memcpy(First + X * 3, Px, 3);
  for (int Y = Clip.top() + 1; Y <= Clip.bottom(); ++Y)
    std::memcpy(B.ScanLine(Y) + Clip.left() * 3, First, size_t(Clip.width()) * 3);
}

} // namespace

// Only marks the work: the client area is rendered anew at the next Compose.
void TImgView::InvalidateRender() {
  FRenderDirty = QRect(0, 0, std::max(0, ClientWidth()), std::max(0, ClientHeight()));
  FComposeDirty = true;
}

// A new size or format loses the old pixels, so the whole area becomes dirty. The buffer is at
// least 1 by 1, even for an empty client area.
void TImgView::EnsureBuffers() {
  const int CW = std::max(1, ClientWidth()), CH = std::max(1, ClientHeight());
  if (FRender.Width() == CW && FRender.Height() == CH && FRender.PixelFormat() == pf24bit)
    return;
  FRender.SetPixelFormat(pf24bit);
  FRender.SetSize(CW, CH);
  FRenderDirty = QRect(0, 0, CW, CH);
}

// Shifts the rendered pixels by (DX, DY), positive to the right and down, and marks just the
// uncovered strips for rendering. When nothing could be reused, or the size no longer matches, the
// whole area is marked instead.
void TImgView::ScrollRender(int DX, int DY) {
  const int CW = FRender.Width(), CH = FRender.Height();
  const QRect All(0, 0, CW, CH);
  FComposeDirty = true;
  // A smoothed picture is resampled as a whole: a strip would not match it.
  const bool Filtered = !FDelayPending && FZoomFilter != rfNone && FZoom != 100;
  if (CW != ClientWidth() || CH != ClientHeight() || Filtered || std::abs(DX) >= CW || std::abs(DY) >= CH ||
      FRenderDirty.contains(All)) {
    InvalidateRender();
    return;
  }
  const int RowBytes = CW * 3;
  // The source and target may be the same row when DY is 0, so memmove is needed rather than
  // memcpy.
  auto MoveRow = [&](int From, int To) {
    const uint8_t *S = FRender.ConstScanLine(From);
    uint8_t *D = FRender.ScanLine(To);
    if (DX >= 0)
      std::memmove(D + DX * 3, S, size_t(RowBytes - DX * 3));
    else
      std::memmove(D, S - DX * 3, size_t(RowBytes + DX * 3));
  };
  // Moving down goes from the bottom row up, and moving up goes from the top down; otherwise rows
  // would be overwritten before they are read.
  if (DY > 0)
    for (int Y = CH - 1; Y >= DY; --Y)
      MoveRow(Y - DY, Y);
  else
    for (int Y = 0; Y < CH + DY; ++Y)
      MoveRow(Y - DY, Y);
  // Areas still waiting to be rendered travel with the pixels, then the new strips are added. With
  // a width of 400 and DX -10, columns 390 to 399 become dirty.
  FRenderDirty.translate(DX, DY);
  FRenderDirty &= All;
  if (DX > 0)
    FRenderDirty |= QRect(0, 0, DX, CH);
  else if (DX < 0)
    FRenderDirty |= QRect(CW + DX, 0, -DX, CH);
  if (DY > 0)
    FRenderDirty |= QRect(0, 0, CW, DY);
  else if (DY < 0)
    FRenderDirty |= QRect(0, CH + DY, CW, -DY);
}

// Paints the background into each rectangle, then the visible image part over it. The column and
// row tables cover the whole visible image, and each rectangle takes its share of them.
void TImgView::RenderRegion(const QRegion &Region) {
  const int W = BitmapWidth(FBitmap), H = BitmapHeight(FBitmap);
  for (const QRect &R : Region)
    FillRect24(FRender, R, FBackground);
  if (!W || !H)
    return;
  const int CW = FRender.Width(), CH = FRender.Height();
  const int OX = OffsetX(), OY = OffsetY();
  // The part of the client area the image covers: with OX 50 it starts at 50, with OX -30 it
  // starts at 0 and the first 30 zoomed columns stay hidden.
  const int XDst = std::max(0, OX), YDst = std::max(0, OY);
  const int DXDst = std::min(CW, OX + ZoomedWidth()) - XDst;
  const int DYDst = std::min(CH, OY + ZoomedHeight()) - YDst;
  if (DXDst <= 0 || DYDst <= 0)
    return;
  // One mapping for every strip, the same as ScrToBmpX/Y, so strips join seamlessly.
  const double Step = 100.0 / FZoom;
  const int ZoomKey = static_cast<int>(std::lround(FZoom * 1000));
  // The tables depend on the offsets, the zoom in thousandths and the image size. They are rebuilt
  // when one of these or the visible size changes, not for each strip.
  const int Key[6] = {OX, OY, XDst, YDst, ZoomKey, W ^ (H << 16)};
  if (!std::equal(Key, Key + 6, FLookupKey) || int(FXLookup.size()) != DXDst ||
      int(FYLookup.size()) != DYDst) {
    FXLookup.resize(size_t(DXDst));
    // The bitmap column for each screen column: at zoom 200 with OX -30, screen column 5 gives 35
    // * 0.5 = 17.5, so column 17. The clamp keeps the last screen columns inside the image.
    for (int I = 0; I < DXDst; ++I)
      FXLookup[I] = std::clamp(static_cast<int>(std::floor((XDst + I - OX) * Step + Eps)), 0, W - 1);
    FYLookup.resize(size_t(DYDst));
    for (int I = 0; I < DYDst; ++I)
      FYLookup[I] = std::clamp(static_cast<int>(std::floor((YDst + I - OY) * Step + Eps)), 0, H - 1);
    std::copy(Key, Key + 6, FLookupKey);
  }
  const int XSrc = FXLookup.front(), YSrc = FYLookup.front();
  const int DXSrc = FXLookup.back() - XSrc + 1, DYSrc = FYLookup.back() - YSrc + 1;
  // While the delay is pending, the image is drawn unfiltered; ScrollRender makes the same choice
  // when it decides whether strips can be reused.
  const TResampleFilter Filter = FDelayPending ? rfNone : FZoomFilter;
  const QRect Image(XDst, YDst, DXDst, DYDst);
  for (const QRect &R : Region) {
    const QRect U = R & Image;
    if (U.isEmpty())
      continue;
    TPxRowTable Rows;
    // Each call works on copies, so the cached tables stay intact for the next rectangle and the
    // next paint.
    TPxLookup XL = FXLookup, YL = FYLookup;
    FBitmap->RenderToTBitmap(&FRender, Rows, XL, YL, &U, XDst, YDst, DXDst, DYDst, XSrc, YSrc, DXSrc, DYSrc,
                             FEnableAlpha, true, 255, Filter, true, 0);
  }
}

// True when neither image layers, selection, navigator frame nor handler draws over the image.
// What DrawLayers paints may still be there, and RenderIsFrame rules that out as well.
bool TImgView::OnlyLayersDrawOver() const {
  return FLayers.empty() && !FSelected && !FNavigatorOf && !OnDrawBackBuffer;
}

bool TImgView::RenderIsFrame() const {
  return OnlyLayersDrawOver() && !DrawsLayers();
}

// Makes the back buffer a copy of the render, ready to be drawn on. Equal row lengths allow one
// block copy; otherwise the image is replaced by a deep copy, so drawing never touches FRender.
void TImgView::CopyRenderToBackBuffer() {
  FBackBuffer.SetPixelFormat(pf24bit);
  FBackBuffer.SetSize(FRender.Width(), FRender.Height());
  FBackBuffer.EndPaint();
  if (FBackBuffer.Width() == FRender.Width() && FBackBuffer.Height() == FRender.Height() &&
      FBackBuffer.BytesPerLine() == FRender.BytesPerLine())
    std::memcpy(FBackBuffer.ScanLine(0), FRender.ConstScanLine(0),
                size_t(FRender.BytesPerLine()) * FRender.Height());
  else
    FBackBuffer.SetImage(FRender.Image().copy());
  FRenderIsFrame = false;
}

TBitmap *TImgView::BackBuffer() {
  // Drawn on outside a compose: the frame becomes a back buffer again.
  if (FRenderIsFrame)
    CopyRenderToBackBuffer();
  return &FBackBuffer;
}

// Brings the frame up to date by the cheapest way that fits: redrawing only FComposePart, showing
// the render itself when nothing lies over it, or copying it and drawing everything on top.
void TImgView::Compose() {
  const bool Sized = FBackBuffer.Width() == ClientWidth() && FBackBuffer.Height() == ClientHeight() &&
                     FRender.Width() == FBackBuffer.Width() && FRender.Height() == FBackBuffer.Height();
  // The short way needs a back buffer that already holds a complete frame of the right size and a
  // render with nothing dirty.
  if (!FComposeDirty && !FRenderIsFrame && Sized && FRenderDirty.isEmpty() && !FComposePart.isEmpty() &&
      OnlyLayersDrawOver() && CanComposePart(FComposePart)) {
    ComposePart();
    return;
  }
  EnsureBuffers();
  if (!FRenderDirty.isEmpty()) {
    RenderRegion(FRenderDirty);
    FRenderDirty = QRegion();
  }
  // The marks are cleared before anything draws, so a new mark set from OnDrawBackBuffer survives
  // until the next paint.
  FComposeDirty = false;
  FComposePart = QRegion();
  if (RenderIsFrame()) {
    // No copy, and no back buffer made for a view that never draws over its image.
    FRenderIsFrame = true;
    return;
  }
  CopyRenderToBackBuffer();
  // The order is the stacking order: image layers lowest, then DrawLayers, the selection and the
  // navigator frame, with the handler's drawing on top.
  DrawImageLayers();
  DrawLayers();
  DrawSelection();
  if (FNavigatorOf)
    DrawNavigatorFrame();
  if (OnDrawBackBuffer)
    OnDrawBackBuffer(this);
  FBackBuffer.EndPaint();
}

// Restores the clean image pixels under the changed part, then draws the layers again limited to
// it. Without the restore, half-transparent layers would build up on their old pixels.
void TImgView::ComposePart() {
  FBackBuffer.EndPaint();
  const int Bytes = FRender.Image().depth() / 8;
  for (const QRect &R : FComposePart)
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
      std::memcpy(FBackBuffer.ScanLine(Y) + R.left() * Bytes, FRender.ConstScanLine(Y) + R.left() * Bytes,
                  size_t(R.width()) * Bytes);
  FLayerClip = FComposePart;
  DrawLayers();
  // The full Compose calls DrawLayers with an empty clip, so it is reset here.
  FLayerClip = QRegion();
  FBackBuffer.EndPaint();
  FComposePart = QRegion();
}

namespace {

// 24-bit B, G, R rows into 32-bit 0xFFRRGGBB ones.
void BgrToXrgb(const uint8_t *S, uint32_t *D, int Count) {
  for (int X = 0; X < Count; ++X, S += 3)
    D[X] = qRgb(S[2], S[1], S[0]);
}

} // namespace

// The frame's part R written straight into the raster image the painter draws on, on every core,
// inside the area Qt lets this widget paint: the common case of drawImage without its slow
// per-pixel conversion of 24-bit rows. False where that image is not a plain 32-bit one at the
// widget's scale (the caller draws then).
bool TImgView::CopyFrameToDevice(QPainter &P, const QImage &Frame, const QRect &R) {
  QPaintEngine *Engine = P.paintEngine();
  if (!Engine || Engine->type() != QPaintEngine::Raster || Frame.format() != QImage::Format_BGR888)
    return false;
  QPaintDevice *Device = Engine->paintDevice();
  if (!Device || Device->devType() != QInternal::Image)
    return false;
  auto *Target = static_cast<QImage *>(Device);
  // The direct copy can only shift by whole pixels; a scaled, rotated or fractional transform is
  // left to the painter.
  const QTransform T = P.deviceTransform();
  if (Target->devicePixelRatio() != 1.0 || T.type() > QTransform::TxTranslate ||
      (Target->format() != QImage::Format_RGB32 && Target->format() != QImage::Format_ARGB32_Premultiplied &&
       Target->format() != QImage::Format_ARGB32))
    return false;
  const int DX = int(T.dx()), DY = int(T.dy());
  if (DX != T.dx() || DY != T.dy())
    return false;
  // An empty system clip is taken as no limit, so the whole target image is allowed.
  QRegion Clip = Engine->systemClip();
  if (Clip.isEmpty())
    Clip = QRegion(Target->rect());
  // Clip is in device pixels, so the widget rectangle is shifted by (DX, DY), and the copy below
  // subtracts the same shift to find the frame's pixel.
  Clip &= QRegion((R & Frame.rect()).translated(DX, DY)) & QRegion(Target->rect());
  if (P.hasClipping())
    Clip &= T.map(P.clipRegion());
  const int Bytes = Target->bytesPerLine();
  // The memory the engine draws into (bits() could detach the image from it).
  auto *Bits = const_cast<uint8_t *>(static_cast<const QImage *>(Target)->constBits());
  for (const QRect &Part : Clip) {
    const int64_t Work = int64_t(Part.width()) * Part.height();
    // First and End count rows from the top of Part. Each band writes its own rows, so the threads
    // need no locking among themselves.
    RunBands(Part.height(), BandThreadCount(Work), [&](int First, int End, TProgressSteps *) {
      for (int Y = Part.top() + First; Y < Part.top() + End; ++Y)
        BgrToXrgb(Frame.constScanLine(Y - DY) + 3 * (Part.left() - DX),
                  reinterpret_cast<uint32_t *>(Bits + int64_t(Y) * Bytes) + Part.left(), Part.width());
    });
  }
  return true;
}

// A running transition paints its own frame and ends the event. Otherwise the frame is composed
// first if something is stale, then copied to the widget directly or, failing that, through the
// painter.
void TImgView::paintEvent(QPaintEvent *E) {
  if (PaintTransitionFrame(E->rect()))
    return;
  const bool Sized = ComposedFrame().width() == ClientWidth() && ComposedFrame().height() == ClientHeight();
  // While the own engine reads into the bitmap on an I/O thread, the last frame stays.
  if (FLockCount == 0 && (FComposeDirty || !Sized || !FRenderDirty.isEmpty() || !FComposePart.isEmpty()) &&
      FIO->ThreadsCount() == 0)
    Compose();
  QPainter P(viewport());
  const QImage &B = ComposedFrame();
  const QRect R = E->rect();
  if (!CopyFrameToDevice(P, B, R))
    P.drawImage(R.topLeft(), B, R);
  // Left from a locked resize: the background.
  const QRegion Rest = QRegion(R) - QRegion(0, 0, B.width(), B.height());
  const int32_t C = ColorToRGB(FBackground);
  for (const QRect &X : Rest)
    P.fillRect(X, QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF));
}
