#pragma once
// TViewerInput: the viewer's keys, mouse and wheel over Img, the GIF picture and the navigator;
// the magnifier lens with its pre-scaled source; the navigator panel and its buttons; the mouse
// mode (pan, or select with a kind) and the tool bar's list that shows it.
// Owns the lens and navigator widgets (children of the form's controls), the viewer's input
// filter and CtrlUpInSelectModeTimer. Reaches the viewer, full screen and the other rooms through
// the hub (FrameRooms.h); the others read its state through the readers below.
// GUI thread only.

#include <memory>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include "platform/base/Events.h"
#include "platform/base/Types.h"

class QComboBox;
class QPainter;
class QToolButton;
class QWidget;
class TFrameRooms;
class TPxBitmap;
class TTimer;

class TViewerInput : public QObject {
public:
  explicit TViewerInput(TFrameRooms &R);
  ~TViewerInput() override;

  // ---- Building and shutdown (ViewerInput.cpp)
  // Binds the view's, the navigator's and the lens's events and builds the lens, the navigator
  // panel and the viewer's pop-up menus (called by BuildViewer).
  void BuildViewerInput();
  // The pan/select list and the rotate-and-save buttons of the image tool bar (the form's build).
  void BuildPanSelectList();
  // Drops the input filter and stops the timer (the viewer's shutdown).
  void ReleaseInput();

  // ---- Mouse mode
  bool PanMode() const { return FPanMode; } // pan, else select with SelectKind
  int SelectKind() const { return FSelectKind; } // 1 rectangle, 2 circle, 3 freehand
  void SetPanMode(bool Pan) { FPanMode = Pan; }
  void SetSelectKind(int Kind) { FSelectKind = Kind; }
  // The list shows Mode without acting on it.
  void ShowPanSelectMode(int Mode);
  void PanSelectListClick();
  QComboBox *PanSelectList() const { return FPanSelectList; }
  void Bnt_90Click();
  void Bnt90Click();

  // ---- Keys (ViewerInputKeys.cpp)
  void ImgKeyDown(QObject *Sender, int &Key, TShiftState Shift);
  void ImgKeyUp(QObject *Sender, int &Key, TShiftState Shift);
  void NavImgKeyDown(QObject *Sender, int &Key, TShiftState Shift);
  void CtrlUpInSelectModeTimerTimer(QObject *Sender);
  TTimer *CtrlUpInSelectModeTimer() const { return FCtrlUpInSelectModeTimer; }
  void ZoomComboboxKeyUp(int Key);
  void PreviousMenuClick();
  void NextMenuClick();
  // Previous and next: a page of a multi-page TIFF, else an image (wrapping by RepeatMode).
  void ShowPreviousPageOrImage();
  void ShowNextPageOrImage();
  void ImgSelectionChanging();
  // The view's selection changed to Bounds (its change event).
  void SelectionChanged(const TRect &Bounds);
  const TRect &SelectionDownBounds() const { return FSelectionDownBounds; }

  // ---- Mouse (ViewerInputMouse.cpp)
  void ImgMouseDown(QObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImgMouseMove(QObject *Sender, TShiftState Shift, int X, int Y);
  void ImgMouseUp(QObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImgMouseEnter();
  void ImgMouseLeave();
  void ImgDblClick();
  void ImgMouseWheelUp(QObject *Sender, TShiftState Shift, TPoint MousePos, bool &Handled);
  void ImgMouseWheelDown(QObject *Sender, TShiftState Shift, TPoint MousePos, bool &Handled);
  void GifPicMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void GifPicMouseMove(TShiftState Shift, int X, int Y);
  void FullScreenFilenameMouseMove(TShiftState Shift, int X, int Y);
  bool IsCursorInSelection();
  bool IsOnHotEdge(int X, int Y);
  void UpdateViewCursor();
  void UpdateCursorAfterModeKey();
  void ClipCursorToImage(bool On);
  int HalfPageItemIndex(int Index);
  // The mouse is down over the view (a press not released yet).
  bool ViewMouseDown() const { return FViewMouseDown; }
  // Marks the mouse as down over the view while it lives (a tool window opened from the view).
  class TMouseDownScope {
  public:
    explicit TMouseDownScope(TViewerInput &Input) : FInput(Input) { FInput.FViewMouseDown = true; }
    ~TMouseDownScope() { FInput.FViewMouseDown = false; }
    TMouseDownScope(const TMouseDownScope &) = delete;
    TMouseDownScope &operator=(const TMouseDownScope &) = delete;

  private:
    TViewerInput &FInput;
  };
  bool EdgePanelsHeld() const { return FEdgePanelsHeld; }
  bool CloseMagnifierOnPress() const { return FCloseMagnifierOnPress; }
  const TRect &CursorClipRect() const { return FCursorClipRect; }
  // Hides the view's cursor and restarts the idle counts (full screen's auto-hide).
  void HideViewCursor();
  // One housekeeping tick without a mouse move; the ticks counted so far.
  int CursorIdleTick() { return ++FCursorIdleCount; }

  // ---- Magnifier (ViewerInputMagnifier.cpp)
  double GetMagnifierScale();
  void PaintBoxPaint(QPainter &Painter);
  // The factor with the source rebuilt; the plain option (the settings) without.
  void SetMagnifierZoom(double Factor);
  void SetMagnifierFactor(double Factor) { FMagnifierFactor = Factor; }
  void SetMagnifierSize(int Pixels);
  double MagnifierFactor() const { return FMagnifierFactor; } // MagnifierZoom / 10
  int MagnifierSizePx() const { return FMagnifierSizePx; }    // 0: the whole view
  bool MagnifierShown() const;
  // Hides the lens and gives it back its resting state (no alignment, 100 x 100).
  void CloseMagnifier();
  void InvalidateMagnifierSource();
  void UpdateMagnifierSource(bool Force);
  bool MagnifierSourceValid() const { return FMagnifierSourceValid; }
  TPxBitmap *MagnifierSource() const { return FMagnifierSource.get(); }
  bool MagnifierActive() const { return FMagnifierActive; }
  QPoint MagnifierPos() const { return QPoint(FMagnifierX, FMagnifierY); }
  QWidget *PaintPanel() const { return FPaintPanel; }
  QWidget *PaintBox() const { return FPaintBox; }
  void Magnifier1Click();
  void MagnifierMenuClick(QObject *Item);
  void SuspendSmoothRedraw(bool On);

  // ---- Navigator (ViewerInputNavigator.cpp)
  void NavigatorPanelInnerResize();
  void BntNav0Click();
  void BntNavZoomClick(int Percent);
  void NavImgMouseWheel(bool Up, bool &Handled);
  void NavImgMouseMove();
  void NavImgDblClick();
  void NavImgMouseDown(TMouseButton Button);
  void ImageMainPanel1MouseMove();
  // Links NavImg to Img as its navigator (Tag 1, NavigatorFile) or unlinks it (Tag 0).
  void LinkNavigator(bool Link);
  QWidget *NavigatorPanelInner() const { return FNavigatorPanelInner; }
  QWidget *NavBottomPanel() const { return FNavBottomPanel; }
  // 0 Fit, 1 100%, 2 200%, 3 300%.
  QToolButton *BntNav(int Index) const { return FBntNav[Index]; }
  // The file the navigator last drew (empty: none since the last full-screen show).
  const QString &NavigatorFile() const { return FNavigatorFile; }
  void SetNavigatorFile(const QString &File) { FNavigatorFile = File; }

private:
  void BuildNavigatorPanel();
  void SpaceKey();
  void MagnifierKeyDown(int Key);
  void OpenMagnifier(int X, int Y);
  void HotEdges(int X, int Y);
  // A double click on the picture, or a middle click on the animated one: leaves full screen,
  // switches the layout when started as the windowed viewer, else enters full screen.
  void SwitchFullScreen();
  void ClickBrowse(TMouseButton Button, bool Pages);
  void WheelStep(TShiftState Shift, bool Up, bool &Handled);

  TFrameRooms &R;
  bool FPanMode = true;
  int FSelectKind = 1;
  double FMagnifierFactor = 2.0;
  int FMagnifierSizePx = 500;
  bool FViewMouseDown = false;
  QString FNavigatorFile;
  QComboBox *FPanSelectList = nullptr;
  TTimer *FCtrlUpInSelectModeTimer = nullptr;
  bool FSelectionChanging = false;
  int FMouseDownX = 0, FMouseDownY = 0;
  bool FClickHandled = false;
  bool FCloseMagnifierOnPress = false;
  bool FEdgePanelsHeld = false;
  bool FMouseInView = false;
  int FViewMoveCount = 0, FCursorIdleCount = 0;
  TRect FCursorClipRect;
  TRect FSelectionDownBounds;
  QPoint FLastViewMouse{-1, -1}; // the last mouse point over Img
  QPointer<QObject> FViewerInputFilter; // the events of GifPic, the panels and the zoom combo
  // The lens: PaintPanel inside the view, PaintBox filling it.
  QWidget *FPaintPanel = nullptr, *FPaintBox = nullptr;
  bool FPaintPanelClientAligned = false;
  std::unique_ptr<TPxBitmap> FMagnifierSource;
  bool FMagnifierSourceValid = false;
  bool FMagnifierActive = false;
  int FMagnifierX = 0, FMagnifierY = 0;
  bool FDragPaintLocked = false;
  // The navigator panel.
  QWidget *FNavigatorPanelInner = nullptr, *FNavBottomPanel = nullptr;
  QToolButton *FBntNav[4] = {};
};
