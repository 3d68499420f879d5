// A screen capture saved to a file remembers the chosen format only when the save succeeded.

#include <gtest/gtest.h>

#include <QFileInfo>

#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "browser/FolderNav.h"
#include "browser/MainFrame.h"
#include "controls/ImgDialogs.h"
#include "platform/Messager.h"
#include "platform/ScreenGrab.h"
#include "settings/ProgramSettings.h"
#include "tools/capture/ScreenCapture.h"

using namespace twtest;

TEST(CaptureSaveFormat, OnlyASuccessfulSaveChangesTheRememberedFormat) {
  auto W = StartMainWin();
  TMainFrame &F = *W->MainFrame();
  TProgramSettings &S = *W->ProgramSettings();
  screencapture::SetScreenSource([] {
    return QList<TScreenGrabber::TScreen>{{QRect(0, 0, 64, 48), [] {
                                             QImage I(64, 48, QImage::Format_RGB32);
                                             I.fill(qRgb(10, 120, 200));
                                             return I;
                                           }}};
  });
  QStringList Errors;
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Errors << Text;
    return int(mrOk);
  });
  TempDir D;
  F.Rooms().Nav().SetOpenFolder(D.path() + u'/');
  S.NewImageSaveFormat = QStringLiteral(".png");
  S.ScreenCaptureDestionation = 2;
  QString Answer;
  TImgFileDialog::SetTestHook([&](TImgFileDialog &Dialog) {
    Dialog.FileName = Answer;
    return true;
  });

  // Into a folder that is not there: the save fails and says so; PNG stays the format.
  Answer = D.file(QStringLiteral("gone/shot.bmp"));
  F.CapturetheEntireScreenMenuClick();
  EXPECT_FALSE(QFileInfo::exists(Answer));
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_EQ(S.NewImageSaveFormat.str(), u".png");
  // The failure's head, then why on the next line.
  EXPECT_TRUE(Errors[0].startsWith(
      QStringLiteral("Failed to save the file, it may be read-only or used by another program.\n")))
      << Errors[0].toStdString();
  EXPECT_TRUE(Errors[0].contains(QStringLiteral("No such file or directory"))) << Errors[0].toStdString();

  // Under a name whose folder is a file: it says so.
  WriteFile(D.file(QStringLiteral("blk.png")), "a file");
  Answer = D.file(QStringLiteral("blk.png/shot.bmp"));
  Errors.clear();
  F.CapturetheEntireScreenMenuClick();
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].endsWith(QStringLiteral("\nNot a directory"))) << Errors[0].toStdString();

  // A save that works takes its extension.
  Answer = D.file(QStringLiteral("shot.bmp"));
  F.CapturetheEntireScreenMenuClick();
  EXPECT_TRUE(QFileInfo(Answer).size() > 0);
  EXPECT_EQ(S.NewImageSaveFormat.str(), u".bmp");

  TImgFileDialog::SetTestHook(nullptr);
  TMessager::SetAnswerHook(nullptr);
  screencapture::SetScreenSource(nullptr);
}
