// The viewer's controls and state inside the frame: building them, the layouts' list, clearing
// and resetting the viewer, the video menu, the monitor size and the program's cursors.

#include "viewer/Viewer.h"
#include "browser/FrameRooms.h"

#include "browser/FolderList.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "editing/Editing.h"

#include <chrono>

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection99.h"
#include "browser/FloatingHints.h"
#include "browser/PreviewSwitch.h"
#include "controls/FileListModel.h"
#include "controls/GifPicture.h"
#include "controls/HistogramBox.h"
#include "controls/ShellFolderTree.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/Graphics.h"
#include "platform/Messager.h"
#include "platform/ShellUtils.h"
#include "platform/base/AppPaths.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Stream.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/MainFrameViewer_p.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

// Owns the viewer's readers, timers and menu, and holds the state of the picture shown, while Img
// and NavImg belong to the frame's widgets and are kept as references. BuildViewer has to run
// before the methods that clear or prepare the view. A file's data passes through RecordFileInfo,
// TakeImageSize and the Info fields, from which the information panel is refreshed. The preload
// and second-stage readers fill their own bitmaps on other threads, so timers are stopped and
// readers waited for before those bitmaps change or the viewer closes.
TViewer::TViewer(TFrameRooms &Rooms, QWidget &Form)
    : R(Rooms), FForm(Form), Img(Rooms.W().Img), NavImg(Rooms.W().NavImg) {}

// Defaulted here rather than in a header, because the owned readers and bitmaps can be deleted
// only where their types are complete.
TViewer::~TViewer() = default;

// Maps 1, 2, 4 and 8 to 1, 2, 3 and 4. Any other divisor gives 1, the same as no reduction.
int JpegScaleOfDivisor(int Divisor) {
  switch (Divisor) {
  case 2: return 2;
  case 4: return 3;
  case 8: return 4;
  default: return 1;
  }
}

// Asks the provider, then the owner window's screen, then the primary screen. If there is no
// screen at all the result is 1024 x 768, so the size is not empty.
QSize TViewer::MonitorSize() const {
  if (MonitorSizeProvider)
    return MonitorSizeProvider();
  const QScreen *Screen = R.App().OwnerWindow() ? R.App().OwnerWindow()->screen() : nullptr;
  if (!Screen)
    Screen = QGuiApplication::primaryScreen();
  return Screen ? Screen->geometry().size() : QSize(1024, 768);
}

// Fills the frame's existing panels, so ImagePanel, ImageMainPanel1 with its layout, DirTree and
// the string collection must be there already. Run it once, since each run creates new widgets,
// timers and connections.
void TViewer::BuildViewer() {
  const std::pair<int, const char *> Texts[] = {
      {2, "Do you want to save the changes you have made to this image?"},
      {35, "Loading Image..."},
      {39, "Switch to Browser View"},
      {40, "Full Screen"},
      {49, "No player program found to play this video."},
      {54, "Exit Full Screen"},
      {65, "Reloading Image..."},
      {85, "inches"},
      {86, "cm"},
      {88, "This is the first time that you are viewing a RAW image in this program.\r\rDid you know?\r\r   - "
           "The settings for RAW images determine how (speed and quality) they are displayed\r\r   - To view "
           "/ change these settings, go to the \"RAW\" tab of the Settings (Press F12)\r\r   - To display the "
           "image in actual (full) size, press the \"A\" key"}};
  // Each text becomes a property named by its number in two digits: 2 gives "S02", 40 gives "S40".
  for (const auto &[N, Text] : Texts)
    R.W().MyStringCollection->setProperty(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(Text)));
  R.Editing().BindSelectionCommands();

  // The image panel: Img or GifPic fills it, the busy notice is centred over it.
  auto *PanelLayout = new QVBoxLayout(R.W().ImagePanel);
  PanelLayout->setContentsMargins(0, 0, 0, 0);
  Img.setParent(R.W().ImagePanel);
  Img.setObjectName(QStringLiteral("Img"));
  Img.setFrameShape(QFrame::NoFrame);
  Img.SetScrollBars(ivsbNone);
  Img.SelectionOptions = pxsoAnimated | pxsoSizeable | pxsoCanScroll;
  Img.SetMouseInteract(miScroll);
  Img.SetEnableAlphaChannel(true);
  // Falls back to a fixed colour while the owner window has no settings object.
  Img.SetBackground(R.App().OwnerWindow()->ProgramSettings() ? R.App().Settings().NormalBKColor : TColor(13158600));
  PanelLayout->addWidget(&Img);
  // Only one of Img and GifPic is visible at a time, so the layout gives it the whole panel.
  GifPic = new TGifPicture(R.W().ImagePanel);
  GifPic->setObjectName(QStringLiteral("GifPic"));
  // A GIF plays on the background of the still pictures.
  GifPic->BackgroundSource = [this] { return Img.Background(); };
  GifPic->hide();
  PanelLayout->addWidget(GifPic);
  InnerProcessingPanel = new QFrame(R.W().ImagePanel);
  InnerProcessingPanel->setObjectName(QStringLiteral("InnerProcessingPanel"));
  static_cast<QFrame *>(InnerProcessingPanel)->setFrameShape(QFrame::StyledPanel);
  // The notice lies over the picture without being part of PanelLayout; filling its background
  // keeps the picture from showing through the text.
  InnerProcessingPanel->setAutoFillBackground(true);
  auto *BusyLayout = new QVBoxLayout(InnerProcessingPanel);
  ProcessingLabel = new QLabel(QStringLiteral("Processing..."), InnerProcessingPanel);
  ProcessingLabel->setObjectName(QStringLiteral("ProcessingLabel"));
  ProcessingLabel->setAlignment(Qt::AlignCenter);
  BusyLayout->addWidget(ProcessingLabel);
  InnerProcessingPanel->hide();

  // The status bar under the image and the navigator's view (shown by the navigator panel).
  ImageStatusBar = new QWidget(R.W().ImageMainPanel1);
  ImageStatusBar->setObjectName(QStringLiteral("ImageStatusBar"));
  auto *StatusLayout = new QHBoxLayout(ImageStatusBar);
  StatusLayout->setContentsMargins(4, 1, 4, 1);
  ImageStatusText = new QLabel(ImageStatusBar);
  ImageStatusText->setObjectName(QStringLiteral("ImageStatusText"));
  // A long note wraps: it never widens the pane.
  ImageStatusText->setWordWrap(true);
  StatusLayout->addWidget(ImageStatusText, 1);
  R.W().ImageMainPanel1->layout()->addWidget(ImageStatusBar);
  ImageStatusBar->hide(); // shown while it has something to say
  NavImg.setParent(R.W().ImageMainPanel1);
  NavImg.setObjectName(QStringLiteral("NavImg"));
  NavImg.SetScrollBars(ivsbNone);
  // Hidden from the start, as NavImg is in no layout here and would otherwise lie loose over the
  // panel.
  NavImg.hide();

  // The two readers, each on its own bitmap in memory, reading on I/O threads.
  PreloadBitmap = std::make_unique<TPxBitmap>();
  SecondStageBitmap = std::make_unique<TPxBitmap>();
  ImgCacheNext = std::make_unique<TImgIO>();
  ImgCacheNext->setObjectName(QStringLiteral("ImgCacheNext"));
  // Only a plain pointer is handed over; PreloadBitmap still owns the pixels and must outlive any
  // read into them.
  ImgCacheNext->SetAttachedPxBitmap(PreloadBitmap.get());
  ImgCacheNext->SetAsynchronous(true);
  ImgCache2 = std::make_unique<TImgIO>();
  ImgCache2->setObjectName(QStringLiteral("ImgCache2"));
  ImgCache2->SetAttachedPxBitmap(SecondStageBitmap.get());
  ImgCache2->SetAsynchronous(true);

  DrawImageTimer = TFrameForm::NewTimer(&FForm, "DrawImageTimer");
  CacheTimer = TFrameForm::NewTimer(&FForm, "CacheTimer");
  JPEGLoadTimer = TFrameForm::NewTimer(&FForm, "JPEGLoadTimer");
  UpdateImageTimer = TFrameForm::NewTimer(&FForm, "UpdateImageTimer");
  // This timer is kept by the form, not by the viewer, so ShutDown below does not stop it;
  // TMainFrame::ShutDownViewer does.
  R.Form().SetExifTableTimer(TFrameForm::NewTimer(&FForm, "UpdateEXIFTableTimer"));
  DrawImageTimer->OnTimer = [this](QObject *Sender) { DrawImageTimerTimer(Sender); };
  CacheTimer->OnTimer = [this](QObject *Sender) { CacheTimerTimer(Sender); };
  JPEGLoadTimer->OnTimer = [this](QObject *Sender) { JPEGLoadTimerTimer(Sender); };
  UpdateImageTimer->OnTimer = [this](QObject *Sender) { UpdateImageTimerTimer(Sender); };
  R.Form().ExifTableTimer()->OnTimer = [this](QObject *Sender) { R.Info().UpdateEXIFTableTimerTimer(Sender); };

  VideoMenu = new QMenu(&FForm);
  VideoMenu->setObjectName(QStringLiteral("VideoMenu"));
  VideoFullScreenMenu = VideoMenu->addAction(R.App().Msg(40));
  VideoFullScreenMenu->setObjectName(QStringLiteral("VideoFullScreenMenu"));
  PlayVideo1 = VideoMenu->addAction(QStringLiteral("Play Video"));
  PlayVideo1->setObjectName(QStringLiteral("PlayVideo1"));
  // The text and shortcut are set anew at each opening, since the mode may have changed since the
  // last one.
  connect(VideoMenu, &QMenu::aboutToShow, this, [this] { VideoMenuPopup(); });
  connect(PlayVideo1, &QAction::triggered, this, [this] { OpenWithAssociatedProgram(CurrentFile); });
  // Queued: full screen runs its own loop, which must not start inside the menu's.
  connect(VideoFullScreenMenu, &QAction::triggered, this, [this] { R.Editing().FullScreenMenu2Click(); }, Qt::QueuedConnection);

  BuildZoomControls();
  R.ViewInput().BuildViewerInput();
  Img.setMouseTracking(true);
  Img.viewport()->setMouseTracking(true);
  R.W().DirTree->viewport()->setMouseTracking(true);
  // The form's widget, not the viewer, is the filter, so events of the tree's viewport reach the
  // form's eventFilter first.
  R.W().DirTree->viewport()->installEventFilter(&R.Form().FormWidget());

  // Position equals type number, from 0 for "N/A". The raw range of IsRawType, 20 to 31, falls on
  // "CRW" to "X3F", so a new name must not be put in between.
  FileTypeNames = {"N/A", "TIFF", "GIF", "JPEG", "PCX", "BMP", "ICO", "CUR", "PNG", "WMF", "EMF", "TGA", "PPM",
                   "JP2", "J2K", "AVIX", "WBMP", "PS", "PDF", "PSD", "CRW", "NEF", "CR2", "ORF", "RAF", "DNG",
                   "MRW", "PEF", "SRF", "ARW", "RW2", "X3F", "AVI", "MPEG", "MPG", "WMV", "MOV"};
  CurrentIndex = -1;
  R.Info().BuildInfoPanel();
}

// Clears InfoFolder as well; a caller that wants to keep the folder has to save it first, as
// ClearViewer does.
void TViewer::ClearFileInfo() {
  InfoFile.clear();
  InfoFolder.clear();
  InfoDateText.clear();
  InfoTypeText.clear();
  InfoComment.clear();
  InfoFileSize = 0;
  InfoFileTime = 0;
  FShownFileTime = 0;
  InfoWidth = InfoHeight = InfoFileType = 0;
}

// Zero or negative size and time mean unknown and are looked up on the disk. An empty file is
// therefore asked about again, which gives 0 once more.
void TViewer::RecordFileInfo(const QString &FileName, int64_t FileSize, TDateTime FileTime) {
  InfoFile = FileName;
  InfoFolder = AddTrailingBackslash(QFileInfo(FileName).path());
  InfoFileSize = FileSize > 0 ? FileSize : GetFileSize64(FileName);
  InfoFileTime = FileTime > 0 ? FileTime : GetFileDateTime(FileName);
  InfoDateText = FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), InfoFileTime);
  // Taken from the disk whatever the caller passed, so it can differ from InfoFileTime when the
  // given time came from somewhere else.
  FShownFileTime = GetFileDateTime(FileName);
}

// Leaves nothing on show and drops the undo steps without a save prompt, so unsaved changes have
// to be dealt with before the call.
void TViewer::ClearViewer() {
  CurrentFile.clear();
  StartFileUnmatched = false;
  VideoShown = false;
  R.App().Viewer().InvalidateMagnifierSource();
  Img.Clear();
  Img.IO()->IOParams()->SetDefaultParams();
  Img.IO()->IOParams()->SetImageIndex(0);
  R.Editing().ClearUndoRedo();
  UpdateZoomText();
  FullWidth = FullHeight = 0;
  // The information panel's Location keeps the last file's folder.
  const QString Folder = InfoFolder;
  ClearFileInfo();
  InfoFolder = Folder;
  Loading = false;
  // Nothing shown: no note about it, and the image commands rest.
  OversizeNote.clear();
  ImageStatusText->clear();
  ImageStatusBar->hide();
  // Set before the update below, so that the commands are worked out for a view without an
  // editable image.
  EditableImageShown = false;
  R.Form().UpdateImageControlsEnabled();
  R.Info().UpdateFileInfoPanel();
  R.Info().FillExifGrid();
  R.Info().DrawHistogram();
  Img.SetCursorNumber(0);
  // The animation is released before its widget is hidden, and Img takes the panel back, as just
  // one of the two may be visible.
  ClearGifPicture();
  GifPic->hide();
  Img.show();
  Img.lower();
}

// Gets the view ready for an image with no file behind it yet. False means the save prompt stopped
// it and the old image is untouched. The parameters are unnamed because nothing here depends on
// them.
bool TViewer::PrepareNewImage(int, int, uint32_t) {
  if (!R.App().Viewer().SaveChangesPrompt())
    return false;
  JPEGLoadTimer->SetEnabled(false);
  UpdateImageTimer->SetEnabled(false);
  // Comes after the timers are off, so a second stage of the old file can neither be running nor
  // be swapped in once the view is cleared.
  ImgCache2->WaitThreads(true);
  // Zero says that the picture is not a reduced copy, so TakeImageSize will use the bitmap's own
  // size.
  ReducedFromWidth = ReducedFromHeight = 0;
  EditableImageShown = true;
  R.Form().UpdateImageControlsEnabled();
  GifPic->hide();
  Img.show();
  CurrentFile.clear();
  StartFileUnmatched = false;
  R.App().Viewer().InvalidateMagnifierSource();
  Img.Clear();
  Img.SetZoom(100);
  Img.IO()->IOParams()->SetDefaultParams();
  Img.IO()->IOParams()->SetImageIndex(0);
  R.Editing().ClearUndoRedo();
  UpdateZoomText();
  FullWidth = FullHeight = 0;
  ClearFileInfo();
  CurrentIndex = -1;
  {
    // Holds the list view's own signals until the block ends, so the change of selection does not
    // look like a choice by the user.
    const QSignalBlocker Block(R.W().ListView);
    R.W().ListView->SelectionModel()->clearCurrentIndex();
    R.W().ListView->ClearSelection();
  }
  // Full screen's strip loses its selection but keeps its focused item: a strip without one
  // takes its first item when it gets the focus, which would show that file over the new image.
  if (TFileListView *Active = R.App().Browser().GetActiveListView(); Active != R.W().ListView) {
    const QSignalBlocker Block(Active);
    Active->ClearSelection();
  }
  VideoShown = false;
  Loading = false;
  R.Info().UpdateFileInfoPanel();
  R.Info().FillExifGrid();
  R.Info().DrawHistogram();
  // A rolled-up preview is opened, as the new image would otherwise stay out of sight.
  if (R.App().Viewer().PreviewIsMinimized())
    R.W().PreviewSwitch->SetRolled(true);
  Img.Invalidate();
  return true;
}

// Gives up the pixels to save memory, but keeps the current file's name and information. Unsaved
// changes prevent it, because they could not be read back from the file.
void TViewer::UnloadPreviewImage() {
  if (!ImageDecoded || R.App().Viewer().HasUnsavedChanges())
    return;
  Img.Clear();
  ImageDecoded = false;
  ReducedFromWidth = ReducedFromHeight = 0;
  JPEGLoadTimer->SetEnabled(false);
  UpdateImageTimer->SetEnabled(false);
  // Waiting comes before Allocate, because the reading thread may still be writing into the
  // bitmap.
  ImgCache2->WaitThreads(true);
  if (!SecondStageBitmap->IsEmpty())
    SecondStageBitmap->Allocate(1, 1, pxRGB24);
  // Without the names, the emptied bitmap cannot be mistaken for a file that is loaded ahead.
  PreloadedFile.clear();
  PreloadRequestFile.clear();
  ImgCacheNext->WaitThreads(true);
  if (!PreloadBitmap->IsEmpty()) {
    PreloadBitmap->Allocate(1, 1, pxRGB24);
    PreloadRequestWidth = PreloadRequestHeight = 0;
  }
}

// Leaves the focus where it is during a slideshow or while another program is active.
void TViewer::FocusImageView() {
  if (Img.isVisible() && !R.Tools().SlideshowActive() && !Img.hasFocus() && QGuiApplication::applicationState() == Qt::ApplicationActive)
    Img.setFocus();
}

// Chooses by two questions: is full screen on, and is the main window visible behind it? With the
// window hidden the entry reads "Switch to Browser View" and has no shortcut.
void TViewer::VideoMenuPopup() {
  if (!R.App().Viewer().IsFullScreen()) {
    VideoFullScreenMenu->setText(R.App().Msg(40));
    VideoFullScreenMenu->setShortcut(QKeySequence(Qt::Key_Return));
  } else if (R.App().OwnerWindow()->isVisible()) {
    VideoFullScreenMenu->setText(R.App().Msg(54));
    VideoFullScreenMenu->setShortcut(QKeySequence(Qt::Key_Escape));
  } else {
    VideoFullScreenMenu->setText(R.App().Msg(39));
    VideoFullScreenMenu->setShortcut(QKeySequence());
  }
}

void TViewer::OpenWithAssociatedProgram(const QString &FileName) {
  if (!HasAssociatedProgram(FileName)) {
    R.W().Messager->MessageDlg(R.App().Msg(49), mtInformation, mbOKOnly);
    return;
  }
  ShellOpenFile(FileName);
}

// True while either timer is still due to act. A read already running is not counted here;
// SecondStageThreads tells about that.
bool TViewer::SecondStagePending() const {
  return JPEGLoadTimer->Enabled() || UpdateImageTimer->Enabled();
}

// Returns false and changes nothing when OldPath is not the current file. The paths are compared
// exactly, including case.
bool TViewer::RenameShownFile(const QString &OldPath, const QString &NewPath) {
  if (CurrentFile != OldPath)
    return false;
  CurrentFile = NewPath;
  // Tested separately, because InfoFile can differ from CurrentFile: NameNewImage, for one, sets
  // just the latter.
  if (InfoFile == OldPath)
    InfoFile = NewPath;
  return true;
}

// Gives the image a name without reading the disk, so the name need not belong to an existing
// file. The recorded information stays as it is.
void TViewer::NameNewImage(const QString &FileName) {
  CurrentFile = FileName;
}

// Reads size and time again from the disk. Both time fields get the same value, so the version now
// on the disk counts as the one shown.
void TViewer::RefreshFileStamp() {
  InfoFileSize = GetFileSize64(CurrentFile);
  InfoFileTime = GetFileDateTime(CurrentFile);
  FShownFileTime = InfoFileTime;
}

// A picture decoded at reduced size reports the size of its original: for 6000 x 4000 decoded as
// 1500 x 1000, FullWidth is 6000. Otherwise the bitmap's size counts, and a missing or empty
// bitmap gives 0 x 0.
void TViewer::TakeImageSize() {
  if (ReducedFromWidth > 0) {
    FullWidth = ReducedFromWidth;
    FullHeight = ReducedFromHeight;
  } else {
    TPxBitmap *B = Img.PxBitmap();
    FullWidth = !B || B->IsEmpty() ? 0 : B->GetWidth();
    FullHeight = !B || B->IsEmpty() ? 0 : B->GetHeight();
  }
  InfoWidth = FullWidth;
  InfoHeight = FullHeight;
}

// Suspending sets the flag first and then waits for the running read. Resuming just clears the
// flag and starts no read itself. An exception from the wait is dropped, so it does not reach the
// caller.
void TViewer::SuspendPreload(bool Suspend) {
  PreloadSuspended = Suspend;
  if (!Suspend)
    return;
  try {
    if (ImgCacheNext)
      ImgCacheNext->WaitThreads(false); // the running read ends; it is not aborted
  } catch (...) {
  }
}

// Forgets which file was loaded ahead or asked for. The bitmap keeps its memory and a running read
// goes on.
void TViewer::ForgetPreload() {
  PreloadedFile.clear();
  PreloadRequestFile.clear();
}

// Blocks until the reader is done, and returns at once when BuildViewer has not made it yet.
void TViewer::WaitForSecondStage() {
  if (ImgCache2)
    ImgCache2->WaitThreads(false);
}

// Before BuildViewer there is no reader, and the count is 0.
int TViewer::PreloadThreads() const {
  return ImgCacheNext ? ImgCacheNext->ThreadsCount() : 0;
}

int TViewer::SecondStageThreads() const {
  return ImgCache2 ? ImgCache2->ThreadsCount() : 0;
}

// Timers go first and readers second: in the other order a tick could start a new read after the
// wait. The null checks let it run even if BuildViewer never did.
void TViewer::ShutDown() {
  for (TTimer *T : {DrawImageTimer, CacheTimer, JPEGLoadTimer, UpdateImageTimer})
    if (T)
      T->SetEnabled(false);
  if (ImgCacheNext)
    ImgCacheNext->WaitThreads(true);
  if (ImgCache2)
    ImgCache2->WaitThreads(true);
}

// Uses the same steady clock as other callers of TickCount, so the idle time is the difference
// between a later reading and this one.
void TViewer::NoteActivity() {
  LastActivityTick = TFrameForm::TickCount();
}
