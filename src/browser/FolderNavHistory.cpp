// Folder history and favourites: the history combo and its file, the visited-folder list behind
// Back and Forward, Clear, and the favourites menu.

#include "FolderNav.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "settings/StringCollection99.h"
#include "browser/FolderListComboBox.h"
#include "viewer/FullScreenWindow.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "platform/Messager.h"
#include "platform/ShellFileOps.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenRoom.h"

namespace {

// When the list is this long, RecordFolderVisit empties it instead of dropping the oldest entry,
// so the next folder recorded starts again at position 0.
constexpr int MaxVisitedFolders = 1000;

// A button's Tag, 1 while its Back or Forward move runs.
class TMoveGuard {
public:
  // RecordFolderVisit reads this property and records nothing while it is 1. The destructor puts
  // it back to 0 on every way out of the move, early returns and exceptions included.
  explicit TMoveGuard(QToolButton *Button) : FButton(Button) { FButton->setProperty("Tag", 1); }
  ~TMoveGuard() { FButton->setProperty("Tag", 0); }
  TMoveGuard(const TMoveGuard &) = delete;
  TMoveGuard &operator=(const TMoveGuard &) = delete;

private:
  QToolButton *FButton;
};

} // namespace

TFullScreenWindow *TFolderNav::FullScreenWindow() const {
  // The cast is unchecked: the viewer has to hand out either null or a real TFullScreenWindow.
  // Callers test for null before they use the result.
  return static_cast<TFullScreenWindow *>(R.App().Viewer().GetFullScreenWindow());
}

void TFolderNav::BuildHistory() {
  for (const auto &[N, Text] : std::initializer_list<std::pair<const char *, const char *>>{
           {"S10", "Do you want to clear the History List?"},
           {"S28", "Folder \"%1%\" does not exist."},
           {"S42", "Back to %1%"},
           {"S43", "Back"},
           {"S44", "Forward to %1%"},
           {"S45", "Forward"},
           {"S69", "%1% Selected"}})
    R.W().MyStringCollection->setProperty(N, QVariant::fromValue(AnsiString(Text)));
  R.W().HistroyList->OnNavigateUrl = [this](QObject *Sender, const QString &Url) {
    HistroyListNavigateUrl(Sender, Url);
  };
  connect(R.W().HistroyList, &TMyFolderListComboBox::ReturnPressed, this,
          [this] { HistroyListKeyDown(Qt::Key_Return); });
  connect(R.W().BntClearHistory, &QToolButton::clicked, this, [this] { BntClearHistoryClick(); });
  connect(R.W().BntFolderPrev, &QToolButton::clicked, this, [this] { BntFolderPrevClick(); });
  connect(R.W().BntFolderNext, &QToolButton::clicked, this, [this] { BntFolderNextClick(); });
  // With nothing visited the position is -1 and the count 0, so both buttons start disabled with
  // their plain tooltips.
  UpdateFolderHistoryButtons();
}

QString TFolderNav::GetFocusedFilePath() const {
  const TFileListView *List = R.App().Browser().GetActiveListView();
  // Without an active list or a record at its current row the result is an empty path, which the
  // visited list stores as "no file to focus".
  const TMyMCThumbnail *Rec = List ? List->Model()->Record(List->CurrentRow()) : nullptr;
  return Rec ? Rec->FullPath() : QString();
}

QList<TMyFolderListComboBox *> TFolderNav::HistoryCombos() const {
  QList<TMyFolderListComboBox *> L{R.W().HistroyList};
  // The window's box is tested separately from the window, so a window that has no box yet adds
  // nothing to the list.
  if (FullScreenWindow() && FullScreenWindow()->HistroyList)
    L << FullScreenWindow()->HistroyList;
  return L;
}

void TFolderNav::AddToFolderHistory(const QString &Folder) {
  for (TMyFolderListComboBox *Box : HistoryCombos())
    Box->AddFolderAtTop(Folder);
}

void TFolderNav::ShowNoFolderInHistory() {
  for (TMyFolderListComboBox *Box : HistoryCombos()) {
    // Blocked signals keep this clearing from being taken for a choice made by the user.
    const QSignalBlocker Block(Box);
    Box->setCurrentIndex(-1);
    Box->setEditText(QString());
  }
}

void TFolderNav::RecordFolderVisit(const QString &Folder) {
  // A Back or Forward move opens its folder with the button's Tag at 1. Recording that open as a
  // new visit would cut off the forward part the user may still want to walk through.
  if (R.W().BntFolderPrev->property("Tag").toInt() == 1 || R.W().BntFolderNext->property("Tag").toInt() == 1)
    return;
  // Opening the current folder again adds no duplicate and keeps the forward part.
  if (FVisitedIndex >= 0 && FVisitedIndex < FVisitedFolders.size() &&
      FVisitedFolders[FVisitedIndex] == Folder)
    return;
  if (FVisitedFolders.size() >= MaxVisitedFolders) {
    FVisitedFolders.clear();
    FVisitedFocus.clear();
    // With -1 the loop below finds nothing to drop and no focused file is stored, so the new
    // folder becomes the only entry.
    FVisitedIndex = -1;
  }
  // The forward part is dropped.
  while (FVisitedFolders.size() > FVisitedIndex + 1) {
    // The two lists share their indexes and must shrink and grow together. With five folders and
    // the position at 2, entries 4 and 3 go and the new folder becomes entry 3.
    FVisitedFolders.removeLast();
    FVisitedFocus.removeLast();
  }
  if (FVisitedIndex >= 0)
    FVisitedFocus[FVisitedIndex] = GetFocusedFilePath();
  // The new entry gets an empty focus file as its partner; the real one is filled in when this
  // folder is left.
  FVisitedFolders << Folder;
  FVisitedFocus << QString();
  FVisitedIndex = static_cast<int>(FVisitedFolders.size()) - 1;
  UpdateFolderHistoryButtons();
}

void TFolderNav::MoveInVisitedFolders(int Step) {
  QToolButton *Button = Step < 0 ? R.W().BntFolderPrev : R.W().BntFolderNext;
  // Must stand before GoToFolder, so that the visit it causes is not recorded.
  const TMoveGuard Guard(Button);
  try {
    const int Target = FVisitedIndex + Step;
    if (FVisitedFolders.size() < 2 || Target < 0 || Target >= FVisitedFolders.size())
      return;
    // A folder gone meanwhile is stepped over: the position moves, nothing opens.
    if (FolderExistsQuiet(FVisitedFolders[Target])) {
      // Read before GoToFolder, while the list still shows the folder being left.
      FVisitedFocus[FVisitedIndex] = GetFocusedFilePath();
      // Handed over before the folder opens, because the list applies it when it is filled.
      if (!FVisitedFocus[Target].isEmpty())
        R.List().SetFocusFileAfterFill(FVisitedFocus[Target]);
      GoToFolder(FVisitedFolders[Target]);
    }
    // Moved only after GoToFolder, so an exception there leaves the position alone. From position
    // 3, Back to a vanished folder 2 opens nothing but sets 2, and the next Back tries 1.
    FVisitedIndex = Target;
    UpdateFolderHistoryButtons();
  } catch (...) {
  }
}

void TFolderNav::BntFolderPrevClick() {
  MoveInVisitedFolders(-1);
}

void TFolderNav::BntFolderNextClick() {
  MoveInVisitedFolders(1);
}

void TFolderNav::UpdateFolderHistoryButtons() {
  const int Count = static_cast<int>(FVisitedFolders.size());
  // With three folders, position 1 enables both buttons and position 2 only Back. The tooltips
  // below read the neighbouring entry only when its flag is true, which keeps the index in range.
  const bool Back = FVisitedIndex > 0 && Count > 1;
  const bool Forward = FVisitedIndex < Count - 1 && Count > 1;
  R.W().BntFolderPrev->setEnabled(Back);
  R.W().BntFolderPrev->setToolTip(
      Back ? FillMessageArgs(R.App().Msg(42), FolderNameOfPath(FVisitedFolders[FVisitedIndex - 1]))
           : R.App().Msg(43));
  R.W().BntFolderNext->setEnabled(Forward);
  R.W().BntFolderNext->setToolTip(
      Forward ? FillMessageArgs(R.App().Msg(44), FolderNameOfPath(FVisitedFolders[FVisitedIndex + 1]))
              : R.App().Msg(45));
  if (FullScreenWindow()) {
    // Copies the finished state of the browser's buttons, so it has to come after both have been
    // set.
    for (auto [Mine, Theirs] : {std::pair{R.W().BntFolderPrev, FullScreenWindow()->BntFolderPrev},
                                std::pair{R.W().BntFolderNext, FullScreenWindow()->BntFolderNext}}) {
      Theirs->setEnabled(Mine->isEnabled());
      Theirs->setToolTip(Mine->toolTip());
    }
  }
}

void TFolderNav::ResetHistoryCombo(TMyFolderListComboBox *Box) {
  if (!Box)
    Box = R.W().HistroyList;
  const QSignalBlocker Block(Box);
  if (Box->count() > 0)
    Box->setCurrentIndex(0);
  // For an empty box itemText(0) is an empty string, so the text is cleared.
  Box->setEditText(Box->itemText(0));
}

void TFolderNav::HistroyListNavigateUrl(QObject *Sender, const QString &Url) {
  if (!R.Form().MainWinReady())
    return;
  try {
    // The full-screen window's history box comes here too once its folder is checked.
    auto *Box = qobject_cast<TMyFolderListComboBox *>(Sender);
    if (!Box)
      Box = R.W().HistroyList;
    // The trimmed text is kept beside the expanded path: the path is what gets checked, the text
    // is what the message quotes back to the user.
    const QString Typed = Url.trimmed();
    const QString Folder = ExpandHomePath(Typed);
    if (Folder.isEmpty() || !FolderExistsQuiet(Folder)) {
      SayNoFolder(Typed, Folder);
      ResetHistoryCombo(Box);
      return;
    }
    if (TFileListView *List = R.App().Browser().GetActiveListView(); List->isVisible())
      List->ActiveView()->setFocus();
    // A tree rooted at the desktop accepts every existing folder; with another root the folder
    // must lie inside it.
    if (R.W().DirTree->IsRootedAtDesktop() || IsInFolder(Folder, R.W().DirTree->RootFolder())) {
      GoToFolderDeferred(Folder);
      return;
    }
    // Outside the tree's root: refused, the combo shows the open folder again.
    const QSignalBlocker Block(Box);
    if (Box->count() > 0) {
      Box->setCurrentIndex(0);
      // A virtual folder has no path to show, and for Computer the stored name is just "*", so the
      // box gets an empty address instead.
      Box->AssignUrl(FVirtualFolder ? QString() : FCurrentFolder);
    } else {
      Box->setEditText(QString());
    }
  } catch (...) {
  }
}

void TFolderNav::HistroyListKeyDown(int Key, TMyFolderListComboBox *Box) {
  if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
    return;
  const bool Own = !Box || Box == R.W().HistroyList;
  if (!Box)
    Box = R.W().HistroyList;
  const QString Typed = Box->ReadUrl().trimmed();
  const QString Folder = ExpandHomePath(Typed);
  if (!Folder.isEmpty() && FolderExistsQuiet(Folder)) {
    // Only the full-screen window's box is held to the tree's root at this point; the browser's
    // own box goes straight on to OpenFolderSoon.
    if (!Own && !R.W().DirTree->IsRootedAtDesktop() && !IsInFolder(Folder, R.W().DirTree->RootFolder())) {
      ResetHistoryCombo(Box);
      return;
    }
    OpenFolderSoon(Folder, Own ? 10 : 30);
    return;
  }
  SayNoFolder(Typed, Folder);
  ResetHistoryCombo(Box);
}

void TFolderNav::SayNoFolder(const QString &Typed, const QString &Path) {
  const QFileInfo Info(Path);
  // Something that exists but is no folder gets its own wording. An empty path or a missing one
  // gets the "does not exist" text.
  const QString Text = !Path.isEmpty() && Info.exists() && !Info.isDir()
                           ? NotAFolderText(Typed)
                           : FillMessageArgs(R.App().Msg(28), Typed);
  R.W().Messager->MessageDlg(Text, mtInformation, mbOKOnly);
}

void TFolderNav::BntClearHistoryClick() {
  // Any answer other than Yes leaves the boxes and the visited folders untouched.
  if (R.W().Messager->MessageDlg(R.App().Msg(10), mtConfirmation, mbYesNo) != mrYes)
    return;
  for (TMyFolderListComboBox *Box : HistoryCombos()) {
    Box->clear();
    Box->setEditText(QString());
  }
  if (R.W().Img.isVisible())
    R.W().Img.setFocus();
  const QScreen *Screen = R.App().OwnerWindow()->screen();
  // A screen 600 pixels high or less shows 28 rows in either box; a taller or unknown one shows 30
  // here and 40 in full screen.
  const bool Low = Screen && Screen->geometry().height() <= 600;
  R.W().HistroyList->setMaxVisibleItems(Low ? 28 : 30);
  if (FullScreenWindow())
    FullScreenWindow()->HistroyList->setMaxVisibleItems(Low ? 28 : 40);
  // The open folder is forgotten too: the next folder visited becomes entry 0, and Back cannot
  // return from it. The buttons are updated afterwards because they are worked out from these
  // lists.
  ClearVisitedFolders();
  UpdateFolderHistoryButtons();
}

void TFolderNav::ClearVisitedFolders() {
  FVisitedFolders.clear();
  FVisitedFocus.clear();
  FVisitedIndex = -1;
}

void TFolderNav::FavoriteMenuItemClick(QObject *Item) {
  // The item's Tag is its index in the favourites. An item without that property reads as 0, the
  // first favourite.
  if (Item)
    GoToFavorite(Item->property("Tag").toInt());
}

void TFolderNav::GoToFavorite(int Index) {
  const std::vector<TExProgram> &List = R.App().OwnerWindow()->Favorites();
  // An index that no longer fits the favourites is ignored.
  if (Index < 0 || Index >= static_cast<int>(List.size()))
    return;
  const QString Folder = AddTrailingBackslash(List[static_cast<size_t>(Index)].Location);
  // In full screen the request goes through that window's own box and handler; otherwise the
  // browser's box takes it.
  if (R.App().Viewer().IsFullScreen() && FullScreenWindow()) {
    FullScreenWindow()->HistroyList->AssignUrl(Folder);
    FullScreenWindow()->HistroyList->repaint();
    FullScreenWindow()->HistroyListNavigateUrl(FullScreenWindow()->HistroyList, Folder);
    return;
  }
  R.W().HistroyList->AssignUrl(Folder);
  // repaint draws the new address at once instead of waiting for the event loop, so it shows
  // before the navigation starts.
  R.W().HistroyList->repaint();
  HistroyListNavigateUrl(R.W().HistroyList, Folder);
}

void TFolderNav::AddtoFavorites2Click() {
  // Checked at the click, since the folder may have gone while the menu was open.
  if (FolderExistsQuiet(FTreeContextFolder))
    R.App().OwnerWindow()->AddFolderToFavorites(FTreeContextFolder);
}
