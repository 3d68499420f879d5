// Files that are cut short, empty or no picture at all, clicked in the browser: what can be shown
// is shown, and the line under the picture says why in plain words.

#include "Journey.h"

#include <algorithm>

#include <QFile>
#include <QImage>

#include "WindowSteps.h"
#include "ViewerSteps.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using DamagedFiles = TJourney;

// An 800 x 600 JPEG of one colour, cut N bytes after the start of its coded data.
void MakeCutPhoto(const QString &FileName, const QColor &Color, int N) {
  QImage I(800, 600, QImage::Format_RGB32);
  I.fill(Color);
  ASSERT_TRUE(I.save(FileName, "JPG", 50));
  QFile F(FileName);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  QByteArray Data = F.readAll();
  F.close();
  const int Scan = Data.indexOf(QByteArray("\xFF\xDA", 2));
  ASSERT_GT(Scan, 0);
  Data.truncate(Scan + N);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  F.write(Data);
}

TEST_F(DamagedFiles, ACutPhotoShowsItsTopRowsAndSaysItIsDamaged) {
  const QString Dir = Folder(QStringLiteral("cut"));
  const QColor Blue(30, 50, 220);
  // 1300 bytes of data hold its top rows, short of a bit for every block of the frame.
  MakeCutPhoto(Dir + QStringLiteral("h.jpg"), Blue, 1300);
  Run({Dir}, [&] {
    ASSERT_TRUE(Eventually([&] { return ListedItems(*this, QStringLiteral("ListView")).contains(QStringLiteral("h.jpg")); }));
    ClickItem(QStringLiteral("ListView"), QStringLiteral("h.jpg"));
    EXPECT_TRUE(Eventually([&] {
      return Text(QStringLiteral("ImageStatusText")).contains(QStringLiteral("The file is damaged: the file ends early"));
    })) << Text(QStringLiteral("ImageStatusText")).toStdString();
    EXPECT_TRUE(Eventually([&] { return ViewShows(Blue); })) << "the decoded rows are not shown";
    Shot(QStringLiteral("cut"));
  });
}

// Rotate and Save on a cut JPEG: the tool refuses it, the message says the file is damaged
// (not that it may be read-only), and the file keeps its bytes.
TEST_F(DamagedFiles, RotatingACutPhotoSaysItIsDamaged) {
  const QString Dir = Folder(QStringLiteral("cut"));
  const QString Cut = Dir + QStringLiteral("h.jpg");
  MakeCutPhoto(Cut, QColor(30, 50, 220), 1300);
  QFile F(Cut);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QByteArray Before = F.readAll();
  F.close();
  Run({Dir}, [&] {
    ASSERT_TRUE(Eventually([&] { return ListedItems(*this, QStringLiteral("ListView")).contains(QStringLiteral("h.jpg")); }));
    ClickItem(QStringLiteral("ListView"), QStringLiteral("h.jpg"));
    ASSERT_TRUE(Eventually([&] { return Caption().contains(QStringLiteral("h.jpg")); }));
    Click(QStringLiteral("Rotate Right and Save (Lossless for JPEG files)"));
    AnswerQuestion(QStringLiteral("OK"));
    const QString Said = AnswerQuestion(QStringLiteral("OK"));
    EXPECT_TRUE(Said.contains(QStringLiteral("The file is damaged: the file ends early.")) &&
                !Said.contains(QStringLiteral("Read-Only")))
        << Said.toStdString();
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), Before);
  });
}

// Whatever the reader: an empty file says it is empty, a text file under a picture's name says
// it is not that kind of picture, and the line keeps a text file's size.
TEST_F(DamagedFiles, EmptyAndForeignFilesSayWhy) {
  const QString Dir = Folder(QStringLiteral("odd"));
  const QString Empty = QStringLiteral("The image cannot be shown: the file is empty.");
  const QByteArray Words("some words, no picture\n"); // 23 bytes
  const struct {
    QString Name;
    QByteArray Content;
    QStringList Says;
  } Cases[] = {
      {"e.bmp", {}, {Empty}},
      {"e.gif", {}, {Empty}},
      {"e.jpg", {}, {Empty}},
      {"e.png", {}, {Empty}},
      {"e.tif", {}, {Empty}},
      {"t.gif", Words, {"The image cannot be shown: not a GIF file.", "23 Bytes"}},
      {"t.png", Words, {"The image cannot be shown: not a PNG file.", "23 Bytes"}},
  };
  for (const auto &C : Cases) {
    QFile F(Dir + C.Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(C.Content);
  }
  Run({Dir}, [&] {
    ASSERT_TRUE(Eventually([&] { return ListedItems(*this, QStringLiteral("ListView")).size() == 7; }));
    for (const auto &C : Cases) {
      SCOPED_TRACE(C.Name.toStdString());
      ClickItem(QStringLiteral("ListView"), C.Name);
      EXPECT_TRUE(Eventually([&] {
        const QString Line = Text(QStringLiteral("ImageStatusText"));
        return Caption().startsWith(C.Name) &&
               std::all_of(C.Says.begin(), C.Says.end(), [&](const QString &W) { return Line.contains(W); });
      })) << Text(QStringLiteral("ImageStatusText")).toStdString();
    }
  });
}

// A cut JPEG read ahead while the one before it is shown: Page Down shows what it holds and the
// note under it says it is damaged, as when it is read on the spot.
TEST_F(DamagedFiles, ACutPhotoReadAheadSaysItIsDamagedWhenShown) {
  const QString Dir = Folder(QStringLiteral("ahead"));
  MakeImage(Dir + QStringLiteral("a.jpg"), PhotoColor(1), 320, 240);
  const QString Cut = Dir + QStringLiteral("b.jpg");
  MakeImage(Cut, PhotoColor(2), 640, 480);
  {
    QFile F(Cut);
    ASSERT_TRUE(F.resize(F.size() * 6 / 10));
  }
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 2; }); // the windowed viewer
  Run({Dir}, [&] {
    ASSERT_TRUE(Eventually([&] { return ListedItems(*this, QStringLiteral("ListView")).size() == 2; }));
    DoubleClickItem(QStringLiteral("ListView"), QStringLiteral("a.jpg"));
    ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ListView")) && ViewShows(PhotoColor(1)); }))
        << "the viewer does not show a.jpg";
    ASSERT_TRUE(WaitUntil([&] { return ReadAheadDone(Cut); })) << "b.jpg is not read ahead";
    PressKey(Qt::Key_PageDown);
    EXPECT_TRUE(Eventually([&] { return Caption().startsWith(QStringLiteral("b.jpg")) && ViewShows(PhotoColor(2)); }))
        << Caption().toStdString();
    EXPECT_TRUE(Eventually([&] {
      return Text(QStringLiteral("ImageStatusText")).contains(QStringLiteral("The file is damaged: the file ends early."));
    })) << Text(QStringLiteral("ImageStatusText")).toStdString();
    // Its size as the image properties (I) show it: the whole picture's.
    PressKey(Qt::Key_I);
    EXPECT_TRUE(Eventually([&] { return Text(QStringLiteral("Info_Attributes")).startsWith(QStringLiteral("640 x 480 ")); }))
        << Text(QStringLiteral("Info_Attributes")).toStdString();
    Shot(QStringLiteral("cut photo read ahead"));
  });
}

} // namespace
} // namespace journey
