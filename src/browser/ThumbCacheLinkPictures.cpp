// The thumbnail cache link's size change, the database manager button and the decoded pictures
// near the screen.

#include "browser/ThumbCacheLink.h"
#include "viewer/Viewer.h"
#include "viewer/FullScreenRoom.h"
#include "browser/FolderNav.h"
#include "browser/FolderList.h"

#include <deque>
#include <limits>
#include <mutex>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScrollBar>
#include <QListView>
#include <QToolButton>
#include <QTreeView>

#include "app/MainWin.h"
#include "browser/ListTags.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "controls/ThumbPictures.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/AppPaths.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/ThumbMaker.h"
#include "browser/ThumbnailDatabaseManager.h"
#include "thumbdb/UpdateThumbsThread.h"
#include "viewer/FullScreenWindow.h"
#include "thumbdb/engine/MiniDB.h"
#include "formats/media/RawLoaders.h"
#include "browser/ToolLaunchers.h"


// ---- The thumbnail size

void TThumbCacheLink::ChangeThumbnailSize(int SizeIndex) {
  if (!R.Form().MainWinReady())
    return;
  try {
    // The visible list takes the focus: the strip in full screen, else the browser list.
    const bool FullScreen = R.App().Viewer().IsFullScreen() && R.Full().FullScreenWindow();
    QWidget *List =
        FullScreen ? static_cast<QWidget *>(R.Full().FullScreenWindow()->StripView()) : R.W().ListView;
    if (List && List->isVisible())
      List->setFocus();
    const QSize Size = SizeIndex >= 0 && SizeIndex <= 4 ? ThumbnailSizeOfIndex(SizeIndex) : QSize(0, 0);
    const int Width = Size.width(), Height = Size.height();
    // Sizes are compared by width alone, so choosing the size already in use ends here without a
    // question.
    if (Width == R.List().GetThumbnailWidth())
      return;
    const QString Text = FillMessageArgs(QStringLiteral("Do you want to change the thumbnail size to %1% ?"),
                                         QStringLiteral("%1 x %2").arg(Width).arg(Height));
    if (R.W().Messager->MessageDlg(Text, mtConfirmation, mbYesNo) == mrYes) {
      // In full screen the strip slides in, so that its cells are seen being made again.
      if (R.App().Viewer().IsFullScreen() && R.Full().FullScreenWindow())
        R.Full().FullScreenWindow()->ShowThumbnailPanel();
      // Pending events, such as the repaint where the message box stood, run now because the
      // change below keeps the GUI thread occupied until it returns.
      QCoreApplication::processEvents();
      ApplyThumbnailSize(Width, Height);
      if (R.App().Viewer().IsFullScreen() && R.Full().FullScreenWindow())
        R.Full().FullScreenWindow()->ShowThumbnailPanel();
    }
  } catch (...) {
  }
}

// The order matters: the thumbnail thread is waited for, the database file is replaced, and only
// then is the new size given to the settings, the list and the cache. If the old file cannot be
// removed, the method returns before any of these sizes has changed.
void TThumbCacheLink::ApplyThumbnailSize(int Width, int Height) {
  if (Width == R.List().GetThumbnailWidth())
    return;
  try {
    // The wait comes first because the cache that the thread works with is closed below and its
    // file deleted.
    WaitForThumbThread();
    if (FThumbDBEnabled && FThumbCache) {
      const QString FileName = GetThumbDBFileName();
      FThumbCache->FlushIfDirty();
      FThumbCache->CloseAll();
      const bool Deleted = DeleteDBFile ? DeleteDBFile(FileName) : QFile::remove(FileName);
      // A false result counts as a failure only while the file still exists, so a database file
      // that was not there to begin with does not stop the change.
      if (!Deleted && QFileInfo::exists(FileName)) {
        R.W().Messager->MessageDlg(
            QStringLiteral("Failed to change thumbnail size. The thumbnail database file cannot be "
                           "reset."),
            mtError, mbOKOnly);
        return;
      }
      CreateThumbDB(FileName, 2);
      FThumbCache->Bind(FileName);
    }
    // This follows CreateThumbDB because a size stored earlier would have gone with the deleted
    // file.
    StoreDBThumbnailSize(ThumbnailSizeIndexOfWidth(Width));
    R.List().SetThumbnailDimensions(Width, Height);
    if (FThumbCache) {
      // The cache holds its own copy of the size. Its index is read back from the list, so
      // SetThumbnailDimensions has to run before this line.
      FThumbCache->ThumbnailSizeIndex = R.List().GetThumbnailSizeIndex();
      FThumbCache->ThumbnailWidth = Width;
      FThumbCache->ThumbnailHeight = Height;
    }
    // The road of every system here (version class 7): cells anew, pictures made again.
    R.List().SetupThumbnailCells(R.W().ListView);
    R.List().InvalidateListThumbnails();
    R.W().ListView->Repaint();
    // Only a real, existing folder gets its thumbnails made again at once; for a virtual folder or
    // an empty path the work ends with the repaint.
    if (!R.Nav().VirtualFolder() && !R.App().Browser().GetCurrentFolder().isEmpty() &&
        FolderExistsQuiet(R.App().Browser().GetCurrentFolder())) {
      // CloseAll above also closed the folder's table, so it is opened again before the thread
      // starts.
      if (FThumbDBEnabled)
        OpenFolderCache(R.App().Browser().GetCurrentFolder());
      // Cleared before the start, since BntOptimizeDBClick refuses to open the database manager as
      // long as this is false.
      FThumbThreadDone = false;
      StartThumbThread(true);
    }
  } catch (...) {
  }
}

// ---- The database manager

void TThumbCacheLink::BntOptimizeDBClick() {
  if (!FThumbDBEnabled) {
    R.W().Messager->MessageDlg(R.App().Msg(7), mtInformation, mbOKOnly);
    return;
  }
  // The dialog trims and rebuilds the same cache that the thumbnail thread fills, so it has to
  // wait until that thread is done.
  if (!FThumbThreadDone) {
    R.W().Messager->MessageDlg(R.App().Msg(8), mtInformation, mbOKOnly);
    return;
  }
  TThumbnailDatabaseManager Dialog(R.App().OwnerWindow(), FThumbCache.get());
  Dialog.DeleteDBFile = [this](const QString &FileName) {
    return DeleteDBFile ? DeleteDBFile(FileName) : QFile::remove(FileName);
  };
  FThumbFetchHeld = true; // the dialog may rebuild the file under the list
  R.App().ShowModalForm(&Dialog);
  FThumbFetchHeld = false;
  // Runs however the dialog was closed, because its result is not looked at here and the record
  // numbers held by the list may no longer match the file.
  RelinkStoredThumbs();
}

// ---- Decoded thumbnails near the screen: the list model's TThumbPictures reads stored pictures
// back from the thumbnail thread while it runs, else from the cache table here; its budget is
// four screens of cells; the next screen in the scroll's direction is decoded ahead.

void TThumbCacheLink::SetupThumbPictures() {
  TThumbPictures &P = R.W().ListView->Model()->Pictures();
  P.SetFetch([this](int32_t RecNo, QByteArray &Jpeg) { return FetchStoredThumb(RecNo, Jpeg); });
  // The same picture may be in sight in the browser list and in the full screen strip, so both are
  // repainted. The strip is looked up on each call because its window may not exist.
  P.OnArrived = [this] {
    R.W().ListView->ActiveView()->viewport()->update();
    if (R.Full().FullScreenWindow() && R.Full().FullScreenWindow()->StripView())
      R.Full().FullScreenWindow()->StripView()->viewport()->update();
  };
  connect(R.W().ListView->IconView()->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int Value) { PrefetchThumbs(Value); });
  // A resized list holds a different number of cells, and the budget is counted in cells.
  connect(R.W().ListView, &TFileListView::Resized, this, [this] { UpdateThumbBudget(); });
  UpdateThumbBudget();
}

// Columns times rows, with one row added for the one cut off at the edge. An area of 800 x 600
// with cells of 150 x 170 gives 5 * (3 + 1) = 20. An area narrower than one cell still counts as
// one column, and a cell without a size gives 0, which callers must allow for.
int TThumbCacheLink::CellsOnScreen() const {
  const QSize Cell = R.W().ListView->ThumbDelegate()->CellSize();
  const QSize Area = R.W().ListView->IconView()->viewport()->size();
  if (Cell.width() <= 0 || Cell.height() <= 0)
    return 0;
  return std::max(1, Area.width() / Cell.width()) * (Area.height() / Cell.height() + 1);
}

void TThumbCacheLink::UpdateThumbBudget() {
  // The cast on the first factor makes the whole product 64 bits wide; 160 x 120 gives 76,800.
  R.W().ListView->Model()->Pictures().SetScreen(CellsOnScreen(), int64_t(R.List().GetThumbnailWidth()) *
                                                                     R.List().GetThumbnailHeight() * 4);
}

// The range runs from one screen above the top row to the end of the screen after the visible one.
// With the top row at 40 and 20 cells on screen, rows 20 to 79 are near. An empty list or unknown
// cell size falls back to row 0 and one cell.
bool TThumbCacheLink::RowNearScreen(int Row) const {
  const int Top = std::max(R.W().ListView->TopItemIndex(), 0);
  const int Cells = std::max(CellsOnScreen(), 1);
  return Row >= Top - Cells && Row < Top + 2 * Cells;
}

void TThumbCacheLink::PrefetchThumbs(int ScrollValue) {
  const bool Down = ScrollValue >= FThumbScrollValue;
  // Stored before the early returns, so that the next call finds the right direction even if this
  // one decodes nothing.
  FThumbScrollValue = ScrollValue;
  if (R.W().ListView->ViewStyle() != vsIcon)
    return;
  TFileListModel *M = R.W().ListView->Model();
  const int Top = R.W().ListView->TopItemIndex();
  const int Cells = CellsOnScreen();
  if (Top < 0 || Cells <= 0)
    return;
  // The screen in view and the next one in the direction of the scroll.
  const int First = Down ? Top : std::max(0, Top - Cells);
  // With the top row at 40 and 20 cells on screen, scrolling down covers rows 40 to 79 and
  // scrolling up rows 20 to 59. Both ends are held within the list.
  const int Last = std::min(M->Count(), Top + (Down ? 2 * Cells : Cells));
  // The returned pictures are not used; the calls are made so that they are already decoded when
  // the cells are painted.
  for (int Row = First; Row < Last; ++Row)
    if (const TMyMCThumbnail *Rec = M->Record(Row))
      M->Pictures().Picture(*Rec);
}

bool TThumbCacheLink::KeepCachedPicture(TMyMCThumbnail &Rec, int32_t RecNo, const QByteArray &Jpeg) {
  auto Picture = std::make_unique<TPxBitmap>();
  // Decoding comes first, so a JPEG that cannot be read leaves the record as it was.
  if (!TThumbPictures::DecodeJpeg(Jpeg, *Picture))
    return false;
  // A record number of 0 or more means the JPEG can be read from the database again, so only the
  // number is kept. Otherwise the record has to carry the JPEG itself.
  if (RecNo >= 0)
    Rec.SetThumbStored(RecNo);
  else
    Rec.SetThumbJpeg(Jpeg);
  R.W().ListView->Model()->Pictures().Keep(Rec, std::move(Picture));
  return true;
}

QByteArray TThumbCacheLink::ReadStoredThumb(int32_t RecNo) {
  if (!FThumbCache || !FThumbDBEnabled || FThumbCache->CurrentFolderSlot < 0)
    return {};
  const int Slot = FThumbCache->CurrentFolderSlot;
  // The one CacheDB table is shared, and its tag tells which folder slot it is open on. Record
  // numbers only have meaning within their own table, so it is switched to the current folder's
  // slot before reading.
  if ((!FThumbCache->CacheDB->Active() || FThumbCache->CacheDB->Tag() != Slot) && !OpenCacheTable(Slot))
    return {};
  return FThumbCache->ReadCacheBlobOf(RecNo);
}

void TThumbCacheLink::ServeThumbFetches(const std::vector<int32_t> &RecNos) {
  TThumbPictures &P = R.W().ListView->Model()->Pictures();
  // Supply is called for each number, even when the read gave nothing, so that no request is left
  // without an answer.
  for (int32_t RecNo : RecNos)
    P.Supply(RecNo, ReadStoredThumb(RecNo));
}

void TThumbCacheLink::RelinkStoredThumbs() {
  // The database manager may have emptied or rebuilt the tables: the items' rows are found again
  // by name, and the thumbnails of items whose rows are gone are made again.
  TFileListModel *M = R.W().ListView->Model();
  // Waiting requests carry record numbers from before the dialog, which may now belong to other
  // rows.
  M->Pictures().DropPending();
  bool AnyStored = false;
  for (const TMyMCThumbnail *Rec : M->Records())
    AnyStored = AnyStored || Rec->ThumbRecNo >= 0;
  if (!AnyStored || R.Nav().VirtualFolder() || R.App().Browser().GetCurrentFolder().isEmpty())
    return;
  QHash<QString, int32_t> Rows;
  // If the table cannot be opened, Rows stays empty and each item with a stored picture counts as
  // lost below.
  if (FThumbCache && FThumbDBEnabled && OpenFolderCache(R.App().Browser().GetCurrentFolder())) {
    try {
      TMiniTable *T = FThumbCache->CacheDB;
      // Without a filter or an index the walk goes over the whole table, not just a part left
      // selected by earlier use.
      T->SetFiltered(false);
      T->SetIndexName(QString());
      TCacheRow Row;
      for (T->First(); !T->Eof(); T->Next()) {
        TThumbCache::ReadCacheRow(T, Row);
        Rows.insert(Row.FileName, TThumbCache::CurrentRecNo(T));
      }
    } catch (...) {
    }
  }
  bool Lost = false;
  for (TMyMCThumbnail *Rec : M->Records()) {
    // A negative number means that the picture does not come from the database, so the dialog
    // cannot have affected it.
    if (Rec->ThumbRecNo < 0)
      continue;
    const auto It = Rows.constFind(Rec->FileName);
    if (It != Rows.cend()) {
      Rec->ThumbRecNo = *It; // the same picture: its decoded copy stays valid
    } else {
      Rec->ClearThumb();
      Rec->ThumbReady = false;
      Lost = true;
    }
  }
  R.W().ListView->Repaint();
  if (Lost)
    StartThumbThread();
}
