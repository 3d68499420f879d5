// The rename run on real temporary folders (and the seam double for races and case folding):
// numbering, skips, files moved aside, case changes, failures, cancel, and preview = run. Every
// run case ends with the inventory check.

#include <cerrno>

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "RenameFixture.h"
#include "platform/base/OstrelUtils.h"

using namespace twtest;

namespace {

// Runs TRenameRun over small trees of real files and compares its rows and the names left on disk
// with what is expected. Template and Replace build the two kinds of choices, TRenameFixture makes
// and lists the files, and Summary turns the rows into text whose first digit is the kind: 0
// planned, 1 renamed, 2 failed, 3 skipped. Entries are handled in list order, so the order of the
// File calls decides the numbers and who blocks whom. TSeamDouble counts rename calls from 1,
// moves aside included, and can fail or prepare the Nth.
TRenameChoices Template(const QString &T, int Start = 1, bool Continue = false, int CaseNo = 0) {
  TRenameChoices C;
  C.Template = T;
  C.StartFromNO = Start;
  C.ContinueSN = Continue;
  C.CaseNo = CaseNo;
  return C;
}

// Fills the first of the search pairs and leaves the others blank. UseTemplate has to be switched
// off here, while Template() relies on its default.
TRenameChoices Replace(const QString &Search, const QString &With) {
  TRenameChoices C;
  C.UseTemplate = false;
  C.Search[0] = Search;
  C.Replace[0] = With;
  return C;
}

// "kind old -> new" per row, old and new as their last Parts path parts.
QStringList Summary(const std::vector<TRenameRow> &Rows, int Parts = 1) {
  QStringList S;
  // Tail cuts the paths down because the temporary folder's name differs from run to run.
  for (const TRenameRow &R : Rows)
    S << QStringLiteral("%1 %2 -> %3").arg(R.Kind).arg(Tail(R.OldPath, Parts), Tail(R.NewPath, Parts));
  return S;
}

} // namespace

TEST(RenameRun, NumberingAcrossFolders) {
  for (const bool Continue : {false, true}) {
    TRenameFixture F;
    for (const char *Folder : {"A", "B"}) {
      TInputNode *Node = F.Folder(Folder);
      for (const char *Name : {"x.jpg", "y.jpg", "z.jpg"})
        F.File(QStringLiteral("%1/%2").arg(Folder, Name), Node);
    }
    F.File("top.jpg"); // after a folder: restarts unless continuous
    // Seven files in list order: A, then B, then the top level. Restarting gives N1 to N3 in both
    // folders and N1 for top.jpg; continuing counts through to N7.
    const auto Rows = F.Run(Template("N#", 1, Continue));
    const QStringList Expected =
        Continue ? QStringList{"1 A/x.jpg -> A/N1.jpg", "1 A/y.jpg -> A/N2.jpg", "1 A/z.jpg -> A/N3.jpg",
                               "1 B/x.jpg -> B/N4.jpg", "1 B/y.jpg -> B/N5.jpg", "1 B/z.jpg -> B/N6.jpg",
                               "1 top.jpg -> N7.jpg"}
                 : QStringList{"1 A/x.jpg -> A/N1.jpg", "1 A/y.jpg -> A/N2.jpg", "1 A/z.jpg -> A/N3.jpg",
                               "1 B/x.jpg -> B/N1.jpg", "1 B/y.jpg -> B/N2.jpg", "1 B/z.jpg -> B/N3.jpg",
                               "1 top.jpg -> N1.jpg"};
    // With two path parts, top.jpg comes out with the temporary folder's name in front, which is
    // removed here so that the expected text can be fixed.
    EXPECT_EQ(Summary(Rows, 2).replaceInStrings(F.Dir.path().section('/', -1) + "/", ""), Expected) << Continue;
    F.CheckInventory(Rows);
  }
}

TEST(RenameRun, RestartMeetsAnEarlierNewNameAndSkips) {
  TRenameFixture F;
  F.File("a.jpg");
  TInputNode *Sub = F.Folder("S");
  // This N1.jpg lies in folder S, so it does not collide with the one that a.jpg becomes at the
  // top level.
  F.File("S/b.jpg", Sub);
  F.File("c.jpg"); // numbers from 1 again: N1.jpg is a's new name
  const auto Rows = F.Run(Template("N#"));
  // The holder of N1.jpg has had its turn and is not moved aside for c.jpg, so c.jpg is skipped
  // and keeps its name.
  EXPECT_EQ(Summary(Rows), (QStringList{"1 a.jpg -> N1.jpg", "1 b.jpg -> N1.jpg", "3 c.jpg -> N1.jpg"}));
  EXPECT_EQ(Rows[2].Info, "Exist, Skip");
  F.CheckInventory(Rows);
}

TEST(RenameRun, NoChangeAndBlockedTargets) {
  struct TCase {
    const char *What;
    TRenameChoices Choices;
    // Makes the files of one case; the order of its calls is the order in the input list.
    std::function<void(TRenameFixture &)> Make;
    QStringList Expected;
  } Cases[] = {
      {"own name", Template("*"), [](TRenameFixture &F) { F.File("a.jpg"); }, {"3 a.jpg -> a.jpg"}},
      {"search found nowhere", Replace("zz", "y"),
       [](TRenameFixture &F) {
         F.File("a.jpg");
         // Neither name contains "zz", so the new name equals the old one, and such a file is
         // skipped, not renamed to itself.
         F.File("b.jpg");
       },
       {"3 a.jpg -> a.jpg", "3 b.jpg -> b.jpg"}},
      {"target outside the list", Template("b"),
       [](TRenameFixture &F) {
         F.File("a.jpg");
         // False leaves the file out of the input list. The run may not move a file the user did
         // not list, so it blocks.
         F.File("b.jpg", nullptr, false);
       },
       {"3 a.jpg -> b.jpg"}},
      {"target on another level", Template("b"),
       [](TRenameFixture &F) {
         TInputNode *Folder = F.Folder("D");
         F.File("D/a.jpg", Folder);
         // The file lies in D on disk but is listed at the top level. Only a later entry of the
         // same level gives way, so D/a.jpg is skipped.
         F.File("D/b.jpg"); // the top level, later
       },
       {"3 a.jpg -> b.jpg", "3 b.jpg -> b.jpg"}},
      {"search and replace: later entry still blocks", Replace("a", "b"),
       [](TRenameFixture &F) {
         F.File("a.jpg");
         // With a template this later b.jpg would be moved aside. Search and replace moves
         // nothing, so a.jpg fails, and b.jpg, which has no "a", is unchanged.
         F.File("b.jpg");
       },
       {"2 a.jpg -> b.jpg", "3 b.jpg -> b.jpg"}},
      {"folder at the target", Template("d"),
       [](TRenameFixture &F) {
         F.File("a.jpg");
         // A folder that has the very name of the target, extension included, blocks it as a file
         // would.
         QDir().mkpath(F.Path("d.jpg"));
       },
       {"3 a.jpg -> d.jpg"}},
  };
  for (TCase &T : Cases) {
    TRenameFixture F;
    T.Make(F);
    const auto Rows = F.Run(T.Choices);
    EXPECT_EQ(Summary(Rows), T.Expected) << T.What;
    F.CheckInventory(Rows);
  }
}

TEST(RenameRun, BlockingFilesMoveAside) {
  struct TCase {
    const char *What;
    QStringList Files; // listed in this order at the top level
    TRenameChoices Choices;
    // Expected holds the rows, After the names on disk. A moved file's row shows its first name as
    // the old one, not the name it had while aside.
    QStringList Expected, After;
    QStringList Unlisted = {};
  } Cases[] = {
      {"later target", {"x.jpg", "1.jpg"}, Template("#"), {"1 x.jpg -> 1.jpg", "1 1.jpg -> 2.jpg"}, {"1.jpg", "2.jpg"}},
      {"aside name taken",
       {"x.jpg", "1.jpg"},
       Template("#"),
       {"1 x.jpg -> 1.jpg", "1 1.jpg -> 2.jpg"},
       {"1.jpg", "1_2.jpg", "2.jpg"},
       {"1_2.jpg"}},
      {"swap", {"2.jpg", "1.jpg"}, Template("#"), {"1 2.jpg -> 1.jpg", "1 1.jpg -> 2.jpg"}, {"1.jpg", "2.jpg"}},
      {"chain",
       {"1.jpg", "2.jpg", "3.jpg"},
       Template("#", 2),
       {"1 1.jpg -> 2.jpg", "1 2.jpg -> 3.jpg", "1 3.jpg -> 4.jpg"},
       {"2.jpg", "3.jpg", "4.jpg"}},
      {"earlier, already renamed", {"6.jpg", "z.jpg"}, Template("#", 5), {"1 6.jpg -> 5.jpg", "1 z.jpg -> 6.jpg"},
       {"5.jpg", "6.jpg"}},
      // The moved file's "*" is its first name, as the preview showed it.
      {"star keeps the first name", {"a.jpg", "a1.jpg"}, Template("*#"), {"1 a.jpg -> a1.jpg", "1 a1.jpg -> a12.jpg"},
       {"a1.jpg", "a12.jpg"}},
      // Moved aside, then its own name is blocked by a file outside the list: it stays "_2".
      {"moved file then skipped", {"a.jpg", "b.jpg"}, Template("b"), {"1 a.jpg -> b.jpg", "3 b.jpg -> b_2.jpg"},
       {"b.jpg", "b_2.jpg"}},
  };
  for (const TCase &T : Cases) {
    TRenameFixture F;
    for (const QString &Name : T.Files)
      F.File(Name);
    for (const QString &Name : T.Unlisted)
      F.File(Name, nullptr, false);
    // In the chain case the numbers start at 2: 1.jpg wants 2.jpg, so that later entry steps aside
    // as 2_2.jpg, then takes 3.jpg from the next one in the same way, and the last becomes 4.jpg.
    const auto Rows = F.Run(T.Choices);
    EXPECT_EQ(Summary(Rows), T.Expected) << T.What;
    EXPECT_EQ(F.Names(), T.After) << T.What;
    F.CheckInventory(Rows);
  }
}

TEST(RenameRun, AMovedFileNoLongerHoldsItsOldName) {
  // x takes 1.jpg and moves the later 1.jpg aside; y (numbering restarted after the folder)
  // meets x's file at 1.jpg, which no later entry owns any more: skipped, nothing moved.
  TRenameFixture F;
  F.File("x.jpg");
  // An empty folder is enough to make the numbers start again at 1 for y.jpg.
  F.Folder("S");
  F.File("y.jpg");
  F.File("1.jpg");
  const auto Rows = F.Run(Template("#"));
  // The skipped y.jpg still uses up number 1, so the file moved aside gets 2.
  EXPECT_EQ(Summary(Rows), (QStringList{"1 x.jpg -> 1.jpg", "3 y.jpg -> 1.jpg", "1 1.jpg -> 2.jpg"}));
  EXPECT_EQ(F.Names(), (QStringList{"1.jpg", "2.jpg", "y.jpg"}));
  F.CheckInventory(Rows);
}

TEST(RenameRun, MovedAsideFileKeepsItsNameWhenItsRenameFails) {
  TRenameFixture F;
  F.File("x.jpg");
  F.File("1.jpg");
  TSeamDouble Fs;
  Fs.Fail[3] = EACCES; // 1 moves 1.jpg aside, 2 renames x.jpg, 3 would rename 1_2.jpg
  const auto Rows = F.Run(Template("#"), Fs);
  // The failed row gives as new name the place where the file really is. It cannot go back to
  // 1.jpg, which x.jpg has taken.
  EXPECT_EQ(Summary(Rows), (QStringList{"1 x.jpg -> 1.jpg", "2 1.jpg -> 1_2.jpg"}));
  EXPECT_EQ(F.Names(), (QStringList{"1.jpg", "1_2.jpg"}));
  F.CheckInventory(Rows);
}

TEST(RenameRun, AnAsideNameRefusedButFreeIsARaceAndTheNextIsTried) {
  for (const int Refusals : {1, 8}) {
    TRenameFixture F;
    F.File("x.jpg");
    F.File("1.jpg");
    TSeamDouble Fs;
    // The double reports the name as taken although nothing is there, as if another program had
    // made and removed a file in between. One refusal sends 1.jpg from 1_2.jpg on to 1_3.jpg.
    for (int N = 1; N <= Refusals; ++N)
      Fs.Fail[N] = EEXIST;
    const auto Rows = F.Run(Template("#"), Fs);
    if (Refusals < 8) { // moved to 1_3.jpg
      EXPECT_EQ(Summary(Rows), (QStringList{"1 x.jpg -> 1.jpg", "1 1.jpg -> 2.jpg"}));
      EXPECT_EQ(F.Names(), (QStringList{"1.jpg", "2.jpg"}));
    } else { // too many races: nothing moves
      // The eight refusals are used up while trying to make room for x.jpg, so the later rename of
      // 1.jpg itself goes through.
      EXPECT_EQ(Summary(Rows), (QStringList{"3 x.jpg -> 1.jpg", "1 1.jpg -> 2.jpg"}));
      EXPECT_EQ(F.Names(), (QStringList{"2.jpg", "x.jpg"}));
    }
    F.CheckInventory(Rows);
  }
}

TEST(RenameRun, CaseChanges) {
  {
    TRenameFixture F;
    F.File("img.JPG");
    // Case choice 1 gives lower case here. The base is "img" already, so just the extension
    // changes.
    const auto Rows = F.Run(Template("*", 1, false, 1));
    EXPECT_EQ(Summary(Rows), QStringList{"1 img.JPG -> img.jpg"});
    F.CheckInventory(Rows);
  }
  {
    // On a case-sensitive folder the other spelling is another file: it blocks and stays.
    TRenameFixture F;
    F.File("img.JPG");
    F.File("img.jpg", nullptr, false);
    const auto Rows = F.Run(Template("*", 1, false, 1));
    EXPECT_EQ(Summary(Rows), QStringList{"3 img.JPG -> img.jpg"});
    EXPECT_EQ(F.Names(), (QStringList{"img.JPG", "img.jpg"}));
    F.CheckInventory(Rows);
  }
  {
    // A folder that folds case: through a temporary name.
    TRenameFixture F;
    F.File("img.JPG");
    TSeamDouble Fs;
    Fs.FoldCase = true;
    const auto Rows = F.Run(Template("*", 1, false, 1), Fs);
    EXPECT_EQ(Summary(Rows), QStringList{"1 img.JPG -> img.jpg"});
    // Two calls: from img.JPG to the temporary name, and from there to img.jpg. On such a folder
    // the new spelling already finds the file itself, which must not count as a blocker.
    ASSERT_EQ(Fs.Done.size(), 2u);
    EXPECT_TRUE(Tail(Fs.Done[0].second).startsWith(".tw-rename-"));
    EXPECT_EQ(F.Names(), QStringList{"img.jpg"});
    F.CheckInventory(Rows);
  }
  {
    // Its second step fails: back under the old name.
    TRenameFixture F;
    F.File("img.JPG");
    TSeamDouble Fs;
    Fs.FoldCase = true;
    // Only the second call fails, so the rename back to img.JPG still works and no temporary name
    // is left behind.
    Fs.Fail[2] = EIO;
    const auto Rows = F.Run(Template("*", 1, false, 1), Fs);
    EXPECT_EQ(Summary(Rows), QStringList{"2 img.JPG -> img.jpg"});
    EXPECT_EQ(F.Names(), QStringList{"img.JPG"});
    F.CheckInventory(Rows);
  }
}

TEST(RenameRun, CaseChangeOnACasefoldFolder) {
  TRenameFixture F;
  const QString Folder = F.Path("fold");
  QDir().mkpath(Folder);
  QProcess Chattr;
  // The attribute can be set on an empty folder only, so this comes before the image is made.
  Chattr.start("chattr", {"+F", Folder});
  // Covers a chattr that cannot be started, hangs or is refused by the file system; the test is
  // then skipped, not failed.
  if (!Chattr.waitForFinished(10000) || Chattr.exitStatus() != QProcess::NormalExit || Chattr.exitCode() != 0)
    GTEST_SKIP() << "no case-folding folder here";
  TInputNode *Node = F.Folder("fold");
  F.File("fold/img.JPG", Node);
  const auto Rows = F.Run(Template("*", 1, false, 1));
  EXPECT_EQ(Summary(Rows), QStringList{"1 img.JPG -> img.jpg"});
  EXPECT_EQ(F.Names(), QStringList{"fold/img.jpg"});
  F.CheckInventory(Rows);
}

TEST(RenameRun, FailuresTouchNothing) {
  struct TCase {
    const char *What;
    TRenameChoices Choices;
    // May be empty, for names that fail without any help from the double.
    std::function<void(TRenameFixture &, TSeamDouble &)> Set;
    // Empty means that whatever rows come must be failures; used where the name is too awkward to
    // write out. In the first case a.jpg has no row but still uses number 1, so b.jpg becomes
    // n2.jpg.
    QStringList Expected;
  } Cases[] = {
      {"deleted after listing: no row",
       Template("n#"),
       [](TRenameFixture &F, TSeamDouble &) { F.Delete(F.Path("a.jpg")); },
       {"1 b.jpg -> n2.jpg"}},
      {"deleted between check and rename",
       Template("n#"),
       [](TRenameFixture &F, TSeamDouble &Fs) {
         // Deletes the source after the run has seen it, so the rename itself has to notice, and
         // the entry gets a failed row instead of none.
         Fs.BeforeRename = [&F](int Nth, const QString &From, const QString &) {
           if (Nth == 1)
             F.Delete(From);
         };
       },
       {"2 a.jpg -> n1.jpg", "1 b.jpg -> n2.jpg"}},
      // The rename itself is the look at the target: one made just before it is a held target.
      {"target created just before the rename",
       Template("n#"),
       [](TRenameFixture &F, TSeamDouble &Fs) {
         Fs.BeforeRename = [&F](int Nth, const QString &, const QString &To) {
           // To is a full path, so the folder and its slash are cut off to get the name File
           // expects.
           if (Nth == 1)
             F.File(To.mid(F.Dir.path().size() + 1), nullptr, false);
         };
       },
       {"3 a.jpg -> n1.jpg", "1 b.jpg -> n2.jpg"}},
      {"target created after moving a blocking file aside",
       Template("n#"),
       [](TRenameFixture &F, TSeamDouble &Fs) {
         // Added after a.jpg and b.jpg, so n1.jpg is a later entry and can be moved aside.
         F.File("n1.jpg");
         Fs.BeforeRename = [&F](int Nth, const QString &, const QString &To) {
           // Call 1 moves n1.jpg aside and call 2 renames a.jpg. A target that appears between
           // them makes a.jpg fail, and the moved file goes on to n3.jpg.
           if (Nth == 2)
             F.File(To.mid(F.Dir.path().size() + 1), nullptr, false);
         };
       },
       {"2 a.jpg -> n1.jpg", "1 b.jpg -> n2.jpg", "1 n1.jpg -> n3.jpg"}},
      {"EACCES", Template("n#"), [](TRenameFixture &, TSeamDouble &Fs) { Fs.Fail[1] = EACCES; },
       {"2 a.jpg -> n1.jpg", "1 b.jpg -> n2.jpg"}},
      {"EXDEV", Template("n#"), [](TRenameFixture &, TSeamDouble &Fs) { Fs.Fail[2] = EXDEV; },
       {"1 a.jpg -> n1.jpg", "2 b.jpg -> n2.jpg"}},
      {"ENAMETOOLONG", Template(QString(300, QLatin1Char('n')) + "#"), {}, {}},
      {"slash", Template("x/#"), {}, {"2 a.jpg -> 1.jpg", "2 b.jpg -> 2.jpg"}},
      {"empty base", Replace("a", ""), {}, {"2 a.jpg -> .jpg", "3 b.jpg -> b.jpg"}},
      {"NUL", Template(QStringLiteral("n") + QChar(0) + "#"), {}, {}},
  };
  for (TCase &T : Cases) {
    TRenameFixture F;
    F.File("a.jpg");
    F.File("b.jpg");
    TSeamDouble Fs;
    if (T.Set)
      T.Set(F, Fs);
    const auto Rows = F.Run(T.Choices, Fs);
    if (!T.Expected.isEmpty())
      EXPECT_EQ(Summary(Rows), T.Expected) << T.What;
    else
      for (const TRenameRow &R : Rows)
        EXPECT_EQ(R.Kind, rrkFailed) << T.What;
    // A failed row says why after "Failed: ".
    for (const TRenameRow &R : Rows) {
      // "Failed: " has 8 characters, so a size above 12 asks for a reason of at least 5.
      if (R.Kind == rrkFailed) {
        EXPECT_TRUE(R.Info.startsWith("Failed: ") && R.Info.size() > 12) << T.What << ": " << R.Info.toStdString();
      }
    }
    if (QLatin1String(T.What) == QLatin1String("EACCES")) {
      EXPECT_EQ(Rows.at(0).Info, "Failed: Permission denied");
    }
    F.CheckInventory(Rows);
  }
  TRenameFixture F;
  // Without an extension the template ".." is the whole new name, which stands for the parent
  // folder and must be refused. With .jpg it would be an ordinary name.
  F.File("noext");
  const auto Rows = F.Run(Template(".."));
  EXPECT_EQ(Summary(Rows), QStringList{"2 noext -> .."});
  F.CheckInventory(Rows);
}

TEST(RenameRun, CancelStopsBeforeTheNextEntry) {
  TRenameFixture F;
  for (const char *Name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
    F.File(Name);
  int Rows = 0;
  std::vector<TRenameRow> Got;
  TRenameCallbacks C;
  C.AddResultRow = [&](const TRenameRow &R) {
    Got.push_back(R);
    ++Rows;
  };
  // Becomes true once two rows are in. The run has to ask between entries, so c.jpg and d.jpg keep
  // their names and get no row.
  C.Cancelled = [&] { return Rows >= 2; };
  // Built directly because the test needs its own callbacks.
  TRenameRun Run(Template("n#"), C, DiskRenameSeam());
  Run.ProcessInputList(F.Root);
  EXPECT_EQ(Summary(Got), (QStringList{"1 a.jpg -> n1.jpg", "1 b.jpg -> n2.jpg"}));
  EXPECT_EQ(F.Names(), (QStringList{"c.jpg", "d.jpg", "n1.jpg", "n2.jpg"}));
  F.CheckInventory(Got);
}

TEST(RenameRun, PreviewEqualsRun) {
  TRenameFixture F;
  // $Y takes the year from the file's date, so a fixed date makes the new names predictable.
  const TDateTime Day = EncodeDate(2011, 3, 4) + EncodeTime(5, 6, 7, 0);
  F.File("x.png");
  // As the second entry it becomes 2011 + 2011x1 + 2, that is 20112011x12.png, with * standing for
  // its first name and not the one it has while aside.
  F.File("2011x1.png"); // x.png's new name: moved aside first
  TInputNode *Sub = F.Folder("S");
  F.File("S/p.png", Sub);
  F.File("S/q.png", Sub);
  F.File("y.png");
  for (const QString &N : F.Names())
    SetFileDateTime(F.Path(N), Day);
  const TRenameChoices C = Template("$Y*#");
  const QStringList Before = F.Names();
  // The preview must come first, while the files still have the names it is to plan from.
  const auto Preview = F.Run(C, true);
  EXPECT_EQ(F.Names(), Before) << "the preview touched files";
  const auto Rows = F.Run(C);
  ASSERT_EQ(Rows.size(), Preview.size());
  QStringList Expected;
  for (size_t I = 0; I < Rows.size(); ++I) {
    EXPECT_EQ(Rows[I].Kind, rrkRenamed) << I;
    EXPECT_EQ(Rows[I].OldPath, Preview[I].OldPath);
    EXPECT_EQ(Rows[I].NewPath, Preview[I].NewPath);
    // Cut to paths relative to the temporary folder, the form Names() returns, so S/ stays in
    // front of the nested files.
    Expected << Preview[I].NewPath.mid(F.Dir.path().size() + 1);
  }
  Expected.sort();
  EXPECT_EQ(F.Names(), Expected);
  EXPECT_EQ(Summary(Preview).first(), "0 x.png -> 2011x1.png");
  F.CheckInventory(Rows);
}
