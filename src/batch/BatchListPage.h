#pragma once
// TBatchListPage: what both batch pages share, the source browser (the browser's file list over
// the page's own folder scan, with a folder box, view buttons and a file-type filter), the input
// list (TInputListModel in a tree: added, dropped, sorted, removed) and the two small previews.
// Each page builds its own panel beside or below these and gives its options (texts, folders of
// one's own, where drops land). GUI thread.

#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "batch/BatchTypes.h"

class QCheckBox;
class QComboBox;
class QImage;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QProgressDialog;
class QPushButton;
class QThreadPool;
class QTimer;
class QToolButton;
class QTreeView;
class TBatchConvert;
class TDropFileSource;
class TDropFileTarget;
class TFileListView;
class TInputListModel;
class TMyStringCollection30;

// How a page uses the shared lists.
struct TListPageOptions {
  // Numbers of the page's texts: "%1% Files", "%1% Folders", "Adding to Input List ...".
  int MsgFiles = 20, MsgFolders = 23, MsgAdding = 12;
  // Folders of one's own ("Create Folder", renaming folder entries in place) and the tree
  // menu's "Conversion Preview".
  bool OwnFolders = true;
  // Drops land at the top level (else on the folder entry under the cursor).
  bool DropsAtTopLevel = false;
  // "Add =>" and its menu item clear the list's selection first, so they add at the top level
  // (the conversion preview's add keeps it).
  bool AddsAtTopLevel = false;
};

class TBatchListPage : public QWidget {
  Q_OBJECT

public:
  TBatchListPage(TBatchConvert *Window, const TListPageOptions &Options, QWidget *Parent = nullptr);
  ~TBatchListPage() override;

  // ---- Source browser (in SourcePanel)
  QWidget *SourcePanel;
  QLineEdit *SourceFolder;
  QToolButton *BntSourceFolder, *ParentButton, *RefreshButton, *DetailsButton, *IconListButton, *TumbnailsButton;
  TFileListView *ShellList;
  QLabel *SourceFileCount;
  QComboBox *FiletypeList;
  QMenu *LVMenu;
  QAction *AddtoInputList1, *Open1, *OpenWindowsExplorer1, *Properties1, *Refresh1;
  // ---- Input list (in InputPanel)
  QWidget *InputPanel;
  QPushButton *BntAdd, *BntAddAll, *BntRemove, *BntClear;
  QTreeView *TreeView;
  TInputListModel *InputList;
  QLabel *LabelFileNumber, *LabelSort;
  QComboBox *SortList;
  QMenu *TreeViewMenu;
  QAction *Preview1, *CreateFolder1, *Remove1, *Remmove1;
  // ---- Previews
  QCheckBox *ChkPreview;
  QLabel *ThumbIOView1, *ThumbIOView2, *FileInfo1, *FileInfo2, *FileInfo3;

  QProgressDialog *ProgressDialog = nullptr;
  TDropFileTarget *DropFileTarget;
  // Drags the source list's selection (onto the input list, or out to other programs).
  TDropFileSource *SourceDrag;
  QTimer *DisplayFileNumberTimer, *HandleDropTimer;
  // The page's texts S01 ...; each page fills its own.
  TMyStringCollection30 *MyStringCollection;
  QString Msg(int Number) const;
  void SetMessages(const char *const *Texts, int Count);

  int FileCount() const;
  int FolderCount() const;
  QStringList DropList;
  // The entry under which additions go (null: the top level).
  TInputNode *InsertionParent = nullptr;

  // ---- Batch window hooks
  QString SourceFolderPath() const { return FSourceFolder; }
  void OpenSourceFolder(const QString &Folder);
  void RefreshSourceList();
  void PrepareSourceList();
  void StopSourceWork();
  void ClearInputList();
  void HidePreviews();
  // Adds the browser's selected files (videos left out) at the top level.
  void AddBrowserSelection();
  void ReleaseResources();

  // ---- Input list
  // Adds Paths under the insertion parent (S01 for names already there, a progress window).
  void AddPaths(const QStringList &Paths, int Pause);
  // FromControl false: called by the conversion preview window, which keeps the list's selection.
  void BntAddClick(bool FromControl = true);
  void BntAddAllClick();
  void BntRemoveClick();
  void BntClearClick();
  void CreateFolder1Click();
  void TreeViewMenuPopup();
  void SelectAllEntries();
  void ClearEntrySelection();
  void SortListClick();
  void FiletypeListChange();
  // Collects a drop (folders first, then accepted files) and adds it by HandleDropTimer.
  void DropFileTargetDrop(const QStringList &Files, TInputNode *Parent);
  void HandleDropTimerTimer();

  // ---- Source browser
  void SourceFolderKeyDown(QKeyEvent *Event);
  void BntSourceFolderClick();
  void ParentButtonClick();
  void LVMenuPopup();
  void ShellListDblClick(int Row);
  // A drag of the source list's selected items.
  void StartSourceDrag();
  // "View Image": the selected file in the big preview's view mode.
  void Open1Click();

  // "?": the template codes (S04).
  void BntRenameClick();
  // "Close": closes the batch window.
  void BntCloseClick();
  // "Preview": stored in MainPreviewEnabled (one switch for both pages).
  void ChkPreviewClick();
  // The file count, the tree's root lines; pages add their own rules.
  virtual void DisplayFileNumberTimerTimer();

  // ---- Previews
  // Shows Path in view Which (1 the input list's, 2 the source list's; the other is hidden),
  // decoded on a worker; a picture that arrives after the selection moved on is dropped. False
  // when previews are off.
  bool ShowPreview(const QString &Path, int Which);
  // A worker's picture; Width and Height the image's size as stored.
  void PreviewReady(unsigned Generation, int Which, const QString &Path, const QImage &Picture, int Width,
                    int Height);
  // Waits for the preview worker (tests, release).
  void WaitForPreviews();
  // Thumbnails of the source list's files while it shows thumbnails, made on a worker.
  void MakeSourceThumbnails();

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  int Ask(const QString &Text, int Type, unsigned Buttons) const;
  // A template needs a "#" or a "*"; otherwise message Msg and the focus on Edit.
  bool CheckTemplate(QComboBox *Edit, int Msg);
  bool ProgressStep(int Percent);
  void ShowProgress(const QString &Text);
  void HideProgress(int Pause);
  QList<TInputNode *> SelectedNodes() const;
  TInputNode *SelectionParent() const;
  void UpdateSourceCount();
  void PreviewSelected(int Which);

  TBatchConvert *FWindow;
  TListPageOptions FOptions;
  QString FSourceFolder;
  bool FProgressCancelled = false;

private:
  void BuildSourcePanel(QWidget *Panel);
  void BuildInputPanel(QWidget *Panel);
  void BuildMenus();
  void Connect();

  QThreadPool *FPreviewPool;
  QThreadPool *FThumbPool;
  unsigned FPreviewGeneration = 0;
  unsigned FThumbGeneration = 0;
  QString FPreviewPath[3];
  QStringList FPreviewInfo[3];
  QStringList FSourceFilter;
  QPoint FSourcePress{-1, -1}; // where the left button went down on a source item
};
