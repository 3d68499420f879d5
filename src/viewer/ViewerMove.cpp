// Moving through the list: the list's selection shown at once or 30 ms later, first, last,
// previous and next image with wrap, the pages of a multi-page TIFF, finding a listed file and
// the Open command.

#include "viewer/Viewer.h"

#include "browser/FolderList.h"
#include "browser/FileCommands.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "browser/FolderNav.h"
#include "browser/ListInput.h"
#include "editing/Editing.h"

#include <algorithm>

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
#include "viewer/FullScreenRoom.h"
#include "viewer/FullScreenWindow.h"

namespace {

// A listed file (not a folder, not a record being removed).
bool IsListedFile(const TMyMCThumbnail *Rec) {
  return Rec && !Rec->Released && !Rec->IsFolder;
}

} // namespace

// Shows the record's file with what the list knows of it.
void TViewer::ShowRecord(const TMyMCThumbnail *Rec, const QString &NextFile, int NextWidth, int NextHeight) {
  ShowImageFile(Rec->FullPath(), Rec->FileSize, Rec->ImageWidth, Rec->ImageHeight, DosTimeToLocalDateTime(Rec->FileTime),
                Rec->ImageType, false, NextFile, NextWidth, NextHeight, true, true, false, false);
}

// Answers a change of the current row. It stays silent before the main window is ready, in full
// screen and while the list tag is 1.
void TViewer::ListViewChange() {
  if (!R.Form().MainWinReady() || R.App().Viewer().IsFullScreen() || R.List().GetListTag() == 1)
    return;
  try {
    const int Row = R.W().ListView->CurrentRow();
    const TMyMCThumbnail *Rec = R.W().ListView->Model()->Record(Row);
    if (!IsListedFile(Rec) || Rec->NameUndecodable)
      return;
    // The file on show is not loaded twice, unless a reload is forced or the start file still
    // waits for its row.
    if (Rec->FullPath() == CurrentFile && !ForceReload && !StartFileUnmatched)
      return;
    CurrentIndex = Row;
    if (Rec->FullPath() == CurrentFile && StartFileUnmatched) {
      // The start file's item: it is matched, nothing to load again.
      StartFileUnmatched = false;
      LastShownIndex = Row;
      UpdateImageCaption();
      return;
    }
    // 4. Deferred in the browser layout and while the image has unsaved changes.
    if (R.App().Viewer().HasUnsavedChanges() || (!R.Editing().ModalToolOpen() && R.App().Viewer().IsBrowserView())) {
      // Switching the timer off and on starts the 30 ms afresh, so running quickly over many rows
      // loads only the one where the movement stops. The handler also asks about unsaved changes
      // before it loads.
      DrawImageTimer->SetEnabled(false);
      DrawImageTimer->SetInterval(30);
      DrawImageTimer->SetEnabled(true);
      return;
    }
    ShowListedRowNow(*R.W().ListView, Row);
  } catch (...) {
  }
}

void TViewer::ShowListedRowNow(const TFileListView &List, int Row) {
  const TMyMCThumbnail *Rec = List.Model()->Record(Row);
  if (!IsListedFile(Rec))
    return;
  // The next file in the direction of travel, wrapping to the other end.
  TViewerBusyCursor Busy(!R.Tools().SlideshowActive());
  LastShownIndex = Row;
  QString Next;
  int NextW = 0, NextH = 0;
  if (R.App().Settings().UseCacheForNextImage && !R.Tools().SlideshowActive()) {
    // MovingBackward gives the direction. In a list of 10, row 9 going forward gives 10 and turns
    // to the first image, and row 0 going backward gives -1 and turns to the last.
    int N = MovingBackward ? Row - 1 : Row + 1;
    if (N < 0)
      N = LastImageIndex();
    else if (N >= List.Count())
      N = FirstImageIndex();
    const TMyMCThumbnail *NR = List.Model()->Record(N);
    if (IsListedFile(NR)) {
      Next = NR->FullPath();
      NextW = NR->ImageWidth;
      NextH = NR->ImageHeight;
    }
  }
  ShowRecord(Rec, Next, NextW, NextH);
  // The direction holds for one step only; the next row counts as forward unless ShowPreviousImage
  // sets it again.
  MovingBackward = false;
}

// An interval of 0 marks the timer as held. The caller keeps the returned value and hands it to
// ResumeDrawImage.
int TViewer::HoldDrawImage() {
  const int Interval = DrawImageTimer->Interval();
  DrawImageTimer->SetInterval(0);
  return Interval;
}

void TViewer::ResumeDrawImage(int Interval) {
  // Only a hold still in force is lifted, so an interval set in the meantime wins. In nested holds
  // the inner one gets 0 back and its resume does nothing; the outer one restores the 30.
  if (Interval > 0 && DrawImageTimer->Interval() == 0)
    DrawImageTimer->SetInterval(Interval);
}

// Does the load that ListViewChange put off, for the row that is current now and not the one that
// started the timer.
void TViewer::DrawImageTimerTimer(QObject *Sender) {
  if (!R.Form().MainWinReady() || !R.Form().ViewerControlsEnabled() || R.Files().FileOperationBusy() ||
      (R.ListInput().ListMouseDown() && R.App().Viewer().IsBrowserView() && R.App().OwnerWindow()->isActiveWindow())) {
    // The frame is busy, or the mouse is still down in the list, so the same request is tried
    // again in 30 ms.
    DrawImageTimer->SetEnabled(false);
    DrawImageTimer->SetInterval(30);
    DrawImageTimer->SetEnabled(true);
    return;
  }
  DrawImageTimer->SetEnabled(false);
  // The tag is 1 while a load is under way. The save prompt can let further timer events in, and
  // they must not start a second load inside the first.
  if (DrawImageTimer->Tag() == 1)
    return;
  DrawImageTimer->SetTag(1);
  try {
    if (R.App().Viewer().HasUnsavedChanges()) {
      if (!R.App().Viewer().SaveChangesPrompt()) {
        // The save prompt was not agreed to, so the list goes back to the file being edited.
        SelectAndShowFileNoScroll(CurrentFile);
        DrawImageTimer->SetTag(0);
        return;
      }
      // The undo steps belong to the picture that is now being left.
      R.Editing().ClearUndoRedo();
    }
    TFileListView *List = Sender == R.App().OwnerWindow() ? R.W().ListView : R.App().Browser().GetActiveListView();
    const int Row = List->CurrentRow();
    const TMyMCThumbnail *Rec = List->Model()->Record(Row);
    if (IsListedFile(Rec) && !Rec->NameUndecodable && Row < List->Count()) {
      CurrentIndex = Row;
      QString Next;
      int NextW = 0, NextH = 0;
      if (R.App().Settings().UseCacheForNextImage && !R.Tools().SlideshowActive()) {
        // The next file is guessed from the last step. After row 5, row 6 suggests 7 and row 4
        // suggests 3, while a jump to row 20 leaves -1 and no guess. Here the guess does not wrap
        // round the ends.
        int N = -1;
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
      // Set only now, because the guess above compares the new row with the old value.
      LastShownIndex = Row;
      MovingBackward = false;
      {
        TViewerBusyCursor Busy(!R.Tools().SlideshowActive());
        ShowRecord(Rec, Next, NextW, NextH);
      }
      // The view stayed empty because the file has left the disk, so the list is marked for a
      // rescan.
      if (Img.isVisible() && Img.IsEmpty() && !FileExistsNotDir(Rec->FullPath()))
        R.List().MarkQuietRescan();
    }
  } catch (...) {
  }
  // Reached after an exception too, otherwise the tag would block every later load.
  DrawImageTimer->SetTag(0);
}

// The focused row comes first, then the first selected one. A row beyond the list's count gives
// -1.
int TViewer::GetCurrentItemIndex() const {
  const TFileListView *List = R.App().Browser().GetActiveListView();
  int Row = List->CurrentRow();
  if (Row < 0) {
    const QList<int> Selected = List->SelectedRows();
    Row = Selected.isEmpty() ? -1 : Selected.first();
  }
  return Row >= 0 && Row < List->Count() ? Row : -1;
}

void TViewer::SelectItem(int Index, bool Select, bool Scroll) {
  if (Index < 0 || Index >= R.W().ListView->Count())
    return;
  TFileListView *List = R.App().Browser().GetActiveListView();
  R.List().DeselectAllItems();
  // Set before the row changes, so that a change handler run by SetCurrentRow already finds the
  // new index.
  if (Select)
    CurrentIndex = Index;
  // Selecting the item that already has the focus raises no change of its own.
  const bool AlreadyFocused = List->CurrentRow() == Index;
  List->SetCurrentRow(Index, Select);
  if (AlreadyFocused && List == R.W().ListView)
    ListViewChange();
  if (Scroll)
    List->ScrollToRow(Index, false);
}

// Moves the focus to a row after the list has changed. The list tag is 2 meanwhile and goes back
// to 0 even after an exception.
void TViewer::SelectItemAt(int Index) {
  TFileListView *List = R.App().Browser().GetActiveListView();
  R.List().SetListTag(2);
  try {
    if (List->Count() == 0) {
      ClearViewer();
      GifPic->hide();
    } else {
      // With the last of 10 files gone, index 9 is past the 9 left and becomes 8.
      if (Index < 0 || Index >= List->Count())
        Index = List->Count() - 1;
      List->SetCurrentRow(Index, false);
      const TMyMCThumbnail *Rec = List->Model()->Record(Index);
      // A folder has no picture, so the old one must not stay beside it.
      if (Rec && Rec->IsFolder) {
        ClearViewer();
        GifPic->hide();
      }
    }
  } catch (...) {
  }
  R.List().SetListTag(0);
}

// Searches the main list, whichever list is active. The disk is asked last, so only a record with
// the right name costs a file check.
int TViewer::FindListedFile(const QString &FileName) const {
  const TFileListModel *M = R.W().ListView->Model();
  for (int Row = 0; Row < M->Count(); ++Row) {
    const TMyMCThumbnail *Rec = M->Record(Row);
    if (IsListedFile(Rec) && Rec->FullPath() == FileName && FileExistsNotDir(FileName))
      return Row;
  }
  return -1;
}

// Returns false and changes nothing when the file is not listed. Other selected rows are not
// cleared here, unlike in SelectAndShowListedFile.
bool TViewer::ShowListedFile(const QString &FileName) {
  const int Row = FindListedFile(FileName);
  if (Row < 0)
    return false;
  ShowRecord(R.W().ListView->Model()->Record(Row), QString(), 0, 0);
  R.W().ListView->SetCurrentRow(Row, false);
  CurrentIndex = Row;
  return true;
}

bool TViewer::SelectAndShowListedFile(const QString &FileName, bool Scroll) {
  const int Row = FindListedFile(FileName);
  if (Row < 0)
    return false;
  SelectItem(Row, true, Scroll);
  // Loads even when the file is already the current one, a case in which ListViewChange would do
  // nothing.
  ShowRecord(R.W().ListView->Model()->Record(Row), QString(), 0, 0);
  return true;
}

bool TViewer::SelectAndShowFile(const QString &FileName) {
  return SelectAndShowListedFile(FileName, true);
}

bool TViewer::SelectAndShowFileNoScroll(const QString &FileName) {
  return SelectAndShowListedFile(FileName, false);
}

// Looks at the very next row only and does not wrap: the last row, or a folder in that place,
// gives an empty name. The size the list knows is left in PreloadRequestWidth and
// PreloadRequestHeight as a second result.
QString TViewer::GetNextFileName() {
  const TFileListView *List = R.App().Browser().GetActiveListView();
  if (CurrentIndex < 0 || CurrentIndex >= List->Count() - 1)
    return {};
  const TMyMCThumbnail *Rec = List->Model()->Record(CurrentIndex + 1);
  if (!IsListedFile(Rec))
    return {};
  PreloadRequestWidth = Rec->ImageWidth;
  PreloadRequestHeight = Rec->ImageHeight;
  return Rec->FullPath();
}

bool TViewer::HasNextImage() const {
  const TFileListView *List = R.App().Browser().GetActiveListView();
  const TMyMCThumbnail *Rec = List->Model()->Record(CurrentIndex + 1);
  // The record is used only once the index is known to have a successor. With 10 rows, index 9
  // gives false.
  return CurrentIndex >= 0 && CurrentIndex < List->Count() - 1 && Rec && !Rec->IsFolder;
}

bool TViewer::HasPreviousImage() const {
  const TFileListView *List = R.App().Browser().GetActiveListView();
  const TMyMCThumbnail *Rec = List->Model()->Record(CurrentIndex - 1);
  // Only the neighbour is looked at, so with folders at the top the first image has no previous
  // one and ShowPreviousImage wraps from there.
  return CurrentIndex > 0 && Rec && !Rec->IsFolder;
}

// Files deleted on disk but still listed are passed over. The result is -1 when no image is left.
int TViewer::FirstImageIndex() const {
  const TFileListView *List = R.App().Browser().GetActiveListView();
  for (int Row = 0; Row < List->Count(); ++Row) {
    const TMyMCThumbnail *Rec = List->Model()->Record(Row);
    if (IsListedFile(Rec) && FileExistsNotDir(Rec->FullPath()))
      return Row;
  }
  return -1;
}

int TViewer::LastImageIndex() const {
  const TFileListView *List = R.App().Browser().GetActiveListView();
  for (int Row = List->Count() - 1; Row >= 0; --Row) {
    const TMyMCThumbnail *Rec = List->Model()->Record(Row);
    if (IsListedFile(Rec) && FileExistsNotDir(Rec->FullPath()))
      return Row;
  }
  return -1;
}

void TViewer::ShowFirstImage() {
  MovingBackward = false;
  TViewerBusyCursor Busy(!R.Tools().SlideshowActive());
  const int Row = FirstImageIndex();
  if (Row < 0)
    ClearViewer();
  else
    SelectItem(Row, true, R.App().Viewer().IsBrowserView());
}

void TViewer::ShowLastImage() {
  TViewerBusyCursor Busy(!R.Tools().SlideshowActive());
  const int Row = LastImageIndex();
  if (Row < 0)
    ClearViewer();
  else
    SelectItem(Row, true, R.App().Viewer().IsBrowserView());
  // Cleared only after the selection, because ShowPreviousImage comes here with it set and
  // SelectItem may still need the direction for the next file.
  MovingBackward = false;
}

void TViewer::ShowPreviousImage(bool Wrap) {
  MovingBackward = true;
  {
    TViewerBusyCursor Busy(!R.Tools().SlideshowActive());
    // With no valid position the first image is shown, whatever Wrap says. At the start of the
    // list without Wrap nothing moves.
    if (CurrentIndex == -1 || CurrentIndex >= R.App().Browser().GetActiveListView()->Count())
      ShowFirstImage();
    else if (HasPreviousImage())
      SelectItem(CurrentIndex - 1, true, R.App().Viewer().IsBrowserView());
    else if (Wrap)
      ShowLastImage();
  }
  // Full screen's pointer hides again where its auto-hide applies.
  R.Full().HideCursorInFullScreen();
}

void TViewer::ShowNextImage(bool Wrap) {
  MovingBackward = false;
  {
    TViewerBusyCursor Busy(!R.Tools().SlideshowActive());
    // The strip, while it is out in full screen, keeps the new item in sight.
    const TFullScreenWindow *FS = R.Full().FullScreenWindow();
    // Outside these two cases the list is not on view, so it need not be scrolled.
    const bool Scroll = R.App().Viewer().IsBrowserView() || (R.App().Viewer().IsFullScreen() && FS && FS->ThumbnailPanelShown());
    if (CurrentIndex < 0 || CurrentIndex >= R.App().Browser().GetActiveListView()->Count())
      ShowFirstImage();
    else if (HasNextImage())
      SelectItem(CurrentIndex + 1, true, Scroll);
    else if (Wrap)
      ShowFirstImage();
  }
  R.Full().HideCursorInFullScreen();
}

bool TViewer::IsMultiPageTiff() {
  const TIOParamsVals *P = Img.IO()->IOParams();
  // The file itself must still exist, since each page is read from it again.
  return P->FILETYPE == ioTIFF && P->TIFF_IMAGECOUNT > 1 && FileExistsNotDir(CurrentFile);
}

// Target counts from 0. The result is true on every path, also when loading fails, so callers take
// the key or click as used.
bool TViewer::ShowPage(int Target, bool LockPaint) {
  TProgramSettings &S = R.App().Settings();
  TIOParamsVals *P = Img.IO()->IOParams();
  // An edited page is not dropped unasked.
  if (!R.App().Viewer().SaveChangesPrompt())
    return true; // handled: the page stays
  TViewerBusyCursor Busy;
  if (LockPaint)
    Img.LockUpdate();
  try {
    P->SetImageIndex(Target);
    // Both zooms are taken before the load, while Img still holds the old page. If they agree, the
    // new page gets its own fit: 50 may become 25 for a page twice the size. A zoom of 80 chosen
    // by the user stays.
    const double OpenZoom = GetOpenZoom(&Img), Zoom = Img.Zoom();
    Img.IO()->LoadFromFileTIFF(CurrentFile);
    R.App().Viewer().InvalidateMagnifierSource();
    InfoTypeText = P->GetFileTypeStr();
    if (!Img.IsEmpty()) {
      FullWidth = InfoWidth = Img.PxBitmap()->GetWidth();
      FullHeight = InfoHeight = Img.PxBitmap()->GetHeight();
    }
    if (Zoom == OpenZoom && S.BestFitWhenOpen != 0 && S.BestFitWhenOpen != 5) {
      const double Z = GetOpenZoom(&Img);
      if (Z > 0 && Z != Img.Zoom())
        Img.SetZoom(Z);
    }
    R.Info().FillExifGrid();
    R.Info().DrawHistogram();
    // The undo steps were made on the page before and do not fit this one.
    R.Editing().ClearUndoRedo();
    if (S.ResetImagePosition)
      Img.SetViewXY(0, 0);
    UpdateImageCaption();
    R.Info().UpdateFileInfoPanel();
    Img.Update();
  } catch (...) {
  }
  // This stands outside the try block, so a failed load cannot leave the view locked.
  if (LockPaint)
    Img.UnlockUpdate();
  return true;
}

bool TViewer::ShowFirstPage() {
  if (!IsMultiPageTiff() || Img.IO()->IOParams()->TIFF_IMAGEINDEX == 0)
    return false;
  return ShowPage(0, false);
}

bool TViewer::ShowLastPage() {
  if (!IsMultiPageTiff())
    return false;
  // Page indexes start at 0, so a file of 5 pages ends at 4.
  const int Last = Img.IO()->IOParams()->TIFF_IMAGECOUNT - 1;
  if (Img.IO()->IOParams()->TIFF_IMAGEINDEX == Last)
    return false;
  return ShowPage(Last, false);
}

// True means that a page was handled. False comes back after moving on to the previous file, which
// also happens at the first page.
bool TViewer::ShowPreviousPage() {
  if (IsMultiPageTiff() && Img.IO()->IOParams()->TIFF_IMAGEINDEX > 0)
    return ShowPage(Img.IO()->IOParams()->TIFF_IMAGEINDEX - 1, false);
  ShowPreviousImage(R.App().Settings().RepeatMode);
  return false;
}

bool TViewer::ShowNextPage() {
  const TIOParamsVals *P = Img.IO()->IOParams();
  // The paint lock keeps the steps between the two pages off the screen.
  if (IsMultiPageTiff() && P->TIFF_IMAGEINDEX < P->TIFF_IMAGECOUNT - 1)
    return ShowPage(P->TIFF_IMAGEINDEX + 1, true);
  ShowNextImage(R.App().Settings().RepeatMode);
  return false;
}

void TViewer::First1Click() {
  // In a multi-page file the command stays within it: on its first page it does nothing and does
  // not go to the first file.
  if (IsMultiPageTiff())
    ShowFirstPage();
  else
    ShowFirstImage();
}

void TViewer::Last1Click() {
  if (IsMultiPageTiff())
    ShowLastPage();
  else
    ShowLastImage();
}

// Takes over the focused row after the list was rebuilt, but only if that row is the file on show.
// A null list stands for the active one.
void TViewer::SyncCurrentItemIndex(const TFileListView *List) {
  if (!List)
    List = R.App().Browser().GetActiveListView();
  const int Row = List->CurrentRow();
  const TMyMCThumbnail *Rec = List->Model()->Record(Row);
  if (!IsListedFile(Rec) || Rec->FullPath() != CurrentFile)
    return;
  if (StartFileUnmatched) {
    StartFileUnmatched = false;
    LastShownIndex = Row;
  }
  CurrentIndex = Row;
  UpdateImageCaption(); // the list's count may have changed too
}

// Order holds the old row at each new place. With {2, 0, 1} the old row 2 moves to 0 and the old
// row 0 to 1; a row not found keeps its number.
void TViewer::FollowRowOrder(const std::vector<int> &Order) {
  if (CurrentIndex < 0)
    return;
  const auto Moved = [&Order](int Old) {
    const auto At = std::find(Order.begin(), Order.end(), Old);
    return At == Order.end() ? Old : int(At - Order.begin());
  };
  const int Row = Moved(CurrentIndex);
  // The last shown row moves along, as the guess of the next file compares rows with it. This must
  // happen before the early return below.
  if (LastShownIndex >= 0)
    LastShownIndex = Moved(LastShownIndex);
  if (Row == CurrentIndex)
    return;
  CurrentIndex = Row;
  UpdateImageCaption();
}

void TViewer::BntOpenClick() {
  try {
    QFileDialog Dialog(&FForm, R.App().OwnerWindow()->MenuItem(QStringLiteral("OpenFile1")) ? R.App().OwnerWindow()->MenuItem(QStringLiteral("OpenFile1"))->text().remove(u'&')
                                                                          : QStringLiteral("Open"));
    Dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList Patterns;
    // Both spellings are offered, because name filters can be case sensitive.
    for (const QString &Ext : ExtensionFilterFor(0))
      Patterns << u'*' + Ext.toLower() << u'*' + Ext;
    Dialog.setNameFilters({QStringLiteral("All Images (%1)").arg(Patterns.join(u' ')), QStringLiteral("All Files (*)")});
    if (FolderExistsQuiet(R.App().Browser().GetCurrentFolder()))
      Dialog.setDirectory(R.App().Browser().GetCurrentFolder());
    const bool Confirmed = OpenDialogRunner ? OpenDialogRunner(Dialog) : R.App().ShowModalForm(&Dialog) == QDialog::Accepted;
    if (!Confirmed || Dialog.selectedFiles().isEmpty())
      return;
    const QString File = Dialog.selectedFiles().first();
    const QString Folder = AddTrailingBackslash(QFileInfo(File).path());
    if (!FileExistsNotDir(File) || !FolderExistsQuiet(Folder))
      return;
    // The list is filled later, so the file to focus is noted before the folder change is asked
    // for.
    R.List().SetFocusFileAfterFill(File);
    // The picture is shown at once and does not wait for the folder. The list gives no size or
    // date yet, hence the zeros.
    ShowImageFile(File, 0, 0, 0, 0, 0, true, QString(), 0, 0, true, true, true, false);
    if (R.App().Viewer().PreviewIsMinimized())
      R.W().PreviewSwitch->SetRolled(true);
    R.W().DirTree->RootAtDesktopUnlessHeld(Folder);
    R.Nav().GoToFolderDeferred(Folder);
  } catch (...) {
  }
}
