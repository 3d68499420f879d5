// The last picture of a folder deleted from the browser: the line under the preview forgets the
// picture's damage note, and the Edit menu has nothing left to act on.

#include <QFile>
#include <QMenuBar>

#include "Journey.h"
#include "Journey_p.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

using LastPictureGone = TJourney;

// The Edit menu's title on the main window's menu bar can be opened.
bool EditMenuEnabled(TJourney &J) {
  bool Enabled = false;
  J.OnGui([&Enabled] {
    if (const auto *Bar = MainWin ? MainWin->findChild<QMenuBar *>() : nullptr)
      for (const QAction *A : Bar->actions())
        if (A->text().remove(u'&') == QLatin1String("Edit"))
          Enabled = A->isEnabled();
  });
  return Enabled;
}

TEST_F(LastPictureGone, TheNoteGoesAndTheEditMenuRests) {
  const QString Photos = Folder(QStringLiteral("photos"));
  const QString Cut = Photos + QStringLiteral("cut.jpg");
  MakeImage(Cut, PhotoColor(1), 640, 480);
  {
    QFile F(Cut);
    ASSERT_TRUE(F.resize(F.size() * 6 / 10));
  }
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("ImageStatusText")).contains(QStringLiteral("damaged")); }))
        << "no damage note: " << Text(QStringLiteral("ImageStatusText")).toStdString();
    EXPECT_TRUE(EditMenuEnabled(*this)) << "the Edit menu is off with a picture shown";
    ClickItem(QStringLiteral("ListView"), QStringLiteral("cut.jpg"));
    PressKey(Qt::Key_Delete);
    AnswerQuestion(QStringLiteral("Yes"));
    ASSERT_TRUE(Eventually([&] { return !QFile::exists(Cut); })) << "the file was not deleted";
    ASSERT_TRUE(Eventually([&] { return Caption().isEmpty() || !Caption().contains(QStringLiteral("cut.jpg")); }));
    EXPECT_TRUE(Eventually([&] { return !Shown(QStringLiteral("ImageStatusText")); }, 10000))
        << "the line still says: " << Text(QStringLiteral("ImageStatusText")).toStdString();
    EXPECT_TRUE(Eventually([&] { return !EditMenuEnabled(*this); }, 10000)) << "the Edit menu stays on";
  });
}

} // namespace
} // namespace journey
