// The batch pages' lists: the source browser over the page's folder scan, the input list's
// additions, drops, folders, removal and sorting.

#include "batch/AOPreview.h"
#include "batch/BatchListPage.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "app/MainWin.h"
#include "app/MyBrowseForFolder.h"
#include "settings/ProgramSettings.h"
#include "batch/BatchConvert.h"
#include "batch/InputListModel.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/FolderRows.h"
#include "controls/ListSort.h"
#include "platform/DropFileSource.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"

namespace {

bool ShowHidden() {
  // Counts as off while there is no main window or no settings object yet, so the page can list
  // folders before either exists.
  return MainWin && MainWin->ProgramSettings() && MainWin->ProgramSettings()->ShowHiddenFiles;
}

// Video files never go into the input list.
bool IsVideoFile(const QString &Path) {
  return ExtensionFilterFor(1).contains(UpperExtension(QFileInfo(Path).fileName()));
}

} // namespace

// ---- Source browser

void TBatchListPage::OpenSourceFolder(const QString &Folder) {
  // A missing or empty folder leaves the current folder, its text and its rows untouched, so
  // callers may pass a path they have not checked.
  if (Folder.isEmpty() || !FolderExistsQuiet(Folder))
    return;
  // The stored form is absolute and ends in a separator; ParentButtonClick strips the separator
  // again before it compares or splits the path.
  FSourceFolder = AddTrailingBackslash(QDir(Folder).absolutePath());
  SourceFolder->setText(FSourceFolder);
  RefreshSourceList();
}

void TBatchListPage::RefreshSourceList() {
  if (FSourceFolder.isEmpty())
    return;
  QSet<QString> Extensions;
  for (const QString &E : FSourceFilter)
    Extensions.insert(E);
  // The count and the thumbnails are both taken from the model's rows, so the rows have to be
  // listed first.
  ListFolderRows(*ShellList->Model(), FSourceFolder, Extensions, ShowHidden());
  UpdateSourceCount();
  MakeSourceThumbnails();
}

void TBatchListPage::UpdateSourceCount() {
  int Folders = 0, Files = 0;
  for (TMyMCThumbnail *R : ShellList->Model()->Records())
    (R->IsFolder ? Folders : Files) += 1;
  QString Text;
  // The folder part appears only when there are folders, while the file part is shown even for 0
  // files.
  if (Folders > 0)
    Text = FillMessageArgs(Msg(FOptions.MsgFolders), QString::number(Folders)) + QStringLiteral(", ");
  SourceFileCount->setText(Text + FillMessageArgs(Msg(FOptions.MsgFiles), QString::number(Files)));
}

void TBatchListPage::PrepareSourceList() {
  ShellList->ClearSelection();
}

void TBatchListPage::StopSourceWork() {
  // Pictures still queued or on their way are dropped.
  ++FPreviewGeneration;
  ++FThumbGeneration;
  // clear() removes only jobs that have not started. A job already running is caught by the
  // counters raised above, because its result carries the older number.
  FPreviewPool->clear();
  FThumbPool->clear();
}

void TBatchListPage::SourceFolderKeyDown(QKeyEvent *) {
  const QString Folder = SourceFolder->text().trimmed();
  // A path that does not exist yet, such as one half typed, is ignored; the focus moves to the
  // list only once a folder opens.
  if (FolderExistsQuiet(Folder)) {
    OpenSourceFolder(Folder);
    ShellList->ActiveView()->setFocus();
  }
}

void TBatchListPage::BntSourceFolderClick() {
  const QString Folder = BrowseForFolder(BntSourceFolder->toolTip(), FSourceFolder, ShowHidden());
  if (!Folder.isEmpty())
    OpenSourceFolder(Folder);
}

void TBatchListPage::ParentButtonClick() {
  if (FSourceFolder.isEmpty() || RemoveTrailingBackslash(FSourceFolder) == QLatin1String("/"))
    return;
  // Taken before OpenSourceFolder overwrites FSourceFolder. The separator must go too: from
  // "/a/b/" this gives "/a/b", whose path() is "/a", whereas path() of "/a/b/" would be "/a/b"
  // again. The loop below then selects the row of "/a/b", so the user sees where they came from.
  const QString From = RemoveTrailingBackslash(FSourceFolder);
  OpenSourceFolder(QFileInfo(From).path());
  TFileListModel *M = ShellList->Model();
  for (int Row = 0; Row < M->Count(); ++Row)
    if (M->Record(Row)->IsFolder && RemoveTrailingBackslash(M->Record(Row)->FullPath()) == From) {
      ShellList->SetCurrentRow(Row, true);
      ShellList->ScrollToRow(Row, true);
      break;
    }
  ShellList->ActiveView()->setFocus();
}

void TBatchListPage::LVMenuPopup() {
  const bool Selected = ShellList->SelectedCount() > 0;
  AddtoInputList1->setEnabled(Selected);
  Properties1->setEnabled(Selected);
  Open1->setEnabled(Selected);
}

void TBatchListPage::ShellListDblClick(int Row) {
  const TMyMCThumbnail *R = ShellList->Model()->Record(Row);
  // A folder replaces the list's content, and a file goes to the viewer; a row without a record
  // does nothing.
  if (R && R->IsFolder)
    OpenSourceFolder(R->FullPath());
  else if (R)
    TAOPreview::RunViewImage(FWindow, Row, R->FullPath());
}

void TBatchListPage::StartSourceDrag() {
  QStringList Names;
  for (int Row : ShellList->SelectedRows())
    if (const TMyMCThumbnail *R = ShellList->Model()->Record(Row))
      Names << R->FileName;
  if (Names.isEmpty() || FSourceFolder.isEmpty())
    return;
  // The drag carries bare file names, which are relative to this folder, so both are set together
  // just before it starts.
  SourceDrag->Folder = FSourceFolder;
  SourceDrag->Files = Names;
  SourceDrag->Execute();
}

void TBatchListPage::Open1Click() {
  const int Row = ShellList->CurrentRow();
  // Acts on the current row, and only while something is selected, since a current row can remain
  // after the selection is cleared. Folders are ignored here, unlike on a double click.
  const TMyMCThumbnail *R = ShellList->SelectedCount() > 0 && Row >= 0 ? ShellList->Model()->Record(Row) : nullptr;
  if (R && !R->IsFolder)
    TAOPreview::RunViewImage(FWindow, Row, R->FullPath());
}

void TBatchListPage::FiletypeListChange() {
  const QStringList Exts = TInputListModel::ExtListFromFilter(FiletypeList->currentText());
  // A filter text that yields no extensions keeps the previous filter instead of emptying the
  // list.
  if (Exts.isEmpty())
    return;
  FSourceFilter = Exts;
  InputList->ExtList = Exts;
  RefreshSourceList();
}

// ---- Input list

QList<TInputNode *> TBatchListPage::SelectedNodes() const {
  QList<TInputNode *> Nodes;
  for (const QModelIndex &I : TreeView->selectionModel()->selectedRows())
    Nodes << InputList->Node(I);
  return Nodes;
}

// Finds the folder that new entries go into. The first selected node decides: a folder is returned
// itself, a file gives the folder that holds it. Null stands for the top level, either because
// nothing is selected or because the file lies directly under the root, and AddPaths turns that
// null into the root.
TInputNode *TBatchListPage::SelectionParent() const {
  const QList<TInputNode *> Nodes = SelectedNodes();
  if (Nodes.isEmpty())
    return nullptr;
  TInputNode *N = Nodes.first();
  if (N->Entry.IsFolder)
    return N;
  return N->Parent() == InputList->Root() ? nullptr : N->Parent();
}

void TBatchListPage::ShowProgress(const QString &Text) {
  // The flag outlives a run, so a cancel from the previous one would otherwise stop the new run at
  // its first ProgressStep.
  FProgressCancelled = false;
  if (!ProgressDialog) {
    ProgressDialog = new QProgressDialog(this);
    ProgressDialog->setObjectName(QStringLiteral("ProgressDialog"));
    ProgressDialog->setWindowTitle(QStringLiteral("Processing"));
    // The dialog is created once and reused. It appears only for work expected to exceed 400 ms,
    // and with auto close and auto reset off it stays up at 100 until HideProgress takes it down.
    ProgressDialog->setMinimumDuration(400);
    ProgressDialog->setAutoClose(false);
    ProgressDialog->setAutoReset(false);
    ProgressDialog->setRange(0, 100);
    connect(ProgressDialog, &QProgressDialog::canceled, this, [this] { FProgressCancelled = true; });
  }
  ProgressDialog->setLabelText(Text);
  ProgressDialog->setValue(0);
}

// Moves the bar and tells the running work whether to go on; false means Cancel was pressed. A
// negative Percent leaves the bar where it is but still handles events, and 130 is shown as 100.
bool TBatchListPage::ProgressStep(int Percent) {
  if (ProgressDialog && Percent >= 0)
    ProgressDialog->setValue(std::clamp(Percent, 0, 100));
  // Lets the Cancel click arrive while the work holds the GUI thread. Other events are handled
  // here too, so page code can run in the middle of an add or a sort.
  QCoreApplication::processEvents();
  return !FProgressCancelled;
}

void TBatchListPage::HideProgress(int Pause) {
  if (!ProgressDialog)
    return;
  ProgressDialog->setValue(100);
  // The dialog is the timer's context object, so if ReleaseResources deletes it during the pause,
  // the callback is not run on a dead pointer.
  QTimer::singleShot(Pause, ProgressDialog, [D = ProgressDialog] {
    D->reset();
    D->hide();
  });
}

// Common end of the button, browser and drop routes. Callers set InsertionParent first; the method
// then settles duplicates, adds under the progress dialog, sorts again if needed and refreshes the
// count. Pause is how many milliseconds the full bar stays before it is hidden.
void TBatchListPage::AddPaths(const QStringList &Paths, int Pause) {
  if (Paths.isEmpty())
    return;
  TInputNode *Parent = InsertionParent ? InsertionParent : InputList->Root();
  QStringList Incoming = Paths;
  TAppServices *Fr = FWindow ? FWindow->App() : nullptr;
  const int OldWidth = Fr && Fr->GetMessager() ? Fr->GetMessager()->ButtonWidth : 0;
  if (Fr && Fr->GetMessager())
    Fr->GetMessager()->ButtonWidth = 95;
  const bool Going = InputList->ResolveDuplicates(Parent, Incoming, [this](const QString &Name) {
    if (QWidget *W = window())
      W->activateWindow();
    return Ask(FillMessageArgs(Msg(1), Name), mtConfirmation,
               MsgButtons({mbYes, mbNo, mbCancel, mbYesToAll}));
  });
  // The wider buttons are meant for the duplicate questions alone. The old width is put back
  // before the early return below, so a cancelled question restores it as well.
  if (Fr && Fr->GetMessager())
    Fr->GetMessager()->ButtonWidth = OldWidth;
  if (!Going)
    return;
  // Counted beforehand to see whether the run really added something. With 5 entries before and 5
  // after, the sort below is skipped; it is also skipped after a cancel or while the first sort
  // choice is selected.
  const int Before = FileCount() + FolderCount();
  ShowProgress(Msg(FOptions.MsgAdding));
  const bool Finished = InputList->AddPaths(Parent, Incoming, [this](int Percent) { return ProgressStep(Percent); });
  // Opens the target folder so the new entries can be seen; the root has no row of its own to
  // expand.
  if (Parent != InputList->Root())
    TreeView->expand(InputList->IndexOf(Parent));
  HideProgress(Pause);
  ClearEntrySelection();
  if (Finished && FileCount() + FolderCount() > Before && SortList->currentIndex() > 0)
    SortListClick();
  DisplayFileNumberTimerTimer();
}

void TBatchListPage::BntAddClick(bool FromControl) {
  QStringList Paths;
  for (int Row : ShellList->SelectedRows())
    if (const TMyMCThumbnail *R = ShellList->Model()->Record(Row))
      Paths << RemoveTrailingBackslash(R->FullPath());
  if (Paths.isEmpty()) {
    Ask(Msg(3), mtInformation, mbOKOnly);
    return;
  }
  // With the selection cleared, SelectionParent returns null and the paths go to the top level.
  // This has to happen before the parent is worked out on the next statement.
  if (FromControl && FOptions.AddsAtTopLevel)
    ClearEntrySelection();
  InsertionParent = SelectionParent();
  AddPaths(Paths, FromControl ? 50 : 100);
}

// Selects the rows, folders included, and then takes the ordinary add route, so the target folder
// still follows the tree's selection. An empty list ends in the same message as an empty
// selection.
void TBatchListPage::BntAddAllClick() {
  for (int Row = 0; Row < ShellList->Count(); ++Row)
    ShellList->SelectRow(Row, true);
  BntAddClick();
}

void TBatchListPage::AddBrowserSelection() {
  TAppServices *Fr = FWindow ? FWindow->App() : nullptr;
  if (!Fr)
    return;
  QStringList Files;
  for (const QString &F : Fr->Browser().LauncherSelection(false))
    if (!IsVideoFile(F))
      Files << F;
  // InsertionParent keeps its value between calls, so it is reset here; otherwise the files would
  // land in the folder used by an earlier add or drop.
  InsertionParent = nullptr;
  AddPaths(Files, 100);
}

void TBatchListPage::BntRemoveClick() {
  InputList->RemoveNodes(SelectedNodes());
  DisplayFileNumberTimerTimer();
}

void TBatchListPage::BntClearClick() {
  ClearInputList();
}

void TBatchListPage::ClearInputList() {
  InputList->Clear();
  // The remembered folder may have been one of the entries just cleared, and AddPaths would use it
  // as the parent.
  InsertionParent = nullptr;
  // The input list's preview showed an entry that is gone.
  if (!ThumbIOView1->isHidden()) {
    // Makes a picture still being decoded stale, so that PreviewReady cannot fill the labels again
    // after they are cleared.
    ++FPreviewGeneration;
    HidePreviews();
  }
  DisplayFileNumberTimerTimer();
}

void TBatchListPage::CreateFolder1Click() {
  // The folder is created inside the selected folder, or beside the selected file, by the same
  // rule as for added files.
  TInputNode *N = InputList->CreateFolder(SelectionParent());
  DisplayFileNumberTimerTimer();
  const QModelIndex I = InputList->IndexOf(N);
  TreeView->setCurrentIndex(I);
  TreeView->scrollTo(I);
  if (TreeView->isVisible())
    TreeView->edit(I);
}

void TBatchListPage::TreeViewMenuPopup() {
  Remove1->setEnabled(!SelectedNodes().isEmpty());
  Remmove1->setEnabled(InputList->Root()->Count() > 0);
}

void TBatchListPage::SelectAllEntries() {
  TreeView->selectAll();
}

void TBatchListPage::ClearEntrySelection() {
  TreeView->selectionModel()->clearSelection();
}

void TBatchListPage::SortListClick() {
  const int Order = SortList->currentIndex();
  // Index 0 stands for no sorting and -1 for no choice, so both leave the order as it is.
  if (FileCount() == 0 || Order <= 0)
    return;
  // ProgressStep handles events during the sort; with the pages disabled, clicks on them cannot
  // change the list while it is being reordered.
  if (FWindow)
    FWindow->Pages->setEnabled(false);
  ShowProgress(QStringLiteral("Sort Files By:") + QLatin1Char(' ') + SortList->currentText());
  InputList->SortEntries(
      nullptr, Order, [](const QString &Path) { return MainWin ? MainWin->GetImageDateTime(Path) : TDateTime(0); },
      [this](int Percent) { return ProgressStep(Percent); });
  if (FWindow)
    FWindow->Pages->setEnabled(true);
  HideProgress(0);
  TreeView->setFocus();
  ClearEntrySelection();
}

// Sorts out what was dropped: folders are taken as they are, files only when their extension is
// accepted, and paths that are neither are left out. Folders come before files, whatever their
// order in the drop.
void TBatchListPage::DropFileTargetDrop(const QStringList &Files, TInputNode *Parent) {
  QStringList Folders, Accepted;
  for (const QString &F : Files) {
    const QFileInfo Info(F);
    if (Info.isDir())
      Folders << RemoveTrailingBackslash(F);
    else if (Info.isFile() && InputList->AcceptsExtension(F))
      Accepted << F;
  }
  DropList = Folders + Accepted;
  InsertionParent = Parent;
  // Adding may ask questions and show a dialog, so it waits for the timer and the drop handler can
  // return first.
  HandleDropTimer->start();
}

void TBatchListPage::HandleDropTimerTimer() {
  HandleDropTimer->stop();
  // Copied and emptied before the add, because AddPaths handles events and a further drop arriving
  // then fills DropList anew.
  const QStringList Paths = DropList;
  DropList.clear();
  AddPaths(Paths, 50);
}

// ---- Previews

void TBatchListPage::HidePreviews() {
  // Does not raise FPreviewGeneration, so a caller that wants to drop a picture under way has to
  // do that itself. The remembered paths stay, which lets ShowPreview bring the same file back
  // without decoding.
  ThumbIOView1->hide();
  ThumbIOView2->hide();
  for (QLabel *L : {FileInfo1, FileInfo2, FileInfo3})
    L->clear();
}

// Ends queued work and both timers, so no delayed add or count starts afterwards. It does not wait
// for running workers; WaitForPreviews does that.
void TBatchListPage::ReleaseResources() {
  StopSourceWork();
  DropList.clear();
  HandleDropTimer->stop();
  DisplayFileNumberTimer->stop();
  delete ProgressDialog;
  // ProgressStep and HideProgress test this pointer, and ShowProgress builds a new dialog when it
  // is null.
  ProgressDialog = nullptr;
}
