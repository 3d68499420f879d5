// The zoom commands along the ladder, the zoom combo and its text, the smoothing check box.

#include "viewer/Viewer.h"

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "browser/ListInput.h"
#include "editing/Editing.h"

#include <cmath>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "MainFrameViewer_p.h"
#include "ZoomLadder.h"
#include "settings/ProgramSettings.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Stream.h"
#include "platform/base/Timer.h"
#include "viewer/ViewerInput.h"

namespace {

// Locks the navigator's painting (and the view's, when asked) for a scope.
class TZoomLock {
public:
  // Whether the navigator was locked is stored here rather than asked again later, so the
  // destructor undoes exactly the locks taken, even if the view's navigator changes within the
  // scope.
  TZoomLock(TImgView &Img, TImgView &Nav, bool LockView) : FImg(Img), FNav(Nav), FView(LockView) {
    FNavLocked = Img.Navigator() != nullptr;
    if (FNavLocked)
      FNav.LockUpdate();
    if (FView)
      FImg.LockUpdate();
  }
  // Unlocks in the reverse order of locking, and also runs on an early return or an exception.
  ~TZoomLock() {
    if (FView)
      FImg.UnlockUpdate();
    if (FNavLocked)
      FNav.UnlockUpdate();
  }
  // A copy would unlock a second time for a single lock.
  TZoomLock(const TZoomLock &) = delete;
  TZoomLock &operator=(const TZoomLock &) = delete;

private:
  TImgView &FImg, &FNav;
  bool FView, FNavLocked = false;
};

} // namespace

void TViewer::BuildZoomControls() {
  R.W().ZoomCombo->clear();
  for (const char *T : {"10%", "25%", "50%", "75%", "100%", "125%", "150%", "200%", "300%", "400%", "500%", "600%",
                        "700%", "800%", "900%", "1000%"})
    R.W().ZoomCombo->addItem(QString::fromLatin1(T));
  R.W().ZoomCombo->setEditable(true);
  R.W().ZoomCombo->setCompleter(nullptr); // what is typed stays as typed
  // Typed percentages are not added to the fixed list of choices.
  R.W().ZoomCombo->setInsertPolicy(QComboBox::NoInsert);
  R.W().ZoomCombo->setToolTip(
      QStringLiteral("Image Zoom Ratio (Hold CTRL key down and scroll mouse WHEEL, or Press +/- or 0,1,2...9)"));
  connect(R.W().ZoomCombo, &QComboBox::textActivated, this, [this] { ZoomComboboxClick(); });
  connect(R.W().BntPlayPrev, &QAbstractButton::clicked, this, [this] { R.Editing().BntPlayPrevClick(); });
  connect(R.W().BntPlayNext, &QAbstractButton::clicked, this, [this] { R.Editing().BntPlayNextClick(); });
  connect(R.W().BntImageExit, &QAbstractButton::clicked, this, [this] { R.Editing().BntImageExitClick(); });
  connect(R.W().BntOpen, &QAbstractButton::clicked, this, [this] { BntOpenClick(); });
  connect(R.W().BntSaveAs, &QAbstractButton::clicked, this, [this] { R.Editing().BntSaveAsClick(); });
  connect(R.W().BntFullScreen2, &QAbstractButton::clicked, this, [this] { R.ListInput().BntFullScreenClick(); });
  connect(R.W().BntZoomIn, &QAbstractButton::clicked, this, [this] { ZoomIn(); });
  connect(R.W().BntZoomOut, &QAbstractButton::clicked, this, [this] { ZoomOut(); });
  connect(R.W().chkSmooth, &QAbstractButton::clicked, this, [this] { chkSmoothClick(); });
  Img.OnViewChange = [this](QObject *, int) { ImgViewChange(); };
}

// The middle of the visible area is the fixed point for the zoom buttons, the menu and the combo
// alike.
void TViewer::ZoomAroundCentre(double Value) {
  Img.ZoomAt(Img.ClientWidth() / 2, Img.ClientHeight() / 2, Value);
}

// The fit zoom is one of the steps, in place of its nearest one: with a fit of 110, zooming in
// from 80 gives 110 and then 125, passing over 100. At the top of the ladder the current zoom
// comes back and nothing is done.
void TViewer::ZoomIn() {
  TZoomLock Lock(Img, NavImg, false);
  const double Z = zoomladder::NextZoomInLevel(GetOpenZoom(&Img), Img.Zoom());
  if (Z != Img.Zoom())
    ZoomAroundCentre(Z);
}

void TViewer::ZoomOut() {
  TZoomLock Lock(Img, NavImg, false);
  const double Z = zoomladder::NextZoomOutLevel(GetOpenZoom(&Img), Img.Zoom());
  if (Z != Img.Zoom())
    ZoomAroundCentre(Z);
}

// Percent refers to the full-resolution image, even if a reduced bitmap is on show. With Toggle,
// asking for the zoom already in effect switches to best fit instead.
void TViewer::ZoomTo(double Percent, bool Toggle) {
  FlushDelayedImageUpdates(false);
  // The width is read after the flush, so the conversion below uses the bitmap that is then in
  // place.
  TPxBitmap *B = Img.PxBitmap();
  const int BW = B->IsEmpty() ? 0 : B->GetWidth();
  // A 6000 pixel wide image shown as a 3000 pixel bitmap turns 100 into 200. Rounding down keeps
  // the result whole, which the comparison with the current zoom relies on when a command is
  // repeated.
  if (ReducedFromWidth > 0 && BW > 0)
    Percent = std::floor(Percent * ReducedFromWidth / BW);
  if (Percent == Img.Zoom()) {
    if (Toggle)
      ZoomBestFit(true);
    return;
  }
  // The lock is taken only now, so the best fit branch above runs without it.
  TZoomLock Lock(Img, NavImg, true);
  ZoomAroundCentre(Percent);
}

// Here 100 means one to one for the shown bitmap, with no conversion for a reduced image as ZoomTo
// does. Corner then moves the view to the top left, under the same lock as the zoom.
void TViewer::ZoomToOriginalSize(bool Corner) {
  FlushDelayedImageUpdates(false);
  TZoomLock Lock(Img, NavImg, true);
  if (Img.Zoom() != 100)
    ZoomAroundCentre(100);
  if (Corner)
    Img.SetViewXY(0, 0);
}

void TViewer::ShowActualSize() {
  if (R.App().Viewer().IsBrowserView() && R.App().Viewer().PreviewIsMinimized())
    return;
  if (RawFullSize)
    FlushDelayedImageUpdates(false);
  // Asked once and kept, so unlocking at the end follows the same answer as locking, even if
  // loading changes the visibility.
  const bool Visible = Img.isVisible();
  if (Visible) {
    Img.LockUpdate();
    if (Img.Navigator())
      NavImg.LockUpdate();
  }
  if (!RawFullSize) {
    // Developed at reduced size: read the RAW image again at full size.
    JPEGLoadTimer->SetEnabled(false);
    UpdateImageTimer->SetEnabled(false);
    // Both timers are off by now, so no timed step for the old image comes between this wait and
    // the new load.
    ImgCache2->WaitThreads(true);
    RawPreviewStream.reset();
    TProgramSettings &S = R.App().Settings();
    const QString OldLabel = ProcessingLabel->text();
    TViewerBusyCursor Busy;
    ProcessingLabel->setText(R.App().Msg(35));
    R.App().Viewer().ShowProcessingPanel(true);
    // The shared setting is changed for this one load only. Because the load's exceptions are
    // caught, the lines after it still restore the setting, the panel and the label.
    const int RawSize = S.CanonRawViewSize;
    S.CanonRawViewSize = 2;
    try {
      // If the file has gone, nothing is loaded and the image already shown is still brought to
      // 100.
      if (!CurrentFile.isEmpty() && FileExistsNotDir(CurrentFile))
        ShowImageFile(CurrentFile, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, true);
    } catch (...) {
    }
    S.CanonRawViewSize = RawSize;
    R.App().Viewer().ShowProcessingPanel(false);
    ProcessingLabel->setText(OldLabel);
  }
  if (Img.Zoom() != 100)
    ZoomAroundCentre(100);
  if (Visible) {
    if (Img.Navigator())
      NavImg.UnlockUpdate();
    Img.UnlockUpdate();
  }
}

// Tags 1 to 9 stand for hundreds, so 3 zooms to 300 percent. A null item or one without the
// property gives 0, which matches no branch.
void TViewer::Zoom_MenuClick(QObject *Item) {
  const int Tag = Item ? Item->property("Tag").toInt() : 0;
  if (Tag >= 1 && Tag <= 9)
    ZoomTo(Tag * 100, false);
  else if (Tag == 11)
    ShowActualSize();
  else if (Tag == 12)
    ZoomBestFit(true);
  else if (Tag == 13)
    ZoomIn();
  else if (Tag == 14)
    ZoomOut();
}

void TViewer::BntBestFitClick() {
  ZoomBestFit(true);
}

void TViewer::BntOriginalSizeClick() {
  ZoomToOriginalSize(false);
}

// Text without digits gives 0 and text with too many gives -1; neither is converted or applied.
// With a 3000 pixel bitmap of a 6000 pixel image, "150%" becomes 300. The range check comes after
// the conversion, so it limits the shown scale, not the typed number.
void TViewer::ZoomComboboxClick() {
  int Value = zoomladder::ComboTextValue(R.W().ZoomCombo->currentText());
  TPxBitmap *B = Img.PxBitmap();
  if (Value > 0)
    Value = zoomladder::ToShownScale(Value, B->IsEmpty() ? 0 : B->GetWidth(), ReducedFromWidth);
  if (Value > 1 && Value < 5001 && Value != Img.Zoom())
    ZoomAroundCentre(Value);
  // Runs even when the entry was refused, so the combo goes back to showing the zoom in effect.
  UpdateZoomText();
}

void TViewer::UpdateZoomText() {
  TPxBitmap *B = Img.PxBitmap();
  R.W().ZoomCombo->setEditText(zoomladder::ZoomText(Img.Zoom(), B->IsEmpty() ? 0 : B->GetWidth(), ReducedFromWidth));
  R.W().ZoomCombo->update();
}

void TViewer::ImgViewChange() {
  if (!R.Form().MainWinReady())
    return;
  // The auto-hidden cursor of full screen stays hidden.
  if (!(R.App().Viewer().IsFullScreen() && Img.CursorNumber() == -1))
    R.ViewInput().UpdateViewCursor();
  UpdateZoomText();
  R.App().Viewer().UpdateUndoRedoCommands();
}

// Fits the image again when the browser's preview panel changes size, unless the BestFitWhenOpen
// setting is 0 or 5. Bitmaps under 5 pixels in both directions are left alone.
void TViewer::ImageMainPanelResize() {
  if (!R.App().Viewer().IsBrowserView() || !Img.isVisible())
    return;
  TPxBitmap *B = Img.PxBitmap();
  if (B->IsEmpty() || (B->GetWidth() < 5 && B->GetHeight() < 5))
    return;
  const int Open = R.App().Settings().BestFitWhenOpen;
  if (Open != 0 && Open != 5)
    ZoomBestFit(true);
}

// The setting is stored before the readiness check, so a click during start-up is kept although
// the view's filter does not change yet.
void TViewer::chkSmoothClick() {
  TProgramSettings &S = R.App().Settings();
  S.SmoothView2 = R.W().chkSmooth->isChecked();
  if (!R.Form().MainWinReady())
    return;
  // ViewerZoomFilter matters only while smoothing is on: above 0 it selects Lanczos, otherwise
  // Hermite.
  const TResampleFilter Filter = S.SmoothView2 ? (S.ViewerZoomFilter > 0 ? rfLanczos3 : rfHermite) : rfNone;
  if (Img.ZoomFilter() != Filter)
    Img.SetZoomFilter(Filter);
}
