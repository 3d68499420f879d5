/*
 * Checks file associations, the folder command and the uninstall clean-up against a private XDG
 * folder tree, asking the real xdg-mime which default program results. Tests that touch files
 * build a TXdgTree first, because it redirects the environment variables that the backend and the
 * clean-up depend on. Its destructor puts the variables back. User files are compared as exact
 * bytes in places, and a snapshot of the system folders shows whether anything there was changed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>

#include "TestUtils.h"
#include "settings/AssociationBackend.h"
#include "app/Uninstall.h"
#include "app/XdgAssociations.h"
#include "platform/MimeApps.h"
#include "platform/base/AppPaths.h"

using namespace twtest;

namespace {


// A private XDG tree: user folders, read-only system folders with three applications, and the
// variables pointing at them while the object lives.
class TXdgTree {
public:
  TXdgTree() {
    // The old values are saved before the first one is overwritten. An unset variable is stored as
    // a null array, which is not the same as an empty one.
    for (const char *V : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS",
                          "XDG_CURRENT_DESKTOP"})
      FSaved[V] = qgetenv(V);
    qputenv("XDG_CONFIG_HOME", Config().toUtf8());
    qputenv("XDG_DATA_HOME", D.file("data").toUtf8());
    qputenv("XDG_CONFIG_DIRS", D.file("sysconfig").toUtf8());
    qputenv("XDG_DATA_DIRS", D.file("sysdata").toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
    for (const char *Id : {"other", "third", "files"})
      WriteFile(D.file(QStringLiteral("sysdata/applications/%1.desktop").arg(QLatin1String(Id))),
                "[Desktop Entry]\nType=Application\nName=X\nExec=true %f\n");
    // The system defaults come from two sources on purpose: folders and GIF from this cache, BMP
    // from the mimeapps.list below. The tests expect both to show through again once the user's
    // entry is gone.
    WriteFile(D.file("sysdata/applications/mimeinfo.cache"),
              "[MIME Cache]\ninode/directory=files.desktop;\nimage/gif=third.desktop;\n");
    WriteFile(D.file("sysconfig/mimeapps.list"), "[Default Applications]\nimage/bmp=third.desktop;\n");
    WriteFile(ExePath(), "#!/bin/sh\n");
    QFile::setPermissions(ExePath(), QFile::permissions(ExePath()) | QFileDevice::ExeOwner);
    // Taken last, when the system files are complete, since SystemUntouched compares against it.
    FSystem = SystemFiles();
  }
  ~TXdgTree() {
    // A variable that was unset is removed again rather than left as an empty string.
    for (auto It = FSaved.cbegin(); It != FSaved.cend(); ++It)
      if (It.value().isNull())
        qunsetenv(It.key().constData());
      else
        qputenv(It.key().constData(), It.value());
  }
  QString Config() const { return D.file("config"); }
  // The program, which xdg-mime wants to exist.
  QString ExePath() const { return D.file("bin/tallowick"); }
  QString UserList() const { return Config() + "/mimeapps.list"; }
  // The system folders' files and contents.
  QMap<QString, QByteArray> SystemFiles() const {
    // Keyed by path with the contents as value, so an added, removed or altered file makes two
    // snapshots differ.
    QMap<QString, QByteArray> R;
    for (const char *Sub : {"sysdata", "sysconfig"})
      for (QDirIterator It(D.file(Sub), QDir::Files, QDirIterator::Subdirectories); It.hasNext();)
        R[It.next()] = ReadFile(It.filePath());
    return R;
  }
  bool SystemUntouched() const { return SystemFiles() == FSystem; }
  // The oracle: xdg-mime's generic desktop.
  QString XdgDefault(const QString &Mime) const {
    // The process gets its own environment, so the desktop the tests run under does not affect the
    // answer. A missing xdg-mime also ends in "(timeout)", as waiting for a process that did not
    // start fails.
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.remove("XDG_CURRENT_DESKTOP");
    Env.insert("DE", "generic");
    Env.insert("XDG_MENU_PREFIX", "");
    P.setProcessEnvironment(Env);
    P.start("xdg-mime", {"query", "default", Mime});
    if (!P.waitForFinished(20000))
      return "(timeout)";
    return QString::fromUtf8(P.readAllStandardOutput()).trimmed();
  }
  // "(none)" means no backup was recorded, while an empty string means one was recorded for a type
  // without a user default. The GIF steps below depend on that difference.
  QString Backup(const QString &Mime) const {
    TMimeAppsFile F;
    F.Load(AssociationBackupFile());
    return F.HasKey("", Mime) ? F.Value("", Mime) : "(none)";
  }
  TempDir D;

private:
  QMap<QByteArray, QByteArray> FSaved;
  QMap<QString, QByteArray> FSystem;
};

// The result is used directly as a type index, so the tokens asked for must exist in the table; -1
// is not a valid index.
int TypeIndex(const char *Token) {
  for (int I = 0; I < AssociationTypeCount; ++I)
    if (qstrcmp(AssociationTypes()[static_cast<size_t>(I)].Token, Token) == 0)
      return I;
  return -1;
}

} // namespace

// Qt's own MIME database is the reference, matched by extension alone so that no file has to
// exist. The 23 extensions share 20 distinct types.
TEST(XdgAssociations, ExtensionsMapToTheDesktopsMimeTypes) {
  QMimeDatabase Db;
  ASSERT_EQ(AssociableExtensions().size(), 23);
  for (const QString &Ext : AssociableExtensions())
    EXPECT_EQ(AssociationMimeType(Ext), Db.mimeTypeForFile("x." + Ext, QMimeDatabase::MatchExtension).name())
        << Ext.toStdString();
  EXPECT_EQ(AssociationMimeType("JPG"), "image/jpeg");
  EXPECT_EQ(AssociationMimeType("txt"), "");
  const QStringList Types = AssociationMimeTypes();
  EXPECT_EQ(Types.size(), 20);
  EXPECT_EQ(QSet<QString>(Types.begin(), Types.end()).size(), 20);
  // Ticking works on a whole entry, so all the extensions in one entry have to lead to the same
  // MIME type.
  for (const TAssociationType &T : AssociationTypes())
    for (const QString &Ext : T.Extensions)
      EXPECT_EQ(AssociationMimeType(Ext), AssociationMimeType(T.Extensions.first()));
}

TEST(XdgAssociations, TickingAndUntickingBringsTheOldDefaultBack) {
  TXdgTree T;
  // The comment line, the foreign PNG default and the unrelated section are there to show, in the
  // exact comparisons below, that only the program's own lines change.
  const QByteArray Before = "# my choices\n[Default Applications]\nimage/jpeg=other.desktop;\n"
                            "image/png=third.desktop;\n\n[Added Associations]\ntext/plain=other.desktop;\n";
  ASSERT_TRUE(WriteFile(T.UserList(), Before));
  TXdgAssociationBackend B(T.ExePath());
  const int Jpg = TypeIndex("JPG"), Gif = TypeIndex("GIF"), Png = TypeIndex("PNG"), Bmp = TypeIndex("BMP");
  EXPECT_FALSE(B.IsAssociated(Jpg));

  // The dialog's path: only the changed type is written.
  TAssociationState State = ReadAssociationState(&B);
  EXPECT_EQ(State, TAssociationState{});
  State[static_cast<size_t>(Jpg)] = true;
  EXPECT_TRUE(ApplyAssociations(&B, ReadAssociationState(&B), State));
  EXPECT_EQ(T.XdgDefault("image/jpeg"), "tallowick.desktop");
  EXPECT_EQ(ReadAssociationState(&B), State);
  // The backup keeps the old value as it stood in the list, with its closing semicolon.
  EXPECT_EQ(T.Backup("image/jpeg"), "other.desktop;");
  const QByteArray Entry = ReadFile(UserApplicationsFolder() + "/tallowick.desktop");
  EXPECT_TRUE(Entry.contains(("\nExec=" + T.ExePath() + " %f\n").toUtf8())) << Entry.constData();
  // The desktop entry lists the supported types, not just the ticked ones: BMP and GIF appear
  // although only JPG is on.
  EXPECT_TRUE(Entry.contains("image/jpeg;image/bmp;image/gif;"));
  EXPECT_EQ(ReadFile(T.UserList()), "# my choices\n[Default Applications]\nimage/jpeg=tallowick.desktop;\n"
                                    "image/png=third.desktop;\n\n[Added Associations]\ntext/plain=other.desktop;\n");

  // Again (and jpe, jpeg behind it): the first backup stays.
  B.SetAssociated(Jpg, true);
  // A second backup would have stored tallowick.desktop itself, and unticking could no longer
  // bring other.desktop back.
  EXPECT_EQ(T.Backup("image/jpeg"), "other.desktop;");

  // A type without a user default: an empty backup, and the line goes on unticking.
  EXPECT_EQ(T.XdgDefault("image/gif"), "third.desktop");
  B.SetAssociated(Gif, true);
  EXPECT_EQ(T.XdgDefault("image/gif"), "tallowick.desktop") << ReadFile(T.UserList()).constData();
  EXPECT_EQ(T.Backup("image/gif"), "");
  B.SetAssociated(Gif, false);
  // With an empty backup there is no value to write back, so the line has to go; an entry left
  // behind could hide the system default checked next.
  EXPECT_FALSE(ReadFile(T.UserList()).contains("image/gif"));
  EXPECT_EQ(T.XdgDefault("image/gif"), "third.desktop");
  EXPECT_FALSE(B.IsAssociated(Gif));

  // The system's default for BMP is overridden in the user's file only, and comes back.
  B.SetAssociated(Bmp, true);
  EXPECT_EQ(T.XdgDefault("image/bmp"), "tallowick.desktop");
  B.SetAssociated(Bmp, false);
  EXPECT_EQ(T.XdgDefault("image/bmp"), "third.desktop");

  // Another program's default is left alone.
  const QByteArray Now = ReadFile(T.UserList());
  B.SetAssociated(Png, false);
  // PNG belongs to third.desktop, so unticking it must not write anything, let alone remove that
  // choice.
  EXPECT_EQ(ReadFile(T.UserList()), Now);

  B.SetAssociated(Jpg, false);
  EXPECT_EQ(T.XdgDefault("image/jpeg"), "other.desktop");
  EXPECT_FALSE(B.IsAssociated(Jpg));
  // After all the ticking of JPG, GIF and BMP, the file is back to its starting bytes, comment and
  // blank line included.
  EXPECT_EQ(ReadFile(T.UserList()), Before);
  EXPECT_EQ(T.Backup("image/jpeg"), "other.desktop;"); // the backup stays
  EXPECT_TRUE(T.SystemUntouched());
}

TEST(XdgAssociations, FolderCommandIsOfferedButNeverTheFoldersDefault) {
  TXdgTree T;
  TXdgAssociationBackend B(T.ExePath());
  EXPECT_FALSE(B.HasFolderCommand());
  B.SetFolderCommand(true, "Mit Tallowick durchsuchen");
  EXPECT_TRUE(HasBrowseFolderCommand());
  // Asked in two ways, through xdg-mime and through the program's own lookup, which have to agree.
  EXPECT_EQ(T.XdgDefault("inode/directory"), "files.desktop");
  EXPECT_EQ(DefaultDesktopEntry("inode/directory"), "files.desktop");
  TMimeAppsFile Apps;
  Apps.Load(T.UserList());
  // Being listed under the added associations is what offers the command for folders; a key under
  // the defaults would make it the folder handler.
  EXPECT_TRUE(Apps.List("Added Associations", "inode/directory").contains("tallowick-folder.desktop"));
  EXPECT_FALSE(Apps.HasKey("Default Applications", "inode/directory"));
  const QByteArray Entry = ReadFile(UserApplicationsFolder() + "/tallowick-folder.desktop");
  EXPECT_TRUE(Entry.contains("\nName=Mit Tallowick durchsuchen\n"));
  EXPECT_TRUE(Entry.contains("\nMimeType=inode/directory;\n"));

  B.SetFolderCommand(false, {});
  EXPECT_FALSE(B.HasFolderCommand());
  // No folder key may remain, not even an empty one.
  EXPECT_FALSE(ReadFile(T.UserList()).contains("inode/directory"));
  EXPECT_EQ(T.XdgDefault("inode/directory"), "files.desktop");
  EXPECT_TRUE(T.SystemUntouched());
}

TEST(Uninstall, RestoresDefaultsAndDeletesTheProgramsFiles) {
  TXdgTree T;
  ASSERT_TRUE(WriteFile(T.UserList(), "[Default Applications]\nimage/jpeg=other.desktop;\n"));
  TXdgAssociationBackend B(T.ExePath());
  B.SetAssociated(TypeIndex("JPG"), true);
  // RW2 has no earlier user default, unlike JPG, so the clean-up meets both cases: a value to
  // restore and a line to drop.
  B.SetAssociated(TypeIndex("RW2"), true);
  B.SetFolderCommand(true, "Browse with Tallowick");
  const QString Settings = T.Config() + "/Tallowick/TWPX/";
  ASSERT_TRUE(WriteFile(Settings + "TWSettings.db", "settings"));
  ASSERT_TRUE(WriteFile(Settings + "Email/mail.db", "x"));
  // A database file in a subfolder the clean-up does not handle, as a check that it does not
  // delete everything below the settings folder.
  ASSERT_TRUE(WriteFile(Settings + "Kept/inner.db", "x"));
  ASSERT_TRUE(WriteFile(T.D.file("db/RERovida.db"), "db"));
  // Names the folder that holds the thumbnail database, with a Windows line end that the reader
  // has to cope with.
  ASSERT_TRUE(WriteFile(Settings + "DBPath.db", (T.D.file("db") + "\r\n").toUtf8()));

  RunUninstallCleanup(T.D.file("exe/"));
  EXPECT_EQ(T.XdgDefault("image/jpeg"), "other.desktop");
  // The JPG default is back and the RW2 line is gone. The section added for the folder command
  // stays behind as an empty heading.
  EXPECT_EQ(ReadFile(T.UserList()), "[Default Applications]\nimage/jpeg=other.desktop;\n\n[Added Associations]\n");
  EXPECT_FALSE(QFile::exists(UserApplicationsFolder() + "/tallowick.desktop"));
  EXPECT_FALSE(HasBrowseFolderCommand());
  EXPECT_FALSE(QFile::exists(T.D.file("db/RERovida.db")));
  EXPECT_FALSE(QFile::exists(Settings + "TWSettings.db"));
  EXPECT_FALSE(QFile::exists(Settings + "DBPath.db"));
  EXPECT_FALSE(QFile::exists(Settings + "Email/mail.db"));
  EXPECT_FALSE(QFile::exists(AssociationBackupFile()));
  EXPECT_TRUE(QFile::exists(Settings + "Kept/inner.db"));
  // Only the file inside Email is deleted; the folder itself stays.
  EXPECT_TRUE(QDir(Settings + "Email").exists());
  EXPECT_TRUE(T.SystemUntouched());
}

TEST(Uninstall, DeletesTheDatabaseNamedByDBPathElseTheDefaultOne) {
  const struct {
    const char *Line; // "%1" is the custom folder
    bool Deleted;
  } Cases[] = {{"%1", true}, {"*%1", true}, {"%1/", true}, {"", false}, {"%1/missing", false}, {"*", false}};
  for (const auto &C : Cases) {
    // A new tree for each case keeps one case's files from deciding the next.
    TXdgTree T;
    const QString Settings = T.Config() + "/Tallowick/TWPX/";
    ASSERT_TRUE(WriteFile(T.D.file("db/RERovida.db"), "db"));
    ASSERT_TRUE(WriteFile(Settings + "DBPath.db", QString::fromLatin1(C.Line).arg(T.D.file("db")).toUtf8() + "\r\n"));
    DeleteThumbnailDatabase(T.D.file("exe/"));
    EXPECT_EQ(!QFile::exists(T.D.file("db/RERovida.db")), C.Deleted) << C.Line;
    // Deleting the database leaves the file that names its folder; the full clean-up tested above
    // removes that too.
    EXPECT_TRUE(QFile::exists(Settings + "DBPath.db"));
  }
  // Without the user's settings folder the program's folder holds "DBPath.db" (portable).
  TXdgTree T;
  ASSERT_TRUE(WriteFile(T.D.file("db/RERovida.db"), "db"));
  ASSERT_TRUE(WriteFile(T.D.file("exe/DBPath.db"), T.D.file("db").toUtf8()));
  // This tree has no settings folder under its config folder, so the program's folder is chosen.
  // The path file has no line end here, which must work as well.
  EXPECT_EQ(UninstallSettingsFolder(T.D.file("exe/")), T.D.file("exe/"));
  DeleteThumbnailDatabase(T.D.file("exe/"));
  EXPECT_FALSE(QFile::exists(T.D.file("db/RERovida.db")));
  // No folder named: the default place, the cache folder.
  ASSERT_TRUE(QFile::remove(T.D.file("exe/DBPath.db")));
  ASSERT_TRUE(WriteFile(CacheFolder() + "RERovida.db", "db"));
  DeleteThumbnailDatabase(T.D.file("exe/"));
  EXPECT_FALSE(QFile::exists(CacheFolder() + "RERovida.db"));
}
