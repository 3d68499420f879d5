#pragma once
// TRenameRun: the rename page's walk without widgets. It walks an input tree in tree order,
// builds each file's new name (template or search and replace), decides per file whether to
// rename, skip or fail, and reports one row per file. It reaches the disk only through a
// TRenameSeam and never replaces a file: a target held by a later entry of the same level is
// first moved aside to "name_N.ext" (template mode); a case-only change goes through a
// temporary name. The preview form builds the same names and touches nothing. GUI thread (or
// any one thread); the tree is not changed except for the Path of a file moved aside.

#include <functional>
#include <unordered_map>

#include <QHash>
#include <QString>

#include "batch/BatchTypes.h"

class TRenameSeam;

// The rename page's choices at the press of Rename.
struct TRenameChoices {
  bool UseTemplate = true;          // ChkFileTemplate (else ChkReplace)
  QString Template = "Image#####";  // NameEdit
  int StartFromNO = 1;              // StartFromNO
  int CaseNo = 0;                   // CaseList: 0 keep, 1 lower, 2 upper
  bool ContinueSN = false;          // ContinueSN
  QString Search[3], Replace[3];    // SF1..SF3, RW1..RW3
  bool SearchCase = false;          // ChkSearchCase
};

// Row kinds; preview rows have none but a name the run would refuse (rrkFailed with its reason).
enum TRenameRowKind { rrkPreview = 0, rrkRenamed = 1, rrkFailed = 2, rrkSkipped = 3 };

struct TRenameRow {
  int Kind = rrkPreview;
  QString OldPath;  // the folder of the file's path and the name it had when listed
  QString Info;     // empty in preview unless the name is refused
  QString NewPath;  // a file moved aside that kept its "_N" name shows that name
  const TInputNode *Node = nullptr;
};

// The page's result texts.
struct TRenameTexts {
  QString S14 = QStringLiteral("OK");
  QString S15 = QStringLiteral("Failed");
  QString S16 = QStringLiteral("No Change");
  QString S17 = QStringLiteral("Exist, Skip");
  // Reasons after S15 in a row.
  QString BadName = QStringLiteral("\"%1%\" is not a valid file name");
  QString Taken = QStringLiteral("\"%1%\" already exists");
};

struct TRenameCallbacks {
  std::function<void(const TRenameRow &Row)> AddResultRow;
  // Checked before every entry; true stops the walk.
  std::function<bool()> Cancelled;
  // Called before every entry (the page lets pending events through here).
  std::function<void()> ProcessMessages;
};

class TRenameRun {
public:
  TRenameRun(const TRenameChoices &Choices, TRenameCallbacks Callbacks, TRenameSeam &Fs, TRenameTexts Texts = {});

  bool PreviewOnly = false;
  int Counter = 0;

  // The new file name (no folder) by the template; Counter advances first. "*" takes
  // NameSource's name when given (a file moved aside keeps its first name), else Path's.
  QString BuildTemplateName(const QString &Path, const QString &Template, const QString &NameSource = {});
  // The new file name by the three search-and-replace pairs; the extension stays.
  QString BuildSearchReplaceName(const QString &Path) const;
  // A name the run may give: no "/" or NUL, and the part before the extension's dot neither
  // empty nor "." nor "..".
  static bool IsValidName(const QString &Name);

  void ProcessInputList(TInputNode &Root);
  void ProcessFolderEntry(TInputNode &Folder);
  void ProcessEntry(TInputNode &Entry, const QString &OldPath, const QString &ShownOldPath, const QString &NewPath);
  // Moves the file of the first later file entry of Entry's level whose Path is Target to
  // "name_N.ext"; true when that worked (the entry's Path follows).
  bool ShiftBlockingEntry(TInputNode &Entry, const QString &Target);
  void RenameAndLog(const TInputNode &Entry, const QString &OldPath, const QString &ShownOldPath,
                    const QString &NewPath, bool CaseChange = false);

private:
  // The level being walked: its parent, the entry's index, and where its file entries are
  // (Path -> index) so that a later entry holding a target is found without a scan.
  struct TLevel {
    const TInputNode *Parent = nullptr;
    int Row = 0;
    QMultiHash<QString, int> Files;
  };

  bool IsCancelled() const;
  void WalkChildren(TInputNode &Parent);
  // The index of the first file entry after Entry on its level whose Path is Target, or -1.
  int LaterEntryAt(const TInputNode &Entry, const QString &Target) const;
  // S15 with the reason after it.
  QString Failed(const QString &Why) const;
  void Log(const TInputNode &Entry, bool Ok, const QString &ShownOldPath, const QString &NewPath);
  void AddRow(const TInputNode &Entry, int Kind, const QString &ShownOldPath, const QString &Info,
              const QString &NewPath);

  TRenameChoices FChoices;
  TRenameCallbacks FCallbacks;
  TRenameSeam &FFs;
  TRenameTexts FTexts;
  // Entries moved aside, with the path they had when the run began.
  std::unordered_map<const TInputNode *, QString> FFirstPath;
  TLevel *FLevel = nullptr;
};
