#pragma once
// Verified copies for the memory-card download: the data go to an exclusive temporary file
// beside the target, are checked, and are renamed onto the target name only when whole. A
// failure removes the temporary file and leaves the target as it was. GUI thread (Tick lets
// events through every 8 MiB).

#include <functional>

#include <QString>

#include "tools/download/DownloadItem.h"

enum class TCopyResult { Done, Failed, Clash };

struct TCopyOutcome {
  TCopyResult Result = TCopyResult::Failed;
  int Error = 0;          // errno of the failure
  bool SourceError = false; // the failure came from reading the source
};

// Copies Source to Dest keeping its modification time; Replace renames over an existing Dest,
// else an existing Dest (also one appearing meanwhile) is a Clash. Verified by size and by
// reading the copy back against the source's bytes. Record describes both files afterwards.
TCopyOutcome CopyFileVerified(const QString &Source, const QString &Dest, bool Replace, TCopyRecord &Record,
                              const std::function<void()> &Tick);

// The same for data that Writer puts into an open descriptor (a camera transfer): verified by
// the expected size and by reading the copy back whole; the file gets the time Time.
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
