// The batch preview's zoom, comparison, overlay, keys, dragging and closing.

#include "AOPreview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

#include "settings/ResizerSettings.h"
#include "batch/BatchConvert.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"
#include "platform/KeyMapping.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/ZoomLadder.h"

// The zoom in percent at which a view's picture fits its window. The viewer answers when the batch
// window has an application; otherwise it is worked out here, with 4 pixels of the client area
// kept free. A 2000 x 1000 picture in an 804 x 604 view gives min(600/1000, 800/2000) = 40.
double TAOPreview::MainFitZoom(TImgView *View) const {
  if (TAppServices *App = FWindow ? FWindow->App() : nullptr)
    return App->Viewer().GetPreviewFitZoom(View);
  TPxBitmap *B = View->PxBitmap();
  const int IW = View->IsEmpty() ? 0 : B->GetWidth(), IH = View->IsEmpty() ? 0 : B->GetHeight();
  const int CW = View->ClientWidth() - 4, CH = View->ClientHeight() - 4;
  // An empty view or a picture that already fits gives 100, which also keeps the division below
  // from meeting a zero size.
  if (IW == 0 || IH == 0 || (IW <= CW && IH <= CH))
    return 100;
  // A client area under 4 pixels makes CW or CH negative; the outer max turns that into 0.
  return std::max(0.0, std::min(double(CH) / IH, double(CW) / IW) * 100);
}

void TAOPreview::SetViewCursor(TImgView *V) {
  // Two percentage points of slack keep the plain cursor at or near the fit: with a fit of 40 a
  // zoom of 42 still gives cursor 0, and 43 gives 1225.
  V->SetCursorNumber(MainFitZoom(V) + 2 >= V->Zoom() ? 0 : 1225);
}

// Keep decides what happens when the view already has zoom Z. Without it the same request acts as
// a toggle and goes back to the fit, capped at 100, so pressing "A" twice returns there.
void TAOPreview::ZoomMain(bool Keep, double Z) {
  if (Img->Zoom() != Z)
    Img->ZoomAt(Img->ClientWidth() / 2, Img->ClientHeight() / 2, Z);
  else if (!Keep)
    Img->SetZoom(std::min(MainFitZoom(Img), 100.0));
  // Read from the zoom that resulted. The flag lets RememberActualSize count 100 % as wanted even
  // for a picture that fits anyway.
  if (FWindow)
    (ConversionMode ? FWindow->previewZ1_Force100 : FWindow->previewZ0_Force100) = Img->Zoom() == 100;
  if (!FDragging)
    SetViewCursor(Img);
}

// Clears the flag even when the fit itself comes out at 100, so that a small picture shown whole
// is not remembered as a wish for 100 %.
void TAOPreview::FitMain() {
  Img->SetZoom(std::min(MainFitZoom(Img), 100.0));
  if (FWindow)
    (ConversionMode ? FWindow->previewZ1_Force100 : FWindow->previewZ0_Force100) = false;
  if (!FDragging)
    SetViewCursor(Img);
}

// Keep is true here, so a ladder step that returns the current zoom changes nothing instead of
// jumping to the fit.
void TAOPreview::ZoomMainIn() {
  ZoomMain(true, zoomladder::NextZoomInLevel(MainFitZoom(Img), Img->Zoom()));
}

void TAOPreview::ZoomMainOut() {
  ZoomMain(true, zoomladder::NextZoomOutLevel(MainFitZoom(Img), Img->Zoom()));
}

void TAOPreview::ZoomLeft(double Z) {
  if (Img2->Zoom() != Z)
    Img2->ZoomAt(Img2->ClientWidth() / 2, Img2->ClientHeight() / 2, Z);
}

void TAOPreview::ZoomLeftIn() {
  ZoomLeft(zoomladder::NextZoomInLevel(MainFitZoom(Img2), Img2->Zoom()));
}

void TAOPreview::ZoomLeftOut() {
  ZoomLeft(zoomladder::NextZoomOutLevel(MainFitZoom(Img2), Img2->Zoom()));
}

void TAOPreview::ImgViewChange() {
  if (!FActive)
    return;
  const double Z = Img->Zoom();
  setWindowTitle(FBaseCaption + QStringLiteral(" - ") + FShownName + QStringLiteral("  ( ") +
                 QString::number(std::lround(Z)) + QStringLiteral("% )"));
  RememberActualSize();
  // Follow is passed the number of the leading view, 1 here and 2 in Img2ViewChange. Each handler
  // stands back while the other view leads; without that the two would keep driving each other.
  if (ConversionMode && BntCompare->isChecked() && Sync.Syncing != 2) {
    Sync.Follow(*Img, *Img2, 1);
    SetViewCursor(Img2);
  }
}

void TAOPreview::Img2ViewChange() {
  if (FActive && ConversionMode && BntCompare->isChecked() && Sync.Syncing != 1)
    Sync.Follow(*Img2, *Img, 2);
}

// Showing or hiding the second view changes the main view's width, so the fitted state or the
// picture's centre point is taken before the layout and restored after it. Pictures under 11
// pixels on a side are only laid out again.
void TAOPreview::BntCompareClick() {
  if (!FActive)
    return;
  bool Fitted = false, HavePoint = false;
  int PX = 0, PY = 0;
  TPxBitmap *B = Img->PxBitmap();
  if (ConversionMode && !Img->IsEmpty() && B->GetWidth() >= 11 && B->GetHeight() >= 11) {
    ViewCentrePoint(*Img, PX, PY);
    PX = std::clamp(PX, 0, B->GetWidth());
    PY = std::clamp(PY, 0, B->GetHeight());
    HavePoint = true;
    // Must be tested before the resize, since the fit changes with the view's size; 0.1 absorbs
    // rounding.
    Fitted = Img->Zoom() < 100 && Img->Zoom() < MainFitZoom(Img) + 0.1;
  }
  skSkinPanel1Resize();
  if (Fitted) {
    FitMain();
  } else if (HavePoint) {
    // With FActive off, ImgViewChange ignores the scrolling done here. When comparing, it is
    // called once below instead.
    FActive = false;
    Img->LockUpdate();
    ScrollPointToCentre(*Img, PX, PY);
    Img->UnlockUpdate();
    FActive = true;
  }
  if (BntCompare->isChecked()) {
    Img->Update();
    ImgViewChange();
  }
}

// Lays the main picture over the second view at the same zoom and position while the button is
// held. Img3 borrows the bitmap, and the replaced caption waits in FLabel1Caption for the release.
void TAOPreview::BntOverlayMouseDown() {
  Img3->SetSharedBitmap(Img->PxBitmap());
  Img3->LockUpdate();
  Img3->SetZoom(Img->Zoom());
  Img3->SetViewXY(Img->ViewX(), Img->ViewY());
  Img3->UnlockUpdate();
  Img3->setGeometry(Img2->geometry());
  Img3->show();
  Img3->raise();
  FLabel1Caption = Label1->text();
  Label1->setText(Label4->text());
}

void TAOPreview::BntOverlayMouseUp() {
  Img3->hide();
  // Ends the borrowing, so Img3 does not keep pointing at a bitmap that the main view may replace.
  Img3->SetSharedBitmap(nullptr);
  Label1->setText(FLabel1Caption);
}

void TAOPreview::ScrollMain(int DX, int DY) {
  Img->SetViewXY(Img->ViewX() + DX, Img->ViewY() + DY);
}

// Key: a program key code (the views' OnKeyDown and the window's own keys alike).
void TAOPreview::FormKey(int Key) {
  switch (Key) {
  case VK_ESCAPE: reject(); return;
  case 'A': ZoomMain(false, 100); return;
  case 'B':
  case VK_SPACE: FitMain(); return;
  case VK_OEM_PLUS:
  case VK_ADD: ZoomMainIn(); return;
  case VK_OEM_MINUS:
  case VK_SUBTRACT: ZoomMainOut(); return;
  case VK_LEFT: ScrollMain(-100, 0); return;
  case VK_RIGHT: ScrollMain(100, 0); return;
  case VK_UP: ScrollMain(0, -100); return;
  case VK_DOWN: ScrollMain(0, 100); return;
  case VK_HOME: Img->SetViewXY(0, 0); return;
  case VK_END: Img->SetViewXY(1000000, 1000000); return;
  case VK_PRIOR: ConversionMode ? ShowConverted(false) : StepFile(false); return;
  case VK_NEXT: ConversionMode ? ShowConverted(true) : StepFile(true); return;
  default: break;
  }
  // Digits 1 to 9 ask for 100 to 900 %, and repeating one returns to the fit. A negative result
  // leaves the key without effect.
  if (const int Digit = DigitOfKey(Key); Digit == 0)
    FitMain();
  else if (Digit > 0)
    ZoomMain(false, Digit * 100.0);
}

// The base class is not called, so QDialog's own Enter and Escape handling does not run; FormKey
// closes the window on Escape.
void TAOPreview::keyPressEvent(QKeyEvent *Event) {
  TShiftState Shift;
  FormKey(KeyEventToVirtualKey(*Event, Shift));
}

void TAOPreview::ConnectView(TImgView *V, int Which) {
  V->OnViewChange = [this, Which](QObject *, int) { Which == 1 ? ImgViewChange() : Img2ViewChange(); };
  V->OnMouseWheelUp = [this, Which](QObject *, TShiftState, TPoint, bool &Handled) {
    Which == 1 ? ZoomMainIn() : ZoomLeftIn();
    Handled = true;
  };
  V->OnMouseWheelDown = [this, Which](QObject *, TShiftState, TPoint, bool &Handled) {
    Which == 1 ? ZoomMainOut() : ZoomLeftOut();
    Handled = true;
  };
  V->OnKeyDown = [this](QObject *, int &Key, TShiftState) {
    FormKey(Key);
    Key = 0;
  };
  V->OnMouseDown = [this, Which](QObject *, TMouseButton Button, TShiftState Shift, int, int) {
    // FDragging is set for any button and holds the cursor shape; FDragActive, which moves the
    // picture, needs the right button or Ctrl with the left.
    FDragging = true;
    if (Button == mbRight || (Button == mbLeft && Shift.testFlag(ssCtrl))) {
      FDragStart = QCursor::pos();
      FDragScroll[0] = QPoint(Img->ViewX(), Img->ViewY());
      FDragScroll[1] = QPoint(Img2->ViewX(), Img2->ViewY());
      FDragView = Which;
      FDragActive = true;
      Img->SetCursorNumber(1782);
      if (Img2->isVisible())
        Img2->SetCursorNumber(1782);
    }
  };
  V->OnMouseMove = [this, V](QObject *, TShiftState Shift, int, int) {
    if (FActive && FDragActive) {
      if (!Shift.testFlag(ssLeft) && !Shift.testFlag(ssRight)) {
        FDragActive = false;
      } else {
        TImgView *D = FDragView == 1 ? Img : Img2;
        // Measured from the start of the drag, not from the last move, so errors do not add up.
        // With scroll 200 and the cursor moved from 500 to 460, the delta is 40 and the new scroll
        // 240.
        const QPoint Start = FDragScroll[FDragView - 1], Delta = FDragStart - QCursor::pos();
        // Mutes the change handler during the scroll; the one for the dragged view is then called
        // once by hand.
        FActive = false;
        D->SetViewXY(Start.x() + Delta.x(), Start.y() + Delta.y());
        FActive = true;
        if (D == Img)
          ImgViewChange();
        else
          Img2ViewChange();
      }
    }
    if (!FDragging)
      SetViewCursor(V);
    V->setFocus();
  };
  V->OnMouseUp = [this](QObject *, TMouseButton, TShiftState, int, int) {
    FDragging = false;
    FDragActive = false;
    FDragView = 0;
    SetViewCursor(Img);
    SetViewCursor(Img2);
  };
}

void TAOPreview::FormClose() {
  if (!FWindow)
    return;
  const double Z = Img->Zoom();
  RememberActualSize();
  if (ConversionMode) {
    if (FWindow->Settings)
      FWindow->Settings->CompareMode = BntCompare->isChecked();
    // 0 stands for no enlargement to restore: 200 is kept as 200, while 100 gives 0 and is covered
    // by previewZ1_100.
    FWindow->LastConvZoom = Z > 100 ? Z : 0;
    if (Z >= 100) {
      FWindow->ConvScrollX = Img->ViewX();
      FWindow->ConvScrollY = Img->ViewY();
    }
  } else if (Z == 100) {
    FWindow->ViewScrollX = Img->ViewX();
    FWindow->ViewScrollY = Img->ViewY();
  }
}

void TAOPreview::RememberActualSize() {
  if (!FWindow || Img->IsEmpty()) // an empty view says nothing about the zoom wanted
    return;
  const double Z = Img->Zoom();
  const double Fit = MainFitZoom(Img);
  // A zoom of 100 counts when the picture would not fit at that size or when 100 was asked for. A
  // 300 x 200 picture that merely fits does not count. Conversion mode also counts zooms above
  // 100, view mode does not.
  if (ConversionMode)
    FWindow->previewZ1_100 = Z > 100 || (Z == 100 && (Fit < 100 || FWindow->previewZ1_Force100));
  else
    FWindow->previewZ0_100 = Z == 100 && (Fit < 100 || FWindow->previewZ0_Force100);
}

void TAOPreview::done(int Result) {
  // Runs before the base class hides the dialog, so zoom and scroll are read from views still laid
  // out. Closing by reject() comes through here too.
  FormClose();
  QDialog::done(Result);
}
