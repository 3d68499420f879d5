// Tags: the hot spot of a thumbnail, the tag commands, the marks' two roads into the cache
// table's "isTag" (at once once the thumbnail thread is done, else pending until it is), the
// tagged-only view and the tagging controls.

#include "browser/ListTags.h"
#include "browser/FolderNav.h"
#include "viewer/FullScreenRoom.h"
#include "browser/FolderList.h"

#include <utility>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "app/MainWin.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "browser/ThumbCacheLink.h"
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

// The null test comes first, so callers can hand over the result of Record() unchecked. Folders,
// released records and those with a DisplayName are passed over by the tag commands.
bool IsFileRecord(const TMyMCThumbnail *Rec) {
  return Rec && !Rec->IsFolder && !Rec->Released && Rec->DisplayName.isEmpty();
}

// Writes Marks (exact name -> mark) into Folder's cache table where a row's mark differs;
// Stored hears each name met with the mark its row holds now. The names without a row come
// back. Errors end the walk; what was not met comes back then too.
QHash<QString, bool> WriteMarks(TThumbCache *Cache, const QString &Folder, QHash<QString, bool> Marks,
                                const std::function<void(const QString &Name, bool Mark)> &Stored) {
  // Without a cache, or when the folder's table cannot be opened, the marks come back untouched,
  // so the caller can decide whether to keep them.
  if (!Cache || Marks.isEmpty() || !Cache->OpenFolderCache(Folder))
    return Marks;
  try {
    TMiniTable *T = Cache->CacheDB;
    // A filter left on would hide rows, and their names would come back as if the table had none
    // for them.
    T->SetFiltered(false);
    T->SetIndexName(QString());
    T->Refresh();
    TField *Tag = T->FieldByName(QStringLiteral("isTag"));
    TField *Name = T->FieldByName(QStringLiteral("fileName"));
    // Names leave Marks as they are met, so the walk stops as soon as the last one is found and
    // need not read the rest of the table.
    for (T->First(); !T->Eof() && !Marks.isEmpty(); T->Next()) {
      const auto It = Marks.constFind(Name->AsString());
      // A folder row of the same name is no match; its mark stays in Marks for a file row further
      // on.
      if (It == Marks.cend() || T->FieldByName(QStringLiteral("isFolder"))->AsBoolean())
        continue;
      // Key and value are copied out because Marks.remove() below invalidates the iterator.
      const QString N = It.key();
      const bool Mark = It.value();
      if (Tag->AsBoolean() != Mark) {
        T->Edit();
        try {
          Tag->SetAsBoolean(Mark);
          T->Post();
        } catch (...) {
          // Cancel takes the table out of edit mode before the error travels on to the outer
          // catch. The name has not been removed yet, so it is among those returned.
          T->Cancel();
          throw;
        }
        // Done only after a successful Post; a walk that finds the marks already equal leaves the
        // database's Tag alone.
        Cache->DataBase->SetTag(1);
      }
      Marks.remove(N);
      if (Stored)
        Stored(N, Tag->AsBoolean());
    }
  } catch (...) {
  }
  return Marks;
}

} // namespace

TListTags::TListTags(TFrameRooms &R) : R(R) {}

// ---- Hot spot and marks

int TListTags::TagHotspotItemAt(const QPoint &Point) const {
  if (!R.Form().MainWinReady() || !R.App().Settings().EnableImageTagging || R.List().GetThumbnailWidth() < 80)
    return -1;
  const TFileListView *List = R.App().Browser().GetActiveListView();
  if (!List || List->ViewStyle() != vsIcon)
    return -1;
  const int Row = List->RowAt(Point);
  const TMyMCThumbnail *Rec = List->Model()->Record(Row);
  if (!IsFileRecord(Rec) || !Rec->ThumbReady)
    return -1;
  // The icon box shrunk by 4 on every side (right and bottom exclusive, as the painter's).
  const QRect Icon = List->ThumbDelegate()->IconRect(List->RowRect(Row));
  // For an icon box at (10, 10) of 100 by 100, L is 14 and both Rt and B are 106. The hot spot
  // then spans y 83 to 106 and x 14 to 34, or x 14 to 91 with EasyTag.
  const int L = Icon.left() + 4, Rt = Icon.left() + Icon.width() - 4, B = Icon.top() + Icon.height() - 4;
  const int Right = R.App().Settings().EasyTag ? Rt - 15 : L + 20;
  return Point.x() >= L && Point.x() <= Right && Point.y() >= B - 23 && Point.y() <= B ? Row : -1;
}

// Paints nothing itself but reports the row as changed, so the record must hold the new mark
// before the call, as ChangeTags sees to.
void TListTags::DrawTagBox(TFileListView *List, int Index, bool) {
  if (List && List->ViewStyle() == vsIcon && List->Model()->Record(Index))
    List->Model()->RecordChanged(Index);
}

bool TListTags::IsItemTagged(int Index) const {
  const TMyMCThumbnail *Rec = R.App().Browser().GetActiveListView()->Model()->Record(Index);
  return Rec && Rec->IsTagged;
}

// A pending mark wins over the stored one in both directions: a file just untagged gives false
// here although Stored is still true. Files of other folders and names with no pending mark get
// Stored back.
bool TListTags::PendingTagOr(const TMyMCThumbnail &Rec, bool Stored) const {
  if (FPendingTags.isEmpty() || Rec.IsFolder || Rec.FolderPath != FTagFolder)
    return Stored;
  return FPendingTags.value(Rec.FileName, Stored);
}

// The same precedence for a whole set of names: a pending true adds the name, a pending false
// takes it out, and the others stay. The casts to void give both branches of the conditional one
// type.
void TListTags::ApplyPendingTags(const QString &Folder, QSet<QString> &Names) const {
  if (Folder == FTagFolder)
    for (auto It = FPendingTags.cbegin(); It != FPendingTags.cend(); ++It)
      It.value() ? (void)Names.insert(It.key()) : (void)Names.remove(It.key());
}

void TListTags::ChangeTags(const QList<int> &Rows, bool Value, bool RepaintList) {
  TFileListView *List = R.App().Browser().GetActiveListView();
  if (R.ThumbLink().ThumbThreadDone()) {
    // On this road a record's mark changes only through the callback from WriteMarks, so a file
    // without a row in the table keeps its old mark.
    WriteTagsToCache(Rows, Value);
  } else {
    // The pending marks are bare file names that belong to FTagFolder alone. Entries of another
    // folder must go before new ones are added, or they would be written to the wrong table.
    if (FTagFolder != R.App().Browser().GetCurrentFolder())
      FPendingTags.clear();
    bool ShownChanged = false;
    for (int Row : Rows) {
      TMyMCThumbnail *Rec = List->Model()->Record(Row);
      if (!IsFileRecord(Rec))
        continue;
      Rec->IsTagged = Value;
      FPendingTags.insert(Rec->FileName, Value);
      // A single toggle redraws just its row; commands over many rows ask for one repaint after
      // the loop instead.
      if (!RepaintList)
        DrawTagBox(List, Row, Value);
      ShownChanged = ShownChanged || Rec->FullPath() == R.App().Viewer().GetCurrentFile();
    }
    if (RepaintList)
      List->Repaint();
    if (ShownChanged)
      R.W().Img.Update();
    FTagFolder = R.App().Browser().GetCurrentFolder();
    // The raised flag makes the housekeeping timer call SaveTagsToCache on later ticks until the
    // marks can be written.
    FTagsDirty = !FPendingTags.isEmpty();
  }
  CountTagged(true);
}

void TListTags::WriteTagsToCache(const QList<int> &Rows, bool Value) {
  if (!R.ThumbLink().ThumbDBEnabled() || !R.App().Settings().EnableImageTagging ||
      !R.ThumbLink().ThumbThreadDone() || Rows.isEmpty())
    return;
  TFileListView *List = R.App().Browser().GetActiveListView();
  QHash<QString, bool> Marks;
  // WriteMarks reports names, so this map leads from a name back to the row whose record must
  // change.
  QHash<QString, int> RowOf;
  for (int Row : Rows)
    if (const TMyMCThumbnail *Rec = List->Model()->Record(Row); IsFileRecord(Rec)) {
      Marks.insert(Rec->FileName, Value);
      RowOf.insert(Rec->FileName, Row);
    }
  bool ShownChanged = false;
  WriteMarks(R.ThumbLink().ThumbCache(), R.App().Browser().GetCurrentFolder(), Marks,
             [&](const QString &Name, bool Mark) {
               TMyMCThumbnail *Rec = List->Model()->Record(RowOf.value(Name, -1));
               if (!Rec)
                 return;
               Rec->IsTagged = Mark;
               ShownChanged = ShownChanged || Rec->FullPath() == R.App().Viewer().GetCurrentFile();
             });
  List->Repaint();
  // The viewer is redrawn only when the file it shows is among those whose marks were stored.
  if (ShownChanged)
    R.W().Img.Update();
}

void TListTags::SaveTagsToCache() {
  // Each early return leaves the pending marks and the dirty flag as they are, so nothing is lost
  // by calling too soon.
  if (!R.ThumbLink().ThumbDBEnabled() || !R.App().Settings().EnableImageTagging ||
      !R.ThumbLink().ThumbThreadDone() || R.Nav().VirtualFolder() ||
      !FolderExistsQuiet(R.App().Browser().GetCurrentFolder()))
    return;
  FTagsDirty = false;
  // A mark whose file has no row after the thread's run (nothing could be stored) is dropped.
  WriteMarks(R.ThumbLink().ThumbCache(), FTagFolder, std::exchange(FPendingTags, {}), {});
}

void TListTags::FlushPendingTags(const QString &Folder) {
  if (!FPendingTags.isEmpty()) {
    // With the thumbnail database off a null cache is passed and WriteMarks returns the whole set.
    // The exchange empties the member first, so what it holds afterwards is decided by the test
    // below.
    QHash<QString, bool> Left =
        WriteMarks(R.ThumbLink().ThumbDBEnabled() ? R.ThumbLink().ThumbCache() : nullptr, FTagFolder,
                   std::exchange(FPendingTags, {}), {});
    // Leftovers are kept only when Folder is the one they belong to. The backslash is added since
    // FTagFolder carries one: "C:\Pics" has to match "C:\Pics\".
    if (AddTrailingBackslash(Folder) == FTagFolder)
      FPendingTags = std::move(Left);
  }
  FTagsDirty = !FPendingTags.isEmpty();
}

void TListTags::KeepTagsPending(const QString &Folder) {
  const QString F = AddTrailingBackslash(Folder);
  // Marks of another folder are dropped before FTagFolder changes, because the names alone do not
  // tell where they came from.
  if (FTagFolder != F)
    FPendingTags.clear();
  FTagFolder = F;
  // Names already pending are skipped, as the pending mark is the newer one: a file stored as
  // tagged but just untagged keeps its false. The loop over the list's records follows the same
  // rule.
  for (const QString &Name : R.ThumbLink().GetTaggedNames(F))
    if (!FPendingTags.contains(Name))
      FPendingTags.insert(Name, true);
  // Marks of the list not stored yet count as well.
  if (F == R.App().Browser().GetCurrentFolder())
    for (const TMyMCThumbnail *Rec : R.W().ListView->Model()->Records())
      if (IsFileRecord(Rec) && Rec->IsTagged && !FPendingTags.contains(Rec->FileName))
        FPendingTags.insert(Rec->FileName, true);
  FTagsDirty = !FPendingTags.isEmpty();
}

void TListTags::CountTagged(bool UpdatePanel) {
  if (!R.Form().MainWinReady())
    return;
  int N = 0;
  for (const TMyMCThumbnail *Rec : R.W().ListView->Model()->Records())
    N += Rec && Rec->IsTagged ? 1 : 0;
  // The count is kept even when the label is not touched, so UpdateTaggedCountPanel can show it
  // later without walking the records again.
  FTaggedCount = N;
  if (UpdatePanel)
    UpdateTaggedCountPanel();
}

void TListTags::UpdateTaggedCountPanel() {
  if (!R.Form().MainWinReady() || !R.App().Settings().EnableImageTagging)
    return;
  // Full screen has its own label, so FullScreenWindow() must exist whenever IsFullScreen() is
  // true.
  QLabel *Panel = R.App().Viewer().IsFullScreen() ? R.Full().FullScreenWindow()->TaggedNumberPanel
                                                  : R.W().TaggedNumberPanel;
  // While the thumbnail thread is busy the label is emptied; the count appears with the next call
  // after that.
  Panel->setText(R.ThumbLink().ThumbThreadBusy()
                     ? QString()
                     : FillMessageArgs(R.App().Msg(87), QString::number(FTaggedCount)));
}

// ---- Commands

bool TListTags::ToggleTagUnderCursor(bool Toggle, QPoint GlobalPos) {
  TFileListView *List = R.App().Browser().GetActiveListView();
  if (R.List().GetThumbnailWidth() < 80 || !List || List->ViewStyle() != vsIcon)
    return false;
  // The hot spot is tested in viewport coordinates, hence the mapping from the screen. A row that
  // comes back has passed IsFileRecord, so its record needs no null test below.
  const int Row = TagHotspotItemAt(List->ActiveView()->viewport()->mapFromGlobal(GlobalPos));
  if (Row < 0)
    return false;
  const TMyMCThumbnail *Rec = List->Model()->Record(Row);
  // The result tells whether the cursor is on a hot spot, not whether a mark changed: with Toggle
  // false, or without a thumbnail, true is still returned.
  if (Toggle && Rec->HasThumbnail())
    ChangeTags({Row}, !Rec->IsTagged, false);
  return true;
}

void TListTags::ToggleTagOfShownImage() {
  if (!R.Form().MainWinReady() || !R.App().Settings().EnableImageTagging)
    return;
  TFileListView *List = R.App().Browser().GetActiveListView();
  const int Row = List->CurrentRow();
  const TMyMCThumbnail *Rec = List->Model()->Record(Row);
  // The focus may be on another item than the one in the viewer; then nothing is toggled, so the
  // mark cannot land on a file the user is not looking at.
  if (!IsFileRecord(Rec) || R.App().Viewer().GetCurrentFile().isEmpty() ||
      Rec->FullPath() != R.App().Viewer().GetCurrentFile())
    return;
  if (!Rec->ThumbReady) {
    R.W().Messager->MessageDlg(R.App().Msg(8), mtInformation, mbOKOnly);
    return;
  }
  ChangeTags({Row}, !Rec->IsTagged, false);
}

void TListTags::ToggleTagAt(int Index) {
  const TMyMCThumbnail *Rec = R.App().Browser().GetActiveListView()->Model()->Record(Index);
  if (IsFileRecord(Rec))
    ChangeTags({Index}, !Rec->IsTagged, false);
}

void TListTags::TagUntagSelected() {
  if (!R.ThumbLink().ThumbDBEnabled() || !R.Form().MainWinReady() || !R.App().Settings().EnableImageTagging)
    return;
  TFileListView *List = R.App().Browser().GetActiveListView();
  QList<int> Rows;
  bool AnyUntagged = false;
  for (int Row : List->SelectedRows()) {
    const TMyMCThumbnail *Rec = List->Model()->Record(Row);
    if (!IsFileRecord(Rec))
      continue;
    // One file whose thumbnail is not ready calls off the whole command. Rows are only collected
    // in this loop, so no mark has changed by then.
    if (!Rec->ThumbReady) {
      R.W().Messager->MessageDlg(R.App().Msg(8), mtInformation, mbOKOnly);
      return;
    }
    Rows.append(Row);
    AnyUntagged = AnyUntagged || !Rec->IsTagged;
  }
  // A mixed selection is tagged as a whole: of three files with two tagged, AnyUntagged is true
  // and all three end up requested as tagged. Only a fully tagged selection is untagged.
  if (!Rows.isEmpty())
    ChangeTags(Rows, AnyUntagged, true);
}

void TListTags::UntagAll() {
  if (!R.ThumbLink().ThumbDBEnabled() || !R.Form().MainWinReady() || !R.App().Settings().EnableImageTagging)
    return;
  TFileListView *List = R.App().Browser().GetActiveListView();
  QList<int> Rows;
  const std::vector<TMyMCThumbnail *> Records = List->Model()->Records();
  for (int Row = 0; Row < static_cast<int>(Records.size()); ++Row) {
    const TMyMCThumbnail *Rec = Records[static_cast<size_t>(Row)];
    if (!IsFileRecord(Rec))
      continue;
    // Tested before the mark, so an untagged file that is not ready also stops the command, again
    // before anything has changed.
    if (!Rec->ThumbReady) {
      R.W().Messager->MessageDlg(R.App().Msg(8), mtInformation, mbOKOnly);
      return;
    }
    if (Rec->IsTagged)
      Rows.append(Row);
  }
  if (!Rows.isEmpty())
    ChangeTags(Rows, false, true);
}

void TListTags::SelectTagged(bool Tagged) {
  // The selection made at the end only adds to what is there, so the old one has to be cleared
  // first.
  R.List().DeselectAllItems();
  TFileListView *List = R.App().Browser().GetActiveListView();
  const std::vector<TMyMCThumbnail *> Records = List->Model()->Records();
  QItemSelection Selection;
  const int Last = List->Model()->columnCount() - 1;
  for (int Row = 0; Row < static_cast<int>(Records.size()); ++Row) {
    const TMyMCThumbnail *Rec = Records[static_cast<size_t>(Row)];
    if (!IsFileRecord(Rec) || Rec->IsTagged != Tagged)
      continue;
    // Neighbouring matches are joined into one range: rows 2, 3, 4 and 7 give 2 to 4 and 7 to 7.
    // Setting Row to End lets the loop go on behind the range.
    int End = Row;
    while (End + 1 < static_cast<int>(Records.size()) &&
           IsFileRecord(Records[static_cast<size_t>(End + 1)]) &&
           Records[static_cast<size_t>(End + 1)]->IsTagged == Tagged)
      ++End;
    Selection.select(List->Model()->index(Row, 0), List->Model()->index(End, Last));
    Row = End;
  }
  // Selecting all ranges in one call changes the selection once instead of once per range.
  if (!Selection.isEmpty())
    List->SelectionModel()->select(Selection, QItemSelectionModel::Select);
}

void TListTags::BntTagClick(QObject *) {
  // Stays 1 while the command runs and returns to 0 even after an exception, since the catch below
  // swallows it.
  R.W().BntTag->setProperty("Tag", 1);
  try {
    R.List().SetTaggedOnly(!R.List().GetTaggedOnly());
    // A click flips a checkable button by itself, so its state is set again from what the list
    // really holds.
    R.W().BntTag->setChecked(R.List().GetTaggedOnly());
    if (!R.Nav().VirtualFolder() && FolderExistsQuiet(R.App().Browser().GetCurrentFolder())) {
      // The thumbnail thread has to finish before the folder is gone into again below.
      R.ThumbLink().WaitForThumbThread();
      const TMyMCThumbnail *Rec = R.W().ListView->Model()->Record(R.W().ListView->CurrentRow());
      // Only a tagged file is named for focus, as an untagged one would be missing from the
      // tagged-only view. This has to precede GoToFolder, which fills the list anew.
      if (R.App().Settings().EnableImageTagging && IsFileRecord(Rec) && Rec->IsTagged &&
          Rec->FullPath() == R.App().Viewer().GetCurrentFile() &&
          FileExistsNotDir(R.App().Viewer().GetCurrentFile()))
        R.List().SetFocusFileAfterFill(R.App().Viewer().GetCurrentFile());
      R.Nav().GoToFolder(R.App().Browser().GetCurrentFolder());
    }
  } catch (...) {
  }
  R.W().BntTag->setProperty("Tag", 0);
  R.App().Viewer().UpdateImageCaption();
}

void TListTags::PaintTagButtonGlyph() {
  QImage Glyph(16, 16, QImage::Format_ARGB32_Premultiplied);
  Glyph.fill(Qt::transparent);
  QPainter P(&Glyph);
  // A tag box in the tag colour beside the lines of a list.
  P.setPen(QColor(80, 80, 80));
  // With a one-pixel pen this outline covers 1 to 10 in both directions, leaving 2 to 9 for the
  // fill; a QRect made from two points includes both.
  P.drawRect(1, 1, 9, 9);
  P.fillRect(QRect(QPoint(2, 2), QPoint(9, 9)), ToQColor(R.App().Settings().TagColor));
  // The lines at 4 and 7 start at x 12, right of the box; the one at 12 lies below it and can
  // start at x 1.
  for (const int Y : {4, 7, 12})
    P.drawLine(Y == 12 ? 1 : 12, Y, 14, Y);
  // Painting must end before the image is turned into a pixmap.
  P.end();
  R.W().BntTag->setIcon(QIcon(QPixmap::fromImage(Glyph)));
  R.W().BntTag->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TListTags::ApplyTaggingLayout() {
  if (!R.Form().MainWinReady())
    return;
  const bool On = R.App().Settings().EnableImageTagging;
  R.W().BntTag->setCheckable(true);
  R.W().BntTag->setVisible(On);
  PaintTagButtonGlyph();
  // The combos and the delete button move left into the tag button's place when it is hidden.
  const int Left = On ? 363 : 340;
  // With tagging on, the three controls stand at 363, 447 and 540; with it off, each moves 23
  // pixels left to 340, 424 and 517.
  R.W().BrowserContentList->move(Left, R.W().BrowserContentList->y());
  R.W().SortByList->move(Left + 84, R.W().SortByList->y());
  R.W().BntDeleteCS->move(Left + 177, R.W().BntDeleteCS->y());
  R.W().TaggedNumberPanel->setVisible(On);
  // The full-screen window may not exist yet. Its panel is arranged after the label is shown or
  // hidden, so the arrangement can take that into account.
  if (TFullScreenWindow *Full = R.Full().FullScreenWindow()) {
    Full->TaggedNumberPanel->setVisible(On);
    Full->ArrangePanel(0);
  }
  R.List().SetupThumbnailCells(R.W().ListView);
  R.List().ShellControlResize();
  // UpdateTaggedCountPanel does nothing while tagging is off, so the label may hold an old text
  // when tagging is switched on.
  UpdateTaggedCountPanel();
}
