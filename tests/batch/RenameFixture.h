#pragma once
// Rename-run fixtures: a temporary folder of files that each hold unique bytes, the input tree
// over them, the run with its rows collected, the inventory check, and a seam double over the
// real disk that can fold case and inject races and errors.

#include <functional>
#include <map>
#include <vector>

#include <QString>

#include "TestUtils.h"
#include "batch/BatchTypes.h"
#include "batch/RenameRun.h"
#include "platform/RenameSeam.h"

namespace twtest {

// The real disk with hooks. FoldCase makes every folder behave as a case-insensitive one: a
// name finds any spelling, a rename onto another spelling of an existing name fails with
// EEXIST. BeforeRename runs before the n-th rename (1-based) with its paths; Fail makes the
// n-th rename fail with an errno.
class TSeamDouble : public TRenameSeam {
public:
  bool FoldCase = false;
  std::function<void(int Nth, const QString &From, const QString &To)> BeforeRename;
  std::map<int, int> Fail;
  int Renames = 0;
  std::vector<std::pair<QString, QString>> Done;

  TEntry Exists(const QString &Path) override;
  bool SameFile(const QString &A, const QString &B) override;
  bool Rename(const QString &From, const QString &To) override;
  QStringList List(const QString &Folder) override;

private:
  QString Resolve(const QString &Path);
};

class TRenameFixture {
public:
  TempDir Dir;
  TInputNode Root;

  // A file (Rel under Dir, folders made) whose content is Rel; its entry under Parent (null:
  // the top level) unless Listed is false.
  TInputNode *File(const QString &Rel, TInputNode *Parent = nullptr, bool Listed = true);
  TInputNode *Folder(const QString &Rel, TInputNode *Parent = nullptr);
  // Deletes a file as another process would (the inventory forgets it).
  void Delete(const QString &Path);
  QString Path(const QString &Rel) const { return Dir.path() + QLatin1Char('/') + Rel; }

  std::vector<TRenameRow> Run(const TRenameChoices &Choices, TRenameSeam &Fs, bool Preview = false,
                              std::function<bool()> Cancelled = {});
  std::vector<TRenameRow> Run(const TRenameChoices &Choices, bool Preview = false);

  // The same number of files, the same contents, and every listed file that has a row under
  // the name its row gives (renamed: the new name; else where its entry now points).
  void CheckInventory(const std::vector<TRenameRow> &Rows) const;
  // Names (relative to Dir) of every file below Dir, sorted.
  QStringList Names() const;

private:
  std::map<const TInputNode *, QByteArray> FContent;
  std::vector<QByteArray> FAll;
  int FFilesMade = 0;
};

// "Folder/name" of a path relative to the fixture folder: the last two parts.
QString Tail(const QString &Path, int Parts = 1);

} // namespace twtest
