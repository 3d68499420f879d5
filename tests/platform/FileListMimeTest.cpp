// The file-list types: writing, reading what other programs write, and refusing what is not a
// local file.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QSysInfo>

#include "platform/FileListMime.h"

namespace {

// The characters #, %, ? and & have a meaning in a URI and must be encoded to survive the trip.
// A.jpg and a.jpg must remain two entries, in their given order.
TEST(FileListMime, RoundTripKeepsAwkwardNames) {
  const QStringList Paths = {QStringLiteral("/tmp/a b/#1 100%.jpg"), QStringLiteral("/tmp/Ωμέγα/漢字.png"),
                             QStringLiteral("/tmp/x?y=z&w.jpg"), QStringLiteral("/tmp/A.jpg"),
                             QStringLiteral("/tmp/a.jpg")};
  QMimeData Data;
  WriteFileList(Data, Paths, true);
  EXPECT_TRUE(Data.data(UriListMime).endsWith("\r\n"));
  // The last entry ends its line as well, so five paths make five line ends.
  EXPECT_EQ(Data.data(UriListMime).count("\r\n"), Paths.size());
  EXPECT_TRUE(Data.data(GnomeCopiedFilesMime).startsWith("cut\nfile:///tmp/"));
  const TFileList L = ReadFileList(Data);
  EXPECT_EQ(L.Paths, Paths);
  EXPECT_TRUE(L.Cut);
  EXPECT_EQ(ParseUriList(Data.data(UriListMime)), Paths);
  // Writing into the same object again must replace the earlier lists, or the old cut would
  // remain.
  WriteFileList(Data, Paths, false);
  EXPECT_FALSE(ReadFileList(Data).Cut);
}

TEST(FileListMime, UriListAsOthersWriteIt) {
  // A file URI may name this machine instead of leaving the host empty, and it then counts as
  // local, as localhost does.
  const QByteArray Host = QSysInfo::machineHostName().toUtf8();
  // An empty Paths means that every entry is refused. In the row of malformed entries, the first
  // has no scheme, file:x.jpg has no absolute path, %00 decodes to a NUL that no file name can
  // hold, and the last carries a query.
  struct Case {
    QByteArray Body;
    QStringList Paths;
  } Cases[] = {
      {"file:///a/b.jpg\r\nfile:///c%20d.png\r\n", {"/a/b.jpg", "/c d.png"}},
      {"file:///a/b.jpg\nfile:///c.png", {"/a/b.jpg", "/c.png"}},         // LF, no last line end
      {"# comment\r\n\r\nfile:///x.jpg\r\n#file:///y.jpg\r\n", {"/x.jpg"}}, // comments and blanks
      {"file://localhost/x.jpg\r\nfile://" + Host + "/y.jpg\r\n", {"/x.jpg", "/y.jpg"}},
      {"file://otherhost.example/x.jpg\r\nhttp://example.com/y.jpg\r\nsmb://s/z.jpg\r\n", {}},
      {"file:///%CE%A9.jpg\r\n", {QStringLiteral("/Ω.jpg")}},
      {"relative/x.jpg\r\nfile:x.jpg\r\nfile:///a%00b.jpg\r\nfile:///q.jpg?x=1\r\n", {}},
      {"\x01\xff\xfe garbage \x00\x00", {}},
      {"", {}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Body.toStdString());
    EXPECT_EQ(ParseUriList(C.Body), C.Paths);
  }
}

TEST(FileListMime, GnomeListNeedsItsVerbAndWinsOverTheUriList) {
  TFileList L;
  EXPECT_FALSE(ParseGnomeCopiedFiles("file:///a.jpg\n", L));
  EXPECT_FALSE(ParseGnomeCopiedFiles("", L));
  // CRLF is accepted after the verb too, and a web address among the entries is dropped without
  // spoiling the rest.
  ASSERT_TRUE(ParseGnomeCopiedFiles("copy\r\nfile:///a.jpg\r\nhttp://x/y\r\n", L));
  EXPECT_EQ(L.Paths, QStringList{"/a.jpg"});
  EXPECT_FALSE(L.Cut);

  QMimeData Data;
  Data.setData(UriListMime, "file:///uri.jpg\r\n");
  Data.setData(GnomeCopiedFilesMime, "cut\nfile:///gnome.jpg");
  EXPECT_EQ(ReadFileList(Data).Paths, QStringList{"/gnome.jpg"});
  // A gnome list without local files gives way to the uri list.
  Data.setData(GnomeCopiedFilesMime, "cut\nhttp://x/y");
  EXPECT_EQ(ReadFileList(Data).Paths, QStringList{"/uri.jpg"});
  // The cut goes with the gnome list that was passed over, so files taken from the uri list are a
  // copy.
  EXPECT_FALSE(ReadFileList(Data).Cut);
}

TEST(FileListMime, FiveThousandEntries) {
  QStringList Paths;
  for (int I = 0; I < 5000; ++I)
    Paths << QStringLiteral("/photos/img %1.jpg").arg(I);
  QMimeData Data;
  WriteFileList(Data, Paths);
  EXPECT_EQ(ReadFileList(Data).Paths, Paths);
}

TEST(FileListMime, OwnListDragNamesThisProcess) {
  QMimeData Data;
  EXPECT_FALSE(IsOwnListDrag(Data));
  MarkOwnListDrag(Data);
  EXPECT_TRUE(IsOwnListDrag(Data));
  Data.setData(OwnListDragMime, "1"); // another process's (pid 1 is never ours)
  EXPECT_FALSE(IsOwnListDrag(Data));
}

} // namespace
