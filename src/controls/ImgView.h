#pragma once
// TImgView: the scrolling, zooming image view every window shares. It shows a TPxBitmap (its
// own, or one shared with another view or owner), owns an I/O engine (IO) and a processing engine
// (Proc) attached to it, and paints through TPxBitmap::RenderToTBitmap into a viewport-sized
// render cache. Each paint composes the back buffer from that cache, the selection (outline,
// grips, darkened outside) and the OnDrawBackBuffer overlays of the owner. Zoom and filter
// changes render once per paint, never per event; a scroll renders only the strip it exposes.
//
// Coordinates: "screen" points are viewport (client) pixels, "bitmap" points image pixels.
// ViewX/ViewY are the scroll position in zoomed pixels. A zoomed image smaller than the client
// area is centred. Rectangles in bitmap coordinates exclude their right and bottom edge unless
// said otherwise. GUI thread only; I/O threads reach the view through IOM_VIEWUPDATE.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QAbstractScrollArea>
#include <QFlags>
#include <QPointer>
#include <QRegion>

#include "imagecore/IOAttachedView.h"
#include "imagecore/PxDefs.h"
#include "imagecore/PxMask.h"
#include "platform/Bitmap.h"
#include "platform/base/Events.h"
#include "platform/base/Types.h"
#include "controls/TransitionEffects.h"

class QPainter;
class QMenu;
class QTimer;
class TImgIO;
class TImgProc;
class TTransitionHost;

// Mouse interaction: a set; the empty set is "none".
enum TPxMouseInteractItem {
  miZoom = 0x01,          // left click zooms in, right click out, about the point
  miScroll = 0x02,        // drag to pan
  miSelect = 0x04,        // drag a rectangle selection
  miSelectCircle = 0x08,  // drag an ellipse selection
  miSelectPolygon = 0x10, // drag a free-hand (polygon) selection
  miSelectZoom = 0x20,    // drag a rectangle, then zoom to it
  miMoveLayers = 0x40     // drag a layer (1 and up) to move it
};
Q_DECLARE_FLAGS(TPxMouseInteract, TPxMouseInteractItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPxMouseInteract)

enum TPxSelectionOption {
  pxsoAnimated = 0x01,   // the outline's dashes move
  pxsoSizeable = 0x02,   // a rectangle has grips to resize it
  pxsoMoveable = 0x04,   // a drag inside the selection moves it
  pxsoCanScroll = 0x08,  // a drag past the client edge scrolls the view
  pxsoScrollable = 0x10, // a navigator: a drag moves the main view's frame
  pxsoMarkOuter = 0x20   // what lies outside is darkened (TPxMask::OuterDarkness)
};
Q_DECLARE_FLAGS(TPxSelectionOptions, TPxSelectionOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPxSelectionOptions)

enum TImgViewScrollBars { ivsbNone, ivsbHorizontal, ivsbVertical, ivsbBoth };

// What an OnViewChange reports.
enum TImgViewChange { ivcZoom = 1, ivcScroll = 2 };

// The kind of the current selection.
enum TImgViewSelectionKind { ivskNone, ivskRectangle, ivskEllipse, ivskPolygon };

using TImgViewMouseEvent =
    std::function<void(QObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TImgViewMouseMoveEvent = std::function<void(QObject *Sender, TShiftState Shift, int X, int Y)>;
using TImgViewWheelEvent =
    std::function<void(QObject *Sender, TShiftState Shift, TPoint MousePos, bool &Handled)>;
using TImgViewKeyEvent = std::function<void(QObject *Sender, int &Key, TShiftState Shift)>;
using TImgViewChangeEvent = std::function<void(QObject *Sender, int Change)>;
// What happened to a layer: ielMoved after a mouse drag moved it.
enum TImgViewLayerEvent { ielMoved };
using TImgViewLayerNotify = std::function<void(QObject *Sender, int Layer, TImgViewLayerEvent Event)>;

// A layer over the image: a 24-bit bitmap with an alpha channel at (PosX, PosY) in image
// pixels, drawn with Transparency (0 invisible .. 255 its own alpha).
struct TImgViewLayer {
  std::unique_ptr<TPxBitmap> Bitmap;
  int PosX = 0, PosY = 0;
  int Transparency = 255;
};

class TImgView : public QAbstractScrollArea, public TIOAttachedView, public TTransitionTarget {
  Q_OBJECT

public:
  explicit TImgView(QWidget *Parent = nullptr);
  ~TImgView() override;

  // ---- Image, engines, sharing. The frame reads and loads through IO() (parameters in
  // IO()->IOParams()), edits and keeps the undo history through Proc().
  TPxBitmap *PxBitmap() const { return FBitmap; }
  TImgIO *IO() const { return FIO.get(); }
  TImgProc *Proc() const { return FProc.get(); }
  // Shows Bitmap (not owned; it must outlive the sharing); nullptr goes back to the own bitmap.
  // The engines follow. Two views may show one bitmap: each paints it with its own zoom.
  void SetSharedBitmap(TPxBitmap *Bitmap);
  bool SharesBitmap() const { return FBitmap != FOwnBitmap.get(); }
  // True while the bitmap holds no image.
  bool IsEmpty() const;
  // Frees the image and the selection and repaints.
  void Clear();
  int Tag = 0;

  // ---- Painting. Update: the pixels changed (renders and repaints unless locked);
  // UpdateNoPaint: the same without a paint request; Invalidate: paint again (overlays).
  // LockUpdate/UnlockUpdate nest; while locked nothing is composed or rendered, the last
  // unlock paints once what changed meanwhile, UnlockUpdateQuiet never paints.
  void Update() override;
  void UpdateNoPaint();
  void Invalidate();
  void LockUpdate();
  void UnlockUpdate();
  void UnlockUpdateQuiet();
  int LockUpdateCount() const { return FLockCount; }
  // The back buffer the OnDrawBackBuffer handlers draw on (24-bit, client-sized).
  TBitmap *BackBuffer();

  // ---- Look.
  TColor Background() override { return FBackground; }
  void SetBackground(TColor Value) override;
  // Alpha channel display: blended on the background, else ignored.
  bool EnableAlphaChannel() const { return FEnableAlpha; }
  void SetEnableAlphaChannel(bool Value);
  TImgViewScrollBars ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TImgViewScrollBars Value);

  // ---- Zoom (percent, 0.01 .. 10000). SetZoom applies the delayed filter: with
  // DelayZoomFilter and a ZoomFilter the new zoom paints unfiltered, then filtered once after
  // DelayTime ms. SetZoomDirect paints with the filter at once. ZoomAt keeps the bitmap point
  // under client point (X, Y) there (through SetZoom).
  double Zoom() const { return FZoom; }
  void SetZoom(double Value);
  void SetZoomDirect(double Value);
  void ZoomAt(int X, int Y, double Value);
  TResampleFilter ZoomFilter() const { return FZoomFilter; }
  void SetZoomFilter(TResampleFilter Value);
  bool DelayZoomFilter() const { return FDelayZoomFilter; }
  void SetDelayZoomFilter(bool Value);
  int DelayTime = 250;

  // ---- Position. Clamped to 0 .. zoomed size - client size (0 when the image fits), so
  // ViewY 1000000 is the bottom.
  int ViewX() const { return FViewX; }
  int ViewY() const { return FViewY; }
  void SetViewX(int Value) { SetViewXY(Value, FViewY); }
  void SetViewY(int Value) { SetViewXY(FViewX, Value); }
  void SetViewXY(int X, int Y);
  int ClientWidth() const;
  int ClientHeight() const;
  // The zoomed image size and its client origin (negative while scrolled).
  int ZoomedWidth() const;
  int ZoomedHeight() const;
  int OffsetX() const;
  int OffsetY() const;

  // ---- Conversion between client and bitmap coordinates (not clamped to the image).
  int ScrToBmpX(int X) const;
  int ScrToBmpY(int Y) const;
  int BmpToScrX(int X) const;
  int BmpToScrY(int Y) const;

  // ---- Resolution (the engines read and set it).
  int DpiX() override { return FDpiX; }
  int DpiY() override { return FDpiY; }
  void SetDpiX(int Value) override { FDpiX = Value; }
  void SetDpiY(int Value) override { FDpiY = Value; }
  void SetDpi(int X, int Y) override {
    FDpiX = X;
    FDpiY = Y;
  }

  // ---- Selection, in bitmap coordinates. Select takes X2/Y2 exclusive; SelectionRect answers
  // the mask's box with inclusive corners. Each change fires OnSelectionChange; mouse drags fire
  // OnSelectionChanging while they move. SelectionAspectRatio: -1 free, 0 fixed size (no grips),
  // above 0 a grip drag keeps height = aspect x width.
  void Select(int X1, int Y1, int X2, int Y2);
  void SelectEllipse(int X1, int Y1, int X2, int Y2);
  // Points with X PxPolygonSeparator separate polygons.
  void SelectPolygon(const std::vector<TPoint> &Points);
  void SelectAll();
  void DeSelect();
  void InvertSelection();
  // The selection made again after the bitmap was replaced by a copy Factor times its size:
  // its shape's corners and points scaled, an inverted selection's outline the new image's.
  void ScaleSelection(double Factor);
  // Zooms so the selection's box fills the client area, centred; nothing without one.
  void ZoomSelection();
  bool Selected() override { return FSelected; }
  TRect SelectionRect() const;
  TImgViewSelectionKind SelectionKind() const { return FSelected ? FSelKind : ivskNone; }
  // Always the same mask (empty and 0 x 0 without a selection): its OuterDarkness may be set
  // before anything is selected.
  TPxMask *SelectionMask() override { return &FMask; }
  const TPoint *SelectionPoints(int &Count) override;
  TPxSelectionOptions SelectionOptions = pxsoAnimated | pxsoSizeable | pxsoCanScroll;
  double SelectionAspectRatio() const { return FAspect; }
  void SetSelectionAspectRatio(double Value);
  // Colours of the outline's dashes.
  TColor SelectionColor1 = 0x000000;
  TColor SelectionColor2 = 0xFFFFFF;

  // ---- Mouse, keys and cursors. Cursor numbers: 0 arrow, -1 none, -11 busy, 1225 open hand,
  // 1226 magnifier, 1228 zoom, 1780 cross, 1782 closed hand, others from RegisterCursor.
  TPxMouseInteract MouseInteract() const { return FMouseInteract; }
  virtual void SetMouseInteract(TPxMouseInteract Value);
  // Kept for layers that resize things by drags: they keep the aspect ratio while it is on.
  bool KeepAspectRatio = false;
  int CursorNumber() const { return FCursorNumber; }
  void SetCursorNumber(int Number);
  static void RegisterCursor(int Number, const QCursor &Cursor);
  // The cursor a number stands for (registered, or the standard one).
  static QCursor CursorOf(int Number);
  // Shown on a right click that no mouse mode takes; nullptr for none.
  QMenu *PopupMenu() const;
  void SetPopupMenu(QMenu *Menu);

  // ---- Layers (ImgViewLayers.cpp). Layer 0 is the image; layers 1 and up lie over it in order
  // and go with Clear. LayersAdd appends a Width x Height transparent layer, makes it current and
  // answers its index; LayersRemove takes out layer Index (>= 1; the current index stays valid).
  // LayersMerge blends layer Index onto the image and removes it. Each change repaints.
  int LayersCount() const { return int(FLayers.size()) + 1; }
  int LayersAdd(int Width, int Height);
  void LayersRemove(int Index);
  void LayersMerge(int Index);
  int LayersCurrent() const { return FLayersCurrent; }
  void SetLayersCurrent(int Index);
  // Layer Index (>= 1), nullptr for 0 and out of range.
  TImgViewLayer *Layer(int Index);
  // The top layer whose box holds client point (X, Y); 0 for none.
  int LayerAt(int X, int Y) const;
  TImgViewLayerNotify OnLayerNotify;

  // ---- Navigator: Nav shows this view's image whole, with a frame around the part this view
  // shows; dragging in Nav scrolls this view. nullptr unlinks (Nav lets go of the image).
  void SetNavigator(TImgView *Nav);
  TImgView *Navigator() const { return FNavigator; }

  // ---- Events.
  TImgViewMouseEvent OnMouseDown, OnMouseUp;
  TImgViewMouseMoveEvent OnMouseMove;
  // A double click fires OnDblClick, then OnMouseDown with ssDouble.
  TNotifyEvent OnDblClick, OnMouseEnter, OnMouseLeave;
  TImgViewWheelEvent OnMouseWheelUp, OnMouseWheelDown;
  TImgViewKeyEvent OnKeyDown, OnKeyUp;
  TImgViewChangeEvent OnViewChange;
  TNotifyEvent OnImageChange, OnDrawBackBuffer, OnSelectionChanging, OnSelectionChange;

  // ---- The I/O engine's side (IOAttachedView.h).
  QObject *ViewObject() override { return this; }
  TBitmap *ViewTBitmap() override { return nullptr; }
  TPxBitmap *ViewPxBitmap() override { return FBitmap; }
  void ImageChange() override;
  bool IsMultiView() override { return false; }
  int RegisterChangeCallback(TChangeCallback Callback) override;
  void RemoveChangeCallback(int Handle) override;
  bool IsImageView() override { return true; }
  void SaveSelectionToStream(TStream *Stream) override;
  void LoadSelectionFromStream(TStream *Stream) override;

  // ---- Transitions (ImgViewTransition.cpp). PrepareTransition while the old picture shows, then
  // put the new picture in and RunTransition; the view paints the engine's frames until it ends.
  // A new Prepare, a resize and Clear stop a run.
  void PrepareTransition();
  void RunTransition(TPxTransitionType Effect, int Duration);
  bool TransitionRunning() const;
  TPxTransitionEffects &Transition();
  // TTransitionTarget
  int TransitionClientWidth() const override { return ClientWidth(); }
  int TransitionClientHeight() const override { return ClientHeight(); }
  void TransitionPaintAppearance(QImage &Bitmap) override;
  void TransitionLockPaint() override { LockUpdate(); }
  void TransitionUnlockPaint() override { UnlockUpdateQuiet(); }
  void TransitionShowFrame(const QImage &Frame) override;
  void TransitionUpdate() override { Update(); }
  TColor TransitionBackground() const override { return FBackground; }

protected:
  // Hooks for views that draw over the image and follow the view. DrawLayers runs on the back
  // buffer after the image, before the selection; ViewChangeNotify before OnViewChange;
  // ScrollNotify when the image moved by DX, DY client pixels.
  virtual void DrawLayers() {}
  // True when DrawLayers draws anything: the frame then needs a back buffer over the image.
  virtual bool DrawsLayers() const { return false; }
  // Only R (client pixels) of the composed frame is stale: the next paint composes that part
  // alone when nothing but DrawLayers draws over the image and CanComposePart agrees (DrawLayers
  // then draws inside LayerClip() only), else the whole frame as after Invalidate.
  void InvalidateArea(const QRect &R);
  virtual bool CanComposePart(const QRegion &Part) const {
    Q_UNUSED(Part);
    return false;
  }
  // The part DrawLayers draws in; empty while the whole frame is composed.
  const QRegion &LayerClip() const { return FLayerClip; }
  virtual void ViewChangeNotify(int Change) { Q_UNUSED(Change); }
  virtual void ScrollNotify(int DX, int DY) {
    Q_UNUSED(DX);
    Q_UNUSED(DY);
  }
  // A drag at client point (X, Y) past the client edge scrolls by the overshoot (at most 30
  // pixels a step); true when the view moved.
  bool AutoScrollAt(int X, int Y);

  bool event(QEvent *E) override;
  void paintEvent(QPaintEvent *E) override;
  void resizeEvent(QResizeEvent *E) override;
  void scrollContentsBy(int DX, int DY) override;
  void mousePressEvent(QMouseEvent *E) override;
  void mouseMoveEvent(QMouseEvent *E) override;
  void mouseReleaseEvent(QMouseEvent *E) override;
  void mouseDoubleClickEvent(QMouseEvent *E) override;
  void wheelEvent(QWheelEvent *E) override;
  void keyPressEvent(QKeyEvent *E) override;
  void keyReleaseEvent(QKeyEvent *E) override;
  void enterEvent(QEnterEvent *E) override;
  void leaveEvent(QEvent *E) override;
  void contextMenuEvent(QContextMenuEvent *E) override;

private:
  struct TDrag;

  // Zoom and position (ImgViewZoom.cpp).
  void ApplyZoom(double Value, bool Delayed);
  void UpdateScrollBars();
  void ClampView();
  void ViewChanged(int Change);
  // Rendering (ImgViewPaint.cpp).
  void InvalidateRender();
  void ScrollRender(int DX, int DY);
  void RenderRegion(const QRegion &Region);
  void EnsureBuffers();
  // No image layer, selection, navigator frame or handler draws over the rendered image.
  bool OnlyLayersDrawOver() const;
  // Nothing draws over the rendered image: the frame is the render itself.
  bool RenderIsFrame() const;
  void CopyRenderToBackBuffer();
  bool CopyFrameToDevice(QPainter &P, const QImage &Frame, const QRect &R);
  const QImage &ComposedFrame() const { return FRenderIsFrame ? FRender.Image() : FBackBuffer.Image(); }
  void Compose();
  void ComposePart();
  void DelayTimerFired();
  // Selection (ImgViewSelection.cpp).
  // Inverted: the points are the image's outline, a separator and the area left out.
  void SetSelectionPoints(std::vector<TPoint> Points, TImgViewSelectionKind Kind, bool Notify,
                          bool Inverted = false);
  // A rectangle or ellipse in R (corners in any order), clipped to the image.
  void SetShape(TImgViewSelectionKind Kind, TRect R, bool Notify);
  void RebuildMask();
  void ReleaseMask();
  void DrawSelection();
  void SelectionChanged();
  int GripAt(int X, int Y) const;
  std::vector<TPoint> GripPoints() const;
  bool InSelection(int X, int Y) const;
  void DragSelectionTo(int X, int Y, bool Final);
  // Mouse (ImgViewMouse.cpp).
  void UpdateMouseCursor(int X, int Y);
  void FinishDrag(int X, int Y);
  void NavigatorDrag(int X, int Y);
  void DrawNavigatorFrame();
  void NotifyCallbacks(bool Detaching);
  // Layers (ImgViewLayers.cpp): drawn on the back buffer after the image.
  void DrawImageLayers();
  void DragLayerTo(int X, int Y, bool Final);
  std::vector<TImgViewLayer> FLayers;
  int FLayersCurrent = 0;

  std::unique_ptr<TPxBitmap> FOwnBitmap;
  TPxBitmap *FBitmap = nullptr;
  std::map<int, TChangeCallback> FCallbacks;
  int FNextCallback = 0;
  std::unique_ptr<TImgIO> FIO;
  std::unique_ptr<TImgProc> FProc;

  TColor FBackground = 13158600;
  bool FEnableAlpha = true;
  TImgViewScrollBars FScrollBars = ivsbBoth;
  int FDpiX = 300, FDpiY = 300;

  double FZoom = 100;
  TResampleFilter FZoomFilter = rfNone;
  bool FDelayZoomFilter = false;
  bool FDelayPending = false; // the filter waits for the delay timer
  QTimer *FDelayTimer = nullptr;
  int FViewX = 0, FViewY = 0;
  bool FSettingBars = false;

  int FLockCount = 0;
  // The image alone at the current geometry (FRenderDirty still to draw) and the composed
  // back buffer.
  TBitmap FRender;
  TBitmap FBackBuffer;
  bool FRenderIsFrame = false; // the last composed frame is FRender, FBackBuffer unused
  QRegion FRenderDirty;
  bool FComposeDirty = true;
  QRegion FComposePart; // stale part of the frame while FComposeDirty is false
  QRegion FLayerClip;
  std::vector<int32_t> FXLookup, FYLookup; // bitmap column / row of each client column / row
  int FLookupKey[6] = {};

  // Selection.
  TPxMask FMask;
  bool FSelected = false;
  TImgViewSelectionKind FSelKind = ivskNone;
  std::vector<TPoint> FSelPoints;
  bool FInverted = false;
  TRect FSelBox; // the rectangle or ellipse as given (exclusive)
  double FAspect = -1;
  int FPhase = 0;
  QTimer *FAnimTimer = nullptr;

  TPxMouseInteract FMouseInteract = miScroll;
  int FCursorNumber = 0;
  QPointer<QMenu> FPopupMenu;
  std::unique_ptr<TDrag> FDrag;
  bool FDoubleClick = false; // the press that belongs to a double click

  QPointer<TImgView> FNavigator;   // the navigator of this view
  QPointer<TImgView> FNavigatorOf; // the view this one navigates

  // Transitions: made at the first use.
  std::unique_ptr<TTransitionHost> FTransition;
  // Paints the running transition's frame; false when none runs.
  bool PaintTransitionFrame(const QRect &Rect);
  void StopTransition();
};
