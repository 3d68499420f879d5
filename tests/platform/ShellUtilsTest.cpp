/*
 * Tests the desktop integration without touching a real desktop. One fixture puts a fake back end
 * behind the free shell functions. Other tests build a back end by desktop name and give it a
 * runner that records the command instead of starting it. A test sets the recorder's answer first,
 * makes the call and then compares the recorded arguments. The mimeapps test redirects the XDG
 * folders into a temporary one and writes its lists step by step, so each check depends on the
 * files written before it. The taskbar cases are plain rectangle arithmetic.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QUrl>

#include "TestUtils.h"
#include "platform/DesktopBackend.h"
#include "platform/MimeApps.h"
#include "platform/ShellUtils.h"

using twtest::TEnvGuard;
using twtest::TempDir;
using twtest::WriteFile;

namespace {

struct TCall {
  QString Program;
  QStringList Args;
};

// Records the programs a back end runs; xfconf-query -l answers Listing.
struct TRecorder {
  std::vector<TCall> Calls;
  QByteArray Listing;
  // The exit code every recorded call reports; 0 stands for success, and the tests set 1 to play a
  // failing tool.
  int Code = 0;
  // The returned function keeps a pointer to this recorder, so the recorder has to outlive the
  // back end. The tests declare it first, which makes it go last.
  TDesktopBackend::TRunner Runner() {
    return [this](const QString &P, const QStringList &A, QByteArray *Out) {
      Calls.push_back({P, A});
      // Out is null when the caller does not want the output. Otherwise each call gets the same
      // Listing, whichever program it names.
      if (Out)
        *Out = Listing;
      return Code;
    };
  }
};

class TFakeDesktop : public TDesktopBackend {
public:
  QList<QUrl> Opened;
  QStringList Wallpapers;
  std::vector<TColor> Colors;
  bool OpenResult = true, HasColor = false;
  // The callback is ignored, so a test sees the result only through the return value and Opened.
  bool OpenUrl(const QUrl &Url, const std::function<void()> & = {}) override {
    Opened << Url;
    return OpenResult;
  }
  bool SetWallpaper(const QString &FileName, bool Tile, bool Stretch) override {
    // The flags are written as 1 or 0, so a tiled, unstretched picture is recorded as its name
    // followed by " 1 0".
    Wallpapers << QStringLiteral("%1 %2 %3").arg(FileName).arg(Tile).arg(Stretch);
    return true;
  }
  QString DefaultApplication(const QString &MimeType) override {
    return MimeType == "image/png" ? QStringLiteral("viewer.desktop") : QString();
  }
  bool CanSetDesktopColor() const override { return HasColor; }
  bool SetDesktopColor(TColor C) override {
    Colors.push_back(C);
    return true;
  }
};


class ShellUtils : public ::testing::Test {
protected:
  // Does not own the fake; usable only until TearDown replaces the back end.
  TFakeDesktop *Fake = nullptr;
  void SetUp() override {
    auto F = std::make_unique<TFakeDesktop>();
    // The address has to be taken before the move, which leaves F empty.
    Fake = F.get();
    SetDesktopBackend(std::move(F));
  }
  void TearDown() override { SetDesktopBackend(nullptr); }
};

} // namespace

TEST_F(ShellUtils, OpenFileAndWallpaperGoThroughTheBackend) {
  TempDir D;
  const QString File = D.file("a b.jpg");
  ASSERT_TRUE(WriteFile(File, "x"));
  EXPECT_EQ(ShellOpenFile(D.file("missing.jpg")), 2);
  // A result above 32 means opened, as with ShellExecute on Windows. A missing file gives 2 and a
  // refusal by the back end gives 0.
  EXPECT_GT(ShellOpenFile(File), 32);
  // One entry after two calls: the missing file was turned away before it reached the back end.
  ASSERT_EQ(Fake->Opened.size(), 1);
  EXPECT_EQ(Fake->Opened[0].toLocalFile(), File);
  Fake->OpenResult = false;
  EXPECT_EQ(ShellOpenFile(File), 0);

  EXPECT_FALSE(SetDesktopWallpaper(D.file("missing.bmp"), false, false));
  EXPECT_TRUE(SetDesktopWallpaper(File, true, false));
  // An empty name is not treated as a missing file but passed on, and shows up below as " 0 0".
  EXPECT_TRUE(SetDesktopWallpaper("", false, false));
  EXPECT_EQ(Fake->Wallpapers, QStringList({File + " 1 0", " 0 0"}));

  EXPECT_FALSE(SetDesktopColor(clRed)); // a desktop without a colour: nothing happens
  EXPECT_TRUE(Fake->Colors.empty());
  Fake->HasColor = true;
  EXPECT_TRUE(SetDesktopColor(clRed));
  EXPECT_EQ(Fake->Colors.size(), 1u);
}

TEST_F(ShellUtils, AssociatedProgramByMimeTypeOfTheFile) {
  TempDir D;
  // This file exists, so the refusal below comes from its type: the fake names a program for
  // image/png alone.
  const QString Odd = D.file("n.tallowick-unknown");
  ASSERT_TRUE(WriteFile(D.file("p.png"), "x"));
  ASSERT_TRUE(WriteFile(Odd, "?"));
  EXPECT_TRUE(HasAssociatedProgram(D.file("p.png")));
  EXPECT_FALSE(HasAssociatedProgram(Odd));
  // The name alone would suggest image/png, but the file has to exist as well.
  EXPECT_FALSE(HasAssociatedProgram(D.file("missing.png")));
  EXPECT_FALSE(HasAssociatedProgram(""));
}

TEST(DesktopBackends, ArgumentListsPerDesktop) {
  // The apostrophe and the blanks make differences in quoting between the desktops visible.
  const QString Pic = "/pics/it's a test.jpg";
  {
    TRecorder R;
    auto B = CreateDesktopBackend("ubuntu:GNOME", R.Runner());
    EXPECT_TRUE(B->SetWallpaper(Pic, false, true));
    ASSERT_EQ(R.Calls.size(), 3u);
    EXPECT_EQ(R.Calls[0].Program, "gsettings");
    // The value is a file URL inside a quoted string: blanks become %20, while the apostrophe
    // stays and gets a backslash so that it does not end the string.
    EXPECT_EQ(R.Calls[0].Args, QStringList({"set", "org.gnome.desktop.background", "picture-uri",
                                            "'file:///pics/it\\'s%20a%20test.jpg'"}));
    EXPECT_EQ(R.Calls[1].Args[2], "picture-uri-dark");
    EXPECT_EQ(R.Calls[2].Args,
              QStringList({"set", "org.gnome.desktop.background", "picture-options", "'stretched'"}));
    R.Calls.clear();
    EXPECT_TRUE(B->CanSetDesktopColor());
    // Red comes first, in lower case and with two digits per part, so a zero part still gives
    // "00".
    EXPECT_TRUE(B->SetDesktopColor(RGB(0x12, 0xAB, 0x00)));
    EXPECT_EQ(R.Calls.back().Args,
              QStringList({"set", "org.gnome.desktop.background", "primary-color", "'#12ab00'"}));
    // The colour read back; an unreadable answer or a failing tool gives none.
    TColor C = clWhite;
    // The answer comes with quotes and a line break, as the tool prints it; both have to go before
    // the colour is read.
    R.Listing = "'#102030'\n";
    EXPECT_TRUE(B->DesktopColor(C));
    EXPECT_EQ(R.Calls.back().Args, QStringList({"get", "org.gnome.desktop.background", "primary-color"}));
    EXPECT_EQ(ColorToRGB(C), ColorToRGB(RGB(0x10, 0x20, 0x30)));
    R.Listing = "'not a colour'";
    EXPECT_FALSE(B->DesktopColor(C));
    // The text is a valid colour this time, so the refusal can only come from the exit code.
    R.Code = 1;
    R.Listing = "'#ffffff'";
    EXPECT_FALSE(B->DesktopColor(C));
    // Both failed reads left C alone; it still holds the colour of the last good one.
    EXPECT_EQ(ColorToRGB(C), ColorToRGB(RGB(0x10, 0x20, 0x30)));
  }
  {
    TRecorder R;
    auto B = CreateDesktopBackend("MATE", R.Runner());
    EXPECT_TRUE(B->SetWallpaper(Pic, true, true));
    // This desktop takes a plain path instead of a URL, so the blanks stay; the apostrophe is
    // still escaped.
    EXPECT_EQ(R.Calls[0].Args,
              QStringList({"set", "org.mate.background", "picture-filename", "'/pics/it\\'s a test.jpg'"}));
    // Both flags were set, and tiling wins over stretching.
    EXPECT_EQ(R.Calls.back().Args.last(), "'wallpaper'");
    R.Calls.clear();
    R.Code = 1; // the desktop refuses
    EXPECT_FALSE(B->SetWallpaper(Pic, false, false));
  }
  {
    TRecorder R;
    auto B = CreateDesktopBackend("KDE", R.Runner());
    EXPECT_TRUE(B->SetWallpaper(Pic, false, false));
    EXPECT_EQ(R.Calls[0].Program, "plasma-apply-wallpaperimage");
    // The path goes out as one list element without quotes or escapes.
    EXPECT_EQ(R.Calls[0].Args, QStringList{Pic});
    EXPECT_FALSE(B->CanSetDesktopColor());
    TColor C = clWhite;
    EXPECT_FALSE(B->DesktopColor(C));
  }
  {
    TRecorder R;
    R.Listing = "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n/backdrop/screen0/monitorHDMI-1/"
                "workspace0/rgba1\n"
                "/desktop-icons/style\n";
    auto B = CreateDesktopBackend("XFCE", R.Runner());
    EXPECT_TRUE(B->SetWallpaper(Pic, false, false));
    // One call lists the properties, then the single last-image entry leads to two more. The rgba1
    // and icon entries lead to none.
    ASSERT_EQ(R.Calls.size(), 3u);
    EXPECT_EQ(R.Calls[1].Args,
              QStringList({"-c", "xfce4-desktop", "-p",
                           "/backdrop/screen0/monitorHDMI-1/workspace0/last-image", "-s", Pic}));
    // The style path is the last-image path with its final part replaced. The listing has no such
    // property, hence --create together with a type.
    EXPECT_EQ(R.Calls[2].Args.mid(3), QStringList({"/backdrop/screen0/monitorHDMI-1/workspace0/image-style",
                                                   "--create", "-t", "int", "-s", "1"}));
  }
  {
    TRecorder R;
    auto B = CreateDesktopBackend("Hyprland", R.Runner());
    // For this desktop both setters refuse without trying a program.
    EXPECT_FALSE(B->SetWallpaper(Pic, false, false));
    EXPECT_FALSE(B->SetDesktopColor(clBlack));
    EXPECT_TRUE(R.Calls.empty());
  }
}

TEST(DesktopBackends, DefaultApplicationFromMimeappsChain) {
  TempDir D;
  TEnvGuard Env;
  // With all four roots inside the temporary folder, the lists and programs of the machine running
  // the test cannot answer.
  Env.Set("XDG_CONFIG_HOME", QFile::encodeName(D.file("config")));
  Env.Set("XDG_CONFIG_DIRS", QFile::encodeName(D.file("etc")));
  Env.Set("XDG_DATA_HOME", QFile::encodeName(D.file("data")));
  Env.Set("XDG_DATA_DIRS", QFile::encodeName(D.file("usr")));
  // Lower-cased, this becomes the prefix of test-mimeapps.list further down.
  Env.Set("XDG_CURRENT_DESKTOP", "TEST");
  TDesktopBackend Generic;

  ASSERT_TRUE(WriteFile(D.file("config/mimeapps.list"),
                        "[Default Applications]\nimage/png=gone.desktop;viewer.desktop\n"));
  EXPECT_EQ(Generic.DefaultApplication("image/png"), ""); // named, but not installed

  ASSERT_TRUE(WriteFile(D.file("usr/applications/viewer.desktop"), "[Desktop Entry]\n"));
  ASSERT_TRUE(WriteFile(D.file("usr/applications/kde4/other.desktop"), "[Desktop Entry]\n"));
  // gone.desktop comes first in the list but is still not installed, so the next name is taken.
  EXPECT_EQ(Generic.DefaultApplication("image/png"), "viewer.desktop");
  // The dash in the name stands for a folder: kde4-other.desktop is found as kde4/other.desktop.
  EXPECT_EQ(FindDesktopFile("kde4-other.desktop"), D.file("usr/applications/kde4/other.desktop"));
  EXPECT_EQ(FindDesktopFile("../viewer.desktop"), "");

  // A desktop-specific list wins; removed associations are skipped in the caches.
  ASSERT_TRUE(WriteFile(D.file("config/test-mimeapps.list"),
                        "[Default Applications]\nimage/png=kde4-other.desktop\n"));
  EXPECT_EQ(DefaultDesktopEntry("image/png"), "kde4-other.desktop");
  ASSERT_TRUE(WriteFile(D.file("usr/applications/mimeinfo.cache"),
                        "[MIME Cache]\nimage/gif=viewer.desktop;kde4-other.desktop;\n"));
  // No list names a default for image/gif, so the cache decides. Its first entry is removed here,
  // which leaves the second.
  ASSERT_TRUE(WriteFile(D.file("data/applications/mimeapps.list"),
                        "[Removed Associations]\nimage/gif=viewer.desktop\n"));
  EXPECT_EQ(DefaultDesktopEntry("image/gif"), "kde4-other.desktop");
  EXPECT_EQ(DefaultDesktopEntry("image/jpeg"), "");
}

TEST(ShellUtilsTaskbar, StripLeftByPanels) {
  // QRect takes a width and a height, TRect a right and a bottom edge. An available height of 1040
  // out of 1080 therefore leaves the strip from 1040 to 1080.
  const QRect Screen(0, 0, 1920, 1080);
  struct Case {
    QRect Available;
    bool Found;
    TRect Rect;
  };
  const Case Cases[] = {
      {QRect(0, 0, 1920, 1040), true, {0, 1040, 1920, 1080}},
      {QRect(0, 32, 1920, 1048), true, {0, 0, 1920, 32}},
      {QRect(64, 32, 1856, 1048), true, {0, 0, 1920, 32}}, // top bar and dock: the first strip
      {QRect(64, 0, 1856, 1080), true, {0, 0, 64, 1080}},
      {QRect(0, 0, 1880, 1080), true, {1880, 0, 1920, 1080}},
      {Screen, false, {7, 7, 7, 7}},
  };
  for (const Case &C : Cases) {
    // The sevens are a marker: when no strip is found, they must still be there afterwards.
    TRect R(7, 7, 7, 7);
    EXPECT_EQ(TaskbarRectOf(Screen, C.Available, R), C.Found);
    EXPECT_EQ(R, C.Rect);
  }
  TRect R(7, 7, 7, 7);
  EXPECT_FALSE(GetTaskbarRect(R)); // the offscreen screen is all available
  EXPECT_EQ(R, TRect(7, 7, 7, 7));
  EXPECT_FALSE(AdjustAeroWindowRect(nullptr, R));
}
