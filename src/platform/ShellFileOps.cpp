#include "ShellFileOps.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryFile>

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

} // namespace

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
bool MoveToTrash(const QString &P) {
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

bool RemoveEntry(const QString &P) {
  const QFileInfo FI(P);
  return IsRealDir(FI) ? QDir(P).removeRecursively() : QFile::remove(P);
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
    for (int I = 0; I < From.size(); ++I) {
      if (!Step(I, From[I]) || !Transfer(From[I], Targets[I], Move))
        return false;
    }
    Step(static_cast<int>(From.size()), QString());
    return !Aborted;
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
      if (MessageDlg(Text, mtConfirmation, mbYesNo) != mrYes)
        return Abort();
    }
    for (int I = 0; I < Paths.size(); ++I) {
      const QString &P = Paths[I];
      if (!Step(I, P))
        return false;
      if (Trash && MoveToTrash(P))
        continue;
      if (Trash &&
          MessageDlg(QStringLiteral("\"%1\" cannot be moved to the trash.\n\nDo you want to delete it "
                                    "permanently?")
                         .arg(NameOf(P)),
                     mtConfirmation, mbYesNo) != mrYes)
        return Abort();
      if (!RemoveEntry(P))
        return Fail(QStringLiteral("Cannot delete \"%1\".").arg(P));
    }
    Step(static_cast<int>(Paths.size()), QString());
    return !Aborted;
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
    if (!RenameNoReplace(Src, Dst))
      return Fail(QStringLiteral("Cannot rename \"%1\" to \"%2\".").arg(Src, Dst));
    return true;
  }

private:
  bool Fail(const QString &Msg) {
    if (!(FFlags & FOF_NOERRORUI))
      MessageDlg(Msg, mtError, mbOKOnly);
    return false;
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
        MessageDlg(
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
    const int R = MessageDlg(
        QStringLiteral("The destination already contains a file named \"%1\".\n\nDo you want to replace it?")
            .arg(NameOf(Dst)),
        mtConfirmation, MsgButtons({mbYes, mbNo, mbYesToAll, mbNoToAll, mbCancel}));
    FYesToAll = R == mrYesToAll;
    FNoToAll = R == mrNoToAll;
    return R == mrYesToAll ? mrYes : R == mrNoToAll ? mrNo : R == mrYes || R == mrNo ? R : mrCancel;
  }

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
    const QStringList Children = QDir(Src).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &C : Children)
      if (!Transfer(Src + u'/' + C, Dst + u'/' + C, Move))
        return false;
    if (Move)
      QDir().rmdir(Src); // stays when the user kept some of its files
    return true;
  }

  bool ReplaceFile(const QString &Src, const QString &Dst, bool Move) {
    if (Move) {
      if (::rename(QFile::encodeName(Src).constData(), QFile::encodeName(Dst).constData()) == 0)
        return true;
      if (errno != EXDEV)
        return Fail(QStringLiteral("Cannot move \"%1\" to \"%2\".").arg(Src, Dst));
      return CopyFileWhole(Src, Dst, true) &&
             (QFile::remove(Src) || Fail(QStringLiteral("Cannot delete \"%1\".").arg(Src)));
    }
    return CopyFileWhole(Src, Dst, true);
  }

  bool NewEntry(const QString &Src, const QString &Dst, bool Move) {
    if (Move) {
      if (RenameNoReplace(Src, Dst))
        return true;
      if (errno != EXDEV)
        return Fail(QStringLiteral("Cannot move \"%1\" to \"%2\".").arg(Src, Dst));
      // Another file system: copy everything first, remove the source only after success.
      return CopyTree(Src, Dst) &&
             (RemoveEntry(Src) || Fail(QStringLiteral("Cannot delete \"%1\".").arg(Src)));
    }
    return CopyTree(Src, Dst);
  }

  bool CopyTree(const QString &Src, const QString &Dst) {
    const QFileInfo FI(Src);
    if (FI.isSymLink()) {
      char Buf[4096];
      const ssize_t N = ::readlink(QFile::encodeName(Src).constData(), Buf, sizeof(Buf));
      if (N < 0 || N >= static_cast<ssize_t>(sizeof(Buf)) ||
          ::symlink(QByteArray(Buf, static_cast<int>(N)).constData(), QFile::encodeName(Dst).constData()) !=
              0)
        return Fail(QStringLiteral("Cannot copy \"%1\".").arg(Src));
      return true;
    }
    if (FI.isDir()) {
      if (!QDir().mkdir(Dst))
        return Fail(QStringLiteral("Cannot create the folder \"%1\".").arg(Dst));
      QFile::setPermissions(Dst, FI.permissions());
      const QStringList Children = QDir(Src).entryList(
          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
      for (const QString &C : Children)
        if (!CopyTree(Src + u'/' + C, Dst + u'/' + C))
          return false;
      return true;
    }
    if (!FI.isFile())
      return Fail(QStringLiteral("Cannot copy the special file \"%1\".").arg(Src));
    return CopyFileWhole(Src, Dst, false);
  }

  // Copies into a temporary file beside Dst, then renames it over Dst (Replace) or to Dst only
  // while Dst does not exist; a failed copy leaves Dst as it was.
  bool CopyFileWhole(const QString &Src, const QString &Dst, bool Replace) {
    QFile In(Src);
    if (!In.open(QIODevice::ReadOnly))
      return Fail(QStringLiteral("Cannot read \"%1\".").arg(Src));
    QTemporaryFile Tmp(QFileInfo(Dst).path() + QStringLiteral("/.tw-copy-XXXXXX"));
    if (!Tmp.open())
      return Fail(QStringLiteral("Cannot write into \"%1\".").arg(QFileInfo(Dst).path()));
    QByteArray Buf(1 << 20, Qt::Uninitialized);
    for (;;) {
      const qint64 N = In.read(Buf.data(), Buf.size());
      if (N < 0)
        return Fail(QStringLiteral("Cannot read \"%1\".").arg(Src));
      if (N == 0)
        break;
      if (Tmp.write(Buf.constData(), N) != N)
        return Fail(QStringLiteral("Cannot write \"%1\".").arg(Dst));
    }
    if (!Tmp.flush())
      return Fail(QStringLiteral("Cannot write \"%1\".").arg(Dst));
    Tmp.setPermissions(In.permissions());
    Tmp.setFileTime(QFileInfo(Src).lastModified(), QFileDevice::FileModificationTime);
    Tmp.close();
    const bool Ok = Replace ? ::rename(QFile::encodeName(Tmp.fileName()).constData(),
                                       QFile::encodeName(Dst).constData()) == 0
                            : RenameNoReplace(Tmp.fileName(), Dst);
    if (!Ok)
      return Fail(QStringLiteral("Cannot write \"%1\".").arg(Dst));
    Tmp.setAutoRemove(false);
    return true;
  }

  uint32_t FFlags;
  bool FYesToAll = false, FNoToAll = false;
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
  return DeleteFileByMode(Window, Path, Mode, IsShiftDown());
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
  return ShellDeleteFiles(Window, Paths, IsShiftDown());
}

bool ShellDeleteFiles(QWidget *Window, const QStringList &Paths, bool ShiftHeld) {
  if (Paths.isEmpty())
    return false;
  bool Aborted = false;
  return ShellFileOperation(Window, Paths, {}, Aborted, FOF_SILENT | (ShiftHeld ? 0 : FOF_ALLOWUNDO),
                            FO_DELETE);
}
