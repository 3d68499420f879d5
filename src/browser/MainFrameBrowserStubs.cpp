// The folder browser's routines as the main window calls them, until the browser replaces them.

#include "MainFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>

#include "app/MainWin.h"
#include "app/StubLog.h"
#include "platform/base/OstrelUtils.h"

#define TW_BROWSER_STUB(Name)                                                                                \
  void TMainFrame::Name() {                                                                                  \
    NoteStub("TMainFrame::" #Name);                                                                          \
  }

namespace {
QString TagOf(QObject *Item) {
  return Item ? Item->property("Tag").toString() : QString();
}
} // namespace

void TDirTreeStub::ClearNodes() {
  NoteStub("TDirTree::ClearNodes");
}

void TDirTreeStub::RootAtDesktop() {
  RootedAtDesktop = true;
  RootFolder.clear();
}

void TDirTreeStub::RootAt(const QString &Folder) {
  RootedAtDesktop = false;
  RootFolder = Folder;
}

QString TDirTreeStub::SelectedFolder() const {
  return RootedAtDesktop ? AddTrailingBackslash(QDir::homePath()) : RootFolder;
}

bool TDirTreeStub::Holds(const QString &Folder) const {
  return RootedAtDesktop || IsInFolder(Folder, RootFolder);
}

void TDirTreeStub::RootAtDesktopUnlessHeld(const QString &Folder) {
  if (Holds(Folder))
    return;
  ClearNodes();
  RootAtDesktop();
}

TW_BROWSER_STUB(Initialize)
TW_BROWSER_STUB(RestorePanelSizes)
TW_BROWSER_STUB(RegisterDropTarget)
TW_BROWSER_STUB(EmailImages1Click)
TW_BROWSER_STUB(Context_AddRemoveProgramsClick)
TW_BROWSER_STUB(Context_FileProperityClick)
TW_BROWSER_STUB(IconListButtonClick)
TW_BROWSER_STUB(DetailsButtonClick)
TW_BROWSER_STUB(TumbnailsButtonClick)
TW_BROWSER_STUB(BntRefreshFolderClick)
TW_BROWSER_STUB(Shuffletheorder1Click)
TW_BROWSER_STUB(ApplyTaggingLayout)
TW_BROWSER_STUB(TagUntagSelected)
TW_BROWSER_STUB(ToggleTagOfShownImage)
TW_BROWSER_STUB(UntagAll)
TW_BROWSER_STUB(OpenSlideshowBuilder)
TW_BROWSER_STUB(OpenContactSheet)
TW_BROWSER_STUB(SplitMultipageFile)
TW_BROWSER_STUB(ChangeTimestamp1Click)
TW_BROWSER_STUB(RotatebasedonEXIFOrientation1Click)
TW_BROWSER_STUB(RemoveMetadataDialog)
TW_BROWSER_STUB(BntCompareImageClick)
TW_BROWSER_STUB(OpenWallpaperAnywhere)
TW_BROWSER_STUB(Context_ClearClick)
TW_BROWSER_STUB(BntOptimizeDBClick)

void TMainFrame::SetupThumbnailCells(QListWidget *) {
  NoteStub("TMainFrame::SetupThumbnailCells");
}

void TMainFrame::ShowRetrievingMessage(bool) {
  NoteStub("TMainFrame::ShowRetrievingMessage");
}

void TMainFrame::GoToStartFolder(const QString &Folder) {
  NoteStub("TMainFrame::GoToStartFolder", Folder);
  FCurrentFolder = Folder;
  ShowState();
}

void TMainFrame::GoToFolderDeferred(const QString &Folder) {
  NoteStub("TMainFrame::GoToFolderDeferred", Folder);
  FCurrentFolder = Folder;
  ShowState();
}

void TMainFrame::HistroyListNavigateUrl(QObject *, const QString &Folder) {
  NoteStub("TMainFrame::HistroyListNavigateUrl", Folder);
  FCurrentFolder = Folder;
  ShowState();
}

void TMainFrame::OpenStartFileFullScreen(const QString &FileName) {
  NoteStub("TMainFrame::OpenStartFileFullScreen", FileName);
  CurrentFile = FileName;
  FCurrentFolder = AddTrailingBackslash(QFileInfo(FileName).path());
  ShowState();
}

void TMainFrame::OpenStartFileWindowed(const QString &FileName) {
  NoteStub("TMainFrame::OpenStartFileWindowed", FileName);
  BntTree->setChecked(false);
  CurrentFile = FileName;
  FCurrentFolder = AddTrailingBackslash(QFileInfo(FileName).path());
  ShowState();
}

void TMainFrame::BntTreeClick(QObject *) {
  NoteStub("TMainFrame::BntTreeClick");
  BntTree->setChecked(!BntTree->isChecked());
}

void TMainFrame::ToggleFullScreen() {
  NoteStub("TMainFrame::ToggleFullScreen");
  if (FFullScreenWindow)
    FFullScreenWindow.reset();
  else
    FFullScreenWindow = std::make_unique<TFullScreenWindow>(this);
}

void TMainFrame::OpenPhotoDownload(const QString &Folder) {
  NoteStub("TMainFrame::OpenPhotoDownload", Folder);
}

void TMainFrame::Folder_ExplorerClick(QObject *Sender) {
  NoteStub("TMainFrame::Folder_ExplorerClick", Sender ? Sender->objectName() : QString());
}

void TMainFrame::MagnifierMenuClick(QObject *Item) {
  NoteStub("TMainFrame::MagnifierMenuClick", TagOf(Item));
}

void TMainFrame::SelectTagged(bool Tagged) {
  NoteStub("TMainFrame::SelectTagged", Tagged ? QStringLiteral("1") : QStringLiteral("0"));
}

void TMainFrame::BntTagClick(QObject *) {
  NoteStub("TMainFrame::BntTagClick");
}

void TMainFrame::OpenMultipageBuilder(int Mode) {
  NoteStub("TMainFrame::OpenMultipageBuilder", QString::number(Mode));
}

void TMainFrame::LosslessTransformSelected(const QString &Operation, int) {
  NoteStub("TMainFrame::LosslessTransformSelected", Operation);
}

void TMainFrame::SetWallpaper1Click(QObject *) {
  NoteStub("TMainFrame::SetWallpaper1Click");
}

void TMainFrame::EXProgramMenuClick2(QObject *Item) {
  NoteStub("TMainFrame::EXProgramMenuClick2", TagOf(Item));
}

void TMainFrame::EXProgramMenuClick3(QObject *Item) {
  NoteStub("TMainFrame::EXProgramMenuClick3", TagOf(Item));
}

void TMainFrame::FavoriteMenuItemClick(QObject *Item) {
  NoteStub("TMainFrame::FavoriteMenuItemClick", TagOf(Item));
  if (Item)
    GoToFavorite(Item->property("Tag").toInt());
}

void TMainFrame::GoToFavorite(int Index) {
  NoteStub("TMainFrame::GoToFavorite", QString::number(Index));
  const std::vector<TExProgram> &List = FOwner->Favorites();
  if (Index < 0 || Index >= static_cast<int>(List.size()))
    return;
  FCurrentFolder = AddTrailingBackslash(List[static_cast<size_t>(Index)].Location);
  ShowState();
}
