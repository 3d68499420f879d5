// twbench scan lists a folder exactly as the browser's list does.

#include <gtest/gtest.h>

#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "controls/FileListModel.h"

using namespace twtest;

// Runs the tool and a browser window on the same folder with the same sort order and compares them
// row by row.
TEST(TwbenchScan, MatchesTheBrowserList) {
  const QString Twbench = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/twbench");
  if (!QFileInfo::exists(Twbench))
    GTEST_SKIP() << "twbench is built with the benchmarks";
  TempDir D;
  // The names mix letter case and numbers of different length, so a plain character sort would
  // order them differently. Sizes are 700 bytes per name character: a.png and z.tif tie at 3500,
  // b10.jpg has 4900.
  for (const char *N : {"b10.jpg", "B2.JPG", "a.png", "z.tif", "note.txt", ".dot.jpg"})
    WriteFile(D.file(N), QByteArray(static_cast<int>(std::strlen(N)) * 700, 'x'));
  QDir(D.path()).mkdir("Sub 2");
  QDir(D.path()).mkdir("sub 10");
  for (int Order : {0, 6, 9}) {
    QProcess P;
    P.start(Twbench, {"scan", D.path(), QString::number(Order)});
    ASSERT_TRUE(P.waitForFinished(30000));
    ASSERT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    const QStringList Lines = QString::fromUtf8(P.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);

    // The sort order comes from the settings given at start, so each order gets its own window.
    auto Win = StartMainWin({}, [&](TProgramSettings &S) {
      S.StartUpFolder = "0";
      S.LastSortOrder = Order;
    });
    TMainFrame *Fr = Win->MainFrame();
    Fr->Rooms().Nav().GoToFolder(D.path());
    const TFileListModel *M = Fr->ListView->Model();
    // Must stop the test on a mismatch, because the loop below indexes Lines by the model's rows.
    ASSERT_EQ(Lines.size(), M->Count()) << Order;
    for (int Row = 0; Row < M->Count(); ++Row) {
      const TItemTexts &T = M->Texts(Row);
      EXPECT_EQ(Lines[Row], QStringList({M->Record(Row)->FileName, T.Type, T.Dimension, T.Size, T.Date}).join('\t'))
          << Order << ' ' << Row;
    }
  }
  // A folder that does not exist must end the tool with exit code 1.
  QProcess Bad;
  Bad.start(Twbench, {"scan", D.file("missing")});
  ASSERT_TRUE(Bad.waitForFinished(30000));
  EXPECT_EQ(Bad.exitCode(), 1);
}
