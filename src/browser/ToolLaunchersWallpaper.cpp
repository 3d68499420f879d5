// Wallpaper files: the four writers of the wallpaper window's styles, clearing the wallpaper and
// opening the wallpaper windows.

#include "browser/ToolLaunchers.h"
#include "browser/WallpaperFile.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include "app/MainWin.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "settings/StringCollection10.h"
#include "controls/FileListModel.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxBitmap.h"
#include "platform/ShellUtils.h"
#include "platform/base/OstrelUtils.h"
#include "tools/wallpaper/WallPaperWindow.h"
#include "tools/wallpaper/WallpaperAnywhere.h"
#include "viewer/MainFrameViewer_p.h"

namespace {

// Source resampled with Lanczos3 into Scratch so that it touches the screen's edges: the full
// width S when the image is wider than the screen's shape, else the full height T.
void ResampleToScreen(TImgView *Source, TImgView *Scratch, QSize Screen) {
  // The sides are held in 64 bits because the shape test multiplies them by the screen's sides,
  // and such a product can pass the 32-bit range for a large image.
  const int64_t W = Source->PxBitmap()->GetWidth(), H = Source->PxBitmap()->GetHeight();
  TNoAutoUndo NoUndo(Source->Proc());
  // Cross-multiplied comparison of the two shapes, without rounding. On a 1920 x 1080 screen a
  // 4000 x 2000 image gives 3840000 < 4320000 and gets the width 1920; a 3000 x 3000 image fails
  // the test and gets the height 1080. The side passed as -1 follows from the other.
  if (H * Screen.width() < W * Screen.height())
    Source->Proc()->ResampleTo(Scratch->PxBitmap(), Screen.width(), -1, rfLanczos3);
  else
    Source->Proc()->ResampleTo(Scratch->PxBitmap(), -1, Screen.height(), rfLanczos3);
}

} // namespace

// The name is appended directly, so the settings folder's text has to end with its separator. The
// styles share this one file, each overwriting the last.
QString TToolLaunchers::WallpaperFileName() const {
  return R.App().OwnerWindow()->ConfigFolder() + QStringLiteral("REVedudoDuvaRizar.odu");
}

bool SaveAndSetWallpaper(TImgView *View, const QString &FileName, bool Tile) {
  try {
    View->IO()->SaveToFileBMP(FileName);
  } catch (...) {
    return false;
  }
  // A save can end without an exception and still be incomplete. The existence test alone would
  // accept the file of an earlier wallpaper, so the abort flag is asked first.
  if (View->IO()->AbortFlag() || !QFileInfo(FileName).isFile())
    return false;
  return SetDesktopWallpaper(FileName, Tile, false);
}

// "Center" and "Tile": shrunk to the screen when larger, else unchanged.
static bool MakeShrunkWallpaper(TAppServices &App, TImgView *Source, TImgView *Scratch, bool Tile) {
  const QSize Screen = App.MonitorSize();
  const int W = Source->PxBitmap()->GetWidth(), H = Source->PxBitmap()->GetHeight();
  // Both sides have to fit for the image to go out unchanged, and Scratch is then not touched. A
  // 2500 x 500 image on a 1920 x 1080 screen is too wide and becomes 1920 x 384.
  if (W <= Screen.width() && H <= Screen.height())
    return SaveAndSetWallpaper(Source, App.WallpaperFileName(), Tile);
  ResampleToScreen(Source, Scratch, Screen);
  return SaveAndSetWallpaper(Scratch, App.WallpaperFileName(), Tile);
}

bool TToolLaunchers::MakeWallpaperCentered(TImgView *Source, TImgView *Scratch) {
  TViewerBusyCursor Busy;
  return MakeShrunkWallpaper(R.App(), Source, Scratch, false);
}

bool TToolLaunchers::MakeWallpaperTiled(TImgView *Source, TImgView *Scratch) {
  TViewerBusyCursor Busy;
  return MakeShrunkWallpaper(R.App(), Source, Scratch, true);
}

// Unlike the centred style this one also enlarges: on a 1920 x 1080 screen an 800 x 600 image
// becomes 1440 x 1080. Only an image of exactly the screen's size skips the resampling.
bool TToolLaunchers::MakeWallpaperFitted(TImgView *Source, TImgView *Scratch) {
  TViewerBusyCursor Busy;
  const QSize Screen = R.App().MonitorSize();
  if (Source->PxBitmap()->GetWidth() == Screen.width() && Source->PxBitmap()->GetHeight() == Screen.height())
    return SaveAndSetWallpaper(Source, WallpaperFileName(), false);
  ResampleToScreen(Source, Scratch, Screen);
  return SaveAndSetWallpaper(Scratch, WallpaperFileName(), false);
}

bool TToolLaunchers::MakeWallpaperAsSeen(TImgView *Source, TImgView *Scratch, double Zoom, double VertFraction,
                                     double HorzFraction) {
  TViewerBusyCursor Busy;
  // Written as a negation so that a NaN zoom is refused along with zero and negative ones; the
  // zoom is a divisor below.
  if (!(Zoom > 0) || Source->PxBitmap()->IsEmpty())
    return false;
  const QSize Screen = R.App().MonitorSize();
  const int S = Screen.width(), T = Screen.height();
  TPxBitmap *B = Scratch->PxBitmap();
  // The crops and the resampling work in place, so they run on a copy and Source keeps its image.
  B->Assign(Source->PxBitmap());
  TNoAutoUndo NoUndo(Scratch->Proc());
  const int W = B->GetWidth(), H = B->GetHeight();
  // The offset of the seen part: the fraction of the side, at most where the part ends at the
  // image's edge, never before its start.
  auto Offset = [Zoom](int Side, int Seen, double Fraction) {
    // Offsets are in unzoomed image pixels. With Side 4000, Zoom 0.5 and Seen 1920 the largest is
    // (2000 - 1920) / 0.5 = 160, so a fraction of 0.1, asking for 400, ends at 160. When the
    // zoomed side is smaller than the screen the limit is negative and the offset becomes 0.
    const double Largest = std::floor((Side * Zoom - Seen) / Zoom);
    return int(std::max(0.0, std::min(std::floor(Side * Fraction), Largest)));
  };
  const int Left = Offset(W, S, HorzFraction), Top = Offset(H, T, VertFraction);
  // Cropping comes before resampling so that only the seen part is scaled. The extent is the
  // screen's size taken back to image pixels, 1280 x 720 for a 1920 x 1080 screen at Zoom 1.5,
  // rounded up so that the part does not fall short.
  Scratch->Proc()->Crop(Left, Top, Left + int(std::ceil(S / Zoom)), Top + int(std::ceil(T / Zoom)));
  // B is Scratch's own bitmap, so its width here is already that of the cropped part.
  Scratch->Proc()->Resample(int(std::ceil(Zoom * B->GetWidth())), -1, rfLanczos3);
  // Rounding up can leave the result slightly larger than the screen; the surplus is cut at the
  // right and bottom. Crop takes inclusive corners, hence S - 1 and T - 1.
  if (B->GetWidth() > S || B->GetHeight() > T)
    Scratch->Proc()->Crop(0, 0, S - 1, T - 1);
  return SaveAndSetWallpaper(Scratch, WallpaperFileName(), false);
}

// A pending load is finished before the modal window opens. Exceptions end here, so a failure in
// the window does not travel on to the caller.
void TToolLaunchers::SetWallpaper1Click(QObject *) {
  try {
    R.Form().FinishPendingLoad(true);
    R.App().LoadCursors();
    TWallPaperWindow Window(&R.App(), R.App().OwnerWindow());
    R.App().ShowModalForm(&Window);
    R.App().LoadCursors();
  } catch (...) {
  }
}

void TToolLaunchers::Context_ClearClick() {
  R.App().Viewer().ShowProcessingPanel(true);
  // No file name is given, which takes the wallpaper away. The result is not looked at, so the
  // panel is hidden whether or not the desktop accepted the change.
  SetDesktopWallpaper(QString(), false, false);
  R.App().Viewer().ShowProcessingPanel(false);
}

void TToolLaunchers::OpenWallpaperAnywhere() {
  try {
    R.Form().FinishPendingLoad(true);
    TMainWin *Owner = R.App().OwnerWindow();
    Owner->ShowBusyCursor();
    // The loop below runs processEvents, which lets user input through; the browser's controls
    // stay disabled until the files are added.
    R.App().Browser().SetControlsEnabled(false);
    R.Form().InitProgressDialog(R.App().Msg(61), R.App().Msg(62));
    QStringList Files;
    const TFileListView *List = R.App().Browser().GetActiveListView();
    for (int Row : List->SelectedRows()) {
      // Inside this loop R is the list's record and hides the member R. Folders, rows without a
      // record and image types outside 1 to 49 are skipped.
      const TMyMCThumbnail *R = List->Model()->Record(Row);
      if (R && !R->IsFolder && R->ImageType > 0 && R->ImageType < 50)
        Files << R->FullPath();
    }
    const QString CurrentFile = R.App().Viewer().GetCurrentFile();
    if (Files.isEmpty() && !CurrentFile.isEmpty() && FileExistsNotDir(CurrentFile))
      Files << CurrentFile;
    bool Cancelled = false;
    // Declared outside the inner try so that the clean-up after it runs in either case; it stays
    // null when the constructor throws.
    std::unique_ptr<TWallpaperAnywhere> Window;
    try {
      if (!Files.isEmpty()) {
        Owner->HideBusyCursor();
        R.Form().SharedProgressDialog()->show();
        QCoreApplication::processEvents();
      }
      Window = std::make_unique<TWallpaperAnywhere>(&R.App(), Owner);
      for (int I = 0; I < Files.size() && !Cancelled; ++I) {
        Window->addAFile(Files[I]);
        R.Form().SharedProgressDialog()->setValue(int((I + 1) * 100 / Files.size()));
        QCoreApplication::processEvents();
        // A cancel arrives through the events just processed, as Tag 1 on the dialog. It therefore
        // takes effect between files, never in the middle of one.
        Cancelled = R.Form().SharedProgressDialog()->property("Tag").toInt() == 1;
      }
    } catch (...) {
    }
    if (!Files.isEmpty()) {
      R.Form().SharedProgressDialog()->setValue(100);
      R.Form().SharedProgressDialog()->hide();
    }
    R.App().Browser().SetControlsEnabled(true);
    Owner->HideBusyCursor();
    // An exception while adding files does not set Cancelled, so the window still opens with what
    // it received before.
    if (Window && !Cancelled)
      R.App().ShowModalForm(Window.get());
    R.App().LoadCursors();
  } catch (...) {
  }
}
