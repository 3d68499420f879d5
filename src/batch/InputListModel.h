#pragma once
// TInputListModel: the convert page's input list, a tree model over a TInputNode tree (files
// and folders in list order; folders of the user's own making carry just their name as Path).
// It keeps the file and folder counts, the accepted extensions (ExtList) and does the list's
// work: adding paths with the duplicate question, scanning folders (folder symlinks are listed
// but a folder already open above is not entered again, so link loops end), new folders with
// unique names, renaming folder entries, removing and sorting. Questions and progress go through
// callbacks, so the logic runs without widgets. GUI thread.

#include <functional>
#include <memory>

#include <QAbstractItemModel>
#include <QIcon>
#include <QStringList>

#include "batch/BatchTypes.h"

class TInputListModel : public QAbstractItemModel {
  Q_OBJECT

public:
  explicit TInputListModel(QObject *Parent = nullptr);
  ~TInputListModel() override;

  // The extensions a folder scan and a drop accept at creation (upper case, with the dot).
  static QStringList DefaultExtList();
  // The extensions of a file-type list entry: the patterns between "(" and ")" (when longer
  // than 3 characters), each with everything up to its last "*" removed, upper-cased; empty
  // when the entry names none.
  static QStringList ExtListFromFilter(const QString &Entry);
  QStringList ExtList;
  bool AcceptsExtension(const QString &Path) const;

  TInputNode *Root() const { return FRoot.get(); }
  TInputNode *Node(const QModelIndex &Index) const;
  QModelIndex IndexOf(const TInputNode *Node) const;
  int FileCount() const { return FFileCount; }
  int FolderCount() const { return FFolderCount; }

  // ---- Adding
  // S01's answer for a name already at the level: mrYes, mrNo, mrCancel or mrYesToAll.
  using TAskReplace = std::function<int(const QString &Name)>;
  // Progress in percent (-1: no new figure); answers false to stop.
  using TProgress = std::function<bool(int Percent)>;
  // Settles clashes between Paths and the entries under Parent (names compared ignoring case,
  // through one hashed table of the level): Yes removes the existing entry, No drops the path,
  // Yes to All replaces every later clash without asking. Cancel stops (false) and changes
  // nothing: the entries go only once every question is answered.
  bool ResolveDuplicates(TInputNode *Parent, QStringList &Paths, const TAskReplace &Ask);
  // Adds each existing folder (scanned) and file under Parent; anything else is dropped. False
  // when Progress stopped it (what was added stays).
  bool AddPaths(TInputNode *Parent, const QStringList &Paths, const TProgress &Progress = {});
  // Lists the folder's sub-folders (scanned in turn) and its accepted files under Node, each
  // group in natural order of the upper-cased paths.
  bool ScanFolderEntry(TInputNode *Node, const TProgress &Progress = {});

  // ---- Folders of one's own, renaming, removing
  // "New Folder", else "New Folder(n)" for the first n no child of Parent has (ignoring case).
  QString NewFolderName(const TInputNode *Parent) const;
  // No sibling of Node other than Node itself carries Name (ignoring case).
  bool IsNameFree(const TInputNode *Node, const QString &Name) const;
  TInputNode *CreateFolder(TInputNode *Parent);
  // A new name for a folder entry: not blank, no "/" or "\", the old extension (ignoring case)
  // and unique among the siblings; false otherwise (the name stays).
  bool RenameEntry(TInputNode *Node, const QString &NewName);
  // Called when an edit in a view was refused.
  std::function<void()> OnRenameRefused;
  // Removes the nodes with their entries (a node under another one removed goes with it).
  void RemoveNodes(const QList<TInputNode *> &Nodes);
  void Clear();

  // ---- Sorting
  // Sorts the file entries of Parent and of every folder below by Order (1 name, 2 size, 3 date
  // taken, 4 type, 5..8 descending); folder entries keep their places. DateOf fills DateTaken
  // on first need. False when Progress stopped it.
  using TDateOf = std::function<TDateTime(const QString &Path)>;
  bool SortEntries(TInputNode *Parent, int Order, const TDateOf &DateOf, const TProgress &Progress = {});

  // Set when entries are added, removed or renamed.
  bool ListChanged = false;

  // Qt model.
  QModelIndex index(int Row, int Column, const QModelIndex &Parent = {}) const override;
  QModelIndex parent(const QModelIndex &Child) const override;
  int rowCount(const QModelIndex &Parent = {}) const override;
  int columnCount(const QModelIndex &Parent = {}) const override;
  QVariant data(const QModelIndex &Index, int Role) const override;
  bool setData(const QModelIndex &Index, const QVariant &Value, int Role) override;
  Qt::ItemFlags flags(const QModelIndex &Index) const override;

private:
  TInputNode *AddEntry(TInputNode *Parent, TMyFileObject Entry);
  bool Scan(TInputNode *Node, std::vector<std::pair<quint64, quint64>> &Open, const TProgress &Progress);
  void Uncount(const TInputNode *Node);
  // Removes Parent's children at Rows, one model removal per run of adjacent rows.
  void RemoveChildRows(TInputNode *Parent, std::vector<int> Rows);
  QIcon IconOf(const TMyFileObject &Entry) const;

  std::unique_ptr<TInputNode> FRoot;
  int FFileCount = 0;
  int FFolderCount = 0;
  mutable QIcon FFolderIcon, FFileIcon;
};
