#include "batch/RenameRun.h"

#include <cerrno>
#include <cstring>

#include "batch/TemplateName.h"
#include "platform/base/TextFormat.h"
#include "platform/RenameSeam.h"

namespace {

QString FolderOf(const QString &Path) {
  return Path.left(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Joined(QStringView A, QStringView B) {
  QString S;
  S.reserve(A.size() + B.size());
  return S.append(A).append(B);
}

} // namespace

TRenameRun::TRenameRun(const TRenameChoices &Choices, TRenameCallbacks Callbacks, TRenameSeam &Fs, TRenameTexts Texts)
    : FChoices(Choices), FCallbacks(std::move(Callbacks)), FFs(Fs), FTexts(std::move(Texts)) {}

QString TRenameRun::BuildTemplateName(const QString &Path, const QString &Template, const QString &NameSource) {
  ++Counter;
  const QString Ext = ExtOf(Path);
  const QString Base = TemplateBaseName(Template, Counter, NameSource.isEmpty() ? Path : NameSource, Path);
  switch (FChoices.CaseNo) {
  case 1:
    return Base + Ext.toLower();
  case 2:
    return Base + Ext.toUpper();
  default:
    return Base + Ext;
  }
}

QString TRenameRun::BuildSearchReplaceName(const QString &Path) const {
  QString Name = NameWithoutExt(Path);
  const Qt::CaseSensitivity Cs = FChoices.SearchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (int I = 0; I < 3; ++I)
    if (!FChoices.Search[I].isEmpty())
      Name.replace(FChoices.Search[I], FChoices.Replace[I], Cs);
  return Name + ExtOf(Path);
}

bool TRenameRun::IsValidName(const QString &Name) {
  // The part before the extension's dot: "." and ".." are ".", "..jpg" and "...jpg" are "." and
  // "..", ".jpg" is empty.
  const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
  const QStringView Base = Dot < 0 ? QStringView(Name) : QStringView(Name).left(Dot);
  return !Base.isEmpty() && Base != QLatin1String(".") && Base != QLatin1String("..") &&
         !Name.contains(QLatin1Char('/')) && !Name.contains(QChar(0));
}

bool TRenameRun::IsCancelled() const {
  return FCallbacks.Cancelled && FCallbacks.Cancelled();
}

void TRenameRun::ProcessInputList(TInputNode &Root) {
  FFirstPath.clear();
  Counter = FChoices.StartFromNO - 1;
  WalkChildren(Root);
}

void TRenameRun::ProcessFolderEntry(TInputNode &Folder) {
  WalkChildren(Folder);
}

void TRenameRun::WalkChildren(TInputNode &Parent) {
  TLevel Level;
  Level.Parent = &Parent;
  if (!PreviewOnly) {
    Level.Files.reserve(Parent.Count());
    for (int I = Parent.Count() - 1; I >= 0; --I)
      if (!Parent.Child(I)->Entry.IsFolder)
        Level.Files.insert(Parent.Child(I)->Entry.Path, I);
  }
  TLevel *const Outer = FLevel;
  FLevel = &Level;
  // Children are looked up by index: the walk never adds or removes nodes.
  for (int I = 0; I < Parent.Count(); ++I) {
    if (IsCancelled())
      break;
    if (FCallbacks.ProcessMessages)
      FCallbacks.ProcessMessages();
    if (IsCancelled())
      break;
    Level.Row = I;
    TInputNode &Node = *Parent.Child(I);
    const TMyFileObject &E = Node.Entry;
    try {
      if (E.IsFolder) {
        if (!FChoices.ContinueSN)
          Counter = FChoices.StartFromNO - 1;
        ProcessFolderEntry(Node);
        if (!FChoices.ContinueSN)
          Counter = FChoices.StartFromNO - 1;
        continue;
      }
      const auto First = FFirstPath.find(&Node);
      const QString NewName = FChoices.UseTemplate
                                  ? BuildTemplateName(E.Path, FChoices.Template,
                                                      First == FFirstPath.end() ? QString() : First->second)
                                  : BuildSearchReplaceName(E.Path);
      // One allocation per path: the run keeps them for its rows.
      const QStringView Folder = QStringView(E.Path).left(E.Path.lastIndexOf(QLatin1Char('/')) + 1);
      const bool Moved = QStringView(E.Path).mid(Folder.size()) != E.Name;
      ProcessEntry(Node, E.Path, Moved ? Joined(Folder, E.Name) : E.Path, Joined(Folder, NewName));
    } catch (...) {
      // A failing entry ends quietly; the walk goes on.
    }
  }
  FLevel = Outer;
}

int TRenameRun::LaterEntryAt(const TInputNode &Entry, const QString &Target) const {
  const TInputNode *Parent = Entry.Parent();
  if (!Parent)
    return -1;
  if (FLevel && FLevel->Parent == Parent && Parent->Child(FLevel->Row) == &Entry) {
    int Found = -1;
    const auto [From, To] = FLevel->Files.equal_range(Target);
    for (auto It = From; It != To; ++It)
      if (*It > FLevel->Row && (Found < 0 || *It < Found))
        Found = *It;
    return Found;
  }
  for (int I = Entry.Row() + 1; I < Parent->Count(); ++I) {
    const TInputNode *N = Parent->Child(I);
    if (!N->Entry.IsFolder && N->Entry.Path == Target)
      return I;
  }
  return -1;
}

void TRenameRun::AddRow(const TInputNode &Entry, int Kind, const QString &ShownOldPath, const QString &Info,
                        const QString &NewPath) {
  if (!FCallbacks.AddResultRow)
    return;
  TRenameRow Row;
  Row.Kind = Kind;
  Row.OldPath = ShownOldPath;
  Row.Info = Info;
  // A file moved aside that did not get its new name stays under its "_N" name: the row says so.
  Row.NewPath = Kind != rrkRenamed && FFirstPath.count(&Entry) ? Entry.Entry.Path : NewPath;
  Row.Node = &Entry;
  FCallbacks.AddResultRow(Row);
}

void TRenameRun::ProcessEntry(TInputNode &Entry, const QString &OldPath, const QString &ShownOldPath,
                              const QString &NewPath) {
  // The name as built, all of it after the entry's own folder: a "/" in it would reach
  // another folder.
  const QString Folder = FolderOf(OldPath);
  const QString NewName = NewPath.startsWith(Folder) ? NewPath.mid(Folder.size()) : QString();
  const bool BadName = !IsValidName(NewName);
  if (PreviewOnly) {
    if (!IsCancelled()) {
      if (BadName)
        AddRow(Entry, rrkFailed, ShownOldPath, Failed(FillMessageArgs(FTexts.BadName, NewName)), NewPath);
      else
        AddRow(Entry, rrkPreview, ShownOldPath, QString(), NewPath);
    }
    return;
  }
  if (IsCancelled())
    return;
  if (OldPath == NewPath) {
    AddRow(Entry, rrkSkipped, ShownOldPath, FTexts.S16, NewPath);
    return;
  }
  if (FFs.Exists(OldPath) != TRenameSeam::enFile)
    return; // gone since it was listed: no row
  if (BadName) {
    AddRow(Entry, rrkFailed, ShownOldPath, Failed(FillMessageArgs(FTexts.BadName, NewName)), NewPath);
    return;
  }
  // A case-only change and a target a later entry holds need a look at the target first.
  // Otherwise the rename itself is the look: it never replaces, and refuses a held target
  // with EEXIST, so the usual file costs one call.
  const bool CaseOnly =
      NewPath.size() == OldPath.size() && NewPath.compare(OldPath, Qt::CaseInsensitive) == 0;
  if (!CaseOnly && !(FChoices.UseTemplate && LaterEntryAt(Entry, NewPath) >= 0)) {
    if (FFs.Rename(OldPath, NewPath)) {
      Log(Entry, true, ShownOldPath, NewPath);
      return;
    }
    if (errno != EEXIST) {
      Log(Entry, false, ShownOldPath, NewPath);
      return;
    }
  } else if (FFs.Exists(NewPath) == TRenameSeam::enNone) {
    RenameAndLog(Entry, OldPath, ShownOldPath, NewPath);
    return;
  }
  // On a folder that folds case the target may be the file itself under another spelling.
  if (CaseOnly && FFs.SameFile(OldPath, NewPath))
    RenameAndLog(Entry, OldPath, ShownOldPath, NewPath, true);
  else if (FChoices.UseTemplate && ShiftBlockingEntry(Entry, NewPath))
    RenameAndLog(Entry, OldPath, ShownOldPath, NewPath);
  else if (FChoices.UseTemplate)
    AddRow(Entry, rrkSkipped, ShownOldPath, FTexts.S17, NewPath);
  else
    AddRow(Entry, rrkFailed, ShownOldPath, Failed(FillMessageArgs(FTexts.Taken, NewName)), NewPath);
}

bool TRenameRun::ShiftBlockingEntry(TInputNode &Entry, const QString &Target) {
  const int Row = LaterEntryAt(Entry, Target);
  if (Row < 0)
    return false;
  TInputNode *Blocking = Entry.Parent()->Child(Row);
  const QString Prefix = FolderOf(Target) + NameWithoutExt(Target) + QLatin1Char('_'), Ext = ExtOf(Target);
  QString Aside;
  bool Moved = false;
  // The no-replace rename is the look: a name it refuses as taken is passed over. A refusal for
  // a name that then turns out free is a race (or a file system that folds names); a few of
  // those give up.
  for (int N = 2, Races = 0; !Moved && Races < 8; ++N) {
    Aside = Prefix + QString::number(N) + Ext;
    Moved = FFs.Rename(Target, Aside);
    if (!Moved && errno != EEXIST)
      return false;
    if (!Moved && FFs.Exists(Aside) == TRenameSeam::enNone)
      ++Races;
  }
  if (!Moved)
    return false;
  // The file has moved: its entry follows it whatever comes next.
  FFirstPath.emplace(Blocking, Blocking->Entry.Path);
  if (FLevel && FLevel->Parent == Blocking->Parent()) {
    FLevel->Files.remove(Blocking->Entry.Path, Row);
    FLevel->Files.insert(Aside, Row);
  }
  Blocking->Entry.Path = Aside;
  // A rename that never replaces leaves Target free and Aside taken; only another process can
  // change that, and then the entry's own rename refuses to replace what it finds.
  return true;
}

void TRenameRun::RenameAndLog(const TInputNode &Entry, const QString &OldPath, const QString &ShownOldPath,
                              const QString &NewPath, bool CaseChange) {
  const bool Ok = CaseChange ? RenameCaseChange(FFs, OldPath, NewPath) : FFs.Rename(OldPath, NewPath);
  Log(Entry, Ok, ShownOldPath, NewPath);
}

QString TRenameRun::Failed(const QString &Why) const {
  return FTexts.S15 + QStringLiteral(": ") + Why;
}

void TRenameRun::Log(const TInputNode &Entry, bool Ok, const QString &ShownOldPath, const QString &NewPath) {
  const int Error = errno; // the failed rename's
  if (Ok)
    AddRow(Entry, rrkRenamed, ShownOldPath, FTexts.S14, NewPath);
  else
    AddRow(Entry, rrkFailed, ShownOldPath, Failed(QString::fromLocal8Bit(std::strerror(Error))), NewPath);
}
