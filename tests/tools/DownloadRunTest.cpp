// The copy loop of a memory-card download: duplicate answers, verified copies under injected
// faults, a card pulled mid-run, and which originals may be deleted.
#include <cerrno>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "TestUtils.h"
#include "platform/FileOpFaults.h"
#include "tools/download/DownloadNaming.h"
#include "tools/download/DownloadPlan.h"
#include "tools/download/DownloadRun.h"

using twtest::ReadFile;
using twtest::TempDir;
using twtest::WriteFile;

namespace {

// The values step by 7 and wrap round in a char: seed 1 gives 1, 8, 15. Different seeds give
// different bytes at the same length, so a mixed-up copy cannot pass for the right one.
QByteArray Bytes(int N, char Seed) {
  QByteArray B(N, 0);
  for (int I = 0; I < N; ++I)
    B[I] = char(Seed + I * 7);
  return B;
}

// A source tree of Count photos and a plan into Dst (kept names, no sub-folders).
struct TFixture {
  TempDir Src, Dst;
  // The run works on this very list: it sets each Status, and DeleteOriginals takes items out. The
  // fixture must therefore outlive the run.
  TMCItems Items;
  TDownloadOptions Options;
  TNextNumbers Numbers;

  explicit TFixture(int Count, bool SkipDownloaded = false) {
    for (int I = 0; I < Count; ++I)
      WriteFile(Src.file(QStringLiteral("DCIM/IMG_%1.JPG").arg(I + 1, 4, 10, QLatin1Char('0'))),
                Bytes(3000 + I, char(I)));
    Options.Base = Dst.path() + u'/';
    Options.SubFolderScheme = 7;
    Plan(SkipDownloaded);
  }
  // Scans and plans from scratch. Call it again after a change to the options or to files on
  // either side, since the statuses come from what is on disk at that moment.
  void Plan(bool SkipDownloaded = false) {
    Items = ScanFolder(Src.file(QStringLiteral("DCIM")), BuildExtensionLists(false, {}), false);
    SortItemsBySource(Items);
    ASSERT_TRUE(PrepareDownload(Items, Options, true, SkipDownloaded, Numbers, {}));
  }
  // Reply 0 cancels, 1 saves under a new name, 2 replaces and 3 skips. Asked, if given, counts the
  // questions and must live as long as the run.
  std::unique_ptr<TDownloadRun> Run(int *Asked = nullptr, int Reply = 1) {
    auto R = std::make_unique<TDownloadRun>(Options, Items, true, Src.file(QStringLiteral("DCIM/")));
    R->AskDuplicate = [Asked, Reply](const TMCOject &, const QString &) {
      if (Asked)
        ++*Asked;
      return Reply;
    };
    return R;
  }
  // Every file of Dst, hidden ones included (a left-over temporary file shows here).
  QStringList DestFiles() const {
    return QDir(Dst.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
};

// Photo I of a card over Days days (two a day), in folder 100 or 101 by its parity, so that
// names repeat across the folders.
void AddDatedPhoto(TFixture &F, int I) {
  // Photos 0 and 1 become 100/IMG_0001.JPG and 101/IMG_0001.JPG, both of 1 May; photo 5 becomes
  // 101/IMG_0003.JPG of 3 May.
  const QString Path =
      F.Src.file(QStringLiteral("DCIM/%1/IMG_%2.JPG").arg(100 + I % 2).arg(I / 2 + 1, 4, 10, QLatin1Char('0')));
  WriteFile(Path, Bytes(2000 + 97 * I, char(I)));
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::ReadWrite));
  const QDateTime T(QDate(2009, 5, 1 + I / 2), QTime(10, I));
  ASSERT_TRUE(File.setFileTime(T, QFileDevice::FileModificationTime));
}

// Every file and folder under Root (hidden ones included), relative, files with their bytes.
QStringList Tree(const QString &Root) {
  QStringList Out;
  QDirIterator It(Root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString P = It.next();
    const QFileInfo FI(P);
    // Folders end in a slash; a file is followed by a blank and its bytes in hex, so comparing two
    // lists compares the contents as well.
    Out << P.mid(Root.size()) + (FI.isDir() ? QStringLiteral("/") : u' ' + QString::fromLatin1(ReadFile(P).toHex()));
  }
  // QDirIterator promises no order, so the list is sorted before it is compared.
  Out.sort();
  return Out;
}

// The faults are set for the whole process. The destructor takes them off even when a failed
// ASSERT leaves the test early, so they neither reach the next test nor point to a dead object.
class TFaultScope {
public:
  TFileOpFaults Faults;
  TFaultScope() { SetFileOpFaults(&Faults); }
  ~TFaultScope() { SetFileOpFaults(nullptr); }
};

} // namespace

TEST(DownloadRun, CopiesAreByteIdenticalWithTheSourceTime) {
  TFixture F(3);
  auto R = F.Run();
  ASSERT_EQ(R->CopyItems(), TDownloadRun::Finished);
  EXPECT_EQ(R->Transferred, 3);
  for (const auto &I : F.Items) {
    EXPECT_EQ(I->Status, stCopied);
    EXPECT_EQ(ReadFile(I->DestName), ReadFile(I->SourceName));
    // The time matters beyond looks: the next plan knows a downloaded file by its size and time.
    EXPECT_EQ(QFileInfo(I->DestName).lastModified(), QFileInfo(I->SourceName).lastModified());
  }
  EXPECT_EQ(F.DestFiles().size(), 3);
  // A second plan sees them as downloaded before.
  F.Plan(true);
  EXPECT_TRUE(F.Items.empty());
}

TEST(DownloadRun, DuplicateAnswers) {
  for (int Reply : {0, 1, 2, 3}) {
    TFixture F(2);
    // Three bytes against about 3000: the size differs, so the file counts as a duplicate name and
    // not as downloaded before.
    WriteFile(F.Dst.file(QStringLiteral("IMG_0001.JPG")), "old");
    WriteFile(F.Dst.file(QStringLiteral("IMG_0002.JPG")), "old");
    // The fixture made its plan before these files existed, so it has to be made again.
    F.Plan();
    int Asked = 0;
    auto R = F.Run(&Asked, Reply);
    const TDownloadRun::TEnd End = R->CopyItems();
    // Both items meet an existing file, yet one question is asked: the answer for the first holds
    // for the second too.
    EXPECT_EQ(Asked, 1) << Reply; // once per run
    const QByteArray First = ReadFile(F.Items[0]->SourceName);
    switch (Reply) {
    // Cancelling leaves the existing file as it was.
    case 0:
      EXPECT_EQ(End, TDownloadRun::Cancelled);
      EXPECT_EQ(ReadFile(F.Dst.file(QStringLiteral("IMG_0001.JPG"))), "old");
      break;
    case 1:
      EXPECT_EQ(ReadFile(F.Dst.file(QStringLiteral("IMG_0001_2.JPG"))), First);
      EXPECT_EQ(ReadFile(F.Dst.file(QStringLiteral("IMG_0001.JPG"))), "old");
      break;
    // The second item is replaced without a question, hence the count of 2.
    case 2:
      EXPECT_EQ(ReadFile(F.Dst.file(QStringLiteral("IMG_0001.JPG"))), First);
      EXPECT_EQ(R->Replaced, 2);
      EXPECT_EQ(F.Items[0]->Status, stReplaced);
      break;
    case 3:
      EXPECT_EQ(R->Skipped, 2);
      EXPECT_EQ(F.Items[1]->Status, stSkipped);
      break;
    }
    if (Reply) {
      EXPECT_EQ(End, TDownloadRun::Finished);
    }
  }
}

TEST(DownloadRun, ReplaceNeverOverwritesAFileOfThisRun) {
  // IMG_0001.JPG from two DCIM folders, both into one folder.
  TFixture F(0);
  WriteFile(F.Src.file(QStringLiteral("DCIM/100/IMG_0001.JPG")), "first");
  WriteFile(F.Src.file(QStringLiteral("DCIM/101/IMG_0001.JPG")), "second");
  F.Plan();
  // The answer is to replace, but IMG_0001.JPG in the destination was written by this run, so the
  // second photo needs a name of its own. Otherwise the first would be lost while both count as
  // copied.
  auto R = F.Run(nullptr, 2);
  ASSERT_EQ(R->CopyItems(), TDownloadRun::Finished);
  QStringList Contents;
  for (const auto &I : F.Items)
    Contents << QString::fromLatin1(ReadFile(I->DestName));
  Contents.sort();
  EXPECT_EQ(Contents, (QStringList{"first", "second"}));
  EXPECT_EQ(R->Transferred, 2);
}

TEST(DownloadRun, CopyingThreadsGiveTheSameResultAsOne) {
  // Dated sub-folders, a file already there and names repeating across card folders: the
  // threads copying ahead change nothing in names, bytes, times or statuses.
  QStringList First;
  // The run with 0 workers comes first and gives the result that the others must match.
  for (int Workers : {0, 1, 4}) {
    TFixture F(0);
    for (int I = 0; I < 14; ++I)
      AddDatedPhoto(F, I);
    // Takes the plain name on 1 May, so the two photos of that day have to move on to numbered
    // names, the first of them to IMG_0001_2.JPG.
    WriteFile(F.Dst.file(QStringLiteral("2009/2009-05-01/IMG_0001.JPG")), "old");
    F.Options.SubFolderScheme = 3; // Year \ Date
    F.Plan();
    auto R = F.Run();
    R->Workers = Workers;
    ASSERT_EQ(R->CopyItems(), TDownloadRun::Finished);
    EXPECT_EQ(R->Transferred, 14);
    QStringList Result = Tree(F.Dst.path());
    for (const auto &I : F.Items) {
      // Each round has its own temporary folder, so its path is cut off before the rounds are
      // compared.
      Result << I->DestName.mid(F.Dst.path().size()) + u' ' + QString::number(I->Status);
      EXPECT_EQ(QFileInfo(I->DestName).lastModified(), QFileInfo(I->SourceName).lastModified());
    }
    if (Workers == 0)
      First = Result;
    else
      EXPECT_EQ(Result, First) << Workers;
  }
  // The 10 at the end is the Status in figures. The Tree lines have hex bytes in that place, so
  // this finds the entry made from the item.
  EXPECT_TRUE(First.contains(QStringLiteral("/2009/2009-05-01/IMG_0001_2.JPG 10")));
}

TEST(DownloadRun, CancelLeavesNoTemporaryFilesOrEmptyFolders) {
  for (int Workers : {0, 4}) {
    TFixture F(0);
    for (int I = 0; I < 10; ++I)
      AddDatedPhoto(F, I);
    F.Options.SubFolderScheme = 3;
    F.Plan();
    auto R = F.Run();
    R->Workers = Workers;
    // A plain pointer is enough, as the run owns the callback that uses it.
    TDownloadRun *Run = R.get();
    R->OnItemDone = [Run](int Index) {
      // Items 0, 1 and 2 are done by then: two photos of 1 May and the first of 2 May. What
      // workers have copied ahead for later days must go again, folders included.
      if (Index == 2)
        Run->Cancel = true;
    };
    EXPECT_EQ(R->CopyItems(), TDownloadRun::Cancelled);
    EXPECT_EQ(R->Transferred, 3);
    QStringList Left = Tree(F.Dst.path());
    // Keeps the path and drops the hex bytes after the first blank.
    for (QString &L : Left)
      L = L.section(u' ', 0, 0);
    EXPECT_EQ(Left, (QStringList{"/2009/", "/2009/2009-05-01/", "/2009/2009-05-01/IMG_0001.JPG",
                                 "/2009/2009-05-01/IMG_0001_2.JPG", "/2009/2009-05-02/",
                                 "/2009/2009-05-02/IMG_0002.JPG"}))
        << Workers;
  }
}

TEST(DownloadRun, FaultsLeaveNothingPartialAndCountRight) {
  struct Case {
    const char *Name;
    TFileOpFaults::TKind Kind;
    // Nth says which call of that kind fails, counted from 1. These errors cost one item and the
    // run goes on, unlike the EIO in the test of the pulled card.
    int Nth, Error;
  } Cases[] = {
      {"no space", TFileOpFaults::Read, 1, ENOSPC},
      {"rename", TFileOpFaults::Rename, 2, EACCES},
      {"create", TFileOpFaults::Create, 1, EACCES},
      {"bad read", TFileOpFaults::Read, 4, EPERM},
  };
  for (const Case &C : Cases) {
    TFixture F(3);
    // Set up after the fixture, so that file operations of the scan and the plan are not counted.
    TFaultScope S;
    S.Faults.Fail(C.Kind, C.Nth, C.Error);
    auto R = F.Run();
    EXPECT_EQ(R->CopyItems(), TDownloadRun::Finished) << C.Name;
    EXPECT_EQ(R->Failed, 1) << C.Name;
    EXPECT_EQ(R->Transferred, 2) << C.Name;
    int Failed = 0;
    for (const auto &I : F.Items) {
      if (I->Status == stFailed) {
        ++Failed;
        // A failed item keeps its planned name, but no file may stand there: it would look like a
        // finished copy.
        EXPECT_FALSE(QFileInfo::exists(I->DestName)) << C.Name;
      } else {
        EXPECT_EQ(ReadFile(I->DestName), ReadFile(I->SourceName)) << C.Name;
      }
    }
    EXPECT_EQ(Failed, 1) << C.Name;
    EXPECT_EQ(F.DestFiles().size(), 2) << C.Name; // no temporary file left
    // The original of the failed item is not offered for deletion, since no copy of it exists.
    EXPECT_EQ(R->DeletableCount(), 2) << C.Name;
  }
}

TEST(DownloadRun, VanishedSourceFailsOnlyThatItem) {
  TFixture F(3);
  TFaultScope S;
  const QString Victim = F.Items[1]->SourceName;
  // The file goes just before it is opened, after the plan has seen it. Its folder is still there,
  // so the run takes this for one lost file and not for a pulled card.
  S.Faults.BeforeOpen = [Victim](const QString &P) {
    if (P == Victim)
      QFile::remove(P);
  };
  auto R = F.Run();
  EXPECT_EQ(R->CopyItems(), TDownloadRun::Finished);
  EXPECT_EQ(R->Failed, 1);
  EXPECT_EQ(R->Transferred, 2);
}

TEST(DownloadRun, CardPulledStopsTheRun) {
  // One copying thread pulls the card exactly at the fourth file; several lose the files in
  // flight too, but the run still stops there with nothing partial, the rest failed as gone.
  for (int Workers : {1, 4})
    for (bool ByError : {false, true}) {
      SCOPED_TRACE(testing::Message() << Workers << " workers, by error " << ByError);
      TFixture F(10);
      TFaultScope S;
      const QString Fourth = F.Items[3]->SourceName, Card = F.Src.file(QStringLiteral("DCIM"));
      // The fault is armed when the fourth file is about to be opened and hits the next read:
      // after 12 reads seen, the 13th fails. With one worker that read belongs to the fourth file;
      // with several, another thread may get there first.
      if (ByError)
        S.Faults.BeforeOpen = [&S, Fourth](const QString &P) {
          if (P == Fourth)
            S.Faults.Fail(TFileOpFaults::Read, S.Faults.Seen[TFileOpFaults::Read] + 1, EIO);
        };
      else
        S.Faults.BeforeOpen = [Fourth, Card](const QString &P) {
          if (P == Fourth)
            QDir(Card).removeRecursively();
        };
      auto R = F.Run();
      R->Workers = Workers;
      const TDownloadRun::TEnd End = R->CopyItems();
      if (Workers == 1 || !ByError) {
        EXPECT_EQ(End, TDownloadRun::SourceGone);
      } else if (End != TDownloadRun::SourceGone) { // the failing read was another file's read-back
        EXPECT_EQ(R->Failed, 1);
      }
      if (End == TDownloadRun::SourceGone) {
        // When the card is gone, the items not yet tried are marked as failed too, so the two
        // counts cover all ten.
        EXPECT_EQ(R->Failed + R->Transferred, 10);
      }
      if (Workers == 1) {
        EXPECT_EQ(R->Transferred, 3);
      }
      // Whichever file the fault hits, at least one is not copied.
      EXPECT_LE(R->Transferred, 9);
      EXPECT_EQ(F.DestFiles().size(), R->Transferred);
      int Copied = 0;
      for (const auto &Item : F.Items) {
        if (Item->Status == stCopied) {
          ++Copied;
          // In the rounds that remove the card the sources are gone, so there is nothing to
          // compare with.
          if (QFileInfo::exists(Item->SourceName)) {
            EXPECT_EQ(ReadFile(Item->DestName), ReadFile(Item->SourceName));
          }
        } else {
          EXPECT_EQ(Item->Status, stFailed);
          // With the card gone, an item that did not fail on writing must give the missing source
          // as its reason.
          if (End == TDownloadRun::SourceGone && Item->Why != whWrite) {
            EXPECT_EQ(Item->Why, whSourceGone);
          }
        }
      }
      EXPECT_EQ(Copied, R->Transferred);
      if (ByError && Workers == 1) {
        // The hook would arm a new fault if the fourth file were opened again, so it is taken off
        // before the deletion.
        SetFileOpFaults(nullptr);
        // Even after a run that stopped early, the three copied originals can be deleted; the
        // fourth, without a copy, stays.
        EXPECT_EQ(R->DeleteOriginals(), 3);
        EXPECT_TRUE(QFileInfo::exists(Fourth));
      }
    }
}

TEST(DownloadRun, DeletionSparesChangedFilesAndUncheckedOnes) {
  TFixture F(4);
  auto R = F.Run();
  ASSERT_EQ(R->CopyItems(), TDownloadRun::Finished);
  // The paths are copied first, because DeleteOriginals removes the deleted items from the list
  // and the indexes shift.
  const QString Src0 = F.Items[0]->SourceName, Src1 = F.Items[1]->SourceName, Src2 = F.Items[2]->SourceName;
  // The copy of item 0 replaced by another file of the same size; item 1's source rewritten.
  const QString Dest0 = F.Items[0]->DestName;
  QFile::remove(Dest0);
  // The size is the same 3000 bytes as before, so the size alone would not show that this is no
  // longer the copy made by the run.
  WriteFile(Dest0, Bytes(3000, 'z'));
  // The source no longer holds what was copied, so deleting it would lose the new contents. Its
  // size of 3001 bytes is unchanged as well.
  WriteFile(Src1, Bytes(3001, 'q'));
  EXPECT_EQ(R->DeletableCount(), 2);
  EXPECT_EQ(R->DeleteOriginals(), 2);
  EXPECT_TRUE(QFileInfo::exists(Src0));
  EXPECT_TRUE(QFileInfo::exists(Src1));
  EXPECT_FALSE(QFileInfo::exists(Src2));
  // The two spared items stay in the list.
  EXPECT_EQ(F.Items.size(), 2u);

  // Downloaded before: deleted only when the bytes match.
  TFixture G(2);
  WriteFile(G.Dst.file(QStringLiteral("IMG_0001.JPG")), ReadFile(G.Src.file(QStringLiteral("DCIM/IMG_0001.JPG"))));
  // IMG_0002.JPG also has 3001 bytes on the card, so once the times are equal the plan cannot tell
  // the two apart.
  WriteFile(G.Dst.file(QStringLiteral("IMG_0002.JPG")), Bytes(3001, 'y'));
  for (const char *N : {"IMG_0001.JPG", "IMG_0002.JPG"}) {
    QFile D(G.Dst.file(QString::fromLatin1(N)));
    ASSERT_TRUE(D.open(QIODevice::ReadWrite));
    // Equal size and equal time make the plan mark both as downloaded, which is the starting point
    // needed here.
    D.setFileTime(QFileInfo(G.Src.file(QStringLiteral("DCIM/") + QString::fromLatin1(N))).lastModified(),
                  QFileDevice::FileModificationTime);
  }
  G.Plan();
  ASSERT_EQ(G.Items[0]->Status, stDownloaded);
  ASSERT_EQ(G.Items[1]->Status, stDownloaded);
  auto RG = G.Run();
  // No copying took place in this run, so the bytes are compared at this point: the first pair
  // matches and its original goes, the second differs and its original stays.
  EXPECT_EQ(RG->DeleteOriginals(), 1);
  EXPECT_FALSE(QFileInfo::exists(G.Src.file(QStringLiteral("DCIM/IMG_0001.JPG"))));
  EXPECT_TRUE(QFileInfo::exists(G.Src.file(QStringLiteral("DCIM/IMG_0002.JPG"))));
}
