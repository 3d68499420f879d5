// The shell's Properties: the file manager's D-Bus call on a private bus, and the containing
// folder when nothing answers.

#include <memory>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "PrivateBus.h"
#include "TestUtils.h"
#include "platform/DesktopBackend.h"
#include "platform/FileProperties.h"

namespace {

// The file manager's interface as a test service records it.
class TFakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
  // Uris holds the last properties request and Shown the last ShowItems request, so neither call
  // can pass for the other.
  QStringList Uris, Shown;
  QString StartupId;
  int Calls = 0;

public slots:
  // QtDBus finds these slots by name and argument types, so a changed name or parameter would make
  // the call fail with an error.
  void ShowItems(const QStringList &U, const QString &) { Shown = U; }
  void ShowItemProperties(const QStringList &U, const QString &Id) {
    ++Calls;
    Uris = U;
    StartupId = Id;
  }
};

// Keeps a test run from opening real folder windows. Returning true stands for a successful open,
// which ShowFileProperties passes on as its own result.
class TFakeDesktop : public TDesktopBackend {
public:
  QList<QUrl> Opened;
  bool OpenUrl(const QUrl &Url, const std::function<void()> & = {}) override {
    Opened << Url;
    return true;
  }
};

class FileProperties : public ::testing::Test {
protected:
  // Borrowed: SetUp moves the object into the backend, which owns it from then on. The pointer is
  // taken before that move, because the unique_ptr is empty afterwards.
  TFakeDesktop *Fake = nullptr;
  twtest::TempDir Dir;
  void SetUp() override {
    auto F = std::make_unique<TFakeDesktop>();
    Fake = F.get();
    SetDesktopBackend(std::move(F));
  }
  void TearDown() override { SetDesktopBackend(nullptr); }
};

} // namespace

TEST_F(FileProperties, NoFileManagerOpensTheContainingFolder) {
  const QString File = Dir.file("a b.jpg");
  twtest::WriteFile(File, "x");
  ASSERT_TRUE(QDir(Dir.path()).mkdir("sub"));
  // No connection was made under this name, so the object is a disconnected one and every call
  // through it fails.
  const QDBusConnection None(QStringLiteral("tw-no-bus"));
  EXPECT_FALSE(RequestItemProperties(None, File));
  EXPECT_TRUE(ShowFileProperties(File, None));
  EXPECT_TRUE(ShowFileProperties(Dir.file("sub/"), None)); // a folder: its parent
  EXPECT_FALSE(ShowFileProperties(Dir.file("missing.jpg"), None));
  EXPECT_FALSE(ShowFileProperties(QString(), None));
  const QUrl Folder = QUrl::fromLocalFile(QDir(Dir.path()).absolutePath());
  // Two entries for four calls: the file and the subfolder each open the folder that holds them,
  // while the missing file and the empty name open nothing. The slash after sub must not make it
  // its own parent.
  EXPECT_EQ(Fake->Opened, (QList<QUrl>{Folder, Folder}));
}

TEST_F(FileProperties, AnsweringFileManagerGetsTheItemUri) {
  if (!twtest::HasDbusDaemon())
    GTEST_SKIP() << "dbus-daemon is not installed";
  QProcess Bus;
  const QString Address = twtest::StartPrivateBus(Bus);
  ASSERT_FALSE(Address.isEmpty());
  {
    // The inner block ends the lives of C and the fake manager before the connection is closed by
    // name and the daemon is killed.
    QDBusConnection C = QDBusConnection::connectToBus(Address, QStringLiteral("tw-private-bus"));
    ASSERT_TRUE(C.isConnected());
    const QString File = Dir.file("a b#.jpg");
    twtest::WriteFile(File, "x");
    // No service yet: the bus answers with an error at once.
    EXPECT_FALSE(RequestItemProperties(C, File));
    TFakeFileManager Manager;
    // The object is registered before the service name, so whoever sees the name finds the object
    // already answering.
    ASSERT_TRUE(C.registerObject("/org/freedesktop/FileManager1", &Manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(C.registerService("org.freedesktop.FileManager1"));
    EXPECT_TRUE(ShowFileProperties(File, C));
    EXPECT_EQ(Manager.Calls, 1);
    // The space and the # must arrive encoded, as %20 and %23; a bare # would start a fragment and
    // cut the name short.
    EXPECT_EQ(Manager.Uris, QStringList{QUrl::fromLocalFile(File).toString(QUrl::FullyEncoded)});
    EXPECT_EQ(Manager.StartupId, "");
    // The manager has answered, so the fallback to the containing folder must not run as well.
    EXPECT_TRUE(Fake->Opened.isEmpty());
    // Several items go in one call, each as its own URI.
    const QString Other = Dir.file("b.jpg");
    EXPECT_TRUE(CallFileManager(C, "ShowItems", {File, Other}));
    EXPECT_EQ(Manager.Shown, (QStringList{QUrl::fromLocalFile(File).toString(QUrl::FullyEncoded),
                                          QUrl::fromLocalFile(Other).toString(QUrl::FullyEncoded)}));
    // The service is there but answers with an error, which must count as a failure just like an
    // absent service.
    EXPECT_FALSE(CallFileManager(C, "NoSuchMethod", {File}));
    C.unregisterService("org.freedesktop.FileManager1");
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("tw-private-bus"));
  Bus.kill();
  // The wait lets the daemon end before its QProcess is destroyed.
  Bus.waitForFinished(5000);
}

#include "FilePropertiesTest.moc"
