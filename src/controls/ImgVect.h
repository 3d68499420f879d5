#pragma once
// TImgVect: an image view with a layer of vector objects over the image (lines and arrows,
// boxes and highlighters, ellipses and arcs, pictures, texts, text boxes, rulers, polylines,
// angles, line labels). Objects live in the view, are drawn in the view's layer slot (after the
// image, before the selection), can be selected, moved, resized and edited in place, are saved
// as "PXV" streams and merged into the image only on request.
//
// Handles: an object is addressed by the index of its record; -1 is the template (new objects
// are copies of it), -2 the newest record, -3 and -4 nothing. Removing an object leaves its
// slot empty, except the newest, whose handle is given again. Coordinates are bitmap pixels.
// Setters change one field and repaint unless the handle is -1; they fire no event.
// GUI thread only.

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QRectF>
#include <QString>

#include "controls/ImgView.h"
#include "formats/pxv/VectObject.h"
#include "imagecore/PxDefs.h"
#include "platform/Bitmap.h"
#include "platform/Graphics.h"

class QPainter;
class TMemoryStream;
class TPxEdit;
class TPxTextControl;
class TStream;
class QTimer;
struct TVectCacheJob;
struct TVectDrawContext;
struct TVectRenderCache;

// Mouse modes (bits of a 16-bit set).
enum TVectMouseModeFlag : uint16_t {
  vmMeasureArea = 1 << 0,
  vmMeasureLength = 1 << 1,
  vmPutLine = 1 << 2,
  vmPutBox = 1 << 3,
  vmPutEllipse = 1 << 4,
  vmPutBitmap = 1 << 5,
  vmPutText = 1 << 6,
  vmSelect = 1 << 7,
  vmDragLength = 1 << 8,
  vmPutRuler = 1 << 9,
  vmPutPolyline = 1 << 10,
  vmPutAngle = 1 << 11,
  vmPutTextBox = 1 << 12,
  vmPutLineLabel = 1 << 13,
  vmEditPolyline = 1 << 14,
  vmDragOnly = 1 << 15
};
using TVectMouseMode = uint16_t;

// A character format passed between the rich editor and its callers.
struct TPxMemoEditCharInfo {
  TFont Font;
  uint8_t Align = 0;
};

using TPxVNewObject = std::function<void(QObject *Sender, int Handle)>;
using TPxVObjectMoveResizeEvent = std::function<void(QObject *Sender, int Handle, int Grip, int &OffsetX, int &OffsetY)>;
using TPxVObjectClickEvent = std::function<void(QObject *Sender, int Handle)>;
using TPxVMeasureHintEvent = std::function<void(QObject *Sender, QString &Text)>;
using TPxVDragLenEndEvent = std::function<void(QObject *Sender, double Length)>;

class TImgVect : public TImgView {
  Q_OBJECT

public:
  explicit TImgVect(QWidget *Parent = nullptr);
  ~TImgVect() override;

  // ---- Properties.
  TPxUnits MUnit() const { return FMUnit; }
  void SetMUnit(TPxUnits Value);
  int FloatDigits() const { return FFloatDigits; }
  void SetFloatDigits(int Value);
  int FloatPrecision() const { return FFloatPrecision; }
  void SetFloatPrecision(int Value);
  bool ShareBitmaps = true;
  bool ZoomObjectsWidth() const { return FZoomObjectsWidth; }
  void SetZoomObjectsWidth(bool Value);
  TResampleFilter BitmapResampleFilter() const { return FBitmapResampleFilter; }
  void SetBitmapResampleFilter(TResampleFilter Value);
  int ObjUndoLimit = 1;
  bool ObjAutoUndo = false;
  bool ObjAntialias() const { return FObjAntialias; }
  void SetObjAntialias(bool Value);
  bool SelectOnMouseDown = true;
  int MaxSelectionDistance = -1;
  int GripSize = 4;
  bool AllowOutsideMove = true;
  bool RangeSelection = true;
  bool EditNewText = true;
  bool CenterNewObjects = false;
  bool ShowCenterGrip = false;
  double Scale() const { return FScale; }
  void SetScale(double Value);
  // Size of one bitmap pixel in MUnit (x from DpiX, y from DpiY), times Scale.
  double UnitSizeX() const { return FUnitX; }
  double UnitSizeY() const { return FUnitY; }

  // ---- Events.
  TNotifyEvent OnSelectObject, OnVectorialChanged, OnBeforeVectorialChanged;
  TPxVNewObject OnNewObject;
  TPxVObjectMoveResizeEvent OnObjectMoveResize;
  TPxVObjectClickEvent OnObjectClick, OnObjectDblClick, OnObjectOver;
  TPxVMeasureHintEvent OnMeasureHint;
  TPxVDragLenEndEvent OnDragLenEnd;
  TImgViewKeyEvent OnTextKeyDown;
  TNotifyEvent OnActivateTextEdit, OnDeactivateTextEdit;
  // Kept in the rich editor itself.
  TNotifyEvent OnTextEditCursorMoved() const;
  void SetOnTextEditCursorMoved(TNotifyEvent Event);

  // ---- Objects.
  int ObjectsCount() const { return int(FOrder.size()); }
  int SelectedObjectsCount() const { return int(FSelection.size()); }
  // The record of a handle (-1 template, -2 newest), nullptr for none.
  TVectObject *Object(int Handle);
  const TVectObject *Object(int Handle) const;

  TVectObjectKind GetObjectKind(int H) const;
  void SetObjectKind(int H, TVectObjectKind Kind);
  int GetObjectLeft(int H) const;
  void SetObjectLeft(int H, int Value);
  int GetObjectTop(int H) const;
  void SetObjectTop(int H, int Value);
  int GetObjectWidth(int H) const;
  void SetObjectWidth(int H, int Value);
  int GetObjectHeight(int H) const;
  void SetObjectHeight(int H, int Value);
  TColor GetObjectPenColor(int H) const;
  void SetObjectPenColor(int H, TColor Value);
  void SetObjectPenStyle(int H, TPenStyle Value);
  int GetObjectPenWidth(int H) const;
  void SetObjectPenWidth(int H, int Value);
  TColor GetObjectBrushColor(int H) const;
  void SetObjectBrushColor(int H, TColor Value);
  TBrushStyle GetObjectBrushStyle(int H) const;
  void SetObjectBrushStyle(int H, TBrushStyle Value);
  bool GetObjectStyleOption(int H) const;
  void SetObjectStyleOption(int H, bool Value);
  int GetObjectEndStyle(int H) const;
  void SetObjectEndStyle(int H, int Value);
  int GetObjectTransparency(int H) const;
  void SetObjectTransparency(int H, int Value);
  int GetObjectUserValue1(int H) const;
  void SetObjectUserValue1(int H, int Value);
  int GetObjectUserValue2(int H) const;
  void SetObjectUserValue2(int H, int Value);
  QString GetObjectName(int H) const;
  void SetObjectName(int H, const QString &Value);
  int GetObjectGroup(int H) const;
  void SetObjectGroup(int H, int Value);
  void SetObjectTextAlign(int H, int Value);
  int GetObjectLineSpacing(int H) const;
  void SetObjectLineSpacing(int H, int Value);
  TColor GetObjectMemoBorderColor(int H) const;
  void SetObjectMemoBorderColor(int H, TColor Value);
  void SetObjectMemoBorderStyle(int H, TPenStyle Value);
  void SetObjectMemoFixedFormat(int H, bool Value);
  // The font's logical record (created when absent); PenColor takes the font's colour.
  void SetObjectFont(int H, const TFont &Font);
  TFontStyles GetObjectFontStyle(int H) const;
  TPxVSoftShadow *GetObjectSoftShadow(int H);
  void SetObjectText(int H, const QString &Text);
  QString GetObjectText(int H) const;

  int AddNewObject();
  void RemoveObject(int H);
  void RemoveAllObjects();

  // ---- Pictures (no repaint, except SetObjectBitmapFromIcon).
  void SetObjectBitmap(int H, TPxBitmap *Bitmap);
  bool LoadObjectBitmap(int H, const QString &FileName);
  void SetObjectBitmapFromIcon(int H, int IconNumber, int Width, int Height);
  TPxBitmap *GetObjectBitmap(int H) const;
  // The bitmap table (tests and the stream).
  const std::vector<TVectBitmapSlot> &BitmapTable() const { return FBitmaps; }

  // ---- Selection.
  void SelectObject(int H);
  void UnselectObject(int H);
  void UnselectObjects();
  bool IsObjectSelected(int H) const;
  int GetSelectedObject(int N) const;

  // ---- Drawing order.
  int GetObjectByIndex(int N) const;
  int GetObjectIndex(int H) const;
  void MoveObjectInZOrder(int H, int Reference);
  void MoveObjectBelow(int H, int Reference);

  // ---- All objects.
  TRect GetObjectsBounds() const;
  void OffsetAllObjects(int DX, int DY);
  // The base view's image and settings are not copied (the viewer does that); nullptr clears.
  void Assign(TImgVect *Source);
  // The object-undo snapshots, oldest first.
  int ObjUndoCount() const { return int(FUndo.size()); }

  // ---- Mouse and editing.
  void SetObjectMouseMode(TVectMouseMode Modes);
  TVectMouseMode GetObjectMouseMode() const { return FMouseMode; }
  void SetMouseInteract(TPxMouseInteract Value) override;
  void StartTextEdit(int H);
  void EndTextEdit();
  bool IsTextEditing() const { return FEditHandle >= 0; }
  int EditedObject() const { return FEditHandle; }
  // The caller frees it.
  TPxMemoEditCharInfo *GetTextEditCharInfo();
  void ApplyTextEditCharInfo(const TPxMemoEditCharInfo *Info, int Part);
  TRect GetTextEditBounds() const;
  TPxEdit *LineEditor() const { return FLineEdit; }
  TPxTextControl *TextEditor() const { return FTextEdit; }
  // Adds a vertex to the polyline (skipping a repeat of the last one) and grows its box.
  void AddPolylinePoint(int H, int X, int Y);
  // The measure hint's text and whether it is shown.
  bool MeasureHintShown() const { return FHintShown; }
  QString MeasureHintText() const { return FHintText; }

  // ---- Drawing.
  virtual void SetAlphaRendering(bool On);
  bool AlphaRendering() const { return FAlphaRendering; }
  void DrawObjectsToBitmap(TPxBitmap *Bitmap, bool AntiAlias);
  void MergeObjectsIntoImage(bool AntiAlias);
  // Counts paints that composed the back buffer (tests).
  int ComposeCount() const { return FComposeCount; }
  // Objects are shown from their older images, scaled, until their exact ones are made.
  bool ObjectsPending() const { return FObjectsPending; }

  // ---- Stream.
  void SaveObjectsToStream(TStream *Stream);
  bool LoadObjectsFromStream(TStream *Stream);

  // ---- Overrides of the base view.
  void Update() override;
  void SetDpiX(int Value) override;
  void SetDpiY(int Value) override;
  void SetDpi(int X, int Y) override;
  virtual void DoVectorialChanged();
  virtual void PlaceTextEditor();
  virtual void DoBeforeVectorialChange();

protected:
  void DrawLayers() override;
  bool DrawsLayers() const override { return true; }
  bool CanComposePart(const QRegion &Part) const override;
  void ViewChangeNotify(int Change) override;
  void ScrollNotify(int DX, int DY) override;
  void paintEvent(QPaintEvent *E) override;
  void resizeEvent(QResizeEvent *E) override;
  void mousePressEvent(QMouseEvent *E) override;
  void mouseMoveEvent(QMouseEvent *E) override;
  void mouseReleaseEvent(QMouseEvent *E) override;
  void mouseDoubleClickEvent(QMouseEvent *E) override;
  void keyPressEvent(QKeyEvent *E) override;
  void focusInEvent(QFocusEvent *E) override;
  void focusOutEvent(QFocusEvent *E) override;

private:
  friend struct TVectDrawContext;
  // Records (ImgVect.cpp).
  int AddRecord(const TVectObject &Source, const TImgVect *Owner);
  int AddBitmapRef(TPxBitmap *Bitmap);
  void ReleaseBitmapRef(int Index);
  void TakeSnapshot();
  void RecomputeUnits();
  void Changed(int H);
  void SelectionChangedEvent();
  void SetKindDefaults(TVectObject &O);
  // Drawing (ImgVectDraw*.cpp).
  void DrawAll(TBitmap *Target, bool OnView, bool Compositing, bool AntiAlias);
  void DrawObjectPlain(TVectDrawContext &C, TVectObject &O, int H);
  void DrawObjectComposited(TVectDrawContext &C, TVectObject &O, int H);
  // Base with the supersampling and zoom an object is composited at.
  TVectDrawContext ObjectContext(const TVectDrawContext &Base, const TVectObject &O) const;
  // The work bitmap of one pass of an object's composition over Area (output pixels).
  void ComposeWork(TVectDrawContext &C, TVectObject &O, int H, const QImage &TargetImg, TPxBitmap &Work,
                   const QRect &Area, const QRect &Est, int Pass, bool TwoPass);
  // What a cached object's image depends on besides its record (ImgVectCache.cpp).
  QByteArray CacheKey(const TVectDrawContext &C, const TVectObject &O, int H, const QRect &Area);
  // The objects of Handles whose cached images are missing or out of date.
  std::vector<TVectCacheJob> StaleCachedObjects(const TVectDrawContext &Base,
                                                const std::vector<int> &Handles);
  // Makes Jobs[First, End) on Threads threads and keeps their images.
  void MakeCachedObjects(std::vector<TVectCacheJob> &Jobs, size_t First, size_t End, int Threads);
  // The cached images Handles lack, made on every core before the objects are blended in order.
  // True when too many had images of an older zoom or place: those are left to
  // FinishPendingObjects and shown scaled meanwhile.
  bool PrepareCachedObjects(const TVectDrawContext &Base, const std::vector<int> &Handles);
  // Makes pending images between events, a slice at a time, then composes the exact frame.
  void FinishPendingObjects();
  // The visible objects a compose of Part (all of it when empty) draws.
  std::vector<int> ComposedObjects(const QRegion &Part, bool OnView) const;
  TVectDrawContext DrawContext(TBitmap *Target, bool OnView, bool Compositing, bool AntiAlias);
  // Composited in two passes, the second over a copy of what lies under the object.
  bool TwoPassComposite(const TVectObject &O, int H) const;
  // Its composition copies what lies under it: drawn on the target in order, never cached.
  bool ReadsTarget(const TVectObject &O, int H) const;
  // The client rectangle a composited object covers with its shadow, as drawn now.
  QRect ComposedRect(const TVectObject &O) const;
  QRect PlacedRect(const TVectObject &O, int H) const;
  // The bitmap area a client rectangle shows, in fractions of pixels.
  QRectF ClientToBitmap(const QRect &R) const;
  // The client area an object covered and will cover, plus its grips; empty when unknown.
  QRect ObjectRepaintRect(int H) const;
  // R with every object that copies what lies under it and meets it, in whole, and what those
  // meet in turn.
  QRegion WithReadingObjects(const QRect &R) const;
  void DrawGrips(QPainter &P);
  void PaintOverlays(QPainter &P);
  // Interaction (ImgVectMouse.cpp).
  int HitTest(int BX, int BY, bool SelectableOnly, double *Distance = nullptr) const;
  double ObjectDistance(const TVectObject &O, int BX, int BY) const;
  int GripAt(int X, int Y, int *Handle = nullptr) const;
  void SelectAtPoint(int BX, int BY, TShiftState Shift, bool OnPress);
  void DragGrips(int X, int Y, TShiftState Shift);
  void ResizeByGrip(TVectObject &O, int Grip, int DX, int DY, bool Keep);
  void FinishCreation(int X, int Y, TShiftState Shift);
  void FinishPolyline();
  void RecomputePolylineBox(TVectObject &O);
  void UpdateCursor(int X, int Y, TShiftState Shift);
  void UpdateHint(int X, int Y);
  void ShowHintAt(int X, int Y);
  void HideHint();
  double MeasureValue(int X, int Y) const;
  QString FormatMeasure(double Value, bool Area) const;
  bool OutputBoxVisible(const TVectObject &O) const;
  TRect OutputBox(const TVectObject &O) const;
  void RepaintBitmapRect(const TRect &R);
  // Editing (ImgVectEdit.cpp).
  void OpenEditor(int H);
  void CommitEdit(bool Destroying);
  void EditorKeyDown(QObject *Sender, int &Key, TShiftState Shift);

  // Records and order.
  std::vector<std::unique_ptr<TVectObject>> FObjects;
  std::vector<int> FOrder;
  std::vector<int> FSelection;
  std::vector<TVectBitmapSlot> FBitmaps;
  TVectObject FTemplate;
  std::vector<std::unique_ptr<TMemoryStream>> FUndo;
  bool FChangePending = false;
  bool FDestroying = false;

  // Properties.
  TPxUnits FMUnit = pxuPIXELS;
  int FFloatDigits = 2;
  int FFloatPrecision = 15;
  bool FZoomObjectsWidth = true;
  TResampleFilter FBitmapResampleFilter = rfNone;
  bool FObjAntialias = false;
  double FScale = 1.0;
  double FUnitX = 1, FUnitY = 1;
  bool FAlphaRendering = false;

  // Interaction.
  TVectMouseMode FMouseMode = 0;
  TVectObjectKind FDrawKind = okNone;
  int FGrip = 0;
  int FPolyHandle = -1;
  int FAngleHandle = -1;
  int FAngleClicks = 0;
  TPoint FLastVertex;    // client
  int FEditVertex = -1;  // polyline vertex grabbed
  int FEditSegment = -1; // polyline segment grabbed
  int FDoneDX = 0, FDoneDY = 0;
  TPoint FPress, FCur, FLastMouse; // client
  bool FPressed = false;
  bool FPressDouble = false;
  bool FInDoubleClick = false;
  bool FDeferredSelect = false;
  bool FDragging = false; // drag in progress (pictures draw fast)
  bool FMoved = false;
  bool FRightPress = false;
  bool FKeepAspectThisMove = false;
  // Overlays painted at paint time.
  enum TRubber { rbNone, rbLine, rbRect, rbEllipse, rbRange };
  TRubber FRubber = rbNone;
  TPoint FRubberA, FRubberB; // client
  bool FHintShown = false;
  TPoint FHintPos;
  QRect FHintRect;
  double FHintValue = 0;
  QString FHintText;
  TFont FHintFont;
  TBrush FHintBrush;

  // Editors.
  int FEditHandle = -1;
  TPxEdit *FLineEdit = nullptr;
  TPxTextControl *FTextEdit = nullptr;
  QString FEditOriginal;

  int FComposeCount = 0;
  bool FObjectsPending = false;
  bool FShowOlderImages = false; // the compose in progress blends pending objects scaled
  QTimer *FPendingTimer = nullptr;
  // Composited objects on the view, kept while nothing they depend on changed.
  std::unique_ptr<TVectRenderCache> FRenderCache;
  int FBitmapGeneration = 0;
};
