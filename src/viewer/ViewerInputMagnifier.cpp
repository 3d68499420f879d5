// The magnifier: its pre-scaled source image, the lens painting (one block copy per paint) and
// its settings submenu.

#include "viewer/ViewerInput.h"
#include "browser/ToolLaunchers.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QMenu>
#include <QPainter>

#include "MagnifierLens.h"
#include "app/MainWin.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "platform/Graphics.h"
#include "viewer/MainFrameViewer_p.h"

// Paints an enlarged patch of the picture under the pointer. UpdateMagnifierSource prepares the
// pixels in FMagnifierSource, and FMagnifierSourceValid tells whether they still match the image;
// InvalidateMagnifierSource drops that flag and leaves the pixels in place until the next update.
// PaintBoxPaint then reads either this copy or the view's own bitmap, chosen by the same test that
// decided whether a copy was made. The menu handlers set the factor, size and shape, and
// SuspendSmoothRedraw holds back the view's repaints while a full-view lens is up.
double TViewerInput::GetMagnifierScale() {
  TPxBitmap *B = R.W().Img.PxBitmap();
  if (B->IsEmpty())
    return FMagnifierFactor;
  return MagnifierScale(B->GetWidth(), B->GetHeight(), FMagnifierFactor, R.W().Img.Zoom());
}

bool TViewerInput::MagnifierShown() const {
  return FPaintPanel && !FPaintPanel->isHidden();
}

void TViewerInput::InvalidateMagnifierSource() {
  FMagnifierSourceValid = false;
}

void TViewerInput::UpdateMagnifierSource(bool Force) {
  if (!Force && FMagnifierSourceValid)
    return;
  // A scale below 1 returns with both the source and the valid flag as they were.
  const double Scale = GetMagnifierScale();
  if (Scale < 1)
    return;
  TPxBitmap *B = R.W().Img.PxBitmap();
  if (!FMagnifierSource)
    FMagnifierSource = std::make_unique<TPxBitmap>();
  if (B->IsEmpty()) {
    FMagnifierSource->FreeImage(true);
    FMagnifierSourceValid = true;
    return;
  }
  const int W = B->GetWidth(), H = B->GetHeight();
  const double Pixels = double(W) * H;
  TNoAutoUndo NoUndo(R.W().Img.Proc());
  // The panel appears from 3000000 pixels on, for instance 2000 x 1500, and only when there is
  // scaling to do.
  const bool Panel = Scale != 1 && Pixels > 2999999;
  if (Panel)
    R.App().Viewer().ShowProcessingPanel(true);
  try {
    // Scale 1 without alpha needs no copy. With alpha a flattened copy is made up to 16000000
    // pixels: 4000 x 4000 still gets one, 4001 x 4000 is read from the view. PaintBoxPaint holds
    // the same test inverted, so change both together.
    if (Scale != 1 || (B->HasAlphaChannel() && Pixels <= 16000000)) {
      TViewerBusyCursor Busy(!R.Tools().SlideshowActive());
      if (Scale == 1)
        FMagnifierSource->Assign(B);
      else
        R.W().Img.Proc()->ResampleTo(FMagnifierSource.get(), LensRound(W * Scale), LensRound(H * Scale),
                               R.App().Settings().MagnifierSmooth ? rfFastLinear : rfNone);
      if (FMagnifierSource->GetPixelFormat() != pxRGB24)
        FMagnifierSource->ConvertTo(pxRGB24);
      if (FMagnifierSource->HasAlphaChannel() && AlphaHasTransparency(FMagnifierSource.get()))
        FlattenAlphaOnColor(FMagnifierSource.get(), R.W().Img.Background());
    } else {
      // The lens copies from the view's own bitmap.
      FMagnifierSource->FreeImage(true);
    }
  } catch (...) {
    // The failed source is emptied and still marked valid below, so later unforced calls do not
    // try again and the lens shows its background alone.
    FMagnifierSource->FreeImage(true);
  }
  if (Panel)
    R.App().Viewer().ShowProcessingPanel(false);
  FMagnifierSourceValid = true;
}

void TViewerInput::PaintBoxPaint(QPainter &Painter) {
  const int W = FPaintBox->width(), H = FPaintBox->height();
  const bool FullView = FMagnifierSizePx == 0;
  Painter.fillRect(0, 0, W, H, ToQColor(FullView ? R.W().Img.Background() : R.App().Settings().MagnifierBKColor));
  TPxBitmap *B = R.W().Img.PxBitmap();
  if (B->IsEmpty())
    return;
  const double Scale = GetMagnifierScale();
  const bool FromView = Scale == 1 && (!B->HasAlphaChannel() || double(B->GetWidth()) * B->GetHeight() > 16000000);
  TPxBitmap *Source = FromView ? B : FMagnifierSource.get();
  if (!Source || Source->IsEmpty())
    return;
  // The full-view lens keeps the magnified point under the pointer: X 200 in a client width of 800
  // gives 0.25. A small lens is centred on the pointer, hence 0.5. The lower bound of 1 avoids
  // dividing by a zero size.
  const double FX = FullView ? double(FMagnifierX) / std::max(R.W().Img.ClientWidth(), 1) : 0.5;
  const double FY = FullView ? double(FMagnifierY) / std::max(R.W().Img.ClientHeight(), 1) : 0.5;
  const TLensBlock Block = MagnifierLensBlock(Scale, W, H, R.W().Img.ScrToBmpX(FMagnifierX), R.W().Img.ScrToBmpY(FMagnifierY),
                                        B->GetWidth(), B->GetHeight(), FullView, FX, FY);
  PaintLensBlock(Painter, Source, Block);
}

// The source is scaled by the factor, so a new factor forces a rebuild even when the flag is still
// valid.
void TViewerInput::SetMagnifierZoom(double Factor) {
  FMagnifierFactor = Factor;
  UpdateMagnifierSource(true);
}

void TViewerInput::SetMagnifierSize(int Pixels) {
  FMagnifierSizePx = Pixels;
}

void TViewerInput::Magnifier1Click() {
  QMenu *Menu = R.App().OwnerWindow()->SubMenu(QStringLiteral("MagnifierSettings1"));
  if (!Menu)
    return;
  const QList<QAction *> Items = Menu->actions();
  // The ticks below go by position, so a menu with another number of entries is left alone.
  if (Items.size() != 20)
    return;
  static const int Sizes[] = {100, 150, 200, 300, 400, 500, 550, 600, 650};
  const int Shape = R.App().Settings().MagnifierShape;
  // Factors 1.0 to 3.0 in steps of 0.5 map to items 4 to 8: 1.5 gives 2 * 1.5 + 2 = 5.
  const int FactorItem = LensRound(2 * FMagnifierFactor + 2);
  for (int I = 0; I < 20; ++I) {
    bool Tick = false;
    if (I <= 2)
      Tick = I == Shape;
    else if (I >= 4 && I <= 8)
      Tick = I == FactorItem;
    else if (I >= 10 && I <= 18)
      Tick = Sizes[I - 10] == FMagnifierSizePx;
    else if (I == 19)
      Tick = FMagnifierSizePx == 0;
    else
      continue;
    Items[I]->setChecked(Tick);
  }
}

void TViewerInput::MagnifierMenuClick(QObject *Item) {
  static const int Sizes[] = {100, 150, 200, 300, 400, 500, 550, 600, 650, 0};
  // Tags are not menu positions: tag 4 is factor 1.0, tag 8 is 3.0, tag 9 is size 100 and tag 18
  // is size 0, the full view. A null item or a missing property yields 0, which matches no range.
  const int Tag = Item ? Item->property("Tag").toInt() : 0;
  if (Tag >= 1 && Tag <= 3)
    R.App().Settings().MagnifierShape = Tag - 1;
  else if (Tag >= 4 && Tag <= 8)
    SetMagnifierZoom(1.0 + (Tag - 4) * 0.5);
  else if (Tag >= 9 && Tag <= 18)
    SetMagnifierSize(Sizes[Tag - 9]);
}

void TViewerInput::SuspendSmoothRedraw(bool On) {
  if (On) {
    // FDragPaintLocked pairs the one LockUpdate with one unlock, so repeated calls in either
    // direction do not stack.
    if (!FDragPaintLocked && FMagnifierSizePx == 0 && R.W().Img.ZoomFilter() != rfNone) {
      R.W().Img.LockUpdate();
      FDragPaintLocked = true;
    }
  } else if (FDragPaintLocked) {
    FDragPaintLocked = false;
    R.W().Img.UnlockUpdateQuiet();
    R.W().Img.Invalidate();
  }
}
