// Moving through the list: the list's selection shown at once or 30 ms later, first, last,
// previous and next image with wrap, the pages of a multi-page TIFF, finding a listed file and
// the Open command.

#include "browser/FolderList.h"
#include "browser/FileCommands.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "browser/ListInput.h"
#include "editing/Editing.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/PreviewSwitch.h"
#include "controls/FileListModel.h"
#include "controls/GifPicture.h"
#include "controls/ShellFolderTree.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"
#include "viewer/MainFrameViewer_p.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

namespace {

// A listed file (not a folder, not a record being removed).
bool IsListedFile(const TMyMCThumbnail *R) {
  // The null test comes first, so callers can hand over whatever Record returned without checking
  // it themselves.
  return R && !R->Released && !R->IsFolder;
}

} // namespace

// Shows the record's file with what the list knows of it.
void TMainFrame::ShowRecord(const TMyMCThumbnail *R, const QString &NextFile, int NextWidth, int NextHeight) {
  // R is used unchecked, so a caller tests it first, either with IsListedFile or by taking the row
  // from FindListedFile. The next file is optional: an empty name with sizes 0 and 0 means there
  // is none to announce.
  ShowImageFile(R->FullPath(), R->FileSize, R->ImageWidth, R->ImageHeight, DosTimeToLocalDateTime(R->FileTime),
                R->ImageType, false, NextFile, NextWidth, NextHeight, true, true, false, false);
}

// Turns a change of the list's current row into a load, either at once through ShowListedRowNow or
// later through DrawImageTimer. SelectItem also calls it directly when the row did not move.
void TMainFrame::ListViewChange() {
  if (!MainWinReady() || IsFullScreen() || FRooms.List().GetListTag() == 1)
    return;
  try {
    const int Row = ListView->CurrentRow();
    const TMyMCThumbnail *R = ListView->Model()->Record(Row);
    if (!IsListedFile(R) || R->NameUndecodable)
      return;
    // The file already shown is not loaded again unless a reload is forced; an unmatched start
    // file goes on, so that its row can be recorded below.
    if (R->FullPath() == CurrentFile && !ForceReload && !StartFileUnmatched)
      return;
    // Set before the choice between now and later, so next and previous already count from the new
    // row while the timer is still waiting.
    CurrentIndex = Row;
    if (R->FullPath() == CurrentFile && StartFileUnmatched) {
      // The start file's item: it is matched, nothing to load again.
      StartFileUnmatched = false;
      LastShownIndex = Row;
      UpdateImageCaption();
      return;
    }
    // 4. Deferred in the browser layout and while the image has unsaved changes.
    if (HasUnsavedChanges() || (!FRooms.Editing().ModalToolOpen() && IsBrowserView())) {
      // Switching the timer off and on restarts the count, so quick changes at 0, 10 and 20 ms end
      // in one load at about 50 ms. The row is not passed on; the handler reads the current one
      // itself.
      DrawImageTimer->SetEnabled(false);
      DrawImageTimer->SetInterval(30);
      DrawImageTimer->SetEnabled(true);
      return;
    }
    ShowListedRowNow(*ListView, Row);
  } catch (...) {
  }
}

// Loads the row without delay and names the neighbour that is likely to be wanted next. It asks
// nothing about unsaved changes, so ListViewChange sends that case to the timer instead.
void TMainFrame::ShowListedRowNow(const TFileListView &List, int Row) {
  const TMyMCThumbnail *R = List.Model()->Record(Row);
  if (!IsListedFile(R))
    return;
  // The next file in the direction of travel, wrapping to the other end.
  TViewerBusyCursor Busy(!FRooms.Tools().SlideshowActive());
  LastShownIndex = Row;
  QString Next;
  int NextW = 0, NextH = 0;
  if (Settings().UseCacheForNextImage && !FRooms.Tools().SlideshowActive()) {
    // With 10 rows, row 9 going forward gives 10 and wraps to the first image; row 0 going
    // backward gives -1 and wraps to the last one.
    int N = MovingBackward ? Row - 1 : Row + 1;
    if (N < 0)
      N = LastImageIndex();
    else if (N >= List.Count())
      N = FirstImageIndex();
    const TMyMCThumbnail *NR = List.Model()->Record(N);
    // A folder as neighbour is not skipped; Next then stays empty and no following file is
    // announced.
    if (IsListedFile(NR)) {
      Next = NR->FullPath();
      NextW = NR->ImageWidth;
      NextH = NR->ImageHeight;
    }
  }
  ShowRecord(R, Next, NextW, NextH);
  // The direction holds for one step only; ShowPreviousImage sets it anew each time.
  MovingBackward = false;
}

// The delayed half of ListViewChange: waits until the frame is free, settles unsaved changes, then
// loads the row that is current by now.
void TMainFrame::DrawImageTimerTimer(QObject *Sender) {
  // While the frame is busy, or the mouse button is held down in the browser's list, the request
  // is kept alive by trying again 30 ms later.
  if (!MainWinReady() || !ControlsEnabled || Rooms().Files().FileOperationBusy() ||
      (Rooms().ListInput().ListMouseDown() && IsBrowserView() && FOwner->isActiveWindow())) {
    DrawImageTimer->SetEnabled(false);
    DrawImageTimer->SetInterval(30);
    DrawImageTimer->SetEnabled(true);
    return;
  }
  DrawImageTimer->SetEnabled(false);
  // The tag is 1 while a run is in progress. A tick that arrives during the save prompt or a slow
  // load ends here instead of starting a second load inside the first.
  if (DrawImageTimer->Tag() == 1)
    return;
  DrawImageTimer->SetTag(1);
  try {
    if (HasUnsavedChanges()) {
      if (!SaveChangesPrompt()) {
        // Without consent the change of row is undone by going back to the file still being
        // edited.
        SelectAndShowFileNoScroll(CurrentFile);
        // This return skips the reset at the end of the method, so the tag is cleared here; left
        // at 1, it would stop later ticks at the test above.
        DrawImageTimer->SetTag(0);
        return;
      }
      // The undo steps belong to the image being left and must not be applied to the next one.
      FRooms.Editing().ClearUndoRedo();
    }
    TFileListView *List = Sender == FOwner ? ListView : GetActiveListView();
    const int Row = List->CurrentRow();
    const TMyMCThumbnail *R = List->Model()->Record(Row);
    if (IsListedFile(R) && !R->NameUndecodable && Row < List->Count()) {
      CurrentIndex = Row;
      QString Next;
      int NextW = 0, NextH = 0;
      if (Settings().UseCacheForNextImage && !FRooms.Tools().SlideshowActive()) {
        int N = -1;
        // The direction is judged from the last shown row. If that was 5, row 6 gives 7 and row 4
        // gives 3, while a jump to row 9 leaves N at -1. Unlike ShowListedRowNow, there is no wrap
        // at the ends.
        if (Row == LastShownIndex || Row == LastShownIndex + 1)
          N = Row + 1;
        else if (Row == LastShownIndex - 1)
          N = Row - 1;
        const TMyMCThumbnail *NR = List->Model()->Record(N);
        if (IsListedFile(NR)) {
          Next = NR->FullPath();
          NextW = NR->ImageWidth;
          NextH = NR->ImageHeight;
        }
      }
      // Updated only after the comparison above, which needs the previous row.
      LastShownIndex = Row;
      MovingBackward = false;
      {
        TViewerBusyCursor Busy(!FRooms.Tools().SlideshowActive());
        ShowRecord(R, Next, NextW, NextH);
      }
      // Nothing was loaded and the file is gone from disk, so the list is out of date and gets
      // marked for a rescan.
      if (Img.isVisible() && Img.IsEmpty() && !FileExistsNotDir(R->FullPath()))
        MarkQuietRescan();
    }
  } catch (...) {
  }
  // Reached after an exception too, because the handler above swallows it; the next tick can then
  // run.
  DrawImageTimer->SetTag(0);
}

// Prefers the focused row, falls back to the first selected one, and checks the result against the
// count, so a caller gets a valid row or -1.
int TMainFrame::GetCurrentItemIndex() const {
  const TFileListView *List = GetActiveListView();
  int Row = List->CurrentRow();
  if (Row < 0) {
    const QList<int> Selected = List->SelectedRows();
    Row = Selected.isEmpty() ? -1 : Selected.first();
  }
  return Row >= 0 && Row < List->Count() ? Row : -1;
}

// Moves the selection and leaves the loading to ListViewChange, so in the browser layout the image
// may follow only after the timer. An index out of range changes nothing, not even the present
// selection.
void TMainFrame::SelectItem(int Index, bool Select, bool Scroll) {
  if (Index < 0 || Index >= ListView->Count())
    return;
  TFileListView *List = GetActiveListView();
  FRooms.List().DeselectAllItems();
  if (Select)
    CurrentIndex = Index;
  // Selecting the item that already has the focus raises no change of its own.
  const bool AlreadyFocused = List->CurrentRow() == Index;
  // The focus comparison has to come before this call; afterwards the current row would match
  // Index in any case.
  List->SetCurrentRow(Index, Select);
  if (AlreadyFocused && List == ListView)
    ListViewChange();
  if (Scroll)
    List->ScrollToRow(Index, false);
}

void TMainFrame::SelectItemAt(int Index) {
  TFileListView *List = GetActiveListView();
  // Tag 2 marks the list for the length of this method. ListViewChange turns back only at tag 1,
  // so it is not stopped by this value.
  FRooms.List().SetListTag(2);
  try {
    if (List->Count() == 0) {
      ClearViewer();
      GifPic->hide();
    } else {
      // Any index outside the list means the last row: with 5 rows left, both 5 and -1 become 4.
      if (Index < 0 || Index >= List->Count())
        Index = List->Count() - 1;
      List->SetCurrentRow(Index, false);
      const TMyMCThumbnail *R = List->Model()->Record(Index);
      // A folder has no image, so the previous picture must not stay beside it.
      if (R && R->IsFolder) {
        ClearViewer();
        GifPic->hide();
      }
    }
  } catch (...) {
  }
  // Placed after the handler so that the tag does not stay at 2 when something above throws.
  FRooms.List().SetListTag(0);
}

// Searches ListView, not the active view, by exact full path. The disk is asked only about a row
// whose path matches, which keeps a long list cheap to scan. Returns -1 for a file that is listed
// but no longer exists.
int TMainFrame::FindListedFile(const QString &FileName) const {
  const TFileListModel *M = ListView->Model();
  for (int Row = 0; Row < M->Count(); ++Row) {
    const TMyMCThumbnail *R = M->Record(Row);
    if (IsListedFile(R) && R->FullPath() == FileName && FileExistsNotDir(FileName))
      return Row;
  }
  return -1;
}

bool TMainFrame::ShowListedFile(const QString &FileName) {
  const int Row = FindListedFile(FileName);
  if (Row < 0)
    return false;
  // Loads directly, without SelectItem, so the other rows are not deselected and nothing is
  // scrolled.
  ShowRecord(ListView->Model()->Record(Row), QString(), 0, 0);
  ListView->SetCurrentRow(Row, false);
  CurrentIndex = Row;
  return true;
}

bool TMainFrame::SelectAndShowListedFile(const QString &FileName, bool Scroll) {
  const int Row = FindListedFile(FileName);
  if (Row < 0)
    return false;
  SelectItem(Row, true, Scroll);
  // SelectItem may only have started the timer, so the file is loaded here to have it on screen
  // when the method returns.
  ShowRecord(ListView->Model()->Record(Row), QString(), 0, 0);
  return true;
}

bool TMainFrame::SelectAndShowFile(const QString &FileName) {
  return SelectAndShowListedFile(FileName, true);
}

bool TMainFrame::SelectAndShowFileNoScroll(const QString &FileName) {
  return SelectAndShowListedFile(FileName, false);
}

// Looks one row ahead without wrapping: on the last row, or before a folder, the answer is empty.
// It is not a pure query, since it also stores the size belonging to the name it returns.
QString TMainFrame::GetNextFileName() {
  const TFileListView *List = GetActiveListView();
  if (CurrentIndex < 0 || CurrentIndex >= List->Count() - 1)
    return {};
  const TMyMCThumbnail *R = List->Model()->Record(CurrentIndex + 1);
  if (!IsListedFile(R))
    return {};
  PreloadRequestWidth = R->ImageWidth;
  PreloadRequestHeight = R->ImageHeight;
  return R->FullPath();
}

// Only the adjoining row counts: a folder there gives false even when images follow it.
bool TMainFrame::HasNextImage() const {
  const TFileListView *List = GetActiveListView();
  const TMyMCThumbnail *R = List->Model()->Record(CurrentIndex + 1);
  return CurrentIndex >= 0 && CurrentIndex < List->Count() - 1 && R && !R->IsFolder;
}

bool TMainFrame::HasPreviousImage() const {
  const TFileListView *List = GetActiveListView();
  const TMyMCThumbnail *R = List->Model()->Record(CurrentIndex - 1);
  // With folders in rows 0 to 2 and the image in row 3, this is false, and ShowPreviousImage then
  // wraps or stays.
  return CurrentIndex > 0 && R && !R->IsFolder;
}

// Skips folders, records being removed and files gone from disk. The disk is asked row by row, but
// only until the first hit.
int TMainFrame::FirstImageIndex() const {
  const TFileListView *List = GetActiveListView();
  for (int Row = 0; Row < List->Count(); ++Row) {
    const TMyMCThumbnail *R = List->Model()->Record(Row);
    if (IsListedFile(R) && FileExistsNotDir(R->FullPath()))
      return Row;
  }
  return -1;
}

// The same search from the end; -1 tells the callers that the list holds no image to show.
int TMainFrame::LastImageIndex() const {
  const TFileListView *List = GetActiveListView();
  for (int Row = List->Count() - 1; Row >= 0; --Row) {
    const TMyMCThumbnail *R = List->Model()->Record(Row);
    if (IsListedFile(R) && FileExistsNotDir(R->FullPath()))
      return Row;
  }
  return -1;
}

void TMainFrame::ShowFirstImage() {
  MovingBackward = false;
  TViewerBusyCursor Busy(!FRooms.Tools().SlideshowActive());
  const int Row = FirstImageIndex();
  if (Row < 0)
    ClearViewer();
  else
    SelectItem(Row, true, IsBrowserView());
}

void TMainFrame::ShowLastImage() {
  TViewerBusyCursor Busy(!FRooms.Tools().SlideshowActive());
  const int Row = LastImageIndex();
  if (Row < 0)
    ClearViewer();
  else
    SelectItem(Row, true, IsBrowserView());
  // Cleared after the selection, not before. When ShowPreviousImage wraps here from row 0 to row
  // 9, the flag is still set during an immediate load, so row 8 is named as the next file.
  MovingBackward = false;
}

void TMainFrame::ShowPreviousImage(bool Wrap) {
  MovingBackward = true;
  {
    TViewerBusyCursor Busy(!FRooms.Tools().SlideshowActive());
    // Without a valid position there is nothing to step back from, so the first image is shown,
    // which also clears the backward flag.
    if (CurrentIndex == -1 || CurrentIndex >= GetActiveListView()->Count())
      ShowFirstImage();
    else if (HasPreviousImage())
      SelectItem(CurrentIndex - 1, true, IsBrowserView());
    else if (Wrap)
      ShowLastImage();
  }
}

void TMainFrame::ShowNextImage(bool Wrap) {
  MovingBackward = false;
  TViewerBusyCursor Busy(!FRooms.Tools().SlideshowActive());
  // An index left over from a longer list counts as no position, and the walk starts again at the
  // first image.
  if (CurrentIndex < 0 || CurrentIndex >= GetActiveListView()->Count())
    ShowFirstImage();
  else if (HasNextImage())
    SelectItem(CurrentIndex + 1, true, IsBrowserView());
  else if (Wrap)
    ShowFirstImage();
}

bool TMainFrame::IsMultiPageTiff() {
  const TIOParamsVals *P = Img.IO()->IOParams();
  // The file must still exist because ShowPage reads each page from disk again.
  return P->FILETYPE == ioTIFF && P->TIFF_IMAGECOUNT > 1 && FileExistsNotDir(CurrentFile);
}

// Loads another page of the current file in place and refreshes what depends on it. The result
// means the command was dealt with, not that the page was loaded: a refused prompt and a failed
// load also return true.
bool TMainFrame::ShowPage(int Target, bool LockPaint) {
  TProgramSettings &S = Settings();
  TIOParamsVals *P = Img.IO()->IOParams();
  // An edited page is not dropped unasked.
  if (!SaveChangesPrompt())
    return true; // handled: the page stays
  TViewerBusyCursor Busy;
  if (LockPaint)
    Img.LockUpdate();
  try {
    P->SetImageIndex(Target);
    // Both values are taken before loading, while Img still holds the old page.
    const double OpenZoom = GetOpenZoom(&Img), Zoom = Img.Zoom();
    Img.IO()->LoadFromFileTIFF(CurrentFile);
    InvalidateMagnifierSource();
    InfoTypeText = P->GetFileTypeStr();
    // The old sizes stay when the load yields no image.
    if (!Img.IsEmpty()) {
      FullWidth = InfoWidth = Img.PxBitmap()->GetWidth();
      FullHeight = InfoHeight = Img.PxBitmap()->GetHeight();
    }
    // The new page is fitted only if the old one still stood at its opening zoom. With an opening
    // zoom of 40, a page left at 40 gets the new page's own value, while one zoomed to 100 is not
    // refitted. Settings 0 and 5 leave the zoom alone.
    if (Zoom == OpenZoom && S.BestFitWhenOpen != 0 && S.BestFitWhenOpen != 5) {
      const double Z = GetOpenZoom(&Img);
      if (Z > 0 && Z != Img.Zoom())
        Img.SetZoom(Z);
    }
    FRooms.Info().FillExifGrid();
    FRooms.Info().DrawHistogram();
    FRooms.Editing().ClearUndoRedo();
    if (S.ResetImagePosition)
      Img.SetViewXY(0, 0);
    UpdateImageCaption();
    FRooms.Info().UpdateFileInfoPanel();
    Img.Update();
  } catch (...) {
  }
  // Outside the try block, so a failed load cannot leave painting locked.
  if (LockPaint)
    Img.UnlockUpdate();
  return true;
}

bool TMainFrame::ShowFirstPage() {
  if (!IsMultiPageTiff() || Img.IO()->IOParams()->TIFF_IMAGEINDEX == 0)
    return false;
  return ShowPage(0, false);
}

bool TMainFrame::ShowLastPage() {
  if (!IsMultiPageTiff())
    return false;
  // Page indexes start at 0, so a file of 4 pages ends at index 3.
  const int Last = Img.IO()->IOParams()->TIFF_IMAGECOUNT - 1;
  if (Img.IO()->IOParams()->TIFF_IMAGEINDEX == Last)
    return false;
  return ShowPage(Last, false);
}

// Goes back through the pages first, and from page 0 to the previous file. Only a page step
// returns true; moving to another file returns false.
bool TMainFrame::ShowPreviousPage() {
  if (IsMultiPageTiff() && Img.IO()->IOParams()->TIFF_IMAGEINDEX > 0)
    return ShowPage(Img.IO()->IOParams()->TIFF_IMAGEINDEX - 1, false);
  ShowPreviousImage(Settings().RepeatMode);
  return false;
}

bool TMainFrame::ShowNextPage() {
  const TIOParamsVals *P = Img.IO()->IOParams();
  // In a file of 3 pages, index 1 leads to page index 2; at index 2 the test fails and the next
  // file is shown.
  if (IsMultiPageTiff() && P->TIFF_IMAGEINDEX < P->TIFF_IMAGECOUNT - 1)
    return ShowPage(P->TIFF_IMAGEINDEX + 1, true);
  ShowNextImage(Settings().RepeatMode);
  return false;
}

void TMainFrame::First1Click() {
  // Tests the file and not the result of ShowFirstPage, so on the first page the command does
  // nothing rather than jump to another file.
  if (IsMultiPageTiff())
    ShowFirstPage();
  else
    ShowFirstImage();
}

void TMainFrame::Last1Click() {
  if (IsMultiPageTiff())
    ShowLastPage();
  else
    ShowLastImage();
}

// Brings CurrentIndex back in line with the row of the shown file without loading anything. If the
// current row holds another file, the index is left as it was.
void TMainFrame::SyncCurrentItemIndex(const TFileListView *List) {
  if (!List)
    List = GetActiveListView();
  const int Row = List->CurrentRow();
  const TMyMCThumbnail *R = List->Model()->Record(Row);
  if (!IsListedFile(R) || R->FullPath() != CurrentFile)
    return;
  if (StartFileUnmatched) {
    StartFileUnmatched = false;
    LastShownIndex = Row;
  }
  CurrentIndex = Row;
  UpdateImageCaption(); // the list's count may have changed too
}

void TMainFrame::BntOpenClick() {
  try {
    QFileDialog Dialog(this, FOwner->MenuItem(QStringLiteral("OpenFile1")) ? FOwner->MenuItem(QStringLiteral("OpenFile1"))->text().remove(u'&')
                                                                          : QStringLiteral("Open"));
    Dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList Patterns;
    // An entry .JPG gives both *.jpg and *.JPG, so either spelling is found where file names are
    // case-sensitive.
    for (const QString &Ext : ExtensionFilterFor(0))
      Patterns << u'*' + Ext.toLower() << u'*' + Ext;
    Dialog.setNameFilters({QStringLiteral("All Images (%1)").arg(Patterns.join(u' ')), QStringLiteral("All Files (*)")});
    if (FolderExistsQuiet(Rooms().Nav().CurrentFolder()))
      Dialog.setDirectory(Rooms().Nav().CurrentFolder());
    // A runner, when set, takes the place of the modal display and decides alone whether the
    // choice counts as confirmed.
    const bool Confirmed = OpenDialogRunner ? OpenDialogRunner(Dialog) : ShowModalForm(&Dialog) == QDialog::Accepted;
    if (!Confirmed || Dialog.selectedFiles().isEmpty())
      return;
    const QString File = Dialog.selectedFiles().first();
    const QString Folder = AddTrailingBackslash(QFileInfo(File).path());
    if (!FileExistsNotDir(File) || !FolderExistsQuiet(Folder))
      return;
    // Noted before the move to the folder is requested below, so the name is already waiting when
    // the list is filled.
    FRooms.List().SetFocusFileAfterFill(File);
    // Sizes, date and type are passed as 0 because the file was picked outside the list and no
    // record describes it.
    ShowImageFile(File, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, true, false);
    if (PreviewIsMinimized())
      PreviewSwitch->SetRolled(true);
    DirTree->RootAtDesktopUnlessHeld(Folder);
    Rooms().Nav().GoToFolderDeferred(Folder);
  } catch (...) {
  }
}
