#pragma once
// The system calls of ShellFileOps, with a fault hook for tests: the n-th call of a kind fails
// with a chosen errno, and a callback may delete or change a source just before it is opened. Without
// a hook installed the calls go straight to the system. The calls may come from several threads;
// the hook's counts and callback are then taken under one lock.

#include <functional>
#include <vector>

#include <QString>

struct TFileOpFaults {
  enum TKind { Create, Write, Fsync, Rename, Remove, Read, KindCount };
  struct TFault {
    int Nth;   // 1-based call number of its kind
    int Errno;
  };
  std::vector<TFault> Faults[KindCount];
  int Seen[KindCount] = {}; // calls so far
  // Called with a source path just before it is opened or renamed (to delete or change it).
  std::function<void(const QString &Path)> BeforeOpen;

  void Fail(TKind Kind, int Nth, int Error) { Faults[Kind].push_back({Nth, Error}); }
};

// Installs Faults (not owned) or, with nullptr, removes the hook.
void SetFileOpFaults(TFileOpFaults *Faults);

namespace fileop {

// Each returns false (or -1) with errno set, like the call it wraps.
bool MakeDir(const QString &Path);
bool MakeSymlink(const QByteArray &Target, const QString &Path);
// A new file "Folder/.tw-copy-XXXXXX" opened for writing; -1 on failure.
int MakeTemp(const QString &Folder, QString &Name);
// Opens a file for reading; -1 on failure.
int OpenRead(const QString &Path);
// Writes all Size bytes.
bool WriteAll(int Fd, const char *Data, qint64 Size);
bool Sync(int Fd);
// Syncs the folder's entry list.
bool SyncDir(const QString &Folder);
// NoReplace: fails with EEXIST when To exists (RenameNoReplace).
bool Rename(const QString &From, const QString &To, bool NoReplace);
// unlink, or rmdir for Dir.
bool Remove(const QString &Path, bool Dir);
// read(2) of at most Size bytes (a Read call of the hook).
qint64 Read(int Fd, char *Data, qint64 Size);
// pread(2) of at most Size bytes at Pos (a Read call of the hook).
qint64 ReadAt(int Fd, char *Data, qint64 Size, qint64 Pos);
// Moves up to Size bytes from In to Out in the kernel (copy_file_range), else through a buffer;
// 0 at the end of In. A Read call of the hook.
qint64 CopyRange(int In, int Out, qint64 Size);

} // namespace fileop
