#pragma once
// The few file-system calls a rename run makes, behind a small interface so that tests can
// replace the disk with a double (case folding, races, chosen errors). DiskRenameSeam() is the
// real disk. RenameCaseChange gives a file a new spelling of its own name where the folder may
// fold case. Any thread; the calls keep no state.

#include <QString>
#include <QStringList>

class TRenameSeam {
public:
  enum TEntry { enNone, enFile, enOther }; // enOther: a folder, a device, a dangling link ...
  virtual ~TRenameSeam() = default;
  // What Path names (a symlink counts as what it points to, a dangling one as enOther).
  virtual TEntry Exists(const QString &Path) = 0;
  // A and B name one file (device and inode); false when either is missing.
  virtual bool SameFile(const QString &A, const QString &B) = 0;
  // Renames From to To unless something exists at To (never replaced); false with errno set.
  virtual bool Rename(const QString &From, const QString &To) = 0;
  // The names in Folder ("." and ".." left out); empty when it cannot be read.
  virtual QStringList List(const QString &Folder) = 0;
};

// The real file system (RenameNoReplace, stat, readdir).
TRenameSeam &DiskRenameSeam();

// SameFile on the real disk.
bool SameFile(const QString &A, const QString &B);
// A and B lie on one file system (a move between them is a rename); false when either is missing.
bool SameFileSystem(const QString &A, const QString &B);

// From and To name one file in one folder and differ only in letter case: renames it through a
// unique temporary name (From -> temporary -> To, neither step replacing anything). When the
// second step fails the first is undone. True only when a listing of the folder then shows To's
// spelling; false with errno set otherwise (the file keeps a name it had).
bool RenameCaseChange(TRenameSeam &Fs, const QString &From, const QString &To);
