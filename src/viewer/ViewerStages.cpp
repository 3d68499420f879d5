// Two-stage display and preloading: a large JPEG is first read reduced, the full-quality image
// follows on an I/O thread once the mouse rests; the next file of the direction of travel is
// read ahead on another I/O thread. Pixels pass to the view only on this thread, by moving a
// reader's bitmap once its thread count is 0.

#include "viewer/Viewer.h"

#include "browser/FileCommands.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "browser/ListInput.h"

#include <cmath>

#include <QFileInfo>
#include <QThread>

#include "settings/ProgramSettings.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Stream.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"
#include "viewer/MainFrameViewer_p.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"
#include "browser/ToolLaunchers.h"

namespace {

// Chooses between a full and a reduced first read, later swaps in the full image, and reads the
// next file ahead. A reduced read arms JPEGLoadTimer, whose handler starts ImgCache2 filling
// SecondStageBitmap; UpdateImageTimer then polls until the pixels can move into Img. A
// ReducedFromWidth above 0 marks a reduced image still waiting for its full one. Both handlers can
// also be called with a null sender, and then wait for the reader instead of trying again later.
// CacheTimer separately drives ImgCacheNext, whose result counts only while PreloadedFile names
// it.
void Rearm(TTimer *Timer, int Interval) {
  Timer->SetEnabled(false);
  Timer->SetInterval(Interval);
  Timer->SetEnabled(true);
}

} // namespace

// A preview on the second monitor does not count, even in browser view. DisplayBox asks
// IsBrowserView alone, so the two can differ.
bool TViewer::IsBrowserPreview() const {
  return R.App().Viewer().IsBrowserView() && !R.Full().PreviewOnSecondMonitor();
}

// Browser view uses the view's own size unless ForViewer is set. Otherwise each dimension takes
// the larger value: a 1920 x 1080 monitor and a 2000 x 900 view give 2000 x 1080.
QSize TViewer::DisplayBox(bool ForViewer) const {
  const QSize View(Img.width(), Img.height());
  if (R.App().Viewer().IsBrowserView() && !ForViewer)
    return View;
  const QSize Monitor = MonitorSize();
  return {std::max(Monitor.width(), View.width()), std::max(Monitor.height(), View.height())};
}

// True lets the load go on, also when no size could be read, and the declared size is then 0 x 0.
// On false, Divisor is the smallest JPEG reduction that fits the cap, or 0 when none does.
bool TViewer::CheckDeclaredSize(const QString &FileName, int &DeclaredWidth, int &DeclaredHeight, int &Divisor) {
  DeclaredWidth = DeclaredHeight = 0;
  Divisor = 1;
  // A separate reader keeps the parameters already prepared in Img untouched.
  TImgIO Probe;
  Probe.IOParams()->JPEG_SKIPMETADATA = true;
  Probe.IOParams()->JPEG_SCALE = 1;
  Probe.ParamsFromFile(FileName);
  const TIOParamsVals *P = Probe.IOParams();
  if (Probe.AbortFlag() || P->FILETYPE == 0 || P->WIDTH <= 0 || P->HEIGHT <= 0)
    return true; // nothing declared: the load decides
  DeclaredWidth = P->WIDTH;
  DeclaredHeight = P->HEIGHT;
  if (ImageSizeAllowed(DeclaredWidth, DeclaredHeight))
    return true;
  // The divisors 2, 4 and 8 are tried in turn and the sizes are rounded up: a width of 30001 at 4
  // counts as 30004 / 4 = 7501. The 64-bit sum cannot overflow near the int limit.
  Divisor = 0;
  if (P->FILETYPE == ioJPEG)
    for (int D : {2, 4, 8})
      if (ImageSizeAllowed((int64_t(DeclaredWidth) + D - 1) / D, (int64_t(DeclaredHeight) + D - 1) / D)) {
        Divisor = D;
        break;
      }
  return false;
}

// Common start of the RAW and the ordinary first stage. With an empty NextFile a running
// read-ahead is left alone.
TIOParamsVals *TViewer::BeginFirstStage(const QString &NextFile) {
  if (!NextFile.isEmpty()) {
    // Forgetting the name first keeps the aborted read from being taken as a finished one. The
    // thread is only told to stop here; CacheTimerTimer waits for it before the next read.
    PreloadedFile.clear();
    if (ImgCacheNext->ThreadsCount() > 0)
      ImgCacheNext->SetAbortFlag(true);
  }
  TIOParamsVals *P = Img.IO()->IOParams();
  const bool Orient = R.App().Settings().AutoOrientation;
  P->JPEG_ENABLEADJUSTORIENTATION = Orient;
  P->TIFF_AUTOORIENT = Orient;
  return P;
}

// Reports through Img and OversizeNote: a refusal leaves Img empty, which ShowImageFile treats as
// a failed load. Width and Height may be 0 when the caller does not know them.
void TViewer::LoadImageFirstStage(const QString &FileName, int Width, int Height, int KnownType,
                                     const QString &NextFile, bool ApplyOpenZoom, bool ForViewer) {
  const TProgramSettings &S = R.App().Settings();
  // 1., 2.
  TIOParamsVals *P = BeginFirstStage(NextFile);
  P->SetGetThumbnail(false);
  Img.PxBitmap()->SetLocation(pxInMemory);

  // The declared size against the pixel cap: above it only a JPEG reduction that fits is shown,
  // without a full stage; anything else is refused.
  int DeclaredWidth = 0, DeclaredHeight = 0, Divisor = 1;
  if (!CheckDeclaredSize(FileName, DeclaredWidth, DeclaredHeight, Divisor)) {
    const QString Size = FormatThousands(DeclaredWidth) + QStringLiteral(" x ") + FormatThousands(DeclaredHeight);
    Img.Clear();
    if (Divisor == 0) {
      OversizeNote = FillMessageArgs(QStringLiteral("The image is too large to open: %1% pixels (at most %2% pixels)."),
                                     Size, FormatThousands(MaxImagePixels));
      return;
    }
    P->JPEG_SCALE = JpegScaleOfDivisor(Divisor);
    Img.IO()->LoadFromFileAuto(FileName);
    OversizeNote = FillMessageArgs(Img.IsEmpty() ? QStringLiteral("The image is too large to open: %1% pixels (at most %2% pixels).")
                                                 : QStringLiteral("The image is too large to show whole: %1% pixels, shown at 1/%3%."),
                                   Size, FormatThousands(MaxImagePixels), QString::number(Divisor));
    return;
  }
  if (KnownType == ioJPEG && (Width <= 0 || Height <= 0)) {
    Width = DeclaredWidth;
    Height = DeclaredHeight;
  }

  // 3. Only a JPEG more than twice the display box in one dimension is read reduced.
  bool Reduce = false;
  const QSize Box = DisplayBox(ForViewer);
  const int ViewW = Img.width(), ViewH = Img.height();
  if (KnownType == ioJPEG) {
    // Turns the size to the box's orientation before comparing: for a 1920 x 1080 box, 3000 x 4000
    // is tested as 4000 x 3000.
    if ((Box.width() > Box.height() && Width < Height) || (Box.height() > Box.width() && Width > Height))
      std::swap(Width, Height);
    Reduce = !R.Tools().SlideshowActive() && !NoReducedLoading && ApplyOpenZoom &&
             (S.BestFitWhenOpen == 1 || S.BestFitWhenOpen == 2 || IsBrowserPreview()) && S.SmoothView2 &&
             (Width / 2 > Box.width() || Height / 2 > Box.height()) && Width > 20 && Height > 20 && ViewW > 20 &&
             ViewH > 20;
    // In the browser preview the half-size image must still shrink to 80% or less. An 800 x 600
    // view with an 1800 x 1300 file gives min(800/900, 600/650) = 0.89, so that file is read in
    // full.
    if (Reduce && IsBrowserPreview())
      Reduce = std::min(double(ViewW) / (Width / 2), double(ViewH) / (Height / 2)) <= 0.8;
  }
  if (Reduce) {
    // 4. Quarter scale, or half where a quarter would have to be enlarged.
    int Scale = 3;
    // The browser preview also takes half scale when the monitor can hold the half-size image, as
    // 1920 x 1080 does for a 3840 x 2160 file.
    if (R.App().Viewer().IsBrowserView() && !ForViewer) {
      const double Ratio = std::min(double(ViewW) / (Width / 4), double(ViewH) / (Height / 4));
      const QSize Monitor = MonitorSize();
      if (Ratio > 1.0 || (Monitor.width() >= Width / 2 && Monitor.height() >= Height / 2))
        Scale = 2;
    } else {
      // For a 1920 x 1080 box, 6000 x 4000 has a quarter of 1500 x 1000 and a ratio of 1.08, so
      // half is read. 8000 x 6000 gives 0.72 and stays at a quarter.
      const double Ratio = std::min(double(Box.width()) / (Width / 4), double(Box.height()) / (Height / 4));
      if (Ratio > 1.0)
        Scale = 2;
    }
    P->JPEG_SCALE = uint8_t(Scale);
    P->WIDTH = ViewW;
    P->HEIGHT = ViewH;
    Img.IO()->LoadFromFileAuto(FileName);
    // The scale really used decides: at 1 the image is already full and no second stage is needed.
    if (!Img.IsEmpty() && !Img.IO()->AbortFlag() && P->FILETYPE == ioJPEG && P->JPEG_SCALEUSED > 1)
      ArmSecondStage(P->JPEG_FILEWIDTH, P->JPEG_FILEHEIGHT);
    return;
  }
  // 5.
  P->JPEG_SCALE = 1;
  Img.IO()->LoadFromFileAuto(FileName);
}

// Starts the full read of the shown file. A timer call never waits for a running reader but aborts
// it and returns in 50 ms; a direct call stops the reader and waits.
void TViewer::JPEGLoadTimerTimer(QObject *Sender) {
  if (!R.Form().MainWinReady())
    return;
  try {
    if (Sender == JPEGLoadTimer) {
      if (ImgCache2->ThreadsCount() > 0 || R.ListInput().ListMouseDown() || R.Files().FileOperationBusy()) {
        if (ImgCache2->ThreadsCount() > 0)
          ImgCache2->SetAbortFlag(true);
        Rearm(JPEGLoadTimer, 50);
        return;
      }
    } else if (ImgCache2->ThreadsCount() > 0) {
      ImgCache2->WaitThreads(true);
    }
    JPEGLoadTimer->SetEnabled(false);
    if (CurrentFile.isEmpty() || ReducedFromWidth <= 0)
      return;
    ImgCache2->WaitThreads(false);
    TIOParamsVals *P = ImgCache2->IOParams();
    P->JPEG_ENABLEADJUSTORIENTATION = R.App().Settings().AutoOrientation;
    P->TIFF_AUTOORIENT = R.App().Settings().AutoOrientation;
    P->JPEG_SCALE = 1;
    P->SetGetThumbnail(false);
    // Emptied first, so pixels of an earlier read cannot pass for this one.
    SecondStageBitmap->FreeImage(true);
    // Stays set when no thread can be made: the swap then keeps the reduced image.
    ImgCache2->SetAbortFlag(true);
    // Lets the swap see that the viewer has moved to another file meanwhile.
    FSecondStageFile = CurrentFile;
    if (RawPreviewStream) {
      P->JPEG_ENABLEADJUSTORIENTATION = ReducedFromWidth > ReducedFromHeight;
      // Rewound each time, because a paused read can be started again on the same stream.
      RawPreviewStream->SetPosition(0);
      ImgCache2->LoadFromStreamJpeg(RawPreviewStream.get());
    } else {
      ImgCache2->LoadFromFileJpeg(CurrentFile);
    }
    Rearm(UpdateImageTimer, 50);
  } catch (...) {
  }
}

// Swaps the full image in. A timer call holds off while the mouse is down, files are being worked
// on, the reader runs or less than 1000 ms have passed since the last activity; a direct call
// skips these tests.
void TViewer::UpdateImageTimerTimer(QObject *Sender) {
  bool Locked = false;
  try {
    if (Sender == UpdateImageTimer) {
      if (!R.Form().MainWinReady() || R.ViewInput().ViewMouseDown() || R.ListInput().ListMouseDown() || R.Files().FileOperationBusy() || ImgCache2->ThreadsCount() > 0 ||
          std::llabs(TFrameForm::TickCount() - LastActivityTick) < 1000)
        return; // stays armed
    }
    // The reader must have ended before the stream below is freed, since it may be reading from
    // it.
    ImgCache2->WaitThreads(false);
    UpdateImageTimer->SetEnabled(false);
    RawPreviewStream.reset();
    TPxBitmap *Full = SecondStageBitmap.get();
    // Only a full read of the expected size of the shown file replaces the reduced image.
    if (ImgCache2->AbortFlag() || Full->IsEmpty() || ReducedFromWidth <= 0 || FSecondStageFile != CurrentFile ||
        Full->GetWidth() != ReducedFromWidth || Full->GetHeight() != ReducedFromHeight || Img.IsEmpty()) {
      // Gives up the second stage and leaves the reduced image on show.
      ReducedFromWidth = ReducedFromHeight = 0;
      JPEGLoadTimer->SetEnabled(false);
      if (!Full->IsEmpty())
        Full->FreeImage(true);
      UpdateZoomText();
      return;
    }
    Img.LockUpdate();
    Locked = true;
    TPxBitmap *Shown = Img.PxBitmap();
    const int ShownW = Shown->GetWidth(), ShownH = Shown->GetHeight();
    const double Factor = double(ReducedFromWidth) / ShownW;
    // 4. The zoom to keep: the fit again, or the same apparent size at full resolution.
    double Keep = -1;
    // A zoom within 1 of the opening zoom is fitted again. Otherwise the size on screen is kept:
    // 1500 pixels at 80% become 6000 at 1500 * 80 / 6000 = 20%.
    if (std::abs(Img.Zoom() - GetOpenZoom(&Img)) > 1)
      Keep = ShownW * Img.Zoom() / ReducedFromWidth;
    // The centre is taken while the reduced bitmap is still in place, then scaled to full-image
    // coordinates.
    const int CW = Img.ClientWidth() / 2, CH = Img.ClientHeight() / 2;
    const double CentreX = Img.ScrToBmpX(CW) * Factor, CentreY = Img.ScrToBmpY(CH) * Factor;
    // 5. The selection's rectangle, scaled; edges at the border stay at the border. Other
    // shapes are scaled with the bitmap.
    const bool HadSelection = Img.Selected() && Img.SelectionKind() == ivskRectangle;
    const bool HadShape = Img.Selected() && !HadSelection;
    int L = 0, T = 0, Rt = 0, B = 0;
    if (HadSelection) {
      // The right and bottom edges become exclusive: at factor 4, columns 10 to 19 give 40 to 80.
      const TRect Sel = Img.SelectionRect(); // inclusive
      L = int(std::floor(Sel.Left * Factor));
      T = int(std::floor(Sel.Top * Factor));
      Rt = int(std::ceil((Sel.Right + 1) * Factor));
      B = int(std::ceil((Sel.Bottom + 1) * Factor));
      if (L < 1)
        L = 0;
      if (T < 1)
        T = 0;
      // Set outright, so rounding cannot put a selection that touches the border one pixel off.
      if (Sel.Right >= ShownW - 1)
        Rt = ReducedFromWidth;
      if (Sel.Bottom >= ShownH - 1)
        B = ReducedFromHeight;
    }
    // 6.
    Full->MoveContentTo(Shown);
    if (HadShape)
      Img.ScaleSelection(Factor); // before the update, which drops a mask of the old size
    Img.IO()->AssignParams(ImgCache2.get());
    ReducedFromWidth = ReducedFromHeight = 0;
    // 7.
    Img.UpdateNoPaint();
    if (Keep > 0) {
      if (Keep >= 99 && Keep <= 101)
        Keep = 100;
      Img.SetZoom(Keep);
      // Puts the old centre back in the middle: a centre of 3000 at 20% with a half width of 400
      // gives a view position of 200.
      Img.SetViewXY(int(std::lround(CentreX * Keep / 100 - CW)), int(std::lround(CentreY * Keep / 100 - CH)));
    } else {
      const double Z = GetOpenZoom(&Img);
      if (Z > 0)
        Img.SetZoom(Z);
    }
    if (HadSelection)
      Img.Select(L, T, Rt, B);
    Img.Update();
    // Cleared before unlocking, so an exception from there cannot unlock a second time in the
    // handler.
    Locked = false;
    Img.UnlockUpdate();
    R.App().Viewer().InvalidateMagnifierSource();
    UpdateZoomText();
  } catch (...) {
    // Only this swap's lock: a caller's lock stays.
    if (Locked)
      Img.UnlockUpdate();
  }
}

// Only makes sure the full read has ended. The swap is left to UpdateImageTimer, which the handler
// arms.
void TViewer::CompleteFullQualityLoad(bool ShowHourglass) {
  TViewerBusyCursor Busy(ShowHourglass);
  if (JPEGLoadTimer->Enabled()) {
    JPEGLoadTimer->SetEnabled(false);
    JPEGLoadTimerTimer(nullptr);
  }
  ImgCache2->WaitThreads(false);
}

// Goes further than CompleteFullQualityLoad: the swap is done before it returns. With neither
// timer armed nothing is pending.
void TViewer::FlushDelayedImageUpdates(bool) {
  if (!JPEGLoadTimer->Enabled() && !UpdateImageTimer->Enabled())
    return;
  TViewerBusyCursor Busy;
  if (JPEGLoadTimer->Enabled()) {
    JPEGLoadTimerTimer(nullptr);
    UpdateImageTimerTimer(nullptr);
  } else {
    UpdateImageTimerTimer(nullptr);
  }
}

// Pausing stores each timer's interval in its tag, with 0 for a stopped timer, and resuming arms
// them from there.
void TViewer::PauseDelayedImageUpdates(bool Pause, int Delay) {
  if (Pause) {
    JPEGLoadTimer->SetTag(JPEGLoadTimer->Enabled() ? JPEGLoadTimer->Interval() : 0);
    UpdateImageTimer->SetTag(UpdateImageTimer->Enabled() ? UpdateImageTimer->Interval() : 0);
    JPEGLoadTimer->SetEnabled(false);
    UpdateImageTimer->SetEnabled(false);
    if (ImgCache2->ThreadsCount() > 0) {
      // The stopped read has to begin again, so only the load timer is resumed; its handler arms
      // the swap timer afterwards.
      ImgCache2->WaitThreads(true);
      JPEGLoadTimer->SetTag(100); // the read starts again 100 ms after resuming
      UpdateImageTimer->SetTag(0);
    }
    return;
  }
  // Nothing was paused, so a resume without a pause returns without even the delay.
  if (JPEGLoadTimer->Tag() == 0 && UpdateImageTimer->Tag() == 0)
    return;
  if (Delay > 0)
    QThread::msleep(unsigned(Delay));
  if (!CurrentFile.isEmpty() && FileExistsNotDir(CurrentFile)) {
    // A tag of 0 keeps its timer stopped.
    for (TTimer *Timer : {JPEGLoadTimer, UpdateImageTimer})
      if (Timer->Tag() > 0)
        Rearm(Timer, Timer->Tag());
  }
  // Cleared also when the file is gone, so a second resume cannot start old work.
  JPEGLoadTimer->SetTag(0);
  UpdateImageTimer->SetTag(0);
}

// Drops pending work and leaves the shown image as it is. It waits for the reader only when a RAW
// preview stream has to be freed.
void TViewer::CancelDelayedWork() {
  for (TTimer *Timer : {JPEGLoadTimer, UpdateImageTimer}) {
    Timer->SetEnabled(false);
    Timer->SetTag(0);
  }
  if (ImgCache2->ThreadsCount() > 0)
    ImgCache2->SetAbortFlag(true);
  if (RawPreviewStream) {
    ImgCache2->WaitThreads(false); // the reader may still be reading the stream
    RawPreviewStream.reset();
  }
  DrawImageTimer->SetEnabled(false);
}

// Starts reading the requested next file. While an earlier reader still runs, it is aborted and
// the timer fires again.
void TViewer::CacheTimerTimer(QObject *) {
  if (ImgCacheNext->ThreadsCount() > 0) {
    PreloadedFile.clear();
    ImgCacheNext->SetAbortFlag(true);
    return; // stays armed
  }
  CacheTimer->SetEnabled(false);
  // A tag of 1 marks a run in progress, so a nested call returns at once.
  if (!R.Form().MainWinReady() || CacheTimer->Tag() == 1 || PreloadRequestFile.isEmpty())
    return;
  if (PreloadSuspended) {
    PreloadRequestFile.clear();
    return;
  }
  CacheTimer->SetTag(1);
  try {
    const TProgramSettings &S = R.App().Settings();
    const QString File = PreloadRequestFile;
    // Files with a viewer type by extension, such as PSD, RAW and video, have loaders of their own
    // and are not read ahead.
    if ((R.App().Viewer().IsBrowserView() && R.App().Viewer().PreviewIsMinimized()) || ViewerTypeOfExtension(UpperExtension(QFileInfo(File).fileName())) != 0) {
      PreloadRequestFile.clear();
    } else if (File != PreloadedFile && FileExistsNotDir(File)) {
      PreloadedFile.clear();
      ImgCacheNext->WaitThreads(true);
      WaitForFileUnlocked(File, true);
      TIOParamsVals *P = ImgCacheNext->IOParams();
      P->SetDefaultParams();
      P->JPEG_ENABLEADJUSTORIENTATION = S.AutoOrientation;
      P->TIFF_AUTOORIENT = S.AutoOrientation;
      const QSize Box = DisplayBox(true);
      int W = PreloadRequestWidth, H = PreloadRequestHeight;
      if ((Box.width() > Box.height() && W < H) || (Box.height() > Box.width() && W > H))
        std::swap(W, H);
      // Half scale is used when half the image still exceeds the box in one dimension: 6000 x 4000
      // against 1920 x 1080 gives 3000 > 1920.
      const bool Half = !NoReducedLoading && S.SmoothView2 && (Box.width() < W / 2 || Box.height() < H / 2) &&
                        (S.BestFitWhenOpen == 1 || S.BestFitWhenOpen == 2 || IsBrowserPreview());
      P->JPEG_SCALE = Half ? 2 : 1;
      P->SetGetThumbnail(false);
      PreloadBitmap->FreeImage(true);
      // Stamped before the read starts, so TakePreloadedImage rejects a file that changed during
      // or after it.
      const TFileSizeAndTime Stamp = GetFileSizeAndTime(File);
      FPreloadSize = Stamp.Size;
      FPreloadDosTime = Stamp.DosTime;
      // Stays set when no thread can be made, so nothing is taken.
      ImgCacheNext->SetAbortFlag(true);
      ImgCacheNext->LoadFromFileAuto(File);
      // Named while the thread may still be reading; TakePreloadedImage waits for it before using
      // the bitmap.
      PreloadedFile = File;
      PreloadRequestFile.clear();
    }
  } catch (...) {
  }
  // Outside the try block, so an exception cannot leave the tag at 1 and block later read-ahead.
  CacheTimer->SetTag(0);
}

// The names go first so nothing can be taken, and the reader must end before its bitmap is
// touched. Up to 10000 pixels are kept: 100 x 100 stays, 101 x 100 is cut to 1 x 1.
void TViewer::ClearNextImageCache() {
  PreloadedFile.clear();
  PreloadRequestFile.clear();
  PreloadRequestWidth = PreloadRequestHeight = 0;
  ImgCacheNext->WaitThreads(true);
  if (!PreloadBitmap->IsEmpty() && int64_t(PreloadBitmap->GetWidth()) * PreloadBitmap->GetHeight() > 10000)
    PreloadBitmap->Allocate(1, 1, pxRGB24);
}
