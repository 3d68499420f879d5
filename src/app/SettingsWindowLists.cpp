// The Favorites, Programs and Music pages: list editing inside the window; OK writes the
// edited lists back into the main window and the settings texts.

#include "SettingsWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QFileIconProvider>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/InputBox.h"
#include "app/MainWin.h"
#include "app/MyBrowseForFolder.h"
#include "settings/ProgramSettings.h"
#include "settings/UserLists.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"

// Keeps the Favorites, Programs and Music lists editable in the window without touching the
// program's own lists until OK. FillLists copies the main window's entries into three tree widgets
// and clears one changed flag per list. The button handlers edit only the rows and raise the flag,
// and WriteBackLists rebuilds the lists whose flag is set. Small helpers shared by the three pages
// work on the selected row, so button states have to be refreshed after an edit.
QIcon TSettingsWindow::FileIcon(const QString &FileName) {
  // Other paths get an empty icon, since asking for the icon of a network file can hold up the
  // window.
  if (!IsLocalDrivePath(FileName))
    return {};
  static QFileIconProvider Provider;
  return Provider.icon(QFileInfo(FileName));
}

namespace {

QTreeWidgetItem *NewItem(QTreeWidget *List, const QStringList &Texts) {
  // Constructing the item with the list as parent appends it and makes the list its owner.
  auto *Item = new QTreeWidgetItem(List, Texts);
  return Item;
}

// A favourite's display name is renamed in place.
QTreeWidgetItem *NewFavoriteItem(QTreeWidget *List, const QStringList &Texts) {
  QTreeWidgetItem *Item = NewItem(List, Texts);
  Item->setFlags(Item->flags() | Qt::ItemIsEditable);
  return Item;
}

// Gives -1 when nothing is selected; the callers rely on that to do nothing or to disable buttons.
int SelectedIndex(QTreeWidget *List) {
  const QList<QTreeWidgetItem *> Sel = List->selectedItems();
  return Sel.isEmpty() ? -1 : List->indexOfTopLevelItem(Sel.first());
}

void SelectRow(QTreeWidget *List, int Row) {
  // A row outside the list yields null here, so callers need no range check of their own.
  QTreeWidgetItem *Item = List->topLevelItem(Row);
  if (!Item)
    return;
  List->setCurrentItem(Item);
  Item->setSelected(true);
  List->scrollToItem(Item);
}

// Removes the selected row; the row before it is selected when the last went, else the one
// now at its place.
void DeleteSelected(QTreeWidget *List) {
  const int Row = SelectedIndex(List);
  if (Row < 0)
    return;
  // Taking an item out hands its ownership to the caller, so it must be deleted here.
  delete List->takeTopLevelItem(Row);
  // Counted after the removal: of three rows, deleting row 2 leaves two and selects row 1, while
  // deleting row 0 selects the new row 0.
  const int Count = List->topLevelItemCount();
  if (Count > 0)
    SelectRow(List, Row < Count ? Row : Count - 1);
}

// Exchanges the selected row with its neighbour (Step -1 up, +1 down); false at the ends.
bool MoveSelected(QTreeWidget *List, int Step) {
  const int Row = SelectedIndex(List);
  const int To = Row + Step;
  // Row is tested by itself because no selection with Step +1 gives To = 0, which would pass as a
  // valid target.
  if (Row < 0 || To < 0 || To >= List->topLevelItemCount())
    return false;
  // Inserting at To is right in both directions once the row is out: A B C with A moved down
  // becomes B C, then B A C.
  QTreeWidgetItem *Item = List->takeTopLevelItem(Row);
  List->insertTopLevelItem(To, Item);
  SelectRow(List, To);
  List->setFocus();
  return true;
}

// Remove, Up and Down follow the selection.
void UpdateMoveButtons(QTreeWidget *List, QPushButton *Del, QPushButton *Up, QPushButton *Dn) {
  const int Row = SelectedIndex(List);
  Del->setEnabled(Row >= 0);
  Up->setEnabled(Row > 0);
  // Without a selection Row is -1, which is below the last index, so Row >= 0 has to be asked as
  // well.
  Dn->setEnabled(Row >= 0 && Row < List->topLevelItemCount() - 1);
}

bool AskYes(const QString &Text) {
  // Any answer other than Yes counts as a refusal.
  return TMessager().MessageDlg(Text, mtConfirmation, mbYesNo) == mrYes;
}

} // namespace

// Starts from a clean state each time: flags down, playback stopped before its rows vanish, lists
// emptied. Without an owner the lists stay empty.
void TSettingsWindow::FillLists() {
  FFavoritesChanged = FProgramsChanged = FMusicChanged = false;
  StopPlayback();
  FavListView->clear();
  ListView->clear();
  ListViewMp3->clear();
  if (!FOwner)
    return;
  for (const TExProgram &E : FOwner->Favorites())
    NewFavoriteItem(FavListView, {E.DisplayName, E.Location});
  for (const TExProgram &E : FOwner->ExPrograms()) {
    auto *Item = NewItem(ListView, {E.DisplayName, E.Location, E.Parameters});
    Item->setIcon(0, FileIcon(E.Location));
  }
  for (const TSlideShowMP3 &E : FOwner->MusicFiles()) {
    auto *Item = NewItem(ListViewMp3, {E.DisplayName, E.Location});
    Item->setIcon(0, FileIcon(E.Location));
  }
  BntFavClear->setEnabled(FavListView->topLevelItemCount() > 0);
  BntExClear->setEnabled(ListView->topLevelItemCount() > 0);
  BntMp3Clear->setEnabled(ListViewMp3->topLevelItemCount() > 0);
  // Called directly so that the buttons match the fresh lists even if no selection signal arrives.
  FavListViewSelectItem();
  ListViewSelectItem();
  ListViewMp3SelectItem();
}

// Only flagged lists are rebuilt, in the order of the rows. The vectors are the main window's own,
// taken by reference, so clearing and refilling them takes effect at once; the settings text is
// then made from the same entries.
void TSettingsWindow::WriteBackLists() {
  if (!FOwner)
    return;
  TProgramSettings &S = Settings();
  if (FFavoritesChanged) {
    std::vector<TExProgram> &List = FOwner->Favorites();
    List.clear();
    for (int I = 0; I < FavListView->topLevelItemCount(); ++I) {
      const QTreeWidgetItem *Item = FavListView->topLevelItem(I);
      List.push_back(TExProgram{Item->text(0), Item->text(1), -1, AnsiString()});
    }
    S.FavoritesStringText = UserListText(List);
    // The menus were built from the old entries and have to follow the new ones.
    FOwner->RebuildFavoritesMenus();
  }
  if (FProgramsChanged) {
    std::vector<TExProgram> &List = FOwner->ExPrograms();
    List.clear();
    for (int I = 0; I < ListView->topLevelItemCount(); ++I) {
      const QTreeWidgetItem *Item = ListView->topLevelItem(I);
      List.push_back(TExProgram{Item->text(0), Item->text(1), -1, AnsiString(Item->text(2).trimmed())});
    }
    S.ExProgramsStringText = UserListText(List);
  }
  if (FMusicChanged) {
    std::vector<TSlideShowMP3> &List = FOwner->MusicFiles();
    List.clear();
    for (int I = 0; I < ListViewMp3->topLevelItemCount(); ++I) {
      const QTreeWidgetItem *Item = ListViewMp3->topLevelItem(I);
      List.push_back(TSlideShowMP3{Item->text(0), Item->text(1), -1});
    }
    S.SlideShowMP3StringText = UserListText(List);
  }
}

// ---- Favorites

void TSettingsWindow::BntFavAddClick() {
  try {
    const QString Chosen = BrowseForFolder(Msg(13), FFavoriteStart, Settings().ShowHiddenFiles);
    if (Chosen.isEmpty())
      return;
    // Remembered as the next starting folder even if the naming below is cancelled.
    FFavoriteStart = Chosen;
    // Without the trailing separator the last part of the path can serve as the suggested name.
    const QString Folder = RemoveTrailingBackslash(Chosen);
    if (!FolderExistsQuiet(Folder))
      return;
    QString Name = FolderNameOfPath(Folder);
    if (!ShowInputBox(Msg(14), Msg(15), Name) || Name.trimmed().isEmpty())
      return;
    auto *Item = NewFavoriteItem(FavListView, {Name.trimmed(), Folder});
    // SelectedIndex takes the first selected row, so an earlier selection must go before the new
    // row is selected.
    FavListView->clearSelection();
    SelectRow(FavListView, FavListView->indexOfTopLevelItem(Item));
    FavListView->setFocus();
    FFavoritesChanged = true;
    BntFavClear->setEnabled(true);
  } catch (...) {
  }
}

void TSettingsWindow::BntFavDelClick() {
  // The selection is tested first, so no question is asked when there is nothing to remove.
  if (SelectedIndex(FavListView) < 0 || !AskYes(Msg(5)))
    return;
  DeleteSelected(FavListView);
  FFavoritesChanged = true;
  BntFavClear->setEnabled(FavListView->topLevelItemCount() > 0);
  FavListViewSelectItem();
}

void TSettingsWindow::BntFavClearClick() {
  if (FavListView->topLevelItemCount() == 0 || !AskYes(Msg(6)))
    return;
  FavListView->clear();
  FFavoritesChanged = true;
  BntFavClear->setEnabled(false);
  FavListViewSelectItem();
}

void TSettingsWindow::BntFavUpClick() {
  // The |= keeps a change noted earlier when this move fails at the end of the list; the move
  // itself is always tried.
  FFavoritesChanged |= MoveSelected(FavListView, -1);
}

void TSettingsWindow::BntFavDnClick() {
  FFavoritesChanged |= MoveSelected(FavListView, 1);
}

// Accepts a new caption trimmed, or puts the old one back if it is blank. The old caption comes
// from the item's user data, which FavListViewSelectItem stores when the row becomes current.
void TSettingsWindow::FavListViewEdited(QTreeWidgetItem *Item, const QString &NewText) {
  if (!Item)
    return;
  const QString Old = Item->data(0, Qt::UserRole).toString();
  if (NewText.trimmed().isEmpty()) {
    TMessager().MessageDlg(Msg(8), mtInformation, mbOKOnly);
    Item->setText(0, Old.isEmpty() ? Item->text(0) : Old);
    return;
  }
  Item->setText(0, NewText.trimmed());
  // The accepted caption becomes the one to restore if the next edit of the same row is left
  // blank.
  Item->setData(0, Qt::UserRole, Item->text(0));
  FFavoritesChanged = true;
}

void TSettingsWindow::FavListViewSelectItem() {
  UpdateMoveButtons(FavListView, BntFavDel, BntFavUp, BntFavDn);
  // The caption before an in-place edit, to restore an empty one.
  if (QTreeWidgetItem *Item = FavListView->currentItem())
    Item->setData(0, Qt::UserRole, Item->text(0));
}

// ---- Programs

void TSettingsWindow::BntExDelClick() {
  if (SelectedIndex(ListView) < 0 || !AskYes(Msg(5)))
    return;
  DeleteSelected(ListView);
  FProgramsChanged = true;
  BntExClear->setEnabled(ListView->topLevelItemCount() > 0);
  ListViewSelectItem();
}

void TSettingsWindow::BntExClearClick() {
  if (ListView->topLevelItemCount() == 0 || !AskYes(Msg(6)))
    return;
  ListView->clear();
  FProgramsChanged = true;
  BntExClear->setEnabled(false);
  ListViewSelectItem();
}

void TSettingsWindow::BntExUpClick() {
  FProgramsChanged |= MoveSelected(ListView, -1);
}

void TSettingsWindow::BntExDnClick() {
  FProgramsChanged |= MoveSelected(ListView, 1);
}

void TSettingsWindow::ListViewSelectItem() {
  UpdateMoveButtons(ListView, BntExDel, BntExUp, BntExDn);
  BntExEdit->setEnabled(SelectedIndex(ListView) >= 0);
}

void TSettingsWindow::Page10Show() {
  ListView->setFocus();
}

// The edit is left to the timer and not done inside the click; a nonzero Tag on the timer keeps it
// from being started.
void TSettingsWindow::BntExEditClick() {
  if (EPEditTimer->property("Tag").toInt() == 0)
    EPEditTimer->start();
}

// ---- Music

void TSettingsWindow::BntMp3RemoveClick() {
  if (SelectedIndex(ListViewMp3) < 0)
    return;
  DeleteSelected(ListViewMp3);
  FMusicChanged = true;
  BntMp3Clear->setEnabled(ListViewMp3->topLevelItemCount() > 0);
  ListViewMp3SelectItem();
}

void TSettingsWindow::BntMp3ClearClick() {
  ListViewMp3->clear();
  FMusicChanged = true;
  BntMp3Clear->setEnabled(false);
  ListViewMp3SelectItem();
}

void TSettingsWindow::BntMp3UpClick() {
  FMusicChanged |= MoveSelected(ListViewMp3, -1);
}

void TSettingsWindow::BntMp3DownClick() {
  FMusicChanged |= MoveSelected(ListViewMp3, 1);
}

void TSettingsWindow::ListViewMp3SelectItem() {
  UpdateMusicButtons();
}

void TSettingsWindow::UpdateMusicButtons() {
  UpdateMoveButtons(ListViewMp3, BntMp3Remove, BntMp3Up, BntMp3Down);
  // The button's caption tells its role: while it reads Msg(12) it serves to stop, and must stay
  // enabled even with no row selected. Otherwise it needs both FCanPlay and a selection.
  const bool Stop = BntMp3Play->text() == Msg(12);
  BntMp3Play->setEnabled(Stop || (FCanPlay && SelectedIndex(ListViewMp3) >= 0));
}
