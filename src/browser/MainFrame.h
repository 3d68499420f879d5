#pragma once
// TMainFrame: the browser-and-viewer frame that fills the main window's client area; the other
// windows drive the browser, the viewer and the tools through it. Built by the main window's
// deferred start, owned by the main window. GUI thread only.
//
// This is the frame's skeleton: the fields and components the main window uses, a few real
// routines (thumbnail database name, modal forms, mouse mode, capture destination) and one stub
// per routine the main window calls. A stub notes its call (StubLog.h) and keeps the least state
// it implies: ShowImageFile sets CurrentFile, the folder routines set FCurrentFolder. The stubs
// are grouped by the area that replaces them: browser, viewer, editing, tools (MainFrame*Stubs.cpp).

#include <cstdint>
#include <memory>

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/base/DateTime.h"

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QToolButton;
class TMainWin;
class TMessager;
class TMyFolderListComboBox;
class TTimer;

// The viewer's image view, as far as the main window uses it.
class TImgViewStub {
public:
  bool HasSelection = false;
  int UndoCount = 0; // undo entries of the shown image
  void SelectAll();
  void InvertSelection();
  void ZoomSelection();
  void LockUpdate();
  void UnlockUpdate();
  void Update();
};

// The folder tree, as far as the main window uses it: where it is rooted.
class TDirTreeStub {
public:
  bool RootedAtDesktop = true;
  QString RootFolder; // when not rooted at the desktop
  void ClearNodes();
  void RootAtDesktop();
  void RootAt(const QString &Folder);
  QString SelectedFolder() const;
  // Whether the tree shows Folder: always when rooted at the desktop.
  bool Holds(const QString &Folder) const;
  // Clears the nodes and roots the tree at the desktop unless it shows Folder already.
  void RootAtDesktopUnlessHeld(const QString &Folder);
};

// The preview's roll-out switch: rolled out (preview shown) or in.
struct TPreviewSwitchStub {
  bool Rolled = true;
  QString Hint = QStringLiteral("Minimize Preview");
};

// The full-screen window, as far as the hand-over uses it.
class TFullScreenWindow : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;
  void FitToMonitor();
  void HistroyListNavigateUrl(QObject *Sender, const QString &Folder);
  void BringToFront();
};

// The file list's view styles.
enum TFileListStyle { vsList, vsReport, vsIcon };

class TMainFrame : public QWidget {
  Q_OBJECT

public:
  // Owner: the main window (the frame's parent until it is placed in the main panel).
  explicit TMainFrame(TMainWin *Owner);
  ~TMainFrame() override;

  // ---- State the main window reads and writes
  QString CurrentFile;         // the shown file, exactly as given
  QString FCurrentFolder;      // the browser's folder
  QString FFocusFileAfterFill; // the file to select once the list is filled (empty: none)
  bool FPlaced = false;
  bool FImmediateDisplay = false;
  bool FTreeReady = false;
  bool FOpenedFromBrowser = false;
  bool FModalShown = false;
  bool FShowTaggedOnly = false;
  QString FLastLoadedName;
  bool PanMode = true; // the viewer's mouse mode: pan, else select with SelectKind
  int SelectKind = 1;  // 1 rectangle, 2 circle, 3 freehand
  int InfoFileType = 0;
  TFileListStyle ViewStyle = vsIcon;
  QStringList FDBPathLines; // the lines of "DBPath.db", read at creation
  std::unique_ptr<TFullScreenWindow> FFullScreenWindow;
  QPointer<QWidget> FPropertiesWindow;

  // ---- Components
  TDirTreeStub DirTree;
  QListWidget *ListView = nullptr;
  TMyFolderListComboBox *HistroyList = nullptr;
  TTimer *GoFullScreenTimer = nullptr;
  QToolButton *BntTree = nullptr; // down in the browser layout
  TPreviewSwitchStub PreviewSwitch;
  QCheckBox *chkSmooth = nullptr;
  QList<QIcon> MenuImageList; // the folder icon at 26
  QMenu *EditWith1 = nullptr;
  QMenu *FavoritePopupMenu = nullptr;
  QAction *Context_OpeninWindowsExplorer = nullptr;
  TMessager *Messager = nullptr;
  TImgViewStub Img;

  static constexpr int FolderIconIndex = 26;

  // ---- Real routines
  // The thumbnail database file: the folder of the first "DBPath.db" line (a leading "*"
  // dropped) when it exists, else the settings folder; then "RERovida.db".
  QString GetThumbDBFileName() const;
  // Shows Form modally with FModalShown set; its result, 2 (cancel) after an error.
  int ShowModalForm(QWidget *Form);
  // 0 pan, 1 rectangle, 2 circle, 3 freehand selection.
  void SetPanSelectMode(int Mode);
  // ScreenCaptureDestionation := the item's tag - 1.
  void PopupMenuToViewerClick(QObject *Item);
  bool IsFullScreen() const { return FFullScreenWindow != nullptr; }
  bool IsBrowserView() const;
  bool IsWindowedViewer() const;
  bool PreviewIsMinimized() const { return !PreviewSwitch.Rolled; }
  int SelectedCount() const;

  // ---- Browser
  void Initialize();
  void RestorePanelSizes();
  void SetupThumbnailCells(QListWidget *List);
  void RegisterDropTarget();
  void ShowRetrievingMessage(bool Show);
  void GoToStartFolder(const QString &Folder);
  void GoToFolderDeferred(const QString &Folder);
  void HistroyListNavigateUrl(QObject *Sender, const QString &Folder);
  void OpenStartFileFullScreen(const QString &FileName);
  void OpenStartFileWindowed(const QString &FileName);
  void BntTreeClick(QObject *Sender);
  void ToggleFullScreen();
  void EmailImages1Click();
  void OpenPhotoDownload(const QString &Folder);
  void Context_AddRemoveProgramsClick();
  void Folder_ExplorerClick(QObject *Sender);
  void Context_FileProperityClick();
  void IconListButtonClick();
  void DetailsButtonClick();
  void TumbnailsButtonClick();
  void MagnifierMenuClick(QObject *Item);
  void BntRefreshFolderClick();
  void Shuffletheorder1Click();
  void ApplyTaggingLayout();
  void TagUntagSelected();
  void ToggleTagOfShownImage();
  void UntagAll();
  void SelectTagged(bool Tagged);
  void BntTagClick(QObject *Sender);
  void OpenSlideshowBuilder();
  void OpenContactSheet();
  void OpenMultipageBuilder(int Mode);
  void SplitMultipageFile();
  void ChangeTimestamp1Click();
  void LosslessTransformSelected(const QString &Operation, int Flags);
  void RotatebasedonEXIFOrientation1Click();
  void RemoveMetadataDialog();
  void BntCompareImageClick();
  void SetWallpaper1Click(QObject *Sender);
  void OpenWallpaperAnywhere();
  void Context_ClearClick();
  void BntOptimizeDBClick();
  void EXProgramMenuClick2(QObject *Item);
  void EXProgramMenuClick3(QObject *Item);
  void FavoriteMenuItemClick(QObject *Item);
  void GoToFavorite(int Index);

  // ---- Viewer
  void ShowImageFile(const QString &FileName, int64_t FileSize, int Width, int Height, TDateTime FileTime,
                     int KnownType, bool Force, const QString &NextFile, int NextWidth, int NextHeight,
                     bool ApplyOpenZoom, bool LockView, bool DecodeWhenMinimised, bool ForViewer);
  bool SelectAndShowFile(const QString &FileName);
  void UpdateImageCaption();
  void BntOpenClick();
  void Reload1Click();
  void PrepareNewImage(int Width, int Height, uint32_t Color);
  void Slideshow1Click();
  void Properties1Click();
  void FileProperties1Click();
  void Comment1Click();
  void Magnifier1Click();
  void Zoom_MenuClick(QObject *Item);

  // ---- Editing
  void BntSaveAsClick();
  void Print1Click();
  void Acquire1Click();
  void Histogram1Click();
  void ImageUndoClick();
  void ImageRedoClick();
  void CopyBitmap1Click();
  void Paste2Click();
  void RotateLeft1Click();
  void RotateRight1Click();
  void FlipHorizontal1Click();
  void FlipVertical1Click();
  void ImageRotate1Click();
  void ImageResize1Click();
  void ImageCanvasSizeClick();
  void CropSelecting2Click();
  void OpenDrawBoard();
  void SetDPI1Click();
  void EnhanceColors1Click();
  void SharpenBlur1Click();
  void ReduceColors(int Count);
  void CountColors1Click();
  void GrayScale1Click();
  void Sepia1Click();
  void Nagetive1Click();
  void BorderEffects1Click();
  void SoftShadow1Click();
  void Frame1Click();
  void ObscureBlur1Click();
  void BumpMap2Click();
  void EdgeDetect1Click();
  void Lens2Click();
  void Morph2Click();
  void RedEyeRemoval2Click();
  void ClearSelection1Click();
  void CopytoClip1Click();
  void CuttoClipboard1Click();
  void Paste1Click();
  void Crop1Click();
  void Delete1Click();
  void SaveSelectiontoFile1Click();
  void JPEGLosslessCrop1Click();

  // ---- Output and sharing
  void CaptureForegroundWIndowMenuClick();
  void CaptureAwindowOrObjectMenuClick();
  void CaptureRectangleMenuClick();
  void CaptureFreeHandMenuClick();
  void CapturetheEntireScreenMenuClick();

private:
  void BuildMenus();
  // The folder and the file, shown in place of the browser and the viewer.
  void ShowState();

  TMainWin *FOwner;
  QLabel *FStateText = nullptr;
};
