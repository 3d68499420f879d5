/*
 * Runs renames on real files and proves afterwards that no content was lost, through a seam that
 * can fold case, call a hook before a rename or make it fail. File gives each file unique bytes
 * and records them for the whole folder and, if listed, for its input node; Run collects the rows
 * of a rename run over that tree, and CheckInventory compares disk, rows and records. Files
 * therefore have to be made with File and removed with Delete, or the inventory no longer matches.
 */
#include "RenameFixture.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace twtest {

namespace {

QString FolderOf(const QString &Path) {
  return Path.left(Path.lastIndexOf(QLatin1Char('/')));
}

QString NameOf(const QString &Path) {
  return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString TSeamDouble::Resolve(const QString &Path) {
  // An exact spelling wins over a folded one. Only the last part of the path is folded, and a name
  // with no match is returned as given.
  if (!FoldCase || QFileInfo::exists(Path))
    return Path;
  const QString Name = NameOf(Path);
  for (const QString &N : DiskRenameSeam().List(FolderOf(Path)))
    if (N.compare(Name, Qt::CaseInsensitive) == 0)
      return FolderOf(Path) + QLatin1Char('/') + N;
  return Path;
}

TRenameSeam::TEntry TSeamDouble::Exists(const QString &Path) {
  return DiskRenameSeam().Exists(Resolve(Path));
}

bool TSeamDouble::SameFile(const QString &A, const QString &B) {
  return DiskRenameSeam().SameFile(Resolve(A), Resolve(B));
}

bool TSeamDouble::Rename(const QString &From, const QString &To) {
  // Every attempt counts, failed ones too, so the keys of Fail number the calls and not the
  // successes.
  const int Nth = ++Renames;
  // The hook runs before the collision check, so a file it creates at To is already seen there.
  if (BeforeRename)
    BeforeRename(Nth, From, To);
  if (const auto F = Fail.find(Nth); F != Fail.end()) {
    errno = F->second;
    return false;
  }
  // A change of case alone is refused as well: for a.jpg to A.jpg, Resolve finds a.jpg itself.
  if (FoldCase && DiskRenameSeam().Exists(Resolve(To)) != enNone) {
    errno = EEXIST;
    return false;
  }
  // To is passed unresolved so that the file gets the spelling asked for.
  if (!DiskRenameSeam().Rename(Resolve(From), To))
    return false;
  Done.emplace_back(From, To);
  return true;
}

QStringList TSeamDouble::List(const QString &Folder) {
  return DiskRenameSeam().List(Folder);
}

TInputNode *TRenameFixture::File(const QString &Rel, TInputNode *Parent, bool Listed) {
  const QString P = Path(Rel);
  QDir().mkpath(FolderOf(P));
  // The running number keeps contents unique even when the same Rel is made twice, as in "a.jpg#1"
  // and "a.jpg#2".
  const QByteArray Content = Rel.toUtf8() + "#" + QByteArray::number(++FFilesMade);
  EXPECT_TRUE(WriteFile(P, Content));
  FAll.push_back(Content);
  if (!Listed)
    return nullptr;
  TMyFileObject E;
  E.Path = P;
  E.Name = NameOf(P);
  E.Size = Content.size();
  TInputNode *N = (Parent ? Parent : &Root)->Add(E);
  FContent[N] = Content;
  return N;
}

void TRenameFixture::Delete(const QString &Path) {
  // The content identifies the record to drop, so it must be read before the file is removed.
  const auto It = std::find(FAll.begin(), FAll.end(), ReadFile(Path));
  if (It != FAll.end())
    FAll.erase(It);
  QFile::remove(Path);
}

TInputNode *TRenameFixture::Folder(const QString &Rel, TInputNode *Parent) {
  const QString P = Path(Rel);
  QDir().mkpath(P);
  TMyFileObject E;
  E.Path = P;
  E.Name = NameOf(P);
  E.IsFolder = true;
  return (Parent ? Parent : &Root)->Add(E);
}

std::vector<TRenameRow> TRenameFixture::Run(const TRenameChoices &Choices, TRenameSeam &Fs, bool Preview,
                                            std::function<bool()> Cancelled) {
  std::vector<TRenameRow> Rows;
  TRenameCallbacks C;
  C.AddResultRow = [&Rows](const TRenameRow &R) { Rows.push_back(R); };
  C.Cancelled = std::move(Cancelled);
  TRenameRun Run(Choices, C, Fs);
  Run.PreviewOnly = Preview;
  Run.ProcessInputList(Root);
  return Rows;
}

std::vector<TRenameRow> TRenameFixture::Run(const TRenameChoices &Choices, bool Preview) {
  return Run(Choices, DiskRenameSeam(), Preview);
}

QStringList TRenameFixture::Names() const {
  QStringList Result;
  QDirIterator It(Dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (It.hasNext())
    Result << It.next().mid(Dir.path().size() + 1);
  Result.sort();
  return Result;
}

void TRenameFixture::CheckInventory(const std::vector<TRenameRow> &Rows) const {
  // A multiset also notices a duplicated content, which a set would hide.
  std::multiset<QByteArray> Now;
  for (const QString &N : Names())
    Now.insert(ReadFile(Path(N)));
  EXPECT_EQ(Now, std::multiset<QByteArray>(FAll.begin(), FAll.end())) << "files lost, added or changed";
  for (const TRenameRow &R : Rows) {
    const auto It = FContent.find(R.Node);
    ASSERT_NE(It, FContent.end());
    if (std::find(FAll.begin(), FAll.end(), It->second) == FAll.end())
      continue; // deleted by "another process"
    const QString Where = R.Kind == rrkRenamed ? R.NewPath : R.Node->Entry.Path;
    EXPECT_EQ(ReadFile(Where), It->second) << Where.toStdString() << " for row " << R.OldPath.toStdString();
    if (R.Kind != rrkRenamed && R.Node->Entry.Path != R.OldPath) {
      EXPECT_EQ(R.NewPath, R.Node->Entry.Path) << "the row names the file's _N name";
    }
  }
}

QString Tail(const QString &Path, int Parts) {
  qsizetype At = Path.size();
  // Each round steps back one slash: "/t/a/b.jpg" with two parts gives "a/b.jpg". The test for At
  // > 0 matters, since lastIndexOf takes -1 as the last character and would start over from the
  // end.
  for (int I = 0; I < Parts && At > 0; ++I)
    At = Path.lastIndexOf(QLatin1Char('/'), At - 1);
  return Path.mid(At + 1);
}

} // namespace twtest
