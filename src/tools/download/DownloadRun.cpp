#include "DownloadRun.h"

#include <cerrno>

#include <QDir>
#include <QFileInfo>

#include "platform/CameraSource.h"
#include "platform/FileOpFaults.h"
#include "tools/download/DownloadCopy.h"
#include "tools/download/DownloadNaming.h"

struct TDownloadRun::TOutcome {
  TCopyResult Result = TCopyResult::Failed;
  bool SourceGone = false;
};

namespace {

bool EntryExists(const QString &Path) {
  const QFileInfo FI(Path);
  return FI.exists() || FI.isSymLink();
}

} // namespace

TDownloadRun::TDownloadRun(const TDownloadOptions &Options, TMCItems &Items, bool FolderSource,
                           const QString &SourcePath, TCameraSource *Camera)
    : FOptions(Options), FItems(Items), FFolderSource(FolderSource), FSourcePath(SourcePath), FCamera(Camera) {}

int TDownloadRun::Ask(const TMCOject &Item, const QString &Existing) {
  if (Answer == -1)
    Answer = AskDuplicate ? AskDuplicate(Item, Existing) : 0;
  return Answer;
}

bool TDownloadRun::AskDuplicatesFirst() {
  for (const auto &P : FItems) {
    if (P->Status == stNew)
      continue;
    if ((FFolderSource && !QFileInfo::exists(P->SourceName)) || !QFileInfo::exists(P->DestName))
      return true;
    if (Ask(*P, P->DestName) == 0) {
      Answer = -1;
      return false;
    }
    return true;
  }
  return true;
}

bool TDownloadRun::SourceStillThere() const {
  if (!FFolderSource)
    return FCamera && FCamera->Present();
  return FSourcePath.isEmpty() || QFileInfo(FSourcePath).isDir();
}

TDownloadRun::TOutcome TDownloadRun::CopyOne(TMCOject &Item, const QString &Dest, bool Replace) {
  TOutcome O;
  TCopyOutcome C;
  if (FFolderSource) {
    C = CopyFileVerified(Item.SourceName, Dest, Replace, Item.Record, Tick);
  } else {
    C = WriteFileVerified(
        Dest, Replace, Item.FileSize, Item.FileDate,
        [this, &Item](int Fd) { return FCamera && FCamera->Transfer(Item.WiaItem, Fd); }, Item.Record);
  }
  O.Result = C.Result;
  if (C.Result == TCopyResult::Failed && C.SourceError) {
    const int E = C.Error;
    O.SourceGone = E == EIO || E == ENODEV || E == ENXIO || E == ENOMEDIUM || !SourceStillThere();
  }
  return O;
}

TDownloadRun::TEnd TDownloadRun::CopyItems() {
  for (size_t I = 0; I < FItems.size(); ++I) {
    if (Tick)
      Tick();
    if (Cancel)
      return Cancelled;
    if (!SourceStillThere())
      return SourceGone;
    TMCOject &Item = *FItems[I];
    const QString Folder = MakeDestinationFolder(FOptions, Item);
    if (!QFileInfo(Folder).isDir())
      QDir().mkpath(Folder);
    if (!QFileInfo(Folder).isDir()) {
      Cancel = true;
      FailedFolder = Folder;
      return FolderFailed;
    }
    LastDestFolder = Folder;
    QString Dest = Folder + MakeNewFileName(FOptions, Item, 0, false);
    if (OnItemStart)
      OnItemStart(int(I), Dest);
    bool Skip = false, Replace = false;
    TOutcome O;
    // A clash found by the rename (a file that appeared meanwhile) is asked about like any other.
    for (int Attempt = 0; Attempt < 8; ++Attempt) {
      Replace = false;
      if (EntryExists(Dest)) {
        const int A = Ask(Item, Dest);
        if (A == 0) {
          Cancel = true;
          return Cancelled;
        }
        if (A == 3) {
          Skip = true;
          break;
        }
        if (A == 2 && !FWritten.contains(Dest)) {
          Replace = true;
        } else {
          // A file this run wrote is never replaced: it takes the next free number instead.
          for (int N = 2;; ++N) {
            const QString Next = Folder + MakeNewFileName(FOptions, Item, N, false);
            if (!EntryExists(Next)) {
              Dest = Next;
              break;
            }
          }
        }
      }
      O = CopyOne(Item, Dest, Replace);
      if (O.Result != TCopyResult::Clash)
        break;
    }
    if (Skip) {
      ++Skipped;
      Item.Status = stSkipped;
    } else {
      Item.DestName = Dest;
      if (O.Result == TCopyResult::Done) {
        Item.Copied = true;
        FWritten.insert(Dest);
        ++Transferred;
        if (Replace)
          ++Replaced;
        Item.Status = Replace ? stReplaced : stCopied;
      } else if (O.SourceGone) {
        Item.Copied = false;
        Item.Record = {};
        return SourceGone;
      } else {
        Item.Copied = false;
        Item.Record = {};
        ++Failed;
        Item.Status = stFailed;
      }
    }
    if (OnItemDone)
      OnItemDone(int(I));
  }
  return Finished;
}

bool TDownloadRun::Deletable(const TMCOject &Item) const {
  if (Item.Status == stCopied || Item.Status == stReplaced)
    return Item.Copied && DestinationUnchanged(Item.DestName, Item.Record) &&
           (!FFolderSource || SourceUnchanged(Item.SourceName, Item.Record));
  if (Item.Status == stDownloaded && FFolderSource) {
    const QFileInfo S(Item.SourceName), D(Item.DestName);
    return S.isFile() && D.isFile() && S.size() == D.size();
  }
  return false;
}

int TDownloadRun::DeletableCount() const {
  int N = 0;
  for (const auto &P : FItems)
    N += Deletable(*P);
  return N;
}

int TDownloadRun::DeleteOriginals(const std::function<void(int Index)> &Removed) {
  Deleted = 0;
  // The copies must be on disk before their originals go.
  QSet<QString> Folders;
  for (const auto &P : FItems)
    if (Deletable(*P))
      Folders.insert(QFileInfo(P->DestName).path());
  for (const QString &F : Folders)
    if (!SyncFileSystemOf(F))
      return 0;
  for (int I = int(FItems.size()) - 1; I >= 0; --I) {
    TMCOject &Item = *FItems[size_t(I)];
    if (!Deletable(Item))
      continue;
    bool Gone = false;
    if (FFolderSource) {
      if (Item.Status == stDownloaded && !SameFileContents(Item.SourceName, Item.DestName))
        continue;
      fileop::Remove(Item.SourceName, false);
      Gone = !EntryExists(Item.SourceName);
    } else {
      Gone = FCamera && FCamera->Delete(Item.WiaItem);
    }
    if (!Gone)
      continue;
    ++Deleted;
    FItems.erase(FItems.begin() + I);
    if (Removed)
      Removed(I);
  }
  return Deleted;
}
