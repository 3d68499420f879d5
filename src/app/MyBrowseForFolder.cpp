/*
 * Lets the user pick a folder from a tree and create, rename or delete folders on the way.
 * BrowseForFolder makes a dialog for one call, unless a hook answers instead, prepares it with
 * Setup and reads the result after ShowModal. The constructor gives the widgets English texts,
 * FormCreate lays translated ones over them, and Setup then applies the caller's title and start
 * folder. OK fills FChosenFolder and Cancel empties it. FContextNode links the context menu to its
 * commands: it is set when the menu opens and used up by Delete or Rename.
 */
#include "MyBrowseForFolder.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/StringCollection30.h"
#include "settings/StringCollection99.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "controls/ShellFolderTree.h"
#include "platform/Messager.h"
#include "platform/ModalForm.h"
#include "platform/ShellFileOps.h"
#include "platform/base/OstrelUtils.h"

namespace {

// The static inside the function is made at its first use, so the hook can be set at any time,
// even while other globals are still being constructed.
TBrowseForFolderHook &Hook() {
  static TBrowseForFolderHook H;
  return H;
}

// Number 9 reads S09 and 96 reads S96. A missing collection or property gives an empty string,
// which the callers take as "keep the present text".
QString TextOf(const QObject *Collection, int Number) {
  if (!Collection)
    return QString();
  return Collection
      ->property(QStringLiteral("S%1").arg(Number, 2, 10, QLatin1Char('0')).toLatin1().constData())
      .value<AnsiString>();
}

// Goes through the "text" property because labels and buttons share no setText in QWidget.
void TakeText(QWidget *W, const QString &Text) {
  if (!Text.isEmpty())
    W->setProperty("text", Text);
}

void TakeText(QAction *A, const QAction *From) {
  if (From && !From->text().isEmpty())
    A->setText(From->text());
}

} // namespace

void SetBrowseForFolderHook(TBrowseForFolderHook H) {
  Hook() = std::move(H);
}

TMyBrowseForFolder::TMyBrowseForFolder(QWidget *Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("MyBrowseForFolder"));
  setWindowTitle(QStringLiteral("Browse For Folder"));
  TitleTxt = new QLabel(QStringLiteral("Select a folder:"), this);
  TitleTxt->setObjectName(QStringLiteral("TitleTxt"));
  TitleTxt->setWordWrap(true);
  ShellTree = new TShellFolderTree(this);
  ShellTree->setObjectName(QStringLiteral("ShellTree"));
  ShellTree->setContextMenuPolicy(Qt::CustomContextMenu);
  // The selection stays visible while the buttons have the focus.
  QPalette P = ShellTree->palette();
  P.setColor(QPalette::Inactive, QPalette::Highlight, P.color(QPalette::Active, QPalette::Highlight));
  P.setColor(QPalette::Inactive, QPalette::HighlightedText,
             P.color(QPalette::Active, QPalette::HighlightedText));
  ShellTree->setPalette(P);
  BntCreate = new QPushButton(QStringLiteral("Create Folder ..."), this);
  BntCreate->setObjectName(QStringLiteral("BntCreate"));
  CreateOkCancelButtons(this, BntOK, BntCancel, 85);

  TreePopupMenu = new QMenu(this);
  TreePopupMenu->setObjectName(QStringLiteral("TreePopupMenu"));
  Refresh1 = TreePopupMenu->addAction(QStringLiteral("Refresh"));
  Refresh1->setObjectName(QStringLiteral("Refresh1"));
  TreePopupMenu->addSeparator();
  CreateFolder1 = TreePopupMenu->addAction(BntCreate->text());
  CreateFolder1->setObjectName(QStringLiteral("CreateFolder1"));
  Delete1 = TreePopupMenu->addAction(QStringLiteral("Delete"));
  Delete1->setObjectName(QStringLiteral("Delete1"));
  Rename1 = TreePopupMenu->addAction(QStringLiteral("Rename"));
  Rename1->setObjectName(QStringLiteral("Rename1"));

  auto *Buttons = new QHBoxLayout;
  Buttons->setSpacing(10);
  Buttons->addWidget(BntCreate);
  Buttons->addStretch();
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(10, 10, 10, 10);
  Layout->setSpacing(8);
  Layout->addWidget(TitleTxt);
  Layout->addWidget(ShellTree, 1);
  Layout->addLayout(Buttons);

  connect(BntCreate, &QPushButton::clicked, this, [this] { BntCreateClick(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  connect(CreateFolder1, &QAction::triggered, this, [this] { BntCreateClick(); });
  connect(Refresh1, &QAction::triggered, this, [this] { Refresh1Click(); });
  connect(Delete1, &QAction::triggered, this, [this] { Delete1Click(); });
  connect(Rename1, &QAction::triggered, this, [this] { Rename1Click(); });
  // The node is recorded before the menu opens, since Delete and Rename act on FContextNode and
  // not on the mouse position.
  connect(ShellTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) {
    TreePopupMenuPopup(Pos);
    TreePopupMenu->popup(ShellTree->viewport()->mapToGlobal(Pos));
  });
  // The tree calls this when an in-place edit ends; an empty answer means that the rename was
  // refused or failed.
  ShellTree->OnRename = [this](QTreeWidgetItem *Node, const QString &Text) { return RenameNode(Node, Text); };
  // Needs every widget and action made above, as it sets their texts.
  FormCreate();
  ShellTree->RootAtDesktop();
}

void TMyBrowseForFolder::FormCreate() {
  if (MainWin)
    MainWin->ApplyLanguage(this);
  TFrameShell *Frame = MainWin ? MainWin->FrameShell() : nullptr;
  const QObject *FrameTexts = Frame ? Frame->W().MyStringCollection : nullptr;
  const QString Caption = TextOf(FrameTexts, 96);
  if (!Caption.isEmpty())
    setWindowTitle(Caption);
  TakeText(TitleTxt, TextOf(FrameTexts, 97));
  TakeText(BntCreate, TextOf(FrameTexts, 98));
  // Copied after the button got its translated text, so that both show the same words.
  CreateFolder1->setText(BntCreate->text());
  if (MainWin) {
    TakeText(Refresh1, MainWin->MenuItem(QStringLiteral("Refresh1")));
    TakeText(BntOK, TextOf(MainWin->ImgMsgs, 11));
    TakeText(BntCancel, TextOf(MainWin->ImgMsgs, 12));
  }
  if (Frame) {
    TakeText(Delete1, Frame->W().FolderTreeDelete);
    TakeText(Rename1, Frame->W().Rename1);
  }
  // Trimmed because it becomes a folder name. A blank translation leaves "New Folder" in place.
  const QString Base = TextOf(FrameTexts, 99).trimmed();
  if (!Base.isEmpty())
    FNewFolderBase = Base;
  FChosenFolder.clear();
}

void TMyBrowseForFolder::Setup(const QString &Title, const QString &StartFolder, bool ShowHidden) {
  if (!Title.isEmpty())
    TitleTxt->setText(Title);
  // Set before the tree is rooted again, so the new nodes are made under this setting.
  ShellTree->SetShowHidden(ShowHidden);
  ShellTree->RootAtDesktop();
  const QString Start = ExpandHomePath(StartFolder.trimmed());
  if (!Start.isEmpty() && FolderExistsQuiet(Start))
    ShellTree->SelectPath(Start);
}

void TMyBrowseForFolder::FormShow() {
  PlaceSharedForm(this, 450, 420);
  if (QTreeWidgetItem *Node = ShellTree->SelectedNode())
    ShellTree->scrollToItem(Node);
}

void TMyBrowseForFolder::showEvent(QShowEvent *Event) {
  FormShow();
  QDialog::showEvent(Event);
}

void TMyBrowseForFolder::keyPressEvent(QKeyEvent *Event) {
  // Escape takes the route of the Cancel button, because QDialog's own handling would reject
  // without emptying FChosenFolder.
  if (Event->key() == Qt::Key_Escape && !ShellTree->IsEditing()) {
    BntCancelClick();
    return;
  }
  QDialog::keyPressEvent(Event);
}

QString TMyBrowseForFolder::FreeFolderName(const QString &Folder, const QString &Base) {
  const QString Parent = AddTrailingBackslash(Folder);
  for (int I = 0; I <= 200; ++I) {
    // The plain name counts as number one, so the suffix is I + 1. If "New Folder" and "New Folder
    // (2)" exist, I = 2 gives "New Folder (3)".
    const QString Name = I == 0 ? Base : QStringLiteral("%1 (%2)").arg(Base).arg(I + 1);
    if (!QFileInfo(Parent + Name).isDir())
      return Name;
  }
  return QString();
}

void TMyBrowseForFolder::BntCreateClick() {
  QTreeWidgetItem *Node = ShellTree->SelectedNode();
  if (!Node)
    return;
  ShellTree->setFocus();
  const QString Folder = ShellTree->NodeFolder(Node);
  if (Folder.isEmpty() || !FolderExistsQuiet(Folder))
    return;
  const QString Name = FreeFolderName(Folder, FNewFolderBase);
  // With no free name, or when the folder cannot be made, the tree stays as it is.
  if (Name.isEmpty() || !QDir().mkpath(AddTrailingBackslash(Folder) + Name))
    return;
  Node->setExpanded(true);
  // The folder was made on disk behind the tree's back; without the refresh the loop below would
  // not find its node.
  ShellTree->RefreshNode(Node);
  for (int I = 0; I < Node->childCount(); ++I) {
    QTreeWidgetItem *Child = Node->child(I);
    if (Child->text(0).compare(Name, Qt::CaseInsensitive) == 0) {
      ShellTree->setCurrentItem(Child);
      // The user can type the final name at once. It arrives in RenameNode, and until then the
      // folder already exists under Name.
      ShellTree->EditNode(Child);
      break;
    }
  }
}

void TMyBrowseForFolder::BntOKClick() {
  // Taking the focus ends an in-place rename first.
  BntOK->setFocus();
  // Lets events still waiting from the ended rename run, so that SelectedFolder() is read
  // afterwards.
  QCoreApplication::processEvents();
  const QString Folder = ShellTree->SelectedFolder();
  // Without an existing folder the dialog simply stays open.
  if (Folder.isEmpty() || !FolderExistsQuiet(Folder))
    return;
  FChosenFolder = RemoveTrailingBackslash(Folder);
  accept();
}

void TMyBrowseForFolder::BntCancelClick() {
  FChosenFolder.clear();
  reject();
}

void TMyBrowseForFolder::TreePopupMenuPopup(const QPoint &Pos) {
  QTreeWidgetItem *Node = ShellTree->itemAt(Pos);
  // A right click on empty space falls back to the selected node.
  FContextNode = Node ? Node : ShellTree->SelectedNode();
}

void TMyBrowseForFolder::Refresh1Click() {
  ShellTree->RefreshAll();
}

void TMyBrowseForFolder::Delete1Click() {
  QTreeWidgetItem *Node = FContextNode;
  // Taken once and cleared, because a later refresh may delete the node and leave the pointer
  // dangling.
  FContextNode = nullptr;
  if (!Node || ShellTree->IsTopNode(Node))
    return;
  const QString Folder = ShellTree->NodeFolder(Node);
  if (Folder.isEmpty())
    return;
  ShellTree->setCurrentItem(Node);
  // Fetched before the deletion, while Node is sure to be valid.
  QTreeWidgetItem *Parent = Node->parent();
  if (ShellDeleteFiles(this, {RemoveTrailingBackslash(Folder)}) && Parent)
    ShellTree->RefreshNode(Parent);
}

void TMyBrowseForFolder::Rename1Click() {
  QTreeWidgetItem *Node = FContextNode;
  FContextNode = nullptr;
  if (!Node || ShellTree->IsTopNode(Node) || ShellTree->NodeFolder(Node).isEmpty())
    return;
  ShellTree->setCurrentItem(Node);
  // Only opens the editor; the rename on disk happens in RenameNode.
  ShellTree->EditNode(Node);
}

QString TMyBrowseForFolder::RenameNode(QTreeWidgetItem *Node, const QString &NewText) {
  // The trailing "/" has to go first: QFileInfo::path() of "/pics/old/" is "/pics/old", not the
  // parent "/pics".
  const QString Folder = RemoveTrailingBackslash(ShellTree->NodeFolder(Node));
  const QString Name = NewText.trimmed();
  // A "/" in the name would point into another folder, and "." and ".." name existing ones. For
  // /pics/old the text " new " passes as "new" and gives /pics/new.
  if (Folder.isEmpty() || ShellTree->IsTopNode(Node) || Name.isEmpty() || Name == u"." || Name == u".." ||
      Name.contains(u'/'))
    return QString();
  const QString Target = AddTrailingBackslash(QFileInfo(Folder).path()) + Name;
  return RenameNoReplace(Folder, Target) ? Target : QString();
}

QString BrowseForFolder(const QString &Title, const QString &StartFolder, bool ShowHidden) {
  // Asked before the main window is looked at, so a hook also works where there is none.
  if (Hook())
    return Hook()(Title, StartFolder, ShowHidden);
  if (!MainWin || !MainWin->FrameShell())
    return QString();
  TMyBrowseForFolder Form(QApplication::activeWindow());
  Form.Setup(Title, StartFolder, ShowHidden);
  // The result is returned by value, so it outlives the dialog on the stack.
  return ShowModal(&Form) == mrOk ? Form.ChosenFolder() : QString();
}
