/*
 * Holds the tree of files and folders chosen for a batch and presents it to Qt views as a
 * one-column model. Nodes hang below a hidden root, and each index carries a pointer to its node,
 * so Node and IndexOf translate between the two. AddPaths and Scan fill the tree from disk, while
 * the removal, renaming and sorting methods rearrange it. Changes to the tree must be paired with
 * the matching Qt begin and end signals, and the file and folder counts must follow the nodes.
 * ListChanged records that the content was altered.
 */
#include "InputListModel.h"

#include <algorithm>
#include <set>

#include <sys/stat.h>

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>

#include "controls/FolderScan.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/strnatcmp.h"

namespace {

TMyFileObject FolderEntry(const QString &Path) {
  TMyFileObject E;
  E.Path = RemoveTrailingBackslash(Path);
  E.Name = FolderNameOfPath(E.Path);
  E.IsFolder = true;
  return E;
}

// DateTaken is not read here; SortEntries looks it up when a date order needs it.
TMyFileObject FileEntry(const QFileInfo &Info) {
  TMyFileObject E;
  E.Path = Info.absoluteFilePath();
  E.Name = Info.fileName();
  E.Size = Info.size();
  E.FileDate = QDateTimeToDateTime(Info.lastModified());
  return E;
}

// Device and inode of a folder (links followed); false when it cannot be read.
bool FolderIdentity(const QString &Path, std::pair<quint64, quint64> &Id) {
  struct stat St {};
  if (::stat(QFile::encodeName(Path).constData(), &St) != 0)
    return false;
  Id = {quint64(St.st_dev), quint64(St.st_ino)};
  return true;
}

TFileSortItem SortItem(const TMyFileObject &E, bool ByDateTaken) {
  return {E.Path, E.Size, ByDateTaken ? E.DateTaken : E.FileDate};
}

bool SameName(const QString &A, const QString &B) {
  return A.compare(B, Qt::CaseInsensitive) == 0;
}

// The key under which SameName names meet.
QString NameKey(const QString &Name) {
  return Name.toCaseFolded();
}

} // namespace

// The root exists for the model's whole life and stands for the invalid index.
TInputListModel::TInputListModel(QObject *Parent)
    : QAbstractItemModel(Parent), ExtList(DefaultExtList()), FRoot(std::make_unique<TInputNode>()) {}

TInputListModel::~TInputListModel() = default;

QStringList TInputListModel::DefaultExtList() {
  return {".JPG", ".JPEG", ".BMP", ".GIF", ".TIF", ".TIFF", ".PNG", ".PCX", ".WMF",
          ".ICO", ".JP2",  ".J2K", ".TGA", ".PSD", ".CRW", ".NEF", ".CR2", ".RAF",
          ".ORF", ".DNG",  ".MRW", ".PEF", ".SRF", ".ARW", ".RW2", ".X3F"};
}

// Turns a file dialog entry into extensions: "Images (*.jpg;*.png)" gives ".JPG" and ".PNG".
// Without a bracketed part, or with one of three characters or fewer such as "*.*", the list is
// empty.
QStringList TInputListModel::ExtListFromFilter(const QString &Entry) {
  const int Open = static_cast<int>(Entry.indexOf(QLatin1Char('(')));
  const int Close = static_cast<int>(Entry.lastIndexOf(QLatin1Char(')')));
  if (Open < 0 || Close <= Open)
    return {};
  const QString Filter = Entry.mid(Open + 1, Close - Open - 1);
  if (Filter.size() <= 3)
    return {};
  QStringList Exts;
  for (const QString &Pattern : Filter.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    Exts << Pattern.mid(Pattern.lastIndexOf(QLatin1Char('*')) + 1).toUpper();
  return Exts;
}

// The extension is compared in upper case, so ExtList must hold upper-case entries. Scan applies
// this test; files handed directly to AddPaths are taken without it.
bool TInputListModel::AcceptsExtension(const QString &Path) const {
  const QString Ext = UpperExtension(QFileInfo(Path).fileName());
  return !Ext.isEmpty() && ExtList.contains(Ext);
}

TInputNode *TInputListModel::Node(const QModelIndex &Index) const {
  return Index.isValid() ? static_cast<TInputNode *>(Index.internalPointer()) : FRoot.get();
}

// The root yields an invalid index, which is what Qt expects as the parent of top-level rows.
QModelIndex TInputListModel::IndexOf(const TInputNode *N) const {
  if (!N || N == FRoot.get() || !N->Parent())
    return {};
  return createIndex(N->Row(), 0, const_cast<TInputNode *>(N));
}

TInputNode *TInputListModel::AddEntry(TInputNode *Parent, TMyFileObject Entry) {
  const int Row = Parent->Count();
  beginInsertRows(IndexOf(Parent), Row, Row);
  (Entry.IsFolder ? FFolderCount : FFileCount) += 1;
  TInputNode *N = Parent->Add(std::move(Entry));
  endInsertRows();
  ListChanged = true;
  return N;
}

// Asks first and removes last. Cancel therefore leaves both the tree and Paths untouched, and the
// row numbers collected in Replaced stay valid while questions are asked. Without an Ask callback,
// clashes are replaced.
bool TInputListModel::ResolveDuplicates(TInputNode *Parent, QStringList &Paths, const TAskReplace &Ask) {
  // The level's names once, so that a large addition to a large list stays linear.
  QHash<QString, int> RowOf;
  RowOf.reserve(Parent->Count());
  for (int I = Parent->Count() - 1; I >= 0; --I)
    RowOf.insert(NameKey(Parent->Child(I)->Entry.Name), I); // the first of equal names wins
  bool YesToAll = false;
  QStringList Kept;
  std::vector<int> Replaced;
  for (const QString &Path : Paths) {
    const auto Clash = RowOf.constFind(NameKey(FolderNameOfPath(Path)));
    if (Clash == RowOf.cend()) {
      Kept << Path;
      continue;
    }
    const int Answer = YesToAll ? mrYesToAll : (Ask ? Ask(FolderNameOfPath(Path)) : mrYes);
    if (Answer == mrCancel)
      return false;
    if (Answer == mrNo)
      continue;
    YesToAll = YesToAll || Answer == mrYesToAll;
    // Two incoming paths with the same name can record the same row twice; RemoveChildRows drops
    // the repeat.
    Replaced.push_back(*Clash);
    Kept << Path;
  }
  RemoveChildRows(Parent, std::move(Replaced));
  Paths = Kept;
  return true;
}

// Removes rows in consecutive runs, one signal pair for each: 5, 2, 3, 3 becomes 2, 3, 5, then row
// 5 goes, then rows 2 to 3.
void TInputListModel::RemoveChildRows(TInputNode *Parent, std::vector<int> Rows) {
  std::sort(Rows.begin(), Rows.end());
  Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
  // From the last run to the first, so that the rows before stay where they are.
  for (size_t End = Rows.size(); End > 0;) {
    size_t Begin = End - 1;
    while (Begin > 0 && Rows[Begin - 1] == Rows[Begin] - 1)
      --Begin;
    const int First = Rows[Begin], Last = Rows[End - 1];
    beginRemoveRows(IndexOf(Parent), First, Last);
    // Counting has to walk the subtrees while they still exist, so it precedes Remove.
    for (int Row = First; Row <= Last; ++Row)
      Uncount(Parent->Child(Row));
    Parent->Remove(First, Last - First + 1);
    endRemoveRows();
    ListChanged = true;
    End = Begin;
  }
}

// A null Parent means the top level. False means Progress asked to stop; entries added until then
// stay. Paths that are neither a folder nor a file are skipped, and name clashes are not checked
// here.
bool TInputListModel::AddPaths(TInputNode *Parent, const QStringList &Paths, const TProgress &Progress) {
  if (!Parent)
    Parent = FRoot.get();
  for (int I = 0; I < Paths.size(); ++I) {
    const QFileInfo Info(Paths[I]);
    if (Info.isDir()) {
      TInputNode *N = AddEntry(Parent, FolderEntry(Info.absoluteFilePath()));
      if (!ScanFolderEntry(N, Progress))
        return false;
    } else if (Info.isFile()) {
      AddEntry(Parent, FileEntry(Info));
    }
    // The 64-bit product cannot overflow for long lists. With four paths, the third (I = 2)
    // reports 50.
    if (Progress && !Progress(int(qint64(I) * 100 / Paths.size())))
      return false;
  }
  return true;
}

bool TInputListModel::ScanFolderEntry(TInputNode *Node, const TProgress &Progress) {
  // The loop climbs from Node and inserts at the front, so the outermost folder comes first and
  // Node last, matching the way Scan pushes and pops at the back.
  std::vector<std::pair<quint64, quint64>> Open;
  // The folders above Node (when they are real folders) count as open too.
  for (const TInputNode *P = Node; P && P != FRoot.get(); P = P->Parent())
    if (std::pair<quint64, quint64> Id;
        P->Entry.IsFolder && QDir::isAbsolutePath(P->Entry.Path) && FolderIdentity(P->Entry.Path, Id))
      Open.insert(Open.begin(), Id);
  if (!Open.empty())
    Open.pop_back(); // Node's own identity is pushed by Scan
  return Scan(Node, Open, Progress);
}

// Fills Node depth first, subfolders before files. Open holds the identities of the folders on the
// current path, which stops endless descent through links. False means only that Progress asked to
// stop; an unreadable folder counts as done.
bool TInputListModel::Scan(TInputNode *Node, std::vector<std::pair<quint64, quint64>> &Open,
                           const TProgress &Progress) {
  std::pair<quint64, quint64> Id;
  // A folder created in the list has a bare name as its path. Without the absolute-path test it
  // would be looked up relative to the working directory.
  if (!QDir::isAbsolutePath(Node->Entry.Path) || !FolderIdentity(Node->Entry.Path, Id) || std::find(Open.begin(), Open.end(), Id) != Open.end())
    return true; // unreadable, or a link back to a folder being scanned
  Open.push_back(Id);
  const QFileInfoList Infos = QDir(Node->Entry.Path)
                                  .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                 QDir::NoSort);
  std::vector<TMyFileObject> Folders, Files;
  for (const QFileInfo &Info : Infos) {
    if (Info.isDir())
      Folders.push_back(FolderEntry(Info.absoluteFilePath()));
    else if (Info.isFile() && AcceptsExtension(Info.fileName()))
      Files.push_back(FileEntry(Info));
  }
  const auto ByName = [](const TMyFileObject &A, const TMyFileObject &B) {
    return CompareItemsByName(SortItem(A, false), SortItem(B, false)) < 0;
  };
  std::stable_sort(Folders.begin(), Folders.end(), ByName);
  std::stable_sort(Files.begin(), Files.end(), ByName);
  bool Going = true;
  for (TMyFileObject &F : Folders) {
    // A link back to a folder being scanned is left out.
    if (std::pair<quint64, quint64> Sub; FolderIdentity(F.Path, Sub) && std::find(Open.begin(), Open.end(), Sub) != Open.end())
      continue;
    // The folder enters the tree before its contents, since the recursion adds rows below it. A
    // stopped scan can therefore leave it partly filled.
    TInputNode *SubNode = AddEntry(Node, std::move(F));
    // Progress gets -1 because the total is unknown during a scan.
    if (!Scan(SubNode, Open, Progress) || (Progress && !Progress(-1))) {
      Going = false;
      break;
    }
  }
  // Files go in as one block with a single signal: three files behind two folders take rows 2 to
  // 4. An empty list must be skipped, as its last row would lie before its first.
  if (Going && !Files.empty()) {
    const int First = Node->Count();
    beginInsertRows(IndexOf(Node), First, First + static_cast<int>(Files.size()) - 1);
    for (TMyFileObject &F : Files)
      Node->Add(std::move(F));
    FFileCount += static_cast<int>(Files.size());
    endInsertRows();
    ListChanged = true;
  }
  // Only folders on the current path are refused, so the same folder may appear again in another
  // branch.
  Open.pop_back();
  return Going;
}

// Tries "New Folder", then "New Folder(1)", "New Folder(2)" and so on, ignoring case, until no
// sibling has the name.
QString TInputListModel::NewFolderName(const TInputNode *Parent) const {
  const auto Taken = [Parent](const QString &Name) {
    for (int I = 0; I < Parent->Count(); ++I)
      if (SameName(Parent->Child(I)->Entry.Name, Name))
        return true;
    return false;
  };
  QString Name = QStringLiteral("New Folder");
  for (int N = 1; Taken(Name); ++N)
    Name = QStringLiteral("New Folder(%1)").arg(N);
  return Name;
}

// N itself is left out of the comparison, so changing only the case of its name, "Photos" to
// "photos", is allowed.
bool TInputListModel::IsNameFree(const TInputNode *N, const QString &Name) const {
  const TInputNode *Parent = N->Parent() ? N->Parent() : FRoot.get();
  for (int I = 0; I < Parent->Count(); ++I)
    if (Parent->Child(I) != N && SameName(Parent->Child(I)->Entry.Name, Name))
      return false;
  return true;
}

TInputNode *TInputListModel::CreateFolder(TInputNode *Parent) {
  if (!Parent)
    Parent = FRoot.get();
  TMyFileObject E;
  // Equal name and path mark a folder that exists only in the list; RenameEntry relies on this.
  E.Name = E.Path = NewFolderName(Parent);
  E.IsFolder = true;
  return AddEntry(Parent, std::move(E));
}

// Only folders can be renamed. A refused name changes nothing, and the unchanged name counts as
// success without marking the list as changed.
bool TInputListModel::RenameEntry(TInputNode *N, const QString &NewName) {
  if (!N || N == FRoot.get() || !N->Entry.IsFolder)
    return false;
  // Entry names become parts of output paths in TConvertRun, where a slash would add a level. The
  // extension may differ only in case.
  if (NewName.trimmed().isEmpty() || NewName.contains(QLatin1Char('/')) || NewName.contains(QLatin1Char('\\')) ||
      UpperExtension(NewName) != UpperExtension(N->Entry.Name) || !IsNameFree(N, NewName))
    return false;
  if (NewName == N->Entry.Name)
    return true;
  // A folder of one's own is named by its name; a real folder keeps its path and shows the name.
  if (N->Entry.Path == N->Entry.Name)
    N->Entry.Path = NewName;
  // The name is set after the path, because the test above compares the path with the old name.
  N->Entry.Name = NewName;
  const QModelIndex I = IndexOf(N);
  emit dataChanged(I, I);
  ListChanged = true;
  return true;
}

// Takes N and everything below it out of the counts, so call it before the node is destroyed.
void TInputListModel::Uncount(const TInputNode *N) {
  (N->Entry.IsFolder ? FFolderCount : FFileCount) -= 1;
  for (int I = 0; I < N->Count(); ++I)
    Uncount(N->Child(I));
}

// Settles which nodes to remove before touching the tree. If a folder and a file inside it are
// both listed, only the folder is removed explicitly; otherwise the file's pointer would dangle
// once the folder is gone.
void TInputListModel::RemoveNodes(const QList<TInputNode *> &Nodes) {
  // Only nodes no other listed node holds: the others go with them.
  const std::set<const TInputNode *> Set(Nodes.begin(), Nodes.end());
  std::vector<TInputNode *> Tops;
  for (TInputNode *N : Nodes) {
    // Null pointers, the root and nodes without a parent are treated as covered and drop out.
    bool Covered = !N || N == FRoot.get() || !N->Parent();
    for (const TInputNode *P = N ? N->Parent() : nullptr; P && !Covered; P = P->Parent())
      Covered = Set.count(P) > 0;
    if (!Covered && std::find(Tops.begin(), Tops.end(), N) == Tops.end())
      Tops.push_back(N);
  }
  for (TInputNode *N : Tops) {
    // The row is asked for at each turn, since removing an earlier sibling shifts the later ones.
    const int Row = N->Row();
    beginRemoveRows(IndexOf(N->Parent()), Row, Row);
    Uncount(N);
    N->Parent()->Remove(Row);
    endRemoveRows();
    ListChanged = true;
  }
}

void TInputListModel::Clear() {
  beginResetModel();
  FRoot->Clear();
  FFileCount = FFolderCount = 0;
  endResetModel();
  ListChanged = true;
}

// Sorts the files of Parent and of all folders below it; folders keep their places. An Order
// without a comparison does nothing and returns true. On a stop the result is false, and levels
// already sorted stay sorted.
bool TInputListModel::SortEntries(TInputNode *Parent, int Order, const TDateOf &DateOf, const TProgress &Progress) {
  const TFileSortCompare Compare = FileSortCompareOf(Order);
  if (!Compare)
    return true;
  const bool ByDate = Order == 3 || Order == 7;
  // Views hold persistent indexes for things like selection and expanded folders. Their nodes are
  // remembered by pointer, because the row numbers are about to change.
  emit layoutAboutToBeChanged();
  const QModelIndexList Persistent = persistentIndexList();
  std::vector<TInputNode *> Held;
  for (const QModelIndex &I : Persistent)
    Held.push_back(Node(I));

  bool Going = true;
  std::function<void(TInputNode *)> SortLevel = [&](TInputNode *P) {
    std::vector<int> FilePlaces;
    for (int I = 0; I < P->Count() && Going; ++I) {
      TMyFileObject &E = P->Child(I)->Entry;
      if (E.IsFolder)
        continue;
      FilePlaces.push_back(I);
      // The date found is kept in the entry, so a later sort need not ask again. A file without
      // one falls back to its file date.
      if (ByDate && E.DateTaken == 0) {
        E.DateTaken = DateOf ? DateOf(E.Path) : 0;
        if (E.DateTaken == 0)
          E.DateTaken = E.FileDate;
      }
      if (Progress && !Progress(-1))
        Going = false;
    }
    // A stop while dates are gathered leaves this level in its old order.
    if (!Going)
      return;
    std::vector<int> Files = FilePlaces;
    std::stable_sort(Files.begin(), Files.end(), [&](int A, int B) {
      return Compare(SortItem(P->Child(A)->Entry, ByDate), SortItem(P->Child(B)->Entry, ByDate)) < 0;
    });
    // NewOrder gives the old row for each new place. For the level B, folder, A the file places
    // are 0 and 2, the sorted files 2 and 0, and the result 2, 1, 0: A, folder, B.
    std::vector<int> NewOrder(static_cast<size_t>(P->Count()));
    for (int I = 0; I < P->Count(); ++I)
      NewOrder[static_cast<size_t>(I)] = I;
    for (size_t K = 0; K < FilePlaces.size(); ++K)
      NewOrder[static_cast<size_t>(FilePlaces[K])] = Files[K];
    P->Reorder(NewOrder);
    for (int I = 0; I < P->Count() && Going; ++I)
      if (P->Child(I)->Entry.IsFolder)
        SortLevel(P->Child(I));
  };
  SortLevel(Parent ? Parent : FRoot.get());

  QModelIndexList Moved;
  for (TInputNode *N : Held)
    Moved << IndexOf(N);
  // Also reached after a stop, since levels may have moved already and the layout signal needs its
  // counterpart.
  changePersistentIndexList(Persistent, Moved);
  emit layoutChanged();
  return Going;
}

QModelIndex TInputListModel::index(int Row, int Column, const QModelIndex &Parent) const {
  const TInputNode *P = Node(Parent);
  if (Column != 0 || Row < 0 || Row >= P->Count())
    return {};
  return createIndex(Row, 0, P->Child(Row));
}

// A top-level node has the root as parent, for which IndexOf returns the invalid index.
QModelIndex TInputListModel::parent(const QModelIndex &Child) const {
  if (!Child.isValid())
    return {};
  return IndexOf(Node(Child)->Parent());
}

int TInputListModel::rowCount(const QModelIndex &Parent) const {
  if (Parent.column() > 0)
    return 0;
  return Node(Parent)->Count();
}

int TInputListModel::columnCount(const QModelIndex &) const {
  return 1;
}

QIcon TInputListModel::IconOf(const TMyFileObject &E) const {
  // Icons are fetched at the first request and then reused for every entry.
  if (FFolderIcon.isNull()) {
    const QFileIconProvider Provider;
    FFolderIcon = Provider.icon(QFileIconProvider::Folder);
    FFileIcon = Provider.icon(QFileIconProvider::File);
  }
  return E.IsFolder ? FFolderIcon : FFileIcon;
}

QVariant TInputListModel::data(const QModelIndex &Index, int Role) const {
  if (!Index.isValid())
    return {};
  const TMyFileObject &E = Node(Index)->Entry;
  switch (Role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    return E.Name;
  case Qt::DecorationRole:
    return IconOf(E);
  case Qt::ToolTipRole:
    return E.Path;
  default:
    return {};
  }
}

// Called when an edit in the view is committed. A refused name goes to OnRenameRefused, and the
// false result leaves the old name standing.
bool TInputListModel::setData(const QModelIndex &Index, const QVariant &Value, int Role) {
  if (!Index.isValid() || Role != Qt::EditRole)
    return false;
  if (RenameEntry(Node(Index), Value.toString()))
    return true;
  if (OnRenameRefused)
    OnRenameRefused();
  return false;
}

// The invalid index is the empty area of the view, where a drop means the top level. Folders
// accept drops and can be renamed; files can only be selected.
Qt::ItemFlags TInputListModel::flags(const QModelIndex &Index) const {
  if (!Index.isValid())
    return Qt::ItemIsDropEnabled;
  Qt::ItemFlags F = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (Node(Index)->Entry.IsFolder)
    F |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
  return F;
}
