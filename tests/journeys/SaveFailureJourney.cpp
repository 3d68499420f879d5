// A save that fails says why: the viewer's Save As and a screen capture to a file, the selection's
// lossless save and the crop and scan boards' saves, each reached by its key, menu or button with
// the name typed in the save dialog, show the failure's head and, on the next line, the reason in
// plain words; nothing is written.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "BrowserSteps.h"
#include "Journey.h"
#include "SaneTestConfig.h"
#include "TestUtils.h"
#include "ViewerSteps.h"
#include "platform/SaneScanner.h"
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

// Opens each row's save dialog, types its name, and reads the failure said.
void RunFailRows(TJourney &J, const std::vector<TFailRow> &Rows) {
  for (const TFailRow &R : Rows) {
    SCOPED_TRACE(R.Path.toStdString());
    R.Open();
    SaveAsTyped(J, R.Name);
    const QString Said = J.AnswerQuestion(QStringLiteral("OK"));
    // A type no writer takes is refused before any write, with its own sentence.
    if (!R.Reason.contains(QLatin1String("does not save"))) {
      EXPECT_TRUE(Said.startsWith(Head + u'\n')) << Said.toStdString();
    }
    EXPECT_TRUE(Said.contains(R.Reason)) << Said.toStdString();
    if (R.Close)
      R.Close();
  }
}

// A file where a save's folder should be: the save cannot go there, whoever runs it.
void MakeBlocker(const QString &File) {
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("not a folder");
}

TEST_F(SaveFailure, EverySavePathSaysWhyItFailed) {
  const QString Dir = Folder(QStringLiteral("pics"));
  MakeImage(Dir + QStringLiteral("a.png"), PhotoColor(1), 320, 240);
  const QString Blocker = Dir + QStringLiteral("blk.jpg");
  MakeBlocker(Blocker);
  const QString NotDir = QStringLiteral("Not a directory");
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; }); // the windowed viewer
  Run({Dir + QStringLiteral("a.png")}, [&] {
    ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); })) << "the viewer shows nothing";
    const std::vector<TFailRow> Rows = {
        {QStringLiteral("Save As into a file"), [&] { PressKey(Qt::Key_S, Qt::ControlModifier); },
         Blocker + QStringLiteral("/x.png"), NotDir, {}},
        {QStringLiteral("Save As of an unknown format"), [&] { PressKey(Qt::Key_S, Qt::ControlModifier); },
         Dir + QStringLiteral("foo.xyz"), QStringLiteral("does not save files of the type \".xyz\""), {}},
        {QStringLiteral("a screen capture to a file"),
         [&] {
           MenuCommand({QStringLiteral("File"), QStringLiteral("Screen Capture"), QStringLiteral("To File")});
           MenuCommand({QStringLiteral("File"), QStringLiteral("Screen Capture"), QStringLiteral("Capture Full Screen")});
         },
         Blocker + QStringLiteral("/shot.png"), NotDir, {}},
    };
    RunFailRows(*this, Rows);
  });
  EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("foo.xyz")));
  EXPECT_EQ(QDir(Dir).entryList(QDir::Files).size(), 2) << "a file was written";
}

// The selection saved by the lossless menu command, the crop board's lossless and encoded crops and
// the scan board's save: each reached by its menu and button, each failure says why, and nothing
// is written.
TEST_F(SaveFailure, SelectionAndBoardSavesSayWhyTheyFailed) {
  twtest::TSaneConfig Sane;
  twtest::WriteFile(Sane.Path() + QStringLiteral("/test.conf"), "number_of_devices 1\n");
  TSaneScanner::Restart();
  const QString Dir = Folder(QStringLiteral("crops"));
  MakeImage(Dir + QStringLiteral("a.jpg"), PhotoColor(1), 320, 240);
  const QString Blocker = Dir + QStringLiteral("blk.jpg");
  MakeBlocker(Blocker);
  const QString NotDir = QStringLiteral("Not a directory");
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; }); // the windowed viewer
  Run({Dir + QStringLiteral("a.jpg")}, [&] {
    ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); })) << "the viewer shows nothing";
    const auto Board = [&](const QString &Name) {
      ASSERT_TRUE(Eventually([&] { return Shown(Name); })) << "no " << Name.toStdString();
    };
    const auto CropBoardSave = [&](const QString &Button) {
      MenuCommand({QStringLiteral("Edit"), QStringLiteral("Crop Board")});
      Board(QStringLiteral("CropBoard"));
      PressKey(Qt::Key_A, Qt::ControlModifier); // the board's Select All
      ASSERT_TRUE(Eventually([&] { return Enabled(Button); })) << "nothing selected";
      Click(Button);
    };
    const auto CloseCropBoard = [&] {
      Click(QStringLiteral("BntCancel"));
      EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("CropBoard")); })) << "the board stayed";
    };
    const QString Lossless = QStringLiteral("Save Selection using JPEG Lossless Operation");
    const std::vector<TFailRow> Rows = {
        {Lossless,
         [&] {
           // The viewer selects in a select mode: the mode's hint is read first.
           MenuCommand({QStringLiteral("Edit"), QStringLiteral("Select"), QStringLiteral("Rectangle Select Mode")});
           AnswerQuestion(QStringLiteral("OK"));
           PressKey(Qt::Key_A, Qt::ControlModifier);
           MenuCommand({QStringLiteral("Edit"), QStringLiteral("Select"), Lossless});
         },
         Blocker + QStringLiteral("/x.jpg"), NotDir, {}},
        // An unedited JPEG is cropped by the lossless tool.
        {QStringLiteral("the crop board's lossless crop"),
         [&] { CropBoardSave(QStringLiteral("Lossless Crop to File")); }, Blocker + QStringLiteral("/x.jpg"),
         NotDir, CloseCropBoard},
        {QStringLiteral("the scan board's save"),
         [&] {
           MenuCommand({QStringLiteral("File"), QStringLiteral("Scan Board")});
           Board(QStringLiteral("ScanBoard"));
           // A coarse scan: a small picture.
           ClickToType(*this, QStringLiteral("DPIEdit"));
           PressKey(Qt::Key_A, Qt::ControlModifier);
           TypeText(QStringLiteral("20"));
           Click(QStringLiteral("BntScan"));
           ASSERT_TRUE(Eventually([&] { return Enabled(QStringLiteral("BntSaveAs")); })) << "nothing scanned";
           Click(QStringLiteral("BntSaveAs"));
         },
         Blocker + QStringLiteral("/scan.png"), NotDir,
         [&] {
           Click(QStringLiteral("BntCancel"));
           AnswerQuestion(QStringLiteral("Yes")); // close without saving
           EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ScanBoard")); })) << "the board stayed";
         }},
        // After an edit (R turns the picture) the board's crop is encoded anew.
        {QStringLiteral("the crop board's save"),
         [&] {
           PressKey(Qt::Key_R);
           ASSERT_TRUE(Eventually([&] { return !ShownWide(PhotoColor(1)); })) << "R did not turn the picture";
           CropBoardSave(QStringLiteral("Crop to File"));
         },
         Blocker + QStringLiteral("/x.png"), NotDir,
         [&] {
           CloseCropBoard();
           PressKey(Qt::Key_Z, Qt::ControlModifier);
           EXPECT_TRUE(Eventually([&] { return ShownWide(PhotoColor(1)); })) << "the edit stayed";
         }},
    };
    RunFailRows(*this, Rows);
  });
  EXPECT_EQ(QDir(Dir).entryList(QDir::Files), QStringList({QStringLiteral("a.jpg"), QStringLiteral("blk.jpg")}))
      << "a file was written";
}

} // namespace
} // namespace journey
