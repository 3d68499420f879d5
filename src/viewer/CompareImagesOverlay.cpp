// The compare window's "Right on Left" overlay, the text, histogram and tag box drawn over each
// pane, and the copy, move and delete commands of a pane's file.

#include "viewer/CompareImagesWindow.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QToolButton>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/HistogramBox.h"
#include "controls/ImgView.h"
#include "controls/MyMCThumbnail.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Canvas.h"
#include "platform/ShellFileOps.h"
#include "platform/ShellLister.h"
#include "platform/ShellUtils.h"
#include "platform/WindowUtils.h"
#include "platform/base/Colors.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"

namespace {

constexpr int HistW = 177, HistH = 81;
constexpr int TextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
const QLatin1String ExifRule("----------------------------------");

// The colour's low byte is red, then green, then blue: 0x0000FF is pure red.
QColor QColorOf(TColor C) {
  const int32_t V = ColorToRGB(C);
  return QColor(V & 0xFF, V >> 8 & 0xFF, V >> 16 & 0xFF);
}

// Null while there is no main window; the drawing code then falls back to white text on black at
// 60 % opacity.
const TProgramSettings *SettingsOrNull() {
  return MainWin ? MainWin->ProgramSettings() : nullptr;
}

} // namespace

// ---- "Right on Left"

void TCompareImagesWindow::BntCompareMouseDown(int Pane) {
  try {
    const int Next = Pane + 1;
    // PB1 lies over pane 1 and shows pane 2, PB3 lies over pane 3 and shows pane 4, so Pane must
    // be 1 or 3.
    TImgView *Over = Pane == 1 ? PB1 : PB3, *Own = ViewOf(Pane), *Right = ViewOf(Next);
    if (!HasImage(Pane) || !HasImage(Next))
      return;
    // Shared, not copied; the overlay takes the right pane's zoom and place.
    Over->LockUpdate();
    Over->SetSharedBitmap(Right->PxBitmap());
    Over->setGeometry(Own->geometry());
    Over->show();
    Over->raise();
    // The scroll position counts zoomed pixels, so the zoom has to be set before it.
    Over->SetZoom(Right->Zoom());
    Over->SetViewXY(Right->ViewX(), Right->ViewY());
    Over->UnlockUpdate();
    (Pane == 1 ? BntCompare1 : BntCompare3)->setToolTip(QString());
  } catch (...) {
  }
}

// Ends what BntCompareMouseDown began. When the press showed nothing because a pane was empty, the
// overlay is still hidden and there is nothing to undo.
void TCompareImagesWindow::BntCompareMouseUp(int Pane) {
  try {
    TImgView *Over = Pane == 1 ? PB1 : PB3;
    if (!Over->isVisible())
      return;
    Over->hide();
    // The bitmap belongs to the right pane, so the loan ends as soon as the overlay is hidden.
    Over->SetSharedBitmap(nullptr);
    (Pane == 1 ? BntCompare1 : BntCompare3)->setToolTip(QStringLiteral("Overlay (Right on Left)"));
    ViewOf(Pane)->setFocus();
  } catch (...) {
  }
}

// ---- Text, histogram and tag box

QString TCompareImagesWindow::OverlayText(TImgView *View) const {
  // An overlay view carries the tag of the pane it shows, not of the pane it covers: PB1 has tag 2
  // and so gets the text of the second file.
  const int Pane = View->Tag;
  if (Pane < 1 || Pane > int(FFiles.size()))
    return {};
  const QString &File = FFiles[Pane - 1];
  if (View->IsEmpty()) {
    if (View == PB1 || View == PB3)
      return {};
    // ClearPane leaves 1 for a moved file and 2 for a deleted one.
    const int Mark = FMarks[size_t(Pane - 1)];
    if (Mark == 1)
      return MyStringCollection->S03();
    if (Mark == 2)
      return MyStringCollection->S04();
    // ClearPane also disables the view, so an empty view that is still enabled holds a file that
    // gave no picture. An empty, disabled view without a mark shows no text.
    if (View->isEnabled())
      return QFileInfo(File).fileName() + QStringLiteral("\nThe file could not be read.");
    return {};
  }
  const QFileInfo Info(File);
  // A size of -1 is passed when the file no longer exists, while its picture may still be on show.
  QString Text = Info.fileName() + QStringLiteral("  ,  ") +
                 FormatFileSize(Info.exists() ? Info.size() : -1, QStringLiteral(" "));
  if (ChkExif->isChecked()) {
    QString Exif = FExifTexts.value(Pane - 1);
    Exif.replace(u'\r', u'\n');
    Text += u'\n' + ExifRule + u'\n' + (Exif.isEmpty() ? QString(MyStringCollection->S05()) : Exif);
  }
  return Text;
}

// Draws into the view's back buffer, for the four panes and both overlays alike. The histogram
// goes first because its height decides where the text starts, and the tag box comes last, over
// both. The painter belongs to the buffer, so its state is saved and restored around the drawing.
void TCompareImagesWindow::Img1DrawBackBuffer(TImgView *View) {
  try {
    if (!View->isVisible())
      return;
    QPainter *P = View->BackBuffer()->Canvas()->Painter();
    if (!P)
      return;
    const int Pane = View->Tag;
    if (Pane < 1 || Pane > int(FFiles.size()))
      return;
    P->save();
    const int ViewW = View->BackBuffer()->Width(), ViewH = View->BackBuffer()->Height();
    int Offset = 0;
    if (ChkHist->isChecked()) {
      // Makes the missing histograms of all panes, not just of the one being drawn; later draws
      // find them ready.
      for (int N = 1; N <= int(FFiles.size()); ++N)
        if (!HistogramMade(N))
          MakeHistogram(ViewOf(N), N);
      const QImage &Hist = FHistogramBitmaps[size_t(Pane - 1)];
      if (!View->IsEmpty() && !Hist.isNull()) {
        P->drawImage(3, 3, Hist);
        // Moves the text below the histogram: 81 + 6 = 87, so the text starts at y 89 instead of
        // 2.
        Offset = HistH + 6;
      }
    }
    QFont Font(QStringLiteral("Verdana"));
    Font.setPointSize(10);
    Font.setBold(true);
    P->setFont(Font);
    P->setBrush(Qt::NoBrush);
    const QString Text = OverlayText(View);
    const TProgramSettings *S = SettingsOrNull();
    const bool Transparent = S && S->FilenameInFullTransparent;
    const QRect TextRect(2, Offset + 2, std::max(10, ViewW - 6) - 2, ViewH - 6 - Offset - 2);
    if (!Text.isEmpty()) {
      if (!Transparent) {
        // A small tile is filled once and kept, then stretched to the size of each text box.
        // Opacity is turned from percent into alpha: 60 gives 153.
        if (FTextBackground.isNull()) {
          const QColor C = QColorOf(S ? S->FilenameInFullBKColor : clBlack);
          const int Opacity = std::clamp(S ? S->FilenameInFullOpacity : 60, 0, 100);
          FTextBackground = QImage(10, 10, QImage::Format_ARGB32);
          FTextBackground.fill(QColor(C.red(), C.green(), C.blue(), int(std::lrint(Opacity * 255 / 100.0))));
        }
        // Measured in a rectangle of the drawing width but almost unlimited height, so that
        // wrapped lines are counted in full. The box is then limited to the view.
        const QRect M = QFontMetrics(Font).boundingRect(QRect(0, 0, std::max(10, ViewW - 6) - 2, 100000), TextFlags, Text);
        const int BoxW = std::min(ViewW, std::max(10, M.width() + 2));
        const int BoxH = std::min(ViewH, std::max(15, M.height() + 2));
        P->drawImage(QRect(2, Offset + 2, BoxW, BoxH), FTextBackground);
      } else {
        // Without a box, a copy of the text shifted by one pixel gives it an edge that stands out
        // from the picture: white behind black text, black behind any other colour.
        const bool Black = S && ColorToRGB(S->FilenameInFullColor) == 0;
        P->setPen(Black ? Qt::white : Qt::black);
        P->drawText(TextRect.translated(1, 1), TextFlags, Text);
      }
      P->setPen(QColorOf(S ? S->FilenameInFullColor : clWhite));
      P->drawText(TextRect, TextFlags, Text);
    }
    if (S && S->EnableImageTagging && !View->IsEmpty()) {
      P->setPen(QColor(128, 128, 128));
      P->setBrush(Qt::white);
      // A 17-pixel square with its 1-pixel outline; the tag colour fills it 3 pixels in.
      P->drawRect(ViewW - 22, 5, 16, 16);
      P->setBrush(Qt::NoBrush);
      // A row of -1 means that the file has no known place in the browser's list.
      const int Row = Pane <= int(FListIndexes.size()) ? FListIndexes[Pane - 1] : -1;
      if (FApp && FApp->Browser().IsItemTagged(Row))
        P->fillRect(QRect(ViewW - 19, 8, 11, 11), QColorOf(S->TagColor));
    }
    P->restore();
  } catch (...) {
  }
}

// Serves both the EXIF and the histogram box. It only asks for a repaint; the draw handler reads
// the boxes and makes what is missing.
void TCompareImagesWindow::ChkExifClick() {
  for (int N = 1; N <= PaneCount; ++N)
    if (HasImage(N))
      ViewOf(N)->Invalidate();
  for (TImgView *V : {PB1, PB3})
    if (V->isVisible())
      V->Invalidate();
}

// Has the hidden histogram control analyse a copy of the pane's picture and paint itself into a
// bitmap, which is kept for the pane so that later redraws need no new analysis. An empty view or
// a pane number out of range leaves the stored bitmap as it was.
void TCompareImagesWindow::MakeHistogram(TImgView *View, int Pane) {
  if (View->IsEmpty() || Pane < 1 || Pane > PaneCount)
    return;
  try {
    View->Proc()->SetAutoUndo(false);
    TPxBitmap *Source = View->PxBitmap();
    const int W = Source->GetWidth(), H = Source->GetHeight();
    // A copy (reduced to fit 800 x 600 when larger) keeps the shown image untouched.
    TPxBitmap Copy;
    Copy.Assign(Source);
    TImgProc Proc;
    Proc.SetAttachedBitmap(&Copy);
    Proc.SetAutoUndo(false);
    if (W >= 800 || H >= 600) {
      int NW, NH;
      // The relatively longer side takes its limit and the other follows: 1600 x 900 compares
      // 720000 with 960000 and becomes 800 x 450. At least one pixel remains for very thin
      // pictures.
      if (int64_t(H) * 800 < int64_t(W) * 600) {
        NW = 800;
        NH = std::max(1, int(std::lrint(double(H) * 800 / W)));
      } else {
        NH = 600;
        NW = std::max(1, int(std::lrint(double(W) * 600 / H)));
      }
      Proc.Resample(NW, NH, rfNone);
    }
    HistogramBox1->SetAttachedImageProc(&Proc);
    HistogramBox1->Update();
    TBitmap Picture(HistW, HistH, pf24bit);
    Picture.Image().fill(Qt::white);
    HistogramBox1->PaintTo(&Picture, 3, 0);
    // Proc and Copy are locals, so the control must let go of them before they are destroyed; the
    // handler below does the same after a failure.
    HistogramBox1->SetAttachedImageProc(nullptr);
    FHistogramBitmaps[size_t(Pane - 1)] = Picture.Image().convertToFormat(QImage::Format_RGB32);
    FHistogramSourceSize[size_t(Pane - 1)] = QSize(Copy.GetWidth(), Copy.GetHeight());
  } catch (...) {
    HistogramBox1->SetAttachedImageProc(nullptr);
  }
}

// ---- Tags

void TCompareImagesWindow::RefreshListIndexes() {
  TAppServices *F = FApp;
  const TFileListView *List = F ? F->Browser().GetActiveListView() : nullptr;
  if (!List)
    return;
  const int Count = List->Model()->Count();
  // An equal row count is taken as an unchanged list, which spares a walk through all records on
  // each mouse query. FormShow stores the first count.
  if (Count == FItemCount)
    return;
  FItemCount = Count;
  for (int Row = 0; Row < Count; ++Row)
    if (const TMyMCThumbnail *R = List->Model()->Record(Row)) {
      // Paths compare exactly.
      const int At = int(FFiles.indexOf(R->FullPath()));
      if (At >= 0 && At < int(FListIndexes.size()))
        FListIndexes[At] = Row;
    }
}

bool TCompareImagesWindow::TagBoxAt(TImgView *View, int X, int Y) {
  const TProgramSettings *S = SettingsOrNull();
  if (!S || !S->EnableImageTagging || View->IsEmpty())
    return false;
  const int W = View->ClientWidth();
  // The target reaches a few pixels beyond the drawn square: in a view 500 wide the square covers
  // x 478 to 494 and the target 475 to 498.
  return X >= W - 25 && X <= W - 2 && Y >= 2 && Y <= 25;
}

bool TCompareImagesWindow::OverTagBox(TImgView *View) {
  const TProgramSettings *S = SettingsOrNull();
  if (!S || !S->EnableImageTagging || View->IsEmpty())
    return false;
  RefreshListIndexes();
  // Mouse positions are on the screen, while TagBoxAt expects them relative to the view's visible
  // area.
  const QPoint P = View->viewport()->mapFromGlobal(QCursor::pos());
  return TagBoxAt(View, P.x(), P.y());
}

void TCompareImagesWindow::ToggleTag(int Pane) {
  const TProgramSettings *S = SettingsOrNull();
  if (!FApp || !S || !S->EnableImageTagging || !HasImage(Pane))
    return;
  // Has to come before the toggle, or a row number from before a list change could tag another
  // file.
  RefreshListIndexes();
  if (Pane <= int(FListIndexes.size()))
    FApp->Browser().ToggleTagAt(FListIndexes[Pane - 1]);
  ViewOf(Pane)->Invalidate();
}

bool TCompareImagesWindow::MouseInView(int Pane) const {
  return IsCursorOverControl(ViewOf(Pane));
}

// ---- File commands

void TCompareImagesWindow::ClearPane(int Pane, int Mark) {
  TImgView *V = ViewOf(Pane);
  FMarks[size_t(Pane - 1)] = Mark;
  V->Clear();
  V->setEnabled(false);
  CP[size_t(Pane - 1)]->setEnabled(false);
  V->Invalidate();
}

// Runs a file operation with the viewer's preloading suspended, the browser marked busy and this
// window's controls disabled. With Pause, the viewer's delayed image updates are held too and are
// not resumed here: the caller must do that afterwards, with the delay it wants.
void TCompareImagesWindow::RunFileOperation(bool Pause, const std::function<void()> &Operation) {
  TAppServices *F = FApp;
  if (!F)
    return;
  F->Viewer().SuspendPreload(true);
  if (Pause) {
    F->Viewer().PauseDelayedImageUpdates(true, 0);
    F->Browser().SetControlsEnabled(false);
  }
  F->Browser().SetBusy(true);
  MainPanel->setEnabled(false);
  FlushMouseMessages();
  FlushKeyboardMessages();
  // Exceptions stop here so that the steps below run after a failure as well; otherwise the window
  // would stay disabled and the browser busy.
  try {
    Operation();
  } catch (...) {
  }
  MainPanel->setEnabled(true);
  raise();
  activateWindow();
  F->Browser().SetBusy(false);
  if (Pause)
    F->Browser().SetControlsEnabled(true);
  F->Viewer().SuspendPreload(false);
}

void TCompareImagesWindow::TransferFile(int Pane, bool Move) {
  TAppServices *F = FApp;
  if (!F || Pane < 1 || Pane > int(FFiles.size()) || !FileExistsNotDir(FFiles[Pane - 1]))
    return;
  try {
    const QString File = FFiles[Pane - 1];
    TShellLister Lister(this);
    Lister.Folder = QFileInfo(File).absolutePath();
    Lister.ObjectName = File;
    const QString Target = F->Browser().ChooseTargetFolder(this, Move ? 1 : 0, Lister, 1);
    if (Target.isEmpty() || !FolderExistsQuiet(Target))
      return;
    RunFileOperation(Move, [&] { ShellCopyOrMoveFile(this, Move, File, Target); });
    // Resumes what RunFileOperation paused, whether or not the move succeeded.
    if (Move)
      F->Viewer().PauseDelayedImageUpdates(false, 150);
    // The disk decides, not the call's result: a cancelled move leaves the file in place and the
    // pane as it is. If the file has vanished during a copy, the pane is emptied without a mark.
    if (!QFileInfo::exists(File)) {
      ClearPane(Pane, Move ? 1 : 0);
      if (Move)
        FFilesChanged = true;
    }
  } catch (...) {
  }
}

void TCompareImagesWindow::BntCopyTo1Click(int Pane) {
  TransferFile(Pane, false);
}

void TCompareImagesWindow::BntMoveTo1Click(int Pane) {
  TransferFile(Pane, true);
}

void TCompareImagesWindow::BntDelete1Click(int Pane) {
  TAppServices *F = FApp;
  if (!F || Pane < 1 || Pane > int(FFiles.size()) || !FileExistsNotDir(FFiles[Pane - 1]))
    return;
  try {
    const QString File = FFiles[Pane - 1];
    bool Deleted = false;
    RunFileOperation(true, [&] { Deleted = ShellDeleteFiles(this, {File}); });
    F->Viewer().PauseDelayedImageUpdates(false, 0);
    if (!QFileInfo::exists(File)) {
      // Only a deletion reported as done earns the deleted mark and counts as a change to the
      // files; a file gone for another reason just empties the pane.
      ClearPane(Pane, Deleted ? 2 : 0);
      if (Deleted)
        FFilesChanged = true;
    }
  } catch (...) {
  }
}
