// Tags: the hot spot of a thumbnail, the tag commands, the marks' two roads into the cache
// table's "isTag" (at once once the thumbnail thread is done, else pending until it is), the
// tagged-only view and the tagging controls.

#include "MainFrame.h"

#include <utility>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "controls/ThumbnailDelegate.h"
#include "platform/Graphics.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/engine/MiniDB.h"
#include "viewer/FullScreenWindow.h"

namespace {

// Keeps the tag marks of listed files and moves them between the records, the pending marks and
// the cache table. The commands work out which rows change and pass them to ChangeTags, which
// writes to the table when the thumbnail thread is done and otherwise collects the marks in
// FPendingTags for the one folder named by FTagFolder. Pending marks override stored ones until
// SaveTagsToCache or FlushPendingTags writes them. This predicate decides which rows can carry a
// mark: folders, released records and rows with a display name cannot.
bool IsFileRecord(const TMyMCThumbnail *R) {
  return R && !R->IsFolder && !R->Released && R->DisplayName.isEmpty();
}

// Writes Marks (exact name -> mark) into Folder's cache table where a row's mark differs;
// Stored hears each name met with the mark its row holds now. The names without a row come
// back. Errors end the walk; what was not met comes back then too.
QHash<QString, bool> WriteMarks(TThumbCache *Cache, const QString &Folder, QHash<QString, bool> Marks,
                                const std::function<void(const QString &Name, bool Mark)> &Stored) {
  // When the table cannot be used the marks come back whole, so a caller can keep them for later.
  if (!Cache || Marks.isEmpty() || !Cache->OpenFolderCache(Folder))
    return Marks;
  try {
    TMiniTable *T = Cache->CacheDB;
    // The table object is shared, and a filter or index left by another user could hide rows or
    // change the walk, so both are taken off first.
    T->SetFiltered(false);
    T->SetIndexName(QString());
    T->Refresh();
    TField *Tag = T->FieldByName(QStringLiteral("isTag"));
    TField *Name = T->FieldByName(QStringLiteral("fileName"));
    // The walk stops as soon as the last mark has found its row.
    for (T->First(); !T->Eof() && !Marks.isEmpty(); T->Next()) {
      const auto It = Marks.constFind(Name->AsString());
      // A folder row with the same name is not the file's row; the mark stays in Marks and the
      // search goes on.
      if (It == Marks.cend() || T->FieldByName(QStringLiteral("isFolder"))->AsBoolean())
        continue;
      // Name and mark are copied because removing the entry below makes the iterator invalid.
      const QString N = It.key();
      const bool Mark = It.value();
      if (Tag->AsBoolean() != Mark) {
        T->Edit();
        try {
          Tag->SetAsBoolean(Mark);
          T->Post();
        } catch (...) {
          // The row must leave edit mode before the error ends the walk. Its mark has not been
          // removed yet, so it is among those returned.
          T->Cancel();
          throw;
        }
        // The same sign of changed content that LoadCachedThumbnails sets after deleting a row.
        Cache->DataBase->SetTag(1);
      }
      // Removed whether or not the row had to be written: a row that already held the mark is
      // settled too.
      Marks.remove(N);
      if (Stored)
        Stored(N, Tag->AsBoolean());
    }
  } catch (...) {
  }
  return Marks;
}

} // namespace

// ---- Hot spot and marks

int TMainFrame::TagHotspotItemAt(const QPoint &Point) const {
  // The result is the row whose hot spot holds the point, or -1. Cells narrower than 80 have no
  // hot spot.
  if (!MainWinReady() || !Settings().EnableImageTagging || FRooms.List().GetThumbnailWidth() < 80)
    return -1;
  const TFileListView *List = GetActiveListView();
  if (!List || List->ViewStyle() != vsIcon)
    return -1;
  const int Row = List->RowAt(Point);
  const TMyMCThumbnail *R = List->Model()->Record(Row);
  if (!IsFileRecord(R) || !R->ThumbReady)
    return -1;
  // The icon box shrunk by 4 on every side (right and bottom exclusive, as the painter's).
  const QRect Icon = List->ThumbDelegate()->IconRect(List->RowRect(Row));
  // For an icon box at 100, 50 of 160 x 120, L is 104, Rt 256 and B 166. The spot then covers y
  // 143 to 166 and x 104 to 124, or x 104 to 241 with EasyTag.
  const int L = Icon.left() + 4, Rt = Icon.left() + Icon.width() - 4, B = Icon.top() + Icon.height() - 4;
  const int Right = Settings().EasyTag ? Rt - 15 : L + 20;
  return Point.x() >= L && Point.x() <= Right && Point.y() >= B - 23 && Point.y() <= B ? Row : -1;
}

void TMainFrame::DrawTagBox(TFileListView *List, int Index, bool) {
  // Nothing is painted here; the model is told that the record changed. Callers therefore set
  // IsTagged first.
  if (List && List->ViewStyle() == vsIcon && List->Model()->Record(Index))
    List->Model()->RecordChanged(Index);
}

bool TMainFrame::IsItemTagged(int Index) const {
  const TMyMCThumbnail *R = GetActiveListView()->Model()->Record(Index);
  return R && R->IsTagged;
}

bool TMainFrame::PendingTagOr(const TMyMCThumbnail &R, bool Stored) const {
  // A pending mark wins over the table's, even when it is false: a file untagged during the run
  // stays untagged although its row still says true. Marks of another folder are ignored.
  if (FPendingTags.isEmpty() || R.IsFolder || R.FolderPath != FTagFolder)
    return Stored;
  return FPendingTags.value(R.FileName, Stored);
}

void TMainFrame::ChangeTags(const QList<int> &Rows, bool Value, bool RepaintList) {
  TFileListView *List = GetActiveListView();
  // While the thread runs it alone uses the database, so marks go to the records and to
  // FPendingTags instead of the table.
  if (ThumbThreadDone) {
    WriteTagsToCache(Rows, Value);
  } else {
    // The pending marks belong to a single folder, and names alone do not say which. Marks of
    // another folder must go before names of this one are added.
    if (FTagFolder != FCurrentFolder)
      FPendingTags.clear();
    bool ShownChanged = false;
    for (int Row : Rows) {
      TMyMCThumbnail *R = List->Model()->Record(Row);
      if (!IsFileRecord(R))
        continue;
      R->IsTagged = Value;
      FPendingTags.insert(R->FileName, Value);
      // Without a full repaint each changed row is announced singly; with one, the list is
      // repainted once after the loop.
      if (!RepaintList)
        DrawTagBox(List, Row, Value);
      ShownChanged = ShownChanged || R->FullPath() == CurrentFile;
    }
    if (RepaintList)
      List->Repaint();
    if (ShownChanged)
      Img.Update();
    FTagFolder = FCurrentFolder;
    FTagsDirty = !FPendingTags.isEmpty();
  }
  CountTagged(true);
}

void TMainFrame::WriteTagsToCache(const QList<int> &Rows, bool Value) {
  if (!ThumbDBEnabled || !Settings().EnableImageTagging || !ThumbThreadDone || Rows.isEmpty())
    return;
  TFileListView *List = GetActiveListView();
  QHash<QString, bool> Marks;
  QHash<QString, int> RowOf;
  // The table knows files by name and the list by row, so RowOf leads back from a stored name to
  // its record.
  for (int Row : Rows)
    if (const TMyMCThumbnail *R = List->Model()->Record(Row); IsFileRecord(R)) {
      Marks.insert(R->FileName, Value);
      RowOf.insert(R->FileName, Row);
    }
  bool ShownChanged = false;
  WriteMarks(ThumbCache.get(), FCurrentFolder, Marks, [&](const QString &Name, bool Mark) {
    TMyMCThumbnail *R = List->Model()->Record(RowOf.value(Name, -1));
    if (!R)
      return;
    // The record takes the mark only after its table row was met. A file without a row keeps the
    // mark it had.
    R->IsTagged = Mark;
    ShownChanged = ShownChanged || R->FullPath() == CurrentFile;
  });
  List->Repaint();
  if (ShownChanged)
    Img.Update();
}

void TMainFrame::SaveTagsToCache() {
  // On this return the pending marks stay where they are, so a later call can still store them.
  if (!ThumbDBEnabled || !Settings().EnableImageTagging || !ThumbThreadDone || FVirtualFolder ||
      !FolderExistsQuiet(FCurrentFolder))
    return;
  FTagsDirty = false;
  // A mark whose file has no row after the thread's run (nothing could be stored) is dropped.
  WriteMarks(ThumbCache.get(), FTagFolder, std::exchange(FPendingTags, {}), {});
}

void TMainFrame::FlushPendingTags(const QString &Folder) {
  if (!FPendingTags.isEmpty()) {
    // The marks are moved out before the write, and with the cache off all of them come back as
    // left over. They are kept only if Folder is the folder they belong to; for another folder
    // they are dropped.
    QHash<QString, bool> Left = WriteMarks(ThumbDBEnabled ? ThumbCache.get() : nullptr, FTagFolder,
                                           std::exchange(FPendingTags, {}), {});
    if (AddTrailingBackslash(Folder) == FTagFolder)
      FPendingTags = std::move(Left);
  }
  FTagsDirty = !FPendingTags.isEmpty();
}

void TMainFrame::KeepTagsPending(const QString &Folder) {
  const QString F = AddTrailingBackslash(Folder);
  // Gathers every mark of the folder as pending, so that the marks no longer depend on the table's
  // rows. Marks already pending are not overwritten: a file tagged in the table but pending as
  // untagged stays untagged.
  if (FTagFolder != F)
    FPendingTags.clear();
  FTagFolder = F;
  for (const QString &Name : GetTaggedNames(F))
    if (!FPendingTags.contains(Name))
      FPendingTags.insert(Name, true);
  // Marks of the list not stored yet count as well.
  if (F == FCurrentFolder)
    for (const TMyMCThumbnail *R : ListView->Model()->Records())
      if (IsFileRecord(R) && R->IsTagged && !FPendingTags.contains(R->FileName))
        FPendingTags.insert(R->FileName, true);
  FTagsDirty = !FPendingTags.isEmpty();
}

void TMainFrame::CountTagged(bool UpdatePanel) {
  if (!MainWinReady())
    return;
  int N = 0;
  // Counted anew over the whole list each time, so FTaggedCount cannot drift after a partly failed
  // write.
  for (const TMyMCThumbnail *R : ListView->Model()->Records())
    N += R && R->IsTagged ? 1 : 0;
  FTaggedCount = N;
  if (UpdatePanel)
    UpdateTaggedCountPanel();
}

void TMainFrame::UpdateTaggedCountPanel() {
  if (!MainWinReady() || !Settings().EnableImageTagging)
    return;
  QLabel *Panel = IsFullScreen() ? FFullScreenWindow->TaggedNumberPanel : TaggedNumberPanel;
  // The text is blank while the lookup and the thread's reconciling go on, because the count is
  // not settled until then.
  Panel->setText(FThumbThreadBusy ? QString() : FillMessageArgs(Msg(87), QString::number(FTaggedCount)));
}

// ---- Commands

bool TMainFrame::ToggleTagUnderCursor(bool Toggle, QPoint GlobalPos) {
  TFileListView *List = GetActiveListView();
  if (FRooms.List().GetThumbnailWidth() < 80 || !List || List->ViewStyle() != vsIcon)
    return false;
  // The cursor comes in screen coordinates, while row rectangles are those of the viewport.
  const int Row = TagHotspotItemAt(List->ActiveView()->viewport()->mapFromGlobal(GlobalPos));
  if (Row < 0)
    return false;
  const TMyMCThumbnail *R = List->Model()->Record(Row);
  // True is returned for a hit even when nothing is toggled, so with Toggle false this is a plain
  // test of the hot spot.
  if (Toggle && R->HasThumbnail())
    ChangeTags({Row}, !R->IsTagged, false);
  return true;
}

void TMainFrame::ToggleTagOfShownImage() {
  if (!MainWinReady() || !Settings().EnableImageTagging)
    return;
  TFileListView *List = GetActiveListView();
  const int Row = List->CurrentRow();
  const TMyMCThumbnail *R = List->Model()->Record(Row);
  // The current row may differ from the image on show; then nothing is toggled.
  if (!IsFileRecord(R) || CurrentFile.isEmpty() || R->FullPath() != CurrentFile)
    return;
  if (!R->ThumbReady) {
    Messager->MessageDlg(Msg(8), mtInformation, mbOKOnly);
    return;
  }
  ChangeTags({Row}, !R->IsTagged, false);
}

void TMainFrame::ToggleTagAt(int Index) {
  const TMyMCThumbnail *R = GetActiveListView()->Model()->Record(Index);
  if (IsFileRecord(R))
    ChangeTags({Index}, !R->IsTagged, false);
}

void TMainFrame::TagUntagSelected() {
  if (!ThumbDBEnabled || !MainWinReady() || !Settings().EnableImageTagging)
    return;
  TFileListView *List = GetActiveListView();
  QList<int> Rows;
  bool AnyUntagged = false;
  for (int Row : List->SelectedRows()) {
    const TMyMCThumbnail *R = List->Model()->Record(Row);
    if (!IsFileRecord(R))
      continue;
    // One row without a finished thumbnail stops the whole command before any mark changes.
    if (!R->ThumbReady) {
      Messager->MessageDlg(Msg(8), mtInformation, mbOKOnly);
      return;
    }
    Rows.append(Row);
    // A mixed selection is tagged as a whole: with two of three files tagged, all three end up
    // tagged. Only when every one is tagged are they untagged.
    AnyUntagged = AnyUntagged || !R->IsTagged;
  }
  if (!Rows.isEmpty())
    ChangeTags(Rows, AnyUntagged, true);
}

void TMainFrame::UntagAll() {
  if (!ThumbDBEnabled || !MainWinReady() || !Settings().EnableImageTagging)
    return;
  TFileListView *List = GetActiveListView();
  QList<int> Rows;
  const std::vector<TMyMCThumbnail *> Records = List->Model()->Records();
  for (int Row = 0; Row < static_cast<int>(Records.size()); ++Row) {
    const TMyMCThumbnail *R = Records[static_cast<size_t>(Row)];
    if (!IsFileRecord(R))
      continue;
    if (!R->ThumbReady) {
      Messager->MessageDlg(Msg(8), mtInformation, mbOKOnly);
      return;
    }
    // Only rows that carry a mark are passed on, so with no tags at all nothing is written or
    // repainted.
    if (R->IsTagged)
      Rows.append(Row);
  }
  if (!Rows.isEmpty())
    ChangeTags(Rows, false, true);
}

void TMainFrame::SelectTagged(bool Tagged) {
  FRooms.List().DeselectAllItems();
  TFileListView *List = GetActiveListView();
  const std::vector<TMyMCThumbnail *> Records = List->Model()->Records();
  QItemSelection Selection;
  const int Last = List->Model()->columnCount() - 1;
  for (int Row = 0; Row < static_cast<int>(Records.size()); ++Row) {
    const TMyMCThumbnail *R = Records[static_cast<size_t>(Row)];
    if (!IsFileRecord(R) || R->IsTagged != Tagged)
      continue;
    // Neighbouring matches become one range: rows 2, 3, 4 and 7 give 2 to 4 and 7 to 7. A folder
    // or a file with the other mark ends a range.
    int End = Row;
    while (End + 1 < static_cast<int>(Records.size()) && IsFileRecord(Records[static_cast<size_t>(End + 1)]) &&
           Records[static_cast<size_t>(End + 1)]->IsTagged == Tagged)
      ++End;
    Selection.select(List->Model()->index(Row, 0), List->Model()->index(End, Last));
    Row = End;
  }
  // Selected in one call, so the selection model announces one change and not one per range.
  if (!Selection.isEmpty())
    List->SelectionModel()->select(Selection, QItemSelectionModel::Select);
}

void TMainFrame::BntTagClick(QObject *) {
  // The Tag is 1 while code changes the button. It is reset after the catch, so an error cannot
  // leave it set.
  BntTag->setProperty("Tag", 1);
  try {
    FRooms.List().SetTaggedOnly(!FRooms.List().GetTaggedOnly());
    BntTag->setChecked(FRooms.List().GetTaggedOnly());
    if (!FVirtualFolder && FolderExistsQuiet(FCurrentFolder)) {
      // The thread works on rows of the present list and must have ended before the folder is
      // filled again.
      WaitForThumbThread();
      const TMyMCThumbnail *R = ListView->Model()->Record(ListView->CurrentRow());
      // Focus is asked for only if the shown file is tagged, since such a file belongs to the
      // tagged-only view as well as to the full one.
      if (Settings().EnableImageTagging && IsFileRecord(R) && R->IsTagged && R->FullPath() == CurrentFile &&
          FileExistsNotDir(CurrentFile))
        FRooms.List().SetFocusFileAfterFill(CurrentFile);
      GoToFolder(FCurrentFolder);
    }
  } catch (...) {
  }
  BntTag->setProperty("Tag", 0);
  UpdateImageCaption();
}

void TMainFrame::PaintTagButtonGlyph() {
  QImage Glyph(16, 16, QImage::Format_ARGB32_Premultiplied);
  Glyph.fill(Qt::transparent);
  QPainter P(&Glyph);
  // A tag box in the tag colour beside the lines of a list.
  P.setPen(QColor(80, 80, 80));
  P.drawRect(1, 1, 9, 9);
  P.fillRect(QRect(QPoint(2, 2), QPoint(9, 9)), ToQColor(Settings().TagColor));
  // The lines at 4 and 7 start right of the box; the one at 12 runs below it and so starts at 1.
  for (const int Y : {4, 7, 12})
    P.drawLine(Y == 12 ? 1 : 12, Y, 14, Y);
  P.end();
  BntTag->setIcon(QIcon(QPixmap::fromImage(Glyph)));
  BntTag->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TMainFrame::ApplyTaggingLayout() {
  if (!MainWinReady())
    return;
  const bool On = Settings().EnableImageTagging;
  BntTag->setCheckable(true);
  BntTag->setVisible(On);
  PaintTagButtonGlyph();
  // The combos and the delete button move left into the tag button's place when it is hidden.
  const int Left = On ? 363 : 340;
  BrowserContentList->move(Left, BrowserContentList->y());
  // Offsets from Left keep the spacing: the sort box stands at 447 with tagging on and at 424 with
  // it off.
  SortByList->move(Left + 84, SortByList->y());
  BntDeleteCS->move(Left + 177, BntDeleteCS->y());
  TaggedNumberPanel->setVisible(On);
  FRooms.List().SetupThumbnailCells(ListView);
  FRooms.List().ShellControlResize();
  UpdateTaggedCountPanel();
}
