#pragma once
// TDrawBoard: the modal window in which the user annotates a copy of the viewer's image with
// vector objects (text boxes, pencil strokes, lines and arrows, rectangles and ellipses, two
// highlighters, watermark pictures and callouts). OK merges the objects into the viewer's image
// behind one undo entry and keeps them, so that a reopened board brings them back editable.
//
// The board never shares pixels with the viewer: its view holds a copy, and the kept stream
// handed in on a reopening is read, never owned. GUI thread only.

#include <array>
#include <climits>
#include <functional>
#include <memory>

#include <QDialog>
#include <QPoint>
#include <QStringList>

#include "editing/ShadowSettings.h"
#include "platform/Graphics.h"
#include "platform/base/Events.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTimer;
class QGridLayout;
class TColorSelectPanel;
class TImgMView;
class TImgProc;
class TPxBitmap;
class TImgVect;
class TAppServices;
class TMainWin;
class TMemoryStream;
class TMyStringCollection10;
class TOpacitySlider;
class TTextBoardSettings;
class TTextOptionsWin;

class TDrawBoard : public QDialog {
  Q_OBJECT

public:
  // The settings pages.
  enum TPage {
    pgReady, pgText, pgPencil, pgLine, pgRect, pgRect2, pgEllipse, pgEllipse2, pgMarker, pgWatermark, pgLMarker,
    pgCallout, pgCount
  };
  // The like controls of one page (nullptr where the page has none).
  struct TPageControls {
    QWidget *Page = nullptr;
    TColorSelectPanel *PenColor = nullptr, *BrushColor = nullptr;
    QSpinBox *Weight = nullptr;
    TOpacitySlider *Trans = nullptr;
    QCheckBox *Shadow = nullptr;
    QToolButton *ShadowSettings = nullptr;
    QCheckBox *Option = nullptr; // round corners, arrow, blur or background
    QGridLayout *Grid = nullptr;
  };

  TDrawBoard(TAppServices *App, TMainWin *Owner);
  ~TDrawBoard() override;

  TImgVect *ImgV = nullptr;
  TTextOptionsWin *TextOptions = nullptr;
  std::array<TPageControls, pgCount> Pages{};
  QTabWidget *PageControl = nullptr;
  QCheckBox *ChkTextBackground = nullptr, *ChkAntialias = nullptr;
  QSpinBox *TextSpace = nullptr;
  QLabel *TextSpaceLabel = nullptr;
  TImgMView *CalloutList = nullptr;
  QToolButton *BntSelect = nullptr, *BntText = nullptr, *BntCallout = nullptr, *BntLine = nullptr,
              *BntPolyline = nullptr, *BntRectangle1 = nullptr, *BntRectangle2 = nullptr, *BntEllipse1 = nullptr,
              *BntEllipse2 = nullptr, *BntLMarker = nullptr, *BntMarker = nullptr, *BntWatermark = nullptr,
              *BntDelete = nullptr, *BntOriginalSize = nullptr, *BntFit = nullptr;
  QPushButton *BntOK = nullptr, *BntCancel = nullptr;
  QMenu *ObjectMenu = nullptr;
  QAction *EditText1 = nullptr, *BringtoFront1 = nullptr, *SendtoBack1 = nullptr, *Delete1 = nullptr;
  TMyStringCollection10 *MyStringCollection = nullptr;
  // One shadow record per page (0 unused).
  std::array<ToolShadowValue, pgCount> Shadows{};
  // The settings read at creation; freed when written at the close.
  std::unique_ptr<TTextBoardSettings> Settings;

  // ---- Hand-over from the viewer (before showing): the kept stream of a reopening (not owned).
  void SetKeptStream(TMemoryStream *Stream) { FKeptStream = Stream; }
  TMemoryStream *KeptStream() const { return FKeptStream; }
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  int PageShown() const { return FPageShown; }
  const QStringList &CalloutFiles() const { return FCalloutFiles; }
  QString CaptionText() const { return FCaptionText; }

  // ---- Tools (DrawBoardTools.cpp).
  void BntSelectClick();
  void BntTextClick();
  void BntPolylineClick();
  void BntLineClick();
  void BntRectangle1Click();
  void BntRectangle2Click();
  void BntEllipse1Click();
  void BntEllipse2Click();
  void BntMarkerClick();
  void BntLMarkerClick();
  void BntWatermarkClick();
  void BntCalloutClick();
  // The page an object's settings live on.
  int ObjectPage(int Handle) const;
  // The page of the mouse mode or of the single selected object.
  void UpdateToolPage();
  void ShowPage(int Page);
  void UpdateToolCursor();
  // Opacity 0..100 as the layer's transparency and back.
  static int OpacityToTransparency(int Percent);
  static int TransparencyToOpacity(int Transparency);
  void BntDeleteClick();
  void EditText1Click();
  void BringtoFront1Click();
  void SendtoBack1Click();

  // ---- Settings of objects (DrawBoardSettings.cpp).
  void PenColorClick(TColorSelectPanel *Panel);
  void BrushColorClick(TColorSelectPanel *Panel);
  // The colour chosen (also by tests): the handlers' work after the dialog.
  void PenColorChanged(TColorSelectPanel *Panel);
  void BrushColorChanged(TColorSelectPanel *Panel);
  void PenWidthChange(QSpinBox *Edit);
  void TransparencySliderChange(TOpacitySlider *Slider);
  void ShadowBoxClick(QCheckBox *Box);
  void BntShadowSettingsClick(int Page);
  void RectRoundCornerClick(QCheckBox *Box);
  void MarkerBlurClick(QCheckBox *Box);
  void SLineArrowClick();
  void ChkTextBackgroundClick();
  void TextSpaceChange();
  void WatermarkBackgroundClick();
  void ChkAntialiasClick();
  void ShowObjectSettings(int Handle);
  // Shows and hides the text page's controls by "Background".
  void ArrangeTextPage();
  void SettingsToControls();
  void ControlsToSettings();

  // ---- Callouts (DrawBoardCallout.cpp).
  void LoadCallouts();
  void CalloutListImageSelect(int Index);
  int FindCalloutShape(int Group) const;
  int FindCalloutText(int Group) const;
  // The text box of callout shape S (a new group binds them); -1 when its name holds no text area.
  int AddCalloutText(int Shape);
  // Reloads Handle's picture (-1 the template) from callout file Index and recolours it.
  void LoadCalloutPicture(int Handle, int Index);
  void SelectCalloutInStrip(int Index);
  // The callout shape of a selected shape or callout text, else -1.
  int CalloutShapeOf(int Handle) const;

  // ---- Result (DrawBoardResult.cpp).
  bool HasChanges();
  void BntOKClick();
  void LoadLastObjectsTimer();
  static void ReplaceInUndoCaptions(TImgProc *Proc, const QString &Old, const QString &New);
  // The key of an OK: "17688_" and the monotonic milliseconds, not yet in the kept list.
  QString MakeKey() const;
  // Draws the objects into the board's image and copies the part they touch into Target.
  bool MergeInto(TPxBitmap *Target); // true when the merged part holds colour

  // ---- Input and zoom (DrawBoardInput.cpp).
  void ImgVKeyDown(int &Key, TShiftState Shift);
  void FormKeyDown(int Key);
  void ZoomToFit();
  void ZoomToActualSize();
  void MoveSelected(int DX, int DY);
  void ResizeSelected(int DW, int DH);
  void ImgVMouseDown(TMouseButton Button, int X, int Y);
  void ImgVMouseMove(TShiftState Shift, int X, int Y);
  void ImgVMouseUp(TMouseButton Button, int X, int Y);
  // Enables the object menu's items for the single selected object.
  void PrepareObjectMenu();
  void UpdateCaption();
  bool PanStateEmpty() const { return FPanPoint.x() == INT_MAX; }

  // Showing and closing, as the window does them (tests call them directly).
  void FormShow();
  void FormClose();

protected:
  void done(int Result) override;
  void showEvent(QShowEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  friend class TDrawBoardBuilder;
  void BuildControls();
  void BuildPages();
  void BindEvents();
  void BuildCaption();
  // The object the settings handlers change: the single selected object with a page, a
  // callout's shape for its text; -1 for none. Stop is set when a callout's shape is missing.
  int SettingsTarget(bool &Stop) const;
  // Ends a text edit and runs Change on the settings target (-1: the template only); when it
  // answers true, a changed target repaints and marks the drawing modified. Failures are dropped.
  void ChangeSetting(const std::function<bool(int Target)> &Change);
  // The page's shadow record and box into the template or an object.
  void ApplyShadow(int Page, int Handle);
  void ApplyOpacity(int Page, int Handle);
  void PrepareTool(QToolButton *Button, unsigned Mode, int Cursor, bool ClearSelection);
  void PrepareTextTemplate();
  void ImgVNewObject(int Handle);
  void ImgVSelectObject();
  void ImgVObjectDblClick(int Handle);
  void ImgVObjectMoveResize(int Handle, int Grip, int DX, int DY);
  void ImgVActivateTextEdit();
  void ImgVDeactivateTextEdit();
  int PageOfPanel(const QObject *Control) const;

  TAppServices *FApp;
  TMainWin *FOwner;
  QButtonGroup *FTools = nullptr;
  QTimer *Timer1 = nullptr;
  QTimer *LoadLastObjects = nullptr;
  QStringList FCalloutFiles;
  bool FCalloutsLoaded = false;
  bool FSettingStrip = false;
  int FPageShown = -1;
  bool FLoading = false;
  bool FModified = false;
  bool FClosing = false;
  TMemoryStream *FKeptStream = nullptr;
  QString FBaseCaption, FCaptionText;
  QPoint FPanPoint{INT_MAX, INT_MAX}, FPanOrigin;
  QPoint FRightPress;
};
