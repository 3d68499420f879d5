// The frame's side of the thumbnail cache: the database at start, the lookup of a folder's
// cached thumbnails, the update thread's start, stop and hand-over. The size change, the database
// manager button and the decoded pictures near the screen are in ThumbCacheLinkPictures.cpp; the
// database and the making live in src/thumbdb/.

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

// The thread's changes on their way to the GUI thread; one queue per run, so that what an
// older run left behind is never applied to a newer list.
class TThumbUpdateQueue {
public:
  // True when the queue was empty (a drain must be posted).
  bool Push(TThumbUpdate &&U) {
    std::lock_guard<std::mutex> G(FLock);
    FItems.push_back(std::move(U));
    // Three pushes before a drain return true, false, false, so one posted call serves them
    // together.
    return FItems.size() == 1;
  }
  std::deque<TThumbUpdate> TakeAll() {
    std::lock_guard<std::mutex> G(FLock);
    // Swapping under the lock keeps it short: the changes are applied without it, and the thread
    // can push meanwhile. That push finds the queue empty and posts a new drain.
    std::deque<TThumbUpdate> Out;
    Out.swap(FItems);
    return Out;
  }
  // The cache rows whose pictures the list waits for; the thread reads them while it runs.
  void Fetch(int32_t RecNo) {
    std::lock_guard<std::mutex> G(FLock);
    FFetches.push_back(RecNo);
  }
  std::vector<int32_t> TakeFetches() {
    std::lock_guard<std::mutex> G(FLock);
    std::vector<int32_t> Out;
    Out.swap(FFetches);
    return Out;
  }

private:
  // Guards both lists, which run in opposite directions: changes to the GUI thread, row requests
  // to the update thread.
  std::mutex FLock;
  std::deque<TThumbUpdate> FItems;
  std::vector<int32_t> FFetches;
};

namespace {

// The message shown once when a damaged database was moved aside.
QString DamagedText(const QString &Aside) {
  return FillMessageArgs(
      QStringLiteral("The thumbnail database could not be read. It was moved to \"%1%\" and a "
                     "new one was made."),
      Aside);
}

} // namespace

TThumbCacheLink::TThumbCacheLink(TFrameRooms &R) : R(R) {}

// Defined here because the header only forward-declares TThumbCache, and the unique_ptr needs the
// full type to delete it.
TThumbCacheLink::~TThumbCacheLink() = default;

// ---- The database

void TThumbCacheLink::ReadDBPathFile(const QString &ConfigFolder) {
  // The thumbnail database path file: "*" in front switches the database off.
  QFile DBPath(ConfigFolder + QStringLiteral("DBPath.db"));
  // Without a readable file, the lines and the switch keep the values they had.
  if (DBPath.open(QIODevice::ReadOnly)) {
    // "\r\n" comes first in the pattern so that a Windows line end splits once and adds no empty
    // line.
    FDBPathLines =
        QString::fromUtf8(DBPath.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // The path after the star is still kept: "*D:/Thumbs" switches the database off and leaves
    // "D:/Thumbs" as the first line.
    if (!FDBPathLines.isEmpty() && FDBPathLines.first().startsWith(u'*')) {
      FDBPathLines.first().remove(0, 1);
      FThumbDBEnabled = false;
    }
    // A first line that names no existing folder drops the other lines too.
    if (FDBPathLines.isEmpty() || !FolderExistsQuiet(FDBPathLines.first()))
      FDBPathLines.clear();
  }
}

QString TThumbCacheLink::GetThumbDBFileName() const {
  return TThumbCache::GetThumbDBFileName(CacheFolder(), FDBPathLines);
}

void TThumbCacheLink::FlushAndClose() {
  if (FThumbCache) {
    FThumbCache->FlushIfDirty();
    FThumbCache->CloseAll();
  }
}

void TThumbCacheLink::FreeThumbCache() {
  FThumbCache.reset();
}

void TThumbCacheLink::InitThumbDatabase() {
  // The cache object and its callbacks are made once; a later call reopens the database with the
  // current switch and size.
  if (!FThumbCache) {
    FThumbCache = std::make_unique<TThumbCache>();
    FThumbCache->OnCreateProgress = [this](int Percent) {
      // Percent 0 prepares the dialog, 1 to 100 moves its bar, and a value above 100 hides it.
      if (Percent == 0) {
        R.Form().InitProgressDialog(QStringLiteral("Processing"),
                                     QStringLiteral("Updating Database File ..."));
        if (R.Form().FormWidget().isVisible())
          R.Form().SharedProgressDialog()->show();
        // Lets the dialog appear before the work that called this goes on.
        for (int I = 0; I < 3; ++I)
          QCoreApplication::processEvents();
      } else if (R.Form().SharedProgressDialog()) {
        R.Form().SharedProgressDialog()->setValue(std::min(Percent, 100));
        if (Percent > 100)
          R.Form().SharedProgressDialog()->hide();
      }
    };
    FThumbCache->OnDamaged = [this](const QString &Aside) {
      R.W().Messager->MessageDlg(DamagedText(Aside), mtInformation, mbOKOnly);
    };
  }
  FThumbCache->ThumbDBEnabled = FThumbDBEnabled;
  FThumbCache->FolderSlotCount = 500;
  FThumbCache->OpenAtStart(GetThumbDBFileName(), R.App().Settings().ThumbnailSize);
  // The list takes its size from the cache after opening, not from the setting passed in, so the
  // two agree if the database settled on another size.
  R.List().SetThumbnailSizeIndex(FThumbCache->ThumbnailSizeIndex);
  R.List().SetThumbnailDimensions(FThumbCache->ThumbnailWidth, FThumbCache->ThumbnailHeight);
}

bool TThumbCacheLink::CreateThumbDB(const QString &FileName, int SizeIndex) {
  // The forwards from here on answer false, -1 or 0, or do nothing, while no cache object exists.
  return FThumbCache && FThumbCache->CreateThumbDB(FileName, SizeIndex);
}

bool TThumbCacheLink::OpenFolderTable() {
  return FThumbCache && FThumbCache->OpenFolderTable();
}

bool TThumbCacheLink::CloseFolderTable() {
  return FThumbCache && FThumbCache->CloseFolderTable();
}

QString TThumbCacheLink::CacheTableName(int Slot) {
  return TThumbCache::CacheTableName(Slot);
}

int TThumbCacheLink::AssignFolderSlot(const QString &FolderPath) {
  // -1 stands for no slot; the lookup and the thread's setup both treat a negative slot as having
  // no cache.
  return FThumbCache ? FThumbCache->AssignFolderSlot(FolderPath) : -1;
}

bool TThumbCacheLink::OpenCacheTable(int Slot) {
  return FThumbCache && FThumbCache->OpenCacheTable(Slot);
}

bool TThumbCacheLink::OpenFolderCache(const QString &FolderPath) {
  return FThumbCache && FThumbCache->OpenFolderCache(FolderPath);
}

void TThumbCacheLink::EmptyFolderCache(const QString &FolderPath) {
  if (FThumbCache)
    FThumbCache->EmptyFolderCache(FolderPath);
}

void TThumbCacheLink::EmptyCacheTable(int Slot) {
  if (FThumbCache)
    FThumbCache->EmptyCacheTable(Slot);
}

bool TThumbCacheLink::EmptyCacheTables(const std::vector<int> &Slots) {
  return FThumbCache && FThumbCache->EmptyCacheTables(Slots);
}

int64_t TThumbCacheLink::GetThumbDBFileSize() const {
  return GetFileSize64(GetThumbDBFileName());
}

int TThumbCacheLink::CountCachedFolders() {
  return FThumbCache ? FThumbCache->CountCachedFolders() : 0;
}

void TThumbCacheLink::TrimFolderSlots(int KeepCount) {
  if (FThumbCache)
    FThumbCache->TrimFolderSlots(KeepCount);
}

std::pair<int, int> TThumbCacheLink::ReadDBSettings() {
  return FThumbCache ? FThumbCache->ReadDBSettings() : std::pair<int, int>(0, -1);
}

void TThumbCacheLink::StoreDBThumbnailSize(int SizeIndex) {
  R.List().SetThumbnailSizeIndex(SizeIndex);
  if (FThumbCache) {
    // SetThumbDBEnabled changes only this object's field, so the switch is copied over before the
    // cache acts on it.
    FThumbCache->ThumbDBEnabled = FThumbDBEnabled;
    FThumbCache->StoreDBThumbnailSize(SizeIndex);
  }
}

QSet<QString> TThumbCacheLink::GetTaggedNames(const QString &Folder) {
  QSet<QString> Names;
  // An empty set therefore means either no tags or no readable cache. If reading fails midway, the
  // names found so far are returned.
  if (!FThumbDBEnabled || !OpenFolderCache(Folder))
    return Names;
  try {
    TMiniTable *T = FThumbCache->CacheDB;
    T->SetFiltered(false);
    TField *Tag = T->FieldByName(QStringLiteral("isTag"));
    TField *Name = T->FieldByName(QStringLiteral("fileName"));
    for (T->First(); !T->Eof(); T->Next())
      if (Tag->AsBoolean())
        Names.insert(Name->AsString());
  } catch (...) {
  }
  return Names;
}

// ---- The lookup

void TThumbCacheLink::LoadCachedThumbnails() {
  const TProgramSettings &S = R.App().Settings();
  TFileListModel *M = R.W().ListView->Model();
  // Stays true after this method returns, until the thread reports ukReconciled, the run ends or
  // its start fails.
  FThumbThreadBusy = true;
  FOrderChanged = false;
  // ThumbThreadTerminated clears the name index that the loops below search, so the list is
  // indexed again first.
  R.List().IndexItems();
  // First is the number of matched rows after which the fill is declared finished, Limit the
  // number after which the file loop stops. With no list in view one row is enough, and the thread
  // does the rest.
  int First = 1, Limit = 1;
  // A screenful only while a list is in view: in full screen, the strip's panel shown.
  const bool ListInView =
      R.W().BntTree->isChecked() &&
      (!R.App().Viewer().IsFullScreen() ||
       (R.Full().FullScreenWindow() && R.Full().FullScreenWindow()->ThumbnailPanelShown()));
  if (ListInView) {
    // For a 1000 by 700 list and 120 by 90 thumbnails this gives 7 across and 7 down: First is 49
    // and Limit 150. A 2000 by 1400 list gives 15 by 14, so both become 210.
    const int Across = R.W().ListView->width() / (R.List().GetThumbnailWidth() + 10);
    const int Down = R.W().ListView->height() / (R.List().GetThumbnailHeight() + 10);
    First = std::max(30, Across * Down);
    Limit = std::max(150, First);
  }
  int Count = 0;
  auto Counted = [&] {
    // The equality makes this call happen once; the checks at the exits cover a lookup that stays
    // below First.
    if (++Count == First)
      R.List().FinishListFill();
  };
  if (!FThumbCache || !FThumbDBEnabled || FThumbCache->CurrentFolderSlot < 0 ||
      !FThumbCache->CacheDB->Active()) {
    // Count is still 0 here, so the fill is finished even without a cache.
    if (Count < First)
      R.List().FinishListFill();
    return;
  }
  // Reset here and set to 1 by Delete, so after the lookup the tag tells whether a row was
  // removed.
  FThumbCache->DataBase->SetTag(0);
  TMiniTable *T = FThumbCache->CacheDB;
  auto Delete = [&] {
    // The loops do not call Next after this: they rely on the cursor standing on the following row
    // once the current one is deleted.
    T->Delete();
    FThumbCache->DataBase->SetTag(1);
  };
  auto Matches = [](const TCacheRow &Row, const TMyMCThumbnail &Rec) {
    // Both time and size must agree. The record's size goes through CacheFileSize first, so that
    // it is compared in the form the cache stores.
    return Row.FileTime == Rec.FileTime && Row.FileSize == CacheFileSize(Rec.FileSize);
  };
  try {
    TCacheRow Row;
    T->SetFiltered(false);
    if (S.ShowFolders == 0) {
      T->SetIndexName(QString());
      T->First();
      while (!T->Eof()) {
        TThumbCache::ReadCacheRow(T, Row);
        if (!Row.IsFolder) {
          T->Next();
          continue;
        }
        const auto It = R.Form().ItemIndex().constFind(Row.FileName);
        TMyMCThumbnail *Rec = It == R.Form().ItemIndex().cend() ? nullptr : M->Record(*It);
        if (!Rec || !Rec->IsFolder) {
          // With just the tagged files listed, a name missing from the list does not prove that
          // the folder is gone, so its row is kept.
          if (R.List().GetTaggedOnly())
            T->Next();
          else
            Delete();
        } else if (Matches(Row, *Rec)) {
          if (!KeepCachedPicture(*Rec, TThumbCache::CurrentRecNo(T), TThumbCache::ReadCacheBlob(T)))
            R.List().AssignPlaceholderThumbnail(*Rec);
          // Set even when the picture could not be decoded and the placeholder stands in, so the
          // thread is told this record is already loaded.
          Rec->ThumbReady = true;
          T->Next();
          Counted();
        } else {
          // The record stays unready, so the thread gets it as still to be done.
          Delete();
        }
      }
    }
    // Walking by stored position reads the rows near the top of the list first, which matters
    // because the loop may stop at Limit.
    T->SetIndexName(QStringLiteral("IDX_ItemNO"));
    T->Refresh();
    T->First();
    // Folders matched above count too: with a Limit of 150 and 20 folders, 130 matching file rows
    // end the loop. Skipped and deleted rows do not count.
    while (!T->Eof() && Count < Limit) {
      TThumbCache::ReadCacheRow(T, Row);
      if (Row.IsFolder) {
        T->Next();
        continue;
      }
      const auto It = R.Form().ItemIndex().constFind(Row.FileName);
      TMyMCThumbnail *Rec = It == R.Form().ItemIndex().cend() ? nullptr : M->Record(*It);
      if (!Rec || Rec->IsFolder) {
        // The row is deleted only if its file would be listed were it there. A name hidden by the
        // tagged-only view or by the extension filter may still exist, so its row stays.
        if (!R.List().GetTaggedOnly() &&
            (S.BrowserContent == 2 ||
             R.App().Browser().GetExtensionFilter().contains(UpperExtension(Row.FileName))))
          Delete();
        else
          T->Next();
        continue;
      }
      // Taken before the comparison below, so a file that has changed keeps its tag although its
      // row is deleted.
      Rec->IsTagged = R.Tags().PendingTagOr(*Rec, Row.IsTag);
      if (!Matches(Row, *Rec)) {
        Delete();
        continue;
      }
      Rec->ImageWidth = Row.Width;
      Rec->ImageHeight = Row.Height;
      Rec->ImageType = Row.ImageType;
      Rec->PageCount = Row.Pages;
      // A row stored at position 4 but now listed at 7 sets this; StartThumbThread passes it on so
      // the thread knows the stored order is out of date.
      if (Row.ItemNO != *It)
        FOrderChanged = true;
      if (!KeepCachedPicture(*Rec, TThumbCache::CurrentRecNo(T), TThumbCache::ReadCacheBlob(T)))
        Rec->SetThumbShared(TThumbPictures::BlankPicture());
      Rec->ThumbReady = true;
      R.List().SetItemTexts(*It, false);
      T->Next();
      Counted();
    }
  } catch (...) {
    // A row that could not be read ends the lookup; the table and its tags stay, and the
    // thread tries the rest again from this row.
  }
  // For example, 12 matches with First at 30 leave the fill open until here.
  if (Count < First)
    R.List().FinishListFill();
}

// ---- The update thread

void TThumbCacheLink::TrackTopItemIndex() {
  FTopItemIndex = R.List().TopItemIndex();
}

// Runs at each thread start, so the strip is connected with UniqueConnection, which needs a member
// function rather than a lambda to recognise a repeat.
void TThumbCacheLink::FollowTopItem() {
  // The full-screen strip, once it exists, leads the thread as the browser list does.
  if (R.Full().FullScreenWindow())
    if (QAbstractItemView *Strip = R.Full().FullScreenWindow()->StripView())
      connect(Strip->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TThumbCacheLink::TrackTopItemIndex,
              Qt::UniqueConnection);
  // Stores the position at once; otherwise the thread would use the old one until the next scroll.
  TrackTopItemIndex();
}

void TThumbCacheLink::StartThumbThread(bool SkipReconcile) {
  // One run at a time: the old one is stopped and its changes applied before the records are
  // copied below.
  if (FThumbThread)
    WaitForThumbThread();
  try {
    // The queue pointer is null until a run has set it, so it also serves to make these lambda
    // connections on the first start and not again.
    if (!FThumbUpdates) {
      // The thread follows the view: the top visible row is kept where the thread reads it.
      for (QAbstractItemView *V : {static_cast<QAbstractItemView *>(R.W().ListView->IconView()),
                                   static_cast<QAbstractItemView *>(R.W().ListView->ReportView())})
        connect(V->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { TrackTopItemIndex(); });
      connect(R.W().ListView, &TFileListView::Resized, this, [this] { TrackTopItemIndex(); });
    }
    FollowTopItem();
    const TProgramSettings &S = R.App().Settings();
    TThumbThreadSetup Setup;
    TFileListModel *M = R.W().ListView->Model();
    // The thread works on this copy and not on the model, which belongs to the GUI thread. The
    // order is that of the model's rows, so the Row in an update leads back to its record.
    Setup.Items.reserve(static_cast<size_t>(M->Count()));
    for (const TMyMCThumbnail *Rec : M->Records())
      Setup.Items.push_back({Rec->FolderPath, Rec->FileName, Rec->IsFolder, Rec->IsTagged,
                             Rec->ThumbReady || !Rec->DisplayName.isEmpty() || Rec->Released,
                             Rec->NameUndecodable, Rec->FileSize, Rec->FileTime});
    // A plain pointer: the cache remains owned here and must outlive the run.
    Setup.Cache = FThumbCache.get();
    Setup.CacheOn = FThumbCache && FThumbDBEnabled && FThumbCache->CurrentFolderSlot >= 0;
    Setup.SkipReconcile = SkipReconcile;
    Setup.OrderChanged = FOrderChanged;
    Setup.TaggedOnly = R.List().GetTaggedOnly();
    Setup.BrowserContent = S.BrowserContent;
    const QStringList Filter = R.App().Browser().GetExtensionFilter();
    Setup.ExtensionFilter = QSet<QString>(Filter.begin(), Filter.end());
    Setup.ShowFolders = S.ShowFolders;
    Setup.RescanInProgress = R.Form().IsRescanning();
    Setup.ThumbnailWidth = R.List().GetThumbnailWidth();
    Setup.ThumbnailHeight = R.List().GetThumbnailHeight();
    Setup.AutoOrientation = S.AutoOrientation;
    Setup.ShowHiddenFiles = S.ShowHiddenFiles;
    Setup.LoadPSD = [this](const QString &Path, TImgIO *IO, int &W, int &H) {
      return R.View().LoadPSDIntoIO(Path, IO, W, H);
    };
    Setup.RawOptions = TRawOptions::FromSettings(R.App().Settings());
    Setup.VideoThumbnail = S.VideoThumbnail;
    // The thread reads the atomic copy, so it need not touch a widget to learn the scroll
    // position.
    Setup.TopItemIndex = [this] { return FTopItemIndex.load(); };
    // A running slideshow counts as busy unless it is tagging.
    Setup.Busy = [this] {
      return R.Form().IsBusy() || R.Form().ImageBusy() ||
             (R.Tools().SlideshowRunning() && !R.Tools().SlideshowTagging());
    };
    // Deliver and TakeFetches each hold a share of this queue, so it lives as long as they do,
    // even after a newer run has replaced FThumbUpdates.
    auto Queue = std::make_shared<TThumbUpdateQueue>();
    FThumbUpdates = Queue;
    Setup.Deliver = [this, Queue](TThumbUpdate &&U) {
      if (Queue->Push(std::move(U)))
        QMetaObject::invokeMethod(
            this, [this] { DrainThumbUpdates(); }, Qt::QueuedConnection);
    };
    Setup.TakeFetches = [Queue] { return Queue->TakeFetches(); };
    // WaitForThumbThread leaves the flag set, so it is cleared before the new thread gets it;
    // otherwise that thread would find itself already told to stop.
    ThumbThreadStop = false;
    FThumbThreadDone = false;
    ++FFillGeneration;
    FThumbThread = new TUpdateThumbsThread(std::move(Setup), ThumbThreadStop);
    FThumbThread->Start();
  } catch (...) {
    // A failed start leaves the same state as a finished run, so code that checks these flags does
    // not wait for a thread that does not exist.
    delete FThumbThread;
    FThumbThread = nullptr;
    FThumbThreadDone = true;
    FThumbThreadBusy = false;
  }
}

void TThumbCacheLink::ApplyThumbUpdate(TThumbUpdate &U) {
  TFileListModel *M = R.W().ListView->Model();
  // May be null when the row is no longer in the list, hence the checks in the cases below.
  TMyMCThumbnail *Rec = M->Record(U.Row);
  switch (U.Kind) {
  case TThumbUpdate::ukLoaded:
    if (!Rec || Rec->Released)
      return;
    Rec->IsTagged = R.Tags().PendingTagOr(*Rec, U.IsTagged);
    Rec->ImageWidth = U.Width;
    Rec->ImageHeight = U.Height;
    Rec->ImageType = U.ImageType;
    Rec->PageCount = U.Pages;
    // No picture travels with this change; the record just notes the cache row that holds it.
    Rec->SetThumbStored(U.RecNo);
    Rec->ThumbReady = true;
    R.List().MarkItemTextsStale();
    M->RecordChanged(U.Row);
    return;
  case TThumbUpdate::ukMade:
    // Moved before the record is checked, so the progress stays right even when the record is gone
    // or released.
    if (R.W().ThumbPBar && U.GaugeMax > 0) {
      R.W().ThumbPBar->setMaximum(U.GaugeMax);
      R.W().ThumbPBar->setValue(U.GaugeValue);
    }
    if (!Rec || Rec->Released)
      return;
    if (U.SizeChanged) {
      // Called before the record is overwritten, since it needs the old size as well as the new
      // one.
      R.List().FileSizeChanged(Rec->FileSize, U.NewSize);
      Rec->FileSize = U.NewSize;
      Rec->FileTime = U.NewTime;
    }
    // The cheapest form to hold wins: a cache row number, then the compressed bytes, then the
    // decoded picture itself.
    if (U.RecNo >= 0)
      Rec->SetThumbStored(U.RecNo);
    else if (!U.Jpeg.isEmpty())
      Rec->SetThumbJpeg(std::move(U.Jpeg));
    else if (U.Picture)
      Rec->SetThumbShared(std::move(U.Picture));
    // Decoded pictures take far more memory than their stored form, so one is kept just for rows
    // near the screen.
    if (U.Picture && RowNearScreen(U.Row))
      M->Pictures().Keep(*Rec, std::move(U.Picture));
    if (!U.Placeholder) {
      Rec->ImageWidth = U.Width;
      Rec->ImageHeight = U.Height;
      Rec->ImageType = U.ImageType;
      Rec->PageCount = U.Pages;
      Rec->ThumbReady = true;
      R.List().MarkItemTextsStale();
      if (!Rec->IsFolder)
        R.List().SetItemTexts(U.Row, false);
    } else {
      // ThumbReady and the image details are left as they were, since no real thumbnail was made.
      R.List().AssignPlaceholderThumbnail(*Rec);
    }
    M->RecordChanged(U.Row);
    return;
  case TThumbUpdate::ukFetched: M->Pictures().Supply(U.RecNo, U.Jpeg); return;
  case TThumbUpdate::ukTag:
    if (Rec)
      Rec->IsTagged = R.Tags().PendingTagOr(*Rec, U.IsTagged);
    return;
  case TThumbUpdate::ukGauge:
    if (R.W().ThumbPBar) {
      // A maximum of 0 would turn a QProgressBar into its moving busy display, so it is at least
      // 1; the bar is then hidden when GaugeMax is 0.
      R.W().ThumbPBar->setMaximum(std::max(U.GaugeMax, 1));
      R.W().ThumbPBar->setValue(U.GaugeValue);
      R.W().ThumbPBar->setVisible(U.GaugeMax > 0); // shown while thumbnails are made
    }
    return;
  case TThumbUpdate::ukRepaint:
    if (!R.App().Viewer().IsFullScreen())
      R.W().ListView->Repaint();
    return;
  case TThumbUpdate::ukReconciled: {
    // Counted afresh from the records, because the lookup and earlier updates set tags without
    // adjusting the count.
    int Tagged = 0;
    for (const TMyMCThumbnail *Item : M->Records())
      Tagged += Item->IsTagged ? 1 : 0;
    R.Tags().SetTaggedCount(Tagged);
    // The tags are final from here, though the thread may still be making thumbnails.
    FThumbThreadBusy = false;
    return;
  }
  case TThumbUpdate::ukFinished: ThumbThreadTerminated(); return;
  }
}

void TThumbCacheLink::DrainThumbUpdates() {
  if (!FThumbUpdates)
    return;
  const std::shared_ptr<TThumbUpdateQueue> Queue = FThumbUpdates; // a finished run lets go of it
  // A change that throws is dropped alone; those after it, including ukFinished, are still
  // applied.
  for (TThumbUpdate &U : Queue->TakeAll())
    try {
      ApplyThumbUpdate(U);
    } catch (...) {
    }
}

bool TThumbCacheLink::FetchStoredThumb(int32_t RecNo, QByteArray &Jpeg) {
  // The running thread alone uses the database: it reads the row between two of its own.
  if (FThumbFetchHeld)
    return false; // asked again once the rows are found again
  // False means the bytes are not here yet. The thread takes the request, and the answer comes
  // back as ukFetched.
  if (FThumbThread && FThumbUpdates) {
    FThumbUpdates->Fetch(RecNo);
    return false;
  }
  Jpeg = ReadStoredThumb(RecNo);
  return true;
}

void TThumbCacheLink::ThumbThreadTerminated() {
  if (FThumbThread) {
    // The thread must have ended before its object is deleted and before the GUI thread reads the
    // database below.
    FThumbThread->WaitFor(); // it is past its last change
    delete FThumbThread;
    FThumbThread = nullptr;
  }
  // Requests the thread had not taken would otherwise be lost, leaving their cells without a
  // picture.
  if (FThumbUpdates)
    ServeThumbFetches(FThumbUpdates->TakeFetches());
  FThumbThreadDone = true;
  FThumbThreadBusy = false;
  R.Form().ItemIndex().clear();
}

void TThumbCacheLink::WaitForThumbThread() {
  if (!FThumbThread)
    return;
  ThumbThreadStop = true;
  try {
    // This cannot block on the hand-over, because Deliver queues its call and does not wait for
    // the GUI thread.
    FThumbThread->WaitFor();
  } catch (...) {
  }
  // If ukFinished is among the waiting changes, this already runs ThumbThreadTerminated and clears
  // FThumbThread; the check below covers a run that ended without it. A drain call still posted
  // then finds the queue empty.
  DrainThumbUpdates();
  if (FThumbThread)
    ThumbThreadTerminated();
}
