/*
 * Tests settings storage against real files in temporary folders: choosing the folder, loading
 * with corrections and a fallback copy, saving so that a failure leaves the old file intact, and
 * turning user lists to text and back. A typical test plants files in the config or data folder,
 * loads with a fixed locale and a fake association store, then checks the values, the files left
 * on disk and the recorded association changes. The last test takes the main window along the same
 * path, where the folder is chosen first and loading comes before saving.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "SettingsTestUtils.h"
#include "TestUtils.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsFile.h"
#include "platform/base/ComponentStream.h"

using namespace twtest;

namespace {

// A settings object whose stream fails part-way, for a save that must leave the old file alone.
class TUnstreamableSettings : public TProgramSettings {
  Q_OBJECT
  Q_PROPERTY(QPoint Where MEMBER Where)

public:
  // Q_OBJECT in a .cpp file needs the moc include at the file's end; without it the class and this
  // property's meta-object do not link.
  QPoint Where;
};

// Creates the folder and returns its path with a trailing slash, which the tests rely on when they
// append a file name directly.
QString Dir(const TempDir &D, const char *Sub) {
  const QString P = D.file(QString::fromLatin1(Sub)) + u'/';
  QDir().mkpath(P);
  return P;
}

// Gives the stream of a default settings object with Change applied, so a test can plant a file
// without SaveSettingsFile. A plain function pointer is taken, so a lambda passed here cannot
// capture.
QByteArray SettingsBytes(void (*Change)(TProgramSettings &)) {
  TProgramSettings S;
  Change(S);
  return StreamBytes(S);
}

const QLocale German(QLocale::German, QLocale::Germany);

} // namespace

TEST(SettingsFile, ChoosesTheFolder) {
  TempDir D;
  const QString Exe = Dir(D, "exe");
  const QString Config = Dir(D, "config");
  EXPECT_EQ(SelectSettingsFolder(Exe, 7, Config), Config + "Tallowick/TWPX/");
  EXPECT_TRUE(QFileInfo(Config + "Tallowick/TWPX").isDir());
  EXPECT_EQ(SelectSettingsFolder(Exe, 7, Config.chopped(1)), Config + "Tallowick/TWPX/");
  EXPECT_EQ(SelectSettingsFolder(Exe, 3, Config), Exe);
  EXPECT_EQ(SelectSettingsFolder(Exe, 7, ""), Exe);
  EXPECT_EQ(SelectSettingsFolder(Exe, 7, D.file("missing/")), D.file("missing/Tallowick/TWPX/"));

  // A file where the folder must go: creation fails, the program folder is used.
  const QString Blocked = Dir(D, "blocked");
  ASSERT_TRUE(WriteFile(Blocked + "Tallowick", "x"));
  EXPECT_EQ(SelectSettingsFolder(Exe, 7, Blocked), Exe);

  // Portable mode needs "Portable.db" to be a file.
  QDir().mkpath(Exe + "Portable.db");
  EXPECT_EQ(SelectSettingsFolder(Exe, 7, Config), Config + "Tallowick/TWPX/");
  // The folder has to go before a file of the same name can be written. An empty file is enough:
  // its presence decides, not its content.
  QDir(Exe + "Portable.db").removeRecursively();
  ASSERT_TRUE(WriteFile(Exe + "Portable.db", ""));
  EXPECT_EQ(SelectSettingsFolder(Exe, 7, Config), Exe);
}

TEST(SettingsFile, SavesAndLoadsWithCorrectionsAndLists) {
  TempDir D;
  // The order is config, program, data folder. The data folder holds the fallback copy; equal
  // config and program folders mean portable mode.
  TSettingsFolders F{Dir(D, "config"), Dir(D, "exe"), Dir(D, "data")};
  TFakeAssociations Assoc;

  // Nothing stored: defaults, language from the locale.
  TLoadedSettings L = LoadSettingsFile(F, German, &Assoc);
  ASSERT_TRUE(L.Settings);
  EXPECT_EQ(L.Settings->LanguageNo, 7);
  EXPECT_EQ(L.Settings->PaperSizeList.str().count("\r\n"), 25);

  // S refers into L, which the reload below assigns again, so S is not used after that point.
  TProgramSettings &S = *L.Settings;
  // Bad values must come back corrected: quality 101 as 90, raw brightness 50 as 850, the empty
  // mask and text as their defaults. Thumbnail size 4 is valid and survives.
  S.JPEGQuality = 101;
  S.RawBrightness = 50;
  S.EmailMask = "";
  S.SS_Text = "";
  S.ThumbnailSize = 4;
  // Mixes the line ends CR LF, CR and LF. One line has no name and one no location marker, so a
  // single favourite, Photos, remains.
  S.FavoritesStringText =
      "Photos:Program_LocationIs:/home/me/Pics\r\n:Program_LocationIs:/nameless\rBad line\n";
  S.ExProgramsStringText = "Gimp:Program_LocationIs:/usr/bin/gimp:Program_ParametersIs:-n\r\n";
  S.SlideShowMP3StringText = "Song:Program_LocationIs:/music/a.mp3";
  ASSERT_TRUE(SaveSettingsFile(F.ConfigFolder, S));
  // The stream opens with the signature TPF0, then the class name after a length byte: 0x10 is 16,
  // the length of "TProgramSettings".
  EXPECT_TRUE(ReadFile(F.ConfigFolder + "TWSettings.db").startsWith("TPF0\x10TProgramSettings"));

  L = LoadSettingsFile(F, German, &Assoc);
  EXPECT_EQ(L.Settings->ThumbnailSize, 4);
  EXPECT_EQ(L.Settings->JPEGQuality, 90);
  EXPECT_EQ(L.Settings->RawBrightness, 850);
  EXPECT_EQ(L.Settings->EmailMask, "Image###");
  EXPECT_EQ(L.Settings->SS_Text, "($H1)");
  ASSERT_EQ(L.Favorites.size(), 1u);
  EXPECT_EQ(L.Favorites[0].DisplayName, "Photos");
  EXPECT_EQ(L.Favorites[0].Location, "/home/me/Pics");
  ASSERT_EQ(L.ExPrograms.size(), 1u);
  EXPECT_EQ(L.ExPrograms[0].Location, "/usr/bin/gimp");
  EXPECT_EQ(L.ExPrograms[0].Parameters, "-n");
  ASSERT_EQ(L.MusicFiles.size(), 1u);
  EXPECT_EQ(L.MusicFiles[0].Location, "/music/a.mp3");
  EXPECT_EQ(L.MusicFiles[0].ImageIndex, -1);
  EXPECT_TRUE(L.BackupFile.isEmpty());
  EXPECT_EQ(Assoc.Notifies, 0);
}

TEST(SettingsFile, DamagedFileIsKeptAsBackupAndDefaultsAreUsed) {
  TempDir D;
  TSettingsFolders F{Dir(D, "config"), Dir(D, "exe"), Dir(D, "data")};
  TFakeAssociations Assoc;
  // The fallback copy holds size 0 while the default is 2, so the loaded value tells which source
  // was used.
  ASSERT_TRUE(WriteFile(F.DataFolder + "TWSettings.db",
                        SettingsBytes([](TProgramSettings &S) { S.ThumbnailSize = 0; })));
  ASSERT_TRUE(WriteFile(F.DataFolder + "AutoAssociateFiles.ini", "jpg png"));
  // A settings file from a build with a property this one lacks.
  QByteArray Damaged = SettingsBytes([](TProgramSettings &S) { S.ThumbnailSize = 3; });
  // Adds a property in front of the stream's two closing bytes, so the rest stays well formed: a
  // length byte 7, the seven letters of the name and a two-byte value, 1 + 7 + 2 = 10 bytes.
  Damaged.insert(Damaged.size() - 2, QByteArray("\x07"
                                                "Unknown\x02\x01",
                                                10));
  ASSERT_TRUE(WriteFile(F.ConfigFolder + "TWSettings.db", Damaged));

  const TLoadedSettings L = LoadSettingsFile(F, German, &Assoc);
  EXPECT_EQ(L.Settings->ThumbnailSize, 2); // defaults, not the fallback copy
  EXPECT_EQ(Assoc.Notifies, 0);            // no association import
  ASSERT_FALSE(L.BackupFile.isEmpty());
  EXPECT_TRUE(QFileInfo(L.BackupFile).fileName().startsWith("TWSettings.db.")) << L.BackupFile.toStdString();
  EXPECT_TRUE(L.BackupFile.endsWith(".bak"));
  EXPECT_EQ(ReadFile(L.BackupFile), Damaged);
  EXPECT_FALSE(QFileInfo::exists(F.ConfigFolder + "TWSettings.db"));

  // A second damaged file in the same second gets a name of its own.
  ASSERT_TRUE(WriteFile(F.ConfigFolder + "TWSettings.db", "junk"));
  const TLoadedSettings L2 = LoadSettingsFile(F, German, &Assoc);
  ASSERT_FALSE(L2.BackupFile.isEmpty());
  EXPECT_EQ(ReadFile(L2.BackupFile), "junk");
  EXPECT_EQ(ReadFile(L.BackupFile), Damaged);
}

TEST(SettingsFile, FallbackCopyAppliesTheAssociationList) {
  TempDir D;
  TSettingsFolders F{Dir(D, "config"), Dir(D, "exe"), Dir(D, "data")};
  ASSERT_TRUE(WriteFile(F.DataFolder + "TWSettings.db",
                        SettingsBytes([](TProgramSettings &S) { S.ThumbnailSize = 0; })));
  ASSERT_TRUE(WriteFile(F.DataFolder + "AutoAssociateFiles.ini", "jpg\r\npng\r\n"));
  TFakeAssociations Assoc;
  // Before the load entries 1 and 4 are on; the list names jpg and png, entries 0 and 4. So 0 is
  // switched on, 1 off, 4 needs no change, and one notification covers both changes.
  Assoc.State[1] = true; // BMP belonged to the program
  Assoc.State[4] = true; // PNG too

  const TLoadedSettings L = LoadSettingsFile(F, German, &Assoc);
  EXPECT_EQ(L.Settings->ThumbnailSize, 0);
  TAssociationState Want{};
  Want[0] = Want[4] = true; // JPG, PNG
  EXPECT_EQ(Assoc.State, Want);
  EXPECT_EQ(Assoc.Changes, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}}));
  EXPECT_EQ(Assoc.Notifies, 1);

  // Portable mode does not touch associations; an unchanged state notifies nobody.
  TFakeAssociations Portable;
  LoadSettingsFile({F.ExeFolder, F.ExeFolder, F.DataFolder}, German, &Portable);
  EXPECT_TRUE(Portable.Changes.empty());
  ApplyAutoAssociateFile(F.DataFolder + "AutoAssociateFiles.ini", &Assoc);
  EXPECT_EQ(Assoc.Notifies, 1);
  // A missing list leaves the state alone; it does not count as an empty one that switches
  // everything off.
  ApplyAutoAssociateFile(F.DataFolder + "missing.ini", &Assoc);
  EXPECT_EQ(Assoc.State, Want);

  // A damaged fallback copy gives defaults, and the list still applies.
  ASSERT_TRUE(WriteFile(F.DataFolder + "TWSettings.db", "TPF0"));
  TFakeAssociations Fresh;
  EXPECT_EQ(LoadSettingsFile(F, German, &Fresh).Settings->ThumbnailSize, 2);
  EXPECT_EQ(Fresh.Notifies, 1);
}

TEST(SettingsFile, FailedSaveKeepsTheOldFile) {
  TempDir D;
  const QString Config = Dir(D, "config");
  TProgramSettings Old;
  Old.ThumbnailSize = 1;
  ASSERT_TRUE(SaveSettingsFile(Config, Old));
  const QByteArray Before = ReadFile(Config + "TWSettings.db");

  TUnstreamableSettings Broken;
  EXPECT_FALSE(SaveSettingsFile(Config, Broken));
  EXPECT_EQ(ReadFile(Config + "TWSettings.db"), Before);

  EXPECT_FALSE(SaveSettingsFile(D.file("missing/"), Old));

  // The rename over the target fails: a folder stands in the file's place.
  const QString Blocked = Dir(D, "blocked");
  ASSERT_TRUE(WriteFile(Blocked + "TWSettings.db/keep", "k"));
  EXPECT_FALSE(SaveSettingsFile(Blocked, Old));
  EXPECT_EQ(ReadFile(Blocked + "TWSettings.db/keep"), "k");
  // No temporary file may stay behind after the failed rename. Hidden is included so that a dot
  // file is counted too.
  EXPECT_EQ(QDir(Blocked).entryList(QDir::Files | QDir::Hidden).size(), 0);

  if (geteuid() != 0) { // root writes into read-only folders
    // Without write permission no new file can be created in the folder, though the existing one
    // could be overwritten in place. The expected failure shows that saving goes through a new
    // file.
    QFile::setPermissions(Config, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(SaveSettingsFile(Config, Old));
    // Permissions are restored before the folder is cleaned up; a failing ASSERT above would
    // return first, hence the EXPECT.
    QFile::setPermissions(Config, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadFile(Config + "TWSettings.db"), Before);
  }
}

TEST(SettingsFile, UserListLines) {
  const QString Text = "A:Program_LocationIs:/a\r"
                       "B:Program_LocationIs:/b\n"
                       "C:Program_LocationIs:/c\r\n"
                       "\r\n"
                       ":Program_LocationIs:/nameless\r\n"
                       "no marker at all\r\n"
                       "P:Program_LocationIs:/p:Program_ParametersIs:-x -y\r\n"
                       "Q:Program_LocationIs::Program_ParametersIs:-z\r\n"
                       "R:Program_ParametersIs:-r:Program_LocationIs:/r\r\n"
                       "L:Program_LocationIs:" +
                       QString(600, u'l');
  // Ten lines go in; the blank one, the nameless one and the one without a marker are dropped,
  // which leaves seven. The flag makes the parser look for the parameters marker.
  const std::vector<TExProgram> Programs = ParseExProgramList(Text, true);
  ASSERT_EQ(Programs.size(), 7u);
  // Q has an empty location and loses its parameters too. In R the markers stand in reverse order:
  // the text before the location marker becomes the name, and location and parameters stay empty.
  const struct {
    const char *Name, *Location, *Parameters;
  } Want[] = {{"A", "/a", ""},      {"B", "/b", ""}, {"C", "/c", ""},
              {"P", "/p", "-x -y"}, {"Q", "", ""},   {"R:Program_ParametersIs:-r", "", ""}};
  for (size_t I = 0; I < std::size(Want); ++I) {
    EXPECT_EQ(Programs[I].DisplayName.toStdString(), Want[I].Name) << I;
    EXPECT_EQ(Programs[I].Location.toStdString(), Want[I].Location) << I;
    EXPECT_EQ(Programs[I].Parameters.str().toStdString(), Want[I].Parameters) << I;
    EXPECT_EQ(Programs[I].ImageIndex, -1);
  }
  EXPECT_EQ(Programs[6].Location, QString(600, u'l')); // kept whole

  // Favourites ignore the parameters marker; written lists read back the same.
  EXPECT_EQ(ParseExProgramList("F:Program_LocationIs:/f:Program_ParametersIs:x", false)[0].Location,
            "/f:Program_ParametersIs:x");
  const QString Written = UserListText(Programs);
  EXPECT_TRUE(Written.startsWith("A:Program_LocationIs:/a\r\nB:Program_LocationIs:/b\r\n"));
  EXPECT_TRUE(Written.contains("P:Program_LocationIs:/p:Program_ParametersIs:-x -y\r\n"));
  const std::vector<TExProgram> Again = ParseExProgramList(Written, true);
  ASSERT_EQ(Again.size(), Programs.size());
  EXPECT_EQ(Again[3].Parameters, "-x -y");
  const std::vector<TSlideShowMP3> Music =
      ParseMusicList("M:Program_LocationIs:/m.mp3\nN:Program_LocationIs:/n.mp3");
  // LF input without a final line end comes back with CR LF after each entry, the last included.
  EXPECT_EQ(UserListText(Music), "M:Program_LocationIs:/m.mp3\r\nN:Program_LocationIs:/n.mp3\r\n");
}

TEST(SettingsFile, MainWindowLoadsAndSavesInTheConfigFolder) {
  TMainWin Win;
  Win.ChooseSettingsFolder();
  const QString Expected = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tallowick/TWPX/";
  EXPECT_EQ(Win.ConfigFolder(), Expected);
  EXPECT_FALSE(Win.SaveSettings()); // nothing loaded yet
  Win.LoadSettings();
  ASSERT_TRUE(Win.ProgramSettings());
  EXPECT_GE(Win.ProgramSettings()->LanguageNo, 1);
  EXPECT_EQ(Win.GetDefaultPaperSizes(), DefaultPaperSizes());
  EXPECT_TRUE(Win.SaveSettings());
  EXPECT_TRUE(ReadFile(Expected + "TWSettings.db").startsWith("TPF0\x10TProgramSettings"));
  // This folder comes from the environment and is not a TempDir, so the saved file would outlive
  // the test.
  QFile::remove(Expected + "TWSettings.db");
}

#include "SettingsFileTest.moc"
