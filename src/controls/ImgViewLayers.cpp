// TImgView: the layers over the image, drawing them, moving them with the mouse and merging.
#include <algorithm>
#include <cmath>

#include <QPainter>

#include "controls/ImgView.h"
#include "controls/ImgViewRoutines.h"
#include "controls/ImgView_p.h"
#include "imagecore/PxBitmap.h"
#include "platform/Canvas.h"

// A new layer starts with alpha 0 everywhere, so it shows nothing until pixels and alpha are
// written into it. Sizes below 1 are raised to 1. The returned index counts from 1: layer 1 is
// FLayers[0], and 0 stands for no layer.
int TImgView::LayersAdd(int Width, int Height) {
  TImgViewLayer L;
  L.Bitmap = std::make_unique<TPxBitmap>(std::max(1, Width), std::max(1, Height), pxRGB24);
  TPxBitmap *A = L.Bitmap->GetAlphaChannel();
  A->Fill(0);
  A->SetFull(false);
  FLayers.push_back(std::move(L));
  FLayersCurrent = int(FLayers.size());
  Invalidate();
  return FLayersCurrent;
}

// An index out of range is ignored, which LayersMerge relies on. Layers above the removed one move
// down by one index.
void TImgView::LayersRemove(int Index) {
  if (Index < 1 || Index > int(FLayers.size()))
    return;
  FLayers.erase(FLayers.begin() + (Index - 1));
  if (FLayersCurrent >= LayersCount())
    FLayersCurrent = LayersCount() - 1;
  // FDrag holds the layer by index, which after the erase may name another layer or none, so the
  // drag is ended here.
  if (FDrag && FDrag->Kind == TDrag::dkLayer)
    FDrag->Kind = TDrag::dkNone;
  Invalidate();
}

void TImgView::SetLayersCurrent(int Index) {
  FLayersCurrent = std::clamp(Index, 0, LayersCount() - 1);
}

// The pointer leads into the FLayers vector, so adding or removing a layer can leave it dangling.
TImgViewLayer *TImgView::Layer(int Index) {
  return Index >= 1 && Index <= int(FLayers.size()) ? &FLayers[size_t(Index - 1)] : nullptr;
}

// Searches from the last layer back, because DrawImageLayers paints in list order and later layers
// lie on top. The test uses the layer's box, so transparent pixels count as hits.
int TImgView::LayerAt(int X, int Y) const {
  const int BX = ScrToBmpX(X), BY = ScrToBmpY(Y);
  for (int I = int(FLayers.size()); I >= 1; --I) {
    const TImgViewLayer &L = FLayers[size_t(I - 1)];
    if (!L.Bitmap || L.Bitmap->IsEmpty())
      continue;
    if (BX >= L.PosX && BY >= L.PosY && BX < L.PosX + L.Bitmap->GetWidth() && BY < L.PosY + L.Bitmap->GetHeight())
      return I;
  }
  return 0;
}

void TImgView::DrawImageLayers() {
  if (FLayers.empty())
    return;
  // The canvas has to finish with the image before a second QPainter opens on it.
  FBackBuffer.EndPaint();
  QPainter P(&FBackBuffer.Image());
  P.setRenderHint(QPainter::SmoothPixmapTransform, FZoomFilter != rfNone);
  const double Scale = FZoom / 100.0;
  for (const TImgViewLayer &L : FLayers) {
    if (!L.Bitmap || L.Bitmap->IsEmpty() || L.Transparency <= 0)
      continue;
    const QImage Img = PxBitmapToArgb(L.Bitmap.get());
    // Layer positions are in bitmap pixels: at zoom 200, PosX 10 lands 20 screen pixels right of
    // the image's left edge.
    const QRectF Target(OffsetX() + L.PosX * Scale, OffsetY() + L.PosY * Scale, Img.width() * Scale,
                        Img.height() * Scale);
    // Transparency works as opacity: 255 is solid, larger values are capped, and 0 or less was
    // skipped above.
    P.setOpacity(std::min(255, L.Transparency) / 255.0);
    P.drawImage(Target, Img);
  }
}

void TImgView::DragLayerTo(int X, int Y, bool Final) {
  TImgViewLayer *L = FDrag ? Layer(FDrag->Layer) : nullptr;
  if (!L)
    return;
  const double Scale = FZoom / 100.0;
  // Measured from the start of the drag, so rounding does not add up over many moves. At zoom 200,
  // 5 screen pixels give 2.5, rounded to 3.
  L->PosX = FDrag->LayerX + static_cast<int>(std::lround((X - FDrag->StartX) / Scale));
  L->PosY = FDrag->LayerY + static_cast<int>(std::lround((Y - FDrag->StartY) / Scale));
  Invalidate();
  if (Final && OnLayerNotify)
    OnLayerNotify(this, FDrag->Layer, ielMoved);
}

void TImgView::LayersMerge(int Index) {
  TImgViewLayer *L = Layer(Index);
  if (!L || IsEmpty() || !L->Bitmap || L->Bitmap->IsEmpty()) {
    LayersRemove(Index);
    return;
  }
  // The blend below writes through 24-bit pixel addresses, so the image needs that format first.
  FBitmap->SetPixelFormat(pxRGB24);
  TPxBitmap *B = L->Bitmap.get();
  const bool Alpha = B->HasAlphaChannel();
  const int W = FBitmap->GetWidth(), H = FBitmap->GetHeight();
  for (int Y = 0; Y < B->GetHeight(); ++Y) {
    const int DY = L->PosY + Y;
    if (DY < 0 || DY >= H)
      continue;
    for (int X = 0; X < B->GetWidth(); ++X) {
      const int DX = L->PosX + X;
      if (DX < 0 || DX >= W)
        continue;
      // The layer's alpha and its Transparency multiply: 128 and 128 give 16384 / 255 = 64.
      const int A = (Alpha ? B->GetAlpha(X, Y) : 255) * std::clamp(L->Transparency, 0, 255) / 255;
      if (A == 0)
        continue;
      const TPxPixelBGR24 S = B->GetPixelAsRGB(X, Y);
      TPxPixelBGR24 &D = *FBitmap->GetPixelRGB24Address(DX, DY);
      // Adding 127 rounds to the nearest value: Src 200 over Dst 100 with A 128 gives 38427 / 255
      // = 150.
      const auto Mix = [A](uint8_t Src, uint8_t Dst) { return uint8_t((Src * A + Dst * (255 - A) + 127) / 255); };
      D = TPxPixelBGR24{Mix(S.b, D.b), Mix(S.g, D.g), Mix(S.r, D.r)};
    }
  }
  // L and B point into the layer that goes away here, so neither may be used after this line.
  LayersRemove(Index);
  Update();
}
