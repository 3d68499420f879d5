// The wallpaper of a bare X window manager: the picture laid out for the screen, and the root
// window's background against a real X server (ctest runs the second under xvfb-run).

#include <memory>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include "TestUtils.h"
#include "platform/DesktopBackend.h"
#include "platform/X11RootWallpaper.h"

TEST(X11RootWallpaper, PictureIsCentredTiledOrStretched) {
  QImage Red(40, 20, QImage::Format_RGB32);
  Red.fill(Qt::red);
  const QSize Screen(100, 60);
  const QImage Centred = LayOutRootPicture(Red, Screen, Qt::blue, false, false);
  ASSERT_EQ(Centred.size(), Screen);
  EXPECT_EQ(Centred.pixelColor(50, 30), QColor(Qt::red));
  EXPECT_EQ(Centred.pixelColor(29, 30), QColor(Qt::blue)); // left of (100 - 40) / 2
  EXPECT_EQ(Centred.pixelColor(30, 20), QColor(Qt::red));
  EXPECT_EQ(LayOutRootPicture(Red, Screen, Qt::blue, true, false).size(), Red.size()); // the server repeats it
  const QImage Stretched = LayOutRootPicture(Red, Screen, Qt::blue, false, true);
  EXPECT_EQ(Stretched.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(Stretched.pixelColor(99, 59), QColor(Qt::red));
  EXPECT_TRUE(LayOutRootPicture(Red, QSize(), Qt::blue, false, false).isNull());
}

TEST(X11RootWallpaperOnX, TheRootShowsThePictureAndTheColour) {
  if (QGuiApplication::platformName() != u"xcb") {
    EXPECT_FALSE(X11RootAvailable());
    GTEST_SKIP() << "no X server";
  }
  ASSERT_TRUE(X11RootAvailable());
  twtest::TempDir Dir;
  QImage Red(40, 20, QImage::Format_RGB32);
  Red.fill(Qt::red);
  const QString File = Dir.file("wall.bmp");
  ASSERT_TRUE(Red.save(File));
  auto B = CreateDesktopBackend(QString());
  ASSERT_TRUE(B->CanSetDesktopColor());
  ASSERT_TRUE(B->SetDesktopColor(RGB(0, 0, 255)));
  const QSize Screen = X11RootSize();
  const auto Root = [] { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); };
  // Centred on the colour.
  ASSERT_TRUE(B->SetWallpaper(File, false, false));
  QImage Shot = Root();
  EXPECT_EQ(Shot.pixelColor(Screen.width() / 2, Screen.height() / 2), QColor(Qt::red));
  EXPECT_EQ(Shot.pixelColor(2, 2), QColor(Qt::blue));
  // Tiled from the top-left corner.
  ASSERT_TRUE(B->SetWallpaper(File, true, false));
  EXPECT_EQ(Root().pixelColor(2, 2), QColor(Qt::red));
  // Cleared: the colour alone.
  ASSERT_TRUE(B->SetWallpaper(QString(), false, false));
  Shot = Root();
  EXPECT_EQ(Shot.pixelColor(Screen.width() / 2, Screen.height() / 2), QColor(Qt::blue));
  // A file that is no picture is refused.
  EXPECT_FALSE(B->SetWallpaper(Dir.file("missing.bmp"), false, false));
}
