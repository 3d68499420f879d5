/*
 * Loads the shipped skin sheets, feeds the loader files it has to refuse, and checks that
 * test-parsing a sheet does not disturb the one in use. A last test covers the screen saver
 * inhibitor without a session bus.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "TestUtils.h"
#include "platform/ScreenSaver.h"
#include "platform/Skins.h"

namespace {

// TW_TEST_DATA_DIR has to be set; the skins are looked up two levels above it.
QString ShippedSkins() {
  return QDir::cleanPath(qEnvironmentVariable("TW_TEST_DATA_DIR") + "/../../data/Skins");
}

} // namespace

TEST(Skins, EveryShippedSheetLoads) {
  for (int N = 1; N <= 10; ++N) {
    SCOPED_TRACE(N);
    QString Sheet, Error;
    EXPECT_TRUE(LoadSkinSheet(ShippedSkins() + QStringLiteral("/%1.qss").arg(N), Sheet, Error))
        << Error.toStdString();
    EXPECT_TRUE(Sheet.contains("QMenuBar"));
  }
}

TEST(Skins, SheetsThatCannotServeAreRefusedNamingTheFile) {
  twtest::TempDir D;
  // The repeated line is 25 bytes long: 262144 / 25 gives 10485, and one more makes 262150 bytes,
  // just six over the limit.
  const struct {
    const char *Name;
    QByteArray Bytes; // empty: no file at all
  } Cases[] = {
      {"missing", {}},
      {"not UTF-8", "QMenuBar { color: #ffffff; } /* caf\xE9 */"},
      {"over 256 KiB", QByteArray("QMenuBar { color: red; }\n").repeated(256 * 1024 / 25 + 1)},
      {"not a style sheet", "QMenuBar { color: red; } } {{ QMenu {"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString File = D.file(QStringLiteral("%1.qss").arg(C.Name));
    if (!C.Bytes.isEmpty()) {
      ASSERT_TRUE(twtest::WriteFile(File, C.Bytes));
    }
    // Starts with a text so that the check below proves a refusal clears it.
    QString Sheet = "old", Error;
    EXPECT_FALSE(LoadSkinSheet(File, Sheet, Error));
    EXPECT_TRUE(Sheet.isEmpty());
    EXPECT_TRUE(Error.contains(File)) << Error.toStdString();
  }
}

TEST(Skins, ParseProbeLeavesTheApplicationAlone) {
  // A sheet has to be in force first, or a probe that replaced it would go unnoticed.
  qApp->setStyleSheet("QMenu { color: #102030; }");
  EXPECT_FALSE(StyleSheetParses("QWidget { color: red; } } {{ QMenu {"));
  EXPECT_TRUE(StyleSheetParses("QWidget { color: red; }"));
  EXPECT_EQ(qApp->styleSheet(), "QMenu { color: #102030; }");
  ApplyApplicationStyleSheet(QString());
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST(ScreenSaver, WithoutASessionBusNothingIsHeld) {
  TScreenSaverInhibitor Inhibitor;
  EXPECT_FALSE(Inhibitor.Inhibit("Slideshow"));
  EXPECT_FALSE(Inhibitor.Held());
  // Letting go after a failed attempt has to be harmless.
  Inhibitor.UnInhibit();
  EXPECT_FALSE(Inhibitor.Held());
}
