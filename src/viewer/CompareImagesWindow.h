#pragma once
// TCompareImagesWindow: "Compare Images", two to four files side by side over the main window's
// monitor. Zoom and drags act on every pane together, with Ctrl (or the right button) on one;
// any pane can be shown alone over the whole window. A held overlay button shows the right image
// in the left pane; each pane draws its file's name, EXIF text, histogram and tag box, and can
// copy, move or delete its file. The frame creates it, loads the files into Img1..Img4, shows it
// modally and frees it. A pane whose file did not load stays empty and ignores keys. GUI thread.

#include <array>
#include <climits>
#include <functional>

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include "platform/base/Events.h"
#include "platform/base/Types.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class THistogramBox;
class TImgView;
class TAppServices;
class TMyStringCollection10;

namespace compareimages {

// The panes' rectangles for Count files in a client area of Width x Height under a top bar of
// Top pixels (neighbours overlap by two pixels).
std::array<QRect, 4> PaneRects(int Count, int Width, int Height, int Top);
// The single view's previous and next image (1-based) among Count.
int PreviousImage(int Current, int Count);
int NextImage(int Current, int Count);

} // namespace compareimages

class TCompareImagesWindow : public QDialog {
  Q_OBJECT

public:
  TCompareImagesWindow(TAppServices *App, QWidget *Owner);
  ~TCompareImagesWindow() override;

  static constexpr int PaneCount = 4;

  // ---- Controls. Pane n's controls are element n - 1 and carry the tag n.
  QWidget *MainPanel;
  QLabel *Tips;
  QPushButton *BntClose;
  QCheckBox *ChkExif, *ChkHist, *chkSmooth;
  QWidget *FullScreenControlPanel;
  std::array<QToolButton *, 4> BntSelect{};
  QToolButton *BntReturn, *BntExit;
  std::array<QFrame *, 4> Win{};
  std::array<QWidget *, 4> CP{}, ImgPanel{};
  std::array<QComboBox *, 4> ZoomCombobox{};
  std::array<TImgView *, 4> Img{};
  std::array<QToolButton *, 4> BntZoomIn{}, BntZoomOut{}, BntBestFit{}, BntOriginalSize{}, BntFullScreen{},
      BntCopyTo{}, BntMoveTo{}, BntDelete{};
  QToolButton *BntCompare1, *BntCompare3;
  TImgView *PB1, *PB3; // overlay views of panes 1 and 3 (tags 2 and 4)
  THistogramBox *HistogramBox1;
  // S01 "Compare in Full Screen", S02 "Return", S03 "<Moved>", S04 "<Deleted>", S05 "<No EXIF>".
  TMyStringCollection10 *MyStringCollection;

  // ---- State.
  QStringList FFiles;          // 2 to 4 full paths, in list order
  QList<int> FListIndexes;     // each file's row in the active list
  QStringList FExifTexts;      // per pane, taken when shown
  bool FOnePaneView = false;   // one pane alone over the window
  bool FFilesChanged = false;  // a file was moved or deleted
  std::array<int, 4> FMarks{}; // a cleared pane: 1 moved away, 2 deleted

  // ---- Opening (the frame): the files and their list rows, then each loaded into its view.
  void SetFiles(const QStringList &Files, const QList<int> &ListIndexes);
  void FormShow();
  // The settings take the check boxes' states.
  void FormClose();

  // ---- Layout and the single view.
  void ArrangeViews();
  void ShowSingleFullScreen(int Pane);
  void ReturnFromFullScreen();
  void SelectPreviousImage();
  void SelectNextImage();
  // Pane n's view and outer panel; any other n means pane 4.
  TImgView *ViewOf(int Pane) const;
  QFrame *PaneOf(int Pane) const;
  int ShownPane() const { return FSinglePane; }

  // ---- Zoom and scroll (CompareImagesZoom.cpp).
  void ZoomInView(TImgView *View);
  void ZoomOutView(TImgView *View);
  void FitView(TImgView *View);
  void ZoomToPercent(TImgView *View, TShiftState Shift, int Percent);
  // The zoom box of a pane: its digits as a percentage for that pane (Ctrl) or all.
  void ZoomComboboxApply(int Pane, TShiftState Shift);
  void BntZoomInClick(int Pane, TShiftState Shift);
  void BntZoomOutClick(int Pane, TShiftState Shift);
  void BntBestFitClick(int Pane, TShiftState Shift);
  void BntOriginalSizeClick(int Pane, TShiftState Shift);
  void BntFullScreenClick(int Pane);
  void ImgKeyDown(TImgView *View, int &Key, TShiftState Shift);
  void ImgMouseDown(TImgView *View, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImgMouseMove(TImgView *View, TShiftState Shift, int X, int Y);
  void ImgMouseUp(TImgView *View);
  void ImgMouseWheel(TImgView *View, TShiftState Shift, bool Up, bool &Handled);
  void ChkSmoothClick();

  // ---- Overlays, tags and file commands (CompareImagesOverlay.cpp).
  void BntCompareMouseDown(int Pane);
  void BntCompareMouseUp(int Pane);
  void Img1DrawBackBuffer(TImgView *View);
  void ChkExifClick();
  void MakeHistogram(TImgView *View, int Pane);
  void BntCopyTo1Click(int Pane);
  void BntMoveTo1Click(int Pane);
  void BntDelete1Click(int Pane);
  bool OverTagBox(TImgView *View);
  // Client point (X, Y) of the view lies on its tag box (enlarged by 3 pixels).
  bool TagBoxAt(TImgView *View, int X, int Y);
  // Toggles the tag of pane n's list item and repaints its view.
  void ToggleTag(int Pane);
  void RefreshListIndexes();
  bool MouseInView(int Pane) const;
  // The text drawn over the pane's view (name, size, EXIF, or the moved/deleted/unreadable note).
  QString OverlayText(TImgView *View) const;
  bool HistogramMade(int Pane) const { return !FHistogramBitmaps[size_t(Pane - 1)].isNull(); }
  // The size of the image the pane's histogram was counted on.
  QSize HistogramSourceSize(int Pane) const { return FHistogramSourceSize[size_t(Pane - 1)]; }

protected:
  void showEvent(QShowEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;
  void done(int Result) override;

private:
  void FormCreate();
  void BuildPane(int Pane);
  void BuildTopBar();
  void BuildFullScreenPanel();
  QToolButton *ToolButton(QWidget *Parent, const char *Name, int Pane, const QString &Hint, const QString &Icon);
  // The pane number a view shows (overlay views: the pane whose image they show).
  int PaneOfView(const TImgView *View) const;
  bool HasImage(int Pane) const;
  void CentreView(TImgView *View);
  void ZoomAround(TImgView *View, double Zoom);
  void WriteZoomBoxes();
  void PlaceControlBar(int Pane, bool Bottom);
  void ClearPane(int Pane, int Mark);
  // The frame's pause around a file operation, then Operation, then the resume.
  void RunFileOperation(bool Pause, const std::function<void()> &Operation);
  void TransferFile(int Pane, bool Move);
  void ApplyMouseCursor(TImgView *View, int X, int Y);

  TAppServices *FApp;
  std::array<QImage, 4> FHistogramBitmaps;
  std::array<QSize, 4> FHistogramSourceSize;
  QImage FTextBackground;
  // Group drag: the start cursor (screen; INT_MAX none) and the views' positions then.
  QPoint FGroupStart{INT_MAX, INT_MAX};
  std::array<QPoint, 4> FGroupViews{};
  // Single drag: the start cursor and the pane (0 none).
  QPoint FSingleStart;
  int FSingleDragPane = 0;
  int FItemCount = -1;
  bool FShown = false, FLaidOut = false;
  int FSinglePane = 0; // the pane shown alone (0 none)
};
