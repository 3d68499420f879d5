// TSlideShowWindow: keys, mouse and wheel, manual steps, the pause, the cursor and the tag mark.
#include "SlideShowWindow.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"
#include "platform/KeyMapping.h"
#include "platform/base/Timer.h"
#include "platform/base/VirtualKeys.h"
#include "slideshow/SlideshowFrame.h"
#include "slideshow/SlideshowScreenSaver.h"

namespace {

// Counts milliseconds from the first call, so the values mean something only when compared with
// each other, as the tag key's wait does.
qint64 MonotonicMs() {
  static QElapsedTimer Clock = [] {
    QElapsedTimer T;
    T.start();
    return T;
  }();
  return Clock.elapsed();
}

// Buttons other than right and middle, such as a back button, count as left and so pause or step
// the show.
TMouseButton ButtonOf(Qt::MouseButton B) {
  return B == Qt::RightButton ? mbRight : B == Qt::MiddleButton ? mbMiddle : mbLeft;
}

} // namespace

bool TSlideShowWindow::PauseShown() const {
  return !PauseMessage1->isHidden();
}

void TSlideShowWindow::SetPauseShown(bool Show) {
  PauseMessage1->setVisible(Show);
  if (Show)
    PauseMessage1->raise();
}

// The image view keeps its own cursor number, so the window and the view are both switched.
void TSlideShowWindow::HideCursors() {
  FCursorHidden = true;
  setCursor(Qt::BlankCursor);
  Img2->SetCursorNumber(-1);
}

void TSlideShowWindow::ShowDefaultCursors() {
  FCursorHidden = false;
  setCursor(Qt::ArrowCursor);
  Img2->SetCursorNumber(0);
}

// With autoplay, the step runs here through TimerTimer, with the view locked until it can be
// repainted once. In manual mode only the direction is stored, and the armed timer takes the step
// on its tick.
void TSlideShowWindow::NextSlide() {
  if (FAutoPlay) {
    Img2->LockUpdate();
    if (Img2->TransitionRunning())
      Img2->Clear();
    FBackward = false;
    TimerTimer(false);
    Img2->UnlockUpdate();
    Img2->repaint();
  } else {
    FBackward = false;
    ArmManualStep();
  }
}

void TSlideShowWindow::PreviousSlide() {
  if (FAutoPlay) {
    Img2->LockUpdate();
    if (Img2->TransitionRunning())
      Img2->Clear();
    FBackward = true;
    TimerTimer(false);
    Img2->UnlockUpdate();
    Img2->repaint();
  } else {
    FBackward = true;
    ArmManualStep();
  }
}

void TSlideShowWindow::ArmManualStep() {
  // A step already due keeps its time: a held key steps every 100 ms.
  if (Timer->Interval() != 100)
    Timer->SetInterval(100);
}

// Brings the frame back when it stands on another file than the slide on screen, so that a step or
// a tag applies to what is seen. Errors are swallowed, so callers that depend on the result
// compare the names again.
void TSlideShowWindow::ReturnToShownSlide() {
  try {
    if (FMainFrame->ShownFileName() == FShownFile)
      return;
    FMainFrame->ShowListedFile(FShownFile);
    // The random position has to go back with the file, or the next step would count from the
    // wrong place in the order. The bounds check covers an unset or outdated position.
    if (FRandomOrder && FShownPos >= 0 && FShownPos < int(FSlideOrder.size()))
      FSlidePos = FShownPos;
    DrawTimer->SetInterval(0);
  } catch (...) {
  }
}

// With autoplay, the timer's interval is the pause state: 0 means paused. Resuming sets 100 ms,
// not the full delay, so the next tick comes almost at once. In manual mode a left click is a step
// forward.
void TSlideShowWindow::TogglePause(TMouseButton Button) {
  if (Button != mbLeft)
    return;
  FIdleTicks = FMoveCount = 0;
  if (FAutoPlay) {
    if (Timer->Interval() != 0) {
      Timer->SetInterval(0);
      SetPauseShown(true);
      PauseMusic();
      ShowDefaultCursors();
    } else {
      Timer->SetInterval(100);
      SetPauseShown(false);
      ResumeMusic();
      HideCursors();
    }
  } else {
    ReturnToShownSlide();
    NextSlide();
  }
}

void TSlideShowWindow::PauseMessage1Click() {
  FMoveCount = FIdleTicks = 0;
  Timer->SetInterval(100);
  SetPauseShown(false);
  // While a video plays, the cursor stays visible.
  if (!FVideoPlaying)
    HideCursors();
}

void TSlideShowWindow::FormKeyDown(int Key) {
  try {
    switch (Key) {
    case VK_ESCAPE:
    case VK_RETURN:
      ShowDefaultCursors();
      CloseShow();
      break;
    case VK_LEFT:
    case VK_UP:
    case VK_PRIOR:
      ReturnToShownSlide();
      PreviousSlide();
      break;
    case VK_RIGHT:
    case VK_DOWN:
    case VK_NEXT:
      ReturnToShownSlide();
      NextSlide();
      break;
    // Space pauses the video itself when its panel is shown, otherwise the timer. In manual mode
    // it steps only if the frame is still on the shown slide; unlike the arrow keys, it does not
    // go back first.
    case VK_SPACE:
      if (FAutoPlay && VideoPanelShown())
        MSVideoMouseDown(mbLeft);
      else if (FAutoPlay)
        TogglePause(mbLeft);
      else if (FMainFrame->ShownFileName() == FShownFile)
        NextSlide();
      break;
    case VK_OEM_5:
      // Presses within TagKeyWait ms of the last toggle are dropped, so a held key does not flip
      // the tag back and forth.
      if (!FMainFrame->SlideshowTagging() || MonotonicMs() < FTagKeyUntil)
        break;
      ReturnToShownSlide();
      // The return can fail without notice; without this check another file would be tagged.
      if (FMainFrame->ShownFileName() == FShownFile) {
        FMainFrame->ToggleTagOfShownImage();
        DrawTagMark(IsShownItemTagged());
        Img2->Update();
        FTagKeyUntil = MonotonicMs() + TagKeyWait;
      }
      break;
    default:
      break;
    }
  } catch (...) {
  }
}

// QDialog's handler is not called, so its own Escape and Enter handling stays out of the way.
void TSlideShowWindow::keyPressEvent(QKeyEvent *Event) {
  TShiftState Shift;
  FormKeyDown(KeyEventToVirtualKey(*Event, Shift));
  Event->accept();
}

void TSlideShowWindow::FormMouseDown(TMouseButton Button) {
  TogglePause(Button);
}

void TSlideShowWindow::FormMouseMove() {
  CountMouseMove();
}

void TSlideShowWindow::FormMouseWheelUp() {
  ReturnToShownSlide();
  PreviousSlide();
}

void TSlideShowWindow::FormMouseWheelDown() {
  ReturnToShownSlide();
  NextSlide();
}

void TSlideShowWindow::mousePressEvent(QMouseEvent *Event) {
  FormMouseDown(ButtonOf(Event->button()));
}

void TSlideShowWindow::mouseMoveEvent(QMouseEvent *Event) {
  Q_UNUSED(Event);
  FormMouseMove();
}

// A purely horizontal scroll has a vertical delta of 0 and takes no step.
void TSlideShowWindow::wheelEvent(QWheelEvent *Event) {
  const int Delta = Event->angleDelta().y();
  if (Delta > 0)
    FormMouseWheelUp();
  else if (Delta < 0)
    FormMouseWheelDown();
  Event->accept();
}

bool TSlideShowWindow::eventFilter(QObject *Watched, QEvent *Event) {
  if (VideoEvent(Watched, Event))
    return true;
  if (Watched == PauseMessage1 && Event->type() == QEvent::MouseButtonPress) {
    PauseMessage1Click();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

// A right press does nothing here, because TogglePause ignores it; Img2MouseUp closes the show on
// release.
void TSlideShowWindow::Img2MouseDown(TMouseButton Button, int, int) {
  if (Button == mbMiddle)
    CloseShow();
  else
    TogglePause(Button);
}

void TSlideShowWindow::Img2MouseMove(int X, int Y) {
  // A move event at the same position is not a movement and must not help bring the cursor back.
  if (X == FLastMouseX && Y == FLastMouseY)
    return;
  FLastMouseX = X;
  FLastMouseY = Y;
  if (!Img2->hasFocus())
    Img2->setFocus();
  CountMouseMove();
}

void TSlideShowWindow::Img2MouseUp(TMouseButton Button) {
  if (Button != mbRight)
    return;
  ShowDefaultCursors();
  CloseShow();
}

// The fifth counted move shows the cursor. Timer1Timer clears the count on every third idle tick,
// so a few stray moves do not add up over time.
void TSlideShowWindow::CountMouseMove() {
  if (++FMoveCount > 4) {
    FMoveCount = FIdleTicks = 0;
    ShowDefaultCursors();
  }
}

// Hides the cursor on the third tick: FIdleTicks goes 1, 2, 3 and back to 0. While the pause
// message is up or FEnded is set, nothing is counted and the cursor stays as it is.
void TSlideShowWindow::Timer1Timer() {
  if (FEnded || PauseShown())
    return;
  if (FIdleTicks < 3)
    ++FIdleTicks;
  if (FIdleTicks >= 3) {
    if (!FVideoPlaying)
      HideCursors();
    FIdleTicks = FMoveCount = 0;
  }
}

void TSlideShowWindow::KeyTimerTimer() {
  // The desktop's inhibitor keeps the screen awake; it is asked again while the program is active.
  if (FScreenSaver && QGuiApplication::applicationState() == Qt::ApplicationActive)
    FScreenSaver->Inhibit();
}

bool TSlideShowWindow::IsShownItemTagged() {
  return FMainFrame->SelectedItemTagged(FMainFrame->ShownFileName());
}

// Must run before the mark is drawn, or the backup would contain the mark. FTagSaved is cleared
// first, so an early return cannot leave an earlier slide's pixels in use. For a bitmap 800 wide
// the area is x 775 to 794, y 5 to 24.
void TSlideShowWindow::SaveTagArea() {
  FTagSaved = false;
  TPxBitmap *B = Img2->PxBitmap();
  if (!FMainFrame->SlideshowTagging() || B->IsEmpty() || B->GetWidth() < 30 || B->GetHeight() < 30)
    return;
  B->SetPixelFormat(pxRGB24);
  B->CopyRectTo(FTagBackup.get(), B->GetWidth() - 25, 5, 0, 0, 20, 20);
  FTagSaved = true;
  if (IsShownItemTagged())
    DrawTagMark(true);
}

// Removing the mark means copying the saved pixels back; without a backup nothing changes. Only
// the bitmap is altered, so the caller has to update the view.
void TSlideShowWindow::DrawTagMark(bool Tagged) {
  TPxBitmap *B = Img2->PxBitmap();
  if (B->IsEmpty() || B->GetWidth() < 30 || B->GetHeight() < 30)
    return;
  if (Tagged)
    FTagMark->CopyRectTo(B, 0, 0, B->GetWidth() - 25, 5, 20, 20);
  else if (FTagSaved)
    FTagBackup->CopyRectTo(B, 0, 0, B->GetWidth() - 25, 5, 20, 20);
}
