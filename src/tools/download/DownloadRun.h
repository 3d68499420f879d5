#pragma once
// TDownloadRun: the copy loop and the deletion of originals of one memory-card download, on
// prepared items (DownloadPlan.h). Widget-free: the dialog and twbench give it hooks for the
// duplicate question and for letting events through. GUI thread; a folder source's files are
// copied a few items ahead on worker threads, while names, questions and renames stay in order
// on the caller's thread.

#include <functional>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

#include "tools/download/DownloadItem.h"

class TCameraSource;

class TDownloadRun {
public:
  TDownloadRun(const TDownloadOptions &Options, TMCItems &Items, bool FolderSource, const QString &SourcePath,
               TCameraSource *Camera = nullptr);

  enum TEnd { Finished, Cancelled, FolderFailed, SourceGone };

  // The duplicate question: 0 cancel, 1 attach a number, 2 replace, 3 skip. Asked at most once
  // per run; Answer keeps the reply (-1 while not asked).
  std::function<int(const TMCOject &Item, const QString &Existing)> AskDuplicate;
  std::function<void()> Tick;                                   // lets events through
  std::function<void(int Index, const QString &Dest)> OnItemStart;
  std::function<void(int Index)> OnItemDone;

  // Threads copying a folder source's coming files; 0 copies each file when its turn comes.
  int Workers = DefaultCopyWorkers();
  static int DefaultCopyWorkers();

  bool Cancel = false;
  int Answer = -1;
  int Transferred = 0, Replaced = 0, Skipped = 0, Failed = 0, Deleted = 0;
  QString LastDestFolder;
  QString FailedFolder; // the destination folder that could not be made

  // Asks the question before copying when the first planned clash exists; false when the
  // answer was 0 (Answer goes back to -1).
  bool AskDuplicatesFirst();
  // A source that goes mid-run ends it with SourceGone: that item and the rest count as failed.
  TEnd CopyItems();

  // Whether deleting Item's original is safe: a copy of this run whose destination is still that
  // file and whose source is unchanged, or a file downloaded before with the same bytes at the
  // destination (the size here, the bytes when deleting).
  bool Deletable(const TMCOject &Item) const;
  int DeletableCount() const;
  // Deletes the deletable originals (after flushing the destination), removing their items;
  // Removed gets each removed index (from the last to the first). The count deleted.
  int DeleteOriginals(const std::function<void(int Index)> &Removed = {});

private:
  int Ask(const TMCOject &Item, const QString &Existing);
  bool SourceStillThere() const;
  // The camera item's bytes, transferred anew, are the destination's.
  bool CameraItemMatches(const TMCOject &Item) const;
  // Marks items From.. as failed because the source went.
  void FailRest(size_t From);
  class TCopyAhead;
  // The copy loop; Reached gets the first item it did not finish.
  TEnd CopyLoop(TCopyAhead *Ahead, size_t &Reached);
  // Makes item Index's destination folder, noting the folders made.
  bool MakeFolderOf(size_t Index);

  struct TFolder {
    QString Path;
    QStringList Created; // made for this item, outermost first
    bool Made = false;
  };
  std::vector<TFolder> FFolders; // per item, during CopyItems

  TDownloadOptions FOptions;
  TMCItems &FItems;
  bool FFolderSource;
  QString FSourcePath;
  TCameraSource *FCamera;
  QSet<QString> FWritten; // destinations this run wrote
};
