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
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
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
class TFullScreenRoom;
class TViewerInput;
class TViewer;

// The file list's view styles (thumbnails are vsIcon).
using TFileListStyle = TViewStyle;

class TMainFrame : public QWidget,
                   public TFrameWidgets,
                   public TFrameForm,
                   public TFrameShell,
                   public TAppServices,
                   public TViewerDocument,
                   public TBrowserFolder {
  Q_OBJECT

public:
  // Owner: the main window (the frame's parent until it is placed in the main panel).
  explicit TMainFrame(TMainWin *Owner);
  ~TMainFrame() override;
  // The rooms (FrameRooms.h).
  TFrameRooms &Rooms() const override { return FRooms; }
  TFrameWidgets &W() override { return *this; }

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
  // A file name is being edited in the browser list or the folder tree.
  bool NameBeingEdited() const;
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
  bool Placed() const override { return FPlaced; }
  void SetPlaced() override { FPlaced = true; }
  bool FImmediateDisplay = false;
  bool ImmediateDisplay() const override { return FImmediateDisplay; }
  void SetImmediateDisplay(bool On) override { FImmediateDisplay = On; }
  bool FOpenedFromBrowser = false;
  bool OpenedFromBrowser() const override { return FOpenedFromBrowser; }
  void SetOpenedFromBrowser(bool On) override { FOpenedFromBrowser = On; }
  bool FModalShown = false;
  bool ModalShown() const override { return FModalShown; }

  // ---- List state
  bool FInitialized = false;
  bool Initialized() const override { return FInitialized; }
  int FSavedLeftPanelWidth = 0, FSavedPreviewHeight = 0;
  bool FBrowserLaidOut = false; // the browser layout was shown at its real size once
  bool FLayoutSwitching = false;



  // ---- Construction and lifetime
  // Shows Form modally with FModalShown set; its result, 2 (cancel) after an error.
  int ShowModalForm(QWidget *Form) override;
  void Initialize() override;
  void RestorePanelSizes() override;
  void LoadToolbarIcons(bool Repaint) override;
  void SetMessageButtons(int Width) override;
  void ApplyBrowserColors() override;
  // Frame state into the settings and the folder history into "HisFolderList.db".
  void SaveFrameSettings() override;
  void ReleaseResources() override;
  // The message text SNN of the frame's first and second text collection.
  QString Msg(int Number) const override;
  QString Msg2(int Number) const;
  TProgramSettings &Settings() const override;
  bool MainWinReady() const override;

  // ---- Sorting (the list room has the rest)

  // ---- Layouts
  // The full-screen window is shown (the full-screen room's answer).
  bool IsFullScreen() const override;
  bool IsBrowserView() const override;
  bool IsWindowedViewer() const override;
  bool PreviewIsMinimized() const override;
  void BntTreeClick(QObject *Sender) override;
  // The zoom of the image on entering the windowed viewer, by BestFitWhenOpen.
  void ZoomForWindowedViewer();
  void PreviewSwitchChangeRollState();
  void ImageControlPanelResize();
  void ReloadShownImage(bool ForceFull, bool LayoutChange) override;

  // ---- The smart refresh and the database optimisation (MainFrameRefresh.cpp, MainFrameThumbCache.cpp)

  // ---- The list's name index and the progress dialog the rooms share
  QHash<QString, int> FItemIndex;      // exact name -> row, while thumbnail work runs
  bool RescanInProgress = false;
  QProgressDialog *ProgressDialog = nullptr;
  QProgressDialog *SharedProgressDialog() const override { return ProgressDialog; }
  QHash<QString, int> &ItemIndex() override { return FItemIndex; }
  bool IsRescanning() const override { return RescanInProgress; }
  void SetRescanning(bool On) override { RescanInProgress = On; }
  void InitProgressDialog(const QString &Caption, const QString &Label) override;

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
  QPointer<QWidget> FFocusBeforeHold; // what had the focus when the controls were held
  bool ControlsAreEnabled() const override { return FControlsEnabled; }
  void MarkControlsEnabled() override { FControlsEnabled = true; }
  bool ImageBusy() const override { return FImageBusy; }
  std::atomic<bool> &ImageBusyFlag() override { return FImageBusy; }
  bool IsBusy() const override { return FBusy; }
  bool FNoPreload = false;
  void SetNoPreload(bool On) override { FNoPreload = On; }
  void SetControlsEnabled(bool Enabled) override;
  void SetBusy(bool Busy) override;
  void SuspendPreload(bool Suspend) override;
  // The pause sequence (StopMonitor: the operation writes into the open folder) and the
  // resume sequence (RestartMonitor where it was stopped; ResumeDelay for the delayed updates).
  void PauseBackgroundWork(bool StopMonitor) override;
  void ResumeBackgroundWork(bool RestartMonitor, int ResumeDelay) override;
  void PauseForTreeDrop() override;
  void ResumeAfterTreeDrop() override;

  // ---- Other routines
  // ScreenCaptureDestionation := the item's tag - 1.
  void PopupMenuToViewerClick(QObject *Item) override;
  // Degrees of a "D M'S"" text, negative for "S" and "W"; 0 for any other form.
  static double GPSTextToDegrees(const QString &Text, const QString &Hemisphere);
  TMainWin *OwnerWindow() const override { return FOwner; }

  // ---- Start-up files, full screen, tools, tags, favourites and the folder monitor
  void Context_AddRemoveProgramsClick() override;
  void SplitMultipageFile() override;
  // The refresh after the program's own file operations (RefreshTree: the tree's nodes too).
  void RefreshCurrentFolder(bool RefreshTree = false) override;


  // ---- Viewer (src/viewer/). Its controls, its state and what it reads of the browser.
  TTimer *UpdateEXIFTableTimer = nullptr; // built by the viewer; the information panel's refresh
  TTimer *ExifTableTimer() const override { return UpdateEXIFTableTimer; }
  void SetExifTableTimer(TTimer *Timer) override { UpdateEXIFTableTimer = Timer; }
  QWidget &FormWidget() override { return *this; }
  // The viewer's controls take input (off while the browser's controls are disabled).
  bool ControlsEnabled = true;
  bool ViewerControlsEnabled() const override { return ControlsEnabled; }
  QSize MonitorSize() const override;

  void UpdateImageControlsEnabled() override;
  void LoadCursors() override;
  TFileListView *GetActiveListView() const override;
  void BntDownloadClick() override;
  void ApplyShowFileNames() override;
  void EnsurePreviewShown(bool Refresh) override;
  void FinishPendingLoad(bool FinishProgressive) override;
  void InvalidateMagnifierSource();
  void UpdateMagnifierSource(bool Force);
  // ---- Camera RAW (MainFrameRaw.cpp; the worker-safe forms are in formats/media/RawLoaders.h)
  void MarkQuietRescan();
  void StepSlider(QAbstractSlider *Slider, int Step, bool &Handled);

  // ---- What the viewer's input (ViewerInput.h) and full screen (FullScreenRoom.h) ask of the frame
  // The list's pending drag start and drop target cleared.
  void RepaintHostWindow();
  // Tools and commands the keys and the mouse reach.

  // The file list's pending drag start (-1: none).
  // Where a pop-up menu opens; replaceable so tests can record it instead.
  std::function<void(QMenu *Menu, const QPoint &GlobalPos)> PopupMenuRunner;
  void PopupMenu(QMenu *Menu, const QPoint &Global) override;


  // ---- Editing

  // ---- What the main window's skin, key and message routines call
  // Stores the "Skin Window Borders" choice (borders stay the window manager's).
  void ToggleSkinnedBorder() override;
  // The viewer's background by the layout, the navigator's NormalBKColor.
  void ApplyViewerBackground() override;
  void SetInfoGridValueWidth(int Width) override;
  // True to leave the program on Escape.
  bool ConfirmEscExit() override;

  // ---- Output and sharing
  void CaptureForegroundWIndowMenuClick() override;
  void CaptureAwindowOrObjectMenuClick() override;
  void CaptureRectangleMenuClick() override;
  void CaptureFreeHandMenuClick() override;
  void CapturetheEntireScreenMenuClick() override;

  // ---- Splitting multi-page files (MainFrameSplit.cpp)
  // The name of page Page of a split file: Folder + base name + "_" + three digits + ".tif" or
  // ".gif".
  static QString SplitPageFileName(const QString &Folder, const QString &FileName, int Page, bool Gif);

  // ---- Placemark (src/viewer/MainFramePlacemark.cpp)
  // ---- Moving through the list (src/viewer/MainFrameMove.cpp)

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
  std::unique_ptr<TViewerInput> FViewInput;
  std::unique_ptr<TFullScreenRoom> FFull;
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
