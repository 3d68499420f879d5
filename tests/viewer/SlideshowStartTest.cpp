// Starting a slideshow from the frame: the window gets the settings' options and plays the
// frame's real list; the save question can stop it.

#include <QAction>
#include <QCheckBox>
#include <QSlider>
#include <QSpinBox>
#include <QApplication>
#include <QToolButton>
#include <QDir>
#include <QFileInfo>

#include "ViewerFixture.h"
#include "ViewerProbe.h"
#include "settings/ProgramSettings.h"
#include "controls/FileListModel.h"
#include "imagecore/ImgProc.h"
#include "platform/Messager.h"
#include "platform/base/Timer.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ModalForm.h"
#include "app/SettingsWindow.h"
#include "slideshow/SlideShowOptions.h"
#include "slideshow/SlideShowWindow.h"
#include "editing/Editing.h"
#include "browser/ToolLaunchers.h"

using namespace viewertest;

namespace {

// Starts slideshows from a frame that shows a.jpg in a folder holding one subfolder and three
// JPEGs. Two hooks replace the interactive parts: the modal-form hook answers the options dialog,
// and the slideshow runner receives the prepared window, so a test can step or close it by hand. A
// start passes through the options dialog before it reaches the runner, and Runs and OptionsShown
// record how far it got. StartWithFolder has to come first in a test, because it writes the
// settings and opens the folder the show plays.
class SlideshowStartTest : public TViewerTest {
protected:
  // The options dialog answers with Play unless a test says otherwise.
  SlideshowStartTest() {
    // The hook captures this, so the destructor has to remove it before the fixture's members go
    // away.
    SetModalFormHook([this](QDialog *Form) {
      auto *Options = qobject_cast<TSlideShowOptions *>(Form);
      if (!Options)
        return int(mrCancel);
      ++OptionsShown;
      // A test's OnOptions has to press one of the dialog's buttons itself, since the result below
      // is read from FPlayPressed afterwards.
      if (OnOptions)
        OnOptions(*Options);
      else
        Options->BntOKClick();
      return int(Options->FPlayPressed ? mrOk : mrCancel);
    });
  }
  ~SlideshowStartTest() override { SetModalFormHook(nullptr); }
  std::function<void(TSlideShowOptions &)> OnOptions;
  int OptionsShown = 0;
  void StartWithFolder() {
    Start([](TProgramSettings &S) {
      S.SS_AutoPlay = true;
      S.SS_DelayTime = 2;
      S.SS_BColor = clBlue;
      S.SS_UseEffects = false;
      S.EnableImageTagging = true;
      S.SS_Tagging = true;
    });
    QDir(Dir.path()).mkdir("sub");
    for (const char *Name : {"a.jpg", "b.jpg", "c.jpg"})
      MakeImage(Dir.file(Name), 40, 30);
    OpenFolder();
    // Four rows are the folder "sub" and the three images. The folder takes row 0, which makes row
    // 1 a.jpg.
    ASSERT_EQ(Fr->ListView->Count(), 4);
    Fr->ListView->SetCurrentRow(1, true);
    // Calling the timer's handler directly loads the selected file now instead of after the
    // timer's delay.
    Fr->Rooms().View().DrawImageTimerTimer(Fr->Rooms().View().GetDrawImageTimer());
    ASSERT_EQ(QFileInfo(Fr->GetCurrentFile()).fileName(), "a.jpg");
  }
  int Runs = 0;
};

} // namespace

TEST_F(SlideshowStartTest, PlaysTheFramesListWithTheSettingsOptions) {
  StartWithFolder();
  QStringList Shown;
  // The runner is called inside StartSlideshow, so its captured locals are still alive and Runs
  // can be checked as soon as the call returns.
  Fr->Rooms().Tools().SetSlideshowRunner([&](TSlideShowWindow &W) {
    ++Runs;
    EXPECT_TRUE(Fr->Rooms().Tools().SlideshowActive());
    EXPECT_TRUE(Fr->Rooms().Tools().SlideshowTagging());
    EXPECT_TRUE(Fr->Rooms().Tools().SlideshowRunning());
    EXPECT_EQ(W.Color, clBlue);
    W.setGeometry(0, 0, 160, 120);
    W.show();
    QApplication::processEvents();
    // SS_DelayTime 2 arrives as 2200 in both the window's delay and its timer's interval.
    EXPECT_EQ(W.FDelay, 2200);
    EXPECT_EQ(W.Timer->Interval(), 2200);
    Shown << QFileInfo(W.FShownFile).fileName();
    // The first two passes move to b.jpg and c.jpg. The third finds nothing after c.jpg and closes
    // the show, leaving FShownFile as it was, hence the second c.jpg in the expected list. The
    // bound of 3 keeps a show that fails to close from hanging the test.
    for (int I = 0; I < 3 && !W.Closed(); ++I) {
      W.TimerTimer(true);
      W.DrawTimerTimer();
      Shown << QFileInfo(W.FShownFile).fileName();
    }
    EXPECT_TRUE(W.Closed());
  });
  // The start file was shown without a list change: the frame's index lags behind.
  TViewerProbe::CurrentIndex(Fr->Rooms().View()) = -1;
  // With the index at -1 the show must still open on a.jpg, so the start position cannot come from
  // the frame's index.
  Fr->Rooms().Tools().StartSlideshow();
  EXPECT_EQ(Runs, 1);
  EXPECT_EQ(Shown, (QStringList{"a.jpg", "b.jpg", "c.jpg", "c.jpg"}));
  EXPECT_FALSE(Fr->Rooms().Tools().SlideshowActive());
  EXPECT_FALSE(Fr->Rooms().Editing().ModalToolOpen());
  EXPECT_FALSE(Fr->Rooms().Tools().SlideshowTagging());
  EXPECT_FALSE(Fr->Rooms().Tools().SlideshowRunning());
  // A count of 0 means that whatever locked the view's updates for the show has released them
  // again.
  EXPECT_EQ(Fr->Img.LockUpdateCount(), 0);
}

TEST_F(SlideshowStartTest, TheMenuItemAndTheButtonStartTheShow) {
  StartWithFolder();
  Fr->Rooms().Tools().SetSlideshowRunner([&](TSlideShowWindow &W) {
    ++Runs;
    W.CloseShow();
  });
  QAction *Item = Win->MenuItem("Slideshow1");
  ASSERT_TRUE(Item);
  EXPECT_TRUE(Item->isEnabled());
  Item->trigger();
  EXPECT_EQ(Runs, 1);
  EXPECT_TRUE(Fr->BntSlideShow->isEnabled());
  Fr->BntSlideShow->click();
  // The second start also proves that the first show left nothing behind that blocks another.
  EXPECT_EQ(Runs, 2);
}

TEST_F(SlideshowStartTest, UnsavedChangesAskFirstAndOnlyNoOrASaveClearsThem) {
  StartWithFolder();
  Fr->Rooms().Tools().SetSlideshowRunner([&](TSlideShowWindow &W) {
    ++Runs;
    W.CloseShow();
  });
  struct TCase {
    const char *What;
    int Answer;
    bool Plays;
  } const Cases[] = {{"Cancel", mrCancel, false}, {"Yes, Save As did not save", mrYes, false}, {"No", mrNo, true}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.What);
    Runs = 0;
    // An undo step is enough to make the image count as changed; no pixel has to be edited.
    Fr->Img.Proc()->SaveUndo(1);
    int Asked = 0;
    TMessager::SetAnswerHook([&](const QString &, TMsgDlgType, TMsgDlgButtons) {
      ++Asked;
      return C.Answer;
    });
    Fr->Rooms().Tools().StartSlideshow();
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(Runs, C.Plays ? 1 : 0);
    // Playing and still having changes exclude each other: No drops the changes and plays, while
    // Cancel, or a Yes without a completed save, keeps them and plays nothing.
    EXPECT_EQ(Fr->HasUnsavedChanges(), !C.Plays);
    // Drops the undo step that the refused cases leave, so the next case starts from its own
    // single step.
    Fr->Rooms().Editing().ClearUndoRedo();
  }
}

TEST_F(SlideshowStartTest, TheOptionsDialogComesFirstAndOnlyPlayPlays) {
  StartWithFolder();
  Fr->Rooms().Tools().SetSlideshowRunner([&](TSlideShowWindow &W) {
    ++Runs;
    // The window takes the dialog's values.
    EXPECT_EQ(W.FDelay, 0);
    EXPECT_TRUE(W.FRandomOrder);
    EXPECT_TRUE(W.FLoop);
    EXPECT_FALSE(W.FUseEffects);
    EXPECT_EQ(W.Color, clRed);
    // StartWithFolder switched tagging on in the settings, so false here can come only from the
    // dialog's cleared check box.
    EXPECT_FALSE(Fr->Rooms().Tools().SlideshowTagging());
    W.CloseShow();
  });
  // Close stores the changes and plays nothing.
  OnOptions = [](TSlideShowOptions &D) {
    D.AutoSec->setValue(7);
    D.BntCloseClick();
  };
  Fr->Rooms().Tools().StartSlideshow();
  EXPECT_EQ(OptionsShown, 1);
  // Closing leaves FPlayPressed false, so the hook returns mrCancel and the runner is not reached,
  // although the new delay of 7 is already in the settings.
  EXPECT_EQ(Runs, 0);
  EXPECT_EQ(Fr->Settings().SS_DelayTime, 7);
  EXPECT_FALSE(Fr->Rooms().Tools().SlideshowActive());
  // Play with the dialog's choices.
  OnOptions = [](TSlideShowOptions &D) {
    // Switching automatic play off is what gives the window a delay of 0, even though the first
    // dialog stored 7 as the delay time.
    D.AutoPlay->setChecked(false);
    D.RandomPlay->setChecked(true);
    D.UseRepeat->setChecked(true);
    D.ColorSelector->SetColor(clRed);
    D.ChkAllowTagging->setChecked(false);
    D.BntOKClick();
  };
  Fr->Rooms().Tools().StartSlideshow();
  // The counter runs on from the first start, so 2 means one dialog per start.
  EXPECT_EQ(OptionsShown, 2);
  EXPECT_EQ(Runs, 1);
  EXPECT_FALSE(Fr->Settings().SS_AutoPlay);
  EXPECT_EQ(Fr->Settings().SS_BColor, clRed);
}
