// The viewer's quick resizes (to a size caption, and to the size the image is shown at), and the
// exchange of the list's selection with the full-screen strip.

#include "viewer/FullScreenRoom.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>

#include "app/AppServices.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "browser/ThumbCacheLink.h"
#include "controls/FileListView.h"
#include "settings/ProgramSettings.h"
#include "viewer/ViewerDocument.h"
#include "editing/ResizeImageCalc.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/TextFormat.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/ViewerInput.h"

namespace {

// Rounds halves away from zero: 400.5 becomes 401.
int Nearest(double V) {
  return static_cast<int>(std::lround(V));
}

// A trimmed integer, or Fallback when the text is not one.
int IntOr(const QString &Text, int Fallback) {
  bool Ok = false;
  const int V = Text.trimmed().toInt(&Ok);
  return Ok ? V : Fallback;
}

// The screen-size item's caption and the screen's size, while the full-screen window exists.
QString ScreenCaptionOf(const TFullScreenWindow *Window, QSize &Size) {
  if (!Window || !Window->ScreenSize1)
    return {};
  const QScreen *Screen = Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
  Size = Screen ? Screen->size() : QSize();
  return Window->ScreenSize1->text().remove(u'&');
}

} // namespace

// Tries the screen item first, then the percentages, then "W x H". A caption without an "x" gives
// 0 x 0, which FastResizeConfirmed takes as nothing to do.
QSize TFullScreenRoom::FastResizeCaptionSize(const QString &Caption, int Width, int Height, const QString &ScreenCaption,
                                        QSize ScreenSize, bool &Screen) {
  Screen = false;
  if (!ScreenCaption.isEmpty() && Caption == ScreenCaption) {
    Screen = true;
    return ScreenSize;
  }
  const std::pair<const char *, double> Factors[] = {{"50%", 0.5}, {"200%", 2.0}, {"300%", 3.0}};
  for (const auto &[Text, Factor] : Factors)
    if (Caption == QLatin1String(Text))
      return QSize(Nearest(Width * Factor), Nearest(Height * Factor));
  const qsizetype X = Caption.indexOf(u'x');
  if (X < 0)
    return QSize(0, 0);
  // For "640 x 480" the "x" is at 4, leaving "640 " and " 480", which IntOr trims. A part that is
  // no number falls back to 800 or 600.
  return QSize(IntOr(Caption.left(X), 800), IntOr(Caption.mid(X + 1, 10), 600));
}

QSize TFullScreenRoom::FastResizeFit(QSize Target, int Width, int Height, bool Screen) {
  double W = Target.width(), H = Target.height();
  // The lower limit of 2 keeps the divisions below away from zero.
  const int w = std::max(Width, 2), h = std::max(Height, 2);
  // Turns the target to the image's orientation, a square image counting as landscape: a 600 x 800
  // image with target 800 x 600 gets 600 x 800. The screen's size is not turned.
  if (!Screen && ((w < h && W >= H) || (w >= h && W < H)))
    std::swap(W, H);
  // The side with the smaller scale decides. For a 1600 x 900 image and target 800 x 600 the
  // scales are 0.5 and 0.67, so the width stays and the height becomes 900 * 800 / 1600 = 450.
  if (W / w > H / h)
    W = std::round(double(w) * H / h);
  else
    H = std::round(double(h) * W / w);
  // The longer side is capped with the aspect ratio kept.
  const double Longest = std::max(W, H);
  if (Longest > MaxFastResizeSide) {
    W = std::round(W * MaxFastResizeSide / Longest);
    H = std::round(H * MaxFastResizeSide / Longest);
  }
  return QSize(std::max(static_cast<int>(W), 5), std::max(static_cast<int>(H), 5));
}

void TFullScreenRoom::FastResize(const QString &Caption) {
  FastResizeConfirmed(Caption, false);
}

void TFullScreenRoom::FastResizeConfirmed(const QString &Caption, bool SizeConfirmed) {
  if (Caption.isEmpty())
    return;
  // Flushed before the bitmap is fetched, so the size is read after pending updates.
  R.App().Viewer().FlushDelayedImageUpdates(false);
  TPxBitmap *B = R.W().Img.PxBitmap();
  if (!B || B->IsEmpty())
    return;
  const int w = B->GetWidth(), h = B->GetHeight();
  QSize Screen;
  const QString ScreenCaption = ScreenCaptionOf(FFullScreenWindow.get(), Screen);
  bool IsScreen = false;
  const QSize Target = FastResizeCaptionSize(Caption, w, h, ScreenCaption, Screen, IsScreen);
  // A caption naming no size would squeeze the image to 5 x 5: nothing to do.
  if (Target.width() <= 0 || Target.height() <= 0)
    return;
  // Stored before the question below, so the size is remembered even when the user answers no.
  R.App().Settings().LastUsedFastResizeCaption = SizeText(Target.width(), Target.height());
  // A call that finds a resize marked as running does not start another; it hides the panel,
  // clears the mark and leaves.
  if (FFastResizeBusy) {
    R.App().Viewer().ShowProcessingPanel(false);
    FFastResizeBusy = false;
    return;
  }
  const QSize New = FastResizeFit(Target, w, h, IsScreen);
  // Widened to 64 bits before multiplying, so large sides cannot overflow int.
  if (!SizeConfirmed && int64_t(New.width()) * New.height() > FastResizeAskPixels &&
      R.W().Messager->MessageDlg(FillMessageArgs(R.App().Msg(26), SizeText(New.width(), New.height())), mtConfirmation,
                           mbYesNo) != mrYes)
    return;
  FFastResizeBusy = true;
  R.App().Viewer().ShowProcessingPanel(true);
  try {
    TNoAutoUndo NoUndo(R.W().Img.Proc());
    // The result is built beside the image: a failed allocation leaves the image as it was.
    R.W().Img.Proc()->Resample(New.width(), New.height(), rfLanczos3);
    R.ViewInput().InvalidateMagnifierSource();
    R.App().Viewer().ZoomBestFit(true);
  } catch (const std::bad_alloc &) {
  } catch (...) {
  }
  // Both handlers above swallow the exception, so the panel and the flag are reset after a failure
  // too.
  R.App().Viewer().ShowProcessingPanel(false);
  FFastResizeBusy = false;
}

QSize TFullScreenRoom::SizeOnScreen() {
  TPxBitmap *B = R.W().Img.PxBitmap();
  if (!B || B->IsEmpty())
    return QSize(0, 0);
  // Zoom is in percent: 3000 x 2000 at 25 gives 750 x 500.
  const double Zoom = R.W().Img.Zoom();
  return QSize(Nearest(B->GetWidth() * Zoom / 100), Nearest(B->GetHeight() * Zoom / 100));
}

void TFullScreenRoom::ResizeToView() {
  R.App().Viewer().FlushDelayedImageUpdates(false);
  const QSize Seen = SizeOnScreen();
  if (Seen.isEmpty())
    return;
  const int W = Seen.width(), H = Seen.height();
  // Asked here, before updates are locked; passing true to FastResizeConfirmed keeps the question
  // from coming twice.
  if (int64_t(W) * H > FastResizeAskPixels &&
      R.W().Messager->MessageDlg(FillMessageArgs(R.App().Msg(26), SizeText(W, H)), mtConfirmation, mbYesNo) != mrYes)
    return;
  // Remembered because FastResizeConfirmed ends with a best-fit zoom. At 100 percent the resized
  // image has about the size it was seen at, so the old offsets show the same part.
  const int X = R.W().Img.ViewX(), Y = R.W().Img.ViewY();
  const QString Caption = SizeText(W, H);
  R.App().Settings().LastUsedFastResizeCaption = Caption;
  R.W().Img.LockUpdate();
  try {
    FastResizeConfirmed(Caption, true);
    R.W().Img.SetZoom(100);
    R.W().Img.SetViewXY(X, Y);
  } catch (...) {
  }
  R.W().Img.UnlockUpdate();
}

void TFullScreenRoom::ExchangeListWithFullScreen(int Direction) {
  TFullScreenStrip *Strip = FFullScreenWindow ? FFullScreenWindow->ListView : nullptr;
  if (!Strip)
    return;
  // The list's handlers stay quiet on every path; the copy keeps its target's quiet too.
  const QSignalBlocker Block(R.W().ListView);
  try {
    const auto CopyText = [](const QLabel *From, QLabel *To) {
      if (From && To)
        To->setText(From->text());
    };
    // 1 carries the number texts from the strip to the main window; any other value carries them
    // the other way.
    if (Direction == 1) {
      CopyListSelection(*Strip, *R.W().ListView, true);
      CopyText(Strip->SelectedNumberPanel, R.W().SelectedNumberPanel);
      CopyText(Strip->TaggedNumberPanel, R.W().TaggedNumberPanel);
    } else {
      CopyListSelection(*R.W().ListView, *Strip, false);
      CopyText(R.W().SelectedNumberPanel, Strip->SelectedNumberPanel);
      CopyText(R.W().TaggedNumberPanel, Strip->TaggedNumberPanel);
    }
  } catch (...) {
  }
  // Runs for both directions, and also after a copy that threw.
  R.ThumbLink().FollowTopItem();
}
