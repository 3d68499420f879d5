// The on-disk layout: an empty database and a table with one row, byte by byte.

#include <QDir>

#include <gtest/gtest.h>

#include "MiniDBTestUtils.h"

using namespace dbtest;

TEST(FileFormat, EmptyDatabaseIsByteExact) {
  twtest::TempDir Dir;
  const QString A = Dir.file("a.db"), B = Dir.file("b.db");
  TMiniDatabase Db;
  ASSERT_TRUE(Db.CreateDatabase(A));
  ASSERT_TRUE(Db.CreateDatabase(B));
  EXPECT_FALSE(Db.Connected());
  const QByteArray F = twtest::ReadFile(A), G = twtest::ReadFile(B);
  ASSERT_EQ(F.size(), 10837);
  ASSERT_EQ(G.size(), 10837);
  EXPECT_EQ(F.left(7), QByteArray("MiniDB\0", 7));
  EXPECT_EQ(F.mid(7, 4), QByteArray("2.0\0", 4));
  EXPECT_EQ(F[2317], 0); // no compression
  EXPECT_EQ(F[2318], 1); // level 1
  EXPECT_EQ(F[2352], 0); // no encryption
  EXPECT_EQ(F[2353], 0); // mode 0
  EXPECT_EQ(F[2387], 0); // no record check
  for (int I = 2388; I < 2644; ++I) {
    EXPECT_GE(F[I], 20) << I;
    EXPECT_LE(F[I], 122) << I;
  }
  EXPECT_EQ(F.mid(2644, 29), QByteArray("+WzqGYrR3VYXrAhKPZLGEHcIwO8=\0", 29));
  EXPECT_EQ(I32At(F, 2789), 0);
  // Everything else is zero, and two new files differ only in the filler.
  for (int I = 0; I < F.size(); ++I) {
    const bool Known = I < 11 || (I >= 2317 && I <= 2318) || (I >= 2388 && I < 2672);
    if (!Known) {
      ASSERT_EQ(F[I], 0) << I;
    }
    if (I < 2388 || I >= 2644) {
      ASSERT_EQ(F[I], G[I]) << I;
    }
  }
  EXPECT_NE(F.mid(2388, 256), G.mid(2388, 256));
}

TEST(FileFormat, CreateReplacesAnExistingFileAndFailsWithoutFolder) {
  twtest::TempDir Dir;
  const QString P = Dir.file("x.db");
  ASSERT_TRUE(twtest::WriteFile(P, QByteArray(50000, 'x')));
  TMiniDatabase Db;
  EXPECT_TRUE(Db.CreateDatabase(P));
  EXPECT_EQ(twtest::ReadFile(P).size(), 10837);
  EXPECT_FALSE(Db.CreateDatabase(Dir.file("no/such/folder/x.db")));
  // No temporary file is left behind.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"x.db"});
}

TEST(FileFormat, OneTableWithOneRow) {
  twtest::TempDir Dir;
  const QString P = Dir.file("t.db");
  MakeDatabase(P, "T", {MakeFieldItem("ID", ftAutoInc, 0, 0), MakeFieldItem("n", ftInteger, 0, 0)});
  {
    TMiniTable T;
    T.SetDatabaseName(P);
    T.SetTableName("T");
    T.Open();
    T.Append();
    T.FieldByName("n")->SetAsInteger(7);
    T.Post();
    EXPECT_EQ(T.FieldByName("ID")->AsInteger(), 1);
  }
  const QByteArray F = twtest::ReadFile(P);
  ASSERT_EQ(F.size(), 28986);
  EXPECT_EQ(I32At(F, 2789), 1);
  EXPECT_EQ(I32At(F, 2793), 10837);
  const int H = 10837;
  EXPECT_EQ(F.mid(H, 2), QByteArray("T\0", 2));
  EXPECT_EQ(I32At(F, H + 33), 15658); // record block
  EXPECT_EQ(I32At(F, H + 37), 1);     // slots
  EXPECT_EQ(I32At(F, H + 41), 1);     // last auto-increment
  EXPECT_EQ(I32At(F, H + 45), 2);     // fields
  EXPECT_EQ(F.mid(H + 49, 3), QByteArray("ID\0", 3));
  EXPECT_EQ(F[H + 49 + 33], ftAutoInc);
  EXPECT_EQ(F[H + 92 + 33], ftInteger);
  EXPECT_EQ(I32At(F, H + 4177), 1); // the primary index "ID"
  const int S = H + 4181;
  EXPECT_EQ(F.mid(S, 3), QByteArray("ID\0", 3));
  EXPECT_EQ(F[S + 33], 1); // tiPrimary
  EXPECT_EQ(I32At(F, S + 34), 0);
  EXPECT_EQ(I32At(F, S + 38), -1);
  EXPECT_EQ(I32At(F, S + 66), 20790);
  EXPECT_EQ(I32At(F, S + 70), 0);
  EXPECT_EQ(I32At(F, 15658), 0);     // no next block
  EXPECT_EQ(I32At(F, 15662), 20782); // record area of record 0
  EXPECT_EQ(F[15666], 0);            // live
  EXPECT_EQ(I32At(F, 20782), 1);     // ID
  EXPECT_EQ(I32At(F, 20786), 7);     // n
  EXPECT_EQ(I32At(F, 20790), 0);     // no next index block
  EXPECT_EQ(I32At(F, 20794), 0);     // item (0, -1)
  EXPECT_EQ(I32At(F, 20798), -1);
}
