// The viewer's quick resizes (to a size caption, and to the size the image is shown at), the
// pan/select list and rotate-and-save buttons of its tool bar, and the exchange of the list's
// selection with the full-screen strip.

#include "browser/FileCommands.h"
#include "browser/MainFrame.h"
#include "editing/Editing.h"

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

#include "settings/ProgramSettings.h"
#include "editing/ResizeImageCalc.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/TextFormat.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/FullScreenWindow.h"

namespace {

// Turns a size caption into a resample of the shown image and keeps the tool bar's list and the
// full-screen strip in step with the frame. FastResizeConfirmed carries each resize:
// FastResizeCaptionSize reads the caption, FastResizeFit adapts the size to the image's shape, and
// the image is then resampled. ResizeToView takes the same path with the size on screen, but asks
// about large results itself first. FFastResizeBusy marks a resize under way, and the list's "Tag"
// property marks a selection set by code.
int NearestAway(double V) {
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
  // Without a screen the size is an invalid QSize of -1 x -1, which FastResizeConfirmed turns
  // away.
  Size = Screen ? Screen->size() : QSize();
  // The mnemonic mark is removed so that the text can equal the caption passed to FastResize.
  return Window->ScreenSize1->text().remove(u'&');
}

// The pan/select list's glyphs: a four-way arrow, then the outlines of the three selections.
QIcon PanSelectGlyph(int Kind) {
  QPixmap Pix(20, 20);
  Pix.fill(Qt::transparent);
  QPainter P(&Pix);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5, Kind == 0 ? Qt::SolidLine : Qt::DashLine));
  switch (Kind) {
  case 0: {
    P.drawLine(QPointF(10, 2), QPointF(10, 18));
    P.drawLine(QPointF(2, 10), QPointF(18, 10));
    P.setBrush(QColor(0x30, 0x30, 0x30));
    const QPointF Tips[4][3] = {{{10, 1}, {7, 5}, {13, 5}},
                                {{10, 19}, {7, 15}, {13, 15}},
                                {{1, 10}, {5, 7}, {5, 13}},
                                {{19, 10}, {15, 7}, {15, 13}}};
    for (const auto &T : Tips)
      P.drawPolygon(T, 3);
    break;
  }
  case 1: P.drawRect(QRectF(3, 5, 14, 10)); break;
  case 2: P.drawEllipse(QRectF(2, 4, 16, 12)); break;
  default: {
    const QPointF Outline[] = {{3, 16}, {6, 4}, {12, 8}, {17, 3}, {16, 17}};
    P.drawPolygon(Outline, 5);
    break;
  }
  }
  return QIcon(Pix);
}

} // namespace

// Tries the screen's caption first, then the percentages, then "width x height". Screen tells the
// caller whether the first matched, and a text without an "x" gives 0 x 0.
QSize TMainFrame::FastResizeCaptionSize(const QString &Caption, int Width, int Height, const QString &ScreenCaption,
                                        QSize ScreenSize, bool &Screen) {
  Screen = false;
  if (!ScreenCaption.isEmpty() && Caption == ScreenCaption) {
    Screen = true;
    return ScreenSize;
  }
  const std::pair<const char *, double> Factors[] = {{"50%", 0.5}, {"200%", 2.0}, {"300%", 3.0}};
  for (const auto &[Text, Factor] : Factors)
    if (Caption == QLatin1String(Text))
      return QSize(NearestAway(Width * Factor), NearestAway(Height * Factor));
  const qsizetype X = Caption.indexOf(u'x');
  if (X < 0)
    return QSize(0, 0);
  // "1024x768" splits at index 4. A half that is not a number falls back on its own, so "1024x"
  // gives 1024 x 600.
  return QSize(IntOr(Caption.left(X), 800), IntOr(Caption.mid(X + 1, 10), 600));
}

// Returns the largest size with the image's aspect ratio that fits into Target, within the limits
// below. A 2000 x 3000 image with target 1024 x 768 has the target turned to 768 x 1024 and ends
// as 683 x 1024.
QSize TMainFrame::FastResizeFit(QSize Target, int Width, int Height, bool Screen) {
  double W = Target.width(), H = Target.height();
  // The lower bound of 2 keeps the divisions below away from zero.
  const int w = std::max(Width, 2), h = std::max(Height, 2);
  // The target is turned to the image's orientation, except for the screen, whose sides are fixed.
  if (!Screen && ((w < h && W >= H) || (w >= h && W < H)))
    std::swap(W, H);
  // The side with the smaller ratio sets the scale, and the other is computed from it.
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
  // A very long, thin image could otherwise round to a side of 0.
  return QSize(std::max(static_cast<int>(W), 5), std::max(static_cast<int>(H), 5));
}

void TMainFrame::FastResize(const QString &Caption) {
  FastResizeConfirmed(Caption, false);
}

// SizeConfirmed skips the question about large results, for a caller that has already asked it.
void TMainFrame::FastResizeConfirmed(const QString &Caption, bool SizeConfirmed) {
  if (Caption.isEmpty())
    return;
  // Pending updates run first, so the bitmap and its size are read after them.
  FlushDelayedImageUpdates(false);
  TPxBitmap *B = Img.PxBitmap();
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
  // Stores the size and not the caption, before any question is asked: "50%" of a 4000 x 3000
  // image is kept as the text for 2000 x 1500, even if the resize is then declined.
  Settings().LastUsedFastResizeCaption = SizeText(Target.width(), Target.height());
  // A call that finds a resize under way hides the panel, clears the flag and starts no second
  // one.
  if (FFastResizeBusy) {
    ShowProcessingPanel(false);
    FFastResizeBusy = false;
    return;
  }
  const QSize New = FastResizeFit(Target, w, h, IsScreen);
  // The 64-bit product keeps large sizes from overflowing before the comparison.
  if (!SizeConfirmed && int64_t(New.width()) * New.height() > FastResizeAskPixels &&
      Messager->MessageDlg(FillMessageArgs(Msg(26), SizeText(New.width(), New.height())), mtConfirmation,
                           mbYesNo) != mrYes)
    return;
  FFastResizeBusy = true;
  ShowProcessingPanel(true);
  try {
    TNoAutoUndo NoUndo(Img.Proc());
    // The result is built beside the image: a failed allocation leaves the image as it was.
    Img.Proc()->Resample(New.width(), New.height(), rfLanczos3);
    // The magnifier's source was made from the old pixels and must not outlive them.
    InvalidateMagnifierSource();
    ZoomBestFit(true);
  } catch (const std::bad_alloc &) {
  } catch (...) {
  }
  // Placed after the handlers, so the panel and the flag are also reset when the resample fails.
  ShowProcessingPanel(false);
  FFastResizeBusy = false;
}

QSize TMainFrame::SizeOnScreen() {
  TPxBitmap *B = Img.PxBitmap();
  if (!B || B->IsEmpty())
    return QSize(0, 0);
  const double Zoom = Img.Zoom();
  // Zoom is a percentage: 3000 pixels at 33 % are seen as 990.
  return QSize(NearestAway(B->GetWidth() * Zoom / 100), NearestAway(B->GetHeight() * Zoom / 100));
}

void TMainFrame::ResizeToView() {
  FlushDelayedImageUpdates(false);
  const QSize Seen = SizeOnScreen();
  if (Seen.isEmpty())
    return;
  const int W = Seen.width(), H = Seen.height();
  // Asked before updates are locked; the call below passes true so the question does not come
  // twice.
  if (int64_t(W) * H > FastResizeAskPixels &&
      Messager->MessageDlg(FillMessageArgs(Msg(26), SizeText(W, H)), mtConfirmation, mbYesNo) != mrYes)
    return;
  // Read before the resize, because its best-fit zoom can move the view.
  const int X = Img.ViewX(), Y = Img.ViewY();
  const QString Caption = SizeText(W, H);
  Settings().LastUsedFastResizeCaption = Caption;
  Img.LockUpdate();
  try {
    FastResizeConfirmed(Caption, true);
    // At 100 % the new pixels fill the space the old ones took: 4000 x 3000 seen at 25 % becomes
    // 1000 x 750 at full size.
    Img.SetZoom(100);
    Img.SetViewXY(X, Y);
  } catch (...) {
  }
  // Outside the try block, so the lock is released after a failure as well.
  Img.UnlockUpdate();
}

void TMainFrame::BuildPanSelectList() {
  PanSelectList = new QComboBox(ImageControlPanel);
  PanSelectList->setObjectName(QStringLiteral("PanSelectList"));
  PanSelectList->setToolTip(QStringLiteral("Pan / Select (Hold Ctrl key down and drag mouse to make selection)"));
  PanSelectList->setIconSize(QSize(20, 20));
  for (int Kind = 0; Kind < 4; ++Kind)
    PanSelectList->addItem(PanSelectGlyph(Kind), QString());
  PanSelectList->setFixedWidth(48);
  // The activated signal comes from the user's choice and not from setCurrentIndex.
  connect(PanSelectList, &QComboBox::activated, this, [this] { PanSelectListClick(); });
  Bnt_90->setToolTip(QStringLiteral("Rotate Left and Save (Lossless for JPEG files)"));
  Bnt90->setToolTip(QStringLiteral("Rotate Right and Save (Lossless for JPEG files)"));
  connect(Bnt_90, &QToolButton::clicked, this, [this] { Bnt_90Click(); });
  connect(Bnt90, &QToolButton::clicked, this, [this] { Bnt90Click(); });
}

void TMainFrame::ShowPanSelectMode(int Mode) {
  if (!PanSelectList)
    return;
  // While Tag is 1, PanSelectListClick returns at once, so showing a mode does not set it again.
  PanSelectList->setProperty("Tag", 1);
  PanSelectList->setCurrentIndex(Mode);
  PanSelectList->setProperty("Tag", 0);
}

void TMainFrame::PanSelectListClick() {
  if (!PanSelectList || PanSelectList->property("Tag").toInt() == 1)
    return;
  const int Index = PanSelectList->currentIndex();
  // Choosing pan while it is already on changes nothing; a selection shape is passed on even when
  // chosen again.
  if (Index == 0 && PanMode)
    return;
  FRooms.Editing().SetPanSelectMode(Index);
}

void TMainFrame::Bnt_90Click() {
  Rooms().Files().LosslessTransformSelected(QStringLiteral("L"), 0);
}

void TMainFrame::Bnt90Click() {
  Rooms().Files().LosslessTransformSelected(QStringLiteral("R"), 0);
}

// Direction 1 copies from the strip to the frame's list, and any other value copies the opposite
// way. Without a full-screen window or its strip, nothing happens.
void TMainFrame::ExchangeListWithFullScreen(int Direction) {
  TFullScreenStrip *Strip = FFullScreenWindow ? FFullScreenWindow->ListView : nullptr;
  if (!Strip)
    return;
  // The list's handlers stay quiet on every path; the copy keeps its target's quiet too.
  const QSignalBlocker Block(ListView);
  try {
    // Either label may be missing, in which case that number is left as it is.
    const auto CopyText = [](const QLabel *From, QLabel *To) {
      if (From && To)
        To->setText(From->text());
    };
    if (Direction == 1) {
      CopyListSelection(*Strip, *ListView, true);
      CopyText(Strip->SelectedNumberPanel, SelectedNumberPanel);
      CopyText(Strip->TaggedNumberPanel, TaggedNumberPanel);
    } else {
      CopyListSelection(*ListView, *Strip, false);
      CopyText(SelectedNumberPanel, Strip->SelectedNumberPanel);
      CopyText(TaggedNumberPanel, Strip->TaggedNumberPanel);
    }
  } catch (...) {
  }
}
