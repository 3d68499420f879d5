// The delayed entry into full screen, and where leaving full screen goes after Close and the
// context menu's last full-screen item.

#include "UndoFixture.h"
#include "viewer/FullScreenRoom.h"
#include "editing/Editing.h"

namespace undotest {

using ButtonsTest = UndoFixture;

// Calls the timer's handler directly instead of waiting for the interval. In each case the handler
// must switch the timer off, even when it declines to enter full screen.
TEST_F(ButtonsTest, GoFullScreenTimerWaitsOutModalWindowsAndItsOwnRun) {
  struct TCase {
    const char *What;
    bool Modal;
    // Works as the handler's busy mark: with 1 it must do nothing more than stop the timer, and it
    // must leave the mark as it found it.
    int Tag;
    bool Enters;
  } const Cases[] = {
      {"idle", false, 0, true},
      {"a modal window runs", true, 0, false},
      {"the handler runs already", false, 1, false},
  };
  Start();
  for (const TCase &C : Cases) {
    // The frame is shared by the cases, so one that entered full screen has to be undone, or the
    // next would start with the result already true.
    if (Fr->IsFullScreen())
      Fr->Rooms().Full().ToggleFullScreen();
    Fr->FModalShown = C.Modal;
    Fr->GoFullScreenTimer->SetTag(C.Tag);
    Fr->GoFullScreenTimer->SetInterval(30);
    Fr->GoFullScreenTimer->SetEnabled(true);
    Fr->Rooms().Editing().GoFullScreenTimerTimer();
    EXPECT_FALSE(Fr->GoFullScreenTimer->Enabled()) << C.What;
    EXPECT_EQ(Fr->IsFullScreen(), C.Enters) << C.What;
    EXPECT_EQ(Fr->GoFullScreenTimer->Tag(), C.Tag) << C.What;
    Fr->FModalShown = false;
    Fr->GoFullScreenTimer->SetTag(0);
  }
}

TEST_F(ButtonsTest, LeavingFullScreenReturnsToTheBrowserOrEndsAsAsked) {
  struct TCase {
    const char *What;
    bool Close; // else the context menu's last full-screen item
    bool MainShown;
    bool AlwaysBack;
    bool Before, After;
  } const Cases[] = {
      {"Close, started into full screen", true, false, false, false, true},
      {"Close, main window shown", true, true, false, false, false},
      {"last item, started into full screen", false, false, false, true, false},
      {"last item, always back to the browser", false, false, true, true, true},
      {"last item, main window shown", false, true, false, true, true},
  };
  for (const TCase &C : Cases) {
    Start([&](TProgramSettings &S) { S.AlwaysBackToBrowser = C.AlwaysBack; });
    Win->setVisible(C.MainShown);
    // Where the handler has to change the flag, Before is the opposite of After, so a handler that
    // does nothing fails.
    Win->FBackToBrowser = C.Before;
    if (C.Close) {
      // Close needs a full screen to leave, so it is entered first. The menu item is clicked
      // without that and must end in full screen itself.
      Fr->Rooms().Full().ToggleFullScreen();
      Fr->Rooms().Editing().BntImageExitClick();
      EXPECT_FALSE(Fr->IsFullScreen()) << C.What;
    } else {
      Fr->Rooms().Editing().FullScreenMenu1Click();
      EXPECT_TRUE(Fr->IsFullScreen()) << C.What;
    }
    EXPECT_EQ(Win->FBackToBrowser, C.After) << C.What;
  }
}

} // namespace undotest
