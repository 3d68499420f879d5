// The Edit menu's picture commands and their tool bar buttons follow the picture shown: greyed
// while the selected file could not be read (an empty file, a text file named .jpg), and their
// keys with them; usable again once a picture shows. Rotating an empty file says why it cannot.

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include "Journey.h"
#include "ViewerSteps.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using PictureCommands = TJourney;

TEST_F(PictureCommands, GreyWhileTheSelectedFileCouldNotBeRead) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 1);
  QFile(Photos + QStringLiteral("empty.jpg")).open(QIODevice::WriteOnly);
  {
    QFile Text(Photos + QStringLiteral("notes.jpg"));
    ASSERT_TRUE(Text.open(QIODevice::WriteOnly));
    Text.write("These are notes, not a picture.\n");
  }
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 0; });
  const QStringList Commands = {
      QStringLiteral("Copy1"),          QStringLiteral("Rotate2"),       QStringLiteral("RotateLeft1"),
      QStringLiteral("FlipVertical1"),  QStringLiteral("ResizeResample1"), QStringLiteral("CanvasSize1"),
      QStringLiteral("CropSelectingBoard1"), QStringLiteral("TextBoard1"), QStringLiteral("EnhanceColor1"),
      QStringLiteral("SharpenBlur1"),   QStringLiteral("ReduceColors1"), QStringLiteral("N16Colors4bit1"),
      QStringLiteral("Negative1"),      QStringLiteral("BorderEffects1"), QStringLiteral("SoftShadow1"),
      QStringLiteral("Frame1"),         QStringLiteral("OtherEffects1"), QStringLiteral("Lens1"),
      QStringLiteral("RedEyeRemoval1")};
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(1); }));
    struct TCase {
      QString File;
      bool Picture;
    };
    const TCase Cases[] = {{QStringLiteral("empty.jpg"), false},
                           {PhotoName(1), true},
                           {QStringLiteral("notes.jpg"), false},
                           {PhotoName(1), true}};
    for (const TCase &C : Cases) {
      SCOPED_TRACE(C.File.toStdString());
      ClickItem(QStringLiteral("ListView"), C.File);
      ASSERT_TRUE(Eventually([&] { return Caption().contains(C.File) && ViewShows(PhotoColor(1)) == C.Picture; }))
          << "the preview does not follow the selection";
      const auto Seen = MenuSeen(*this, QStringLiteral("Edit"));
      for (const QString &Name : Commands) {
        const auto It = Seen.find(Name);
        ASSERT_NE(It, Seen.end()) << Name.toStdString() << " is not in the Edit menu";
        EXPECT_EQ(It->second, C.Picture) << Name.toStdString();
      }
      // The tool bar's buttons for the same commands follow the same rule.
      for (const char *Button : {"Resize/Resample", "Crop", "Draw Board"})
        EXPECT_EQ(Enabled(QString::fromLatin1(Button)), C.Picture) << Button;
      // The key of a greyed command does nothing; with a picture it opens its window (the list
      // has the keyboard again once the menu closed).
      if (C.Picture) {
        EXPECT_FALSE(WindowOpenedBy(*this, [&] { PressKey(Qt::Key_R, Qt::ControlModifier); }).isEmpty())
            << "Ctrl+R opens no Resize";
      } else {
        PressKey(Qt::Key_R, Qt::ControlModifier);
        bool Opened = true;
        OnGui([&Opened] { Opened = QApplication::activeModalWidget() != nullptr; });
        EXPECT_FALSE(Opened) << "Ctrl+R opened a window for a file that holds no picture";
        if (Opened)
          PressKey(Qt::Key_Escape);
      }
    }
    // Rotate and Save turns the selected files on disk: the empty one is refused with its reason.
    ClickItem(QStringLiteral("ListView"), QStringLiteral("empty.jpg"));
    ASSERT_TRUE(Eventually([&] { return Caption().contains(QStringLiteral("empty.jpg")); }));
    Click(QStringLiteral("Rotate Right and Save (Lossless for JPEG files)"));
    AnswerQuestion(QStringLiteral("OK"));
    const QString Said = AnswerQuestion(QStringLiteral("OK"));
    EXPECT_TRUE(Said.contains(QStringLiteral("cannot be rotated")) && Said.contains(QStringLiteral("the file is empty")))
        << Said.toStdString();
    EXPECT_EQ(QFileInfo(Photos + QStringLiteral("empty.jpg")).size(), 0);
  });
}

// The tool bar's buttons on files wait for something to act on: in an empty folder none looks
// usable; with one photo selected each works, and Compare says how to select two or more.
TEST_F(PictureCommands, ToolBarButtonsWaitForFilesToActOn) {
  const QString Empty = Folder(QStringLiteral("empty"));
  const QString Photos = MakePhotos(QStringLiteral("photos"), 1);
  PresetSettings([](TProgramSettings &S) { S.LaunchMode = 0; });
  const QStringList Buttons = {QStringLiteral("Rotate Left and Save (Lossless for JPEG files)"),
                               QStringLiteral("Rotate Right and Save (Lossless for JPEG files)"),
                               QStringLiteral("Compare Images"), QStringLiteral("Slideshow"),
                               QStringLiteral("Email"), QStringLiteral("Print Selected Images")};
  Run({Empty}, [&] {
    ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("Compare Images")); }));
    for (const QString &B : Buttons)
      EXPECT_TRUE(Eventually([&] { return Shown(B) && !Enabled(B); })) << B.toStdString() << " looks usable in an empty folder";
  });
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(1); }));
    ClickItem(QStringLiteral("ListView"), PhotoName(1));
    ASSERT_TRUE(Eventually([&] { return Caption().contains(PhotoName(1)); }));
    for (const QString &B : Buttons)
      EXPECT_TRUE(Eventually([&] { return Enabled(B); })) << B.toStdString() << " is greyed with a photo selected";
    Click(QStringLiteral("Compare Images"));
    EXPECT_TRUE(AnswerQuestion(QStringLiteral("OK")).contains(QStringLiteral("select 2 to 4 images first")));
  });
}

} // namespace
} // namespace journey
