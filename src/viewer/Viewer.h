#pragma once
// TViewer: the shown image. It owns the shown file and its information fields, the two-stage
// display and the preloader (their readers, bitmaps and timers), showing a file, zoom, moving
// through the list and the pages of a multi-page TIFF, the loaders of PSD, Camera RAW, video and
// animated GIFs (GifPic), the video menu and the image status bar with the busy notice.
// It draws on the form's controls (Img, NavImg, the list, the zoom combo) through the hub; the
// information panel, the magnifier, the undo commands and the layouts are reached through the
// viewer document and, until they have their rooms, the frame. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include "platform/base/DateTime.h"

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QPainter;
class QWidget;
class TFileListView;
class TFrameRooms;
class TGifPicture;
class TImgIO;
class TImgView;
class TIOParamsVals;
class TMemoryStream;
class TPxBitmap;
class TTimer;
struct TMyMCThumbnail;
struct TRawDeveloper;

class TViewer : public QObject {
  Q_OBJECT

public:
  // Form: the frame's widget, the parent of the viewer's menus and timers.
  TViewer(TFrameRooms &R, QWidget &Form);
  ~TViewer() override;
  TViewer(const TViewer &) = delete;
  TViewer &operator=(const TViewer &) = delete;

  // Builds the image panel's controls, the readers, the timers and the video menu, then the
  // viewer's input, zoom controls and the information panel (the form's constructor calls it).
  void BuildViewer();

  // ---- The shown file and what is known of it.
  const QString &GetCurrentFile() const { return CurrentFile; }
  int GetCurrentIndex() const { return CurrentIndex; } // the shown file's list row, -1 none
  int GetInfoFileType() const { return InfoFileType; }  // by content; 0 when the load failed
  const QString &GetInfoFile() const { return InfoFile; }
  const QString &GetInfoFolder() const { return InfoFolder; }
  const QString &GetInfoTypeText() const { return InfoTypeText; }
  const QString &GetInfoDateText() const { return InfoDateText; }
  const QString &GetInfoComment() const { return InfoComment; }
  int64_t GetInfoFileSize() const { return InfoFileSize; }
  TDateTime GetInfoFileTime() const { return InfoFileTime; }
  int GetInfoWidth() const { return InfoWidth; }
  int GetInfoHeight() const { return InfoHeight; }
  // The image's full size, also while a reduced first stage is shown (0 none).
  int GetFullWidth() const { return FullWidth; }
  int GetFullHeight() const { return FullHeight; }
  // The file's size while the view holds a reduced first stage, else 0.
  int GetReducedFromWidth() const { return ReducedFromWidth; }
  int GetReducedFromHeight() const { return ReducedFromHeight; }
  // The viewer's type names by type number ("N/A", "TIFF", ... "MOV").
  const QStringList &GetFileTypeNames() const { return FileTypeNames; }
  // The image status bar's note on an image too large to show whole, empty when none.
  const QString &GetOversizeNote() const { return OversizeNote; }
  // The application title (the task bar's text).
  const QString &GetApplicationTitle() const { return ApplicationTitle; }
  bool IsLoading() const { return Loading; }
  bool IsImageDecoded() const { return ImageDecoded; } // false: a minimised preview only recorded it
  bool IsEditableImageShown() const { return EditableImageShown; }
  bool IsVideoShown() const { return VideoShown; }
  bool IsRawFullSize() const { return RawFullSize; }
  bool IsForceReload() const { return ForceReload; }
  bool IsStartFileUnmatched() const { return StartFileUnmatched; }
  // A reduced first stage waits for its full-quality read or swap.
  bool SecondStagePending() const;
  // The shown RAW file's embedded preview feeds the second stage.
  bool HasRawPreview() const { return RawPreviewStream != nullptr; }

  // ---- What others change of it.
  // The shown file was renamed on disk (nothing when Old is not the shown file); true when it was.
  bool RenameShownFile(const QString &OldPath, const QString &NewPath);
  // A new image saved for the first time takes FileName as the shown file.
  void NameNewImage(const QString &FileName);
  // The shown file's size and time read again from disk (after it was written in place); the time
  // becomes the one the file was shown at.
  void RefreshFileStamp();
  // The shown file's modification time when it was shown, 0 none.
  TDateTime ShownFileTime() const { return FShownFileTime; }
  // The full and information sizes taken from the view's bitmap (after an edit).
  void TakeImageSize();
  void SetInfoComment(const QString &Comment) { InfoComment = Comment; }
  // The shown file is at Row of the active list (found there by the full-screen strip or the
  // slideshow).
  void ShownFileAt(int Row) { CurrentIndex = Row; }
  // The next ShowImageFile loads the file again even when it is the shown one.
  void SetForceReload(bool Force) { ForceReload = Force; }
  // No reduced first stage while set (modal tools that read the image at full size).
  void SetNoReducedLoading(bool On) { NoReducedLoading = On; }
  bool GetNoReducedLoading() const { return NoReducedLoading; }
  // The command line's file waits for its folder's list (true) or was matched (false).
  void SetStartFileUnmatched(bool Unmatched) { StartFileUnmatched = Unmatched; }
  void ForgetLastLoadedName() { FLastLoadedName.clear(); }
  // The shown file's name without surrounding blanks (a start file handed to the browser).
  void TrimCurrentFile() { CurrentFile = CurrentFile.trimmed(); }

  // ---- Showing a file.
  void ShowImageFile(const QString &FileName, int64_t FileSize, int Width, int Height, TDateTime FileTime,
                     int KnownType, bool Force, const QString &NextFile, int NextWidth, int NextHeight,
                     bool ApplyOpenZoom, bool LockView, bool DecodeWhenMinimised, bool ForViewer);
  bool SelectAndShowFile(const QString &FileName);
  bool SelectAndShowFileNoScroll(const QString &FileName);
  bool ShowListedFile(const QString &FileName);
  void ClearViewer();
  bool PrepareNewImage(int Width, int Height, uint32_t Color);
  void UnloadPreviewImage();
  void Reload1Click();
  void BntOpenClick();
  void Open1Click() { BntOpenClick(); }
  // Runs the Open command's dialog (its exec() unless replaced, as tests do); true when confirmed.
  std::function<bool(QFileDialog &Dialog)> OpenDialogRunner;
  void UpdateImageCaption();
  void FocusImageView();
  void VideoMenuPopup();
  QMenu *GetVideoMenu() const { return VideoMenu; }
  void OpenWithAssociatedProgram(const QString &FileName);
  // The image status bar under the image and the busy notice over it.
  QWidget *GetImageStatusBar() const { return ImageStatusBar; }
  QLabel *GetImageStatusText() const { return ImageStatusText; }
  QWidget *GetProcessingPanel() const { return InnerProcessingPanel; }
  QLabel *GetProcessingLabel() const { return ProcessingLabel; }

  // ---- Two stages and preloading.
  void JPEGLoadTimerTimer(QObject *Sender);
  void UpdateImageTimerTimer(QObject *Sender);
  void CacheTimerTimer(QObject *Sender);
  void CompleteFullQualityLoad(bool ShowHourglass);
  void FlushDelayedImageUpdates(bool RestoreCursor);
  void PauseDelayedImageUpdates(bool Pause, int Delay);
  // Drops the pending full-quality read and swap and the delayed display (another folder opens).
  void CancelDelayedWork();
  void ClearNextImageCache();
  // Preloading stops while suspended (a read that runs ends; it is not aborted).
  void SuspendPreload(bool Suspend);
  // The file the preloader holds, and whether it holds or is about to read FileName.
  const QString &GetPreloadedFile() const { return PreloadedFile; }
  const QString &GetPreloadRequestFile() const { return PreloadRequestFile; }
  // Drops what the preloader holds or was asked for, without waiting for its thread.
  void ForgetPreload();
  // Waits for the second stage's read to end (it is not aborted).
  void WaitForSecondStage();
  // The readers' running threads (0: idle).
  int PreloadThreads() const;
  int SecondStageThreads() const;
  // The viewer's timers, for the pauses of the busy state and the list's drop: DrawImage shows
  // the list's change, Cache preloads, JPEGLoad and UpdateImage run the second stage.
  TTimer *GetDrawImageTimer() const { return DrawImageTimer; }
  // Holds a pending display of the list's change back while files are dropped or deleted: the
  // display timer's interval is 0 (it stays armed) until ResumeDrawImage gives the returned
  // interval back, unless something set one meanwhile.
  int HoldDrawImage();
  void ResumeDrawImage(int Interval);
  TTimer *GetCacheTimer() const { return CacheTimer; }
  TTimer *GetJPEGLoadTimer() const { return JPEGLoadTimer; }
  TTimer *GetUpdateImageTimer() const { return UpdateImageTimer; }
  // Stops the timers and the readers' threads (the frame's shutdown).
  void ShutDown();
  // The mouse or a key moved: the full-quality swap waits until the input rests.
  void NoteActivity();
  QSize DisplayBox(bool ForViewer) const;
  bool IsBrowserPreview() const;
  // The size of the monitor that holds the main window; replaceable so tests and benchmarks
  // can pin it.
  std::function<QSize()> MonitorSizeProvider;
  QSize MonitorSize() const;

  // ---- Moving through the list.
  void ListViewChange();
  void DrawImageTimerTimer(QObject *Sender);
  // Shows List's Row now, preloading its neighbour in the direction of travel (wrapping to the
  // first or last image); the list's change handlers end here.
  void ShowListedRowNow(const TFileListView &List, int Row);
  int GetCurrentItemIndex() const;
  void SelectItem(int Index, bool Select, bool Scroll);
  void SelectItemAt(int Index);
  QString GetNextFileName();
  bool HasNextImage() const;
  bool HasPreviousImage() const;
  int FirstImageIndex() const;
  int LastImageIndex() const;
  void ShowFirstImage();
  void ShowLastImage();
  void ShowPreviousImage(bool Wrap);
  void ShowNextImage(bool Wrap);
  bool IsMultiPageTiff();
  bool ShowFirstPage();
  bool ShowLastPage();
  bool ShowPreviousPage();
  bool ShowNextPage();
  void First1Click();
  void Last1Click();
  // Takes the focused item of List (the active list when null) as the shown file's place when
  // it holds the shown file, and recounts the caption; a start file waiting for its folder's
  // list is matched by it.
  void SyncCurrentItemIndex(const TFileListView *List = nullptr);
  // The list's rows were put in a new order (Order[new row] = old row): the shown file's place
  // follows its item, and the caption says the new place.
  void FollowRowOrder(const std::vector<int> &Order);

  // ---- Zoom.
  void ZoomBestFit(bool Set = true);
  void ZoomIn();
  void ZoomOut();
  void ZoomTo(double Percent, bool Toggle);
  void ZoomToOriginalSize(bool Corner);
  void ZoomAroundCentre(double Value);
  void ShowActualSize();
  void Zoom_MenuClick(QObject *Item);
  void ZoomComboboxClick();
  void BntBestFitClick();
  void BntOriginalSizeClick();
  void chkSmoothClick();
  void ImgViewChange();
  void ImageMainPanelResize();
  void UpdateZoomText();
  void ApplySmoothZoomFilter();
  // Runs the layouts' pending placement, so that a fit is measured on the view's new size.
  void PlaceViewNow();
  double GetOpenZoom(TImgView *View) const;
  double GetStretchFitZoom(TImgView *View) const;
  double GetFitHeightZoom(TImgView *View) const;
  double GetPreviewFitZoom(TImgView *View) const;

  // ---- Loading for other windows.
  void LoadFileIntoView(const QString &FileName, TImgView *View, int Page);
  void LoadFileIntoViewFitted(const QString &FileName, TImgView *View, int MaxWidth, int MaxHeight);
  void FillEffectPreviews(TImgView *Before, TImgView *After);

  // ---- Loaders: animated GIFs, Photoshop files, video.
  // Plays animated GIFs in place of Img; its "Hint" names the file.
  TGifPicture *GetGifPic() const { return GifPic; }
  void LoadGifAnimation(const QString &FileName);
  void ReloadGifPicture();
  void ClearGifPicture();
  // A Photoshop file's merged image into IO (type 19); false, IO's bitmap empty, on any error.
  // Touches no widget: the thumbnail thread calls it too.
  bool LoadPSDIntoIO(const QString &Path, TImgIO *IO, int &Width, int &Height);
  void LoadPSDIntoView(TImgView *View, const QString &Path);
  // The still at frame count div 5, or the placeholder drawn for the thumbnail cell.
  // LoadVideoThumbnail touches no widget (the thumbnail thread's form is LoadVideoThumbnailIO,
  // VideoLoaders.h).
  bool LoadVideoThumbnail(const QString &FileName, TImgIO *IO, bool PlaceholderOnly, int &Width, int &Height);
  bool LoadVideoThumbnailToView(const QString &FileName, TImgView *View, bool PlaceholderOnly, int &Width,
                                int &Height);
  void LoadVideoFrameToView(TImgView *View, const QString &FileName, bool PlaceholderOnly);
  void DrawVideoPlaceholder(QPainter &Canvas, const QString &FileName);

  // ---- Camera RAW (the worker-safe forms are in formats/media/RawLoaders.h)
  // Registers the RAW plug-in beside the executable (GUI thread; retried at the next call while
  // it fails); true once registered.
  bool RegisterRawPlugin();
  bool LoadRawToView(const QString &FileName, TImgView *View, int &Width, int &Height);
  bool LoadRawToIO(const QString &FileName, TImgIO *IO, int &Width, int &Height);
  bool LoadCrwToView(const QString &FileName, TImgView *View, int &Width, int &Height);
  bool LoadCrwToIO(const QString &FileName, TImgIO *IO, int &Width, int &Height);
  // Into a view by the RAW view size (CanonRawViewSize): .CRW, .CR2 and every other RAW type.
  void LoadCrwFile(TImgView *View, const QString &FileName);
  void LoadCr2File(TImgView *View, const QString &FileName);
  void LoadRawFile(TImgView *View, const QString &FileName);
  // Develops through the RAW developer (twplugin03) into View; the plug-in read when that fails.
  void DevelopRawExternally(TImgView *View, const QString &FileName, bool HalfSize);
  // The developer's run as the viewer and the settings say.
  TRawDeveloper RawDeveloperSetup();
  // The folder holding zuvodede01.so and twplugin03 (the executable's; tests point it elsewhere).
  QString RawHelperFolder;
  // The developer's time limit in ms (tests shorten it).
  int RawDeveloperTimeout = 120000;
  QString TempFolder;

private:
  friend struct TViewerProbe; // tests set up the state they start from

  TIOParamsVals *BeginFirstStage(const QString &NextFile);
  void LoadImageFirstStage(const QString &FileName, int Width, int Height, int KnownType, const QString &NextFile,
                           bool ApplyOpenZoom, bool ForViewer);
  void LoadRawFirstStage(const QString &FileName, const QString &NextFile);
  bool TakePreloadedImage(const QString &FileName);
  void ArmSecondStage(int FileWidth, int FileHeight);
  // The declared size of FileName against the pixel cap: false when it cannot be shown whole;
  // Divisor then holds the JPEG reduction that fits (0: none, the file is refused).
  bool CheckDeclaredSize(const QString &FileName, int &DeclaredWidth, int &DeclaredHeight, int &Divisor);
  // The shown file's information fields: empty, or those of FileName (size and time from disk
  // where the list gave none).
  void ClearFileInfo();
  void RecordFileInfo(const QString &FileName, int64_t FileSize, TDateTime FileTime);
  void ShowRecord(const TMyMCThumbnail *Record, const QString &NextFile, int NextWidth, int NextHeight);
  int FindListedFile(const QString &FileName) const;
  bool SelectAndShowListedFile(const QString &FileName, bool Scroll);
  bool ShowPage(int Target, bool LockPaint);
  void BuildZoomControls();

  TFrameRooms &R;
  QWidget &FForm;
  TImgView &Img, &NavImg; // the form's views

  // The shown file.
  QString CurrentFile; // exactly as given
  QString FLastLoadedName;
  int CurrentIndex = -1;
  int LastShownIndex = -1;
  bool MovingBackward = false;
  bool ForceReload = false;
  bool Loading = false;
  bool ImageDecoded = false;
  bool EditableImageShown = false;
  bool VideoShown = false;
  bool RawFullSize = true;
  bool NoReducedLoading = false;
  // The shown file came from the command line and its list item is not matched yet.
  bool StartFileUnmatched = false;
  int FullWidth = 0, FullHeight = 0;
  int ReducedFromWidth = 0, ReducedFromHeight = 0;
  int64_t LastActivityTick = 0; // ms, steady clock
  QString InfoFile, InfoFolder, InfoTypeText, InfoDateText, InfoComment;
  int InfoFileType = 0;
  int64_t InfoFileSize = 0;
  TDateTime InfoFileTime = 0;
  TDateTime FShownFileTime = 0;
  int InfoWidth = 0, InfoHeight = 0;
  QStringList FileTypeNames;
  QString OversizeNote;
  QString ApplicationTitle = QStringLiteral("Tallowick");
  bool RawDeveloperAllowed = false;

  // The readers' bitmaps outlive the readers (declared first, destroyed last).
  std::unique_ptr<TPxBitmap> PreloadBitmap, SecondStageBitmap;
  std::unique_ptr<TImgIO> ImgCacheNext, ImgCache2;
  std::unique_ptr<TMemoryStream> RawPreviewStream;
  QString PreloadedFile;
  QString PreloadRequestFile;
  int PreloadRequestWidth = 0, PreloadRequestHeight = 0;
  bool PreloadSuspended = false;
  int64_t FPreloadSize = -1; // the preloaded file's size and DOS time when its read started
  int32_t FPreloadDosTime = -1;
  QString FSecondStageFile; // the file the second-stage reader reads

  // Controls and timers (children of the form).
  TGifPicture *GifPic = nullptr;
  QWidget *ImageStatusBar = nullptr;
  QLabel *ImageStatusText = nullptr;
  QWidget *InnerProcessingPanel = nullptr;
  QLabel *ProcessingLabel = nullptr;
  TTimer *DrawImageTimer = nullptr, *CacheTimer = nullptr, *JPEGLoadTimer = nullptr, *UpdateImageTimer = nullptr;
  QMenu *VideoMenu = nullptr;
  QAction *VideoFullScreenMenu = nullptr, *PlayVideo1 = nullptr;
};
