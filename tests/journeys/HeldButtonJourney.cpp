// The main window's keys compare the whole shift state, mouse buttons included: Alt+X with a
// mouse button held is not "Alt alone" and leaves the program running; Alt+X alone ends it.

#include "Journey.h"
#include "Journey_p.h"
#include "app/MainWin.h"

namespace journey {
namespace {

using namespace detail;

using HeldButton = TJourney;

TEST_F(HeldButton, AltXWithAButtonHeldIsNotAltAlone) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }));
    ClickItem(QStringLiteral("ListView"), PhotoName(1));
    const auto Running = [] { return MainWin && MainWin->isVisible(); };

    // The left button held down on the status line, Alt+X typed meanwhile.
    OnGui([] {
      QWidget *Status = Find(QStringLiteral("FileplayingText"));
      ASSERT_NE(Status, nullptr);
      MousePress(Status, Qt::LeftButton, Status->rect().center());
    });
    PressKey(Qt::Key_X, Qt::AltModifier);
    OnGui([] {
      if (QWidget *Status = Find(QStringLiteral("FileplayingText")))
        MouseRelease(Status, Qt::LeftButton, Status->rect().center());
    });
    EXPECT_FALSE(WaitUntil([&] { return !Running(); }, 1000)) << "Alt+X with a button held ended the program";

    PressKey(Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(Eventually([&] { return !Running(); })) << "Alt+X alone does not end the program";
  });
}

} // namespace
} // namespace journey
