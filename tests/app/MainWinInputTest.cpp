#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include "GifFrames.h"
#include "viewer/Viewer.h"
#include "MainWinTestUtils.h"
#include "ShellTestUtils.h"
#include "TestUtils.h"
#include "browser/FolderList.h"
#include "settings/ProgramSettings.h"
#include "browser/FileCommands.h"
#include "browser/MainFrame.h"
#include "browser/ListInput.h"
#include "viewer/FullScreenWindow.h"
#include "browser/MessageWithNoMorebox.h"
#include "controls/GifPicture.h"
#include "controls/ShellFolderTree.h"
#include "platform/DesktopBackend.h"
#include "platform/Messager.h"
#include "platform/base/VirtualKeys.h"
#include "slideshow/SlideShowWindow.h"
#include "viewer/FullScreenRoom.h"
#include "viewer/InfoPanel.h"
#include "browser/ToolLaunchers.h"

using namespace twtest;

namespace {

std::unique_ptr<TMainWin> Started(const std::function<void(TProgramSettings &)> &Adjust = {}) {
  auto Win = StartMainWin({}, [&](TProgramSettings &S) {
    S.LaunchMode = 0;
    S.StartUpFolder = "0";
    if (Adjust)
      Adjust(S);
  });
  Win->show();
  return Win;
}

// Runs the event loop until Done holds or five seconds passed.
bool Until(const std::function<bool()> &Done) {
  QElapsedTimer T;
  T.start();
  while (!Done() && T.elapsed() < 30000) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return Done();
}

// The windowed viewer playing a.gif, the first of two animated GIFs in Folder: chosen in the
// browser, where it plays in the preview, then the layout button.
void PlayGifInViewer(TMainFrame &Fr, const TempDir &Folder) {
  for (const char *Name : {"a.gif", "b.gif"})
    ASSERT_TRUE(WriteSolidGifFile(Folder.file(Name), {.Width = 40, .Height = 30, .Delay = 5}));
  if (!Fr.BntTree->isChecked())
    Fr.BntTree->click(); // the browser
  Fr.Rooms().List().OpenFolder(TFolderID{SF_FILESYSTEMFOLDER, Folder.path() + u'/'});
  Fr.Rooms().View().SelectAndShowFile(Folder.file("a.gif"));
  ASSERT_TRUE(Until([&] { return Fr.Rooms().View().GetGifPic()->isVisible(); })) << "the preview does not play a.gif";
  Fr.BntTree->click(); // the windowed viewer
  ASSERT_TRUE(Fr.IsWindowedViewer());
  ASSERT_TRUE(Until([&] { return Fr.Rooms().View().GetGifPic()->isVisible(); })) << "the viewer does not play a.gif";
}

// Records the wheel events that reach a widget.
class TWheelRecorder : public QObject {
public:
  explicit TWheelRecorder(QWidget *W) { W->installEventFilter(this); }
  QList<std::pair<int, Qt::KeyboardModifiers>> Seen;

protected:
  bool eventFilter(QObject *, QEvent *E) override {
    if (E->type() == QEvent::Wheel) {
      auto *W = static_cast<QWheelEvent *>(E);
      Seen.append({W->angleDelta().y(), W->modifiers()});
    }
    return false;
  }
};

bool SendWheel(QWidget *Target, int Delta, Qt::KeyboardModifiers Mods) {
  QWheelEvent E(QPointF(5, 5), Target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, Delta), Qt::NoButton,
                Mods, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Target, &E);
  return E.isAccepted();
}

void Press(QWidget *Target, int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
  QKeyEvent E(QEvent::KeyPress, Key, Mods);
  QApplication::sendEvent(Target, &E);
}

} // namespace

TEST(MainWinInput, KeysOfAPlayingGifInTheWindowedViewer) {
  auto Win = Started();
  TMainFrame &Fr = *Win->MainFrame();
  TempDir Folder;
  PlayGifInViewer(Fr, Folder);
  const struct {
    int Key;
    TShiftState Shift;
    const char *Routine; // nullptr: none of the noted routines
  } Rows[] = {
      {'F', TShiftState(ssCtrl), "full screen"},
      {VK_RETURN, TShiftState(), "full screen"},
      {VK_RETURN, TShiftState(ssShift), "full screen"},
      {'I', TShiftState(), "properties window"},
      {'I', TShiftState(ssShift), nullptr},
      // Deleting, copying and moving the GIF ask first; declined, the file stays.
      {VK_DELETE, TShiftState(ssShift), "file command"},
      {'C', TShiftState(), "file command"},
      {'C', TShiftState(ssCtrl), nullptr},
      {'M', TShiftState(), "file command"},
      {'S', TShiftState(), "slideshow"},
      {'S', TShiftState(ssAlt), nullptr},
      {VK_F12, TShiftState(ssCtrl), "settings window"},
      {'Q', TShiftState(), nullptr},
  };
  // The properties window and the slideshow are real: the rows see them open.
  int Slideshows = 0;
  Fr.Rooms().Tools().SetSlideshowRunner([&](TSlideShowWindow &Show) {
    ++Slideshows;
    Show.CloseShow();
  });
  for (const auto &R : Rows) {
    SCOPED_TRACE(R.Key);
    const int SlideshowsBefore = Slideshows;
    QStringList Asked;
    TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
      Asked << Msg;
      return mrNo;
    });
    twtest::TModalForms Forms(mrCancel);
    Win->FormKeyDown(R.Key, R.Shift);
    TMessager::SetAnswerHook(nullptr);
    if (R.Routine == QLatin1String("file command")) {
      EXPECT_EQ(Forms.Shown.size() + Asked.size(), 1) << (Forms.Shown + Asked).join(", ").toStdString();
      EXPECT_TRUE(QFileInfo::exists(Folder.file("a.gif")));
      EXPECT_FALSE(Fr.Rooms().Files().FileOperationBusy());
    } else if (R.Routine == QLatin1String("properties window")) {
      ASSERT_TRUE(Fr.Rooms().Info().PropertiesWindow());
      EXPECT_TRUE(Fr.Rooms().Info().PropertiesWindow()->isVisible());
      Fr.Rooms().Info().PropertiesWindow()->close();
    } else if (R.Routine == QLatin1String("settings window")) {
      EXPECT_TRUE(Win->FConfigWindow);
    } else if (R.Routine == QLatin1String("full screen")) {
      EXPECT_TRUE(Fr.IsFullScreen());
    } else if (R.Routine == QLatin1String("slideshow")) {
      // The options dialog comes first; without Play nothing plays.
      EXPECT_EQ(Forms.Shown, QStringList{"SlideShowOptions"});
      EXPECT_EQ(Slideshows, SlideshowsBefore);
    } else {
      EXPECT_TRUE(Forms.Shown.isEmpty()) << Forms.Shown.join(", ").toStdString();
      EXPECT_TRUE(Asked.isEmpty());
      EXPECT_FALSE(Fr.IsFullScreen());
    }
    if (Fr.IsFullScreen())
      Fr.Rooms().Full().ToggleFullScreen(); // back to the windowed viewer
  }
  // Ctrl+Enter goes back to the browser.
  Win->FormKeyDown(VK_RETURN, TShiftState(ssCtrl));
  EXPECT_TRUE(Fr.BntTree->isChecked());
  // In the browser, where the GIF plays in the preview, the table does not browse; in the
  // windowed viewer it does.
  ASSERT_EQ(Fr.GetCurrentFile(), Folder.file("a.gif"));
  ASSERT_TRUE(Until([&] { return Fr.Rooms().View().GetGifPic()->isVisible(); }));
  Win->FormKeyDown(VK_RIGHT, TShiftState());
  EXPECT_FALSE(Until([&] { return Fr.GetCurrentFile() != Folder.file("a.gif"); }));
  Fr.BntTree->click(); // the windowed viewer
  ASSERT_TRUE(Until([&] { return Fr.Rooms().View().GetGifPic()->isVisible(); }));
  Win->FormKeyDown(VK_RIGHT, TShiftState());
  EXPECT_TRUE(Until([&] { return Fr.GetCurrentFile() == Folder.file("b.gif"); }));
}

TEST(MainWinInput, EscapeTakesTheFirstMatchingMeaning) {
  TMessageRecorder Messages(mrNo);
  auto Win = Started([](TProgramSettings &S) { S.ConfirmOnESCExit = true; });
  TMainFrame &Fr = *Win->MainFrame();

  // The image properties window closes first.
  Fr.Rooms().Info().Properties1Click();
  QWidget &Properties = *Fr.Rooms().Info().PropertiesWindow();
  Press(Win.get(), Qt::Key_Escape);
  EXPECT_FALSE(Properties.isVisible());
  EXPECT_TRUE(Win->isVisible());

  // The windowed viewer reached from the browser goes back to it.
  if (Fr.BntTree->isChecked())
    Fr.BntTree->click(); // the windowed viewer, from the browser
  Press(Win.get(), Qt::Key_Escape);
  EXPECT_TRUE(Fr.BntTree->isChecked());
  EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join("|").toStdString();

  // Declining the question keeps the program open.
  {
    twtest::TModalForms Forms(mrCancel);
    Press(Win.get(), Qt::Key_Escape);
    EXPECT_EQ(Forms.Shown, QStringList({"MessageWithNoMorebox"}));
  }
  EXPECT_TRUE(Messages.Texts.isEmpty());
  EXPECT_TRUE(Win->isVisible());

  // Escape in a name editor of the list edits, it does not close.
  auto *Editor = new QLineEdit(Fr.ListView->ActiveView()->viewport());
  QApplication::setActiveWindow(Win.get());
  Editor->setFocus();
  if (QApplication::focusWidget() == Editor) {
    Messages.Clear();
    Press(Editor, Qt::Key_Escape);
    EXPECT_TRUE(Messages.Texts.isEmpty());
    EXPECT_TRUE(Win->isVisible());
  }
  delete Editor;

  // Confirmed: the program ends.
  twtest::TModalForms Forms(mrOk, [](QDialog *Box) { static_cast<TMessageWithNoMorebox *>(Box)->BntOKClick(); });
  Press(Win.get(), Qt::Key_Escape);
  EXPECT_EQ(Forms.Shown, QStringList({"MessageWithNoMorebox"}));
  EXPECT_FALSE(Win->isVisible());
}

TEST(MainWinInput, EscapeWithoutConfirmationAndAltXClose) {
  for (const bool AltX : {false, true}) {
    TMessageRecorder Messages;
    auto Win = Started([](TProgramSettings &S) { S.ConfirmOnESCExit = false; });
    if (AltX)
      Press(Win.get(), Qt::Key_X, Qt::AltModifier);
    else
      Press(Win.get(), Qt::Key_Escape);
    EXPECT_FALSE(Win->isVisible());
    EXPECT_TRUE(Messages.Texts.isEmpty());
  }
  // Before the deferred start keys do nothing.
  auto Win = CreateMainWin({}, [](TProgramSettings &S) { S.ConfirmOnESCExit = false; });
  Win->show();
  Press(Win.get(), Qt::Key_Escape);
  EXPECT_TRUE(Win->isVisible());
}

TEST(MainWinInput, CtrlWheelOverTheFocusedListScrollsOneNotch) {
  auto Win = Started();
  TMainFrame &Fr = *Win->MainFrame();
  QApplication::setActiveWindow(Win.get());
  QAbstractItemView *List = Fr.ListView->ActiveView();
  List->setFocus();
  if (!List->hasFocus())
    GTEST_SKIP() << "no keyboard focus on this platform";
  TWheelRecorder OnList(List->viewport()), OnTree(Fr.DirTree->viewport());

  // Over the focused list: a plain notch reaches it in place of the Ctrl one.
  EXPECT_TRUE(SendWheel(List->viewport(), -240, Qt::ControlModifier));
  ASSERT_EQ(OnList.Seen.size(), 1);
  EXPECT_EQ(OnList.Seen[0].first, -120);
  EXPECT_EQ(OnList.Seen[0].second, Qt::NoModifier);
  SendWheel(List->viewport(), 30, Qt::ControlModifier);
  ASSERT_EQ(OnList.Seen.size(), 2);
  EXPECT_EQ(OnList.Seen[1].first, 120);

  // Over the tree, which has no focus, the Ctrl wheel is left to it.
  SendWheel(Fr.DirTree->viewport(), -120, Qt::ControlModifier);
  ASSERT_EQ(OnTree.Seen.size(), 1);
  EXPECT_EQ(OnTree.Seen[0].second, Qt::ControlModifier);

  // And the other way round once the tree has the focus.
  Fr.DirTree->setFocus();
  SendWheel(Fr.DirTree->viewport(), -120, Qt::ControlModifier);
  ASSERT_EQ(OnTree.Seen.size(), 2);
  EXPECT_EQ(OnTree.Seen[1].second, Qt::NoModifier);
  SendWheel(List->viewport(), -120, Qt::ControlModifier);
  EXPECT_EQ(OnList.Seen.last().second, Qt::ControlModifier);
}

TEST(MainWinInput, WheelOverAPlayingGifIsTakenByTheWindow) {
  for (const int Function : {0, 1}) {
    auto Win = Started([Function](TProgramSettings &S) { S.MouseWheelFunction = Function; });
    TMainFrame &Fr = *Win->MainFrame();
    TempDir Folder;
    PlayGifInViewer(Fr, Folder);
    TWheelRecorder OnGif(Fr.Rooms().View().GetGifPic());
    SendWheel(Fr.Rooms().View().GetGifPic(), -120, Qt::NoModifier);
    EXPECT_TRUE(OnGif.Seen.isEmpty());
    PlayGifInViewer(Fr, Folder); // browsing may have shown another file
    bool Handled = false;
    Win->FormMouseWheelDown(TShiftState(), Handled);
    EXPECT_TRUE(Handled);
    // In the browser layout the wheel is the viewer's.
    if (!Fr.BntTree->isChecked())
      Fr.BntTree->click(); // back to the browser
    Handled = true;
    Win->FormMouseWheelUp(TShiftState(), Handled);
    EXPECT_FALSE(Handled);
  }
}

TEST(MainWinInput, TheHookGivesTheListItsKeysAndTagClicks) {
  auto Win = Started();
  TMainFrame &Fr = *Win->MainFrame();
  QWidget *Port = Fr.ListView->ActiveView()->viewport();
  // Left clicks on the list ask for the tag mark only once the full-screen window exists.
  const auto Click = [&](QEvent::Type Type) {
    QMouseEvent E(Type, QPointF(5, 5), Port->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                  Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Port, &E);
  };
  Click(QEvent::MouseButtonPress);
  Fr.Rooms().Full().MakeFullScreenWindow();
  Click(QEvent::MouseButtonPress);
  EXPECT_TRUE(Fr.Rooms().ListInput().ListMouseDown());
  Click(QEvent::MouseButtonRelease);
  EXPECT_FALSE(Fr.Rooms().ListInput().ListMouseDown());
  Fr.Rooms().Full().FreeFullScreenWindow();
}

namespace {

class TCountingDesktop : public TDesktopBackend {
public:
  explicit TCountingDesktop(int *Count) : FCount(Count) {}
  bool OpenUrl(const QUrl &, const std::function<void()> & = {}) override {
    ++*FCount;
    return true;
  }

private:
  int *FCount;
};

} // namespace

TEST(MainWinInput, AKeyThatIsAlsoAMenuShortCutRunsOnce) {
  auto Win = Started();
  QApplication::setActiveWindow(Win.get());
  int Opened = 0;
  SetDesktopBackend(std::make_unique<TCountingDesktop>(&Opened));
  Press(Win->MainFrame()->ListView->ActiveView()->viewport(), Qt::Key_F1);
  SetDesktopBackend(nullptr);
  EXPECT_EQ(Opened, 1);
}
