/*
 * Checks how the browser's main frame finds its thumbnail database and how it runs modal forms.
 * The database path comes from the text file DBPath.db in the window's settings folder, with the
 * cache folder as the fallback. A frame is built on a main window, so the window has to be created
 * first and outlive it. Modal forms are answered by a TModalForms hook, so no user is needed.
 */
#include <optional>

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QTimer>

#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "browser/ThumbCacheLink.h"
#include "platform/Messager.h"
#include "platform/base/AppPaths.h"

using namespace twtest;

TEST(MainFrame, ThumbnailDatabaseFileName) {
  TempDir D;
  const QString Db = D.file("db");
  ASSERT_TRUE(QDir().mkpath(Db));
  struct {
    const char *What;
    std::optional<QString> DBPath; // the "DBPath.db" text; none: no file
    QString Expected;              // empty: the settings folder's
  } const Cases[] = {
      {"no DBPath.db", std::nullopt, ""},
      {"a folder", Db + "\r\n", Db + "/RERovida.db"},
      {"a folder with its slash", Db + "/\r\n", Db + "/RERovida.db"},
      {"switched off", "*" + Db + "\r\n", Db + "/RERovida.db"},
      {"a missing folder", D.file("gone") + "\r\n", ""},
      {"an empty file", "", ""},
  };
  for (const auto &C : Cases) {
    auto Win = CreateMainWin();
    if (C.DBPath) {
      // The settings folder is known once the window exists, so the file is written between
      // creating the window and creating the frame.
      ASSERT_TRUE(WriteFile(Win->ConfigFolder() + "DBPath.db", C.DBPath->toUtf8()));
    }
    TMainFrame Frame(Win.get());
    // The line break and a leading * are stripped and a slash is added when missing. An empty file
    // or a folder that does not exist falls back to the cache folder.
    EXPECT_EQ(Frame.Rooms().ThumbLink().GetThumbDBFileName(),
              C.Expected.isEmpty() ? CacheFolder() + "RERovida.db" : C.Expected)
        << C.What;
  }
}

TEST(MainFrame, ModalFormsAndSkeletonParts) {
  auto Win = CreateMainWin();
  TMainFrame Frame(Win.get());
  EXPECT_EQ(Frame.MenuImageList.size(), TMainFrame::FolderIconIndex + 1);
  EXPECT_FALSE(Frame.MenuImageList[TMainFrame::FolderIconIndex].isNull());
  EXPECT_TRUE(Frame.IsBrowserView());
  EXPECT_FALSE(Frame.IsWindowedViewer());

  // The form runs through the shared modal hook, with FModalShown set meanwhile.
  for (int Expected : {mrOk, mrCancel, mrYes}) {
    QDialog Form;
    bool ShownFlag = false;
    // The hook's callback runs while the form counts as shown, the one moment at which the flag
    // can be seen set.
    TModalForms Forms(Expected, [&](QDialog *) { ShownFlag = Frame.FModalShown; });
    EXPECT_EQ(Frame.ShowModalForm(&Form), Expected);
    EXPECT_TRUE(ShownFlag);
    EXPECT_FALSE(Frame.FModalShown);
  }
}
