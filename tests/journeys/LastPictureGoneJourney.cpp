// The last picture of a folder deleted from the browser: the line under the preview forgets the
// picture's damage note, and the Edit menu still opens, its picture commands greyed.

#include <QFile>

#include "Journey.h"
#include "ViewerSteps.h"

namespace journey {
namespace {

using LastPictureGone = TJourney;

// These are looked up as keys in MenuSeen's result; each must be present there and map to false
// once the picture is gone.
const char *const PictureItems[] = {"Copy1", "RotateLeft1", "ResizeResample1", "CropSelectingBoard1",
                                    "TextBoard1", "Negative1", "JPEGComment1", "Undo1"};

TEST_F(LastPictureGone, TheNoteGoesAndTheEditMenuOpensGreyed) {
  const QString Photos = Folder(QStringLiteral("photos"));
  const QString Cut = Photos + QStringLiteral("cut.jpg");
  MakeImage(Cut, PhotoColor(1), 640, 480);
  {
    // The block closes the file before the program starts. Multiplying first matters in integer
    // arithmetic: 10001 bytes become 6000, while 6 / 10 alone would be 0.
    QFile F(Cut);
    ASSERT_TRUE(F.resize(F.size() * 6 / 10));
  }
  Run({Photos}, [&] {
    // The note must have appeared first, or its absence after the deletion would prove nothing.
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("ImageStatusText")).contains(QStringLiteral("damaged")); }))
        << "no damage note: " << Text(QStringLiteral("ImageStatusText")).toStdString();
    {
      // This is the baseline for the greyed check below: the command is enabled while a picture is
      // shown. count() comes first because at() throws on a missing key.
      const auto Seen = MenuSeen(*this, QStringLiteral("Edit"));
      EXPECT_TRUE(Seen.count(QStringLiteral("ResizeResample1")) && Seen.at(QStringLiteral("ResizeResample1")))
          << "Resize is not offered for the shown picture";
    }
    // PressKey sends to the focused widget, so the list is clicked before Delete is pressed.
    ClickItem(QStringLiteral("ListView"), QStringLiteral("cut.jpg"));
    PressKey(Qt::Key_Delete);
    AnswerQuestion(QStringLiteral("Yes"));
    ASSERT_TRUE(Eventually([&] { return !QFile::exists(Cut); })) << "the file was not deleted";
    ASSERT_TRUE(Eventually([&] { return Caption().isEmpty() || !Caption().contains(QStringLiteral("cut.jpg")); }));
    EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ImageStatusText")); }, 10000))
        << "the line still says: " << Text(QStringLiteral("ImageStatusText")).toStdString();
    const auto Seen = MenuSeen(*this, QStringLiteral("Edit"));
    for (const char *Name : PictureItems) {
      const auto It = Seen.find(QLatin1String(Name));
      // The assertion leaves the lambda on a missing entry, before It is dereferenced.
      ASSERT_NE(It, Seen.end()) << Name << " is not shown in the Edit menu";
      EXPECT_FALSE(It->second) << Name << " is offered with no picture";
    }
  });
}

} // namespace
} // namespace journey
