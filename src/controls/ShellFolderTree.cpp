/*
 * Builds and maintains a folder tree whose items carry their path, kind and listed state in data
 * roles. Opening a node lists its folder on the GUI thread through Populate, while the arrow of an
 * unlisted node comes from a pool check whose answer is queued back to the GUI thread. Selecting a
 * path walks down from a top node and lists folders on the way; refreshing deletes a node's
 * children, lists them again and restores what was open and selected by path. Code that rebuilds
 * nodes blocks the tree's signals, because its own handlers would otherwise run in the middle of
 * the change.
 */
#include "ShellFolderTree.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>

#include "platform/base/OstrelUtils.h"
#include "platform/base/strnatcmp.h"

namespace {

// PathRole holds the folder without a trailing slash ("/" excepted) and is empty for Computer.
// PopulatedRole tells whether the children have been listed.
enum { PathRole = Qt::UserRole + 1, SpecialRole, PopulatedRole };

// Drops one trailing slash but leaves "/" whole: "/a/" gives "/a".
QString NoSlash(const QString &Path) {
  return Path.size() > 1 && Path.endsWith(u'/') ? Path.chopped(1) : Path;
}

// The added slash keeps "/data/ab" from counting as under "/data/a". The root needs its own case,
// because "/" plus a slash would match no ordinary path.
bool IsUnder(const QString &Path, const QString &Folder) {
  if (Folder == u"/")
    return Path.startsWith(u'/');
  return Path == Folder || Path.startsWith(Folder + u'/');
}

QIcon FolderIcon() {
  static const QIcon Icon = QFileIconProvider().icon(QFileIconProvider::Folder);
  return Icon;
}

} // namespace

namespace {
std::function<std::vector<TMountedVolume>()> &MountedVolumesSource() {
  static std::function<std::vector<TMountedVolume>()> Source;
  return Source;
}
} // namespace

void SetMountedVolumesSource(std::function<std::vector<TMountedVolume>()> Source) {
  MountedVolumesSource() = std::move(Source);
}

std::vector<TMountedVolume> MountedVolumes() {
  if (MountedVolumesSource())
    return MountedVolumesSource()();
  std::vector<TMountedVolume> L;
  for (const QStorageInfo &S : QStorageInfo::mountedVolumes()) {
    if (!S.isValid() || !S.isReady())
      continue;
    const QString Root = S.rootPath();
    if (Root != u"/" && !S.device().startsWith("/dev/"))
      continue; // kernel and memory file systems
    QString Name = S.displayName();
    // Qt gives the root path as the display name of a volume without a label, so such a volume is
    // named after its mount point's folder instead.
    if (Name.isEmpty() || Name == Root)
      Name = Root == u"/" ? QStringLiteral("File System") : FolderNameOfPath(Root);
    L.push_back({Name, Root});
  }
  return L;
}

namespace {

// Calls Visit with each subfolder name in directory order until it returns false.
void ForEachSubfolder(const QString &Folder, bool ShowHidden,
                      const std::function<bool(const QString &)> &Visit) {
  DIR *D = ::opendir(QFile::encodeName(Folder).constData());
  if (!D)
    return;
  const int Fd = ::dirfd(D);
  while (const dirent *E = ::readdir(D)) {
    const char *N = E->d_name;
    // "." and ".." are skipped even with ShowHidden, which keeps the tree from looping back on
    // itself.
    if (N[0] == '.' && (!ShowHidden || N[1] == 0 || (N[1] == '.' && N[2] == 0)))
      continue;
    // The entry type spares plain files a stat. Links, and entries whose file system reports no
    // type, still have to go through it.
    if (E->d_type != DT_DIR && E->d_type != DT_LNK && E->d_type != DT_UNKNOWN)
      continue;
    struct stat St {};
    // Flags of 0 make fstatat follow links, so a link is judged by its target, and a broken one
    // fails here.
    if (::fstatat(Fd, N, &St, 0) != 0 || !S_ISDIR(St.st_mode))
      continue;
    const QByteArray Raw(N);
    const QString Name = QFile::decodeName(Raw);
    // The name must give the same bytes when encoded again; otherwise a path built from the text
    // would point at something else.
    if (QFile::encodeName(Name) != Raw)
      continue;
    if (!Visit(Name))
      break;
  }
  ::closedir(D);
}

} // namespace

bool HasSubfolder(const QString &Folder, bool ShowHidden) {
  bool Found = false;
  ForEachSubfolder(Folder, ShowHidden, [&Found](const QString &) {
    Found = true;
    return false;
  });
  return Found;
}

QStringList ListSubfolders(const QString &Folder, bool ShowHidden) {
  QStringList Names;
  ForEachSubfolder(Folder, ShowHidden, [&Names](const QString &Name) {
    Names << Name;
    return true;
  });
  std::sort(Names.begin(), Names.end(), FolderNameLess);
  return Names;
}

bool FolderNameLess(const QString &A, const QString &B) {
  // Names that differ only in case tie when upper-cased, so the exact text decides: "Abc" comes
  // before "abc". Without this the order of ties would be left to the sort, and
  // RefreshNodeIfChanged could see a change where there is none.
  const int R = NatCompareText(A.toUpper(), B.toUpper());
  return R != 0 ? R < 0 : A < B;
}

TShellFolderTree::TShellFolderTree(QWidget *Parent) : QTreeWidget(Parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setIndentation(19);
  setUniformRowHeights(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setExpandsOnDoubleClick(true);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  header()->setStretchLastSection(false);
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *I) { Populate(I); });
  connect(this, &QTreeWidget::currentItemChanged, this, [this] { emit SelectionChanged(); });
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *I, int) { ItemTextChanged(I); });
  // The selection keeps its colour while another control has the focus.
  QPalette Pal = palette();
  for (const QPalette::ColorRole Role : {QPalette::Highlight, QPalette::HighlightedText})
    Pal.setColor(QPalette::Inactive, Role, Pal.color(QPalette::Active, Role));
  setPalette(Pal);
  FCheckPool.setMaxThreadCount(2);
  RootAtDesktop();
}

// The order matters: the flag stops jobs that have not begun scanning and keeps late answers from
// being posted, clear drops jobs still queued, and waitForDone holds the object alive for those
// running. A scan under way runs to its end, since HasSubfolder does not look at the flag.
TShellFolderTree::~TShellFolderTree() {
  *FStopChecks = true;
  FCheckPool.clear();
  FCheckPool.waitForDone();
}

QTreeWidgetItem *TShellFolderTree::NewNode(QTreeWidgetItem *Parent, const QString &Text, const QString &Path,
                                           TSpecialFolder Special) {
  // The item joins the tree as it is constructed, which the check below relies on: indexFromItem
  // gives a valid index only for an item in the tree.
  auto *I = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(this);
  I->setText(0, Text);
  I->setData(0, PathRole, Path);
  I->setData(0, SpecialRole, static_cast<int>(Special));
  I->setData(0, PopulatedRole, false);
  I->setIcon(0, FolderIcon());
  if (Path.isEmpty()) {
    I->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator); // Computer: its volumes
  } else {
    I->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    CheckSubfolders(I);
  }
  return I;
}

void TShellFolderTree::CheckSubfolders(QTreeWidgetItem *Node) {
  const QString Path = Node ? Node->data(0, PathRole).toString() : QString();
  if (Path.isEmpty())
    return;
  // Several nodes can show the same folder, such as the Desktop node and the same folder under
  // Home. The first one starts the job and the others just join its list.
  QList<QPersistentModelIndex> &Waiting = FChecks[Path];
  Waiting << QPersistentModelIndex(indexFromItem(Node));
  if (Waiting.size() > 1)
    return; // its check is on its way
  // The worker gets copies of the setting, the path and the flag's pointer, so it reads no member
  // that the GUI thread may be changing.
  const bool Hidden = FShowHidden;
  const std::shared_ptr<std::atomic<bool>> Stop = FStopChecks;
  // The destructor waits for the pool, so the tree outlives every check.
  FCheckPool.start([this, Path, Hidden, Stop] {
    if (*Stop)
      return;
    const bool Has = HasSubfolder(Path, Hidden);
    // Items may be touched only on the GUI thread, so the answer travels through the event loop.
    if (!*Stop)
      QMetaObject::invokeMethod(
          this, [this, Path, Has] { SubfolderChecked(Path, Has); }, Qt::QueuedConnection);
  });
}

void TShellFolderTree::SubfolderChecked(const QString &Path, bool Has) {
  // Taking the entry out lets a later check of this path start a new job. Indexes of nodes deleted
  // meanwhile have become invalid and are skipped. A node listed meanwhile already has its arrow
  // from Populate, which an older answer must not overwrite.
  for (const QPersistentModelIndex &I : FChecks.take(Path))
    if (QTreeWidgetItem *Node = I.isValid() ? itemFromIndex(I) : nullptr;
        Node && !Node->data(0, PopulatedRole).toBool())
      Node->setChildIndicatorPolicy(Has ? QTreeWidgetItem::ShowIndicator
                                        : QTreeWidgetItem::DontShowIndicator);
}

void TShellFolderTree::ClearNodes() {
  const QSignalBlocker Block(this);
  // The edited item is about to be deleted, so the pointer must not outlive it.
  FEditing = nullptr;
  clear();
}

void TShellFolderTree::RootAtDesktop() {
  ClearNodes();
  FRootFolder.clear();
  const QSignalBlocker Block(this);
  const QString Home = NoSlash(QDir::homePath());
  QTreeWidgetItem *H = NewNode(nullptr, QStringLiteral("Home"), Home, SF_PERSONAL);
  H->setIcon(0, QIcon::fromTheme(QStringLiteral("user-home"), FolderIcon()));
  const QString Desktop = NoSlash(GetDesktopFolderPath());
  // The home folder can double as the desktop folder; a second node would then only repeat Home.
  if (!Desktop.isEmpty() && Desktop != Home && FolderExistsQuiet(Desktop)) {
    QTreeWidgetItem *D = NewNode(nullptr, QStringLiteral("Desktop"), Desktop, SF_DESKTOPDIRECTORY);
    D->setIcon(0, QFileIconProvider().icon(QFileIconProvider::Desktop));
  }
  QTreeWidgetItem *C = NewNode(nullptr, QStringLiteral("Computer"), QString(), SF_DRIVES);
  C->setIcon(0, QFileIconProvider().icon(QFileIconProvider::Computer));
  QTreeWidgetItem *Root = NewNode(nullptr, QStringLiteral("/"), QStringLiteral("/"), SF_FILESYSTEMFOLDER);
  Root->setIcon(0, QFileIconProvider().icon(QFileIconProvider::Drive));
  // Signals are still blocked, so selecting Home emits no SelectionChanged; a caller that depends
  // on the selection has to act on it itself.
  setCurrentItem(H);
}

void TShellFolderTree::RootAt(const QString &Folder) {
  if (!FolderExistsQuiet(Folder)) {
    RootAtDesktop();
    return;
  }
  ClearNodes();
  const QString Path = NoSlash(ShellNormalizedPath(Folder));
  // This must not stay empty, because an empty FRootFolder is what marks a tree rooted at the
  // desktop.
  FRootFolder = AddTrailingBackslash(Path);
  const QSignalBlocker Block(this);
  QTreeWidgetItem *Root = NewNode(nullptr, FolderNameOfPath(Path), Path, SF_FILESYSTEMFOLDER);
  Populate(Root); // its expansion is not signalled here
  Root->setExpanded(true);
  setCurrentItem(Root);
}

bool TShellFolderTree::Holds(const QString &Folder) const {
  return IsRootedAtDesktop() || IsInFolder(Folder, FRootFolder);
}

void TShellFolderTree::RootAtDesktopUnlessHeld(const QString &Folder) {
  if (!Holds(Folder))
    RootAtDesktop();
}

TFolderID TShellFolderTree::NodeID(const QTreeWidgetItem *Node) const {
  TFolderID ID;
  if (!Node)
    return ID;
  ID.Special = static_cast<TSpecialFolder>(Node->data(0, SpecialRole).toInt());
  ID.Path = Node->data(0, PathRole).toString();
  return ID;
}

QString TShellFolderTree::NodeFolder(const QTreeWidgetItem *Node) const {
  return Node ? AddTrailingBackslash(Node->data(0, PathRole).toString()) : QString();
}

void TShellFolderTree::Populate(QTreeWidgetItem *Node) {
  if (!Node || Node->data(0, PopulatedRole).toBool())
    return;
  // Setting data on a node that is being renamed would otherwise reach ItemTextChanged and be
  // taken for the end of the edit.
  const QSignalBlocker Block(this);
  // From here on further calls return at once; RefreshNode and SetNodeFolder clear the mark to
  // have the folder listed again.
  Node->setData(0, PopulatedRole, true);
  const QString Path = Node->data(0, PathRole).toString();
  if (Path.isEmpty()) { // Computer
    for (const TMountedVolume &V : MountedVolumes()) {
      QTreeWidgetItem *I = NewNode(Node, V.DisplayName, NoSlash(V.RootPath), SF_FILESYSTEMFOLDER);
      I->setIcon(0, QFileIconProvider().icon(QFileIconProvider::Drive));
    }
  } else {
    // With the slash on the base, joining works for the root too: "/" and "usr" give "/usr", "/a"
    // and "b" give "/a/b".
    const QString Base = AddTrailingBackslash(Path);
    for (const QString &Name : ListSubfolders(Base, FShowHidden))
      NewNode(Node, Name, Base + Name, SF_FILESYSTEMFOLDER);
  }
  // The real child count now replaces the worker's answer, so a folder found empty loses its
  // arrow.
  Node->setChildIndicatorPolicy(Node->childCount() ? QTreeWidgetItem::ShowIndicator
                                                   : QTreeWidgetItem::DontShowIndicator);
}

// Lists the node if needed, then matches the last part of each child's stored path exactly,
// including case. Populate accepts a null node but the loop does not, so Node must be set.
QTreeWidgetItem *TShellFolderTree::ChildNamed(QTreeWidgetItem *Node, const QString &Name) {
  Populate(Node);
  for (int I = 0; I < Node->childCount(); ++I)
    if (FolderNameOfPath(Node->child(I)->data(0, PathRole).toString()) == Name)
      return Node->child(I);
  return nullptr;
}

bool TShellFolderTree::SelectPath(const QString &Folder) {
  return SelectPathIn(Folder, true);
}

bool TShellFolderTree::SelectPathIn(const QString &Folder, bool MayRelist) {
  const QString Path = NoSlash(ShellNormalizedPath(Folder));
  if (!Path.startsWith(u'/'))
    return false;
  // The top node whose folder is the longest start of Path.
  QTreeWidgetItem *Start = nullptr;
  QString StartPath;
  for (int I = 0; I < topLevelItemCount(); ++I) {
    const QString P = topLevelItem(I)->data(0, PathRole).toString();
    if (!P.isEmpty() && IsUnder(Path, P) && P.size() > StartPath.size()) {
      Start = topLevelItem(I);
      StartPath = P;
    }
  }
  if (!Start)
    return false;
  QTreeWidgetItem *Node = Start;
  bool Reached = true;
  // The root already ends in its slash, hence two cases: from "/home/u", the path "/home/u/a/b"
  // leaves "a/b"; from "/" it leaves "home/u/a/b". When Path is the start itself nothing is left,
  // the loop does not run and the start node is selected.
  const QString Rest = StartPath == u"/" ? Path.mid(1) : Path.mid(StartPath.size() + 1);
  for (const QString &Part : Rest.split(u'/', Qt::SkipEmptyParts)) {
    QTreeWidgetItem *Child = ChildNamed(Node, Part);
    // RefreshNode calls this method with MayRelist false, so that refreshing and selecting cannot
    // call each other without end.
    if (!Child && MayRelist) {
      // Listed before the folder was made: listed again.
      RefreshNode(Node);
      Child = ChildNamed(Node, Part);
    }
    if (!Child) {
      Reached = false;
      break;
    }
    // Only the nodes passed through are opened; the one finally selected keeps its state.
    Node->setExpanded(true);
    Node = Child;
  }
  setCurrentItem(Node);
  scrollToItem(Node, QAbstractItemView::PositionAtCenter);
  // A tree not laid out yet scrolls once it is.
  horizontalScrollBar()->setValue(0);
  QTimer::singleShot(0, this, [this] {
    // The current item is asked for again because the selection may have changed, or its node been
    // deleted, before the timer fires.
    if (currentItem())
      scrollToItem(currentItem(), QAbstractItemView::PositionAtCenter);
    horizontalScrollBar()->setValue(0); // the indentation stays in view
  });
  return Reached;
}

bool TShellFolderTree::GoUp() {
  QTreeWidgetItem *Node = SelectedNode();
  if (!Node)
    return false;
  if (Node->parent()) {
    setCurrentItem(Node->parent());
    scrollToItem(Node->parent());
    return true;
  }
  const QString Path = Node->data(0, PathRole).toString();
  if (!IsRootedAtDesktop() || Path.isEmpty() || Path == u"/")
    return false;
  // A top node has no parent item, so its parent folder is looked up from the top: Home at
  // "/home/u" leads to "/home", reached through the "/" node.
  return SelectPath(QFileInfo(Path).path());
}

void TShellFolderTree::RefreshNode(QTreeWidgetItem *Node) {
  if (!Node)
    return;
  if (!Node->data(0, PopulatedRole).toBool()) {
    CheckSubfolders(Node); // its arrow
    return;
  }
  // The selection and the open nodes are remembered as paths, since their items are about to be
  // deleted.
  const QString Selected = NodeFolder(SelectedNode());
  QStringList Open;
  // Each open node is noted before its own children, so reopening in this order finds every deeper
  // node already created. Open nodes below a closed one are noted as well.
  std::function<void(QTreeWidgetItem *)> Collect = [&](QTreeWidgetItem *I) {
    for (int K = 0; K < I->childCount(); ++K) {
      QTreeWidgetItem *C = I->child(K);
      if (C->isExpanded())
        Open << C->data(0, PathRole).toString();
      Collect(C);
    }
  };
  Collect(Node);
  bool Inside = false; // the selection is among the nodes listed again
  // Climbs from the selected node until one is a direct child of Node. If Node itself is selected
  // the result stays false, because it is not deleted and remains selected.
  for (QTreeWidgetItem *I = SelectedNode(); I && !Inside; I = I->parent())
    Inside = I->parent() == Node;
  {
    const QSignalBlocker Block(this);
    // Any edit other than that of Node is given up, since its item may be among those deleted
    // next.
    if (FEditing && FEditing != Node)
      FEditing = nullptr;
    qDeleteAll(Node->takeChildren());
    Node->setData(0, PopulatedRole, false);
    Populate(Node);
    // The search runs anew for each path because the previous round may have created the items it
    // needs. A folder that no longer exists matches nothing and is passed over.
    for (const QString &P : Open)
      for (QTreeWidgetItem *I : findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
        if (I->data(0, PathRole).toString() == P) {
          // With signals blocked, expanding alone would not list the node.
          Populate(I);
          I->setExpanded(true);
        }
    if (Inside)
      SelectPathIn(Selected, false);
  }
  // The block above has ended and hid any change, so the signal is sent by hand, and only when the
  // selection landed elsewhere: if "/a/b" is gone, "/a" is now selected.
  if (Inside && NodeFolder(SelectedNode()) != Selected)
    emit SelectionChanged();
}

void TShellFolderTree::RefreshNodeIfChanged(QTreeWidgetItem *Node) {
  const QString Path = Node ? Node->data(0, PathRole).toString() : QString();
  if (Path.isEmpty())
    return; // Computer follows the mount table
  if (Node->data(0, PopulatedRole).toBool()) {
    QStringList Listed;
    for (int I = 0; I < Node->childCount(); ++I)
      Listed << FolderNameOfPath(Node->child(I)->data(0, PathRole).toString());
    // Both lists are in FolderNameLess order, so plain equality is enough. PlaceByName keeps this
    // true after a rename.
    if (Listed == ListSubfolders(AddTrailingBackslash(Path), FShowHidden))
      return;
  }
  // A node not yet listed gets here too; for it RefreshNode only renews the arrow.
  RefreshNode(Node);
}

void TShellFolderTree::RefreshAll() {
  for (int I = 0; I < topLevelItemCount(); ++I)
    RefreshNode(topLevelItem(I));
}

void TShellFolderTree::SetNodeFolder(QTreeWidgetItem *Node, const QString &Folder) {
  if (!Node)
    return;
  const QSignalBlocker Block(this);
  const QString Path = NoSlash(Folder);
  Node->setData(0, PathRole, Path);
  Node->setText(0, FolderNameOfPath(Path));
  // The caption must be set by now, because the new place is found from it.
  PlaceByName(Node);
  // The children still carry paths below the old folder, so they are dropped. An open node is
  // listed again at once; a closed one gets a new arrow check and is listed when it opens.
  if (Node->data(0, PopulatedRole).toBool()) {
    qDeleteAll(Node->takeChildren());
    Node->setData(0, PopulatedRole, false);
    if (Node->isExpanded())
      Populate(Node);
    else
      CheckSubfolders(Node);
  }
}

void TShellFolderTree::PlaceByName(QTreeWidgetItem *Node) {
  QTreeWidgetItem *Parent = Node->parent();
  if (!Parent || Parent->data(0, PathRole).toString().isEmpty())
    return; // top nodes and volumes keep the order they were given
  // Taking an item out of the tree loses its expansion and moves the current item elsewhere, so
  // both are noted first and put back afterwards.
  const bool WasCurrent = currentItem() == Node;
  const bool Open = Node->isExpanded();
  Parent->removeChild(Node);
  int At = 0;
  // Stops at the first sibling that sorts after the node: "b" renamed to "d" beside "a", "c" and
  // "e" gets position 2, between "c" and "e".
  while (At < Parent->childCount() && !FolderNameLess(Node->text(0), Parent->child(At)->text(0)))
    ++At;
  Parent->insertChild(At, Node);
  Node->setExpanded(Open);
  if (WasCurrent)
    setCurrentItem(Node);
}

QTreeWidgetItem *TShellFolderTree::NodeOfFolder(const QString &Folder) const {
  // Both sides of the comparison end in a slash, so "/a" and "/a/" find the same node.
  const QString Wanted = AddTrailingBackslash(NoSlash(ShellNormalizedPath(Folder)));
  for (QTreeWidgetItem *I : findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
    if (!I->data(0, PathRole).toString().isEmpty() && NodeFolder(I) == Wanted)
      return I;
  return nullptr;
}

void TShellFolderTree::SetDropTarget(QTreeWidgetItem *Node, const QColor &Color) {
  // A persistent index turns invalid when its node is deleted during the drag, where an item
  // pointer would dangle.
  const QPersistentModelIndex Target =
      Node ? QPersistentModelIndex(indexFromItem(Node)) : QPersistentModelIndex();
  // A drag can report the same target many times; only a change needs a repaint.
  if (Target == FDropTarget && Color == FDropColor)
    return;
  FDropTarget = Target;
  FDropColor = Color;
  viewport()->update();
}

QTreeWidgetItem *TShellFolderTree::DropTarget() const {
  return FDropTarget.isValid() ? itemFromIndex(FDropTarget) : nullptr;
}

void TShellFolderTree::drawRow(QPainter *Painter, const QStyleOptionViewItem &Option,
                               const QModelIndex &Index) const {
  if (hasFocus() || !FDropTarget.isValid() || Index.siblingAtColumn(0) != QModelIndex(FDropTarget)) {
    QTreeWidget::drawRow(Painter, Option, Index);
    return;
  }
  // The drop target: white text on the drag colour.
  Painter->fillRect(visualRect(Index), FDropColor);
  // The copy limits the white text to this row, and both colour groups are set because the row may
  // be drawn as active or inactive.
  QStyleOptionViewItem O(Option);
  for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive})
    O.palette.setColor(Group, QPalette::Text, Qt::white);
  QTreeWidget::drawRow(Painter, O, Index);
}

void TShellFolderTree::EditNode(QTreeWidgetItem *Node) {
  if (!Node || FEditing)
    return;
  FEditing = Node;
  FEditingText = Node->text(0);
  {
    // Changing flags emits itemChanged, and with FEditing already set ItemTextChanged would take
    // that for a finished edit.
    const QSignalBlocker Block(this);
    // editItem opens no editor on an item without this flag; it is taken away again when the edit
    // ends.
    Node->setFlags(Node->flags() | Qt::ItemIsEditable);
  }
  editItem(Node, 0);
  if (QWidget *Editor = indexWidget(indexFromItem(Node)))
    Editor->installEventFilter(this);
}

bool TShellFolderTree::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::ShortcutOverride && FEditing) {
    const int Key = static_cast<QKeyEvent *>(Event)->key();
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape) {
      // Accepting a ShortcutOverride makes Qt deliver the key to the editor as an ordinary key
      // press instead of triggering a short-cut.
      Event->accept();
      return true;
    }
  }
  return QTreeWidget::eventFilter(Watched, Event);
}

void TShellFolderTree::ItemTextChanged(QTreeWidgetItem *Item) {
  if (!Item || Item != FEditing)
    return;
  // Clearing this first marks the edit as done, so the closeEditor call that follows a commit
  // finds nothing left to undo.
  FEditing = nullptr;
  const QString NewText = Item->text(0);
  {
    const QSignalBlocker Block(this);
    Item->setFlags(Item->flags() & ~Qt::ItemIsEditable);
    // The old caption returns until the rename has succeeded, so a refused one leaves the node as
    // it was.
    Item->setText(0, FEditingText);
  }
  if (NewText == FEditingText || !OnRename)
    return;
  // The node takes the folder that OnRename returns, which need not match the typed text. Item is
  // used after the call, so OnRename must not delete it, for instance by refreshing its parent.
  const QString Renamed = OnRename(Item, NewText);
  if (!Renamed.isEmpty())
    SetNodeFolder(Item, Renamed);
}

void TShellFolderTree::closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint) {
  QTreeWidget::closeEditor(Editor, Hint);
  // FEditing is still set only if no itemChanged arrived: the edit was cancelled, or the same text
  // was committed, which emits nothing.
  if (QTreeWidgetItem *Item = FEditing) { // closed without a change
    FEditing = nullptr;
    const QSignalBlocker Block(this);
    Item->setFlags(Item->flags() & ~Qt::ItemIsEditable);
  }
}
