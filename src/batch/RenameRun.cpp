#include "batch/RenameRun.h"

#include <cerrno>

#include "batch/TemplateName.h"
#include "platform/RenameSeam.h"

namespace {

QString FolderOf(const QString &Path) {
  return Path.left(Path.lastIndexOf(QLatin1Char('/')) + 1);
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
  return !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..") &&
         !Name.contains(QLatin1Char('/')) && !Name.contains(QChar(0)) && !NameWithoutExt(Name).isEmpty();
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
  // Children are looked up by index: the walk never adds or removes nodes.
  for (int I = 0; I < Parent.Count(); ++I) {
    if (IsCancelled())
      return;
    if (FCallbacks.ProcessMessages)
      FCallbacks.ProcessMessages();
    if (IsCancelled())
      return;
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
      const QString Folder = FolderOf(E.Path);
      ProcessEntry(Node, E.Path, Folder + E.Name, Folder + NewName);
    } catch (...) {
      // A failing entry ends quietly; the walk goes on.
    }
  }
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
  if (PreviewOnly) {
    if (!IsCancelled())
      AddRow(Entry, rrkPreview, ShownOldPath, QString(), NewPath);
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
  const QString NewName = NewPath.mid(FolderOf(NewPath).size());
  if (!IsValidName(NewName)) {
    AddRow(Entry, rrkFailed, ShownOldPath, FTexts.S15, NewPath);
    return;
  }
  if (FFs.Exists(NewPath) != TRenameSeam::enNone) {
    // On a folder that folds case the target may be the file itself under another spelling.
    if (NewPath.compare(OldPath, Qt::CaseInsensitive) == 0 && FFs.SameFile(OldPath, NewPath))
      RenameAndLog(Entry, OldPath, ShownOldPath, NewPath, true);
    else if (FChoices.UseTemplate && ShiftBlockingEntry(Entry, NewPath))
      RenameAndLog(Entry, OldPath, ShownOldPath, NewPath);
    else if (FChoices.UseTemplate)
      AddRow(Entry, rrkSkipped, ShownOldPath, FTexts.S17, NewPath);
    else
      AddRow(Entry, rrkFailed, ShownOldPath, FTexts.S15, NewPath);
    return;
  }
  RenameAndLog(Entry, OldPath, ShownOldPath, NewPath);
}

bool TRenameRun::ShiftBlockingEntry(TInputNode &Entry, const QString &Target) {
  TInputNode *Parent = Entry.Parent();
  if (!Parent)
    return false;
  TInputNode *Blocking = nullptr;
  for (int I = Entry.Row() + 1; I < Parent->Count() && !Blocking; ++I) {
    TInputNode *N = Parent->Child(I);
    if (!N->Entry.IsFolder && N->Entry.Path == Target)
      Blocking = N;
  }
  if (!Blocking)
    return false;
  const QString Prefix = FolderOf(Target) + NameWithoutExt(Target) + QLatin1Char('_'), Ext = ExtOf(Target);
  QString Aside;
  bool Moved = false;
  // A name taken between the look and the rename is passed over; a few such races give up.
  for (int N = 2, Races = 0; !Moved && Races < 8; ++N) {
    Aside = Prefix + QString::number(N) + Ext;
    if (FFs.Exists(Aside) != TRenameSeam::enNone)
      continue;
    Moved = FFs.Rename(Target, Aside);
    if (!Moved && errno != EEXIST)
      return false;
    Races += Moved ? 0 : 1;
  }
  if (!Moved)
    return false;
  // The file has moved: its entry follows it whatever comes next.
  FFirstPath.emplace(Blocking, Blocking->Entry.Path);
  Blocking->Entry.Path = Aside;
  return FFs.Exists(Target) == TRenameSeam::enNone && FFs.Exists(Aside) != TRenameSeam::enNone;
}

void TRenameRun::RenameAndLog(const TInputNode &Entry, const QString &OldPath, const QString &ShownOldPath,
                              const QString &NewPath, bool CaseChange) {
  const bool Ok = CaseChange ? RenameCaseChange(FFs, OldPath, NewPath) : FFs.Rename(OldPath, NewPath);
  if (Ok)
    AddRow(Entry, rrkRenamed, ShownOldPath, FTexts.S14, NewPath);
  else
    AddRow(Entry, rrkFailed, ShownOldPath, FTexts.S15, NewPath);
}
