// The magnifier: its pre-scaled source image, the lens painting (one block copy per paint) and
// its settings submenu.

#include "browser/MainFrame.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QMenu>
#include <QPainter>

#include "MagnifierLens.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "platform/Graphics.h"
#include "viewer/MainFrameViewer_p.h"
#include "browser/ToolLaunchers.h"

namespace {

// Keeps a pre-scaled copy of the image for the lens and paints the lens from it.
// UpdateMagnifierSource builds the copy when it is missing or stale, and PaintBoxPaint then only
// copies a block. Where scale and transparency allow, no copy is kept and the view's own bitmap
// serves; both methods decide this by the same test and must be changed together, or the lens
// would look for a source that was freed.
int Nearest(double V) {
  return static_cast<int>(std::lrint(V));
}

} // namespace

double TMainFrame::GetMagnifierScale() {
  TPxBitmap *B = Img.PxBitmap();
  if (B->IsEmpty())
    return MagnifierFactor;
  return MagnifierScale(B->GetWidth(), B->GetHeight(), MagnifierFactor, Img.Zoom());
}

// Asks the panel, not MagnifierActive, which stays true while the lens is hidden because the
// pointer is off the bitmap.
bool TMainFrame::MagnifierShown() const {
  return PaintPanel && !PaintPanel->isHidden();
}

void TMainFrame::InvalidateMagnifierSource() {
  MagnifierSourceValid = false;
}

void TMainFrame::UpdateMagnifierSource(bool Force) {
  if (!Force && MagnifierSourceValid)
    return;
  const double Scale = GetMagnifierScale();
  // Leaves MagnifierSourceValid as it was, so a later call tries again.
  if (Scale < 1)
    return;
  TPxBitmap *B = Img.PxBitmap();
  if (!MagnifierSource)
    MagnifierSource = std::make_unique<TPxBitmap>();
  if (B->IsEmpty()) {
    MagnifierSource->FreeImage(true);
    MagnifierSourceValid = true;
    return;
  }
  const int W = B->GetWidth(), H = B->GetHeight();
  const double Pixels = double(W) * H;
  TNoAutoUndo NoUndo(Img.Proc());
  // 2000 x 1500 pixels show the panel, 1999 x 1500 do not. The product is taken in double, since
  // it could overflow an int.
  const bool Panel = Scale != 1 && Pixels > 2999999;
  if (Panel)
    ShowProcessingPanel(true);
  try {
    // An opaque image at scale 1 needs no copy, and neither does a transparent one above 16000000
    // pixels. 4000 x 4000 with alpha is still copied.
    if (Scale != 1 || (B->HasAlphaChannel() && Pixels <= 16000000)) {
      TViewerBusyCursor Busy(!FRooms.Tools().SlideshowActive());
      if (Scale == 1)
        MagnifierSource->Assign(B);
      else
        Img.Proc()->ResampleTo(MagnifierSource.get(), Nearest(W * Scale), Nearest(H * Scale),
                               Settings().MagnifierSmooth ? rfFastLinear : rfNone);
      if (MagnifierSource->GetPixelFormat() != pxRGB24)
        MagnifierSource->ConvertTo(pxRGB24);
      // Transparency is merged with the background once here, so that painting needs no blending.
      if (MagnifierSource->HasAlphaChannel() && AlphaHasTransparency(MagnifierSource.get()))
        FlattenAlphaOnColor(MagnifierSource.get(), Img.Background());
    } else {
      // The lens copies from the view's own bitmap.
      MagnifierSource->FreeImage(true);
    }
  } catch (...) {
    // The empty source still counts as valid below, so a failed build is not repeated on each
    // call; the lens then shows its fill color.
    MagnifierSource->FreeImage(true);
  }
  if (Panel)
    ShowProcessingPanel(false);
  MagnifierSourceValid = true;
}

void TMainFrame::PaintBoxPaint(QPainter &Painter) {
  const int W = PaintBox->width(), H = PaintBox->height();
  const bool FullView = MagnifierSizePx == 0;
  Painter.fillRect(0, 0, W, H, ToQColor(FullView ? Img.Background() : Settings().MagnifierBKColor));
  TPxBitmap *B = Img.PxBitmap();
  if (B->IsEmpty())
    return;
  const double Scale = GetMagnifierScale();
  const bool FromView = Scale == 1 && (!B->HasAlphaChannel() || double(B->GetWidth()) * B->GetHeight() > 16000000);
  TPxBitmap *Source = FromView ? B : MagnifierSource.get();
  if (!Source || Source->IsEmpty())
    return;
  // The full-view lens keeps the pointer's relative place: 200 of 800 gives 0.25. A small lens is
  // centered on it. The max avoids dividing by zero.
  const double FX = FullView ? double(MagnifierX) / std::max(Img.ClientWidth(), 1) : 0.5;
  const double FY = FullView ? double(MagnifierY) / std::max(Img.ClientHeight(), 1) : 0.5;
  const TLensBlock Block = MagnifierLensBlock(Scale, W, H, Img.ScrToBmpX(MagnifierX), Img.ScrToBmpY(MagnifierY),
                                        B->GetWidth(), B->GetHeight(), FullView, FX, FY);
  PaintLensBlock(Painter, Source, Block);
}

void TMainFrame::SetMagnifierZoom(double Factor) {
  MagnifierFactor = Factor;
  UpdateMagnifierSource(true);
}

void TMainFrame::SetMagnifierSize(int Pixels) {
  MagnifierSizePx = Pixels;
}

void TMainFrame::Magnifier1Click() {
  QMenu *Menu = FOwner->SubMenu(QStringLiteral("MagnifierSettings1"));
  if (!Menu)
    return;
  // Items are addressed by position: 0 to 2 shape, 4 to 8 factor, 10 to 18 size, 19 full view,
  // with 3 and 9 skipped. A menu of another length is left alone.
  const QList<QAction *> Items = Menu->actions();
  if (Items.size() != 20)
    return;
  static const int Sizes[] = {100, 150, 200, 300, 400, 500, 550, 600, 650};
  const int Shape = Settings().MagnifierShape;
  // Factor 1 gives item 4, 1.5 gives 5 and 3 gives 8.
  const int FactorItem = Nearest(2 * MagnifierFactor + 2);
  for (int I = 0; I < 20; ++I) {
    bool Tick = false;
    if (I <= 2)
      Tick = I == Shape;
    else if (I >= 4 && I <= 8)
      Tick = I == FactorItem;
    else if (I >= 10 && I <= 18)
      Tick = Sizes[I - 10] == MagnifierSizePx;
    else if (I == 19)
      Tick = MagnifierSizePx == 0;
    else
      continue;
    Items[I]->setChecked(Tick);
  }
}

void TMainFrame::MagnifierMenuClick(QObject *Item) {
  static const int Sizes[] = {100, 150, 200, 300, 400, 500, 550, 600, 650, 0};
  // Tags are not menu positions: 6 sets factor 2.0, 9 sets size 100, and 18 sets size 0, the full
  // view. Without an item the tag is 0 and nothing changes.
  const int Tag = Item ? Item->property("Tag").toInt() : 0;
  if (Tag >= 1 && Tag <= 3)
    Settings().MagnifierShape = Tag - 1;
  else if (Tag >= 4 && Tag <= 8)
    SetMagnifierZoom(1.0 + (Tag - 4) * 0.5);
  else if (Tag >= 9 && Tag <= 18)
    SetMagnifierSize(Sizes[Tag - 9]);
}

void TMainFrame::SuspendSmoothRedraw(bool On) {
  if (On) {
    // DragPaintLocked keeps lock and unlock paired however often moves call this. Only a full-view
    // lens over a filtered zoom needs the lock.
    if (!DragPaintLocked && MagnifierSizePx == 0 && Img.ZoomFilter() != rfNone) {
      Img.LockUpdate();
      DragPaintLocked = true;
    }
  } else if (DragPaintLocked) {
    DragPaintLocked = false;
    Img.UnlockUpdateQuiet();
    Img.Invalidate();
  }
}
