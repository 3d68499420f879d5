// The convert page's input list without its page: adding and scanning, duplicates, folders of
// one's own, renaming, removing and sorting.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestUtils.h"
#include "batch/InputListModel.h"
#include "platform/Messager.h"

using namespace twtest;

namespace {

// The tree as text: one line per node, indented by level; folders end in "/".
QString TreeText(const TInputNode *Node, int Level = 0) {
  QString Text;
  for (int I = 0; I < Node->Count(); ++I) {
    const TInputNode *C = Node->Child(I);
    Text += QString(Level * 2, QLatin1Char(' ')) + C->Entry.Name + (C->Entry.IsFolder ? "/" : "") + "\n";
    Text += TreeText(C, Level + 1);
  }
  return Text;
}

QStringList Names(const TInputNode *Node) {
  QStringList L;
  for (int I = 0; I < Node->Count(); ++I)
    L << Node->Child(I)->Entry.Name;
  return L;
}

TMyFileObject File(const QString &Path, int64_t Size = 0, TDateTime Date = 0) {
  TMyFileObject E;
  E.Path = Path;
  E.Name = Path.mid(Path.lastIndexOf('/') + 1);
  E.Size = Size;
  E.FileDate = Date;
  return E;
}

} // namespace

TEST(InputList, FolderTreeListsSubFoldersFirstInNaturalOrderAndOnlyAcceptedFiles) {
  TempDir D;
  const QString Root = D.file("Photos");
  for (const char *F : {"Photos/img10.jpg", "Photos/img9.JPG", "Photos/notes.txt", "Photos/b2/x.png",
                        "Photos/b10/y.tif", "Photos/.hidden/z.gif", "Photos/b2/deep/w.bmp", "Photos/noext"})
    ASSERT_TRUE(WriteFile(D.file(F), "x"));
  TInputListModel M;
  ASSERT_TRUE(M.AddPaths(nullptr, {Root, D.file("Photos/notes.txt"), D.file("missing.jpg")}));
  // A file added by hand is not filtered; a missing path is dropped.
  EXPECT_EQ(TreeText(M.Root()), "Photos/\n"
                                "  .hidden/\n"
                                "    z.gif\n"
                                "  b2/\n"
                                "    deep/\n"
                                "      w.bmp\n"
                                "    x.png\n"
                                "  b10/\n"
                                "    y.tif\n"
                                "  img9.JPG\n"
                                "  img10.jpg\n"
                                "notes.txt\n");
  EXPECT_EQ(M.FileCount(), 7);
  EXPECT_EQ(M.FolderCount(), 5);
  EXPECT_EQ(M.Root()->Child(0)->Entry.Path, Root);
  const TMyFileObject &Img9 = M.Root()->Child(0)->Child(3)->Entry;
  EXPECT_EQ(Img9.Path, Root + "/img9.JPG");
  EXPECT_EQ(Img9.Size, 1);
  EXPECT_GT(Img9.FileDate, 0);

  // Removing a folder together with a file inside it counts each entry once.
  M.RemoveNodes({M.Root()->Child(0)->Child(1), M.Root()->Child(0)->Child(1)->Child(1)});
  EXPECT_EQ(M.FileCount(), 5);
  EXPECT_EQ(M.FolderCount(), 3);
  M.Clear();
  EXPECT_EQ(M.FileCount() + M.FolderCount(), 0);
}

TEST(InputList, FileTypeFilterDecidesWhatAScanAccepts) {
  EXPECT_EQ(TInputListModel::ExtListFromFilter("JPEG Format (*.jpg;*.jpeg;*.jpe)"),
            QStringList({".JPG", ".JPEG", ".JPE"}));
  EXPECT_EQ(TInputListModel::ExtListFromFilter("PNG Format (*.png)"), QStringList({".PNG"}));
  EXPECT_TRUE(TInputListModel::ExtListFromFilter("No Sort").isEmpty());
  EXPECT_TRUE(TInputListModel::ExtListFromFilter("Odd (*.)").isEmpty()); // 3 characters: no filter

  TempDir D;
  for (const char *F : {"f/a.png", "f/b.PNG", "f/c.jpg", "f/d.png.txt"})
    ASSERT_TRUE(WriteFile(D.file(F), "x"));
  TInputListModel M;
  M.ExtList = TInputListModel::ExtListFromFilter("PNG Format (*.png)");
  M.AddPaths(nullptr, {D.file("f")});
  EXPECT_EQ(Names(M.Root()->Child(0)), QStringList({"a.png", "b.PNG"}));
}

TEST(InputList, FolderSymlinkLoopsEndAndLinkedFoldersAreListedOnce) {
  TempDir D;
  ASSERT_TRUE(WriteFile(D.file("top/a.jpg"), "x"));
  ASSERT_TRUE(WriteFile(D.file("other/b.jpg"), "x"));
  ASSERT_TRUE(QFile::link(D.file("top"), D.file("top/loop")));
  ASSERT_TRUE(QFile::link(D.file("other"), D.file("top/elsewhere")));
  TInputListModel M;
  ASSERT_TRUE(M.AddPaths(nullptr, {D.file("top")}));
  // The link back to "top" is not entered; a link to another folder is scanned like a folder.
  EXPECT_EQ(TreeText(M.Root()), "top/\n"
                                "  elsewhere/\n"
                                "    b.jpg\n"
                                "  a.jpg\n");
}

TEST(InputList, DuplicateNamesAskAndEachAnswerActs) {
  TempDir D;
  for (const char *F : {"new/A.jpg", "new/b.jpg", "new/c.jpg", "old/a.JPG", "old/b.jpg", "old/c.jpg"})
    ASSERT_TRUE(WriteFile(D.file(F), "x"));
  const QStringList Incoming = {D.file("new/A.jpg"), D.file("new/b.jpg"), D.file("new/c.jpg")};
  struct {
    std::vector<int> Answers;
    bool Goes;
    QStringList Paths; // what stays to be added
    int Asked;
    QStringList Remaining; // the old entries left
  } const Cases[] = {
      {{mrNo, mrNo, mrNo}, true, {}, 3, {"a.JPG", "b.jpg", "c.jpg"}},
      {{mrYes, mrNo, mrYes}, true, {D.file("new/A.jpg"), D.file("new/c.jpg")}, 3, {"b.jpg"}},
      {{mrNo, mrCancel}, false, {}, 2, {"a.JPG", "b.jpg", "c.jpg"}},
      // Cancel after a Yes: the list stays as it was before the addition.
      {{mrYes, mrCancel}, false, {}, 2, {"a.JPG", "b.jpg", "c.jpg"}},
      {{mrNo, mrYesToAll}, true, {D.file("new/b.jpg"), D.file("new/c.jpg")}, 2, {"a.JPG"}},
  };
  for (const auto &C : Cases) {
    TInputListModel M;
    M.AddPaths(nullptr, {D.file("old/a.JPG"), D.file("old/b.jpg"), D.file("old/c.jpg")});
    QStringList Paths = Incoming;
    int Asked = 0;
    QStringList AskedNames;
    const bool Goes = M.ResolveDuplicates(M.Root(), Paths, [&](const QString &Name) {
      AskedNames << Name;
      return C.Answers[static_cast<size_t>(Asked++)];
    });
    EXPECT_EQ(Goes, C.Goes);
    EXPECT_EQ(Asked, C.Asked);
    EXPECT_EQ(AskedNames.value(0), "A.jpg"); // the incoming name
    if (Goes) {
      EXPECT_EQ(Paths, C.Paths);
    }
    EXPECT_EQ(Names(M.Root()), C.Remaining);
    EXPECT_EQ(M.FileCount(), C.Remaining.size());
  }
}

// A list of 20,000 files takes the same 20,000 again in one pass: one question, every entry
// replaced, the counts right.
TEST(InputList, ALargeAdditionOfNamesAlreadyListedReplacesThemAll) {
  TempDir D;
  QStringList Paths;
  for (int I = 0; I < 20000; ++I) {
    Paths << D.file(QStringLiteral("f%1.jpg").arg(I));
    QFile F(Paths.back());
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  }
  TInputListModel M;
  ASSERT_TRUE(M.AddPaths(nullptr, Paths));
  ASSERT_EQ(M.FileCount(), 20000);
  // A name twice in the list is asked about and replaced once.
  ASSERT_TRUE(M.AddPaths(nullptr, {Paths[7]}));
  QStringList Incoming = Paths;
  int Asked = 0;
  ASSERT_TRUE(M.ResolveDuplicates(M.Root(), Incoming, [&](const QString &) {
    ++Asked;
    return mrYesToAll;
  }));
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(Incoming, Paths);
  EXPECT_EQ(M.FileCount(), 1);
  EXPECT_EQ(M.Root()->Count(), 1);
  ASSERT_TRUE(M.AddPaths(nullptr, Incoming));
  EXPECT_EQ(M.FileCount(), 20001);
}

TEST(InputList, OwnFoldersGetFreeNamesAndRenamesAreChecked) {
  TInputListModel M;
  TInputNode *First = M.CreateFolder(nullptr);
  EXPECT_EQ(First->Entry.Name, "New Folder");
  EXPECT_EQ(First->Entry.Path, "New Folder");
  EXPECT_TRUE(First->Entry.IsFolder);
  ASSERT_TRUE(M.RenameEntry(First, "new folder(1)"));
  // "New Folder" is free again, then "New Folder(1)" is taken whatever its case.
  EXPECT_EQ(M.CreateFolder(nullptr)->Entry.Name, "New Folder");
  EXPECT_EQ(M.CreateFolder(nullptr)->Entry.Name, "New Folder(2)");
  EXPECT_EQ(M.CreateFolder(First)->Entry.Name, "New Folder"); // another level
  EXPECT_EQ(M.FolderCount(), 4);

  // A real folder whose name has a dot: renaming keeps the extension and the folder's path.
  TMyFileObject Real;
  Real.Path = "/real/set.v1";
  Real.Name = "set.v1";
  Real.IsFolder = true;
  TInputNode *Dotted = M.Root()->Add(Real);
  struct {
    const char *Name;
    bool Ok;
  } const Cases[] = {{"a\\b.v1", false}, {"a/b.v1", false},    {"  ", false},      {"New Folder.v1", true},
                     {"x.v2", false},    {"NEW FOLDER", false}, {"other.V1", true}};
  for (const auto &C : Cases) {
    EXPECT_EQ(M.RenameEntry(Dotted, C.Name), C.Ok) << C.Name;
  }
  EXPECT_EQ(Dotted->Entry.Name, "other.V1");
  EXPECT_EQ(Dotted->Entry.Path, "/real/set.v1");

  // A refused edit through the model keeps the name and reports it.
  int Refused = 0;
  M.OnRenameRefused = [&] { ++Refused; };
  EXPECT_FALSE(M.setData(M.IndexOf(Dotted), "bad/name.v1", Qt::EditRole));
  EXPECT_EQ(Refused, 1);
  EXPECT_EQ(M.data(M.IndexOf(Dotted), Qt::DisplayRole).toString(), "other.V1");
  // Files take no new name.
  TInputNode *F = M.Root()->Add(File("/x/a.jpg"));
  EXPECT_FALSE(M.RenameEntry(F, "b.jpg"));
  EXPECT_FALSE(M.flags(M.IndexOf(F)).testFlag(Qt::ItemIsEditable));
}

TEST(InputList, SortsFilesOfEachLevelAndLeavesFoldersInPlace) {
  constexpr int64_t GiB = int64_t(1) << 30;
  TInputListModel M;
  TInputNode *R = M.Root();
  R->Add(File("/p/b10.jpg", 5 * GiB, 3));
  TMyFileObject Folder;
  Folder.Name = Folder.Path = "Sub";
  Folder.IsFolder = true;
  TInputNode *Sub = R->Add(Folder);
  R->Add(File("/p/B9.png", 4 * GiB + 1, 1));
  R->Add(File("/p/a.tif", 1, 2));
  Sub->Add(File("/p/s/z.jpg", 2, 0));
  Sub->Add(File("/p/s/y.jpg", 3, 0));

  const auto DateOf = [](const QString &Path) -> TDateTime { return Path.endsWith("y.jpg") ? 0 : 10; };
  struct {
    int Order;
    QStringList Top, Inner;
  } const Cases[] = {
      {1, {"a.tif", "Sub", "B9.png", "b10.jpg"}, {"y.jpg", "z.jpg"}},
      {5, {"b10.jpg", "Sub", "B9.png", "a.tif"}, {"z.jpg", "y.jpg"}},
      // Sizes past 4 GiB keep their order (5 GiB > 4 GiB + 1 > 1).
      {2, {"a.tif", "Sub", "B9.png", "b10.jpg"}, {"z.jpg", "y.jpg"}},
      {6, {"b10.jpg", "Sub", "B9.png", "a.tif"}, {"y.jpg", "z.jpg"}},
      // Date taken: 10 for all but y.jpg, whose image date is missing and takes its file date 0.
      {3, {"a.tif", "Sub", "B9.png", "b10.jpg"}, {"y.jpg", "z.jpg"}},
      {4, {"b10.jpg", "Sub", "B9.png", "a.tif"}, {"y.jpg", "z.jpg"}},
      {0, {"b10.jpg", "Sub", "B9.png", "a.tif"}, {"y.jpg", "z.jpg"}},
  };
  for (const auto &C : Cases) {
    EXPECT_TRUE(M.SortEntries(nullptr, C.Order, DateOf));
    EXPECT_EQ(Names(R), C.Top) << C.Order;
    EXPECT_EQ(Names(Sub), C.Inner) << C.Order;
  }
  EXPECT_EQ(Sub->Child(0)->Entry.DateTaken, 0);
  EXPECT_EQ(Sub->Child(1)->Entry.DateTaken, 10);
}
