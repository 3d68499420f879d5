#pragma once
// TMainFrame: the browser-and-viewer frame that fills the main window's client area; the other
// windows drive the browser, the viewer and the tools through it. Built by the main window's
// deferred start, owned by the main window. GUI thread only.
//
// Its routines live in MainFrame*.cpp files by area: src/browser/ the folder tree, the file
// list and the file commands; src/viewer/ the viewer and full screen; src/editing/ the editing
// commands; other folders the tools the frame opens.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/FolderScan.h"
#include "controls/ImgView.h"
#include "platform/base/DateTime.h"
#include "viewer/ViewerDocument.h"

class QAbstractSlider;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TIOParamsVals;
class QAction;
class QCheckBox;
class TGifPicture;
class THistogramBox;
class TImgIO;
class TImgProc;
class TMemoryStream;
class QComboBox;
class QFileDialog;
class QLabel;
class QMouseEvent;
class QMenu;
class QProgressBar;
class QProgressDialog;
class QSplitter;
class QToolButton;
class QTreeWidgetItem;
class TMainWin;
class TFullPreviewOn2ndMonitor;
class TDropFileTarget;
class TDropFileSource;
class TMessager;
struct TRawDeveloper;
class TMyDirMonitor;
class TMyFolderListComboBox;
class TUSBDetector;
class TMyStringCollection99;
class TPreviewSwitch;
class TProgramSettings;
class TPxBitmap;
class TShellFolderTree;
class TShellLister;
class TSlideShowWindow;
class TSaveImgDialog;
class TOpenImgDialog;
class TTimer;
struct TThumbCellSettings;

class TFullScreenWindow;
class TViewer;

// The file list's view styles (thumbnails are vsIcon).
using TFileListStyle = TViewStyle;

class TMainFrame : public QWidget, public TFrameWidgets, public TAppServices, public TViewerDocument, public TBrowserFolder {
  Q_OBJECT

public:
  // Owner: the main window (the frame's parent until it is placed in the main panel).
  explicit TMainFrame(TMainWin *Owner);
  ~TMainFrame() override;
  // The rooms (FrameRooms.h).
  TFrameRooms &Rooms() const { return FRooms; }

  // ---- The interfaces the other windows use (AppServices.h, ViewerDocument.h, BrowserFolder.h).
  // The frame's routines of the same names implement the rest of them as they stand.
  TViewerDocument &Viewer() override { return *this; }
  TBrowserFolder &Browser() override { return *this; }
  TMessager *GetMessager() const override { return Messager; }
  const QImage &GetSampleJPEGImage1() const override;
  const QImage &GetSampleJPEGImage2() const override;
  const QImage &GetIconStrip() const override { return FIconStrip; }
  TImgView &GetImg() override { return Img; }
  QString GetCurrentFile() const override;
  QString GetPreloadedFile() const override;
  int GetInfoFileType() const override;
  int GetCurrentIndex() const override;
  int GetReducedFromWidth() const override;
  int GetReducedFromHeight() const override;
  void SetGuideLines(double X, double Y) override;
  // What the editing room keeps (editing/Editing.h).
  std::map<QString, std::unique_ptr<TMemoryStream>> &GetKeptObjectStreams() override;
  bool HasUnsavedChanges() const override;
  bool SaveChangesPrompt() override;
  void UpdateUndoRedoCommands() override;
  void UpdateImageSizeInfo() override;
  void ShowProcessingPanel(bool Show) override;
  std::unique_ptr<TOpenImgDialog> CreateOpenDialog(QWidget *Owner, bool MultiSelect) override;
  std::unique_ptr<TSaveImgDialog> CreateSaveDialog(QWidget *Owner) override;
  void PrepareSaveDialog(TSaveImgDialog *Dialog, const QString &Title, TImgView *View) override;
  void ProposeSelectionName(TSaveImgDialog *Dialog, const QString &Ext) override;
  void RememberSelectionFolder(const QString &Target) override;
  void AfterImageSaved() override;
  QString NewImageExtension(const QString &Ext) const override;
  QWidget *GetFullScreenWindow() const override;
  // The information panel's (viewer/InfoPanel.h) and the tool launchers' (browser/ToolLaunchers.h).
  QString InfoPanelText(TInfoText Which) const override;
  QString ExifGridValue(int Row) const override;
  QString GetExifSummaryText(TIOParamsVals &Params, bool OmitIdentity) override;
  bool SaveJpegComment(const QString &NewText) override;
  QStringList LauncherSelection(bool OrShownFile) const override;
  QString WallpaperFileName() const override;
  bool MakeWallpaperCentered(TImgView *Source, TImgView *Scratch) override;
  bool MakeWallpaperFitted(TImgView *Source, TImgView *Scratch) override;
  bool MakeWallpaperTiled(TImgView *Source, TImgView *Scratch) override;
  bool MakeWallpaperAsSeen(TImgView *Source, TImgView *Scratch, double Zoom, double VertFraction,
                           double HorzFraction) override;
  void RollUpPreview() override;
  // The viewer's calls of the document, answered by the viewer room (viewer/Viewer.h).
  void ShowImageFile(const QString &FileName, int64_t FileSize, int Width, int Height, TDateTime FileTime,
                     int KnownType, bool Force, const QString &NextFile, int NextWidth, int NextHeight,
                     bool ApplyOpenZoom, bool LockView, bool DecodeWhenMinimised, bool ForViewer) override;
  void ShowNextImage(bool Wrap) override;
  void ShowPreviousImage(bool Wrap) override;
  void ClearNextImageCache() override;
  bool PrepareNewImage(int Width, int Height, uint32_t Color) override;
  void UpdateImageCaption() override;
  void ReloadGifPicture() override;
  void ZoomBestFit(bool Set = true) override;
  void ZoomToOriginalSize(bool Corner) override;
  void FlushDelayedImageUpdates(bool RestoreCursor) override;
  void PauseDelayedImageUpdates(bool Pause, int Delay) override;
  void CompleteFullQualityLoad(bool ShowHourglass) override;
  void LoadFileIntoView(const QString &FileName, TImgView *View, int Page) override;
  void LoadFileIntoViewFitted(const QString &FileName, TImgView *View, int MaxWidth, int MaxHeight) override;
  void FillEffectPreviews(TImgView *Before, TImgView *After) override;
  double GetOpenZoom(TImgView *View) const override;
  double GetPreviewFitZoom(TImgView *View) const override;
  bool RegisterRawPlugin() override;
  TRawDeveloper RawDeveloperSetup() override;
  QString GetCurrentFolder() const override;
  QStringList GetExtensionFilter() const override;
  TFileListView *GetListView() const override { return ListView; }
  int GetFolderCount() const override;
  int GetFileCount() const override;
  void OpenFolderAfterClose(const QString &Folder) override;
  QString GetLastSaveFolder() const override;
  void SetLastSaveFolder(const QString &Folder) override;
  QString GetLosslessTool() const override;
  QString ChooseTargetFolder(QWidget *OwnerForm, int Mode, TShellLister &Lister, int Count) override;
  bool LosslessCropJPEG(const QString &Source, const QString &Target, bool ShowBusy, bool KeepDate,
                        double PaperHeight, double PaperWidth, int Orientation, int DisplayedHeight,
                        int DisplayedWidth, int Left, int Top, int Right, int Bottom) override;
  void WriteFileDPI(const QString &FileName, int DpiX, int DpiY, TImgView *View) override;
  bool IsItemTagged(int Index) const override;
  void ToggleTagAt(int Index) override;

  // ---- State the main window reads and writes
  bool FPlaced = false;
  bool FImmediateDisplay = false;
  bool FOpenedFromBrowser = false;
  bool FModalShown = false;
  bool PanMode = true; // the viewer's mouse mode: pan, else select with SelectKind
  int SelectKind = 1;  // 1 rectangle, 2 circle, 3 freehand
  std::unique_ptr<TFullScreenWindow> FFullScreenWindow;

  // ---- List state
  bool FInitialized = false;
  double MagnifierFactor = 2.0; // MagnifierZoom / 10
  int MagnifierSizePx = 500;
  int FSavedLeftPanelWidth = 0, FSavedPreviewHeight = 0;
  bool FFullScreenHidden = false; // full screen hidden while a slideshow runs on the other screen
  bool FBrowserLaidOut = false; // the browser layout was shown at its real size once
  bool FLayoutSwitching = false;

  TDateTime FShownFileTime = 0; // the shown file's modification time when shown, 0 none

  static constexpr int FolderIconIndex = 26;

  // ---- Construction and lifetime
  // Shows Form modally with FModalShown set; its result, 2 (cancel) after an error.
  int ShowModalForm(QWidget *Form);
  void Initialize();
  void RestorePanelSizes();
  void LoadToolbarIcons(bool Repaint);
  void SetMessageButtons(int Width);
  void ApplyBrowserColors();
  // Frame state into the settings and the folder history into "HisFolderList.db".
  void SaveFrameSettings();
  void ReleaseResources();
  // The message text SNN of the frame's first and second text collection.
  QString Msg(int Number) const;
  QString Msg2(int Number) const;
  TProgramSettings &Settings() const;
  bool MainWinReady() const;

  // ---- Sorting (the list room has the rest)

  // ---- Layouts
  // The full-screen window is shown.
  bool IsFullScreen() const;
  bool IsBrowserView() const;
  bool IsWindowedViewer() const;
  bool PreviewIsMinimized() const;
  void BntTreeClick(QObject *Sender);
  // The zoom of the image on entering the windowed viewer, by BestFitWhenOpen.
  void ZoomForWindowedViewer();
  void PreviewSwitchChangeRollState();
  void ImageControlPanelResize();
  void ReloadShownImage(bool ForceFull, bool LayoutChange);

  // ---- The smart refresh and the database optimisation (MainFrameRefresh.cpp, MainFrameThumbCache.cpp)

  // ---- The list's name index and the progress dialog the rooms share
  QHash<QString, int> FItemIndex;      // exact name -> row, while thumbnail work runs
  bool RescanInProgress = false;
  QProgressDialog *ProgressDialog = nullptr;
  void InitProgressDialog(const QString &Caption, const QString &Label);

  // ---- The list's pop-ups and the file operation in progress
  // ---- Questions (MainFrameAsk.cpp)
  // The yes/no question with the "Do not show this dialog again" box, unless AskAgain is off
  // (then yes). A yes with the box ticked switches AskAgain off.
  bool AskWithNoMoreOption(const QString &Question, bool &AskAgain);
  // The same for Kind: 1 ConfirmOnESCExit, 2 ConfirmOnLosslessRotate, 3 EmailAskConfirmation,
  // any other always asks. ExtraHeight makes room for more lines of text; the layout places the
  // controls, so the three offsets change nothing.
  bool AskWithNoMoreOption(const QString &Question, int ExtraHeight, int Kind, int ButtonOffset = 0,
                           int CheckOffset = 0, int LabelOffset = 0);

  // ---- Busy state and background pause (MainFrameBusy.cpp)
  std::atomic<bool> FBusy{false}, FImageBusy{false};
  bool FControlsEnabled = true;
  bool FNoPreload = false;
  void SetControlsEnabled(bool Enabled);
  void SetBusy(bool Busy);
  void SuspendPreload(bool Suspend);
  // The pause sequence (StopMonitor: the operation writes into the open folder) and the
  // resume sequence (RestartMonitor where it was stopped; ResumeDelay for the delayed updates).
  void PauseBackgroundWork(bool StopMonitor);
  void ResumeBackgroundWork(bool RestartMonitor, int ResumeDelay);
  void PauseForTreeDrop();
  void ResumeAfterTreeDrop();

  // ---- Other routines
  // ScreenCaptureDestionation := the item's tag - 1.
  void PopupMenuToViewerClick(QObject *Item);
  // Degrees of a "D M'S"" text, negative for "S" and "W"; 0 for any other form.
  static double GPSTextToDegrees(const QString &Text, const QString &Hemisphere);

  // ---- Full screen (src/viewer/MainFrameFullScreen.cpp)
  TMainWin *OwnerWindow() const { return FOwner; }
  // Hands every borrowed panel back to its place in the frame (the window's close).
  void RestoreAfterFullScreen();
  // The image tool bar's buttons and bevel for full screen or the windowed layouts.
  void SetViewerToolbarMode(bool FullScreen);
  // Hides the view's cursor while the full-screen window is active with every edge panel in.
  void HideCursorInFullScreen();
  // After the window closed: the browser again, or the end of the program.
  void AfterFullScreen();
  bool FSmoothBeforeShownKept = false; // SmoothBeforeShown across the modal show

  // ---- Start-up files, full screen, tools, tags, favourites and the folder monitor
  void OpenStartFileFullScreen(const QString &FileName);
  void OpenStartFileWindowed(const QString &FileName);
  // In full screen on a "-TW=" rectangle: the edge panels go back while the mouse is outside
  // the window.
  void HideFullScreenPanelsOutsideRect();
  void ToggleFullScreen();
  void Context_AddRemoveProgramsClick();
  void MagnifierMenuClick(QObject *Item);
  void SplitMultipageFile();
  // The refresh after the program's own file operations (RefreshTree: the tree's nodes too).
  void RefreshCurrentFolder(bool RefreshTree = false);


  // ---- Viewer (src/viewer/). Its controls, its state and what it reads of the browser.
  TTimer *UpdateEXIFTableTimer = nullptr; // built by the viewer; the information panel's refresh
  bool PreviewOnSecondMonitor = false;
  QString NavigatorFile;
  // Subsystem 5's state the viewer reads.
  bool ViewMouseDown = false;
  bool ControlsEnabled = true;
  QSize MonitorSize() const override;
  // The steady tick count in ms (LastActivityTick's clock).
  static int64_t TickCount();

  // A stopped timer of the frame, named (its interval is set when it is armed).
  static TTimer *NewTimer(QObject *Owner, const char *Name);
  void Magnifier1Click();
  void UpdateImageControlsEnabled();
  void LoadCursors();
  TFileListView *GetActiveListView() const;
  void BntDownloadClick();
  void ApplyShowFileNames();
  void EnsurePreviewShown(bool Refresh);
  void FinishPendingLoad(bool FinishProgressive);
  void InvalidateMagnifierSource();
  void UpdateMagnifierSource(bool Force);
  // ---- Camera RAW (MainFrameRaw.cpp; the worker-safe forms are in formats/media/RawLoaders.h)
  void MarkQuietRescan();
  void StepSlider(QAbstractSlider *Slider, int Step, bool &Handled);

  // ---- Viewer keys, mouse, magnifier and navigator (src/viewer/MainFrameKeys.cpp,
  // MainFrameMouse.cpp, MainFrameMagnifier.cpp, MainFrameNavigator.cpp).
  // Binds the view's, the navigator's and the lens's events and builds the lens, the navigator
  // panel and the viewer's pop-up menus (called by BuildViewer).
  void BuildViewerInput();
  void ImgKeyDown(QObject *Sender, int &Key, TShiftState Shift);
  void ImgKeyUp(QObject *Sender, int &Key, TShiftState Shift);
  void NavImgKeyDown(QObject *Sender, int &Key, TShiftState Shift);
  void CtrlUpInSelectModeTimerTimer(QObject *Sender);
  void ZoomComboboxKeyUp(int Key);
  void PreviousMenuClick();
  void NextMenuClick();
  // Previous and next: a page of a multi-page TIFF, else an image (wrapping by RepeatMode).
  void ShowPreviousPageOrImage();
  void ShowNextPageOrImage();
  void ImgMouseDown(QObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImgMouseMove(QObject *Sender, TShiftState Shift, int X, int Y);
  void ImgMouseUp(QObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ImgMouseEnter();
  void ImgMouseLeave();
  void ImgDblClick();
  void ImgSelectionChanging();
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
  void ResetMouseTracking();
  int HalfPageItemIndex(int Index);
  void RepaintHostWindow();
  void SuspendSmoothRedraw(bool On);
  // Magnifier.
  double GetMagnifierScale();
  void PaintBoxPaint(QPainter &Painter);
  void SetMagnifierZoom(double Factor);
  void SetMagnifierSize(int Pixels);
  bool MagnifierShown() const;
  // Hides the lens and gives it back its resting state (no alignment, 100 x 100).
  void CloseMagnifier();
  // Navigator.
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
  // Tools and commands the keys and the mouse reach.
  void FastResize(const QString &Caption);
  void ResizeToView();
  // The shown image's size on screen: the view's bitmap (a reduced first stage too) at its zoom.
  QSize SizeOnScreen();
  void ShowImageControlPanel();

  // Viewer input state.
  TTimer *CtrlUpInSelectModeTimer = nullptr;
  bool SelectionChanging = false;
  int MouseDownX = 0, MouseDownY = 0;
  bool ClickHandled = false;
  bool CloseMagnifierOnPress = false;
  bool EdgePanelsHeld = false;
  bool MouseInView = false;
  int ViewMoveCount = 0, CursorIdleCount = 0;
  TRect CursorClipRect;
  TRect SelectionDownBounds;
  // The file list's pending drag start (-1: none).
  int FDragOriginIndex = -1;
  QPoint FDragAnchor{-1, -1};
  QPoint FLastViewMouse{-1, -1}; // the last mouse point over Img
  QPointer<QObject> ViewerInputFilter; // the events of GifPic, the panels and the zoom combo
  // Where a pop-up menu opens; replaceable so tests can record it instead.
  std::function<void(QMenu *Menu, const QPoint &GlobalPos)> PopupMenuRunner;
  // The lens: PaintPanel inside the view, PaintBox filling it.
  QWidget *PaintPanel = nullptr, *PaintBox = nullptr;
  bool PaintPanelClientAligned = false;
  std::unique_ptr<TPxBitmap> MagnifierSource;
  bool MagnifierSourceValid = false;
  bool MagnifierActive = false;
  int MagnifierX = 0, MagnifierY = 0;
  bool DragPaintLocked = false;
  // The navigator panel.
  QWidget *NavigatorPanelInner = nullptr, *NavBottomPanel = nullptr;
  QToolButton *BntNav0 = nullptr, *BntNav1 = nullptr, *BntNav2 = nullptr, *BntNav3 = nullptr;


  // ---- Editing

  // ---- What the main window's skin, key and message routines call
  // Stores the "Skin Window Borders" choice (borders stay the window manager's).
  void ToggleSkinnedBorder();
  // The viewer's background by the layout, the navigator's NormalBKColor.
  void ApplyViewerBackground();
  void SetInfoGridValueWidth(int Width);
  // True to leave the program on Escape.
  bool ConfirmEscExit();

  // ---- Output and sharing
  void CaptureForegroundWIndowMenuClick();
  void CaptureAwindowOrObjectMenuClick();
  void CaptureRectangleMenuClick();
  void CaptureFreeHandMenuClick();
  void CapturetheEntireScreenMenuClick();

  // ---- Splitting multi-page files (MainFrameSplit.cpp)
  // The name of page Page of a split file: Folder + base name + "_" + three digits + ".tif" or
  // ".gif".
  static QString SplitPageFileName(const QString &Folder, const QString &FileName, int Page, bool Gif);

  // ---- Second monitor and placemark (src/viewer/MainFrameSecondMonitor.cpp, MainFramePlacemark.cpp)
  // On: the image panel and the information panel move onto the borderless window covering the
  // other monitor (created once), the navigator into ImageMainPanel1; nothing while the preview is
  // rolled up or with one monitor. Off: the navigator is detached and the window hidden.
  void SetPreviewOnSecondMonitor(bool On);
  // Moves the preview window back onto the other monitor when it sits on the main window's.
  void KeepPreviewOffMainMonitor();
  // The preview on the second monitor is wanted: the setting is on and another monitor exists.
  bool SecondMonitorPreviewWanted() const;
  // The preview off the second monitor and the image panel back in ImageMainPanel1.
  void TakePreviewBack();
  // A file name is being edited in the browser list or the folder tree.
  bool NameBeingEdited() const;
  QPointer<TFullPreviewOn2ndMonitor> FSecondMonitorPreview;
  // ---- Full-screen strip (src/viewer/MainFrameFastResize.cpp, FullScreenWindowStrip.cpp)
  // The size a fast resize asks for by its caption: the screen size for ScreenCaption (when not
  // empty), "50%", "200%", "300%" of Width x Height, else "W x H" (800 and 600 for parts that are
  // no numbers); 0 x 0 without an "x". Screen tells the first case apart.
  static QSize FastResizeCaptionSize(const QString &Caption, int Width, int Height, const QString &ScreenCaption,
                                     QSize ScreenSize, bool &Screen);
  // Target turned to the image's orientation (unless Screen) and the image fitted inside it with
  // its aspect ratio kept; every side at least 5, the longer side at most MaxFastResizeSide.
  static QSize FastResizeFit(QSize Target, int Width, int Height, bool Screen);
  static constexpr int MaxFastResizeSide = 65535;
  static constexpr int64_t FastResizeAskPixels = 8000000; // larger results ask S26 first
  // FastResize with the size question already answered (ResizeToView asks it itself).
  void FastResizeConfirmed(const QString &Caption, bool SizeConfirmed);
  bool FFastResizeBusy = false;
  // Copies selection, focus and the count texts between the browser list and the strip:
  // Direction 1 from the strip to the list, else the other way.
  void ExchangeListWithFullScreen(int Direction);
  void PanSelectListClick();
  void Bnt_90Click();
  void Bnt90Click();
  QComboBox *PanSelectList = nullptr;
  void BuildPanSelectList();
  // The list shows Mode without acting on it.
  void ShowPanSelectMode(int Mode);

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void BuildForm();
  void BuildImageControlPanel();
  void BuildShellPanel();
  void BuildMenus();
  void BuildStringCollections();
  void BindHandlers();

  // Viewer internals (src/viewer/).
  void ShutDownViewer();

  TMainWin *FOwner;
  mutable TFrameRooms FRooms{*this, *this, *this}; // a directory of the rooms, not state
  // ---- The rooms, built by the constructor in this order (one line each).
  std::unique_ptr<TListInput> FListInput;
  std::unique_ptr<TFolderNav> FNav;
  std::unique_ptr<TFolderList> FList;
  std::unique_ptr<TCustomOrderRoom> FOrder;
  std::unique_ptr<TThumbCacheLink> FThumbLink;
  std::unique_ptr<TListTags> FTags;
  std::unique_ptr<TEditing> FEditing;
  std::unique_ptr<TToolLaunchers> FTools;
  std::unique_ptr<TInfoPanel> FInfo;
  std::unique_ptr<TViewer> FView;
  std::unique_ptr<TFileCommands> FFiles;
};
