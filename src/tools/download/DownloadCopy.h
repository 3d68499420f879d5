#pragma once
// Verified copies for the memory-card download: the data go to an exclusive temporary file
// beside the target, are checked, and are renamed onto the target name only when whole. A
// failure removes the temporary file and leaves the target as it was. Staging a copy may run on
// any thread; Tick callbacks come on the caller's thread.

#include <atomic>
#include <functional>

#include <QString>

#include "tools/download/DownloadItem.h"

enum class TCopyResult { Done, Failed, Clash };

struct TCopyOutcome {
  TCopyResult Result = TCopyResult::Failed;
  int Error = 0;          // errno of the failure
  bool SourceError = false; // the failure came from reading the source
};

// A verified copy waiting in its temporary file, not yet under a name. Dropping it removes the
// file.
class TStagedCopy {
public:
  TStagedCopy() = default;
  ~TStagedCopy();
  TStagedCopy(TStagedCopy &&Other) noexcept;
  TStagedCopy &operator=(TStagedCopy &&Other) noexcept;
  TStagedCopy(const TStagedCopy &) = delete;
  TStagedCopy &operator=(const TStagedCopy &) = delete;

  // Done when the file holds the source's bytes and time; else why not.
  const TCopyOutcome &Outcome() const { return FOutcome; }
  // Renames the file onto Dest (a file in the folder it was staged in): over an existing Dest
  // with Replace, else an existing Dest is a Clash and the copy stays staged for another name.
  // Record describes both files afterwards.
  TCopyOutcome Commit(const QString &Dest, bool Replace, TCopyRecord &Record);

private:
  friend struct TStagedCopyAccess;
  void Drop();

  TCopyOutcome FOutcome;
  QString FName; // the temporary file
  int FFd = -1;
  int64_t FSourceSize = -1, FSourceMTimeNs = 0;
};

// Copies Source into a new temporary file in Folder with Source's modification time, verified by
// size and by reading the copy back against the source's bytes, piece by piece as it is written.
// A set Stop ends it early (as a failure); Tick is called every 8 MiB.
TStagedCopy StageFileCopy(const QString &Source, const QString &Folder, const std::atomic<bool> *Stop = nullptr,
                          const std::function<void()> &Tick = {});

// Dest from the data that Writer puts into an open descriptor (a camera transfer), staged the
// same way and verified by the expected size and by reading the copy back whole; the file gets
// the time Time and is committed as Commit does.
TCopyOutcome WriteFileVerified(const QString &Dest, bool Replace, int64_t ExpectedSize, TDateTime Time,
                               const std::function<bool(int Fd)> &Writer, TCopyRecord &Record);

// True when Dest is still the file Record describes (device, inode, size, time).
bool DestinationUnchanged(const QString &Dest, const TCopyRecord &Record);
// True when Source still has the size and time Record noted.
bool SourceUnchanged(const QString &Source, const TCopyRecord &Record);
// True when both files exist with the same bytes.
bool SameFileContents(const QString &A, const QString &B);
// Flushes the file system holding Folder (syncfs); false on an error.
bool SyncFileSystemOf(const QString &Folder);
