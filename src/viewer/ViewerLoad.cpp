// Loading files into other windows' views with the viewer's rules, the edit dialogs' previews,
// the fit zooms, best fit and the smoothing filter.

#include "viewer/Viewer.h"

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"

#include <algorithm>
#include <cmath>

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLayout>
#include <QScrollBar>

#include "settings/ProgramSettings.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "viewer/MainFrameViewer_p.h"
#include "viewer/ViewerInput.h"

namespace {

// The general loader of every other extension: by content, orientation by the setting, 1-bit
// images without alpha display, and only GIF, PNG and TIFF keep an alpha channel (BMP and TGA
// drop it, the rest are flattened on white).
void LoadGeneral(TImgView *View, const QString &FileName, bool AutoOrientation) {
  TIOParamsVals *P = View->IO()->IOParams();
  P->JPEG_ENABLEADJUSTORIENTATION = AutoOrientation;
  P->TIFF_AUTOORIENT = AutoOrientation;
  View->IO()->LoadFromFileAuto(FileName);
  // Only a picture of 1 bit times 1 sample turns the alpha display off. The max counts a sample
  // number of 0 as 1, so 1 bit with 0 samples still gives 1, while 8 bits with 3 samples gives 24
  // and keeps it on.
  View->SetEnableAlphaChannel(P->BITSPERSAMPLE * std::max(P->SAMPLESPERPIXEL, 1) != 1);
  TPxBitmap *B = View->PxBitmap();
  const int Type = P->FILETYPE;
  if (Type != ioGIF && Type != ioPNG && Type != ioTIFF && B->HasAlphaChannel()) {
    if (Type == ioBMP || Type == ioTGA)
      B->RemoveAlphaChannel();
    else
      FlattenAlphaOnColor(B, clWhite);
  }
}

} // namespace

// Proc must be attached to Source, because Source is only asked for its size here. A picture wider
// than 4:3 takes the target's full width, any other its full height, and the second side follows
// from the aspect ratio. For a 320x240 target, 1600x900 gives 3600 < 4800 and becomes 320x180,
// while 600x800 becomes 180x240. Small pictures are enlarged as well.
void ResampleIntoPreview(TImgProc *Proc, TPxBitmap *Source, TImgView *Target) {
  const int W = Source->GetWidth(), H = Source->GetHeight();
  if (W <= 0 || H <= 0)
    return;
  int NW, NH;
  if (4 * H < 3 * W) {
    NW = std::max(Target->width(), 1);
    // Rounding a very flat picture can give 0, so each side is held at 1 pixel or more.
    NH = std::max(int(std::lround(double(H) * NW / W)), 1);
  } else {
    NH = std::max(Target->height(), 1);
    NW = std::max(int(std::lround(double(W) * NH / H)), 1);
  }
  Proc->ResampleTo(Target->PxBitmap(), NW, NH, rfFastLinear);
}

// Page counts from 1, and 0 leaves the image index at its default. The extension picks the loader,
// and a failure of any loader ends here without reaching the caller.
void TViewer::LoadFileIntoView(const QString &FileName, TImgView *View, int Page) {
  try {
    TIOParamsVals *P = View->IO()->IOParams();
    // The view's parameters live on from the file before, so they are reset first, and the page
    // index goes in after the reset.
    P->SetDefaultParams();
    if (Page > 0)
      P->SetImageIndex(Page - 1);
    const int Type = ViewerTypeOfExtension(UpperExtension(QFileInfo(FileName).fileName()));
    if (Type == 19) {
      LoadPSDIntoView(View, FileName);
    } else if (IsRawType(Type)) {
      if (Type == 20)
        LoadCrwFile(View, FileName);
      else if (Type == 22)
        LoadCr2File(View, FileName);
      else
        LoadRawFile(View, FileName);
      // A raw loader may leave the view empty, and then the file type is not set to the raw code.
      if (!View->IsEmpty())
        P->FILETYPE = Type;
    } else if (Type >= 50 && Type != 54) {
      LoadVideoFrameToView(View, FileName, false);
      P->FILETYPE = Type;
    } else if (Type != 0 && Type != 54) {
      // The extension is known but none of the loaders here takes it, so the view is blanked
      // instead of keeping the picture before.
      View->Clear();
    } else {
      LoadGeneral(View, FileName, R.App().Settings().AutoOrientation);
    }
    View->Update();
  } catch (...) {
  }
}

// Loads the first image of a file and shrinks it to lie within MaxWidth x MaxHeight. A picture
// that already fits is not enlarged, and limits of 0 or less skip the shrinking.
void TViewer::LoadFileIntoViewFitted(const QString &FileName, TImgView *View, int MaxWidth, int MaxHeight) {
  try {
    TIOParamsVals *P = View->IO()->IOParams();
    P->JPEG_SCALE = 0;
    P->JPEG_DCTMETHOD = 1;
    // The wanted limits are in the parameters before any loader runs. The real size is read back
    // from the bitmap after the load.
    P->WIDTH = MaxWidth;
    P->HEIGHT = MaxHeight;
    P->SetImageIndex(0);
    const int Type = ViewerTypeOfExtension(UpperExtension(QFileInfo(FileName).fileName()));
    int VideoWidth = 0, VideoHeight = 0;
    if (Type == 19) {
      LoadPSDIntoView(View, FileName);
    } else if (IsRawType(Type)) {
      int W = 0, H = 0;
      if (Type == 20)
        LoadCrwToView(FileName, View, W, H);
      else
        LoadRawToView(FileName, View, W, H);
      if (!View->IsEmpty())
        P->FILETYPE = Type;
    } else if (Type >= 50) {
      LoadVideoThumbnailToView(FileName, View, Type == 54, VideoWidth, VideoHeight);
      P->FILETYPE = Type;
    } else if (Type != 0) {
      View->Clear();
    } else {
      LoadGeneral(View, FileName, R.App().Settings().AutoOrientation);
    }
    View->Update();
    TPxBitmap *B = View->PxBitmap();
    if (B->IsEmpty())
      return;
    const int W = B->GetWidth(), H = B->GetHeight();
    // One side over its limit is enough to shrink. The cross products are taken in 64 bits because
    // width times height limit can pass the int range.
    if ((W > MaxWidth || H > MaxHeight) && W > 0 && H > 0 && MaxWidth > 0 && MaxHeight > 0) {
      int NW, NH;
      // The tighter side takes its limit. 6000x4000 into 160x120 compares 720000 with 640000, so
      // the width becomes 160 and the height 106. The cut to int keeps the second side within its
      // limit, and the max keeps a thin strip at 1 pixel.
      if (int64_t(W) * MaxHeight < int64_t(H) * MaxWidth) {
        NH = MaxHeight;
        NW = std::max(int(double(W) * MaxHeight / H), 1);
      } else {
        NW = MaxWidth;
        NH = std::max(int(double(H) * MaxWidth / W), 1);
      }
      // Automatic undo is off for the shrink, so that it leaves no undo step in the target view,
      // and the view's own setting comes back afterwards.
      const bool Undo = View->Proc()->AutoUndo();
      View->Proc()->SetAutoUndo(false);
      // From 480000 source pixels on (800x600) the fast filter is used; 799x600 still gets
      // Lanczos.
      View->Proc()->Resample(NW, NH, int64_t(W) * H > 479999 ? rfFastLinear : rfLanczos3);
      View->Proc()->SetAutoUndo(Undo);
      View->Update();
    }
  } catch (...) {
  }
}

// Before gets the selection, or the whole picture if there is none, scaled to the preview. After
// starts as a copy of it, with that state saved for undo.
void TViewer::FillEffectPreviews(TImgView *Before, TImgView *After) {
  try {
    // Marking the wheel event as handled is all this does, so the preview keeps its zoom and
    // place.
    auto Swallow = [](QObject *, TShiftState, TPoint, bool &Handled) { Handled = true; };
    for (TImgView *V : {Before, After}) {
      V->OnMouseWheelUp = Swallow;
      V->OnMouseWheelDown = Swallow;
      V->SetCursorNumber(0);
    }
    // Without a selection the resampling runs through Img's own processor, so its automatic undo
    // is switched off first. It is still off on return.
    Img.Proc()->SetAutoUndo(false);
    After->Proc()->SetAutoUndo(false);
    if (Img.Selected()) {
      const TRect Sel = Img.SelectionRect(); // inclusive
      TPxBitmap Part;
      // Both edges belong to the selection, hence the + 1: Left 10 and Right 19 make 10 columns.
      const int W = Sel.Right - Sel.Left + 1, H = Sel.Bottom - Sel.Top + 1;
      Part.Allocate(W, H, Img.PxBitmap()->GetPixelFormat());
      Img.PxBitmap()->CopyRectTo(&Part, Sel.Left, Sel.Top, 0, 0, W, H);
      // A processor of its own lets the cut-out be scaled without touching Img. It is declared
      // after Part, so it is destroyed before the bitmap it is attached to.
      TImgProc Temp;
      Temp.SetAttachedBitmap(&Part);
      Temp.SetAutoUndo(false);
      Temp.SetUndoLimit(0);
      ResampleIntoPreview(&Temp, &Part, Before);
      R.App().LoadCursors();
    } else {
      ResampleIntoPreview(Img.Proc(), Img.PxBitmap(), Before);
    }
    Before->Update();
    // Copying the finished preview instead of scaling again makes both sides start out identical.
    After->PxBitmap()->Assign(Before->PxBitmap());
    After->Proc()->SetUndoLocation(pxInMemory);
    After->Proc()->SaveUndo(1);
    After->Update();
  } catch (...) {
  }
}

// Gives the opening zoom in percent, at most 5000. A picture that fits the view opens at 100
// unless the mode is 2, which enlarges it. Of the larger ones, mode 3 fits the width, mode 4 the
// height and the other modes the whole picture: 1600x900 in an 800x600 view gives 50.
double TViewer::GetOpenZoom(TImgView *View) const {
  try {
    const int Mode = R.App().Settings().BestFitWhenOpen;
    const double VW = View->width(), VH = View->height();
    double Reserve = 0;
    // Fitting one side can leave the other overflowing, so room is kept for the scroll bar that
    // then appears. With a bar of 16 the reserve is 17, and a 2000 wide picture in a 1000 wide
    // view gets 49.15. The min keeps the remaining space from going below 0.
    if (R.App().Viewer().IsWindowedViewer() && Mode == 3)
      Reserve = std::min(VW, double(View->verticalScrollBar()->sizeHint().width() + 1));
    else if (R.App().Viewer().IsWindowedViewer() && Mode == 4)
      Reserve = std::min(VH, double(View->horizontalScrollBar()->sizeHint().height() + 1));
    TPxBitmap *B = View->PxBitmap();
    const double IW = B->IsEmpty() ? 0 : B->GetWidth(), IH = B->IsEmpty() ? 0 : B->GetHeight();
    double Z;
    if (IW == 0 || IH == 0 || (VW >= IW && VH >= IH)) {
      if (Mode != 2)
        return 100;
      // Nothing can be enlarged here, and 0 tells ZoomBestFit to leave the zoom alone.
      if (IW == 0 || IH == 0)
        return 0;
      Z = std::min(VW / IW, VH / IH) * 100;
    } else if (Mode == 3) {
      Z = VW - Reserve >= IW ? 100 : (VW - Reserve) / IW * 100;
    } else if (Mode == 4) {
      Z = VH - Reserve >= IH ? 100 : (VH - Reserve) / IH * 100;
    } else {
      Z = std::min(VW / IW, VH / IH) * 100;
    }
    return std::isfinite(Z) ? std::min(Z, 5000.0) : 0;
  } catch (...) {
    return 0;
  }
}

// Fits the whole picture and, unlike GetOpenZoom, enlarges small ones in every mode. An empty view
// gives 1, so the result can be used as a zoom without a check for 0.
double TViewer::GetStretchFitZoom(TImgView *View) const {
  TPxBitmap *B = View->PxBitmap();
  if (B->IsEmpty() || B->GetWidth() <= 0 || B->GetHeight() <= 0)
    return 1;
  return std::min(std::min(double(View->height()) / B->GetHeight(), double(View->width()) / B->GetWidth()) * 100,
                  5000.0);
}

// Only the height counts, so a wide picture may run past the sides of the view. An empty one gives
// 0.
double TViewer::GetFitHeightZoom(TImgView *View) const {
  TPxBitmap *B = View->PxBitmap();
  if (B->IsEmpty() || B->GetHeight() <= 0)
    return 0;
  return std::min(double(View->height()) / B->GetHeight() * 100, 5000.0);
}

// Fits within the client area less 4 pixels each way and does not enlarge. A 204x154 client area
// leaves 200x150, so 400x200 gets 50. The max covers a client area under 4 pixels, where the
// quotient would be negative.
double TViewer::GetPreviewFitZoom(TImgView *View) const {
  TPxBitmap *B = View->PxBitmap();
  const int IW = B->IsEmpty() ? 0 : B->GetWidth(), IH = B->IsEmpty() ? 0 : B->GetHeight();
  const int CW = View->ClientWidth() - 4, CH = View->ClientHeight() - 4;
  if (IW == 0 || IH == 0 || (IW <= CW && IH <= CH))
    return 100;
  return std::max(0.0, std::min(double(CH) / IH, double(CW) / IW) * 100);
}

void TViewer::PlaceViewNow() {
  // Splitters and layouts place their children on posted requests: run them, so that a fit
  // is measured on the view's new size.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (FForm.layout())
    FForm.layout()->activate();
  // The form's layout has just sized these panels, so their own layouts come after it.
  for (QWidget *W : {R.W().ImageMainPanel1, R.W().ImagePanel})
    if (W->layout())
      W->layout()->activate();
}

void TViewer::ZoomBestFit(bool Set) {
  try {
    // GetOpenZoom measures the view, so pending layout has to be done before it is asked.
    PlaceViewNow();
    const double Open = GetOpenZoom(&Img);
    if (Open <= 0 || Img.Zoom() == Open)
      return;
    const bool Navigator = Img.Navigator() != nullptr;
    // The navigator is held still while zoom, filter and cursor change, and released once at the
    // end.
    if (Navigator)
      NavImg.LockUpdate();
    const bool Delayed = Img.DelayZoomFilter();
    // The delay applies to this one zoom change. The former value is put back right after it.
    if (Img.ZoomFilter() != rfNone && Open != 100 && !R.App().Settings().SmoothBeforeShown)
      Img.SetDelayZoomFilter(true);
    if (Set)
      Img.SetZoom(Open);
    else
      Img.SetZoomDirect(Open);
    Img.SetDelayZoomFilter(Delayed);
    Img.SetMouseInteract(miScroll);
    R.ViewInput().UpdateViewCursor();
    if (Navigator)
      NavImg.UnlockUpdate();
  } catch (...) {
  }
}

// With SmoothView2 off the present filter stays. The filter is set only when it differs, and the
// delay is cleared in either case.
void TViewer::ApplySmoothZoomFilter() {
  const TProgramSettings &S = R.App().Settings();
  if (S.SmoothView2) {
    const TResampleFilter F = S.ViewerZoomFilter > 0 ? rfLanczos3 : rfHermite;
    if (Img.ZoomFilter() != F)
      Img.SetZoomFilter(F);
  }
  Img.SetDelayZoomFilter(false);
}
