// A save that fails says why: the viewer's Save As, reached by its key with the name typed in the
// save dialog, shows the failure's head and, on the next line, the reason in plain words;
// nothing is written.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Journey.h"
#include "ViewerSteps.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using SaveFailure = TJourney;

const QString Head = QStringLiteral("Failed to save the file, it may be read-only or used by another program.");

struct TFailRow {
  QString Path;                 // the save path as the user names it
  std::function<void()> Open;   // opens its save dialog
  QString Name;                 // typed into the dialog
  QString Reason;               // a part of the reason shown
  std::function<void()> Close;  // leaves the window the path used
};

TEST_F(SaveFailure, EverySavePathSaysWhyItFailed) {
  const QString Dir = Folder(QStringLiteral("pics"));
  MakeImage(Dir + QStringLiteral("a.png"), PhotoColor(1), 320, 240);
  // A file where the save's folder should be: the save cannot go there, whoever runs it.
  const QString Blocker = Dir + QStringLiteral("blk.jpg");
  {
    QFile F(Blocker);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("not a folder");
  }
  const QString NotDir = QStringLiteral("Not a directory");
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; }); // the windowed viewer
  Run({Dir + QStringLiteral("a.png")}, [&] {
    ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); })) << "the viewer shows nothing";
    const std::vector<TFailRow> Rows = {
        {QStringLiteral("Save As into a file"), [&] { PressKey(Qt::Key_S, Qt::ControlModifier); },
         Blocker + QStringLiteral("/x.png"), NotDir, {}},
        {QStringLiteral("Save As of an unknown format"), [&] { PressKey(Qt::Key_S, Qt::ControlModifier); },
         Dir + QStringLiteral("foo.xyz"), QStringLiteral("does not save files of the type \".xyz\""), {}},
    };
    for (const TFailRow &R : Rows) {
      SCOPED_TRACE(R.Path.toStdString());
      R.Open();
      SaveAsTyped(*this, R.Name);
      const QString Said = AnswerQuestion(QStringLiteral("OK"));
      // A type no writer takes is refused before any write, with its own sentence.
      if (!R.Reason.contains(QLatin1String("does not save"))) {
        EXPECT_TRUE(Said.startsWith(Head + u'\n')) << Said.toStdString();
      }
      EXPECT_TRUE(Said.contains(R.Reason)) << Said.toStdString();
      if (R.Close)
        R.Close();
    }
  });
  EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("foo.xyz")));
  EXPECT_EQ(QDir(Dir).entryList(QDir::Files).size(), 2) << "a file was written";
}

} // namespace
} // namespace journey
