/*
 * Runs the open and colour dialogs with hooks in the user's place, and without hooks, where both
 * behave as cancelled. A hook's answer to an open request still passes through the request's own
 * rules on existence, predicate and single choice. The hooks outlive the test that sets them, so
 * each such test puts back nullptr at its end.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "TestUtils.h"
#include "platform/FileDialogs.h"

TEST(FileDialogs, OffscreenWithoutHookCancels) {
  EXPECT_TRUE(ExecuteOpenDialog({QStringLiteral("Open"), {}, {}, false, {}}).isEmpty());
  QColor C(Qt::red);
  EXPECT_FALSE(ExecuteColorDialog(C));
  EXPECT_EQ(C, QColor(Qt::red));
}

TEST(FileDialogs, HookAnswersAreFilteredByTheRequest) {
  twtest::TempDir D;
  ASSERT_TRUE(twtest::WriteFile(D.file("tool"), "#!/bin/sh\n"));
  ASSERT_TRUE(twtest::WriteFile(D.file("readme.txt"), "x"));
  QFile::setPermissions(D.file("tool"), QFile::permissions(D.file("tool")) | QFileDevice::ExeOwner);
  TOpenDialogRequest Seen;
  SetOpenDialogHook([&](const TOpenDialogRequest &R) {
    Seen = R;
    // The missing name and the folder fall out under every request below. The predicate also drops
    // readme.txt, which leaves tool.
    return QStringList{D.file("readme.txt"), D.file("missing"), D.path(), D.file("tool")};
  });
  TOpenDialogRequest R{QStringLiteral("Programs"), {QStringLiteral("All files (*)")}, D.path(), true,
                       [](const QString &F) { return F.endsWith(QStringLiteral("tool")); }};
  EXPECT_EQ(ExecuteOpenDialog(R), QStringList{D.file("tool")});
  EXPECT_EQ(Seen.Title, QStringLiteral("Programs"));
  EXPECT_EQ(Seen.InitialDir, D.path());
  // Without a predicate every existing file passes; a single choice keeps the first.
  R.Accepts = nullptr;
  EXPECT_EQ(ExecuteOpenDialog(R), (QStringList{D.file("readme.txt"), D.file("tool")}));
  R.MultiSelect = false;
  EXPECT_EQ(ExecuteOpenDialog(R), QStringList{D.file("readme.txt")});
  SetOpenDialogHook(nullptr);
}

TEST(FileDialogs, ColorHookChangesTheColourOnlyOnOk) {
  QColor C(Qt::red);
  SetColorDialogHook([](QColor &X) {
    EXPECT_EQ(X, QColor(Qt::red));
    // The hook changes its colour and then reports a cancel, so this blue must not reach C.
    X = Qt::blue;
    return false;
  });
  EXPECT_FALSE(ExecuteColorDialog(C));
  EXPECT_EQ(C, QColor(Qt::red));
  SetColorDialogHook([](QColor &X) {
    X = Qt::blue;
    return true;
  });
  EXPECT_TRUE(ExecuteColorDialog(C, QStringLiteral("Colour")));
  EXPECT_EQ(C, QColor(Qt::blue));
  SetColorDialogHook(nullptr);
}
