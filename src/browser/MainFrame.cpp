// The frame's construction, set-up, colours and icons, the binding of its handlers, and its
// shutdown.

#include "MainFrame.h"

#include <chrono>
#include <cmath>
#include <limits>

#include <QAbstractItemModel>
#include <QAbstractSlider>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileIconProvider>
#include <QLabel>
#include <QListView>
#include <QTreeView>
#include <QGuiApplication>
#include <QMenu>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>

#include "app/InfoVariables.h"
#include "app/MainWin.h"
#include "app/SettingsWindow.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/Viewer.h"
#include "viewer/FullScreenStrip.h"
#include "formats/media/RawLoaders.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "browser/CustomOrderRoom.h"
#include "browser/FileCommands.h"
#include "browser/FloatingHints.h"
#include "browser/FolderNav.h"
#include "browser/ListInput.h"
#include "browser/FolderList.h"
#include "browser/ListTags.h"
#include "browser/ThumbCacheLink.h"
#include "settings/StringCollection99.h"
#include "browser/FolderListComboBox.h"
#include "browser/PreviewSwitch.h"
#include "editing/Editing.h"
#include "controls/ExifTexts.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/ShellLister.h"
#include "platform/base/Stream.h"
#include "platform/Graphics.h"
#include "platform/Messager.h"
#include "platform/ModalForm.h"
#include "platform/base/AppPaths.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/UpdateThumbsThread.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"

namespace {

// Sets SNN of a collection from the texts by number.
void SetTexts(TMyStringCollection99 *C, std::initializer_list<std::pair<int, const char *>> Texts) {
  // The number is padded to two digits, so 7 sets S07 and 18 sets S18. The value is wrapped as an
  // AnsiString because Msg and Msg2 read it back as that type.
  for (const auto &[N, Text] : Texts)
    C->setProperty(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                   QVariant::fromValue(AnsiString(Text)));
}

} // namespace

TMainFrame::TMainFrame(TMainWin *Owner) : QWidget(Owner), FOwner(Owner) {
  setObjectName(QStringLiteral("MainFrame"));
  hide(); // placed into the main panel by the deferred start
  // Every room is entered in FRooms right after it is made. A room's constructor can therefore
  // reach the rooms above it through FRooms, but those below are not registered yet; keep this
  // order when adding a room that needs another one during construction.
  FList = std::make_unique<TFolderList>(FRooms);
  FRooms.FList = FList.get();
  FOrder = std::make_unique<TCustomOrderRoom>(FRooms);
  FRooms.FOrder = FOrder.get();
  FThumbLink = std::make_unique<TThumbCacheLink>(FRooms);
  FRooms.FThumbLink = FThumbLink.get();
  FTags = std::make_unique<TListTags>(FRooms);
  FRooms.FTags = FTags.get();
  FEditing = std::make_unique<TEditing>(FRooms);
  FRooms.FEditing = FEditing.get();
  FTools = std::make_unique<TToolLaunchers>(FRooms);
  FRooms.FTools = FTools.get();
  FInfo = std::make_unique<TInfoPanel>(FRooms);
  FRooms.FInfo = FInfo.get();
  FView = std::make_unique<TViewer>(FRooms, *this);
  FRooms.FView = FView.get();
  FFiles = std::make_unique<TFileCommands>(FRooms, *this);
  FRooms.FFiles = FFiles.get();
  FListInput = std::make_unique<TListInput>(FRooms, *this);
  FRooms.FListInput = FListInput.get();
  FNav = std::make_unique<TFolderNav>(FRooms, *this);
  FRooms.FNav = FNav.get();
  FViewInput = std::make_unique<TViewerInput>(FRooms);
  FRooms.FViewInput = FViewInput.get();
  FFull = std::make_unique<TFullScreenRoom>(FRooms);
  FRooms.FFull = FFull.get();
  try {
    // The order matters: the controls must exist before BuildMenus gives BntFavorite its menu and
    // before BindHandlers connects buttons, timers and views.
    BuildStringCollections();
    BuildForm();
    FView->BuildViewer();
    BuildMenus();
    Rooms().Nav().BuildTreePopupMenu();
    FRooms.Files().BuildFileMenus();
    BindHandlers();
    Rooms().Nav().BuildHistory();
    Rooms().Nav().StartDeviceDetection();
    Rooms().Tools().BindSlideshowCommands();
    FEditing->BindToolLaunchers();
    LoadToolbarIcons(false);
    // The width is set here for every message box of the frame's Messager, and the captions come
    // from the main window's texts when it has them.
    SetMessageButtons(85);
    // The settings may not be loaded at this point. Initialize sets the same option and applies
    // the colours again once they are.
    if (FOwner->ProgramSettings())
      DirTree->SetShowHidden(Settings().ShowHiddenFiles);
    ApplyBrowserColors();

    FThumbLink->ReadDBPathFile(Owner->ConfigFolder());
    const QScreen *Screen = QGuiApplication::primaryScreen();
    // A screen of 600 pixels or less in height gets 28 rows in the history drop-down, and any
    // other, or an unknown one, gets 30.
    HistroyList->setMaxVisibleItems(Screen && Screen->geometry().height() <= 600 ? 28 : 30);
    UpdateImageControlsEnabled(); // the commands' first state: no image shown
  } catch (...) {
  }
}

TMainFrame::~TMainFrame() {
  try {
    // Comes first, so that the thumbnail thread has finished before the viewer is shut down and
    // the cache it works with is freed below. An exception here does not stop the rest of the
    // shutdown.
    FThumbLink->WaitForThumbThread();
  } catch (...) {
  }
  Rooms().Full().TakePreviewBack(); // the panel lent to the second monitor goes down with the frame
  ShutDownViewer();
  FThumbLink->FreeThumbCache();
  Rooms().Info().DeleteTempKmlFiles();
  // The rooms go before the controls: no control deleted after them may reach them through a signal.
  for (QObject *Child : findChildren<QObject *>())
    disconnect(Child, nullptr, this, nullptr);
}

// Dereferences the pointer unchecked, so callers that may run before the settings are loaded test
// FOwner->ProgramSettings() or MainWinReady() first.
TProgramSettings &TMainFrame::Settings() const {
  return *FOwner->ProgramSettings();
}

// The file commands the other windows borrow through the browser's and the viewer's interfaces.
QString TMainFrame::GetLosslessTool() const {
  return FFiles->GetLosslessTool();
}

QString TMainFrame::ChooseTargetFolder(QWidget *OwnerForm, int Mode, TShellLister &Lister, int Count) {
  return FFiles->ChooseTargetFolder(OwnerForm, Mode, Lister, Count);
}

// Displayed sizes and corners describe the image as shown, so Orientation has to be that of the
// same file; the frame passes them on unchanged and keeps no state of its own about the crop.
bool TMainFrame::LosslessCropJPEG(const QString &Source, const QString &Target, bool ShowBusy, bool KeepDate,
                                  double PaperHeight, double PaperWidth, int Orientation, int DisplayedHeight,
                                  int DisplayedWidth, int Left, int Top, int Right, int Bottom) {
  return FFiles->LosslessCropJPEG(Source, Target, ShowBusy, KeepDate, PaperHeight, PaperWidth, Orientation,
                                  DisplayedHeight, DisplayedWidth, Left, Top, Right, Bottom);
}

void TMainFrame::WriteFileDPI(const QString &FileName, int DpiX, int DpiY, TImgView *View) {
  FFiles->WriteFileDPI(FileName, DpiX, DpiY, View);
}

// Both halves are needed: the window can exist with its settings loaded and still not be ready,
// and Settings() must not be called while the pointer is null.
bool TMainFrame::MainWinReady() const {
  return FOwner->FReady && FOwner->ProgramSettings();
}

// Number is the one used in BuildStringCollections: Msg(7) reads S07. Marks such as %1% come back
// as they are, for the caller to replace.
QString TMainFrame::Msg(int Number) const {
  return MyStringCollection->property(QStringLiteral("S%1").arg(Number, 2, 10, QLatin1Char('0')).toLatin1().constData())
      .value<AnsiString>();
}

QString TMainFrame::Msg2(int Number) const {
  return MyStringCollection2->property(QStringLiteral("S%1").arg(Number, 2, 10, QLatin1Char('0')).toLatin1().constData())
      .value<AnsiString>();
}

// The texts are looked up by number alone, so a number is part of the contract with the callers of
// Msg and Msg2. Several SetTexts calls may fill one collection, since a call touches only the
// numbers it lists.
void TMainFrame::BuildStringCollections() {
  MyStringCollection = new TMyStringCollection99(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  SetTexts(MyStringCollection,
           {{7, "Database is turned off. To turn on database again, go to the \"Thumbnail\" tab in Settings "
                "(Press F12)."},
            {8, "Background thread is busy scanning the current folder, try it later!"},
            {18, "Background thread is busy scanning the current folder, try it later!"},
            {27, "Cannot create the specified folder: %1%"},
            {29, "No foreground window found."},
            {34, "No external program is defined, please add one to the following external program list."},
            {48, "Custom Sort"},
            {50, "Browser View"},
            {51, "Switch to Browser View"},
            {52, "Windowed View"},
            {53, "Switch to Windowed View"},
            {55, "Sorting by image type ..."},
            {56, "Sorting by dimension ..."},
            {57, "Sorting by size ..."},
            {58, "Sorting by date ..."},
            {59, "Sorting by filename ..."},
            {60, "Shuffling the order of images ..."},
            {67, "%1% Folders"},
            {68, "%1% Files (%2%)"},
            {69, "%1% Selected"},
            {71, "No supported files in the selected folder"},
            {72, "No tagged files in the selected folder"},
            {73, "Opening %1% images at once may take a long time. Do you want to continue?"},
            {74, "Custom sorting ..."},
            {76, "Invalid folder name! No \"\\\" or \"/\" is allowed."},
            {77, "Folder already exists."},
            {79, "Create Folder"},
            {80, "New folder name:"},
            {83, "Do you want to exit Tallowick Image Viewer ?"},
            {84, "Navigator"},
            {87, "%1% Tagged"},
            // The folder picker's; "New Folder" is its base name for new folders.
            {96, "Browse For Folder"},
            {97, "Select a folder:"},
            {98, "Create Folder ..."},
            {99, "New Folder"}});
  // The lossless commands', the DPI writer's, the metadata removal's, the timestamps', the tool
  // launchers' and the splitter's.
  SetTexts(MyStringCollection,
           {{11, "Cannot update the image: %1%\r\n\r\nIt may be a Read-Only image that cannot be modified."},
            {12, "File: %1% cannot be rotated."},
            {13, "Failed to save file: %1%. It may be read-only or used by another program."},
            {14, "Cannot set new DPI for this file: %1%"},
            {16, "This process will modify the original file(s).\r\nDo you want to continue?"},
            {17, "Image being processed..."},
            {32, "Based on EXIF orientation tag, no selected image needs JPEG Lossless Auto-Rotation."},
            {33, "Based on EXIF orientation tag, %1% image(s) can be applied with JPEG Lossless "
                 "Auto-Rotation.\r\nDo you want to continue ?"},
            {61, "Processing"},
            {66, "Processing Images ..."},
            {89, "\r%1% file(s) processed. %2% byte(s) saved."},
            {25, "To perform image comparison, select 2 to 4 images first.\r\rTo select multiple images:\r Press and "
                 "hold down the Ctrl key, left-click on the images you want to compare."},
            {36, "Collecting images..."},
            {62, "Collecting Images..."},
            {63, "%1% already exists in the output folder.\r\rReplace the existing files?"},
            {93, "%1% files have been created."},
            {94, "The selected image is not a multi-page file."},
            {95, "Select output folder to store splitted files:"}});
  // The fast resize's.
  SetTexts(MyStringCollection, {{26, "New image size is very large (%1%), it may take some time to process. Are you "
                                     "sure you want to continue?"}});
  // A second collection with its own numbering: 98 is "Create Folder ..." in the first and "The
  // folder cannot be read" here, so Msg and Msg2 are not interchangeable.
  MyStringCollection2 = new TMyStringCollection99(this);
  MyStringCollection2->SetName(QStringLiteral("MyStringCollection2"));
  SetTexts(MyStringCollection2,
           {{38, "Make"},
            {39, "Model"},
            {40, "Software"},
            {41, "Date/Time"},
            {42, "Exposure Time"},
            {43, "Exposure Program"},
            {44, "Exposure Bias"},
            {45, "F Number"},
            {46, "Max Aperture"},
            {47, "ISO Speed ratings"},
            {48, "Flash"},
            {49, "Focal Length"},
            {50, "35mm Equivalent"},
            {51, "Metering Mode"},
            {53, "GPS"},
            {54, "Google Earth is NOT found."},
            {55, "External program is NOT found."},
            {98, "The folder cannot be read: %1%"},
            {99, "Cannot rename the folder: %1%"}});
  // The captions of the "Insert a Variable" menu.
  for (int N = 1; N <= 52; ++N)
    if (const QString T = InsertVariableBuiltinText(N); !T.isEmpty())
      MyStringCollection2->setProperty(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                       QVariant::fromValue(AnsiString(T)));
}

bool TMainFrame::IsItemTagged(int Index) const {
  return FTags->IsItemTagged(Index);
}

void TMainFrame::ToggleTagAt(int Index) {
  FTags->ToggleTagAt(Index);
}

// The dialog is made on first use and shared afterwards, so two jobs cannot use it at the same
// time. The call prepares it but leaves it hidden.
void TMainFrame::InitProgressDialog(const QString &Caption, const QString &Label) {
  if (!ProgressDialog) {
    ProgressDialog = new QProgressDialog(this);
    ProgressDialog->setObjectName(QStringLiteral("ProgressDialog"));
    // With both off, reaching 100 neither hides nor resets the dialog, so a job of several passes
    // can run the bar again; the caller has to hide it.
    ProgressDialog->setAutoClose(false);
    ProgressDialog->setAutoReset(false);
    // Shown by the callers that want it, never by itself (as while the frame is not shown yet).
    ProgressDialog->setMinimumDuration(std::numeric_limits<int>::max());
    ProgressDialog->setMinimumWidth(360);
    // Cancel is reported through the dynamic property "Tag": 1 once the user has pressed it. A
    // running job has to look at the property itself, as nothing here stops it.
    connect(ProgressDialog, &QProgressDialog::canceled, ProgressDialog, [this] { ProgressDialog->setProperty("Tag", 1); });
    ProgressDialog->hide();
  }
  ProgressDialog->setCancelButtonText(QStringLiteral("Cancel"));
  ProgressDialog->setWindowTitle(Caption);
  ProgressDialog->setLabelText(Label);
  ProgressDialog->setRange(0, 100);
  ProgressDialog->setValue(0);
  // Cleared on every call, so that a cancelled earlier job does not end the next one at its start.
  ProgressDialog->setProperty("Tag", 0);
}

// Shows Form modally and returns its result. A null pointer or a widget that is no QDialog is not
// shown and gives mrCancel, as does a dialog that throws.
int TMainFrame::ShowModalForm(QWidget *Form) {
  int Result = mrCancel;
  FModalShown = true;
  try {
    if (auto *Dialog = qobject_cast<QDialog *>(Form))
      Result = ShowModal(Dialog);
  } catch (...) {
  }
  // Reached after an exception as well, since the block above swallows it; otherwise the frame
  // would go on reporting a modal window.
  FModalShown = false;
  return Result;
}

void TMainFrame::SetMessageButtons(int Width) {
  Messager->ButtonWidth = Width;
  if (FOwner->StandardMsgs) {
    // The position in this array decides the text: mbOK takes S01, mbCancel S02 and so on to
    // mbNoToAll with S06. Reordering the array would mix up the captions.
    const TMsgDlgBtn Buttons[] = {mbOK, mbCancel, mbYes, mbNo, mbYesToAll, mbNoToAll};
    for (int I = 0; I < 6; ++I)
      Messager->SetButtonCaption(
          Buttons[I], FOwner->StandardMsgs->property(QStringLiteral("S%1").arg(I + 1, 2, 10, QLatin1Char('0'))
                                                         .toLatin1()
                                                         .constData())
                          .value<AnsiString>());
  }
}

// Brings the frame from "built" to "usable" once the settings are loaded. Stored values outside
// their range are replaced in the settings themselves, so later code can rely on them, and
// FInitialized is set only when every step has gone through.
void TMainFrame::Initialize() {
  // Before any thumbnail worker starts: they only read whether it is ready.
  RegisterRawPlugin();
  try {
    TProgramSettings &S = Settings();
    FTags->SetTaggedCount(0);
    FList->ResetListState();
    const int Style = S.BrowserType;
    // BrowserType 0 is the list and 1 the details; any other value, out of range included, gives
    // the thumbnails.
    ListView->SetViewStyle(Style == 0 ? vsList : (Style == 1 ? vsReport : vsIcon));
    FList->CheckViewButtons();
    FList->BuildExtensionFilter();
    // With the cache on, the database's size index governs; else the setting's.
    FThumbLink->InitThumbDatabase();
    Rooms().Nav().ClearOpenFolder();
    FThumbLink->SetThumbThreadDone(true);
    S.UseCacheForNextImage = true; // every system here is of the class that preloads
    LoadCursors();
    Img.SetCursorNumber(0);
    FRooms.Editing().ResetIOParams();
    Img.Proc()->SetUndoLimit(10);
    Img.Proc()->SetAutoUndo(true);
    // The zoom is stored in tenths, so 15 means 1.5 times. A value not in this list becomes 20,
    // that is 2 times.
    static const int Zooms[] = {10, 15, 20, 25, 30};
    if (std::find(std::begin(Zooms), std::end(Zooms), S.MagnifierZoom) == std::end(Zooms))
      S.MagnifierZoom = 20;
    Rooms().ViewInput().SetMagnifierFactor(S.MagnifierZoom / 10.0);
    // 0 is a permitted size like the others and is passed on; a size not in the list becomes 500.
    static const int Sizes[] = {0, 100, 150, 200, 300, 400, 500, 550, 600, 650};
    if (std::find(std::begin(Sizes), std::end(Sizes), S.MagnifierSize) == std::end(Sizes))
      S.MagnifierSize = 500;
    Rooms().ViewInput().SetMagnifierSize(S.MagnifierSize);
    if (S.ScreenCaptureDestionation < 0 || S.ScreenCaptureDestionation > 2)
      S.ScreenCaptureDestionation = 0;
    {
      // Signals are blocked while the stored choice is put back, so that it does not look like a
      // change of the box. A value outside 0 to 2 selects entry 2.
      const QSignalBlocker Block(BrowserContentList);
      BrowserContentList->setCurrentIndex(S.BrowserContent >= 0 && S.BrowserContent <= 2 ? S.BrowserContent : 2);
    }
    ApplyFloatingHints(FRooms);
    // The tag marks live in the thumbnail cache's tables, so without the database tagging is
    // switched off in the settings. This has to come after InitThumbDatabase, which settles
    // whether there is one, and before ApplyTaggingLayout below.
    if (!FThumbLink->ThumbDBEnabled())
      S.EnableImageTagging = false;
    FTags->ApplyTaggingLayout();
    // Sort orders run from 0 to 9. The check comes before the value is used to select an entry of
    // the sort box.
    if (S.LastSortOrder < 0 || S.LastSortOrder > 9)
      S.LastSortOrder = 0;
    FList->SelectSortComboItem(S.LastSortOrder);
    if (S.PanSelect < 0 || S.PanSelect > 3)
      S.PanSelect = 0;
    // Mode 0 needs no call here; modes 1 to 3 are switched on explicitly.
    if (S.PanSelect > 0)
      FRooms.Editing().SetPanSelectMode(S.PanSelect);
    DirTree->SetShowHidden(S.ShowHiddenFiles);
    ApplyBrowserColors();
    // When the program was started with a file, the preview opens on the second monitor only if
    // LaunchMode is 0; without a file argument the wish alone decides.
    if (Rooms().Full().SecondMonitorPreviewWanted() && (S.LaunchMode == 0 || !FOwner->FHasFileArgument))
      Rooms().Full().SetPreviewOnSecondMonitor(true);
    FInitialized = true;
  } catch (...) {
  }
}

// Applies the stored panel sizes, limited to what the present window can hold, since the sizes may
// come from a larger window or screen.
void TMainFrame::RestorePanelSizes() {
  try {
    TProgramSettings &S = Settings();
    // The switch's Tag is 1 for as long as the sizes are being restored. Both ways out, the normal
    // one and the exception, set it back to 0.
    PreviewSwitch->Tag = 1;
    // Leaves the list room for one thumbnail and 50 pixels more. In a window 1000 wide with
    // thumbnails of 150, a stored width of 900 is cut to 800; a stored 0 becomes 1.
    const int Left = std::min(FOwner->width() - FList->GetThumbnailWidth() - 50, std::max(S.LeftPanelW, 1));
    // Before its first layout the splitter can be narrower than the window, so the larger of the
    // two widths is shared out.
    const int Total = std::max(VSpliter->width(), FOwner->width());
    VSpliter->setSizes({Left, std::max(Total - Left, 1)});
    const int Height = std::max(HSpliter->height(), FOwner->height() - 60);
    if (S.PreviewMinimized) {
      // Rolled false stands for the minimised preview and true for the open one, which is how
      // SaveFrameSettings reads it too.
      PreviewSwitch->SetRolled(false);
      // The handle goes along with the panel, so that a minimised preview cannot be dragged open
      // past the switch.
      HSpliter->handle(1)->hide();
      HSpliter->setSizes({Height, PreviewSwitch->sizeHint().height()});
      ImageMainPanel1->hide();
    } else {
      // Keeps 150 pixels of the window for the list: in a window 800 high a stored height of 700
      // becomes 650. The lower bound of 5 keeps the panel from vanishing without being minimised.
      const int Preview = std::min(FOwner->height() - 150, std::max(S.ImageMainPanelH, 5));
      PreviewSwitch->SetRolled(true);
      HSpliter->setSizes({std::max(Height - Preview, 1), Preview});
    }
    PreviewSwitch->Tag = 0;
  } catch (...) {
    PreviewSwitch->Tag = 0;
  }
}

void TMainFrame::LoadToolbarIcons(bool Repaint) {
  const QString File = DataFolder() + QStringLiteral("TWPXIcons.png");
  QImage Strip;
  if (!QFile::exists(File) || !Strip.load(File))
    return; // the buttons keep their texts
  FIconStrip = Strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Cells stand one pixel apart, so the step is Size + 1. Big icon 3 starts at x = 21 * 3 + 6 = 69
  // in the row at y 9; small icon 3 starts at 17 * 3 + 6 = 57 in the row at y 38.
  auto Cell = [this](int X0, int Y, int Size, int Index) {
    return QPixmap::fromImage(FIconStrip.copy((Size + 1) * Index + X0, Y, Size, Size));
  };
  auto SetGlyph = [&](QToolButton *B, int Index) {
    if (B)
      B->setIcon(QIcon(Cell(6, 9, 20, Index)));
  };
  // For buttons with a drawn disabled state: without the second picture Qt would derive a greyed
  // one from the first. Both cells come from the same row of the strip.
  auto SetGlyphPair = [&](QToolButton *B, int X0, int Y, int Size, int Normal, int Disabled) {
    if (!B)
      return;
    QIcon Icon;
    Icon.addPixmap(Cell(X0, Y, Size, Normal), QIcon::Normal);
    Icon.addPixmap(Cell(X0, Y, Size, Disabled), QIcon::Disabled);
    B->setIcon(Icon);
  };
  // The numbers are positions in the strip, not an order of the buttons; a new button needs a cell
  // in the picture first. Cells 21 to 23 hold the disabled pictures used below.
  const std::pair<QToolButton *, int> Big[] = {
      {BntDownload, 0}, {BntOpen, 1},      {BntPlayPrev, 3},     {BntPlayNext, 4}, {BntResize, 7},
      {BntCrop, 8},     {BntTextBoard, 9}, {Bnt_90, 10},         {Bnt90, 11},      {BntCompareImage, 12},
      {BntSlideShow, 13}, {BntScreen, 14}, {BntEmail, 15},       {BntImagePrint, 16}, {BntSettings, 17},
      {BntFullScreen2, 19}, {BntImageExit, 20}, {BntTree, 18}};
  for (const auto &[B, I] : Big)
    SetGlyph(B, I);
  SetGlyphPair(BntSaveAs, 6, 9, 20, 2, 21);
  SetGlyphPair(BntZoomIn, 6, 9, 20, 5, 22);
  SetGlyphPair(BntZoomOut, 6, 9, 20, 6, 23);
  SetGlyphPair(BntFolderPrev, 6, 38, 16, 0, 1);
  SetGlyphPair(BntFolderNext, 6, 38, 16, 2, 3);
  const std::pair<QToolButton *, int> Small[] = {
      {ParentButton2, 4}, {BntRefreshFolder, 5}, {BntFavorite, 6}, {NewFolderButton, 7},
      {BntCopyTo, 8},     {BntMoveTo, 9},        {BntDelete, 10},  {TumbnailsButton, 11},
      {DetailsButton, 12}, {IconListButton, 13}, {BntClearHistory, 14}};
  for (const auto &[B, I] : Small)
    if (B)
      B->setIcon(QIcon(Cell(6, 38, 16, I)));
  // Covers every tool button below the frame, not just those named above. A button left without an
  // icon keeps its text, so it does not turn blank.
  for (QToolButton *B : findChildren<QToolButton *>())
    if (!B->icon().isNull())
      B->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The constructor passes false, since nothing is on screen yet.
  if (Repaint) {
    ImageControlPanel->update();
    ShellControl->update();
  }
}

// May run before the settings are loaded, in which case it does nothing; Initialize calls it
// again.
void TMainFrame::ApplyBrowserColors() {
  if (!FOwner->ProgramSettings())
    return;
  const TProgramSettings &S = Settings();
  // A view's own style sheet, since the skin's sheet re-polishes the views and drops their
  // palettes: every view of the list (and the tree) shows the colours of its setting.
  const auto Colors = [](QAbstractItemView *V, TColor Back, TColor Text) {
    // Naming the two view classes keeps the colours from spreading to other child widgets, such as
    // the header and the scroll bars. The call replaces the view's whole sheet, so any further
    // rule for these views has to be added here.
    V->setStyleSheet(QStringLiteral("QListView, QTreeView { background-color: %1; color: %2; }")
                         .arg(ToQColor(Back).name(), ToQColor(Text).name()));
  };
  Colors(DirTree, S.FolderTreeBKColor, S.FolderTreeTextColor);
  DirTree->setMouseTracking(S.HotTrack);
  Colors(ListView->IconView(), S.BrowserBKColor, S.BrowserTextColor);
  Colors(ListView->ReportView(), S.BrowserBKColor, S.BrowserTextColor);
  for (QLabel *L : {NoItemsMessage, RetrieveingInfoMessage})
    L->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid palette(mid); "
                                    "padding: 6px; }")
                         .arg(ToQColor(S.BrowserBKColor).name(), ToQColor(S.BrowserTextColor).name()));
  QPalette ImagePal = ImagePanel->palette();
  ImagePal.setColor(QPalette::Window, ToQColor(S.NormalBKColor));
  ImagePanel->setPalette(ImagePal);
  // The delegate works from the settings it was given, so it needs them anew after a change,
  // before the repaint.
  ListView->ThumbDelegate()->SetSettings(FList->CellSettings());
  if (isVisible())
    ListView->Repaint();
}

// Meant for the end of a session: besides storing the sizes it calls ReleaseResources, which
// closes the cache and empties the list. The values are put into the settings object; apart from
// the history, no file is written here.
void TMainFrame::SaveFrameSettings() {
  try {
    TProgramSettings &S = Settings();
    ReleaseResources();
    S.ThumbnailSize = FList->GetThumbnailSizeIndex(); // 0 .. 4, index 0 included
    S.MagnifierSize = Rooms().ViewInput().MagnifierSizePx();
    // Stored in tenths, as Initialize reads it: a factor of 1.5 becomes 15. Rounding instead of
    // truncating keeps a factor a hair below its step from falling to the next lower number, which
    // Initialize would replace by 20.
    S.MagnifierZoom = static_cast<int>(std::lround(Rooms().ViewInput().MagnifierFactor() * 10));
    S.ImageViewerPath = DirTree->SelectedFolder();
    // A browser never shown (a full-screen start) has no sizes of its own: the stored stay.
    if (FBrowserLaidOut && BntTree->isChecked()) {
      S.LeftPanelW = LeftPanel->width();
      if (PreviewSwitch->Rolled())
        S.ImageMainPanelH = ImageMainPanel->height();
    } else if (FBrowserLaidOut) {
      // With the tree hidden the panels no longer have their normal sizes, so the widths
      // remembered before it was hidden are stored, provided they still fit in the frame.
      // Otherwise the stored value stays.
      if (FSavedLeftPanelWidth > 0 && FSavedLeftPanelWidth < width())
        S.LeftPanelW = FSavedLeftPanelWidth;
      if (PreviewSwitch->Rolled() && FSavedPreviewHeight > 0 && FSavedPreviewHeight < ImageMainPanel->height() - 10)
        S.ImageMainPanelH = FSavedPreviewHeight;
    }
    // The 50 newest history entries, one folder a line; a failed write is ignored.
    while (HistroyList->count() > 50)
      HistroyList->removeItem(50);
    HistroyList->SaveItemsToFile(FOwner->ConfigFolder() + QStringLiteral("HisFolderList.db"), 50);
  } catch (...) {
  }
}

// The thread is waited for before the cache is closed and the records are cleared, so nothing is
// taken from under it. Each risky step has its own try block, so one failure does not keep the
// later ones from running.
void TMainFrame::ReleaseResources() {
  try {
    FThumbLink->WaitForThumbThread();
  } catch (...) {
  }
  try {
    FThumbLink->FlushAndClose();
  } catch (...) {
  }
  try {
    ListView->Model()->Clear();
  } catch (...) {
  }
  try {
    // The properties window's place, also when it is hidden.
    if (QWidget *Window = Rooms().Info().PropertiesWindow()) {
      // Written into the settings object here, so the call must come before the settings are saved
      // to disk.
      Settings().ProWX = Window->x();
      Settings().ProWY = Window->y();
    }
  } catch (...) {
  }
  try {
    Rooms().Nav().StopFolderMonitor();
  } catch (...) {
  }
  // Also called by the destructor, so it has to stand being called twice.
  Rooms().Info().DeleteTempKmlFiles();
  FList->DropPlaceholderBitmaps();
}

void TMainFrame::Context_AddRemoveProgramsClick() {
  if (FOwner)
    FOwner->ShowSettingsWindow(TSettingsWindow::pgPrograms);
}

void TMainFrame::PopupMenu(QMenu *Menu, const QPoint &Global) {
  if (!Menu)
    return;
  // When PopupMenuRunner is set, it takes the place of the menu's own display. Otherwise popup is
  // used, which returns at once while the menu is still open, so the caller must not expect a
  // choice to have been made.
  if (PopupMenuRunner)
    PopupMenuRunner(Menu, Global);
  else
    Menu->popup(Global);
}

void TMainFrame::PopupMenuToViewerClick(QObject *Item) {
  // The menu items count from 1 and the setting from 0: Tags 1 to 3 become 0 to 2, the range
  // Initialize accepts.
  if (Item && FOwner->ProgramSettings())
    FOwner->ProgramSettings()->ScreenCaptureDestionation = Item->property("Tag").toInt() - 1;
}

double TMainFrame::GPSTextToDegrees(const QString &Text, const QString &Hemisphere) {
  return exiftexts::GpsTextToDegrees(Text, Hemisphere);
}

// Builds the menus the frame owns. The object names are set as well as the captions, so that items
// can be found by name whatever their text is.
void TMainFrame::BuildMenus() {
  EditWith1 = new QMenu(QStringLiteral("Edit with External Program"), this);
  EditWith1->setObjectName(QStringLiteral("EditWith1"));
  // The menu and the action that represents it in a parent menu are two objects; both get the
  // name, so a search for either type finds it.
  EditWith1->menuAction()->setObjectName(QStringLiteral("EditWith1"));
  EditWith1->addSeparator()->setObjectName(QStringLiteral("N2"));
  QAction *AddRemove = EditWith1->addAction(QStringLiteral("Add/Remove Programs"));
  AddRemove->setObjectName(QStringLiteral("AddRemovePrograms1"));
  connect(AddRemove, &QAction::triggered, this, [this] { Context_AddRemoveProgramsClick(); });
  // Runs on every opening, so the window can bring the program entries up to date just before they
  // are seen.
  connect(EditWith1, &QMenu::aboutToShow, this, [this] { FOwner->EditWith1Click(EditWith1); });

  FavoritePopupMenu = new QMenu(this);
  FavoritePopupMenu->setObjectName(QStringLiteral("FavoritePopupMenu"));
  QAction *Add = FavoritePopupMenu->addAction(QStringLiteral("Add Folder to Favorites"));
  Add->setObjectName(QStringLiteral("AddtoFavorites1"));
  // The main window's handlers take a sender; nullptr tells them that the call comes from no
  // control of their own.
  connect(Add, &QAction::triggered, this, [this] { FOwner->AddCurrentFoldert1Click(nullptr); });
  QAction *Organize = FavoritePopupMenu->addAction(QStringLiteral("Organize Favorites"));
  Organize->setObjectName(QStringLiteral("OrganizeFavorites1"));
  connect(Organize, &QAction::triggered, this, [this] { FOwner->OrganizeFavorites1Click(nullptr); });
  FavoritePopupMenu->addSeparator()->setObjectName(QStringLiteral("N1"));
  BntFavorite->setMenu(FavoritePopupMenu);
  // InstantPopup opens the menu on a plain click, so the button needs no click handler of its own.
  BntFavorite->setPopupMode(QToolButton::InstantPopup);

  Context_OpeninWindowsExplorer = new QAction(QStringLiteral("Open Containing Folder"), this);
  Context_OpeninWindowsExplorer->setObjectName(QStringLiteral("Context_OpeninWindowsExplorer"));
  connect(Context_OpeninWindowsExplorer, &QAction::triggered, this,
          [this] { FRooms.Files().Folder_ExplorerClick(Context_OpeninWindowsExplorer); });

  // Empty icons fill the places below FolderIconIndex, so that the folder icon lands exactly at
  // that index. This relies on the list being empty beforehand, so the method may run only once.
  for (int I = 0; I < FolderIconIndex; ++I)
    MenuImageList.append(QIcon());
  MenuImageList.append(QFileIconProvider().icon(QFileIconProvider::Folder));
}

// Milliseconds of the steady clock: it does not jump when the system time is changed, but its zero
// point is arbitrary, so only differences between two calls have a meaning.
int64_t TFrameForm::TickCount() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The list that commands should act on. While IsFullScreen() holds, FullScreenWindow() has to be
// there, as it is used unchecked; its strip may still be null, and then the browser's list is
// returned.
TFileListView *TMainFrame::GetActiveListView() const {
  // In full screen the window's strip, once it has one.
  if (IsFullScreen())
    if (TFullScreenStrip *Strip = FRooms.Full().FullScreenWindow()->ListView)
      return Strip;
  return ListView;
}

void TMainFrame::BntDownloadClick() {
  FRooms.Tools().OpenPhotoDownload(QString());
}

void TMainFrame::ApplyShowFileNames() {
  // The setting says "show" and the list is told "hide", hence the negation. The cells are set up
  // afterwards, so that they follow the new state.
  FRooms.List().SetHideFileNames(!Settings().ShowFileName);
  FRooms.List().SetupThumbnailCells(ListView);
}

// Passes the setting to the delegates of both lists. The full-screen window and its strip may not
// exist, so both are tested; the browser's list has to be there.
void ApplyFloatingHints(const TFrameRooms &R) {
  const bool On = R.App().Settings().ShowFloatingHintBox;
  R.W().ListView->ThumbDelegate()->ShowTips = On;
  if (R.Full().FullScreenWindow() && R.Full().FullScreenWindow()->ListView)
    R.Full().FullScreenWindow()->ListView->ThumbDelegate()->ShowTips = On;
}

void TMainFrame::LoadCursors() {
  // The view knows the hands, the cross, the magnifier (1226) and the zoom cursor (1228); the
  // frame's own are drawn in data/cursors, the hourglass is the desktop's.
  const QString Folder = DataFolder() + QStringLiteral("cursors/");
  // HotX and HotY are the pixel of the drawing that points, counted from its top left corner.
  // Fallback is the desktop's cursor used when the drawing cannot be loaded, so every number ends
  // up registered.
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
  // Number 1227 borrows the drawing of 1226 and has its hot spot at 12, 12.
  const QPixmap Lens(Folder + QStringLiteral("1226.png"));
  TImgView::RegisterCursor(1227, Lens.isNull() ? QCursor(Qt::CrossCursor) : QCursor(Lens, 12, 12));
  TImgView::RegisterCursor(1230, QCursor(Qt::WaitCursor));
}

void TMainFrame::StepSlider(QAbstractSlider *Slider, int Step, bool &Handled) {
  // setValue limits the result to the slider's range, so a step past the end stops there.
  Slider->setValue(Slider->value() + Step);
  // Set even when the slider did not move, so that the same input is not used for something else
  // once the end is reached.
  Handled = true;
}

// From here to RawDeveloperSetup the frame just passes calls to FView, which holds the state of
// the shown image. New behaviour belongs there; code added in one of these forwards would be
// missed by callers that use the viewer directly.
QString TMainFrame::GetCurrentFile() const {
  return FView->GetCurrentFile();
}

QString TMainFrame::GetPreloadedFile() const {
  return FView->GetPreloadedFile();
}

int TMainFrame::GetInfoFileType() const {
  return FView->GetInfoFileType();
}

int TMainFrame::GetCurrentIndex() const {
  return FView->GetCurrentIndex();
}

int TMainFrame::GetReducedFromWidth() const {
  return FView->GetReducedFromWidth();
}

int TMainFrame::GetReducedFromHeight() const {
  return FView->GetReducedFromHeight();
}

QSize TMainFrame::MonitorSize() const {
  return FView->MonitorSize();
}

void TMainFrame::ShowImageFile(const QString &FileName, int64_t FileSize, int Width, int Height, TDateTime FileTime,
                               int KnownType, bool Force, const QString &NextFile, int NextWidth, int NextHeight,
                               bool ApplyOpenZoom, bool LockView, bool DecodeWhenMinimised, bool ForViewer) {
  FView->ShowImageFile(FileName, FileSize, Width, Height, FileTime, KnownType, Force, NextFile, NextWidth, NextHeight,
                       ApplyOpenZoom, LockView, DecodeWhenMinimised, ForViewer);
}

void TMainFrame::ShowNextImage(bool Wrap) {
  FView->ShowNextImage(Wrap);
}

void TMainFrame::ShowPreviousImage(bool Wrap) {
  FView->ShowPreviousImage(Wrap);
}

void TMainFrame::ClearNextImageCache() {
  FView->ClearNextImageCache();
}

bool TMainFrame::PrepareNewImage(int Width, int Height, uint32_t Color) {
  return FView->PrepareNewImage(Width, Height, Color);
}

void TMainFrame::UpdateImageCaption() {
  FView->UpdateImageCaption();
}

void TMainFrame::ReloadGifPicture() {
  FView->ReloadGifPicture();
}

void TMainFrame::ZoomBestFit(bool Set) {
  FView->ZoomBestFit(Set);
}

void TMainFrame::ZoomToOriginalSize(bool Corner) {
  FView->ZoomToOriginalSize(Corner);
}

void TMainFrame::FlushDelayedImageUpdates(bool RestoreCursor) {
  FView->FlushDelayedImageUpdates(RestoreCursor);
}

void TMainFrame::PauseDelayedImageUpdates(bool Pause, int Delay) {
  FView->PauseDelayedImageUpdates(Pause, Delay);
}

void TMainFrame::CompleteFullQualityLoad(bool ShowHourglass) {
  FView->CompleteFullQualityLoad(ShowHourglass);
}

void TMainFrame::LoadFileIntoView(const QString &FileName, TImgView *View, int Page) {
  FView->LoadFileIntoView(FileName, View, Page);
}

void TMainFrame::LoadFileIntoViewFitted(const QString &FileName, TImgView *View, int MaxWidth, int MaxHeight) {
  FView->LoadFileIntoViewFitted(FileName, View, MaxWidth, MaxHeight);
}

void TMainFrame::FillEffectPreviews(TImgView *Before, TImgView *After) {
  FView->FillEffectPreviews(Before, After);
}

double TMainFrame::GetOpenZoom(TImgView *View) const {
  return FView->GetOpenZoom(View);
}

double TMainFrame::GetPreviewFitZoom(TImgView *View) const {
  return FView->GetPreviewFitZoom(View);
}

// Initialize calls this before any thumbnail thread starts, and that order must stay if the call
// is moved.
bool TMainFrame::RegisterRawPlugin() {
  return FView->RegisterRawPlugin();
}

TRawDeveloper TMainFrame::RawDeveloperSetup() {
  return FView->RawDeveloperSetup();
}

// Connects the controls to the rooms that handle them. The rooms are looked up through FRooms when
// a signal arrives, not when it is connected, but the controls and timers themselves must exist by
// now.
void TMainFrame::BindHandlers() {
  // The tool bar's commands on the selection and the list follow them.
  connect(ListView, &TFileListView::SelectionChanged, this, [this] { UpdateImageControlsEnabled(); });
  const auto Update = [this] { UpdateImageControlsEnabled(); };
  // Filling, clearing or shortening the list can change what the commands may do without any
  // change of the selection, so the model's own signals are followed as well.
  connect(ListView->Model(), &QAbstractItemModel::modelReset, this, Update);
  connect(ListView->Model(), &QAbstractItemModel::rowsInserted, this, Update);
  connect(ListView->Model(), &QAbstractItemModel::rowsRemoved, this, Update);
  connect(DirTree, &TShellFolderTree::SelectionChanged, this, [this] { FRooms.Nav().DirTreeChange(); });
  connect(DirTree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &P) { FRooms.Nav().TreePopupMenuPopup(P); });
  // The result goes back to the tree as the answer to the edit, so DirTreeEdited must carry out or
  // refuse the renaming before it returns.
  DirTree->OnRename = [this](QTreeWidgetItem *Node, const QString &Text) {
    return FRooms.Nav().DirTreeEdited(Node, Text);
  };
  FolderChangedTimer->OnTimer = [this](QObject *) { FRooms.Nav().FolderChangedTimerTimer(); };
  DirTreeSynchronizeTimer->OnTimer = [this](QObject *) { FRooms.Nav().DirTreeSynchronizeTimerTimer(); };
  ListViewFocusTimer->OnTimer = [this](QObject *) { FRooms.Nav().ListViewFocusTimerTimer(); };
  SmartRefreshTimer->OnTimer = [this](QObject *) { FRooms.List().SmartRefreshTimerTimer(); };
  GoFullScreenTimer->OnTimer = [this](QObject *) { FRooms.Editing().GoFullScreenTimerTimer(); };

  connect(ListView, &TFileListView::HeaderClicked, this,
          [this](int Column) { FRooms.List().ListViewColumnClick(Column); });
  connect(ListView, &TFileListView::CurrentRowChanged, this, [this] { FRooms.View().ListViewChange(); });
  connect(ListView, &TFileListView::RowDoubleClicked, this, [this](int) { FRooms.ListInput().ListViewDblClick(ListView); });
  connect(ListView, &TFileListView::Resized, this, [this] { FRooms.List().ShellPanelResize(); });
  // activated is sent for a choice by the user, not for one made by code, so selecting the stored
  // sort order in Initialize does not start a sort. The same holds for the content box below.
  connect(SortByList, &QComboBox::activated, this, [this] { FRooms.List().SortByListClick(); });
  connect(BrowserContentList, &QComboBox::activated, this, [this] { FRooms.Nav().BrowserContentListClick(); });

  connect(ParentButton2, &QToolButton::clicked, this, [this] { FRooms.Nav().ParentButton2Click(); });
  connect(BntRefreshFolder, &QToolButton::clicked, this, [this] { FRooms.Nav().BntRefreshFolderClick(); });
  connect(NewFolderButton, &QToolButton::clicked, this, [this] { FRooms.Nav().NewFolderButtonClick(); });
  connect(TumbnailsButton, &QToolButton::clicked, this, [this] { FRooms.List().TumbnailsButtonClick(); });
  connect(DetailsButton, &QToolButton::clicked, this, [this] { FRooms.List().DetailsButtonClick(); });
  connect(IconListButton, &QToolButton::clicked, this, [this] { FRooms.List().IconListButtonClick(); });
  connect(BntDeleteCS, &QToolButton::clicked, this, [this] { FRooms.Order().BntDeleteCSClick(); });
  connect(BntTag, &QToolButton::clicked, this, [this] { FRooms.Tags().BntTagClick(BntTag); });
  connect(BntTree, &QToolButton::clicked, this, [this] {
    // A checkable button has already switched when clicked arrives. Switching it back lets
    // BntTreeClick see the state from before the click: a checked button arrives unchecked, is
    // checked again here, and the handler then sets what is right.
    BntTree->setChecked(!BntTree->isChecked()); // the handler decides the state
    BntTreeClick(BntTree);
  });
  PreviewSwitch->OnChangeRollState = [this] { PreviewSwitchChangeRollState(); };
  // Last, after the connections: the view buttons are set to the list's style, and the input room
  // then adds its own bindings.
  FRooms.List().CheckViewButtons();
  FRooms.ListInput().BindListInput();
}

// ---- What the other windows ask of the browser's list (BrowserFolder.h).

QStringList TMainFrame::GetExtensionFilter() const {
  // This and the methods below answer from FList, so the other windows need to know the frame only
  // and not its rooms.
  return FList->GetExtensionFilter();
}

int TMainFrame::GetFolderCount() const {
  return FList->GetFolderCount();
}

int TMainFrame::GetFileCount() const {
  return FList->GetFileCount();
}

void TMainFrame::RefreshCurrentFolder(bool RefreshTree) {
  FList->RefreshCurrentFolder(RefreshTree);
}

void TMainFrame::MarkQuietRescan() {
  FList->MarkQuietRescan();
}
