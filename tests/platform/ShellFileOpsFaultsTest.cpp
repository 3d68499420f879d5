// Nothing is lost when a copy or move fails part-way: faults injected into the system calls of
// the file operations on temp trees.
#include <cerrno>
#include <map>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "TestUtils.h"
#include "platform/FileOpFaults.h"
#include "platform/Messager.h"
#include "platform/ShellFileOps.h"

using twtest::ReadFile;
using twtest::TempDir;
using twtest::WriteFile;

namespace {

using TTree = std::map<QString, QByteArray>; // relative path -> bytes ("/" for a folder)

TTree Snapshot(const QString &Root) {
  TTree T;
  QDirIterator It(Root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString P = It.next();
    const QString Rel = QDir(Root).relativeFilePath(P);
    T[Rel] = It.fileInfo().isDir() ? QByteArray("/") : ReadFile(P);
  }
  return T;
}

// The hook installed for one scope; every question answered Yes.
class TFaultScope {
public:
  TFileOpFaults Faults;
  QStringList Errors;
  TFaultScope() {
    SetFileOpFaults(&Faults);
    TMessager::SetAnswerHook([this](const QString &Msg, TMsgDlgType Type, TMsgDlgButtons) {
      if (Type == mtError)
        Errors << Msg;
      return mrYes;
    });
  }
  ~TFaultScope() {
    SetFileOpFaults(nullptr);
    TMessager::SetAnswerHook(nullptr);
  }
};

enum TOp { CopyFile, CopyFolder, MoveWithin, MoveAcross, ReplaceYes };
enum TFault { TargetFull, TargetReadOnly, SourceVanished, RenameFails };

struct TCase {
  TOp Op;
  TFault Fault;
  bool Result;
};

// src/ and dst/ for an operation; the item is src/a.jpg or src/album.
void MakeTrees(const TempDir &D, TOp Op) {
  ASSERT_TRUE(QDir().mkpath(D.file("dst")));
  if (Op == CopyFile || Op == ReplaceYes) {
    ASSERT_TRUE(WriteFile(D.file("src/a.jpg"), "new bytes"));
    if (Op == ReplaceYes) {
      ASSERT_TRUE(WriteFile(D.file("dst/a.jpg"), "old"));
    }
    return;
  }
  ASSERT_TRUE(WriteFile(D.file("src/album/1.jpg"), "one"));
  ASSERT_TRUE(WriteFile(D.file("src/album/2.jpg"), "two"));
  ASSERT_TRUE(WriteFile(D.file("src/album/sub/3.jpg"), "three"));
  if (Op == MoveWithin) { // a merge: the target folder and a file of its own are there already
    ASSERT_TRUE(WriteFile(D.file("dst/album/keep.jpg"), "kept"));
  }
}

} // namespace

TEST(ShellFileOpsFaults, NothingLost) {
  const bool T = true, F = false;
  const TCase Cases[] = {
      {CopyFile, TargetFull, F},       {CopyFile, TargetReadOnly, F},   {CopyFile, SourceVanished, F},
      {CopyFile, RenameFails, F},      {CopyFolder, TargetFull, F},     {CopyFolder, TargetReadOnly, F},
      {CopyFolder, SourceVanished, F}, {CopyFolder, RenameFails, F},    {MoveWithin, TargetFull, T},
      {MoveWithin, TargetReadOnly, T}, {MoveWithin, SourceVanished, F}, {MoveWithin, RenameFails, F},
      {MoveAcross, TargetFull, F},     {MoveAcross, TargetReadOnly, F}, {MoveAcross, SourceVanished, F},
      {MoveAcross, RenameFails, F},    {ReplaceYes, TargetFull, F},     {ReplaceYes, TargetReadOnly, F},
      {ReplaceYes, SourceVanished, F}, {ReplaceYes, RenameFails, F},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << "op " << C.Op << " fault " << C.Fault);
    TempDir D;
    MakeTrees(D, C.Op);
    const bool Folder = C.Op != CopyFile && C.Op != ReplaceYes;
    const bool Move = C.Op == MoveWithin || C.Op == MoveAcross;
    const QString Item = D.file(Folder ? "src/album" : "src/a.jpg");
    const QString Victim = D.file(Folder ? "src/album/2.jpg" : "src/a.jpg");
    const TTree Src0 = Snapshot(D.file("src")), Dst0 = Snapshot(D.file("dst"));

    TFaultScope S;
    int Renames = 0; // renames before the one that fails
    if (C.Op == MoveAcross) {
      S.Faults.Fail(TFileOpFaults::Rename, 1, EXDEV);
      Renames = 1;
    }
    switch (C.Fault) {
    case TargetFull: S.Faults.Fail(TFileOpFaults::Write, Folder ? 2 : 1, ENOSPC); break;
    // Root ignores permissions: the third creation (a second file's temporary) is refused.
    case TargetReadOnly: S.Faults.Fail(TFileOpFaults::Create, Folder ? 3 : 1, EACCES); break;
    case SourceVanished:
      S.Faults.BeforeOpen = [&](const QString &P) {
        if (P == Victim)
          QFile::remove(P);
      };
      break;
    case RenameFails: S.Faults.Fail(TFileOpFaults::Rename, Renames + (Folder ? 2 : 1), EIO); break;
    }
    bool Aborted = true;
    EXPECT_EQ(ShellFileOperation(nullptr, {Item}, {D.file("dst")}, Aborted, FOF_SILENT, Move ? FO_MOVE : FO_COPY),
              C.Result);
    EXPECT_FALSE(Aborted);
    EXPECT_EQ(S.Errors.size(), C.Result ? 0 : 1) << S.Errors.join("; ").toStdString();

    TTree SrcNow = Snapshot(D.file("src")), DstNow = Snapshot(D.file("dst"));
    if (!C.Result) {
      TTree Expected = Src0;
      if (C.Fault == SourceVanished)
        Expected.erase(QDir(D.file("src")).relativeFilePath(Victim));
      EXPECT_EQ(SrcNow, Expected);
      EXPECT_EQ(DstNow, Dst0); // no temporary, no partial tree, the old file whole
    } else {
      TTree Expected = Dst0;
      for (const auto &[Rel, Bytes] : Src0)
        Expected[Rel] = Bytes;
      EXPECT_EQ(DstNow, Expected);
      EXPECT_EQ(SrcNow, Move ? TTree() : Src0);
    }
  }
}

TEST(ShellFileOpsFaults, MoveAcrossRemovesExactlyWhatItCopied) {
  TempDir D;
  MakeTrees(D, MoveAcross);
  const TTree Src0 = Snapshot(D.file("src"));
  {
    // A file arriving in the source while it is copied stays there, with its folder.
    TFaultScope S;
    S.Faults.Fail(TFileOpFaults::Rename, 1, EXDEV);
    S.Faults.BeforeOpen = [&](const QString &P) {
      if (P.endsWith("2.jpg"))
        WriteFile(D.file("src/album/late.jpg"), "late");
    };
    bool Aborted = false;
    EXPECT_TRUE(ShellFileOperation(nullptr, {D.file("src/album")}, {D.file("dst")}, Aborted, FOF_SILENT, FO_MOVE));
    EXPECT_TRUE(S.Errors.isEmpty());
  }
  EXPECT_EQ(Snapshot(D.file("src")), (TTree{{"album", "/"}, {"album/late.jpg", "late"}}));
  TTree Expected;
  for (const auto &[Rel, Bytes] : Src0)
    Expected[Rel] = Bytes;
  EXPECT_EQ(Snapshot(D.file("dst")), Expected);
}

TEST(ShellFileOpsFaults, MoveAcrossKeepsAChangedOrUndeletableSource) {
  {
    // A source changed after it was copied: the item is taken back, the changed file kept.
    TempDir D;
    MakeTrees(D, MoveAcross);
    TFaultScope S;
    S.Faults.Fail(TFileOpFaults::Rename, 1, EXDEV);
    S.Faults.BeforeOpen = [&](const QString &P) {
      if (P.endsWith("2.jpg"))
        WriteFile(D.file("src/album/1.jpg"), "one, edited");
    };
    bool Aborted = false;
    EXPECT_FALSE(ShellFileOperation(nullptr, {D.file("src/album")}, {D.file("dst")}, Aborted, FOF_SILENT, FO_MOVE));
    EXPECT_EQ(ReadFile(D.file("src/album/1.jpg")), "one, edited");
    EXPECT_EQ(ReadFile(D.file("src/album/sub/3.jpg")), "three");
    EXPECT_TRUE(Snapshot(D.file("dst")).empty());
    EXPECT_EQ(S.Errors.size(), 1);
  }
  {
    // A source that cannot be removed stays; its copy is whole.
    TempDir D;
    MakeTrees(D, MoveAcross);
    TFaultScope S;
    S.Faults.Fail(TFileOpFaults::Rename, 1, EXDEV);
    S.Faults.Fail(TFileOpFaults::Remove, 1, EIO);
    bool Aborted = false;
    EXPECT_FALSE(ShellFileOperation(nullptr, {D.file("src/album")}, {D.file("dst")}, Aborted, FOF_SILENT, FO_MOVE));
    EXPECT_EQ(Snapshot(D.file("dst")).size(), 5u);
    EXPECT_EQ(ReadFile(D.file("dst/album/sub/3.jpg")), "three");
    const TTree Left = Snapshot(D.file("src"));
    EXPECT_EQ(Left.size(), 3u); // album, sub and the file removed last (3.jpg comes first, newest first)
    EXPECT_FALSE(S.Errors.isEmpty());
  }
}

TEST(ShellFileOpsFaults, EarlierItemsStayAndSyncFailuresKeepTheOldFile) {
  TempDir D;
  ASSERT_TRUE(WriteFile(D.file("x.jpg"), "x"));
  ASSERT_TRUE(WriteFile(D.file("y.jpg"), "y"));
  ASSERT_TRUE(WriteFile(D.file("out/y.jpg"), "old y"));
  TFaultScope S;
  S.Faults.Fail(TFileOpFaults::Fsync, 1, EIO); // the replacing copy of y.jpg
  bool Aborted = false;
  EXPECT_FALSE(ShellFileOperation(nullptr, {D.file("x.jpg"), D.file("y.jpg")}, {D.file("out")}, Aborted,
                                  FOF_SILENT, FO_COPY));
  EXPECT_EQ(Snapshot(D.file("out")), (TTree{{"x.jpg", "x"}, {"y.jpg", "old y"}}));
  EXPECT_EQ(S.Errors.size(), 1);
}
