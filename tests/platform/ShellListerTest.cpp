// Files on the clipboard, the shell-browser verbs and the file manager's item windows, on temp
// trees with a fake desktop back end.
#include <memory>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "DesktopRecorder.h"
#include "TestUtils.h"
#include "platform/Clipboard.h"
#include "platform/DesktopBackend.h"
#include "platform/FileListMime.h"
#include "platform/Messager.h"
#include "platform/ShellLister.h"

using twtest::ReadFile;
using twtest::TempDir;
using twtest::WriteFile;

namespace {

// Gives each test a temp folder, an empty clipboard, a recording desktop back end and a hook that
// answers Yes and counts. Tests that need another answer or the message text install their own
// hook over it, and TearDown clears whichever is set.
class ShellLister : public ::testing::Test {
protected:
  // Not owned: the object belongs to the installed back end, so the pointer must not be used once
  // TearDown has replaced it.
  twtest::TDesktopRecorder *Fake = nullptr;
  TempDir Dir;
  int Questions = 0;
  void SetUp() override {
    auto F = std::make_unique<twtest::TDesktopRecorder>();
    F->FileManager = false;
    // Taken before the move, which leaves F empty.
    Fake = F.get();
    SetDesktopBackend(std::move(F));
    TMessager::SetAnswerHook([this](const QString &, TMsgDlgType, TMsgDlgButtons) {
      ++Questions;
      return mrYes;
    });
    // The clipboard is shared by the whole process, so files left by an earlier test would
    // otherwise be seen here.
    Clipboard()->Clear();
  }
  void TearDown() override {
    TMessager::SetAnswerHook(nullptr);
    SetDesktopBackend(nullptr);
    Clipboard()->Clear();
  }
  QString Make(const QString &Name, const QByteArray &Bytes = "data") {
    const QString P = Dir.file(Name);
    // EXPECT and not ASSERT, because a fatal check can only be used in a function that returns
    // void.
    EXPECT_TRUE(WriteFile(P, Bytes));
    return P;
  }
};

} // namespace

TEST_F(ShellLister, ClipboardFilesCopyCutAndForeignLists) {
  // The space and the # have to be escaped in a URI, so the first name shows that paths survive
  // the way through the uri list.
  const QString A = Make("a b#.jpg"), B = Make("sub/c.png");
  // Starts as true, so the check below proves that Files sets it to false even when there is
  // nothing on the clipboard.
  bool Cut = true;
  EXPECT_FALSE(Clipboard()->HasFiles());
  EXPECT_TRUE(Clipboard()->Files(&Cut).isEmpty());
  EXPECT_FALSE(Cut);

  Clipboard()->SetFiles({A, B}, false);
  EXPECT_TRUE(Clipboard()->HasFiles());
  EXPECT_EQ(Clipboard()->Files(&Cut), (QStringList{A, B}));
  EXPECT_FALSE(Cut);
  EXPECT_FALSE(Clipboard()->HasFormat("application/x-kde-cutselection"));

  Clipboard()->SetFiles({A}, true);
  EXPECT_EQ(Clipboard()->Files(&Cut), QStringList{A});
  EXPECT_TRUE(Cut);
  EXPECT_TRUE(Clipboard()->HasFormat("application/x-kde-cutselection"));
  // A cut carries the marks of both desktops, so that either kind of file manager can tell it from
  // a copy.
  EXPECT_TRUE(Clipboard()->HasFormat(GnomeCopiedFilesMime));

  // A KDE cut offers only the uri list and its own mark.
  auto *Data = new QMimeData;
  Data->setData(UriListMime, FormatUriList({B}));
  Data->setData("application/x-kde-cutselection", "1");
  // The clipboard takes ownership of the data, so it is not deleted here and the next case
  // allocates its own.
  QGuiApplication::clipboard()->setMimeData(Data);
  EXPECT_EQ(Clipboard()->Files(&Cut), QStringList{B});
  EXPECT_TRUE(Cut);

  // Remote addresses alone are no files to paste.
  Data = new QMimeData;
  Data->setUrls({QUrl("https://example.org/x.jpg")});
  QGuiApplication::clipboard()->setMimeData(Data);
  EXPECT_FALSE(Clipboard()->HasFiles());
}

TEST_F(ShellLister, CopyThenPasteIntoAnotherAndTheOwnFolder) {
  const QString A = Make("a.jpg", "AAA");
  ASSERT_TRUE(QDir(Dir.path()).mkdir("to"));
  TShellLister L;
  L.ObjectName = A; // used while MultiObjects is empty
  ASSERT_TRUE(L.InvokeVerb("copy"));
  // The folder matters only to the paste; the copy above went by the object alone.
  L.Folder = Dir.file("to");
  EXPECT_TRUE(L.InvokeVerb("paste"));
  EXPECT_EQ(ReadFile(Dir.file("to/a.jpg")), "AAA");
  EXPECT_EQ(ReadFile(A), "AAA");
  EXPECT_TRUE(Clipboard()->HasFiles()); // a copy stays on the clipboard
  // Into its own folder: a second name, never over itself.
  L.Folder = Dir.path();
  EXPECT_TRUE(L.InvokeVerb("paste"));
  EXPECT_EQ(ReadFile(Dir.file("a (2).jpg")), "AAA");
  EXPECT_EQ(Questions, 0);
}

TEST_F(ShellLister, PasteOfACutMovesAndEmptiesTheClipboard) {
  const QString A = Make("a.jpg", "A"), B = Make("b.jpg", "B");
  ASSERT_TRUE(QDir(Dir.path()).mkdir("to"));
  TShellLister L;
  // When both are set the list wins, and ObjectName is not used.
  L.MultiObjects = {A, B};
  L.ObjectName = "ignored";
  ASSERT_TRUE(L.InvokeVerb("cut"));
  EXPECT_TRUE(QFileInfo::exists(A)); // nothing moves before the paste
  L.Folder = Dir.file("to");
  // Written with a capital here and in lower case elsewhere: the case of a verb does not matter.
  EXPECT_TRUE(L.InvokeVerb("Paste"));
  EXPECT_FALSE(QFileInfo::exists(A));
  EXPECT_FALSE(QFileInfo::exists(B));
  EXPECT_EQ(ReadFile(Dir.file("to/b.jpg")), "B");
  EXPECT_FALSE(Clipboard()->HasFiles());
  // Nothing (left) to paste, or no folder: refused.
  EXPECT_FALSE(L.InvokeVerb("paste"));
  // Files are put back on the clipboard, so the refusal that follows can only come from the
  // missing folder.
  Clipboard()->SetFiles({Dir.file("to/a.jpg")}, false);
  L.Folder = Dir.file("missing");
  EXPECT_FALSE(L.InvokeVerb("paste"));
}

TEST_F(ShellLister, CutPastedIntoItsOwnFolderSaysSoAndKeepsTheClipboard) {
  const QString A = Make("a.jpg", "A");
  QStringList Said;
  TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
    Said << Msg;
    return mrOk;
  });
  TShellLister L;
  L.ObjectName = A;
  ASSERT_TRUE(L.InvokeVerb("cut"));
  // The trailing slash must not hide that this is the folder the file is already in.
  L.Folder = Dir.path() + '/';
  EXPECT_FALSE(L.InvokeVerb("paste"));
  ASSERT_EQ(Said.size(), 1);
  EXPECT_TRUE(Said[0].contains("a.jpg")) << Said[0].toStdString();
  EXPECT_EQ(ReadFile(A), "A");
  // Nothing was moved, so the cut stays available for a paste into another folder.
  EXPECT_TRUE(Clipboard()->HasFiles());
  // A folder pasted into itself is refused with the file operation's word.
  ASSERT_TRUE(QDir(Dir.path()).mkdir("sub"));
  L.ObjectName = Dir.file("sub");
  ASSERT_TRUE(L.InvokeVerb("copy"));
  L.Folder = Dir.file("sub");
  Said.clear();
  EXPECT_FALSE(L.InvokeVerb("paste"));
  EXPECT_EQ(Said.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(Dir.file("sub/sub")));
}

TEST_F(ShellLister, PasteOfAForeignUriList) {
  TempDir Other;
  const QString F = Other.file("x y.png");
  ASSERT_TRUE(WriteFile(F, "X"));
  auto *Data = new QMimeData;
  // A mixed list: the local file is pasted and the web address is passed over without failing the
  // paste.
  Data->setUrls({QUrl::fromLocalFile(F), QUrl("https://example.org/y.png")});
  QGuiApplication::clipboard()->setMimeData(Data);
  TShellLister L;
  L.Folder = Dir.path();
  EXPECT_TRUE(L.InvokeVerb("paste"));
  EXPECT_EQ(ReadFile(Dir.file("x y.png")), "X");
  // The list bears no cut mark, so it is pasted as a copy and the source stays.
  EXPECT_TRUE(QFileInfo::exists(F));
}

TEST_F(ShellLister, DeleteReportsByTheFirstObject) {
  const QString A = Make("a.jpg"), B = Make("b.jpg");
  TShellLister L;
  L.MultiObjects = {A, B};
  EXPECT_TRUE(L.InvokeVerb("delete"));
  EXPECT_FALSE(QFileInfo::exists(A));
  EXPECT_FALSE(QFileInfo::exists(B));
  // One question covers both files.
  EXPECT_EQ(Questions, 1);
  // Declined: the first object stays.
  const QString C = Make("c.jpg");
  TMessager::SetAnswerHook([](const QString &, TMsgDlgType, TMsgDlgButtons) { return mrNo; });
  L.MultiObjects = {C};
  EXPECT_FALSE(L.InvokeVerb("delete"));
  EXPECT_TRUE(QFileInfo::exists(C));
  // No objects, unknown verbs.
  L.MultiObjects.clear();
  EXPECT_FALSE(L.InvokeVerb("delete"));
  L.ObjectName = C;
  // An object is set this time, so it is the verb that is refused.
  EXPECT_FALSE(L.InvokeVerb("open"));
}

TEST_F(ShellLister, PropertiesAndShowItemsThroughTheFileManager) {
  const QString A = Make("a.jpg"), B = Make("sub/b.jpg");
  TShellLister L;
  L.MultiObjects = {A, B};
  // No file manager: Properties fails, ShowItems opens the first item's folder.
  EXPECT_FALSE(L.InvokeVerb("Properties"));
  // B comes first, so the folder opened is sub and not the one that holds A.
  EXPECT_TRUE(DesktopBackend().ShowItems({B, A}));
  EXPECT_EQ(Fake->Opened, QList<QUrl>{QUrl::fromLocalFile(Dir.file("sub"))});
  EXPECT_TRUE(DesktopBackend().ShowItems({Dir.file("sub/")})); // a folder: shown in its parent
  EXPECT_EQ(Fake->Opened.last(), QUrl::fromLocalFile(Dir.path()));
  EXPECT_FALSE(DesktopBackend().ShowItems({}));
  // Three entries for four calls: the verb, then ShowItems for the two files and for the folder.
  // The empty list was turned down before it reached the file manager.
  EXPECT_EQ(Fake->Methods, (QStringList{"ShowItemProperties", "ShowItems", "ShowItems"}));
  EXPECT_EQ(Fake->Items.front(), (QStringList{A, B}));

  Fake->FileManager = true;
  // Emptied so that the last check shows that no folder is opened once the file manager answers.
  Fake->Opened.clear();
  EXPECT_TRUE(L.InvokeVerb("properties"));
  EXPECT_TRUE(DesktopBackend().ShowItems({A}));
  EXPECT_TRUE(Fake->Opened.isEmpty());
}
