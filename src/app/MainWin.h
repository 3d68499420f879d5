#pragma once
// The program's main window. It owns the settings object, the user lists and the main frame;
// every window reaches them through MainWin. Built in code: the menu bar in MenuPanel, the
// client area MainPanel (parent of the main frame once the deferred start has built it) and the
// status bar. GUI thread only.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QHash>
#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "settings/UserLists.h"
#include "platform/Messager.h"
#include "platform/base/Events.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Types.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QSessionManager;
class QStatusBar;
class TImgIO;
class TImgView;
class TMainFrame;
class TFrameShell;
class TStream;
class TMyStringCollection10;
class TMyStringCollection30;
class TProgramSettings;
class TTimer;
struct TCommandState;
struct TLanguageFile;
struct TMessage;

// clang-format off
// Every menu command's handler, named after its item (groups share one: Lang1Click,
// SkinMenuClick, Rectangle1Click, ActualSize1Click, PopupMenuToViewerClick, N256Colors8bit1Click).
#define TW_MAINWIN_MENU_HANDLERS(X)                                                                \
  X(NewFile1Click) X(OpenFile1Click) X(SaveAs1Click) X(Reload1Click) X(Email1Click) X(Print1Click)  \
  X(DownloadfrmMemoryCard1Click) X(Acquire1Click) X(CaptureForegroundWIndowMenuClick)               \
  X(CaptureAwindowOrObjectMenuClick) X(CaptureRectangleMenuClick) X(CaptureFreeHandMenuClick)       \
  X(CapturetheEntireScreenMenuClick) X(PopupMenuToViewerClick) X(d1Click)                           \
  X(Undo1Click) X(Redo1Click) X(AddRemovePrograms1Click) X(Copy1Click) X(Paste1Click)               \
  X(RotateLeft1Click) X(RotateRight1Click) X(FlipHorizontal1Click) X(FlipVertical1Click)            \
  X(Rotate1Click) X(ResizeResample1Click) X(CanvasSize1Click) X(CropSelectingBoard1Click)           \
  X(TextBoard1Click) X(SetDPI1Click) X(EnhanceColor1Click) X(SharpenBlur1Click)                     \
  X(N256Colors8bit1Click) X(CountColors1Click) X(GrayScale1Click) X(Sepia1Click) X(Negative1Click)  \
  X(BorderEffects1Click) X(SoftShadow1Click) X(Frame1Click) X(ObscureBlur1Click) X(BumpMap1Click)   \
  X(EdgeDetect1Click) X(Lens1Click) X(Morph1Click) X(RedEyeRemoval1Click) X(JPEGComment1Click)      \
  X(DragMode1Click) X(SelectRectangle1Click) X(SelectCircleMode1Click) X(SelectFreehand1Click)      \
  X(All1Click) X(None1Click) X(InvertSelection1Click) X(ZoomtoWindow1Click) X(Copy2Click)           \
  X(Cut1Click) X(Paste2Click) X(Crop1Click) X(Delete1Click) X(SavetoFile1Click)                     \
  X(SaveSelectionusingJPEGLosslessCrop1Click) X(FullScreen1Click) X(ShowFolderBrowserMenuClick)     \
  X(OpenWindowsExplorer1Click) X(Slideshow1Click) X(Histogram1Click) X(ImageProperties1Click)       \
  X(FileProperties1Click) X(Folder_IconViewClick) X(Folder_ReportViewClick)                         \
  X(Folder_ThumbnailViewClick) X(MenuPreviewClick) X(MagnifierSettings1Click) X(Rectangle1Click)    \
  X(ActualSize1Click) X(Refresh1Click) X(ShuffleImages1Click) X(AllowImageTagging1Click)            \
  X(TagUntag1Click) X(TagNone1Click) X(SelectTagged1Click) X(SelectUntagged1Click)                  \
  X(ShowTaggedFilesOnly1Click) X(AddCurrentFoldert1Click) X(OrganizeFavorites1Click)                \
  X(SlideShowBuilder1Click) X(ContactSheet1Click) X(MultiPageFileBuilder1Click)                     \
  X(SplitMultiPageTIFFFile1Click) X(PanoramaImageBuilder1Click) X(BatchConvertSelectedImages1Click) \
  X(BatchRenameSelectedImages1Click) X(MassiveImageConverterRename1Click) X(ChangeTimestamp1Click)  \
  X(LosslessRotateLeft1Click) X(LosslessRotateRight1Click) X(FlipHorizontally1Click)                \
  X(FlipVertically1Click) X(RotateSelectedImagesbasedonEXIFOrientation1Click)                       \
  X(RemoveJPEGMetadata1Click) X(CompareSelectedImages1Click) X(SetWallpaper1Click)                  \
  X(SetWallpaperAnywhere1Click) X(Clear1Click) X(Lang1Click) X(SkinWinBorderClick) X(SkinMenuClick) \
  X(humbnailDatabaseManager1Click) X(Settings1Click) X(Help3Click) X(DownloadTutorial1Click)        \
  X(LicenseAgreement1Click) X(Donate1Click) X(HomePage1Click) X(About1Click) X(CompanyLinkClick)    \
  X(EditWith1Click)
#define TW_DECLARE_MENU_HANDLER(N) void N(QObject *Sender);
// clang-format on

// Where the window goes at start (RestoreWindowGeometry): the stored bounds when they fit the
// desktop, else the default client size centred on the screen.
struct TWindowGeometry {
  QSize DefaultClient;
  bool UseStored = false;
  QRect Bounds; // stored bounds (clamped) or the centred default
  bool Maximize = false;
  bool ResetFullScreenPosition = false; // ProWX := -18298
};
TWindowGeometry ComputeWindowGeometry(const QRect &Screen, const QRect &Desktop, const TProgramSettings &S);

class TMainWin : public QMainWindow {
  Q_OBJECT

public:
  // When the form and menus are built: by the constructor, or by FormCreate, after the quick
  // full-screen launch has painted its first frame (the program's own start).
  enum class TFormBuild { Now, InFormCreate };
  explicit TMainWin(QWidget *Parent = nullptr, TFormBuild Build = TFormBuild::Now);
  ~TMainWin() override;

  // ---- Creation
  // The start-up work before the window is first shown, with the command-line arguments
  // (without the program name).
  void FormCreate(const QStringList &Args);
  // Shows the window after FormCreate, unless the quick full-screen launch took its place.
  void ShowAtStart();
  // Sets the settings folder: the program's folder in portable mode, else
  // $XDG_CONFIG_HOME/Tallowick/TWPX/.
  void ChooseSettingsFolder();
  // Loads the settings object (never null afterwards) and the user lists.
  void LoadSettings();
  // Writes the settings file; false (with a warning) when it could not be written.
  bool SaveSettings();
  // Applies a first-run association list through the installed association back end.
  void ImportAutoAssociations(const QString &FileName);
  QString GetDefaultPaperSizes() const;
  void RestoreWindowGeometry();
  // Font := the desktop's menu font.
  static void SetSystemMenuFont(QFont &Font);
  // The main menu's font: the desktop's menu font, at 8 points where the program's rule for
  // large fonts on screens of 120 dpi and more says so.
  static QFont MainMenuFont(const QFont &System, int OSClass, int ScreenDpi);
  void ApplyMenuFont();
  void SetMainCaption();
  // The caption of the Language item after translation: Translated, or Translated followed by
  // the built-in word in brackets when another language is in use and the words differ.
  static QString LanguageItemCaption(const QString &Builtin, const QString &Translated, int LanguageNo);
  void Language1Click();

  // ---- Hand-over (window messages 1124 and WM_COPYDATA)
  // An argument "-TW=left,top,width,height" (any case) with valid values sets FScreenRect;
  // anything else leaves it.
  void ParseScreenRectSwitch(const QString &Arg);
  void WMActivateInstance(TMessage &Message);
  void WMCopyData(TMessage &Message);
  void ActivateMainWindow();

  // ---- Deferred start
  void FormActivate();
  void LoadingTimerTimer(QObject *Sender = nullptr);

  // ---- Quick full-screen launch (MainWinQuickLaunch.cpp)
  // With a file argument in full-screen launch mode, during FormCreate: the main window is not
  // shown, and a listed format is shown at once on a bare borderless form over the main window's
  // monitor, before the browser exists.
  void QuickLaunch();
  void QuickLaunchFormActivate();
  // Loads FQuickLaunchFile into the view, a large JPEG at a reduced scale.
  void QuickLaunchLoad();
  // The view's zoom in percent under BestFitWhenOpen (100 on an error).
  double QuickLaunchZoom(TImgView *View);
  // 100 %, from the top-left corner with ResetPosition, else centred.
  void QuickLaunchPlaceImage(TImgView *View, bool ResetPosition);
  // Hides and frees the quick form and its view (the full-screen window's first activation, or a
  // start that falls back to the browser). Keys typed on the form go on to Successor.
  void FreeQuickLaunchForm(QWidget *Successor = nullptr);
  // The file's extension (any case) is one the quick form shows.
  static bool QuickLaunchShows(const QString &FileName);
  // The JPEG_SCALE for a W0 x H0 JPEG on a MonitorWidth x MonitorHeight monitor: 1 full, 2 half,
  // 3 quarter (only with smoothing and a fit-on-open mode 1, 2 or 5).
  static int QuickLaunchJpegScale(int W0, int H0, int MonitorWidth, int MonitorHeight, int BestFitWhenOpen,
                                  bool Smooth);
  // The zoom for an IW x IH image in a VW x VH view (100 when a side is 0).
  static double QuickLaunchZoomFor(int IW, int IH, int VW, int VH, int BestFitWhenOpen);
  // The form's bounds on Monitor: less a bottom taskbar of the primary monitor under the
  // ShowWindowTaskBar rule (Taskbar null: none).
  static QRect QuickLaunchFormRect(const QRect &Monitor, bool Primary, bool ShowWindowTaskBar, const TRect *Taskbar);
  bool FShowMainForm = true;  // false when the quick launch hides the main window at start
  QString FQuickLaunchFile;   // the file the quick launch shows
  int FQuickLaunchKind = 0;   // its format number (0: unknown)
  int FQuickLaunchW0 = 0, FQuickLaunchH0 = 0; // a JPEG's declared size

  // ---- Shutdown
  // The close query: false keeps the window open (Cancel, or a Save As that did not save).
  bool FormCloseQuery();
  void FormClose();
  // Geometry, frame state and settings into the settings file (once), then the lists and windows.
  void SaveStateAndRelease();
  void StoreWindowGeometry();
  void SaveBatchConvertSettings();
  void FreeBatchConvertWindow();
  void FreeListsAndWindows();

  // ---- Shared window routines
  // Centres Window on the main window's monitor (25 pixels higher, halves to even).
  void CenterOnMainMonitor(QWidget *Window);
  void SetFormClientSize(QWidget *Window, int Width, int Height);
  // -1 with one monitor, else the lowest index other than the main window's monitor's.
  int GetOtherMonitorIndex() const;
  void ShowBusyCursor();
  void HideBusyCursor();
  // The music file of entry Index when it exists as a file, else empty.
  QString GetMusicFileName(int Index) const;

  // ---- JPEG and date routines on files (MainWinJpegFiles.cpp)
  // The date the photo was taken (EXIF DateTimeOriginal, else DateTimeDigitized); 0 when the
  // file has none or cannot be read.
  TDateTime GetExifDateTime(const QString &FileName);
  // The resolution (dots per inch, clamped to 1...65535) into the JFIF header of an APP0
  // segment right after SOI; nothing written when there is none. S01 on an error when ShowError.
  void WriteJfifDpi(const QString &FileName, int X, int Y, bool ShowError);
  // The resolution into the file's EXIF block (nothing without one); S01 on an error.
  void WriteExifDpi(const QString &FileName, int X, int Y);
  // Source's EXIF block into Target, with that resolution and Target's pixel size; S01 on an
  // error. Nothing when Source has no EXIF.
  void CopyExifToFile(const QString &Source, const QString &Target, int X, int Y);

  // ---- Image file routines (MainWinImageFiles.cpp)
  // The estimated quality of a file that is JPEG by content; -1 for other or missing files.
  int GetJpegFileQuality(const QString &FileName);
  // The EXIF date of a ".jpg" or ".jpeg" file, else (or without one) the file's time.
  TDateTime GetImageDateTime(const QString &FileName);
  // An EXIF version that is not four digits becomes "0210" (only while IO has EXIF).
  void FixExifVersion(TImgIO *IO);
  // View's image as JPEG without EXIF, with the view's JPEG parameters: into Stream when given,
  // else to FileName (atomically). False on an error.
  bool SaveViewAsJpeg(TImgView *View, const QString &FileName, TStream *Stream);
  // View's image as JPEG to Target; with KeepExif the EXIF of Source (only when Source is JPEG
  // by content) goes along with the new pixel size, the view's DPI and, under AutoOrientation,
  // Orientation 1. False on an error, with S01 when ShowError. Target is never half-written.
  bool SaveJpegKeepExif(TImgView *View, const QString &Source, const QString &Target, bool KeepExif,
                        bool ShowError);

  // ---- Keyboard, mouse wheel and message filter
  // Key preview: Key is a virtual key; keys are not consumed.
  void FormKeyDown(int Key, TShiftState Shift);
  void FormMouseWheelDown(TShiftState Shift, bool &Handled);
  void FormMouseWheelUp(TShiftState Shift, bool &Handled);
  // The application hook: true when the event is consumed.
  bool FilterAppMessage(QObject *Receiver, QEvent *Event);
  // Installs the key, wheel and message filter and the hint window (once).
  void InstallInputFilters();
  QWidget *FWheelReceiver = nullptr; // the widget under the wheel while its handlers run

  // ---- Menus
  // Recomputes the menu state (nothing before the frame exists).
  void skSkinMainMenuBar1MouseEnter();
  // The state from the frame, the settings, whether the clipboard holds an image and the height
  // of the window's monitor.
  void ApplyMenuState(bool ClipboardHasImage, int MonitorHeight);
  // The menu items' enabled states from the command rules (CommandRules.h).
  void ApplyMenuRules(const TCommandState &State);
  void RebuildFavoritesMenus();
  void AddFolderToFavorites(const QString &Folder);
  bool HasSelectedFiles() const;
  void ShowBatchConvertWindow(int Mode);
  // Opens the settings window (created once, kept in FConfigWindow) on Page, or on the page it
  // showed last when Page is -1; nothing before the main frame exists.
  void ShowSettingsWindow(int Page = -1);
  // The menu item (action) of that name; nullptr when there is none.
  QAction *MenuItem(const QString &Name) const;
  // The submenu opened by that item; nullptr when the item has none.
  QMenu *SubMenu(const QString &Name) const;
  // Runs the handler of the menu item Name for Sender whatever the item's state (copies of the
  // item in the viewer's context menus run through it); false when Name has no handler.
  bool RunMenuHandler(const QString &Name, QObject *Sender);

  TW_MAINWIN_MENU_HANDLERS(TW_DECLARE_MENU_HANDLER)

  // ---- Language, skins and help
  // Translates Form from the language file of the run (read once; nothing for English).
  void ApplyLanguage(QWidget *Form);
  // Shows the restart message in the new language, then closes the program; a missing or
  // damaged file is reported and the program stays open.
  void SelectLanguage(int LanguageNo);
  void CopySavePreviewTexts();
  QString LanguageFileName(int LanguageNo) const;
  // Applies skin SkinNo's style sheet; a sheet that cannot serve records 5 and keeps the look.
  void ApplySkin(int SkinNo);
  // The skinned window border: on, the window draws its own frame and title buttons, and the
  // menu bar's free space moves it; off, the window manager's border serves.
  void SetSkinnableForm(bool On);
  bool SkinnableForm() const { return FSkinnableForm; }
  QString SkinFileName(int SkinNo) const;
  static int MenuPanelHeight(int SkinNo);
  // The browser colours of the dark skin (Dark) or of the light ones.
  static void SetSkinColors(TProgramSettings &S, bool Dark);
  // The help folder of the language in use, else the English one.
  QString GetHelpFileName() const;
  // Opens HelpFolder's Topic (index.html without one) when that page exists.
  void OpenHelpFile(const QString &HelpFolder, const QString &Topic);
  // Shows a message at once when the deferred start has run, else right after it.
  void ShowShellMessage(const QString &Text, TMsgDlgType Type);
  void ShowPendingMessages();
  QString FLanguageFolder; // "<data>/Languages/"
  QString FSkinFolder;     // "<data>/Skins/"
  QString FHelpFolder;     // the English help, "<data>/help/"

  TProgramSettings *ProgramSettings() const { return FProgramSettings.get(); }
  const QString &ExeFolder() const { return FExeFolder; }
  const QString &ConfigFolder() const { return FConfigFolder; }
  int OSClass() const { return FOSClass; }
  std::vector<TExProgram> &Favorites() { return FFavorites; }
  std::vector<TExProgram> &ExPrograms() { return FExPrograms; }
  std::vector<TSlideShowMP3> &MusicFiles() { return FMusicFiles; }
  TMainFrame *MainFrame() const { return FMainFrame; }
  // The frame as the main window and the other windows see it (null before it is built).
  TFrameShell *FrameShell() const { return FFrameShell; }

  // ---- Components
  QWidget *MenuPanel = nullptr;
  QMenuBar *skSkinMainMenuBar1 = nullptr;
  QWidget *MainPanel = nullptr;
  QProgressBar *TabSheetLoading = nullptr;
  QStatusBar *skSkinStatusBar1 = nullptr;
  QLabel *FileplayingText = nullptr;
  QLabel *CompanyLink = nullptr;
  TTimer *LoadingTimer = nullptr;
  TMyStringCollection10 *MyStringCollection = nullptr;
  TMyStringCollection30 *ImgMsgs = nullptr;
  TMyStringCollection30 *ImgOptions = nullptr;
  TMyStringCollection10 *StandardMsgs = nullptr;

  // Menu items the window's routines use.
  QAction *Edit1 = nullptr, *View1 = nullptr, *SaveAs1 = nullptr, *Reload1 = nullptr;
  QAction *Paste1 = nullptr, *Copy1 = nullptr, *Histogram1 = nullptr, *ImageProperties1 = nullptr;
  QAction *DragMode1 = nullptr, *SelectRectangle1 = nullptr, *SelectCircleMode1 = nullptr,
          *SelectFreehand1 = nullptr;
  QAction *All1 = nullptr, *None1 = nullptr, *InvertSelection1 = nullptr, *Copy2 = nullptr, *Cut1 = nullptr,
          *Paste2 = nullptr, *Crop1 = nullptr, *Delete1 = nullptr, *SavetoFile1 = nullptr,
          *ZoomtoWindow1 = nullptr, *SaveSelectionusingJPEGLosslessCrop1 = nullptr;
  QAction *MenuPreview = nullptr, *BrowserView1 = nullptr, *Folder_IconView = nullptr,
          *Folder_ReportView = nullptr, *Folder_ThumbnailView = nullptr;
  QAction *BatchConvertSelectedImages1 = nullptr, *BatchRenameSelectedImages1 = nullptr,
          *ChangeTimestamp1 = nullptr, *RemoveJPEGMetadata1 = nullptr, *JPEGLosslessRotate1 = nullptr,
          *CompareSelectedImages1 = nullptr, *SetasWallpaper1 = nullptr;
  QAction *ShowTaggedFilesOnly1 = nullptr, *PopupMenuToViewer = nullptr, *PopupMenuToClipboard = nullptr,
          *PopupMenuToFile = nullptr;
  QAction *FullScreen1 = nullptr, *ShowFolderBrowserMenu = nullptr;
  QAction *AllowImageTagging1 = nullptr, *TagUntag1 = nullptr, *TagNone1 = nullptr, *SelectTagged1 = nullptr,
          *SelectUntagged1 = nullptr;
  QAction *N27 = nullptr, *SetDPI1 = nullptr, *CountColors1 = nullptr, *ZoomIn1 = nullptr,
          *ZoomOut1 = nullptr;
  QAction *Language1 = nullptr, *SkinWinBorder = nullptr, *d1 = nullptr;
  QMenu *Favorites1 = nullptr, *EditWith1 = nullptr;

  // ---- State (read and written by the other windows)
  AnsiString FProductTitle;
  // The window's caption; while another window names the task bar entry it is kept for later.
  void ShowCaption(const QString &Caption);
  void HoldCaption(const QString &Shown);
  void ReleaseCaption();
  bool FFirstActivation = true;
  AnsiString FRestartText;
  uint16_t FSavedErrorMode = 18298;
  QRect FScreenRect; // left, top, width, height from "-TW="; empty until one is valid
  QObject *FCopyMoveFolder = nullptr;
  int FDefaultClientWidth = 0;
  int FDefaultClientHeight = 0;
  bool FHasFileArgument = false;
  uint16_t FSystemLangID = 0;
  QObject *FBatchConvert = nullptr;
  QObject *FConfigWindow = nullptr;
  bool FBackToBrowser = true;
  bool FReady = false;
  int FBatchMode = 1;
  QString FStartFileForBrowser;
  QWidget *FQuickLaunchForm = nullptr;
  TImgView *FQuickLaunchView = nullptr;
  int FNextDrawObjectId = 1;
  QStringList FArgs;        // the command line, without the program name
  QString FActivationToken; // the last second start's activation token

protected:
  bool event(QEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;

private:
  bool FCaptionHeld = false;
  bool FSkinnableForm = false;
  QWidget *FTitleButtons = nullptr; // minimise, maximise and close beside the menus
  QLabel *FTitleCaption = nullptr;
  bool SkinnedFrameEvent(QObject *Watched, QEvent *Event);
  QString FHeldCaption;
  void BuildMainForm(); // the form, its menus and their handlers, once
  void BuildForm();
  void BuildStringCollections();
  void BuildMenus();
  void BindMenuItems();
  void RunStartFile();
  void RunStartFolder();
  QString CurrentFolder() const;
  void SetHeldShortCuts(bool CopyToSelection, bool PasteToSelection);

  QString FExeFolder;
  QString FConfigFolder;
  int FOSClass = GetOSClass();
  std::unique_ptr<TProgramSettings> FProgramSettings;
  std::vector<TExProgram> FFavorites;
  std::vector<TExProgram> FExPrograms;
  std::vector<TSlideShowMP3> FMusicFiles;
  TMainFrame *FMainFrame = nullptr;
  TFrameShell *FFrameShell = nullptr; // the same frame
  QHash<QString, QAction *> FMenuItems;
  QHash<QString, QMenu *> FSubMenus;
  bool FSettingsSaved = false;
  bool FBusyCursorSet = false; // ShowBusyCursor's override cursor is up

  void StopForClose();
  void CommitDataRequest(QSessionManager &Manager);
  void FormMouseWheel(TShiftState Shift, bool Down, bool &Handled);
  QObject *FInputFilter = nullptr;
  QObject *FHintFilter = nullptr;

  // Language of the run, read on first use.
  const TLanguageFile *RunLanguage();
  enum { lsUnread, lsLoaded, lsFailed } FLanguageState = lsUnread;
  std::unique_ptr<TLanguageFile> FLanguage;
  std::vector<std::pair<QString, TMsgDlgType>> FPendingMessages;
};

// The one main window, alive from its creation to the end of the program.
extern TMainWin *MainWin;
