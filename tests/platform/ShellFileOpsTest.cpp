/*
 * Runs the delete, copy, move and rename operations on real files in temp folders, then checks
 * what is left on disk and which message boxes came up. TAnswers takes over the message hook for
 * one scope: it replays a list of answers and records each message, so a test can tell a silent
 * operation from one that asked. The delete tests look for their files in the trash below
 * XDG_DATA_HOME, so that variable must be set before they run. A test of the rename seam checks
 * how links are told apart from files and folders.
 */
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TestUtils.h"
#include "platform/Messager.h"
#include "platform/RenameSeam.h"
#include "platform/ShellFileOps.h"
#include "platform/base/DateTime.h"
#include "platform/base/OstrelUtils.h"

using twtest::ReadFile;
using twtest::TempDir;
using twtest::WriteFile;

namespace {

// Records every message box and answers from a script (mrCancel when it runs out).
class TAnswers {
public:
  // The hook captures this object, so it is valid only while the object lives. The destructor
  // clears the hook instead of restoring an earlier one, so two of these must not overlap: the end
  // of one would leave the other without its hook.
  explicit TAnswers(std::deque<int> Script = {}) : FScript(std::move(Script)) {
    TMessager::SetAnswerHook([this](const QString &Msg, TMsgDlgType Type, TMsgDlgButtons) {
      // Recorded before the script is looked at, so a message nobody expected still shows up in
      // the list.
      Asked << Msg;
      Types.push_back(Type);
      if (FScript.empty())
        return mrCancel;
      const int R = FScript.front();
      FScript.pop_front();
      return R;
    });
  }
  ~TAnswers() { TMessager::SetAnswerHook(nullptr); }
  QStringList Asked;
  // Runs parallel to Asked: the entry at an index is the kind of box that showed the text at the
  // same index.
  std::vector<TMsgDlgType> Types;

private:
  // Answers still to give; each message takes one from the front.
  std::deque<int> FScript;
};

// Reads the environment on each call, so it follows a change of XDG_DATA_HOME. The files folder
// holds the trashed items themselves.
QString TrashFiles() {
  return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Trash/files/";
}

} // namespace

TEST(ShellFileOps, DeleteFlagsByModeAndShift) {
  struct Case {
    int Mode;
    bool Shift;
    uint32_t Flags;
  };
  const uint32_t S = FOF_SILENT, U = FOF_ALLOWUNDO, N = FOF_NOCONFIRMATION;
  // Shift takes FOF_ALLOWUNDO away. In mode 1 it also takes FOF_NOCONFIRMATION away, so S | U | N
  // becomes plain S. Modes outside 0 to 3 count as 0: -1 and 4 give S | U, and 4 with Shift gives
  // S.
  const Case Cases[] = {
      {0, false, S | U},  {0, true, S},      {1, false, S | U | N},
      {1, true, S}, // Shift never turns "no confirmation" into a silent permanent delete
      {2, false, S},      {2, true, S},      {3, false, S | N},
      {3, true, S | N}, // the user chose permanent deletes without a question
      {-1, false, S | U}, {4, false, S | U}, {4, true, S},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Mode << (C.Shift ? " shift" : ""));
    EXPECT_EQ(DeleteFlagsForMode(C.Mode, C.Shift), C.Flags);
  }
}

TEST(ShellFileOps, DeleteFileByModeAgainstTrash) {
  enum TAsk { None, TrashQ, PermanentQ };
  struct Case {
    int Mode;
    bool Shift;
    int Answer;
    TAsk Ask;
    // Gone without Trashed means deleted for good; neither means that the file was kept.
    bool Trashed, Gone, Result;
  };
  // Rows that expect no question still script mrNo, and the file must go all the same, so the
  // result cannot come from an answer. The row with mode 9 expects the same as mode 0.
  const Case Cases[] = {
      {0, false, mrYes, TrashQ, true, true, true},      {0, false, mrNo, TrashQ, false, false, false},
      {1, false, mrNo, None, true, true, true},         {1, true, mrNo, PermanentQ, false, false, false},
      {1, true, mrYes, PermanentQ, false, true, true},  {0, true, mrYes, PermanentQ, false, true, true},
      {2, false, mrYes, PermanentQ, false, true, true}, {3, false, mrNo, None, false, true, true},
      {3, true, mrNo, None, false, true, true},
      {9, false, mrYes, TrashQ, true, true, true},
  };
  TempDir D;
  int N = 0;
  for (const Case &C : Cases) {
    // A new name for each case, so that a file trashed by an earlier row cannot pass for the one
    // this row expects in the trash.
    const QString Name = QStringLiteral("del %1.jpg").arg(++N);
    SCOPED_TRACE(Name.toStdString());
    const QString Path = D.file(Name);
    ASSERT_TRUE(WriteFile(Path, "jpeg"));
    TAnswers A({C.Answer});
    EXPECT_EQ(DeleteFileByMode(nullptr, Path, C.Mode, C.Shift), C.Result);
    EXPECT_EQ(!QFile::exists(Path), C.Gone);
    EXPECT_EQ(QFile::exists(TrashFiles() + Name), C.Trashed);
    if (C.Ask == None) {
      EXPECT_TRUE(A.Asked.isEmpty());
    } else {
      ASSERT_EQ(A.Asked.size(), 1);
      // The word "permanently" is what tells the two questions apart, so it must be in one and
      // missing from the other.
      EXPECT_EQ(A.Asked[0].contains("permanently"), C.Ask == PermanentQ) << A.Asked[0].toStdString();
      EXPECT_TRUE(A.Asked[0].contains(Name));
    }
  }
  // A file removed meanwhile counts as deleted, without a question.
  TAnswers A;
  EXPECT_TRUE(DeleteFileByMode(nullptr, D.file("gone.jpg"), 2, false));
  EXPECT_TRUE(A.Asked.isEmpty());
  // An empty path is refused, unlike the path of a missing file, which counts as deleted.
  EXPECT_FALSE(DeleteFileByMode(nullptr, "", 0, false));
}

TEST(ShellFileOps, ShellDeleteFilesAsksOnceForAll) {
  TempDir D;
  const QStringList Files{D.file("m1.png"), D.file("m2.png")};
  for (const QString &F : Files)
    ASSERT_TRUE(WriteFile(F, "x"));
  {
    TAnswers A({mrYes});
    // The empty list returns false without a question, so the single mrYes is still there for the
    // next call and the count below stays at one.
    EXPECT_FALSE(ShellDeleteFiles(nullptr, {}, false));
    EXPECT_TRUE(ShellDeleteFiles(nullptr, Files, false));
    ASSERT_EQ(A.Asked.size(), 1);
    EXPECT_TRUE(A.Asked[0].contains("these 2 items to the trash"));
  }
  EXPECT_TRUE(QFile::exists(TrashFiles() + "m1.png"));
  EXPECT_FALSE(QFile::exists(Files[1]));

  // The first file went to the trash above, so it is written again for the permanent delete.
  ASSERT_TRUE(WriteFile(Files[0], "x"));
  TAnswers A({mrNo});
  EXPECT_FALSE(ShellDeleteFiles(nullptr, {Files[0]}, true));
  EXPECT_TRUE(QFile::exists(Files[0]));
  // value(0) gives an empty string if nothing was asked, so the check fails instead of reading
  // past the end.
  EXPECT_TRUE(A.Asked.value(0).contains("permanently"));
}

TEST(ShellFileOps, CopyConflictsAskAndKeepTargetsWhole) {
  TempDir D;
  const QString Src = D.file("src/photo.jpg"), Dst = D.file("dst/photo.jpg");
  ASSERT_TRUE(WriteFile(Src, "new content"));
  ASSERT_TRUE(WriteFile(Dst, "old"));
  // An old time on the source makes the later comparison mean something: a copy that did not carry
  // the time over would bear the current one.
  SetFileDateTime(Src, EncodeDate(2020, 2, 2) + EncodeTime(10, 0, 0, 0));

  struct Case {
    int Answer;
    bool Result, Aborted;
    const char *Content;
  };
  // The order matters: mrYes replaces the target, so it comes last, and the rows before it still
  // find "old". Declining one file is no failure (true, not aborted), while cancelling ends the
  // operation with false and Aborted set.
  const Case Cases[] = {
      {mrNo, true, false, "old"}, {mrCancel, false, true, "old"}, {mrYes, true, false, "new content"}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Answer);
    TAnswers A({C.Answer});
    bool Aborted = false;
    EXPECT_EQ(ShellFileOperation(nullptr, {Src}, {D.file("dst")}, Aborted, FOF_SILENT, FO_COPY), C.Result);
    EXPECT_EQ(Aborted, C.Aborted);
    EXPECT_EQ(ReadFile(Dst), C.Content);
    EXPECT_EQ(A.Asked.size(), 1);
  }
  EXPECT_EQ(GetFileDosTime(Dst), GetFileDosTime(Src)); // the copy keeps the time
  EXPECT_EQ(QDir(D.file("dst")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"photo.jpg"}); // no temporary file left behind

  // Copies onto themselves and renames on collision never replace anything.
  TAnswers A;
  bool Aborted = false;
  EXPECT_TRUE(ShellFileOperation(nullptr, {Src}, {D.file("src")}, Aborted, FOF_SILENT, FO_COPY));
  EXPECT_EQ(ReadFile(D.file("src/photo (2).jpg")), "new content");
  // The same conflict as in the loop, but the flag picks a free name, so nothing is asked and the
  // existing photo.jpg is not replaced.
  EXPECT_TRUE(ShellFileOperation(nullptr, {Src}, {D.file("dst")}, Aborted, FOF_SILENT | FOF_RENAMEONCOLLISION,
                                 FO_COPY));
  EXPECT_EQ(ReadFile(D.file("dst/photo (2).jpg")), "new content");
  EXPECT_TRUE(A.Asked.isEmpty());
}

TEST(ShellFileOps, MoveMergesFoldersAndRefusesBadTargets) {
  TempDir D;
  ASSERT_TRUE(WriteFile(D.file("a/album/1.jpg"), "one"));
  ASSERT_TRUE(WriteFile(D.file("a/album/sub/2.jpg"), "two"));
  ASSERT_TRUE(WriteFile(D.file("b/album/3.jpg"), "three"));
  ASSERT_TRUE(WriteFile(D.file("b/album/1.jpg"), "keep"));
  {
    TAnswers A({mrNoToAll});
    EXPECT_TRUE(ShellCopyOrMoveFile(nullptr, true, D.file("a/album"), D.file("b")));
    // The one question is about 1.jpg, the only file both trees hold. Merging into the existing
    // b/album asks nothing of its own.
    EXPECT_EQ(A.Asked.size(), 1);
  }
  EXPECT_EQ(ReadFile(D.file("b/album/1.jpg")), "keep");
  EXPECT_EQ(ReadFile(D.file("b/album/sub/2.jpg")), "two");
  EXPECT_EQ(ReadFile(D.file("b/album/3.jpg")), "three");
  EXPECT_EQ(ReadFile(D.file("a/album/1.jpg")), "one"); // kept, so its folder stays
  // Its only file was moved, so the emptied subfolder is removed from the source.
  EXPECT_FALSE(QFileInfo::exists(D.file("a/album/sub")));

  TAnswers A;
  bool Aborted = false;
  // Three refusals follow: a folder copied into its own subfolder, a missing source, and a rename
  // to a name already taken. Each must return false and show one message.
  EXPECT_FALSE(ShellFileOperation(nullptr, {D.file("b")}, {D.file("b/album")}, Aborted, FOF_SILENT, FO_COPY));
  EXPECT_FALSE(
      ShellFileOperation(nullptr, {D.file("missing.jpg")}, {D.file("b")}, Aborted, FOF_SILENT, FO_MOVE));
  EXPECT_FALSE(QFileInfo::exists(D.file("b/missing.jpg")));
  EXPECT_FALSE(
      ShellFileOperation(nullptr, {D.file("b/album/3.jpg")}, {"1.jpg"}, Aborted, FOF_SILENT, FO_RENAME));
  EXPECT_EQ(ReadFile(D.file("b/album/1.jpg")), "keep");
  EXPECT_EQ(A.Asked.size(), 3);
  // Errors only: the rename to a taken name does not offer to replace the file.
  EXPECT_EQ(A.Types, std::vector<TMsgDlgType>(3, mtError));
  // The target of a rename is a bare name, taken within the folder of the source: 3.jpg becomes
  // b/album/4.jpg.
  EXPECT_TRUE(
      ShellFileOperation(nullptr, {D.file("b/album/3.jpg")}, {"4.jpg"}, Aborted, FOF_SILENT, FO_RENAME));
  EXPECT_EQ(ReadFile(D.file("b/album/4.jpg")), "three");
}

TEST(ShellFileOps, SeveralSourcesIntoNewFolder) {
  TempDir D;
  ASSERT_TRUE(WriteFile(D.file("x.jpg"), "x"));
  ASSERT_TRUE(WriteFile(D.file("y.jpg"), "y"));
  bool Aborted = false;
  {
    // The target folder does not exist, so the question is whether to create it. No aborts the
    // operation before anything is made.
    TAnswers A({mrNo});
    EXPECT_FALSE(ShellFileOperation(nullptr, {D.file("x.jpg"), D.file("y.jpg")}, {D.file("out")}, Aborted,
                                    FOF_SILENT, FO_COPY));
    EXPECT_TRUE(Aborted);
    EXPECT_FALSE(QFileInfo::exists(D.file("out")));
  }
  // With FOF_NOCONFIRMMKDIR the missing folder is created without that question.
  EXPECT_TRUE(ShellFileOperation(nullptr, {D.file("x.jpg"), D.file("y.jpg")}, {D.file("out")}, Aborted,
                                 FOF_SILENT | FOF_NOCONFIRMMKDIR, FO_MOVE));
  EXPECT_EQ(ReadFile(D.file("out/y.jpg")), "y");
  EXPECT_FALSE(QFileInfo::exists(D.file("x.jpg")));
  // With FOF_MULTIDESTFILES sources and targets pair up by position: out/x.jpg goes to p.jpg and
  // out/y.jpg to q.jpg, so q.jpg must hold "y".
  EXPECT_TRUE(ShellFileOperation(nullptr, {D.file("out/x.jpg"), D.file("out/y.jpg")},
                                 {D.file("p.jpg"), D.file("q.jpg")}, Aborted, FOF_SILENT | FOF_MULTIDESTFILES,
                                 FO_COPY));
  EXPECT_EQ(ReadFile(D.file("q.jpg")), "y");
}

TEST(ShellFileOps, UnavailableTrashAsksBeforeDeletingForGood) {
  TempDir D;
  const QString File = D.file("keep.jpg");
  ASSERT_TRUE(WriteFile(File, "x"));
  // No folder can be made below a regular file, not even by root, so the trash fails here whatever
  // user runs the test.
  ASSERT_TRUE(WriteFile(D.file("plain-file"), "not a folder"));
  const QByteArray Saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(D.file("plain-file/share"))); // no trash can live there
  {
    // Mode 1 normally trashes without asking. Only the failed trash brings up this question, and
    // No must keep the file.
    TAnswers A({mrNo});
    EXPECT_FALSE(DeleteFileByMode(nullptr, File, 1, false));
    EXPECT_TRUE(QFile::exists(File));
    ASSERT_EQ(A.Asked.size(), 1);
    EXPECT_TRUE(A.Asked[0].contains("cannot be moved to the trash")) << A.Asked[0].toStdString();
  }
  {
    TAnswers A({mrYes});
    EXPECT_TRUE(DeleteFileByMode(nullptr, File, 1, false));
    EXPECT_FALSE(QFile::exists(File));
  }
  qputenv("XDG_DATA_HOME", Saved);
  // Nothing is left where a failed trash may have put it.
  EXPECT_FALSE(QFileInfo::exists("files"));
  // A relative name, so this looks in the working directory of the test.
  EXPECT_FALSE(QFileInfo::exists("info"));
}

TEST(RenameSeam, DiskExistsFollowsLinksToWhatTheyName) {
  twtest::TempDir D;
  ASSERT_TRUE(twtest::WriteFile(D.file("file.jpg"), "x"));
  ASSERT_TRUE(QDir(D.path()).mkdir("folder"));
  ASSERT_TRUE(QFile::link(D.file("file.jpg"), D.file("to-file")));
  ASSERT_TRUE(QFile::link(D.file("folder"), D.file("to-folder")));
  // The target is never created. The name is taken all the same, so the link must give enOther and
  // not enNone, although QFileInfo::exists reports false for such a link.
  ASSERT_TRUE(QFile::link(D.file("gone.jpg"), D.file("dangling")));
  const struct {
    const char *Name;
    TRenameSeam::TEntry Expected;
  } Cases[] = {{"file.jpg", TRenameSeam::enFile},  {"folder", TRenameSeam::enOther},
               {"to-file", TRenameSeam::enFile},   {"to-folder", TRenameSeam::enOther},
               {"dangling", TRenameSeam::enOther}, {"missing.jpg", TRenameSeam::enNone}};
  for (const auto &C : Cases)
    EXPECT_EQ(DiskRenameSeam().Exists(D.file(C.Name)), C.Expected) << C.Name;
}

TEST(ShellFileOps, AFailedItemDoesNotStopTheOthers) {
  // A folder, then files, copied into that folder: the folder cannot go into itself, the
  // files after it still arrive, and one message names what was not copied and why.
  TempDir D;
  ASSERT_TRUE(WriteFile(D.file("zz_dir/in.jpg"), "in"));
  ASSERT_TRUE(WriteFile(D.file("a.jpg"), "a"));
  ASSERT_TRUE(WriteFile(D.file("b.jpg"), "b"));
  TAnswers A;
  bool Aborted = false;
  // The folder that fails stands between the two files: b.jpg shows that the work went on after
  // the failure, a.jpg that the earlier copy was not taken back.
  EXPECT_FALSE(ShellFileOperation(nullptr, {D.file("a.jpg"), D.file("zz_dir"), D.file("b.jpg")}, {D.file("zz_dir")},
                                  Aborted, FOF_SILENT, FO_COPY));
  // A failed item is not a cancel by the user, so the result is false while Aborted stays false.
  EXPECT_FALSE(Aborted);
  EXPECT_EQ(ReadFile(D.file("zz_dir/a.jpg")), "a");
  EXPECT_EQ(ReadFile(D.file("zz_dir/b.jpg")), "b");
  EXPECT_FALSE(QFileInfo::exists(D.file("zz_dir/zz_dir")));
  ASSERT_EQ(A.Asked.size(), 1);
  EXPECT_TRUE(A.Asked[0].contains("1 of the 3 items was not copied")) << A.Asked[0].toStdString();
  EXPECT_TRUE(A.Asked[0].contains("into itself")) << A.Asked[0].toStdString();
}
