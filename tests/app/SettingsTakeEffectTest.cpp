// Settings that act on the running program: colour management from the start and at OK, the
// list hints at OK and after a drag over the list.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QCoreApplication>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QPushButton>

#include "../browser/HistoryTestUtils.h"
#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "browser/MainFrame.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/ColorConvert.h"
#include "platform/FileListMime.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/FullScreenWindow.h"
#include "editing/Editing.h"
#include "browser/ThumbCacheLink.h"

using namespace twtest;

namespace {

// Opens the settings window from the main window; Act plays the user inside it.
void InSettings(TMainWin &Win, const std::function<void(TSettingsWindow &)> &Act) {
  TModalForms Forms(mrOk, [&](QDialog *D) { Act(*static_cast<TSettingsWindow *>(D)); });
  Win.Settings1Click(nullptr);
  ASSERT_EQ(Forms.Shown, QStringList({"SettingsWindow"}));
}

void ClickOK(TSettingsWindow &W) {
  W.BntOK->click();
}

} // namespace

TEST(SettingsTakeEffect, ColorManagementFollowsTheSettingFromTheStartAndAtOK) {
  for (const bool On : {true, false}) {
    EnableColorManagement = !On;
    auto Win = StartMainWin({}, [&](TProgramSettings &S) { S.UseCMS = On; });
    EXPECT_EQ(EnableColorManagement.load(), On);
    InSettings(*Win, [&](TSettingsWindow &W) {
      EXPECT_EQ(W.ChkUseCMS->isChecked(), On);
      W.ChkUseCMS->click();
      ClickOK(W);
    });
    EXPECT_EQ(EnableColorManagement.load(), !On);
    EXPECT_EQ(Win->ProgramSettings()->UseCMS, !On);
  }
  EnableColorManagement = false;
}

TEST(SettingsTakeEffect, HintsSwitchAtOKAndADragOverTheListKeepsThem) {
  auto Win = StartMainWin({}, [](TProgramSettings &S) { S.ShowFloatingHintBox = true; });
  TMainFrame *Fr = Win->MainFrame();
  ASSERT_TRUE(Fr);
  TThumbnailDelegate *Cells = Fr->ListView->ThumbDelegate();
  EXPECT_TRUE(Cells->ShowTips);
  InSettings(*Win, [](TSettingsWindow &W) {
    W.ChkShowFloatingHintBox->click();
    ClickOK(W);
  });
  EXPECT_FALSE(Cells->ShowTips);

  // A drag of the list's own items enters and leaves the thumbnails.
  QMimeData Data;
  WriteFileList(Data, {QCoreApplication::applicationFilePath()});
  MarkOwnListDrag(Data);
  QWidget *Port = Fr->ListView->IconView()->viewport();
  QDragEnterEvent Enter(QPoint(5, 5), Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Port, &Enter);
  QDragLeaveEvent Leave;
  QCoreApplication::sendEvent(Port, &Leave);
  EXPECT_FALSE(Cells->ShowTips);

  InSettings(*Win, [](TSettingsWindow &W) {
    W.ChkShowFloatingHintBox->click();
    ClickOK(W);
  });
  EXPECT_TRUE(Cells->ShowTips);
}

// A new "Open images in" shows the viewer's image again at the zoom it gives.
TEST(SettingsTakeEffect, OpenImagesInRefitsTheShownImageAtOK) {
  TempDir D;
  const QString File = D.file("large.png");
  QImage Large(2400, 1800, QImage::Format_RGB32);
  Large.fill(Qt::darkCyan);
  ASSERT_TRUE(Large.save(File));
  auto Win = StartMainWin({File}, [](TProgramSettings &S) {
    S.LaunchMode = 2;
    S.BestFitWhenOpen = 1;
  });
  TMainFrame *Fr = Win->MainFrame();
  ASSERT_TRUE(Fr && Fr->IsWindowedViewer());
  ASSERT_EQ(Fr->GetCurrentFile(), File);
  ASSERT_LT(Fr->Img.Zoom(), 100);
  InSettings(*Win, [](TSettingsWindow &W) {
    W.OpenImagesIn->setCurrentIndex(0); // "Actual Size"
    ClickOK(W);
  });
  EXPECT_EQ(Win->ProgramSettings()->BestFitWhenOpen, 0);
  EXPECT_EQ(Fr->Img.Zoom(), 100);
}

// Settings changed from full screen reach the full-screen window's thumbnail strip at OK.
TEST(SettingsTakeEffect, TheFullScreenStripTakesNewCellSettings) {
  TempDir D;
  const QString File = D.file("a.png");
  QImage Image(64, 48, QImage::Format_RGB32);
  Image.fill(Qt::darkCyan);
  ASSERT_TRUE(Image.save(File));
  auto Win = CreateMainWin({File}, [](TProgramSettings &S) {
    S.LaunchMode = 1;
    S.ThumbnailBorder = 2;
  });
  TMainFrame *Fr = Win->MainFrame();
  ASSERT_TRUE(Fr);
  Win->MenuItem(QStringLiteral("FullScreen1"))->trigger(); // View > Full Screen
  ASSERT_TRUE(SettleUntil([&] { return Fr->IsFullScreen() && Fr->Rooms().Full().FullScreenWindow(); }));
  TFullScreenStrip *Strip = Fr->Rooms().Full().FullScreenWindow()->ListView;
  ASSERT_TRUE(Strip);
  ASSERT_EQ(Strip->ThumbDelegate()->Settings().ThumbnailBorder, 2);
  InSettings(*Win, [](TSettingsWindow &W) {
    W.ThumbNailBorder->setCurrentIndex(0); // "None"
    W.LayoutColorScheme->setCurrentIndex(4); // "Dark" (sets "Round" first, then the colours)
    W.ThumbNailBorder->setCurrentIndex(1); // "Rectangle"
    ClickOK(W);
  });
  EXPECT_EQ(Strip->ThumbDelegate()->Settings().ThumbnailBorder, 1);
  EXPECT_EQ(Strip->ThumbDelegate()->Settings().ListColor, QColor(53, 53, 53));
  Fr->Rooms().ThumbLink().WaitForThumbThread();
}
