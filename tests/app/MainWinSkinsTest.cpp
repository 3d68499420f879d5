#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>

#include "MainWinTestUtils.h"
#include "DesktopRecorder.h"
#include "ShellTestUtils.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "controls/FileListView.h"
#include "controls/ShellFolderTree.h"
#include "platform/DesktopBackend.h"
#include "platform/Graphics.h"
#include "viewer/InfoPanel.h"

using namespace twtest;

namespace {

std::unique_ptr<TMainWin> StartWithSkin(int Skin, const std::function<void(TMainWin &)> &Prepare = {}) {
  return StartMainWin(
      {},
      [Skin](TProgramSettings &S) {
        S.SkinNewNo = Skin;
        S.LaunchMode = 0;
        S.StartUpFolder = "0";
      },
      Prepare);
}

void Click(TMainWin &Win, int Skin) {
  Win.MenuItem(QStringLiteral("SkinMenu%1").arg(Skin))->trigger();
}

int Ticked(TMainWin &Win) {
  int Found = 0;
  for (int N = 1; N <= 10; ++N)
    if (Win.MenuItem(QStringLiteral("SkinMenu%1").arg(N))->isChecked())
      Found = Found ? -1 : N;
  return Found;
}

// A left click in the middle of W, as the mouse gives it.
void LeftClick(QWidget *W) {
  const QPointF At(W->width() / 2.0, W->height() / 2.0);
  QMouseEvent Press(QEvent::MouseButtonPress, At, W->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(W, &Press);
  QMouseEvent Release(QEvent::MouseButtonRelease, At, W->mapToGlobal(At), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(W, &Release);
}

// The colour a view shows in its empty bottom-right corner.
QColor Shown(QAbstractItemView *View) {
  View->resize(300, 200);
  const QImage I = View->viewport()->grab().toImage();
  return I.pixelColor(I.width() - 3, I.height() - 3);
}

} // namespace

// Every view of the file list shows the list's colour and the tree its own, under a light skin
// as under the dark one.
TEST(MainWinSkins, ListViewsAndTreeShowTheirSettingsColours) {
  auto Win = StartWithSkin(9);
  Win->show();
  TProgramSettings &S = *Win->ProgramSettings();
  TMainFrame *F = Win->MainFrame();
  for (int Skin : {9, 10}) {
    SCOPED_TRACE(Skin);
    Click(*Win, Skin);
    for (auto *Button : {F->TumbnailsButton, F->DetailsButton, F->IconListButton}) {
      Button->click();
      EXPECT_EQ(Shown(F->ListView->ActiveView()), ToQColor(S.BrowserBKColor)) << Button->objectName().toStdString();
    }
    EXPECT_EQ(Shown(F->DirTree), ToQColor(S.FolderTreeBKColor));
  }
}

TEST(MainWinSkins, DarkSkinSwitchesTheBrowserColoursBothWays) {
  TMessageRecorder Messages;
  auto Win = StartWithSkin(9);
  TProgramSettings &S = *Win->ProgramSettings();
  S.TagColor = RGB(1, 2, 3);
  Click(*Win, 10);
  EXPECT_EQ(S.BorderColor, RGB(192, 192, 192));
  EXPECT_EQ(S.SelectedBorderColor, RGB(238, 88, 38));
  EXPECT_EQ(S.SizeLabelColor, RGB(220, 220, 220));
  EXPECT_EQ(S.DragIndicatorColor, RGB(0, 230, 0));
  EXPECT_EQ(S.TagColor, RGB(1, 2, 3)); // entering keeps the tag colour
  EXPECT_EQ(S.BrowserBKColor, RGB(53, 53, 53));
  EXPECT_EQ(S.BrowserTextColor, RGB(230, 230, 230));
  EXPECT_EQ(S.FolderTreeBKColor, RGB(53, 53, 53));
  EXPECT_EQ(S.FolderTreeTextColor, RGB(230, 230, 230));
  EXPECT_EQ(S.NormalBKColor, clBlack);
  EXPECT_FALSE(S.HotTrack);
  EXPECT_EQ(S.SkinNewNo, 10);
  EXPECT_EQ(S.SkinNo, 10);
  EXPECT_EQ(Ticked(*Win), 10);
  EXPECT_TRUE(qApp->styleSheet().contains("Windows Dark"));
  // The frame follows: its views and the viewer's background.
  EXPECT_EQ(Shown(Win->MainFrame()->DirTree), QColor(53, 53, 53));
  EXPECT_EQ(Win->MainFrame()->Img.Background(), clBlack);
  QTableWidget *Grid = Win->MainFrame()->Rooms().Info().Grid();
  ASSERT_TRUE(Grid);
  EXPECT_EQ(Grid->columnWidth(1), 185); // no margin in the dark skin

  // The same skin again changes nothing, not even colours changed meanwhile.
  S.BrowserBKColor = RGB(9, 9, 9);
  Click(*Win, 10);
  EXPECT_EQ(S.BrowserBKColor, RGB(9, 9, 9));

  // Leaving the dark skin restores the light colours and sets the tag colour.
  Click(*Win, 6);
  EXPECT_EQ(S.BorderColor, RGB(160, 160, 160));
  EXPECT_EQ(S.SelectedBorderColor, RGB(49, 106, 197));
  EXPECT_EQ(S.SizeLabelColor, RGB(80, 80, 80));
  EXPECT_EQ(S.DragIndicatorColor, RGB(236, 76, 19));
  EXPECT_EQ(S.TagColor, RGB(255, 0, 128));
  EXPECT_EQ(S.BrowserBKColor, RGB(244, 243, 234));
  EXPECT_EQ(S.BrowserTextColor, clBlack);
  EXPECT_EQ(S.FolderTreeBKColor, RGB(244, 243, 234));
  EXPECT_EQ(S.FolderTreeTextColor, clBlack);
  EXPECT_EQ(S.NormalBKColor, RGB(200, 200, 200));
  EXPECT_TRUE(S.HotTrack);
  EXPECT_TRUE(qApp->styleSheet().contains("Windows XP"));
  EXPECT_EQ(Grid->columnWidth(1), 188);

  // Light to light keeps the colours.
  S.BrowserBKColor = RGB(7, 7, 7);
  Click(*Win, 2);
  EXPECT_EQ(S.BrowserBKColor, RGB(7, 7, 7));
  EXPECT_EQ(Ticked(*Win), 2);
  EXPECT_TRUE(Messages.Texts.isEmpty());
}

TEST(MainWinSkins, MenuPanelHeightFollowsTheSkin) {
  const int Heights[][2] = {{1, 22}, {2, 21}, {3, 21}, {4, 20}, {5, 20}, {6, 22}, {7, 22},
                            {8, 22}, {9, 20}, {10, 21}, {0, 22}, {11, 22}};
  for (const auto &H : Heights)
    EXPECT_EQ(TMainWin::MenuPanelHeight(H[0]), H[1]) << H[0];
  auto Win = StartWithSkin(6);
  EXPECT_EQ(Win->MenuPanel->height(), 22);
  Click(*Win, 4);
  EXPECT_EQ(Win->MenuPanel->height(), 20);
}

TEST(MainWinSkins, UnusableSheetsRecordFiveAndKeepTheLook) {
  TempDir Skins;
  WriteFile(Skins.file("3.qss"), "QMenuBar { color: red; } } {{ QMenu {");
  WriteFile(Skins.file("6.qss"), "/* Windows XP test sheet */ QMenuBar { color: #101010; }");
  TMessageRecorder Messages;
  qApp->setStyleSheet(QString());
  // At start: the plain look and one error, once the deferred start has run.
  auto Win = StartWithSkin(3, [&](TMainWin &W) { W.FSkinFolder = Skins.path() + '/'; });
  TProgramSettings &S = *Win->ProgramSettings();
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
  EXPECT_EQ(S.SkinNewNo, 5);
  EXPECT_EQ(S.SkinNo, 5);
  EXPECT_EQ(Ticked(*Win), 5);
  ASSERT_EQ(Messages.Texts.size(), 1);
  EXPECT_EQ(Messages.Types[0], mtError);
  EXPECT_TRUE(Messages.Texts[0].contains(Skins.file("3.qss"))) << Messages.Texts[0].toStdString();

  // From the menu: a good sheet, then a missing one keeps the good look without a word.
  Messages.Clear();
  Click(*Win, 6);
  EXPECT_TRUE(qApp->styleSheet().contains("Windows XP test sheet"));
  Click(*Win, 8);
  EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.value(0).toStdString();
  EXPECT_TRUE(qApp->styleSheet().contains("Windows XP test sheet"));
  EXPECT_EQ(S.SkinNewNo, 5);
  EXPECT_EQ(Ticked(*Win), 5);
}

// "Skin Window Borders" switches the window between the window manager's frame and its own:
// frameless, with caption and title buttons beside the menus.
TEST(MainWinSkins, SkinWindowBordersSwitchTheWindowFrame) {
  auto Win = StartWithSkin(9, [](TMainWin &W) { W.resize(900, 600); });
  Win->show();
  TProgramSettings &S = *Win->ProgramSettings();
  ASSERT_FALSE(S.SkinWinBorder);
  QWidget *Buttons = Win->findChild<QWidget *>("SkinTitleButtons");
  EXPECT_FALSE(Win->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(!Buttons || !Buttons->isVisible());

  Win->SkinWinBorder->trigger();
  EXPECT_TRUE(S.SkinWinBorder);
  EXPECT_TRUE(Win->SkinWinBorder->isChecked());
  EXPECT_EQ(Win->SkinWinBorder->property("Tag").toInt(), 0);
  EXPECT_TRUE(Win->isVisible());
  EXPECT_TRUE(Win->windowFlags() & Qt::FramelessWindowHint);
  Buttons = Win->findChild<QWidget *>("SkinTitleButtons");
  ASSERT_TRUE(Buttons);
  EXPECT_TRUE(Buttons->isVisible());
  EXPECT_EQ(Win->findChild<QLabel *>("SkinTitleCaption")->text(), Win->windowTitle());
  // The maximise button, as a user clicks it, maximises and restores.
  auto *Max = Win->findChild<QToolButton *>("SkinMaximizeButton");
  const bool Maximized = Win->isMaximized();
  LeftClick(Max);
  EXPECT_EQ(Win->isMaximized(), !Maximized);
  LeftClick(Max);
  EXPECT_EQ(Win->isMaximized(), Maximized);

  // While the frame ticks the item itself (tag 1) the handler does nothing.
  Win->SkinWinBorder->setProperty("Tag", 1);
  Win->SkinWinBorderClick(Win->SkinWinBorder);
  EXPECT_TRUE(S.SkinWinBorder);
  Win->SkinWinBorder->setProperty("Tag", 0);

  // Off again: the window manager's frame; the next start comes up skinned when stored so.
  Win->SkinWinBorder->trigger();
  EXPECT_FALSE(S.SkinWinBorder);
  EXPECT_FALSE(Win->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(Buttons->isVisible());
  EXPECT_TRUE(Win->isVisible());
  auto Skinned = CreateMainWin({}, [](TProgramSettings &T) { T.SkinWinBorder = true; });
  EXPECT_TRUE(Skinned->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(Skinned->SkinWinBorder->isChecked());
  // Its close button closes the program as Exit does.
  Skinned->ShowAtStart();
  LeftClick(Skinned->findChild<QToolButton *>("SkinCloseButton"));
  EXPECT_FALSE(Skinned->isVisible());
}

TEST(MainWinHelp, OpensTheTopicOfTheLanguageInUse) {
  TempDir Languages;
  WriteFile(Languages.file("RERovidaHelp_9/index.html"), "<p>Norsk</p>");
  TempDir NoHelp;
  const QString Bundled = QFileInfo(qEnvironmentVariable("TW_TEST_DATA_DIR") + "/../../data/help/").canonicalFilePath();
  const struct {
    int LanguageNo;
    bool WithHelp;
    const char *Item;
    QString Opened; // empty: nothing opens
  } Cases[] = {
      {1, true, "Help3", Bundled + "/ViewingImages.htm"},
      {1, true, "LicenseAgreement1", Bundled + "/License.htm"},
      // Norwegian has its own help, opened without a topic.
      {9, true, "Help3", Languages.path() + "/RERovidaHelp_9/index.html"},
      // A language without help of its own opens the English help.
      {6, true, "Help3", Bundled + "/ViewingImages.htm"},
      {1, false, "Help3", QString()},
      {1, false, "LicenseAgreement1", QString()},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(std::string(C.Item) + " " + std::to_string(C.LanguageNo));
    TMainWin Win;
    Win.ChooseSettingsFolder();
    Win.LoadSettings();
    Win.ProgramSettings()->LanguageNo = C.LanguageNo;
    Win.FLanguageFolder = Languages.path() + '/';
    if (!C.WithHelp)
      Win.FHelpFolder = NoHelp.path() + '/';
    const twtest::TRecordedDesktop Desk;
    Win.MenuItem(C.Item)->trigger();
    const QList<QUrl> &Urls = Desk->Opened;
    if (C.Opened.isEmpty()) {
      EXPECT_TRUE(Urls.isEmpty());
    } else {
      ASSERT_EQ(Urls.size(), 1);
      EXPECT_EQ(QFileInfo(Urls[0].toLocalFile()).canonicalFilePath(), C.Opened);
    }
  }
}
