#pragma once
// TBatchConvertTab: the "Batch Convert" page of the batch window. On the left a source browser
// (the browser's file list over the page's own folder scan, with a folder box, view buttons and
// a file-type filter); in the middle the input list (TInputListModel: files, folders and folders
// of one's own, added, dropped, sorted); on the right the output options and Convert. The
// conversion itself runs in the batch run's widget-free code; the page collects its choices
// (Choices) and checks them first (BntStartClick). GUI thread.

#include <functional>

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "batch/BatchTypes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QImage;
class QProgressDialog;
class QThreadPool;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QTreeView;
class TBatchConvert;
class TDropFileTarget;
class TFileListView;
class TInputListModel;
class TMyStringCollection30;
class TResizerSettings;

class TBatchConvertTab : public QWidget {
  Q_OBJECT

public:
  TBatchConvertTab(TBatchConvert *Window, QWidget *Parent = nullptr);
  ~TBatchConvertTab() override;

  // ---- Source browser
  QLineEdit *SourceFolder;
  QToolButton *BntSourceFolder, *ParentButton, *RefreshButton, *DetailsButton, *IconListButton, *TumbnailsButton;
  TFileListView *ShellList;
  QLabel *SourceFileCount;
  QComboBox *FiletypeList;
  QMenu *LVMenu;
  QAction *AddtoInputList1, *Open1, *OpenWindowsExplorer1, *Properties1, *Refresh1;
  // ---- Input list
  QPushButton *BntAdd, *BntAddAll, *BntRemove, *BntClear;
  QTreeView *TreeView;
  TInputListModel *InputList;
  QLabel *LabelFileNumber, *LabelSort;
  QComboBox *SortList;
  QMenu *TreeViewMenu;
  QAction *Preview1, *CreateFolder1, *Remove1, *Remmove1;
  // ---- Output options
  QLabel *LabelFormat, *Label6, *OriFolderTips, *LabelCase;
  QComboBox *OutputFormat;
  QPushButton *skSkinButton3;
  QCheckBox *ChkSaveInSameFolder;
  QLineEdit *OutputFolder;
  QPushButton *BntSelectFolder;
  QCheckBox *ChkFolderStructure, *ChkAdvancedOptions;
  QPushButton *BntAdvancedOptions;
  QCheckBox *ChkRename;
  QComboBox *NameEdit;
  QSpinBox *StartFromNO;
  QPushButton *BntRename;
  QComboBox *CaseList;
  QCheckBox *ContinueSN, *ChkKeepDataTime, *BntAsk;
  QPushButton *BntStart, *BntPreview, *BntClose;
  // ---- Previews
  QCheckBox *ChkPreview;
  QLabel *ThumbIOView1, *ThumbIOView2, *FileInfo1, *FileInfo2, *FileInfo3;

  QProgressDialog *ProgressDialog = nullptr;
  TDropFileTarget *DropFileTarget;
  QTimer *DisplayFileNumberTimer, *HandleDropTimer;
  // S01 ... S24 of the page.
  TMyStringCollection30 *MyStringCollection;
  QString Msg(int Number) const;

  int FileCount() const;
  int FolderCount() const;
  QStringList DropList;
  // The entry under which additions go (null: the top level).
  TInputNode *InsertionParent = nullptr;

  // ---- Settings (the batch window fills and reads them)
  void ApplySettings(const TResizerSettings &S);
  void StoreSettings(TResizerSettings &S) const;
  // The page's choices for the run (after the start checks).
  TConvertChoices Choices() const;

  // ---- Batch window hooks
  QString SourceFolderPath() const { return FSourceFolder; }
  void OpenSourceFolder(const QString &Folder);
  void RefreshSourceList();
  void PrepareSourceList();
  void StopSourceWork();
  void ClearInputList();
  void HidePreviews();
  void AddBrowserSelection();
  void ReleaseResources();

  // ---- Input list
  // Adds Paths under the insertion parent (S01 for names already there, S12 progress).
  void AddPaths(const QStringList &Paths, int Pause);
  void BntAddClick();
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
  // The start checks, then the run (OnStartRun, which the batch window sets).
  void BntStartClick();
  // The convert run, given the checked choices; the page calls it when the checks pass.
  std::function<void(TBatchConvertTab &Page, const TConvertChoices &Choices)> OnStartRun;
  bool SaveInSourceFolder = false;

  // ---- Source browser
  void SourceFolderKeyDown(QKeyEvent *Event);
  void BntSourceFolderClick();
  void ParentButtonClick();
  void LVMenuPopup();
  void ShellListDblClick(int Row);

  // ---- Output options
  void ChkSaveInSameFolderClick();
  void ChkRenameClick();
  void NameEditChange();
  void BntRenameClick();
  void BntSelectFolderClick();
  void ContinueSNClick();
  void ChkPreviewClick();
  void BntCloseClick();
  void DisplayFileNumberTimerTimer();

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

private:
  void BuildSourcePanel(QWidget *Panel);
  void BuildInputPanel(QWidget *Panel);
  void BuildOutputPanel(QWidget *Panel);
  void BuildMenus();
  void Connect();
  int Ask(const QString &Text, int Type, unsigned Buttons) const;
  bool ProgressStep(int Percent);
  void ShowProgress(const QString &Text);
  void HideProgress(int Pause);
  QList<TInputNode *> SelectedNodes() const;
  TInputNode *SelectionParent() const;
  void UpdateSourceCount();

  void PreviewSelected(int Which);

  TBatchConvert *FWindow;
  QThreadPool *FPreviewPool;
  QThreadPool *FThumbPool;
  unsigned FPreviewGeneration = 0;
  unsigned FThumbGeneration = 0;
  QString FPreviewPath[3];
  QStringList FPreviewInfo[3];
  QString FSourceFolder;
  QStringList FSourceFilter;
  bool FProgressCancelled = false;
};
