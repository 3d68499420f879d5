// Folder history and favourites: the history combo and its file, the visited-folder list behind
// Back and Forward, Clear, and the favourites menu.

#include "MainFrame.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "settings/StringCollection99.h"
#include "browser/FolderListComboBox.h"
#include "viewer/FullScreenWindow.h"
#include "controls/FileListModel.h"
#include "controls/ShellFolderTree.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"

namespace {

// A full list is emptied, not trimmed: the visit that finds 1000 entries becomes the only one
// left, and Back has nowhere to go.
constexpr int MaxVisitedFolders = 1000;

// A button's Tag, 1 while its Back or Forward move runs.
class TMoveGuard {
public:
  // RecordFolderVisit reads this Tag from both buttons and records nothing while either is 1.
  explicit TMoveGuard(QToolButton *Button) : FButton(Button) { FButton->setProperty("Tag", 1); }
  // Clearing in the destructor covers early returns and exceptions too. A Tag left at 1 would stop
  // all later visits from being recorded.
  ~TMoveGuard() { FButton->setProperty("Tag", 0); }
  TMoveGuard(const TMoveGuard &) = delete;
  TMoveGuard &operator=(const TMoveGuard &) = delete;

private:
  // Not owned; the button must outlive the guard.
  QToolButton *FButton;
};

} // namespace

// Needs the widgets from BuildForm. The texts go in before the closing UpdateFolderHistoryButtons
// call, which already uses messages 43 and 45.
void TMainFrame::BuildHistory() {
  for (const auto &[N, Text] : std::initializer_list<std::pair<const char *, const char *>>{
           {"S10", "Do you want to clear the History List?"},
           {"S28", "Folder \"%1%\" does not exist."},
           {"S42", "Back to %1%"},
           {"S43", "Back"},
           {"S44", "Forward to %1%"},
           {"S45", "Forward"},
           {"S69", "%1% Selected"}})
    MyStringCollection->setProperty(N, QVariant::fromValue(AnsiString(Text)));
  HistroyList->OnNavigateUrl = [this](QObject *Sender, const QString &Url) { HistroyListNavigateUrl(Sender, Url); };
  // No box is passed, so HistroyListKeyDown takes the call as coming from the frame's own
  // HistroyList.
  connect(HistroyList, &TMyFolderListComboBox::ReturnPressed, this,
          [this] { HistroyListKeyDown(Qt::Key_Return); });
  connect(BntClearHistory, &QToolButton::clicked, this, [this] { BntClearHistoryClick(); });
  connect(BntFolderPrev, &QToolButton::clicked, this, [this] { BntFolderPrevClick(); });
  connect(BntFolderNext, &QToolButton::clicked, this, [this] { BntFolderNextClick(); });
  UpdateFolderHistoryButtons();
}

// Gives an empty string when there is no active list or no record at the current row, so callers
// need no null check.
QString TMainFrame::GetFocusedFilePath() const {
  const TFileListView *List = GetActiveListView();
  const TMyMCThumbnail *R = List ? List->Model()->Record(List->CurrentRow()) : nullptr;
  return R ? R->FullPath() : QString();
}

// The frame's own box is always in the result; the full-screen one joins only once that window and
// its box exist. Looping over this keeps both boxes showing the same history.
QList<TMyFolderListComboBox *> TMainFrame::HistoryCombos() const {
  QList<TMyFolderListComboBox *> L{HistroyList};
  if (FFullScreenWindow && FFullScreenWindow->HistroyList)
    L << FFullScreenWindow->HistroyList;
  return L;
}

void TMainFrame::AddToFolderHistory(const QString &Folder) {
  for (TMyFolderListComboBox *Box : HistoryCombos())
    Box->AddFolderAtTop(Folder);
}

void TMainFrame::ShowNoFolderInHistory() {
  for (TMyFolderListComboBox *Box : HistoryCombos()) {
    // With signals blocked, emptying the box cannot be taken for the user choosing an entry.
    const QSignalBlocker Block(Box);
    Box->setCurrentIndex(-1);
    Box->setEditText(QString());
  }
}

// Works like a browser's history. With A, B, C visited and the position on B, opening D drops C,
// stores B's focused file and leaves A, B, D with the position on D.
void TMainFrame::RecordFolderVisit(const QString &Folder) {
  // A Back or Forward move opens its folder through GoToFolder. Recording that as a new visit
  // would cut off the forward part the user may still want.
  if (BntFolderPrev->property("Tag").toInt() == 1 || BntFolderNext->property("Tag").toInt() == 1)
    return;
  // Reopening the current folder adds nothing. The comparison is exact, so another spelling of the
  // same path counts as a new folder.
  if (FVisitedIndex >= 0 && FVisitedIndex < FVisitedFolders.size() && FVisitedFolders[FVisitedIndex] == Folder)
    return;
  if (FVisitedFolders.size() >= MaxVisitedFolders) {
    FVisitedFolders.clear();
    FVisitedFocus.clear();
    FVisitedIndex = -1;
  }
  // The forward part is dropped.
  while (FVisitedFolders.size() > FVisitedIndex + 1) {
    // The two lists run in parallel, one focus entry for each folder, so every add, remove and
    // clear must touch both.
    FVisitedFolders.removeLast();
    FVisitedFocus.removeLast();
  }
  // This stores the file for the folder being left, so it is right only while the list still shows
  // that folder.
  if (FVisitedIndex >= 0)
    FVisitedFocus[FVisitedIndex] = GetFocusedFilePath();
  FVisitedFolders << Folder;
  // A placeholder; the focused file is filled in when this folder is left.
  FVisitedFocus << QString();
  FVisitedIndex = static_cast<int>(FVisitedFolders.size()) - 1;
  UpdateFolderHistoryButtons();
}

void TMainFrame::MoveInVisitedFolders(int Step) {
  QToolButton *Button = Step < 0 ? BntFolderPrev : BntFolderNext;
  // Declared outside the try, so the Tag stays 1 until the method ends, whichever way it ends.
  const TMoveGuard Guard(Button);
  try {
    const int Target = FVisitedIndex + Step;
    // At either end of the list the step is ignored: from position 0, Back gives -1 and returns.
    if (FVisitedFolders.size() < 2 || Target < 0 || Target >= FVisitedFolders.size())
      return;
    // A folder gone meanwhile is stepped over: the position moves, nothing opens.
    if (FolderExistsQuiet(FVisitedFolders[Target])) {
      FVisitedFocus[FVisitedIndex] = GetFocusedFilePath();
      // Handed over before GoToFolder, so that it is already known when the list fills. An empty
      // entry means no file was remembered.
      if (!FVisitedFocus[Target].isEmpty())
        FRooms.List().SetFocusFileAfterFill(FVisitedFocus[Target]);
      GoToFolder(FVisitedFolders[Target]);
    }
    // The position moves only after GoToFolder has returned; if that throws, the position stays
    // where it was.
    FVisitedIndex = Target;
    UpdateFolderHistoryButtons();
  } catch (...) {
  }
}

void TMainFrame::BntFolderPrevClick() {
  MoveInVisitedFolders(-1);
}

void TMainFrame::BntFolderNextClick() {
  MoveInVisitedFolders(1);
}

// Call this after every change to the visited list or its position. With three folders and
// position 1, both buttons are on and their hints name folders 0 and 2. The two conditions also
// keep those neighbour indexes in range.
void TMainFrame::UpdateFolderHistoryButtons() {
  const int Count = static_cast<int>(FVisitedFolders.size());
  const bool Back = FVisitedIndex > 0 && Count > 1;
  const bool Forward = FVisitedIndex < Count - 1 && Count > 1;
  BntFolderPrev->setEnabled(Back);
  BntFolderPrev->setToolTip(Back ? FillMessageArgs(Msg(42), FolderNameOfPath(FVisitedFolders[FVisitedIndex - 1]))
                                 : Msg(43));
  BntFolderNext->setEnabled(Forward);
  BntFolderNext->setToolTip(Forward ? FillMessageArgs(Msg(44), FolderNameOfPath(FVisitedFolders[FVisitedIndex + 1]))
                                    : Msg(45));
  if (FFullScreenWindow) {
    // The full-screen buttons copy the state just set here, so the rules for them exist only once.
    for (auto [Mine, Theirs] : {std::pair{BntFolderPrev, FFullScreenWindow->BntFolderPrev},
                                std::pair{BntFolderNext, FFullScreenWindow->BntFolderNext}}) {
      Theirs->setEnabled(Mine->isEnabled());
      Theirs->setToolTip(Mine->toolTip());
    }
  }
}

// Null stands for the frame's own box. Puts the newest entry back in place of whatever was typed.
void TMainFrame::ResetHistoryCombo(TMyFolderListComboBox *Box) {
  if (!Box)
    Box = HistroyList;
  const QSignalBlocker Block(Box);
  if (Box->count() > 0)
    Box->setCurrentIndex(0);
  // On an empty box itemText(0) is an empty string, so the typed text is simply cleared.
  Box->setEditText(Box->itemText(0));
}

void TMainFrame::HistroyListNavigateUrl(QObject *Sender, const QString &Url) {
  if (!MainWinReady())
    return;
  try {
    // The full-screen window's history box comes here too once its folder is checked.
    auto *Box = qobject_cast<TMyFolderListComboBox *>(Sender);
    if (!Box)
      Box = HistroyList;
    const QString Folder = Url.trimmed();
    // The check uses the trimmed text, so spaces around a typed path do no harm and a blank entry
    // counts as a missing folder.
    if (Folder.isEmpty() || !FolderExistsQuiet(Folder)) {
      Messager->MessageDlg(FillMessageArgs(Msg(28), Folder), mtInformation, mbOKOnly);
      ResetHistoryCombo(Box);
      return;
    }
    if (TFileListView *List = GetActiveListView(); List->isVisible())
      List->ActiveView()->setFocus();
    // A tree rooted at the desktop accepts every folder. With a narrower root such as C:\Photos,
    // C:\Photos\Trip passes and D:\Trip is refused.
    if (DirTree->IsRootedAtDesktop() || IsInFolder(Folder, DirTree->RootFolder())) {
      GoToFolderDeferred(Folder);
      return;
    }
    // Outside the tree's root: refused, the combo shows the open folder again.
    const QSignalBlocker Block(Box);
    if (Box->count() > 0) {
      Box->setCurrentIndex(0);
      // A virtual folder is shown as an empty box instead of the path in FCurrentFolder.
      Box->AssignUrl(FVirtualFolder ? QString() : FCurrentFolder);
    } else {
      Box->setEditText(QString());
    }
  } catch (...) {
  }
}

void TMainFrame::HistroyListKeyDown(int Key, TMyFolderListComboBox *Box) {
  if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
    return;
  const bool Own = !Box || Box == HistroyList;
  if (!Box)
    Box = HistroyList;
  const QString Folder = Box->ReadUrl().trimmed();
  if (!Folder.isEmpty() && FolderExistsQuiet(Folder)) {
    // For a box other than the frame's own, a folder outside the tree's root is turned away here
    // without a message.
    if (!Own && !DirTree->IsRootedAtDesktop() && !IsInFolder(Folder, DirTree->RootFolder())) {
      ResetHistoryCombo(Box);
      return;
    }
    // The folder is not opened inside the key event but left for the timer, so it must be stored
    // before the timer is enabled. A second Enter before the tick replaces it.
    FDeferredFolder = Folder;
    ListViewFocusTimer->SetInterval(Own ? 10 : 30);
    ListViewFocusTimer->SetEnabled(true);
    return;
  }
  Messager->MessageDlg(FillMessageArgs(Msg(28), Folder), mtInformation, mbOKOnly);
  ResetHistoryCombo(Box);
}

void TMainFrame::BntClearHistoryClick() {
  if (Messager->MessageDlg(Msg(10), mtConfirmation, mbYesNo) != mrYes)
    return;
  for (TMyFolderListComboBox *Box : HistoryCombos()) {
    Box->clear();
    Box->setEditText(QString());
  }
  if (Img.isVisible())
    Img.setFocus();
  const QScreen *Screen = FOwner->screen();
  // A screen 600 high or less gets 28 rows in both boxes; any other, or no known screen, gets 30
  // here and 40 in full screen.
  const bool Low = Screen && Screen->geometry().height() <= 600;
  HistroyList->setMaxVisibleItems(Low ? 28 : 30);
  if (FFullScreenWindow)
    FFullScreenWindow->HistroyList->setMaxVisibleItems(Low ? 28 : 40);
  // Back and Forward are forgotten along with the combo entries. The open folder is not added
  // again, so the next recorded visit becomes entry 0.
  FVisitedFolders.clear();
  FVisitedFocus.clear();
  FVisitedIndex = -1;
  UpdateFolderHistoryButtons();
}

// Tag is the item's position in the favourites list. A missing Tag reads as 0, the first
// favourite, so whoever builds the menu must set it.
void TMainFrame::FavoriteMenuItemClick(QObject *Item) {
  if (Item)
    GoToFavorite(Item->property("Tag").toInt());
}

void TMainFrame::GoToFavorite(int Index) {
  const std::vector<TExProgram> &List = FOwner->Favorites();
  // An index that no longer fits the list is ignored without a message.
  if (Index < 0 || Index >= static_cast<int>(List.size()))
    return;
  const QString Folder = AddTrailingBackslash(List[static_cast<size_t>(Index)].Location);
  // In full screen the request goes through that window's own box and handler, not the frame's.
  if (IsFullScreen() && FFullScreenWindow) {
    FFullScreenWindow->HistroyList->AssignUrl(Folder);
    FFullScreenWindow->HistroyList->repaint();
    FFullScreenWindow->HistroyListNavigateUrl(FFullScreenWindow->HistroyList, Folder);
    return;
  }
  HistroyList->AssignUrl(Folder);
  // Draws the new path at once, before the navigation below starts or shows its message for a
  // missing folder.
  HistroyList->repaint();
  HistroyListNavigateUrl(HistroyList, Folder);
}

void TMainFrame::AddtoFavorites2Click() {
  // If the folder has gone since the tree's menu was opened, nothing is added and no message
  // appears.
  if (FolderExistsQuiet(FTreeContextFolder))
    FOwner->AddFolderToFavorites(FTreeContextFolder);
}
