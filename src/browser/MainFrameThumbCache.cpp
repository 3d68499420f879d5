// The frame's side of the thumbnail cache: the database at start, the lookup of a folder's
// cached thumbnails, the update thread's start, stop and hand-over, the size change and the
// database manager button. The database and the making live in src/thumbdb/.

#include "MainFrame.h"

#include <deque>
#include <limits>
#include <mutex>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScrollBar>
#include <QListView>
#include <QToolButton>
#include <QTreeView>

#include "browser/FolderList.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/ThumbMaker.h"
#include "browser/ThumbnailDatabaseManager.h"
#include "thumbdb/UpdateThumbsThread.h"
#include "viewer/FullScreenWindow.h"
#include "thumbdb/engine/MiniDB.h"
#include "formats/media/RawLoaders.h"

// The thread's changes on their way to the GUI thread; one queue per run, so that what an
// older run left behind is never applied to a newer list.
class TThumbUpdateQueue {
public:
  // True when the queue was empty (a drain must be posted).
  bool Push(TThumbUpdate &&U) {
    std::lock_guard<std::mutex> G(FLock);
    FItems.push_back(std::move(U));
    // Of three changes pushed before a drain only the first returns true, so one drain is posted
    // for all three. TakeAll empties the queue, and the next push returns true again.
    return FItems.size() == 1;
  }
  std::deque<TThumbUpdate> TakeAll() {
    std::lock_guard<std::mutex> G(FLock);
    std::deque<TThumbUpdate> Out;
    // Swapping keeps the lock short: the changes are applied after it is released, and the thread
    // can push meanwhile.
    Out.swap(FItems);
    return Out;
  }
  // The cache rows whose pictures the list waits for; the thread reads them while it runs.
  void Fetch(int32_t RecNo) {
    std::lock_guard<std::mutex> G(FLock);
    // These requests go the other way, from the GUI thread to the running thread.
    FFetches.push_back(RecNo);
  }
  std::vector<int32_t> TakeFetches() {
    std::lock_guard<std::mutex> G(FLock);
    std::vector<int32_t> Out;
    Out.swap(FFetches);
    return Out;
  }

private:
  // Guards both containers, which two threads fill and empty.
  std::mutex FLock;
  std::deque<TThumbUpdate> FItems;
  std::vector<int32_t> FFetches;
};

namespace {

// The message shown once when a damaged database was moved aside.
QString DamagedText(const QString &Aside) {
  return FillMessageArgs(QStringLiteral("The thumbnail database could not be read. It was moved to \"%1%\" and a "
                                        "new one was made."),
                         Aside);
}

} // namespace

// ---- The database

void TMainFrame::InitThumbDatabase() {
  // The cache object and its callbacks are made once; a further call only opens the database again
  // with the present settings.
  if (!ThumbCache) {
    ThumbCache = std::make_unique<TThumbCache>();
    ThumbCache->OnCreateProgress = [this](int Percent) {
      // Zero opens the dialog, 1 to 100 move the bar, and a value above 100 means finished and
      // hides it.
      if (Percent == 0) {
        InitProgressDialog(QStringLiteral("Processing"), QStringLiteral("Updating Database File ..."));
        if (isVisible())
          ProgressDialog->show();
        for (int I = 0; I < 3; ++I)
          QCoreApplication::processEvents();
      } else if (ProgressDialog) {
        ProgressDialog->setValue(std::min(Percent, 100));
        if (Percent > 100)
          ProgressDialog->hide();
      }
    };
    ThumbCache->OnDamaged = [this](const QString &Aside) {
      Messager->MessageDlg(DamagedText(Aside), mtInformation, mbOKOnly);
    };
  }
  // Set before opening, so that the cache already has the flag when OpenAtStart runs.
  ThumbCache->ThumbDBEnabled = ThumbDBEnabled;
  ThumbCache->FolderSlotCount = 500;
  ThumbCache->OpenAtStart(GetThumbDBFileName(), Settings().ThumbnailSize);
  // The list takes the size the cache holds after opening, which need not be the one just asked
  // for from the settings.
  FRooms.List().SetThumbnailSizeIndex(ThumbCache->ThumbnailSizeIndex);
  FRooms.List().SetThumbnailDimensions(ThumbCache->ThumbnailWidth, ThumbCache->ThumbnailHeight);
}

void TMainFrame::InitProgressDialog(const QString &Caption, const QString &Label) {
  // One dialog serves all long jobs. It is built on the first call, and the lines after this block
  // reset it for each job.
  if (!ProgressDialog) {
    ProgressDialog = new QProgressDialog(this);
    ProgressDialog->setObjectName(QStringLiteral("ProgressDialog"));
    ProgressDialog->setAutoClose(false);
    ProgressDialog->setAutoReset(false);
    // Shown by the callers that want it, never by itself (as while the frame is not shown yet).
    ProgressDialog->setMinimumDuration(std::numeric_limits<int>::max());
    ProgressDialog->setMinimumWidth(360);
    // Cancelling only sets the Tag; the job has to look at it between steps and stop by itself.
    connect(ProgressDialog, &QProgressDialog::canceled, ProgressDialog, [this] { ProgressDialog->setProperty("Tag", 1); });
    ProgressDialog->hide();
  }
  ProgressDialog->setCancelButtonText(QStringLiteral("Cancel"));
  ProgressDialog->setWindowTitle(Caption);
  ProgressDialog->setLabelText(Label);
  ProgressDialog->setRange(0, 100);
  ProgressDialog->setValue(0);
  // Clears a cancel left from the job before, which would otherwise stop the new one at its first
  // check.
  ProgressDialog->setProperty("Tag", 0);
}

// This and the forwarding methods below also work without a cache object: they then do nothing, or
// answer false, 0 or, for a slot, -1.
bool TMainFrame::CreateThumbDB(const QString &FileName, int SizeIndex) {
  return ThumbCache && ThumbCache->CreateThumbDB(FileName, SizeIndex);
}

bool TMainFrame::OpenFolderTable() {
  return ThumbCache && ThumbCache->OpenFolderTable();
}

bool TMainFrame::CloseFolderTable() {
  return ThumbCache && ThumbCache->CloseFolderTable();
}

QString TMainFrame::CacheTableName(int Slot) {
  return TThumbCache::CacheTableName(Slot);
}

int TMainFrame::AssignFolderSlot(const QString &FolderPath) {
  return ThumbCache ? ThumbCache->AssignFolderSlot(FolderPath) : -1;
}

bool TMainFrame::OpenCacheTable(int Slot) {
  return ThumbCache && ThumbCache->OpenCacheTable(Slot);
}

bool TMainFrame::OpenFolderCache(const QString &FolderPath) {
  return ThumbCache && ThumbCache->OpenFolderCache(FolderPath);
}

void TMainFrame::EmptyFolderCache(const QString &FolderPath) {
  if (ThumbCache)
    ThumbCache->EmptyFolderCache(FolderPath);
}

void TMainFrame::EmptyCacheTable(int Slot) {
  if (ThumbCache)
    ThumbCache->EmptyCacheTable(Slot);
}

bool TMainFrame::EmptyCacheTables(const std::vector<int> &Slots) {
  return ThumbCache && ThumbCache->EmptyCacheTables(Slots);
}

int64_t TMainFrame::GetThumbDBFileSize() const {
  return GetFileSize64(GetThumbDBFileName());
}

int TMainFrame::CountCachedFolders() {
  return ThumbCache ? ThumbCache->CountCachedFolders() : 0;
}

void TMainFrame::TrimFolderSlots(int KeepCount) {
  if (ThumbCache)
    ThumbCache->TrimFolderSlots(KeepCount);
}

std::pair<int, int> TMainFrame::ReadDBSettings() {
  return ThumbCache ? ThumbCache->ReadDBSettings() : std::pair<int, int>(0, -1);
}

void TMainFrame::StoreDBThumbnailSize(int SizeIndex) {
  // The list's index is set even without a cache object, so that the size also changes when
  // nothing can be stored.
  FRooms.List().SetThumbnailSizeIndex(SizeIndex);
  if (ThumbCache) {
    ThumbCache->ThumbDBEnabled = ThumbDBEnabled;
    ThumbCache->StoreDBThumbnailSize(SizeIndex);
  }
}

QSet<QString> TMainFrame::GetTaggedNames(const QString &Folder) {
  QSet<QString> Names;
  // Opening the folder's table makes it the cache's current one, which callers must expect. An
  // empty set can mean no tags, no cache or a table that did not open.
  if (!ThumbDBEnabled || !OpenFolderCache(Folder))
    return Names;
  try {
    TMiniTable *T = ThumbCache->CacheDB;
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

void TMainFrame::LoadCachedThumbnails() {
  const TProgramSettings &S = Settings();
  TFileListModel *M = ListView->Model();
  // Stays true until the thread reports that it has reconciled the table or has ended; the count
  // panel is blank for that time.
  FThumbThreadBusy = true;
  FOrderChanged = false;
  FItemIndex.clear();
  // Cache rows name their files, so this index finds the list row of each without a search through
  // the list.
  for (int Row = 0; Row < M->Count(); ++Row)
    FItemIndex.insert(M->Record(Row)->FileName, Row);
  // First is the number of thumbnails after which the list fill is finished, Limit the number at
  // which the file loop stops. With no list in view one is enough, and the rest is left to the
  // thread.
  int First = 1, Limit = 1;
  // A screenful only while a list is in view: in full screen, the strip's panel shown.
  const bool ListInView =
      BntTree->isChecked() &&
      (!IsFullScreen() || (FFullScreenWindow && FFullScreenWindow->ThumbnailPanelShown()));
  if (ListInView) {
    // A list of 1000 x 700 with thumbnails of 120 x 90 holds 7 across and 7 down, so First is 49
    // and Limit 150.
    const int Across = ListView->width() / (FRooms.List().GetThumbnailWidth() + 10);
    const int Down = ListView->height() / (FRooms.List().GetThumbnailHeight() + 10);
    First = std::max(30, Across * Down);
    Limit = std::max(150, First);
  }
  int Count = 0;
  auto Counted = [&] {
    // Equality makes this fire once, when the count reaches First. Shorter folders are finished at
    // the end of the function instead.
    if (++Count == First)
      FRooms.List().FinishListFill();
  };
  if (!ThumbCache || !ThumbDBEnabled || ThumbCache->CurrentFolderSlot < 0 || !ThumbCache->CacheDB->Active()) {
    // Without a usable table the fill must still be finished, or the list would wait for
    // thumbnails that are not looked up.
    if (Count < First)
      FRooms.List().FinishListFill();
    return;
  }
  // Zero means nothing changed so far; each deletion below sets it to 1.
  ThumbCache->DataBase->SetTag(0);
  TMiniTable *T = ThumbCache->CacheDB;
  auto Delete = [&] {
    // The loops do not call Next after this: they count on the table then standing on the row that
    // followed the deleted one.
    T->Delete();
    ThumbCache->DataBase->SetTag(1);
  };
  auto Matches = [](const TCacheRow &Row, const TMyMCThumbnail &R) {
    // A cached picture is good only while the file's time and size are unchanged. The listed size
    // goes through CacheFileSize first, to compare it in the form the table stores.
    return Row.FileTime == R.FileTime && Row.FileSize == CacheFileSize(R.FileSize);
  };
  try {
    TCacheRow Row;
    T->SetFiltered(false);
    // Folder rows get a pass of their own, and all of them are read, since Limit does not apply
    // here.
    if (S.ShowFolders == 0) {
      T->SetIndexName(QString());
      T->First();
      while (!T->Eof()) {
        TThumbCache::ReadCacheRow(T, Row);
        if (!Row.IsFolder) {
          T->Next();
          continue;
        }
        const auto It = FItemIndex.constFind(Row.FileName);
        TMyMCThumbnail *R = It == FItemIndex.cend() ? nullptr : M->Record(*It);
        if (!R || !R->IsFolder) {
          // In the tagged-only view a missing list entry does not prove that the folder is gone,
          // so its row is kept.
          if (FRooms.List().GetTaggedOnly())
            T->Next();
          else
            Delete();
        } else if (Matches(Row, *R)) {
          // If the cached picture cannot be kept the folder gets the placeholder, and it still
          // counts as ready.
          if (!KeepCachedPicture(*R, TThumbCache::CurrentRecNo(T), TThumbCache::ReadCacheBlob(T)))
            FRooms.List().AssignPlaceholderThumbnail(*R);
          R->ThumbReady = true;
          T->Next();
          Counted();
        } else {
          Delete();
        }
      }
    }
    // Walking by stored position brings the rows of the list's beginning first, so the first
    // screenful is served before Limit ends the loop.
    T->SetIndexName(QStringLiteral("IDX_ItemNO"));
    T->Refresh();
    T->First();
    while (!T->Eof() && Count < Limit) {
      TThumbCache::ReadCacheRow(T, Row);
      if (Row.IsFolder) {
        T->Next();
        continue;
      }
      const auto It = FItemIndex.constFind(Row.FileName);
      TMyMCThumbnail *R = It == FItemIndex.cend() ? nullptr : M->Record(*It);
      if (!R || R->IsFolder) {
        // A row without a listed file is deleted only if the list would have shown the file. With
        // PNG outside the extension filter, the row of "a.png" stays, because its absence says
        // nothing.
        if (!FRooms.List().GetTaggedOnly() && (S.BrowserContent == 2 || FRooms.List().GetExtensionFilter().contains(UpperExtension(Row.FileName))))
          Delete();
        else
          T->Next();
        continue;
      }
      // Set before the comparison on purpose of order: a changed file loses its row below, but the
      // mark stays in the record and is handed to the thread from there.
      R->IsTagged = PendingTagOr(*R, Row.IsTag);
      if (!Matches(Row, *R)) {
        Delete();
        continue;
      }
      R->ImageWidth = Row.Width;
      R->ImageHeight = Row.Height;
      R->ImageType = Row.ImageType;
      R->PageCount = Row.Pages;
      // One row stored at another position than the list's is enough; the thread is told through
      // its setup.
      if (Row.ItemNO != *It)
        FOrderChanged = true;
      // An unusable picture is replaced by a blank one, so the row still counts as ready and the
      // walk goes on.
      if (!KeepCachedPicture(*R, TThumbCache::CurrentRecNo(T), TThumbCache::ReadCacheBlob(T)))
        R->SetThumbShared(TThumbPictures::BlankPicture());
      R->ThumbReady = true;
      FRooms.List().SetItemTexts(*It, false);
      T->Next();
      Counted();
    }
  } catch (...) {
    // A row that could not be read ends the lookup; the table and its tags stay, and the
    // thread tries the rest again from this row.
  }
  if (Count < First)
    FRooms.List().FinishListFill();
}

// ---- The update thread

void TMainFrame::TrackTopItemIndex() {
  // The GUI thread stores the value and the update thread loads it through the setup's
  // TopItemIndex, so the thread need not touch the list view.
  FTopItemIndex = ListView->TopItemIndex();
}

void TMainFrame::StartThumbThread(bool SkipReconcile) {
  // Only one run may exist: the old one is stopped and its changes applied before the records are
  // copied for the new one.
  if (ThumbThread)
    WaitForThumbThread();
  try {
    // FThumbUpdates is filled further down, so while it is held later starts do not connect the
    // scroll bars a second time.
    if (!FThumbUpdates) {
      // The thread follows the view: the top visible row is kept where the thread reads it.
      for (QAbstractItemView *V : {static_cast<QAbstractItemView *>(ListView->IconView()),
                                   static_cast<QAbstractItemView *>(ListView->ReportView())})
        connect(V->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { TrackTopItemIndex(); });
      connect(ListView, &TFileListView::Resized, this, [this] { TrackTopItemIndex(); });
    }
    TrackTopItemIndex();
    const TProgramSettings &S = Settings();
    TThumbThreadSetup Setup;
    TFileListModel *M = ListView->Model();
    Setup.Items.reserve(static_cast<size_t>(M->Count()));
    // The thread gets copies of what it needs from each record, in row order, and its changes come
    // back with that row number.
    for (const TMyMCThumbnail *R : M->Records())
      Setup.Items.push_back({R->FolderPath, R->FileName, R->IsFolder, R->IsTagged,
                             R->ThumbReady || !R->DisplayName.isEmpty() || R->Released, R->NameUndecodable,
                             R->FileSize, R->FileTime});
    Setup.Cache = ThumbCache.get();
    // A slot below 0 means that the folder has no table; the thread then runs with the cache off.
    Setup.CacheOn = ThumbCache && ThumbDBEnabled && ThumbCache->CurrentFolderSlot >= 0;
    Setup.SkipReconcile = SkipReconcile;
    Setup.OrderChanged = FOrderChanged;
    Setup.TaggedOnly = FRooms.List().GetTaggedOnly();
    Setup.BrowserContent = S.BrowserContent;
    Setup.ExtensionFilter = QSet<QString>(FRooms.List().GetExtensionFilter().begin(), FRooms.List().GetExtensionFilter().end());
    Setup.ShowFolders = S.ShowFolders;
    Setup.RescanInProgress = RescanInProgress;
    Setup.ThumbnailWidth = FRooms.List().GetThumbnailWidth();
    Setup.ThumbnailHeight = FRooms.List().GetThumbnailHeight();
    Setup.AutoOrientation = S.AutoOrientation;
    Setup.ShowHiddenFiles = S.ShowHiddenFiles;
    Setup.LoadPSD = [this](const QString &Path, TImgIO *IO, int &W, int &H) { return LoadPSDIntoIO(Path, IO, W, H); };
    Setup.RawOptions = TRawOptions::FromSettings(Settings());
    Setup.VideoThumbnail = S.VideoThumbnail;
    Setup.TopItemIndex = [this] { return FTopItemIndex.load(); };
    // A running slideshow counts as busy unless it is the tagging one.
    Setup.Busy = [this] { return FBusy || FImageBusy || (FSlideshowRunning && !FSlideshowTagging); };
    // The callbacks share ownership of the queue, so an older run's queue stays valid for that run
    // even after FThumbUpdates points to a new one.
    auto Queue = std::make_shared<TThumbUpdateQueue>();
    FThumbUpdates = Queue;
    Setup.Deliver = [this, Queue](TThumbUpdate &&U) {
      // The queued call moves the work to the GUI thread, where records and widgets may be
      // touched.
      if (Queue->Push(std::move(U)))
        QMetaObject::invokeMethod(this, [this] { DrainThumbUpdates(); }, Qt::QueuedConnection);
    };
    Setup.TakeFetches = [Queue] { return Queue->TakeFetches(); };
    // Both flags are reset before the thread is made; a stop left from the last wait would end the
    // new run at once.
    ThumbThreadStop = false;
    ThumbThreadDone = false;
    ++FFillGeneration;
    ThumbThread = new TUpdateThumbsThread(std::move(Setup), ThumbThreadStop);
    ThumbThread->Start();
  } catch (...) {
    // A failed start leaves the state of a finished run, so commands that ask for ThumbThreadDone
    // are not blocked for good.
    delete ThumbThread;
    ThumbThread = nullptr;
    ThumbThreadDone = true;
    FThumbThreadBusy = false;
  }
}

void TMainFrame::ApplyThumbUpdate(TThumbUpdate &U) {
  TFileListModel *M = ListView->Model();
  // Changes name their row by number, so the list must keep its order while a run goes on. A row
  // that does not exist gives null, which each case has to allow for.
  TMyMCThumbnail *R = M->Record(U.Row);
  switch (U.Kind) {
  case TThumbUpdate::ukLoaded:
    if (!R || R->Released)
      return;
    // The user may have changed the mark since the row was read, so a pending mark comes first.
    R->IsTagged = PendingTagOr(*R, U.IsTagged);
    R->ImageWidth = U.Width;
    R->ImageHeight = U.Height;
    R->ImageType = U.ImageType;
    R->PageCount = U.Pages;
    // Only the record number is kept here; the picture itself is read when the list asks for it.
    R->SetThumbStored(U.RecNo);
    R->ThumbReady = true;
    FRooms.List().MarkItemTextsStale();
    M->RecordChanged(U.Row);
    return;
  case TThumbUpdate::ukMade:
    if (ThumbPBar && U.GaugeMax > 0) {
      ThumbPBar->setMaximum(U.GaugeMax);
      ThumbPBar->setValue(U.GaugeValue);
    }
    if (!R || R->Released)
      return;
    if (U.SizeChanged) {
      // The old size has to be passed on before the next line overwrites it.
      FRooms.List().FileSizeChanged(R->FileSize, U.NewSize);
      R->FileSize = U.NewSize;
      R->FileTime = U.NewTime;
    }
    // The forms are tried in this order: a cache row if there is one, then JPEG data, then the
    // picture itself. Record number 0 is a valid row.
    if (U.RecNo >= 0)
      R->SetThumbStored(U.RecNo);
    else if (!U.Jpeg.isEmpty())
      R->SetThumbJpeg(std::move(U.Jpeg));
    else if (U.Picture)
      R->SetThumbShared(std::move(U.Picture));
    // A row near the screen also keeps the picture at hand, so that it can be shown without
    // reading it back.
    if (U.Picture && RowNearScreen(U.Row))
      M->Pictures().Keep(*R, std::move(U.Picture));
    // A placeholder does not set ThumbReady, so the tag commands go on refusing that row.
    if (!U.Placeholder) {
      R->ImageWidth = U.Width;
      R->ImageHeight = U.Height;
      R->ImageType = U.ImageType;
      R->PageCount = U.Pages;
      R->ThumbReady = true;
      FRooms.List().MarkItemTextsStale();
      if (!R->IsFolder)
        FRooms.List().SetItemTexts(U.Row, false);
    } else {
      FRooms.List().AssignPlaceholderThumbnail(*R);
    }
    M->RecordChanged(U.Row);
    return;
  case TThumbUpdate::ukFetched:
    M->Pictures().Supply(U.RecNo, U.Jpeg);
    return;
  case TThumbUpdate::ukTag:
    if (R)
      R->IsTagged = PendingTagOr(*R, U.IsTagged);
    return;
  case TThumbUpdate::ukGauge:
    if (ThumbPBar) {
      // The maximum is at least 1 because a QProgressBar with the range 0 to 0 shows its busy
      // animation.
      ThumbPBar->setMaximum(std::max(U.GaugeMax, 1));
      ThumbPBar->setValue(U.GaugeValue);
      ThumbPBar->setVisible(U.GaugeMax > 0); // shown while thumbnails are made
    }
    return;
  case TThumbUpdate::ukRepaint:
    if (!IsFullScreen())
      ListView->Repaint();
    return;
  case TThumbUpdate::ukReconciled: {
    int Tagged = 0;
    for (const TMyMCThumbnail *Item : M->Records())
      Tagged += Item->IsTagged ? 1 : 0;
    FTaggedCount = Tagged;
    // The marks are settled from here on, although the thread may still be making thumbnails.
    FThumbThreadBusy = false;
    return;
  }
  case TThumbUpdate::ukFinished:
    ThumbThreadTerminated();
    return;
  }
}

void TMainFrame::DrainThumbUpdates() {
  if (!FThumbUpdates)
    return;
  const std::shared_ptr<TThumbUpdateQueue> Queue = FThumbUpdates; // a finished run lets go of it
  // Each change has its own try, so one that fails does not take the rest of the batch with it.
  for (TThumbUpdate &U : Queue->TakeAll())
    try {
      ApplyThumbUpdate(U);
    } catch (...) {
    }
}

bool TMainFrame::FetchStoredThumb(int32_t RecNo, QByteArray &Jpeg) {
  // The running thread alone uses the database: it reads the row between two of its own.
  if (FThumbFetchHeld)
    return false; // asked again once the rows are found again
  // False means not yet: the request is queued, and the picture arrives later as a ukFetched
  // change. Without a thread the row is read at once and true is returned.
  if (ThumbThread && FThumbUpdates) {
    FThumbUpdates->Fetch(RecNo);
    return false;
  }
  Jpeg = ReadStoredThumb(RecNo);
  return true;
}

void TMainFrame::ThumbThreadTerminated() {
  if (ThumbThread) {
    ThumbThread->WaitFor(); // it is past its last change
    delete ThumbThread;
    ThumbThread = nullptr;
  }
  // Requests the thread did not take before it ended are answered here; nothing else would serve
  // them.
  if (FThumbUpdates)
    ServeThumbFetches(FThumbUpdates->TakeFetches());
  // From here on tags are written straight to the table, and sorting is allowed again.
  ThumbThreadDone = true;
  FThumbThreadBusy = false;
  FItemIndex.clear();
}

void TMainFrame::WaitForThumbThread() {
  if (!ThumbThread)
    return;
  // The flag only asks; the thread ends at its own next check, and the call below blocks until
  // then.
  ThumbThreadStop = true;
  try {
    ThumbThread->WaitFor();
  } catch (...) {
  }
  // The remaining changes are applied now, before the caller alters the list they refer to. A
  // drain still posted will find the queue empty.
  DrainThumbUpdates();
  // The drained changes may have included ukFinished, which already cleans up; otherwise it is
  // done here.
  if (ThumbThread)
    ThumbThreadTerminated();
}

// ---- The thumbnail size

void TMainFrame::ChangeThumbnailSize(int SizeIndex) {
  if (!MainWinReady())
    return;
  try {
    // The visible list takes the focus: the strip in full screen, else the browser list.
    const bool FullScreen = IsFullScreen() && FFullScreenWindow;
    QWidget *List = FullScreen ? static_cast<QWidget *>(FFullScreenWindow->StripView()) : ListView;
    if (List && List->isVisible())
      List->setFocus();
    const QSize Size = SizeIndex >= 0 && SizeIndex <= 4 ? ThumbnailSizeOfIndex(SizeIndex) : QSize(0, 0);
    const int Width = Size.width(), Height = Size.height();
    // Sizes are told apart by width alone, and choosing the present one asks nothing.
    if (Width == FRooms.List().GetThumbnailWidth())
      return;
    const QString Text = FillMessageArgs(QStringLiteral("Do you want to change the thumbnail size to %1% ?"),
                                         QStringLiteral("%1 x %2").arg(Width).arg(Height));
    if (Messager->MessageDlg(Text, mtConfirmation, mbYesNo) == mrYes) {
      // In full screen the strip slides in, so that its cells are seen being made again.
      if (IsFullScreen() && FFullScreenWindow)
        FFullScreenWindow->ShowThumbnailPanel();
      QCoreApplication::processEvents();
      ApplyThumbnailSize(Width, Height);
      if (IsFullScreen() && FFullScreenWindow)
        FFullScreenWindow->ShowThumbnailPanel();
    }
  } catch (...) {
  }
}

void TMainFrame::ApplyThumbnailSize(int Width, int Height) {
  if (Width == FRooms.List().GetThumbnailWidth())
    return;
  try {
    // The thread uses the database file, so it must have ended before the file is closed and
    // deleted.
    WaitForThumbThread();
    if (ThumbDBEnabled && ThumbCache) {
      const QString FileName = GetThumbDBFileName();
      // The tables are flushed and closed first, since an open file may refuse to be deleted.
      ThumbCache->FlushIfDirty();
      ThumbCache->CloseAll();
      const bool Deleted = DeleteDBFile ? DeleteDBFile(FileName) : QFile::remove(FileName);
      // A failed delete matters only if the file is still there; one that never existed is no
      // obstacle.
      if (!Deleted && QFileInfo::exists(FileName)) {
        Messager->MessageDlg(QStringLiteral("Failed to change thumbnail size. The thumbnail database file cannot be "
                                            "reset."),
                             mtError, mbOKOnly);
        return;
      }
      // The index given here is provisional: StoreDBThumbnailSize records the chosen one just
      // below.
      CreateThumbDB(FileName, 2);
      ThumbCache->Bind(FileName);
    }
    StoreDBThumbnailSize(ThumbnailSizeIndexOfWidth(Width));
    FRooms.List().SetThumbnailDimensions(Width, Height);
    if (ThumbCache) {
      ThumbCache->ThumbnailSizeIndex = FRooms.List().GetThumbnailSizeIndex();
      ThumbCache->ThumbnailWidth = Width;
      ThumbCache->ThumbnailHeight = Height;
    }
    // The road of every system here (version class 7): cells anew, pictures made again.
    FRooms.List().SetupThumbnailCells(ListView);
    FRooms.List().InvalidateListThumbnails();
    ListView->Repaint();
    if (!FVirtualFolder && !FCurrentFolder.isEmpty() && FolderExistsQuiet(FCurrentFolder)) {
      // The new database has no table open for this folder yet, and without a slot the thread
      // would run with the cache off.
      if (ThumbDBEnabled)
        OpenFolderCache(FCurrentFolder);
      ThumbThreadDone = false;
      StartThumbThread(true);
    }
  } catch (...) {
  }
}

// ---- The database manager

void TMainFrame::BntOptimizeDBClick() {
  if (!ThumbDBEnabled) {
    Messager->MessageDlg(Msg(7), mtInformation, mbOKOnly);
    return;
  }
  // The dialog gets the same cache object the thread works with, so it may open only between runs.
  if (!ThumbThreadDone) {
    Messager->MessageDlg(Msg(8), mtInformation, mbOKOnly);
    return;
  }
  TThumbnailDatabaseManager Dialog(FOwner, ThumbCache.get());
  Dialog.DeleteDBFile = [this](const QString &FileName) {
    return DeleteDBFile ? DeleteDBFile(FileName) : QFile::remove(FileName);
  };
  FThumbFetchHeld = true; // the dialog may rebuild the file under the list
  ShowModalForm(&Dialog);
  // The hold ends before relinking, so that pictures refused meanwhile can be asked for again once
  // the records point to the right rows.
  FThumbFetchHeld = false;
  RelinkStoredThumbs();
}
