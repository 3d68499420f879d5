// The viewer's controls and state inside the frame: building them, the layouts' list, clearing
// and resetting the viewer, the video menu, the monitor size and the program's cursors.

#include "browser/FolderList.h"
#include "browser/MainFrame.h"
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
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

// Builds the frame's picture area and keeps the facts about the file shown in it. BuildViewer
// makes the widgets, two background readers, the timers and the video menu; methods such as
// ClearViewer and PrepareNewImage use them without a null check, so it has to run first.
// ClearViewer, PrepareNewImage and UnloadPreviewImage then reset the shared state to different
// depths: the whole view, the whole view after a save prompt, or just the decoded pixels. The
// remaining methods find the monitor size and the active list, and pass settings, menu texts and
// cursors on to the controls.
int JpegScaleOfDivisor(int Divisor) {
  switch (Divisor) {
  case 2: return 2;
  case 4: return 3;
  case 8: return 4;
  default: return 1;
  }
}

// Milliseconds from a steady clock, which a change of the system time does not move. The starting
// point is arbitrary, so compare two readings and never treat one as a date.
int64_t TMainFrame::TickCount() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// An installed provider wins over the real screens. Otherwise the screen holding the owner window
// is used, then the primary screen, in device-independent pixels.
QSize TMainFrame::MonitorSize() const {
  if (MonitorSizeProvider)
    return MonitorSizeProvider();
  const QScreen *Screen = FOwner ? FOwner->screen() : nullptr;
  if (!Screen)
    Screen = QGuiApplication::primaryScreen();
  return Screen ? Screen->geometry().size() : QSize(1024, 768);
}

// Call it once: a second run would add a second set of widgets, timers and menu actions.
// ImagePanel, ImageMainPanel1 with its layout, and DirTree have to exist before it.
void TMainFrame::BuildViewer() {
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
  // The number is padded to two digits, so entry 2 is stored as "S02" and entry 88 as "S88".
  for (const auto &[N, Text] : Texts)
    MyStringCollection->setProperty(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(Text)));
  FRooms.Editing().BindSelectionCommands();

  // The image panel: Img or GifPic fills it, the busy notice is centred over it.
  auto *PanelLayout = new QVBoxLayout(ImagePanel);
  PanelLayout->setContentsMargins(0, 0, 0, 0);
  Img.setParent(ImagePanel);
  Img.setObjectName(QStringLiteral("Img"));
  Img.setFrameShape(QFrame::NoFrame);
  Img.SetScrollBars(ivsbNone);
  Img.SelectionOptions = pxsoAnimated | pxsoSizeable | pxsoCanScroll;
  Img.SetMouseInteract(miScroll);
  Img.SetEnableAlphaChannel(true);
  // The program settings can be absent at this point; a fixed colour is used then.
  Img.SetBackground(FOwner->ProgramSettings() ? Settings().NormalBKColor : TColor(13158600));
  PanelLayout->addWidget(&Img);
  // Only one of Img and GifPic is visible at a time, so the layout gives it the whole panel.
  GifPic = new TGifPicture(ImagePanel);
  GifPic->setObjectName(QStringLiteral("GifPic"));
  GifPic->hide();
  PanelLayout->addWidget(GifPic);
  InnerProcessingPanel = new QFrame(ImagePanel);
  InnerProcessingPanel->setObjectName(QStringLiteral("InnerProcessingPanel"));
  // The member's declared type does not offer setFrameShape, hence the cast; it holds because the
  // object was created as a QFrame just above.
  static_cast<QFrame *>(InnerProcessingPanel)->setFrameShape(QFrame::StyledPanel);
  // A child widget lets its parent show through by default, so without this the picture would be
  // visible behind the notice.
  InnerProcessingPanel->setAutoFillBackground(true);
  auto *BusyLayout = new QVBoxLayout(InnerProcessingPanel);
  ProcessingLabel = new QLabel(QStringLiteral("Processing..."), InnerProcessingPanel);
  ProcessingLabel->setObjectName(QStringLiteral("ProcessingLabel"));
  ProcessingLabel->setAlignment(Qt::AlignCenter);
  BusyLayout->addWidget(ProcessingLabel);
  InnerProcessingPanel->hide();

  // The status bar under the image and the navigator's view (shown by the navigator panel).
  ImageStatusBar = new QWidget(ImageMainPanel1);
  ImageStatusBar->setObjectName(QStringLiteral("ImageStatusBar"));
  auto *StatusLayout = new QHBoxLayout(ImageStatusBar);
  StatusLayout->setContentsMargins(4, 1, 4, 1);
  ImageStatusText = new QLabel(ImageStatusBar);
  ImageStatusText->setObjectName(QStringLiteral("ImageStatusText"));
  // Stretch 1 gives the text the whole width of the bar.
  StatusLayout->addWidget(ImageStatusText, 1);
  ImageMainPanel1->layout()->addWidget(ImageStatusBar);
  ImageStatusBar->hide(); // shown while it has something to say
  NavImg.setParent(ImageMainPanel1);
  NavImg.setObjectName(QStringLiteral("NavImg"));
  NavImg.SetScrollBars(ivsbNone);
  NavImg.hide();

  // The two readers, each on its own bitmap in memory, reading on I/O threads.
  PreloadBitmap = std::make_unique<TPxBitmap>();
  SecondStageBitmap = std::make_unique<TPxBitmap>();
  ImgCacheNext = std::make_unique<TImgIO>();
  ImgCacheNext->setObjectName(QStringLiteral("ImgCacheNext"));
  // The reader gets a plain pointer while PreloadBitmap keeps the ownership, so the bitmap must
  // stay alive for as long as the reader may write to it.
  ImgCacheNext->SetAttachedPxBitmap(PreloadBitmap.get());
  ImgCacheNext->SetAsynchronous(true);
  ImgCache2 = std::make_unique<TImgIO>();
  ImgCache2->setObjectName(QStringLiteral("ImgCache2"));
  ImgCache2->SetAttachedPxBitmap(SecondStageBitmap.get());
  ImgCache2->SetAsynchronous(true);

  DrawImageTimer = NewTimer(this, "DrawImageTimer");
  CacheTimer = NewTimer(this, "CacheTimer");
  JPEGLoadTimer = NewTimer(this, "JPEGLoadTimer");
  UpdateImageTimer = NewTimer(this, "UpdateImageTimer");
  UpdateEXIFTableTimer = NewTimer(this, "UpdateEXIFTableTimer");
  // The handlers capture the frame itself, so the timers have to be stopped before the objects
  // they touch go away.
  DrawImageTimer->OnTimer = [this](QObject *Sender) { DrawImageTimerTimer(Sender); };
  CacheTimer->OnTimer = [this](QObject *Sender) { CacheTimerTimer(Sender); };
  JPEGLoadTimer->OnTimer = [this](QObject *Sender) { JPEGLoadTimerTimer(Sender); };
  UpdateImageTimer->OnTimer = [this](QObject *Sender) { UpdateImageTimerTimer(Sender); };
  UpdateEXIFTableTimer->OnTimer = [this](QObject *Sender) { FRooms.Info().UpdateEXIFTableTimerTimer(Sender); };

  VideoMenu = new QMenu(this);
  VideoMenu->setObjectName(QStringLiteral("VideoMenu"));
  VideoFullScreenMenu = VideoMenu->addAction(Msg(40));
  VideoFullScreenMenu->setObjectName(QStringLiteral("VideoFullScreenMenu"));
  PlayVideo1 = VideoMenu->addAction(QStringLiteral("Play Video"));
  PlayVideo1->setObjectName(QStringLiteral("PlayVideo1"));
  // aboutToShow comes before the menu is drawn, so the text and shortcut always fit the mode at
  // that moment.
  connect(VideoMenu, &QMenu::aboutToShow, this, [this] { VideoMenuPopup(); });
  // CurrentFile is read when the action is triggered, not now, so the entry plays whichever file
  // is current by then.
  connect(PlayVideo1, &QAction::triggered, this, [this] { OpenWithAssociatedProgram(CurrentFile); });
  // Queued: full screen runs its own loop, which must not start inside the menu's.
  connect(VideoFullScreenMenu, &QAction::triggered, this, [this] { FRooms.Editing().FullScreenMenu2Click(); }, Qt::QueuedConnection);

  BuildZoomControls();
  BuildViewerInput();
  Img.setMouseTracking(true);
  // Without tracking Qt reports mouse moves only while a button is down. The viewport needs it as
  // well, because that inner widget is the one receiving the moves.
  Img.viewport()->setMouseTracking(true);
  DirTree->viewport()->setMouseTracking(true);
  // The frame sees the events of the tree's viewport before the tree does, through its
  // eventFilter.
  DirTree->viewport()->installEventFilter(this);

  // The order matters, as a name's position is its type number: IsRawType accepts 20 to 31, which
  // here are "CRW" to "X3F". Inserting a name in the middle would shift all that follow.
  FileTypeNames = {"N/A", "TIFF", "GIF", "JPEG", "PCX", "BMP", "ICO", "CUR", "PNG", "WMF", "EMF", "TGA", "PPM",
                   "JP2", "J2K", "AVIX", "WBMP", "PS", "PDF", "PSD", "CRW", "NEF", "CR2", "ORF", "RAF", "DNG",
                   "MRW", "PEF", "SRF", "ARW", "RW2", "X3F", "AVI", "MPEG", "MPG", "WMV", "MOV"};
  // -1 stands for no current item in the list; 0 would be the first one.
  CurrentIndex = -1;
  Rooms().Info().BuildInfoPanel();
}

// Resets the recorded facts together, so no field of an earlier file is left beside those of the
// next. The panel is not redrawn here; callers do that afterwards.
void TMainFrame::ClearFileInfo() {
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

// A size or time of zero or less means the caller does not know it, and it is read from the disk.
// A size of 5000 is taken as given, while 0 leads to GetFileSize64.
void TMainFrame::RecordFileInfo(const QString &FileName, int64_t FileSize, TDateTime FileTime) {
  InfoFile = FileName;
  InfoFolder = AddTrailingBackslash(QFileInfo(FileName).path());
  InfoFileSize = FileSize > 0 ? FileSize : GetFileSize64(FileName);
  InfoFileTime = FileTime > 0 ? FileTime : GetFileDateTime(FileName);
  InfoDateText = FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), InfoFileTime);
  // Read from the disk even when the caller passed a time, so this field holds the file's own
  // stamp while InfoFileTime may hold the caller's value.
  FShownFileTime = GetFileDateTime(FileName);
}

// Falls back to the browser's list when full screen has no strip yet, so the strip is never
// returned as null.
TFileListView *TMainFrame::GetActiveListView() const {
  // In full screen the window's strip, once it has one.
  if (IsFullScreen())
    if (TFullScreenStrip *Strip = FFullScreenWindow->ListView)
      return Strip;
  return ListView;
}

// Empties the view without asking about unsaved changes, unlike PrepareNewImage. The data is
// cleared before the panel, the grid and the histogram are refreshed, so they are not filled from
// the old file.
void TMainFrame::ClearViewer() {
  CurrentFile.clear();
  StartFileUnmatched = false;
  VideoShown = false;
  InvalidateMagnifierSource();
  Img.Clear();
  Img.IO()->IOParams()->SetDefaultParams();
  // Goes back to the first picture, for files that hold several.
  Img.IO()->IOParams()->SetImageIndex(0);
  FRooms.Editing().ClearUndoRedo();
  UpdateZoomText();
  FullWidth = FullHeight = 0;
  ClearFileInfo();
  Loading = false;
  FRooms.Info().UpdateFileInfoPanel();
  FRooms.Info().FillExifGrid();
  FRooms.Info().DrawHistogram();
  Img.SetCursorNumber(0);
  ClearGifPicture();
  GifPic->hide();
  Img.show();
  // Puts Img at the bottom of the stack, so widgets lying over it in the panel, such as the busy
  // notice, stay on top.
  Img.lower();
}

// Makes room for an image that does not come from the list. It returns false, with nothing reset,
// when the save prompt does not let it go on; the three arguments are not used.
bool TMainFrame::PrepareNewImage(int, int, uint32_t) {
  if (!SaveChangesPrompt())
    return false;
  // Both timers stop before the wait, so no tick can bring pixels of the old file into the cleared
  // view.
  JPEGLoadTimer->SetEnabled(false);
  UpdateImageTimer->SetEnabled(false);
  ImgCache2->WaitThreads(true);
  ReducedFromWidth = ReducedFromHeight = 0;
  EditableImageShown = true;
  UpdateImageControlsEnabled();
  GifPic->hide();
  Img.show();
  CurrentFile.clear();
  StartFileUnmatched = false;
  InvalidateMagnifierSource();
  Img.Clear();
  Img.SetZoom(100);
  Img.IO()->IOParams()->SetDefaultParams();
  Img.IO()->IOParams()->SetImageIndex(0);
  FRooms.Editing().ClearUndoRedo();
  UpdateZoomText();
  FullWidth = FullHeight = 0;
  ClearFileInfo();
  CurrentIndex = -1;
  {
    // The list view's own signals are held back until the end of this block, so dropping the
    // selection is not taken for the user choosing something.
    const QSignalBlocker Block(ListView);
    ListView->SelectionModel()->clearCurrentIndex();
    ListView->ClearSelection();
  }
  VideoShown = false;
  Loading = false;
  FRooms.Info().UpdateFileInfoPanel();
  FRooms.Info().FillExifGrid();
  FRooms.Info().DrawHistogram();
  if (PreviewIsMinimized())
    PreviewSwitch->SetRolled(true);
  Img.Invalidate();
  return true;
}

// Frees the decoded pixels but leaves CurrentFile and the recorded file information alone. It does
// nothing when no image is decoded or when there are unsaved changes, which exist nowhere but in
// these pixels.
void TMainFrame::UnloadPreviewImage() {
  if (!ImageDecoded || HasUnsavedChanges())
    return;
  Img.Clear();
  ImageDecoded = false;
  ReducedFromWidth = ReducedFromHeight = 0;
  JPEGLoadTimer->SetEnabled(false);
  UpdateImageTimer->SetEnabled(false);
  // The reader writes into SecondStageBitmap on its own thread, so it has to be finished before
  // the bitmap is allocated anew.
  ImgCache2->WaitThreads(true);
  if (!SecondStageBitmap->IsEmpty())
    SecondStageBitmap->Allocate(1, 1, pxRGB24);
  // The names go together with the pixels: a name left behind would claim that the file is still
  // held in PreloadBitmap.
  PreloadedFile.clear();
  PreloadRequestFile.clear();
  ImgCacheNext->WaitThreads(true);
  if (!PreloadBitmap->IsEmpty()) {
    // A 1 x 1 bitmap takes the place of the large one and gives its memory back.
    PreloadBitmap->Allocate(1, 1, pxRGB24);
    PreloadRequestWidth = PreloadRequestHeight = 0;
  }
}

// Takes the focus only when the view is visible and lacks it, no slideshow runs and the program is
// the active one, so a load finishing in the background does not disturb anything.
void TMainFrame::FocusImageView() {
  if (Img.isVisible() && !FRooms.Tools().SlideshowActive() && !Img.hasFocus() && QGuiApplication::applicationState() == Qt::ApplicationActive)
    Img.setFocus();
}

// Three cases: outside full screen the entry offers to enter it, in full screen with the main
// window visible it offers to leave, and with that window hidden it offers the browser.
void TMainFrame::VideoMenuPopup() {
  if (!IsFullScreen()) {
    VideoFullScreenMenu->setText(Msg(40));
    VideoFullScreenMenu->setShortcut(QKeySequence(Qt::Key_Return));
  } else if (FOwner->isVisible()) {
    VideoFullScreenMenu->setText(Msg(54));
    VideoFullScreenMenu->setShortcut(QKeySequence(Qt::Key_Escape));
  } else {
    VideoFullScreenMenu->setText(Msg(39));
    // An empty sequence removes the shortcut an earlier opening may have set.
    VideoFullScreenMenu->setShortcut(QKeySequence());
  }
}

// The check comes first so that the user gets message 49 instead of a launch that leads nowhere.
void TMainFrame::OpenWithAssociatedProgram(const QString &FileName) {
  if (!HasAssociatedProgram(FileName)) {
    Messager->MessageDlg(Msg(49), mtInformation, mbOKOnly);
    return;
  }
  ShellOpenFile(FileName);
}

void TMainFrame::BntDownloadClick() {
  FRooms.Tools().OpenPhotoDownload(QString());
}

void TMainFrame::ApplyShowFileNames() {
  // The setting says show and the list says hide, hence the negation. It is set before the cells
  // are laid out, because their layout depends on it.
  FRooms.List().SetHideFileNames(!Settings().ShowFileName);
  FRooms.List().SetupThumbnailCells(ListView);
}

// Applies one setting to both lists. The full screen window may be missing, or may not have a
// strip yet, so both are tested.
void ApplyFloatingHints(TMainFrame &Frame) {
  const bool On = Frame.Settings().ShowFloatingHintBox;
  Frame.ListView->ThumbDelegate()->ShowTips = On;
  if (Frame.FFullScreenWindow && Frame.FFullScreenWindow->ListView)
    Frame.FFullScreenWindow->ListView->ThumbDelegate()->ShowTips = On;
}

// Registers the cursors by number. A picture that cannot be loaded gives a null QPixmap, and the
// desktop's own shape is used instead, so each number registered here has a cursor.
void TMainFrame::LoadCursors() {
  // The view knows the hands, the cross, the magnifier (1226) and the zoom cursor (1228); the
  // frame's own are drawn in data/cursors, the hourglass is the desktop's.
  const QString Folder = DataFolder() + QStringLiteral("cursors/");
  // HotX and HotY are the pixel of the picture that does the pointing: for 1231 it is 4 from the
  // left and 28 from the top.
  struct TDrawn {
    int Number;
    int HotX, HotY;
    Qt::CursorShape Fallback;
  } const Drawn[] = {{1229, 16, 16, Qt::CrossCursor},
                     {1231, 4, 28, Qt::CrossCursor},
                     {1232, 3, 29, Qt::CrossCursor},
                     {1233, 3, 29, Qt::CrossCursor}};
  for (const TDrawn &D : Drawn) {
    const QPixmap P(Folder + QString::number(D.Number) + QStringLiteral(".png"));
    TImgView::RegisterCursor(D.Number, P.isNull() ? QCursor(D.Fallback) : QCursor(P, D.HotX, D.HotY));
  }
  const QPixmap Lens(Folder + QStringLiteral("1226.png"));
  // Number 1227 shares the picture of 1226 and is given its own hot spot here, at 12, 12.
  TImgView::RegisterCursor(1227, Lens.isNull() ? QCursor(Qt::CrossCursor) : QCursor(Lens, 12, 12));
  TImgView::RegisterCursor(1230, QCursor(Qt::WaitCursor));
}
