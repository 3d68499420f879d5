#pragma once
// TCopyMoveFolder: asks for the destination folder of a copy or move. The path is typed (with
// folder completion), taken from the recent destinations (History) or the favourite folders
// (Favorites), or browsed for; a missing folder is created on request. Created once and kept by
// the main window (FCopyMoveFolder); the caller sets FileCount, SingleName, Mode, Sources and
// CallerForm, shows it modally and reads ChosenFolder (empty when cancelled) and FolderCreated.
// The history is stored in the settings at every close. GUI thread.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TMyStringCollection30;

class TCopyMoveFolder : public QDialog {
  Q_OBJECT

public:
  explicit TCopyMoveFolder(QWidget *Parent = nullptr);

  // The stored history holds at most this many destinations.
  static constexpr int MaxHistory = 31;

  QLabel *Label1;
  QLineEdit *FolderText;
  QPushButton *BntFolderSelect, *BntOK, *BntCancel, *BntFav, *BntClear;
  QTabWidget *Pages;
  QWidget *Page1, *Page2;
  QTreeWidget *HisListView, *FavListView;
  // S01 "Destination folder is not specified." .. S11.
  TMyStringCollection30 *MyStringCollection;

  // Set by the caller.
  int FileCount = 0;
  QString SingleName; // the one entry's name, empty for several
  int Mode = 0;       // 0 copy, 1 move
  QStringList Sources; // the entries: a move into the folder they all lie in is refused
  QPointer<QWidget> CallerForm;
  // Read back.
  QString ChosenFolder;
  bool FolderCreated = false;

  QString Msg(int Number) const;
  // The history entries, most recent first.
  QStringList HistoryEntries() const;

  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormClose();
  // True when the key was taken (Esc, Enter, C or M).
  bool FormKeyDown(int Key);
  void PagesChange();
  void RefreshFavorites();
  void BntOKClick();
  void BntCancelClick();
  void BntFolderSelectClick();
  // The folder the path box names, as OK and Browse take it; empty when the box is.
  QString TypedFolder();
  void BntFavClick();
  void BntClearClick();
  void HisListViewSelectItem(QTreeWidgetItem *Item);
  void HisListViewChange();
  void FavListViewSelectItem(QTreeWidgetItem *Item);
  // A double click on the focused, selected item acts as OK.
  void ListViewDblClick(QTreeWidget *List, QTreeWidgetItem *Item);

protected:
  void showEvent(QShowEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void done(int Result) override;

private:
  QTreeWidget *ActiveList() const;
  void AcceptFolder(const QString &Folder);
};
