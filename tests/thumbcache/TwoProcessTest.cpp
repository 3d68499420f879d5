// Two processes on one database at once: each takes slots for folders of its own and makes the
// thumbnails of one shared folder into it with the update thread. Both finish, and the file
// reads back whole: every slot taken once, every row there and readable in both orders.
// The processes are this suite's executable started again with TW_THUMB_CHILD set (see
// SuiteStart.cpp); they start together at a gate of two files.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "TestUtils.h"
#include "ThumbCacheTestUtils.h"
#include "thumbdb/ThumbMaker.h"
#include "thumbdb/UpdateThumbsThread.h"

using namespace twtest;
using namespace thumbtest;

namespace {

constexpr int OwnFolders = 12;

QString OwnFolder(const QString &Who, int I) {
  return QStringLiteral("/two/%1/%2/").arg(Who).arg(I);
}

// The items of the PNGs in Folder, as the list would hold them.
std::vector<TThumbItem> ListFolder(const QString &Folder) {
  std::vector<TThumbItem> Items;
  for (const QString &Name : QDir(Folder).entryList({"*.png"}, QDir::Files, QDir::Name)) {
    const TFileSizeAndTime ST = GetFileSizeAndTime(Folder + Name);
    TThumbItem T;
    T.FolderPath = Folder;
    T.FileName = Name;
    T.FileSize = ST.Size;
    T.FileTime = ST.DosTime;
    Items.push_back(T);
  }
  return Items;
}

int Fail(const char *What) {
  std::fprintf(stderr, "child: %s\n", What);
  return 1;
}

} // namespace

// The child's work; its exit code.
int TwoProcessChild() {
  const QString Db = qEnvironmentVariable("TW_THUMB_CHILD_DB");
  const QString Shared = qEnvironmentVariable("TW_THUMB_CHILD_FOLDER");
  const QString Gate = qEnvironmentVariable("TW_THUMB_CHILD_GATE");
  const QString Who = qEnvironmentVariable("TW_THUMB_CHILD");
  const QString Other = Who == "a" ? "b" : "a";
  if (!WriteFile(Gate + "/ready-" + Who, "1"))
    return Fail("gate");
  QElapsedTimer Waited;
  Waited.start();
  while (!QFileInfo::exists(Gate + "/ready-" + Other))
    if (Waited.elapsed() > 60000)
      return Fail("the other process never came");
    else
      QThread::msleep(1);

  const std::vector<TThumbItem> Items = ListFolder(Shared);
  TThumbCache C;
  C.Bind(Db);
  for (int I = 0; I < OwnFolders; ++I)
    if (C.AssignFolderSlot(OwnFolder(Who, I)) < 1)
      return Fail("own folder slot");
  if (!C.OpenFolderCache(Shared))
    return Fail("shared folder slot");
  std::atomic<bool> Stop{false};
  TThumbThreadSetup S;
  S.Items = Items;
  S.Workers = 2;
  S.SkipReconcile = true;
  S.ExtensionFilter = {".PNG"};
  S.WaitUnlocked = [](const QString &) {};
  S.Cache = &C;
  S.CacheOn = true;
  TUpdateThumbsThread T(std::move(S), Stop);
  T.Start();
  T.WaitFor();
  if (T.Done != static_cast<int>(Items.size()))
    return Fail("thumbnails missing");
  C.CloseAll();
  return 0;
}

TEST(ThumbCacheTwoProcesses, BothAppendAndTheFileReadsBackWhole) {
  TempDir Images, DbDir, Gate;
  MakeFolder(Images, 60);
  const QString Shared = Images.path() + "/";
  const QString Db = DbDir.file("RERovida.db");
  {
    TThumbCache C;
    ASSERT_TRUE(C.CreateThumbDB(Db, 2));
    C.CloseAll();
  }
  QProcess Children[2];
  const char *Names[2] = {"a", "b"};
  for (int I = 0; I < 2; ++I) {
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("TW_THUMB_CHILD", Names[I]);
    Env.insert("TW_THUMB_CHILD_DB", Db);
    Env.insert("TW_THUMB_CHILD_FOLDER", Shared);
    Env.insert("TW_THUMB_CHILD_GATE", Gate.path());
    Children[I].setProcessEnvironment(Env);
    Children[I].setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Children[I].start(QCoreApplication::applicationFilePath(), {});
  }
  for (QProcess &P : Children) {
    ASSERT_TRUE(P.waitForFinished(120000));
    EXPECT_EQ(P.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(P.exitCode(), 0);
  }

  TThumbCache C;
  C.Bind(Db);
  EXPECT_EQ(C.ReadDBSettings(), std::make_pair(9, 2));
  // Every folder has one slot: the shared one and each process's own.
  std::set<QString> Folders;
  ASSERT_TRUE(C.OpenFolderTable());
  int Used = 0;
  for (TMiniTable *F = C.FolderListDB; !F->Eof(); F->Next())
    if (F->FieldByName("lastAccessTime")->AsDateTime() > 0) {
      ++Used;
      Folders.insert(F->FieldByName("folderName")->AsString());
    }
  C.CloseFolderTable();
  std::set<QString> Expected = {Shared};
  for (const char *Who : Names)
    for (int I = 0; I < OwnFolders; ++I)
      Expected.insert(OwnFolder(Who, I));
  EXPECT_EQ(Used, int(Expected.size()));
  EXPECT_EQ(Folders, Expected);
  // The shared folder's table: each file twice (once per process), every picture whole, the
  // same rows in ItemNO order.
  ASSERT_TRUE(C.OpenFolderCache(Shared));
  TMiniTable *T = C.CacheDB;
  std::multiset<QString> Rows, Indexed;
  int BadPictures = 0;
  for (T->First(); !T->Eof(); T->Next()) {
    TCacheRow Row;
    TThumbCache::ReadCacheRow(T, Row);
    Rows.insert(Row.FileName);
    TPxBitmap B;
    if (!TThumbMaker::LoadJpegBlob(TThumbCache::ReadCacheBlob(T), B) || B.GetWidth() != 16)
      ++BadPictures;
  }
  T->SetIndexName("IDX_ItemNO");
  for (T->First(); !T->Eof(); T->Next())
    Indexed.insert(T->FieldByName("fileName")->AsString());
  EXPECT_EQ(BadPictures, 0);
  EXPECT_EQ(Rows.size(), 120u);
  for (const TThumbItem &I : ListFolder(Shared))
    EXPECT_EQ(Rows.count(I.FileName), 2u) << I.FileName.toStdString();
  EXPECT_EQ(Indexed, Rows);
}
