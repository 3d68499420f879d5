// TSlideShowWindow: the form, the effect table, showing the show, the step and the slides.
#include "SlideShowWindow.h"

#include <algorithm>
#include <cmath>

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "controls/ImgView.h"
#include "controls/TransitionEffectsNumbering.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/AudioPlayer.h"
#include "platform/Graphics.h"
#include "platform/Messager.h"
#include "platform/ShellUtils.h"
#include "platform/VideoPlayer.h"
#include "platform/base/RandomGenerator.h"
#include "platform/base/Timer.h"
#include "slideshow/SlideshowFrame.h"
#include "slideshow/SlideshowScreenSaver.h"

// Runs a slideshow window from its creation through each timed or manual step to its close.
// FormShow readies the effect table, the delay and the slide order, and FormActivate then puts up
// the first slide once the window is on screen. After that each step goes through TimerTimer,
// which moves the selection, has TakeSlideImage copy and fit the picture, and draws it through
// ShowSlide, either at once or by way of DrawTimer. Timer intervals and tags carry the state
// between these methods: interval 0 means idle and Tag 1 means busy. Closing by whatever route
// ends in FormClose, which does its work once.
std::vector<int> ChosenEffects{0};
int ChosenEffectCount = 0;

// Keeps the table non-empty even when no line is valid: the vector then holds a single 0 while the
// count stays 0. ShowSlide can therefore clamp an index into the table, and FormShow reads the
// count, not the vector's size, to switch effects off.
void LoadChosenEffects(const QString &EffectList) {
  const std::vector<int> Numbers = ParseEffectList(EffectList);
  ChosenEffectCount = int(Numbers.size());
  ChosenEffects = Numbers.empty() ? std::vector<int>{0} : Numbers;
}

// Delays below 2000 ms pass unchanged, so 0 stays 0 and still means a manual show. A delay of 3000
// becomes 3200, or 2700 when smoothing with a filter is on.
int AdjustedSlideDelay(int Delay, bool Smooth, int Filter) {
  if (Delay >= 2000) {
    Delay += 200;
    if (Smooth && Filter > 0)
      Delay -= 500;
  }
  return Delay;
}

// A Main outside the list, such as the -1 of a failed indexOf, counts as screen 0. With three
// screens and On2nd, Main 0 gives 1 and Main 1 gives 0. An empty list returns 0, so the caller
// must check the result against the list's size.
int ChooseSlideshowScreen(const QList<QRect> &Screens, int Main, bool On2nd) {
  if (Main < 0 || Main >= Screens.size())
    Main = 0;
  if (On2nd && Screens.size() > 1)
    for (int I = 0; I < Screens.size(); ++I)
      if (I != Main)
        return I;
  return Main;
}

TSlideShowWindow::TSlideShowWindow(TProgramSettings &Settings, QWidget *Parent)
    : QDialog(Parent), FSettings(Settings), FScreenSaver(MakeSlideshowScreenSaver()) {
  BuildForm();
  FormCreate();
}

TSlideShowWindow::~TSlideShowWindow() {
  // FormDestroy: the timers stop with the form; a transition must not outlive the view.
  FormClose();
}

void TSlideShowWindow::BuildForm() {
  setObjectName(QStringLiteral("SlideShowWindow"));
  setWindowTitle(QStringLiteral("Slide Show"));
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Img2 = new TImgView(this);
  Img2->setObjectName(QStringLiteral("Img2"));
  Img2->SetScrollBars(ivsbNone);
  Img2->SetBackground(clBlack);
  Img2->SetEnableAlphaChannel(true);
  Img2->SetZoomFilter(rfFastLinear);
  // The empty set leaves the view no mouse actions of its own; clicks and moves are dealt with by
  // the handlers set below.
  Img2->SetMouseInteract({});
  Layout->addWidget(Img2);

  auto MakeTimer = [this](const char *Name, int Interval) {
    auto *T = new TTimer(this);
    T->SetName(QString::fromLatin1(Name));
    T->SetInterval(Interval);
    return T;
  };
  // Interval 0 leaves a timer idle. The step, drawing and keep-awake timers start that way and are
  // armed later by setting an interval.
  Timer = MakeTimer("Timer", 0);
  DrawTimer = MakeTimer("DrawTimer", 0);
  Timer1 = MakeTimer("Timer1", 1000);
  KeyTimer = MakeTimer("KeyTimer", 0);
  Timer->OnTimer = [this](QObject *) { TimerTimer(true); };
  DrawTimer->OnTimer = [this](QObject *) { DrawTimerTimer(); };
  Timer1->OnTimer = [this](QObject *) { Timer1Timer(); };
  KeyTimer->OnTimer = [this](QObject *) { KeyTimerTimer(); };
  TrackTimer = MakeTimer("TrackTimer", 0);
  TrackTimer->OnTimer = [this](QObject *) { TrackTimerTimer(); };
  MusicEntryCount = [] { return MainWin ? int(MainWin->MusicFiles().size()) : 0; };
  MusicEntryFile = [](int Index) { return MainWin ? MainWin->GetMusicFileName(Index) : QString(); };

  // The panel is not in the layout, so PlacePausePanel has to position it. Being created after
  // Img2, it is stacked above the picture.
  PauseMessage1 = new QFrame(this);
  PauseMessage1->setObjectName(QStringLiteral("PauseMessage1"));
  PauseMessage1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PauseMessage1->setAutoFillBackground(true);
  PauseMessage1->setStyleSheet(QStringLiteral("#PauseMessage1 { background: white; border: 1px inset #a0a0a0; }"
                                              "QLabel { color: black; font-family: Arial; font-size: 13px; }"));
  auto *PauseLayout = new QHBoxLayout(PauseMessage1);
  PauseLayout->setContentsMargins(6, 0, 6, 0);
  PauseLayout->setSpacing(8);
  PauseCaption = new QLabel(QStringLiteral(" Paused."), PauseMessage1);
  PauseCaption->setObjectName(QStringLiteral("PauseCaption"));
  QFont Bold = PauseCaption->font();
  Bold.setBold(true);
  PauseCaption->setFont(Bold);
  PauseCaption->setStyleSheet(QStringLiteral("font-weight: bold;"));
  Label1 = new QLabel(QStringLiteral("Press Space Bar or left-click mouse to continue..."), PauseMessage1);
  Label1->setObjectName(QStringLiteral("Label1"));
  PauseLayout->addWidget(PauseCaption);
  PauseLayout->addWidget(Label1, 1);
  PauseMessage1->resize(473, 24);
  PauseMessage1->hide();
  PauseMessage1->installEventFilter(this);

  ImgProc = std::make_unique<TImgProc>();
  ImgProc->SetAutoUndo(false);
  MyStringCollection = new TMyStringCollection10(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  MyStringCollection->SetS01(AnsiString("End of the slide show."));
  MyStringCollection->SetS02(AnsiString("Cannot play video file: %1%"));
  MyStringCollection->SetS03(AnsiString("No Image Found."));

  // Key preview: the view hands its keys and wheel to the form.
  Img2->OnKeyDown = [this](QObject *, int &Key, TShiftState) { FormKeyDown(Key); };
  Img2->OnMouseDown = [this](QObject *, TMouseButton B, TShiftState, int X, int Y) { Img2MouseDown(B, X, Y); };
  Img2->OnMouseUp = [this](QObject *, TMouseButton B, TShiftState, int, int) { Img2MouseUp(B); };
  Img2->OnMouseMove = [this](QObject *, TShiftState, int X, int Y) { Img2MouseMove(X, Y); };
  Img2->OnMouseWheelUp = [this](QObject *, TShiftState, TPoint, bool &Handled) {
    FormMouseWheelUp();
    Handled = true;
  };
  Img2->OnMouseWheelDown = [this](QObject *, TShiftState, TPoint, bool &Handled) {
    FormMouseWheelDown();
    Handled = true;
  };
}

// Builds the property name from the number, padded to two digits: 1 reads S01. The texts are
// looked up at each call, so a text replaced in the collection after BuildForm is the one shown.
QString TSlideShowWindow::Msg(int Number) const {
  return MyStringCollection->property(QStringLiteral("S%1").arg(Number, 2, 10, QLatin1Char('0')).toLatin1().constData())
      .value<AnsiString>();
}

void TSlideShowWindow::SetScreenSaver(std::unique_ptr<TSlideshowScreenSaver> Value) {
  FScreenSaver = std::move(Value);
}

void TSlideShowWindow::FormCreate() {
  try {
    if (MainWin)
      MainWin->ApplyLanguage(this);
    FLastMouseX = FLastMouseY = -1;
    setWindowFlag(Qt::FramelessWindowHint, true);
    const QList<QScreen *> Screens = QGuiApplication::screens();
    QList<QRect> Rects;
    for (QScreen *S : Screens)
      Rects << S->geometry();
    QScreen *MainScreen = MainWin ? MainWin->screen() : QGuiApplication::primaryScreen();
    // The window takes its geometry from the chosen screen here, before it is shown, because
    // TakeSlideImage later fits slides to the view's size.
    const int Chosen = ChooseSlideshowScreen(Rects, int(Screens.indexOf(MainScreen)), FSettings.SlideshowOn2ndScreen);
    if (Chosen >= 0 && Chosen < Screens.size()) {
      setScreen(Screens[Chosen]);
      setGeometry(Rects[Chosen]);
    }
    FShownFile.clear();
    // The tag mark: a grey frame on white around a square of the tag colour.
    FTagMark = std::make_unique<TPxBitmap>(21, 21, pxRGB24);
    FTagBackup = std::make_unique<TPxBitmap>(21, 21, pxRGB24);
    // The colour holds blue in bits 16 to 23 and red in the lowest byte, so the shifts below fill
    // the BGR pixel in order: 0x0000FF gives {0, 0, 255}, pure red. The coloured square spans 4 to
    // 15, 12 pixels each way.
    const int32_t Tag = ColorToRGB(FSettings.TagColor);
    for (int Y = 0; Y < 21; ++Y)
      for (int X = 0; X < 21; ++X) {
        TPxPixelBGR24 &P = *FTagMark->GetPixelRGB24Address(X, Y);
        // The rectangle (0, 0)-(20, 20) excludes its right and bottom edge.
        if (X == 20 || Y == 20)
          P = TPxPixelBGR24{0, 0, 0};
        else if (X == 0 || Y == 0 || X == 19 || Y == 19)
          P = TPxPixelBGR24{128, 128, 128};
        else if (X >= 4 && X < 16 && Y >= 4 && Y < 16)
          P = TPxPixelBGR24{uint8_t(Tag >> 16), uint8_t(Tag >> 8), uint8_t(Tag)};
        else
          P = TPxPixelBGR24{255, 255, 255};
      }
    FSlideImage = std::make_unique<TPxBitmap>();
    FSlideImage->SetLocation(pxInMemory);
    FTagSaved = false;
  } catch (...) {
  }
}

void TSlideShowWindow::PlacePausePanel() {
  // nearbyint rounds halves to the even number under the default rounding mode: at a width of 1920
  // the 473 pixel panel gets 723.5 and goes to 724, at 1366 it gets 446.5 and goes to 446.
  PauseMessage1->move(static_cast<int>(std::nearbyint((width() - PauseMessage1->width()) / 2.0)), height() - 80);
}

void TSlideShowWindow::FormShow() {
  try {
    FMainFrame->ClearListClickPending();
    PauseCaption->setText(QLatin1Char(' ') + PauseCaption->text());
    StartFolders();
    FAutoMax = FSettings.SS_AutoMax;
    // Must come before the check below and before ShuffleEffectOrder, as both use the count it
    // sets.
    LoadChosenEffects(FSettings.SS_EffectList);
    if (FUseEffects && ChosenEffectCount == 0)
      FUseEffects = false;
    Img2->SetBackground(Color);
    Img2->SetZoomFilter(!FSettings.SS_Smooth ? rfNone : FSettings.SS_Filter > 0 ? rfLanczos3 : rfFastLinear);
    Img2->Clear();
    FIdleTicks = 3;
    FMoveCount = 0;
    if (!FVideoPlaying)
      HideCursors();
    FEnded = false;
    // Changes FDelay in place, so a second run would adjust it again; showEvent lets FormShow run
    // once per window. FAutoPlay is derived from the adjusted value.
    FDelay = AdjustedSlideDelay(FDelay, FSettings.SS_Smooth, FSettings.SS_Filter);
    FAutoPlay = FDelay > 0;
    FEffectPos = 0;
    ShuffleEffectOrder();
    ResetSlideOrder();
    PlacePausePanel();
    BuildMusicList();
  } catch (...) {
  }
}

void TSlideShowWindow::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  if (FActivated)
    return;
  FActivated = true;
  FormShow();
  // The first activation comes once the window is on screen.
  QMetaObject::invokeMethod(this, [this] { FormActivate(); }, Qt::QueuedConnection);
}

// Runs from the event queue after showEvent, so the show may already have closed by then; the
// FClosed check keeps it from arming timers again.
void TSlideShowWindow::FormActivate() {
  if (FClosed)
    return;
  try {
    FVideoPlaying = false;
    if (isVisible())
      ForceForegroundWindow(this);
    if (IsVideoSlide()) {
      PlayVideoSlide(FMainFrame->ShownFileName());
      Img2->Clear();
      if (!FVideoPlaying) {
        StopVideo();
        // The first video did not start, so a step follows after 50 ms, even in a manual show,
        // instead of leaving the view empty.
        Timer->SetInterval(50);
      }
    } else {
      TakeSlideImage();
      ShowSlide(true);
      // In a manual show FDelay is 0, which leaves the step timer idle.
      Timer->SetInterval(FDelay);
      StartMusic();
    }
    KeyTimer->SetInterval(45000);
    if (FScreenSaver)
      FScreenSaver->Inhibit();
  } catch (...) {
  }
}

void TSlideShowWindow::ShuffleEffectOrder() {
  FEffectOrder = DrawShuffledOrder(ChosenEffectCount, Random());
}

// Drops the step while a transition runs, a drawing is pending or another step is under way. Tag 1
// matters because a message box shown during the step runs its own event loop, in which timers can
// still fire.
void TSlideShowWindow::TimerTimer(bool FromTimer) {
  if (Img2->TransitionRunning() || DrawTimer->Interval() != 0 || Timer->Tag() == 1)
    return;
  Timer->SetTag(1);
  Timer->SetInterval(0);
  bool ClosedNow = false;
  try {
    bool Go = true;
    if (FBackward) {
      if (!FRandomOrder)
        StepSequentialPrevious();
      else
        Go = StepRandomPrevious();
    } else {
      // A false result means the order has no further slide to give, and the show closes.
      Go = FRandomOrder ? StepRandomNext() : StepSequentialNext();
    }
    if (!Go) {
      ClosedNow = true;
      CloseShow();
    } else {
      FVideoPlaying = false;
      if (IsVideoSlide()) {
        PlayVideoSlide(FMainFrame->ShownFileName());
        Img2->Clear();
      } else {
        TakeSlideImage();
        // The new picture is taken before the video panel is left, so FSlideImage already holds
        // the still slide that follows.
        if (VideoPanelShown())
          LeaveVideo();
        // A timed step draws 200 ms later through DrawTimer, with a transition; a manual step
        // draws at once without one.
        if (FromTimer)
          DrawTimer->SetInterval(200);
        else
          ShowSlide(false);
        StartMusic();
      }
    }
  } catch (...) {
  }
  if (!FEnded && !PauseShown() && !FVideoPlaying)
    HideCursors();
  // Leaves Tag at 1 and the interval at 0 after closing, so nothing here re-arms the timer that
  // FormClose has stopped.
  if (ClosedNow)
    return;
  if (FAutoPlay && !PauseShown() && !FVideoPlaying)
    Timer->SetInterval(FDelay);
  // Going back lasts for one step; the next one goes forward unless FBackward is set again.
  FBackward = false;
  Timer->SetTag(0);
}

void TSlideShowWindow::DrawTimerTimer() {
  // While paused it returns with the interval still set, so the drawing stays pending, and
  // TimerTimer refuses to step past the undrawn slide.
  if (PauseShown() || DrawTimer->Tag() == 1)
    return;
  DrawTimer->SetInterval(0);
  DrawTimer->SetTag(1);
  try {
    ShowSlide(true);
  } catch (...) {
  }
  DrawTimer->SetTag(0);
  // The delay counts from the drawing.
  if (Timer->Interval() != 0)
    Timer->SetInterval(Timer->Interval());
}

void TSlideShowWindow::TakeSlideImage() {
  try {
    TPxBitmap *Source = FSourceView ? FSourceView->PxBitmap() : nullptr;
    // A file that does not load still counts as prepared: the previous slide stays on screen
    // and the next manual step goes past it.
    FPreparedFile = FMainFrame->ShownFileName();
    // Returning here leaves FSlideImage with the previous picture; images under 2 pixels either
    // way count as not loaded.
    if (!Source || Source->IsEmpty() || Source->GetWidth() < 2 || Source->GetHeight() < 2)
      return;
    FSlideImage->Assign(Source);
    FSlideImage->SetPixelFormat(pxRGB24);
    Img2->IO()->IOParams()->Assign(FSourceView->IO()->IOParams());
    const int W = FSlideImage->GetWidth(), H = FSlideImage->GetHeight();
    const int VW = std::max(1, Img2->ClientWidth()), VH = std::max(1, Img2->ClientHeight());
    // A picture that fits in both directions keeps its own size unless stretching is on; larger
    // ones are always reduced.
    if (W <= VW && H <= VH && !FSettings.SS_Stretch)
      return;
    const TResampleFilter Filter =
        !FSettings.SS_Smooth ? rfNone : FSettings.SS_Filter > 0 ? rfLanczos3 : rfFastLinear;
    int NW, NH;
    // The side with the larger ratio fills the view, so nothing is cut off. For a 1920 x 1080
    // view, 4000 x 3000 has ratios 2.08 and 2.78, so the height becomes 1080 and the width 1440;
    // 3000 x 1000 becomes 1920 x 640. The lower bound of 1 keeps very thin pictures from rounding
    // to nothing.
    if (double(W) / VW > double(H) / VH) {
      NW = VW;
      NH = std::max(1, static_cast<int>(std::lround(double(H) * VW / W)));
    } else {
      NH = VH;
      NW = std::max(1, static_cast<int>(std::lround(double(W) * VH / H)));
    }
    if (NW == W && NH == H)
      return;
    ImgProc->SetAttachedBitmap(FSlideImage.get());
    ImgProc->Resample(NW, NH, Filter);
  } catch (...) {
  }
}

void TSlideShowWindow::ShowSlide(bool WithTransition) {
  try {
    const bool Animate = WithTransition && FUseEffects;
    // Must come before the new picture is assigned, since the transition runs from the old picture
    // to the new one.
    if (Animate)
      Img2->PrepareTransition();
    Img2->PxBitmap()->Assign(FSlideImage.get());
    Img2->SetZoom(100);
    if (!Img2->IsEmpty()) {
      if (FSettings.SS_UseText)
        BuildTextLayer(true);
      SaveTagArea();
    }
    Img2->Update();
    // The prepared file becomes the shown one only now; between a timed step and its drawing the
    // two names differ.
    FShownFile = FPreparedFile;
    FShownPos = FSlidePos;
    if (Animate && ChosenEffectCount > 0 && !FEffectOrder.empty()) {
      // FEffectOrder holds indices into ChosenEffects, not effect numbers. With effects {5, 12,
      // 40} and order {2, 0, 1}, slides get 40, 5, 12 and then 40 again, as the position wraps
      // without a new shuffle.
      const size_t Pos = size_t(std::clamp(FEffectPos, 0, int(FEffectOrder.size()) - 1));
      const int N = ChosenEffects[size_t(std::clamp(FEffectOrder[Pos], 0, int(ChosenEffects.size()) - 1))];
      if (++FEffectPos >= ChosenEffectCount)
        FEffectPos = 0;
      FLastEffect = ListNumberToTransition(N);
      FLastDuration = SlideTransitionDuration(N, FSettings.SS_TransitionalTime);
      Img2->RunTransition(FLastEffect, FLastDuration);
    }
  } catch (...) {
  }
}

void TSlideShowWindow::StopStepTimer() {
  Timer->SetInterval(0);
}

void TSlideShowWindow::ShowShowMessage(int Number) {
  MessageDlg(Msg(Number), mtInformation, MsgButtons({mbOK}));
}

void TSlideShowWindow::CloseShow() {
  FormClose();
  done(QDialog::Rejected);
}

// QDialog's accept and reject both end in done, so the cleanup also covers a dialog closed without
// CloseShow.
void TSlideShowWindow::done(int Result) {
  FormClose();
  QDialog::done(Result);
}

void TSlideShowWindow::closeEvent(QCloseEvent *Event) {
  FormClose();
  QDialog::closeEvent(Event);
}

// Reached from CloseShow, done, closeEvent and the destructor, often more than once per close;
// FClosed lets the first call through. Timers stop first so that no step or drawing starts while
// the transition, music and video are being shut down.
void TSlideShowWindow::FormClose() {
  if (FClosed)
    return;
  FClosed = true;
  ShowDefaultCursors();
  for (TTimer *T : {Timer, DrawTimer, KeyTimer, Timer1, TrackTimer}) {
    T->SetInterval(0);
    T->SetEnabled(false);
  }
  // A transition still running would paint after the close.
  if (Img2->TransitionRunning())
    Img2->Transition().Stop();
  if (FScreenSaver)
    FScreenSaver->UnInhibit();
  StopMusic();
  StopVideo();
}
