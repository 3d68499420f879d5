#pragma once
// TMyBrowseForFolder: the program's folder picker, a modal window with the folder tree (folders
// only), "Create Folder ..." (a new folder under the selected one, renamed in place at once),
// OK and Cancel, and Refresh, Delete (to the trash, confirmed) and Rename on the tree's context
// menu. Every folder button asks through BrowseForFolder. GUI thread.

#include <functional>

#include <QDialog>
#include <QString>

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class TShellFolderTree;

class TMyBrowseForFolder : public QDialog {
  Q_OBJECT

public:
  explicit TMyBrowseForFolder(QWidget *Parent = nullptr);

  QLabel *TitleTxt;
  TShellFolderTree *ShellTree;
  QPushButton *BntCreate, *BntOK, *BntCancel;
  QMenu *TreePopupMenu;
  QAction *Refresh1, *CreateFolder1, *Delete1, *Rename1;

  // Title (when not empty), hidden folders, and the start folder (when it exists; "~" is home).
  void Setup(const QString &Title, const QString &StartFolder, bool ShowHidden);
  // The folder OK accepted, without a trailing "/"; empty until then.
  const QString &ChosenFolder() const { return FChosenFolder; }
  // The name new folders start from ("New Folder").
  const QString &NewFolderBase() const { return FNewFolderBase; }

  void FormCreate();
  void FormShow();
  void BntCreateClick();
  void BntOKClick();
  void BntCancelClick();
  // The node under Pos (viewport coordinates) is remembered for the menu's commands.
  void TreePopupMenuPopup(const QPoint &Pos);
  void Refresh1Click();
  void Delete1Click();
  void Rename1Click();

  // The name BntCreateClick gives the new folder in Folder: the base name, else the base name
  // with " (2)" .. " (201)"; empty when all of them exist.
  static QString FreeFolderName(const QString &Folder, const QString &Base);

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  QString RenameNode(QTreeWidgetItem *Node, const QString &NewText);

  QString FChosenFolder;
  QString FNewFolderBase = QStringLiteral("New Folder");
  QTreeWidgetItem *FContextNode = nullptr;
};

// Shows the picker and answers the chosen folder, empty when cancelled or when the main frame
// does not exist yet. Title replaces "Select a folder:" when not empty.
QString BrowseForFolder(const QString &Title, const QString &StartFolder, bool ShowHidden);

using TBrowseForFolderHook =
    std::function<QString(const QString &Title, const QString &StartFolder, bool ShowHidden)>;
// Replaces the picker for every caller of the process (nullptr restores it); tests answer here.
void SetBrowseForFolderHook(TBrowseForFolderHook Hook);
