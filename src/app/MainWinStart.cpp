// The deferred start: the main frame is built 10 ms after the window's first activation, then
// the command-line file or the start folder is opened.

#include "MainWin.h"
#include "browser/MainFrame.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include "browser/FolderList.h"
#include "browser/PreviewSwitch.h"
#include "controls/ShellFolderTree.h"
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/HandOver.h"
#include "settings/ProgramSettings.h"
#include "browser/FolderListComboBox.h"
#include "browser/FileCommands.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "viewer/Viewer.h"
#include "browser/FolderNav.h"
#include "browser/ThumbCacheLink.h"
#include "platform/WindowUtils.h"
#include "platform/base/Timer.h"
#include "tools/email/EmailNames.h"
#include "viewer/FullScreenRoom.h"

namespace {

// Compared with the version kept in the settings. Changing this text makes the next start set
// RunCounts to 0 and turn ShowDonateDialog on again.
const char ProductVersion[] = "4.1 Beta";

// repaint() draws at once. The deferred start keeps the GUI thread busy, so a queued update would
// only appear after the work the bar is meant to show.
void ShowGauge(QProgressBar *Gauge, int Value) {
  Gauge->setValue(Value);
  Gauge->show();
  Gauge->repaint();
}

} // namespace

void TMainWin::FormActivate() {
  if (!FFirstActivation)
    return;
  // Cleared before the other checks, so later activations stop at the first test whatever this one
  // decides.
  FFirstActivation = false;
  if (FHasFileArgument && FProgramSettings && FProgramSettings->LaunchMode == 1)
    return; // the creation handler already ran the deferred start
  // LoadingTimerTimer sets Tag to 1 when it begins its work, so a start already under way is not
  // armed a second time.
  if (LoadingTimer->Tag() != 0)
    return;
  LoadingTimer->SetInterval(10);
  LoadingTimer->SetEnabled(true);
}

void TMainWin::LoadingTimerTimer(QObject *) {
  if (FOSClass == 7)
    setWindowOpacity(1.0);
  // The timer is stopped before anything else, otherwise it would keep firing during and after the
  // start.
  LoadingTimer->SetInterval(0);
  LoadingTimer->SetEnabled(false);
  if (LoadingTimer->Tag() == 1 || !FProgramSettings)
    return;
  // Set before the work begins, so a nested call returns at the test above. A call without
  // settings returns earlier and leaves Tag alone, so a later call can still do the start.
  LoadingTimer->SetTag(1);
  FSystemLangID = 0; // the status text's character set needs no language here
  try {
    TProgramSettings &S = *FProgramSettings;
    FReady = true;
    const bool QuickLaunch = FHasFileArgument && S.LaunchMode == 1;
    if (!QuickLaunch)
      update();
    // The date and time formats are the program's fixed ones (DateTime.h).
    if (FMainFrame)
      return;
    // In a narrow window the bar is cut to leave 40 pixels on each side: a width of 400 gives a
    // bar of 320.
    if (width() < 480)
      TabSheetLoading->setFixedWidth(width() - 80);
    TabSheetLoading->move((MainPanel->width() - TabSheetLoading->width()) / 2,
                          (MainPanel->height() - TabSheetLoading->height()) / 2);
    ShowGauge(TabSheetLoading, 40);

    FMainFrame = new TMainFrame(this);
    FFrameShell = FMainFrame;
    ApplyLanguage(FMainFrame); // the frame's own texts, keyed by its name
    RebuildFavoritesMenus();
    // Asked before Initialize() and used after it, so the answer describes the disk as it was
    // before the frame set itself up.
    const bool DBExisted = FileExistsNotDir(FMainFrame->Rooms().ThumbLink().GetThumbDBFileName());
    FMainFrame->chkSmooth->setChecked(S.SmoothView2);
    FMainFrame->Initialize();
    FMainFrame->RestorePanelSizes();
    // A missing thumbnail database counts as a first run, just as a changed version does below.
    if (!DBExisted) {
      S.RunCounts = 0;
      S.ShowDonateDialog = true;
    }
    if (!(S.ProductVersion == ProductVersion)) {
      S.RunCounts = 0;
      S.ShowDonateDialog = true;
      S.ProductVersion = ProductVersion;
    }
    ShowGauge(TabSheetLoading, 80);
    ShowGauge(TabSheetLoading, 95);
    TabSheetLoading->hide();

    SetWindowRedraw(MainPanel, true);
    MainPanel->layout()->addWidget(FMainFrame);
    FMainFrame->show();
    FMainFrame->FPlaced = true;
    ZoomIn1->setShortcut(QKeySequence(QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus)));
    ZoomOut1->setShortcut(QKeySequence(QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus)));
    FMainFrame->Rooms().List().SetupThumbnailCells(FMainFrame->ListView);
    SetWindowRedraw(MainPanel, false);

    // Must come before RunStartFolder(), which may take its folder from the first history item.
    if (!(FHasFileArgument && S.LaunchMode == 2))
      FMainFrame->HistroyList->LoadItemsFromFile(FConfigFolder + QStringLiteral("HisFolderList.db"));
    FMainFrame->Rooms().Files().RegisterDropTarget();
    // Attachments a mail program was handed last time have been read by now.
    EmptyEmailFolder(FConfigFolder + QStringLiteral("Email/"));
    if (FHasFileArgument)
      RunStartFile();
    else
      RunStartFolder();
  } catch (...) {
  }
  // What the start-up could not say yet (a missing language file, a damaged skin).
  ShowPendingMessages();
}

void TMainWin::RunStartFile() {
  TMainFrame *Fr = FMainFrame;
  // With exactly two entries the second is the path, otherwise the first. value(0) gives an empty
  // string when the list is empty.
  const QString P = FArgs.size() == 2 ? FArgs[1] : FArgs.value(0);
  const QString F = ExpandStartArgument(P, CurrentFolder());
  switch (FProgramSettings->LaunchMode) {
  case 1:
    Fr->Img.LockUpdate();
    Fr->Rooms().Full().OpenStartFileFullScreen(F);
    Fr->Img.UnlockUpdate();
    return;
  case 2:
    Fr->Rooms().Full().OpenStartFileWindowed(F);
    Fr->FOpenedFromBrowser = false;
    Fr->Rooms().Nav().MarkTreeReady();
    return;
  default: break;
  }
  // Any other launch mode shows the file inside the browser, with its folder opened around it. If
  // that folder does not exist, only MarkTreeReady() is left to do.
  const QString Folder = AddTrailingBackslash(QFileInfo(F).path());
  Fr->update();
  if (FolderExistsQuiet(Folder)) {
    Fr->Rooms().List().SetFocusFileAfterFill(F);
    if (Fr->PreviewIsMinimized())
      Fr->PreviewSwitch->SetRolled(true);
    Fr->ShowImageFile(F, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, false);
    Fr->ShowImageFile(F, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, false, true);
    // Not yet matched to a list item while its folder opens.
    Fr->Rooms().View().SetStartFileUnmatched(true);
    // When the folder is already the current one, the tree and the navigation are left as they
    // are.
    if (!IsSameFolder(Folder, Fr->Rooms().Nav().CurrentFolder())) {
      Fr->DirTree->RootAtDesktopUnlessHeld(Folder);
      Fr->Rooms().Nav().GoToStartFolder(Folder);
    }
    Fr->Rooms().View().SetStartFileUnmatched(false);
    Fr->Rooms().View().SelectAndShowFile(F);
    Fr->UpdateImageCaption();
    if (Fr->ListView->isVisible())
      SafeSetFocus(Fr->ListView);
  }
  Fr->Rooms().Nav().MarkTreeReady();
}

void TMainWin::RunStartFolder() {
  TMainFrame *Fr = FMainFrame;
  TProgramSettings &S = *FProgramSettings;
  Fr->update();
  Fr->Rooms().List().ShowRetrievingMessage(true);
  const QString P = FArgs.size() == 2 ? FArgs[1] : FArgs.value(0);
  const QString Expanded = ExpandStartArgument(P, CurrentFolder());
  // An existing folder from the command line wins over the StartUpFolder setting.
  QString T = !Expanded.isEmpty() && FolderExistsQuiet(Expanded) ? Expanded : S.StartUpFolder;

  const QString Home = AddTrailingBackslash(QDir::homePath()); // the system default folder
  // "0" means the home folder and "1" the first history item. Other values are taken as a path.
  // Whatever fails its test ends at the home folder.
  if (T == u"0") {
    T = Home;
  } else if (T == u"1") {
    const QString First = Fr->HistroyList->count() > 0 ? Fr->HistroyList->itemText(0) : QString();
    // The local-drive test comes first, so a path that fails it is never looked up on disk.
    T = !First.isEmpty() && IsLocalDrivePath(First) && FolderExistsQuiet(First) ? First : Home;
  } else if (!FolderExistsQuiet(T)) {
    T = Home;
  }

  // A root that has gone is also removed from the settings, and the tree then keeps the root it
  // has.
  if (!S.LastFolderRoot.isEmpty() && !FolderExistsQuiet(S.LastFolderRoot))
    S.LastFolderRoot = AnsiString();
  if (!S.LastFolderRoot.isEmpty()) {
    Fr->DirTree->ClearNodes();
    Fr->DirTree->RootAt(S.LastFolderRoot);
  }

  Fr->FImmediateDisplay = true;
  try {
    // A tree rooted at LastFolderRoot may not hold T. With the root /data/photos and T =
    // /home/ann/, the folder selected in the tree is opened instead.
    if (Fr->DirTree->Holds(T))
      Fr->Rooms().Nav().GoToStartFolder(T);
    else
      Fr->Rooms().Nav().GoToStartFolder(Fr->DirTree->SelectedFolder());
  } catch (...) {
  }
  // Reached after an exception too, because the inner catch ends it. The flag therefore covers
  // this one navigation only.
  Fr->FImmediateDisplay = false;
  Fr->Rooms().Nav().MarkTreeReady();

  S.RunCounts = S.RunCounts + 1;
  // A stored count of 29 becomes 30 here and brings up the dialog. RunStartFile() does not count
  // its starts.
  if (S.RunCounts >= 30 && S.ShowDonateDialog)
    Donate1Click(nullptr);
  if (!Fr->IsFullScreen())
    SafeSetFocus(Fr->ListView);
}
