// Shared main of the test suites: a private profile under a fresh temporary folder, the offscreen
// platform, one application object, then GoogleTest.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <QDir>
#include <QFile>
#if defined(TW_TEST_PROGRAM)
#include "app/Application.h"
#elif defined(TW_TEST_GUI)
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

namespace {

// Short root: local socket paths under XDG_RUNTIME_DIR must stay within 107 bytes.
std::string MakeTestRoot() {
  char tmpl[] = "/tmp/twt-XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  return tmpl;
}

void SetEnv(const char *name, const std::string &value) { setenv(name, value.c_str(), 1); }

} // namespace

// A suite whose library has a start and an end (the image core's) defines these.
void TwSuiteStart() __attribute__((weak));
void TwSuiteEnd() __attribute__((weak));

int main(int argc, char **argv) {
  const std::string root = MakeTestRoot();
  const std::string home = root + "/home";
  SetEnv("TW_TEST_ROOT", root);
  SetEnv("HOME", home);
  SetEnv("XDG_CONFIG_HOME", home + "/.config");
  SetEnv("XDG_DATA_HOME", home + "/.local/share");
  SetEnv("XDG_CACHE_HOME", home + "/.cache");
  SetEnv("XDG_RUNTIME_DIR", root + "/run");
  SetEnv("TMPDIR", root + "/tmp");
  // TW_TEST_QPA picks another platform (xcb for the tests that need a real X server).
  const char *qpa = std::getenv("TW_TEST_QPA");
  SetEnv("QT_QPA_PLATFORM", qpa && *qpa ? qpa : "offscreen");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  for (const char *sub : {"/home/.config", "/home/.local/share", "/home/.cache", "/run", "/tmp"})
    QDir().mkpath(QString::fromStdString(root + sub));
  QFile::setPermissions(QString::fromStdString(root + "/run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  ::testing::InitGoogleTest(&argc, argv);
#if defined(TW_TEST_PROGRAM)
  TApplication app(argc, argv); // the journeys' program runs on its own application object
#elif defined(TW_TEST_GUI)
  QApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  if (TwSuiteStart)
    TwSuiteStart();
  const int rc = RUN_ALL_TESTS();
  if (TwSuiteEnd)
    TwSuiteEnd();
  QDir(QString::fromStdString(root)).removeRecursively();
  return rc;
}
