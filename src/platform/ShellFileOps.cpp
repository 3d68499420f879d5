#include "ShellFileOps.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>

#include "FileOpFaults.h"
#include "Messager.h"
#include "ShellUtils.h"

namespace {

bool EntryExists(const QString &P) {
  const QFileInfo FI(P);
  return FI.exists() || FI.isSymLink();
}

bool IsRealDir(const QFileInfo &FI) {
  return FI.isDir() && !FI.isSymLink();
}

QString NameOf(const QString &P) {
  return QFileInfo(P).fileName();
}

// Msg, then the system's reason for the errno Error when there is one.
QString WithReason(const QString &Msg, int Error) {
  return Error ? Msg + QStringLiteral(": ") + qt_error_string(Error) + u'.' : Msg + u'.';
}

// The reason a name cannot be taken.
QString NameTaken(const QString &Name) {
  return QStringLiteral("the name is taken. A file or folder named \"%1\" is already there.").arg(Name);
}

} // namespace

QString RenameFailureText(const QString &From, const QString &To, int Error) {
  const QString Old = NameOf(QDir::cleanPath(From)), New = NameOf(QDir::cleanPath(To));
  const QString Head = QStringLiteral("Cannot rename \"%1\" to \"%2\"").arg(Old, New);
  if (Error == EEXIST || Error == ENOTEMPTY)
    return Head + QStringLiteral(": ") + NameTaken(New);
  return WithReason(Head, Error);
}

QString MakeFolderFailureText(const QString &Msg, const QString &Target, int Error) {
  if (Error == EEXIST)
    return Msg + QStringLiteral(": ") + NameTaken(NameOf(QDir::cleanPath(Target)));
  return WithReason(Msg, Error);
}

QString MakeFolderFailureReason(const QString &Target, int Error) {
  if (Error == EEXIST)
    return NameTaken(NameOf(QDir::cleanPath(Target)));
  return Error ? qt_error_string(Error) + u'.' : QStringLiteral("the folder cannot be made.");
}

QString NotAFolderText(const QString &Shown) {
  return QStringLiteral("\"%1\" is a file, not a folder.").arg(Shown);
}

bool RenameNoReplace(const QString &From, const QString &To) {
  const QByteArray F = QFile::encodeName(From), T = QFile::encodeName(To);
  if (::renameat2(AT_FDCWD, F.constData(), AT_FDCWD, T.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  // File systems without the flag: a hard link fails on an existing target.
  if (!IsRealDir(QFileInfo(From))) {
    if (::link(F.constData(), T.constData()) != 0)
      return false;
    if (::unlink(F.constData()) == 0)
      return true;
    // The source stays: take the new name back so nothing reports a move that did not happen.
    const int Error = errno;
    ::unlink(T.constData());
    errno = Error;
    return false;
  }
  if (EntryExists(To)) {
    errno = EEXIST;
    return false;
  }
  return ::rename(F.constData(), T.constData()) == 0;
}

namespace {

// "name (2).ext", "name (3).ext", ... : the first that does not exist.
QString UniqueName(const QString &Path) {
  const QFileInfo FI(Path);
  const QString Name = FI.fileName();
  const qsizetype Dot = IsRealDir(FI) ? -1 : Name.lastIndexOf(u'.');
  const QString Base = Dot > 0 ? Name.left(Dot) : Name, Ext = Dot > 0 ? Name.mid(Dot) : QString();
  for (int N = 2;; ++N) {
    const QString Candidate = FI.path() + u'/' + Base + QStringLiteral(" (%1)").arg(N) + Ext;
    if (!EntryExists(Candidate))
      return Candidate;
  }
}

// QFile::moveToTrash; false when the file did not land in a trash. Qt (6.4) reports success
// and moves the file into "files/" under the current folder when it cannot set up the trash:
// such a move is undone.
// The home trash and its two folders, made when missing (a fresh profile has not even the data
// folder): Qt gives up on a trash it would have to create below a missing folder.
void EnsureHomeTrash() {
  const QString Data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (Data.isEmpty())
    return;
  const QString Trash = Data + QStringLiteral("/Trash");
  if (QFileInfo(Trash + QStringLiteral("/files")).isDir() && QFileInfo(Trash + QStringLiteral("/info")).isDir())
    return;
  // Each folder made here is the user's alone.
  QDir Made;
  for (const QString &F : {Data, Trash, Trash + QStringLiteral("/files"), Trash + QStringLiteral("/info")}) {
    if (QFileInfo(F).isDir())
      continue;
    if (!Made.mkpath(F))
      return;
    QFile::setPermissions(F, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

bool MoveToTrash(const QString &P) {
  EnsureHomeTrash();
  QString InTrash;
  if (!QFile::moveToTrash(P, &InTrash))
    return false;
  const QDir Files = QFileInfo(InTrash).dir();
  QDir Trash = Files;
  const bool InATrash = QDir::isAbsolutePath(InTrash) && Files.dirName() == u"files" && Trash.cdUp() &&
                        (Trash.dirName() == u"Trash" || Trash.dirName().startsWith(u".Trash"));
  if (InATrash)
    return true;
  const QFileInfo Stray(InTrash);
  if (RenameNoReplace(Stray.absoluteFilePath(), P)) {
    const QString Base = QFileInfo(Stray.absolutePath()).path();
    QFile::remove(Base + QStringLiteral("/info/") + Stray.fileName() + QStringLiteral(".trashinfo"));
    QDir().rmdir(Stray.absolutePath());
    QDir().rmdir(Base + QStringLiteral("/info"));
  }
  return false;
}

// A folder goes with all it holds. False with errno set for a file; 0 for a folder, whose
// reason lies with some item inside.
bool RemoveEntry(const QString &P) {
  if (IsRealDir(QFileInfo(P))) {
    errno = 0;
    return QDir(P).removeRecursively();
  }
  return fileop::Remove(P, false);
}

class TFileOp {
public:
  TFileOp(QWidget *Window, uint32_t Flags, int Operation, int Count) : FFlags(Flags) {
    if (Flags & FOF_SILENT || !qobject_cast<QApplication *>(QCoreApplication::instance()))
      return;
    static const char *const Titles[] = {"", "Moving...", "Copying...", "Deleting...", "Renaming..."};
    FProgress = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Cancel"), 0, Count, Window);
    FProgress->setWindowTitle(QString::fromLatin1(Titles[Operation]));
    FProgress->setWindowModality(Qt::WindowModal);
    FProgress->setMinimumDuration(500);
  }

  bool Aborted = false;

  bool CopyOrMove(const QStringList &From, const QStringList &To, bool Move) {
    for (const QString &S : From)
      if (S.isEmpty() || !EntryExists(S))
        return Fail(QStringLiteral("Cannot find \"%1\".").arg(S));
    QStringList Targets;
    if (FFlags & FOF_MULTIDESTFILES && To.size() == From.size() && From.size() > 1) {
      Targets = To;
    } else if (To.size() == 1 && !To[0].isEmpty()) {
      const QString Dest = To[0];
      const bool AsFolder = QFileInfo(Dest).isDir() || From.size() > 1 || Dest.endsWith(u'/');
      if (!EnsureFolder(AsFolder ? Dest : QFileInfo(Dest).path()))
        return false;
      for (const QString &S : From)
        Targets << (AsFolder ? QDir(Dest).filePath(NameOf(S)) : Dest);
    } else {
      return Fail(QStringLiteral("No valid target for the files."));
    }
    // An item that fails is taken back and the others go on; with several items what failed is
    // said once at the end.
    FCollect = From.size() > 1;
    int Failed = 0;
    for (int I = 0; I < From.size() && !Aborted; ++I)
      if (Step(I, From[I]) && !TransferItem(From[I], Targets[I], Move) && !Aborted)
        ++Failed;
    FCollect = false;
    if (!FFailures.isEmpty())
      Fail(NotDoneText(Failed, static_cast<int>(From.size()), Move ? QStringLiteral("moved") : QStringLiteral("copied")));
    if (Aborted)
      return false;
    Step(static_cast<int>(From.size()), QString());
    return Failed == 0;
  }

  bool Delete(const QStringList &Paths) {
    for (const QString &P : Paths)
      if (P.isEmpty() || !EntryExists(P))
        return Fail(QStringLiteral("Cannot find \"%1\".").arg(P));
    const bool Trash = FFlags & FOF_ALLOWUNDO;
    if (!(FFlags & FOF_NOCONFIRMATION)) {
      const QString One = Trash ? QStringLiteral("Are you sure you want to move \"%1\" to the trash?")
                                : QStringLiteral("Are you sure you want to permanently delete \"%1\"?");
      const QString Many =
          Trash ? QStringLiteral("Are you sure you want to move these %1 items to the trash?")
                : QStringLiteral("Are you sure you want to permanently delete these %1 items?");
      const QString Text = Paths.size() == 1 ? One.arg(NameOf(Paths[0])) : Many.arg(Paths.size());
      if (Ask(Text, mtConfirmation, mbYesNo) != mrYes)
        return Abort();
    }
    // An item that cannot be deleted stays and the others go on; with several items what
    // stayed is said once at the end.
    FCollect = Paths.size() > 1;
    int Failed = 0;
    for (int I = 0; I < Paths.size() && !Aborted; ++I) {
      const QString &P = Paths[I];
      if (!Step(I, P))
        break;
      if (Trash && MoveToTrash(P))
        continue;
      if (Trash &&
          Ask(QStringLiteral("\"%1\" cannot be moved to the trash.\n\nDo you want to delete it "
                                    "permanently?")
                         .arg(NameOf(P)),
                     mtConfirmation, mbYesNo) != mrYes) {
        Abort();
        break;
      }
      if (!RemoveEntry(P)) {
        ++Failed;
        if (errno)
          FailErrno(QStringLiteral("Cannot delete \"%1\"").arg(P));
        else
          Fail(QStringLiteral("Cannot delete \"%1\": some of what it holds cannot be deleted.").arg(P));
      }
    }
    FCollect = false;
    if (!FFailures.isEmpty())
      Fail(NotDoneText(Failed, static_cast<int>(Paths.size()), QStringLiteral("deleted")));
    if (Aborted)
      return false;
    Step(static_cast<int>(Paths.size()), QString());
    return Failed == 0;
  }

  bool Rename(const QStringList &From, const QStringList &To) {
    if (From.size() != 1 || To.size() != 1 || To[0].isEmpty())
      return Fail(QStringLiteral("No valid target for the files."));
    const QString Src = From[0];
    if (Src.isEmpty() || !EntryExists(Src))
      return Fail(QStringLiteral("Cannot find \"%1\".").arg(Src));
    const QString Dst = To[0].contains(u'/') ? To[0] : QFileInfo(Src).path() + u'/' + To[0];
    if (QDir::cleanPath(Dst) == QDir::cleanPath(Src))
      return true;
    if (EntryExists(Dst))
      return Fail(QStringLiteral("Cannot rename \"%1\": \"%2\" already exists.").arg(NameOf(Src), Dst));
    if (!fileop::Rename(Src, Dst, true))
      return FailErrno(QStringLiteral("Cannot rename \"%1\" to \"%2\"").arg(Src, Dst));
    return true;
  }

private:
  // A question or error during the job opens over its progress window, which is shown first:
  // the window, coming up later on its own, would cover the question and take its input.
  int Ask(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    if (!FProgress)
      return MessageDlg(Msg, DlgType, Buttons);
    FProgress->show();
    const TQuestionOwner Over(FProgress.get());
    return MessageDlg(Msg, DlgType, Buttons);
  }

  bool Fail(const QString &Msg) {
    if (FCollect)
      FFailures << Msg;
    else if (!(FFlags & FOF_NOERRORUI))
      Ask(Msg, mtError, mbOKOnly);
    return false;
  }

  // The reasons collected while several items went on, in one message.
  QString NotDoneText(int Failed, int Total, const QString &Done) {
    constexpr int Shown = 10;
    QStringList Lines = FFailures.mid(0, Shown);
    if (FFailures.size() > Shown)
      Lines << QStringLiteral("... and %1 more.").arg(FFailures.size() - Shown);
    FFailures.clear();
    const QString Head = Failed <= 1 ? QStringLiteral("1 of the %1 items was not %2:").arg(Total).arg(Done)
                                     : QStringLiteral("%1 of the %2 items were not %3:").arg(Failed).arg(Total).arg(Done);
    return Head + QStringLiteral("\n\n") + Lines.join(u'\n');
  }

  // Msg, then the system's reason for errno.
  bool FailErrno(const QString &Msg) {
    return Fail(WithReason(Msg, errno));
  }

  bool Abort() {
    Aborted = true;
    return false;
  }

  // Moves the progress window to item Index; false once the user cancelled.
  bool Step(int Index, const QString &Item) {
    if (!FProgress)
      return true;
    FProgress->setLabelText(NameOf(Item));
    FProgress->setValue(Index);
    return FProgress->wasCanceled() ? Abort() : true;
  }

  bool EnsureFolder(const QString &Folder) {
    if (QFileInfo(Folder).isDir())
      return true;
    if (!(FFlags & (FOF_NOCONFIRMMKDIR | FOF_NOCONFIRMATION)) &&
        Ask(
            QStringLiteral("The folder \"%1\" does not exist.\n\nDo you want to create it?").arg(Folder),
            mtConfirmation, mbYesNo) != mrYes)
      return Abort();
    return QDir().mkpath(Folder) || Fail(QStringLiteral("Cannot create the folder \"%1\".").arg(Folder));
  }

  // mrYes, mrNo or mrCancel for replacing Dst.
  int AskReplace(const QString &Dst) {
    if (FFlags & FOF_NOCONFIRMATION || FYesToAll)
      return mrYes;
    if (FNoToAll)
      return mrNo;
    const int R = Ask(
        QStringLiteral("The destination already contains a file named \"%1\".\n\nDo you want to replace it?")
            .arg(NameOf(Dst)),
        mtConfirmation, MsgButtons({mbYes, mbNo, mbYesToAll, mbNoToAll, mbCancel}));
    FYesToAll = R == mrYesToAll;
    FNoToAll = R == mrNoToAll;
    return R == mrYesToAll ? mrYes : R == mrNoToAll ? mrNo : R == mrYes || R == mrNo ? R : mrCancel;
  }

  // What the current item did, so that a failed item can be taken back and a move across file
  // systems can remove exactly what it copied.
  struct TStep {
    enum TKind { Created, Renamed, Copied, MergedDir } Kind;
    QString Src, Dst;
    bool Dir = false;
    struct stat Before = {}; // Copied files: the source as it was read
  };

  bool Transfer(const QString &Src, QString Dst, bool Move) {
    const bool SrcIsDir = IsRealDir(QFileInfo(Src));
    if (QDir::cleanPath(Src) == QDir::cleanPath(Dst)) {
      if (Move)
        return true;
      Dst = UniqueName(Dst);
    } else if (SrcIsDir && (QDir::cleanPath(Dst) + u'/').startsWith(QDir::cleanPath(Src) + u'/')) {
      return Fail(QStringLiteral("Cannot put the folder \"%1\" into itself.").arg(Src));
    }
    if (EntryExists(Dst)) {
      if (FFlags & FOF_RENAMEONCOLLISION)
        return NewEntry(Src, UniqueName(Dst), Move);
      const bool DstIsDir = IsRealDir(QFileInfo(Dst));
      if (SrcIsDir && DstIsDir)
        return MergeFolder(Src, Dst, Move);
      if (SrcIsDir != DstIsDir)
        return Fail(
            QStringLiteral("Cannot replace \"%1\": a folder and a file cannot replace each other.").arg(Dst));
      switch (AskReplace(Dst)) {
      case mrYes: return ReplaceFile(Src, Dst, Move);
      case mrNo: return true;
      default: return Abort();
      }
    }
    return NewEntry(Src, Dst, Move);
  }

  bool MergeFolder(const QString &Src, const QString &Dst, bool Move) {
    if (Move)
      FSteps.push_back({TStep::MergedDir, Src, Dst, true}); // removed at the end when emptied
    const QStringList Children = QDir(Src).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &C : Children)
      if (!Transfer(Src + u'/' + C, Dst + u'/' + C, Move))
        return false;
    return true;
  }

  // A replaced file is not taken back when the item fails later: the user agreed to lose the
  // old one, and the moved file is whole in its place.
  bool ReplaceFile(const QString &Src, const QString &Dst, bool Move) {
    if (Move) {
      if (fileop::Rename(Src, Dst, false))
        return true;
      if (errno != EXDEV)
        return FailErrno(QStringLiteral("Cannot move \"%1\" to \"%2\"").arg(Src, Dst));
    }
    return CopyFileWhole(Src, Dst, true, Move);
  }

  bool NewEntry(const QString &Src, const QString &Dst, bool Move) {
    if (Move) {
      if (fileop::Rename(Src, Dst, true)) {
        FSteps.push_back({TStep::Renamed, Src, Dst});
        return true;
      }
      if (errno != EXDEV)
        return FailErrno(QStringLiteral("Cannot move \"%1\" to \"%2\"").arg(Src, Dst));
      // Another file system: copy everything; the sources go only once the whole item is safe.
    }
    return CopyTree(Src, Dst, Move);
  }

  bool CopyTree(const QString &Src, const QString &Dst, bool ForMove) {
    const QFileInfo FI(Src);
    if (FI.isSymLink()) {
      char Buf[4096];
      const ssize_t N = ::readlink(QFile::encodeName(Src).constData(), Buf, sizeof(Buf));
      if (N < 0 || N >= static_cast<ssize_t>(sizeof(Buf)))
        return FailErrno(QStringLiteral("Cannot read \"%1\"").arg(Src));
      if (!fileop::MakeSymlink(QByteArray(Buf, static_cast<int>(N)), Dst))
        return FailErrno(QStringLiteral("Cannot create \"%1\"").arg(Dst));
      FSteps.push_back({TStep::Created, QString(), Dst});
      if (ForMove)
        Copied(Src, Dst, false);
      return true;
    }
    if (FI.isDir()) {
      if (!fileop::MakeDir(Dst))
        return FailErrno(QStringLiteral("Cannot create the folder \"%1\"").arg(Dst));
      FSteps.push_back({TStep::Created, QString(), Dst, true});
      if (ForMove)
        Copied(Src, Dst, true);
      QFile::setPermissions(Dst, FI.permissions());
      const QStringList Children = QDir(Src).entryList(
          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
      for (const QString &C : Children)
        if (!CopyTree(Src + u'/' + C, Dst + u'/' + C, ForMove))
          return false;
      return true;
    }
    if (!FI.exists())
      return Fail(QStringLiteral("Cannot find \"%1\".").arg(Src));
    if (!FI.isFile())
      return Fail(QStringLiteral("Cannot copy the special file \"%1\".").arg(Src));
    return CopyFileWhole(Src, Dst, false, ForMove);
  }

  void Copied(const QString &Src, const QString &Dst, bool Dir) {
    TStep S{TStep::Copied, Src, Dst, Dir};
    ::lstat(QFile::encodeName(Src).constData(), &S.Before);
    FSteps.push_back(S);
  }

  // Copies into a temporary file beside Dst, then renames it over Dst (Replace) or to Dst only
  // while Dst does not exist; a failed copy leaves Dst as it was. A copy that replaces a file
  // or stands for a moved one is synced before it takes the name.
  bool CopyFileWhole(const QString &Src, const QString &Dst, bool Replace, bool ForMove) {
    const int In = fileop::OpenRead(Src);
    if (In < 0)
      return FailErrno(QStringLiteral("Cannot read \"%1\"").arg(Src));
    TStep S{TStep::Copied, Src, Dst};
    if (::fstat(In, &S.Before) != 0) {
      ::close(In);
      return FailErrno(QStringLiteral("Cannot read \"%1\"").arg(Src));
    }
    QString Tmp;
    const int Out = fileop::MakeTemp(QFileInfo(Dst).path(), Tmp);
    if (Out < 0) {
      const int Error = errno;
      ::close(In);
      errno = Error;
      return FailErrno(QStringLiteral("Cannot write into \"%1\"").arg(QFileInfo(Dst).path()));
    }
    QString Error;
    QByteArray Buf(1 << 20, Qt::Uninitialized);
    for (;;) {
      const ssize_t N = ::read(In, Buf.data(), static_cast<size_t>(Buf.size()));
      if (N < 0 && errno == EINTR)
        continue;
      if (N < 0) {
        Error = QStringLiteral("Cannot read \"%1\"").arg(Src);
        break;
      }
      if (N == 0)
        break;
      if (!fileop::WriteAll(Out, Buf.constData(), N)) {
        Error = QStringLiteral("Cannot write \"%1\"").arg(Dst);
        break;
      }
    }
    if (Error.isEmpty()) {
      ::fchmod(Out, S.Before.st_mode & 07777);
      const struct timespec Times[2] = {S.Before.st_atim, S.Before.st_mtim};
      ::futimens(Out, Times);
      if ((Replace || ForMove) && !fileop::Sync(Out))
        Error = QStringLiteral("Cannot write \"%1\"").arg(Dst);
    }
    const int SavedErrno = errno;
    ::close(In);
    ::close(Out);
    errno = SavedErrno;
    if (Error.isEmpty() && !fileop::Rename(Tmp, Dst, !Replace))
      Error = QStringLiteral("Cannot write \"%1\"").arg(Dst);
    if (!Error.isEmpty()) {
      const int E = errno;
      ::unlink(QFile::encodeName(Tmp).constData());
      errno = E;
      return FailErrno(Error);
    }
    if (!Replace)
      FSteps.push_back({TStep::Created, QString(), Dst});
    if (ForMove)
      FSteps.push_back(S);
    return true;
  }

  // Takes back what the failed item created or renamed, newest first; what a merge found in
  // the target stays.
  void Rollback() {
    for (auto It = FSteps.rbegin(); It != FSteps.rend(); ++It) {
      const QByteArray Dst = QFile::encodeName(It->Dst);
      if (It->Kind == TStep::Created)
        It->Dir ? ::rmdir(Dst.constData()) : ::unlink(Dst.constData());
      else if (It->Kind == TStep::Renamed)
        RenameNoReplace(It->Dst, It->Src);
    }
    FSteps.clear();
  }

  // A move across file systems once every entry is copied: the copies synced, the sources
  // checked unchanged, then exactly the copied sources removed (folders only when empty, so
  // files that arrived meanwhile stay). False when an entry fails; before any removal the
  // caller then takes the item back (Removing tells whether removal started).
  bool Commit(bool &Removing) {
    Removing = false;
    QStringList Folders;
    for (const TStep &S : FSteps)
      if (S.Kind == TStep::Copied || S.Kind == TStep::Created) {
        const QString F = QFileInfo(S.Dst).path();
        if (!Folders.contains(F))
          Folders << F;
      }
    for (const QString &F : Folders)
      if (!fileop::SyncDir(F))
        return FailErrno(QStringLiteral("Cannot write into \"%1\"").arg(F));
    for (const TStep &S : FSteps) {
      if (S.Kind != TStep::Copied || S.Dir)
        continue;
      struct stat Now = {}, Copy = {};
      if (::lstat(QFile::encodeName(S.Src).constData(), &Now) != 0 || Now.st_size != S.Before.st_size ||
          Now.st_mtim.tv_sec != S.Before.st_mtim.tv_sec || Now.st_mtim.tv_nsec != S.Before.st_mtim.tv_nsec ||
          ::lstat(QFile::encodeName(S.Dst).constData(), &Copy) != 0 || Copy.st_size != S.Before.st_size)
        return Fail(QStringLiteral("\"%1\" changed while it was moved; it was left in place.").arg(S.Src));
    }
    Removing = true;
    bool Ok = true;
    for (auto It = FSteps.rbegin(); It != FSteps.rend(); ++It) {
      if (It->Kind != TStep::Copied && It->Kind != TStep::MergedDir)
        continue;
      if (It->Dir) {
        if (!fileop::Remove(It->Src, true) && errno != ENOTEMPTY && errno != EEXIST && errno != ENOENT)
          Ok = FailErrno(QStringLiteral("Cannot delete \"%1\"").arg(It->Src));
      } else if (!fileop::Remove(It->Src, false)) {
        Ok = FailErrno(QStringLiteral("Cannot delete \"%1\"").arg(It->Src));
      }
    }
    FSteps.clear();
    return Ok;
  }

  // One item as a whole: a failed or cancelled item is taken back, earlier items stay.
  bool TransferItem(const QString &Src, const QString &Dst, bool Move) {
    FSteps.clear();
    bool Removing = false;
    if (Transfer(Src, Dst, Move) && (!Move || Commit(Removing)))
      return true;
    if (!Removing)
      Rollback();
    return false;
  }

  uint32_t FFlags;
  bool FYesToAll = false, FNoToAll = false;
  bool FCollect = false; // errors are kept in FFailures for one message at the end
  QStringList FFailures;
  std::vector<TStep> FSteps;
  std::unique_ptr<QProgressDialog> FProgress;
};

} // namespace

bool ShellFileOperation(QWidget *Window, const QStringList &From, const QStringList &To, bool &Aborted,
                        uint32_t Flags, int Operation) {
  Aborted = false;
  if (From.isEmpty() || Operation < FO_MOVE || Operation > FO_RENAME)
    return false;
  TFileOp Op(Window, Flags, Operation, static_cast<int>(From.size()));
  bool Ok = false;
  switch (Operation) {
  case FO_MOVE: Ok = Op.CopyOrMove(From, To, true); break;
  case FO_COPY: Ok = Op.CopyOrMove(From, To, false); break;
  case FO_DELETE: Ok = Op.Delete(From); break;
  case FO_RENAME: Ok = Op.Rename(From, To); break;
  }
  Aborted = Op.Aborted;
  return Ok && !Aborted;
}

bool AllLieIn(const QStringList &Paths, const QString &Folder) {
  const QFileInfo Target(Folder);
  return !Paths.isEmpty() && std::all_of(Paths.begin(), Paths.end(), [&](const QString &P) {
    return QFileInfo(QFileInfo(QDir::cleanPath(P)).absolutePath()) == Target;
  });
}

QString SameFolderMoveText(const QString &Path) {
  return QStringLiteral("Cannot move \"%1\": the source and destination folders are the same.")
      .arg(QFileInfo(QDir::cleanPath(Path)).fileName());
}

bool ShellCopyOrMoveFile(QWidget *Window, bool Move, const QString &From, const QString &To) {
  bool Aborted = false;
  return ShellFileOperation(Window, {From}, {To}, Aborted, FOF_SILENT, Move ? FO_MOVE : FO_COPY);
}

uint32_t DeleteFlagsForMode(int Mode, bool ShiftHeld) {
  if (Mode < 0 || Mode > 3)
    Mode = 0;
  // Shift turns a trash mode into a permanent delete, which then always asks; mode 3 is the
  // user's own choice of permanent deletes without a question.
  switch (Mode) {
  case 0: return FOF_SILENT | (ShiftHeld ? 0 : FOF_ALLOWUNDO);
  case 1: return FOF_SILENT | (ShiftHeld ? 0 : FOF_ALLOWUNDO | FOF_NOCONFIRMATION);
  case 2: return FOF_SILENT;
  default: return FOF_SILENT | FOF_NOCONFIRMATION;
  }
}

bool DeleteFileByMode(QWidget *Window, const QString &Path, int Mode) {
  return DeleteFileByMode(Window, Path, Mode, EventShiftHeld());
}

bool DeleteFileByMode(QWidget *Window, const QString &Path, int Mode, bool ShiftHeld) {
  if (Path.isEmpty())
    return false;
  if (!EntryExists(Path))
    return true;
  bool Aborted = false;
  const bool Ok =
      ShellFileOperation(Window, {Path}, {}, Aborted, DeleteFlagsForMode(Mode, ShiftHeld), FO_DELETE);
  return (Ok && !Aborted) || !EntryExists(Path);
}

bool ShellDeleteFiles(QWidget *Window, const QStringList &Paths) {
  return ShellDeleteFiles(Window, Paths, EventShiftHeld());
}

bool ShellDeleteFiles(QWidget *Window, const QStringList &Paths, bool ShiftHeld) {
  if (Paths.isEmpty())
    return false;
  bool Aborted = false;
  return ShellFileOperation(Window, Paths, {}, Aborted, FOF_SILENT | (ShiftHeld ? 0 : FOF_ALLOWUNDO),
                            FO_DELETE);
}
