#pragma once
// TSlideShowWindow: plays the main frame's file list as a borderless slideshow covering one
// monitor. It never loads images: it moves the frame's selection (TSlideOrder), lets the frame
// show the file, copies and fits the frame's viewer image and shows it with a transition, the
// tag mark and the pause panel. Created, configured, shown modally and freed by
// TMainFrame::StartSlideshow. Timers drive every step on the GUI thread.

#include <functional>
#include <memory>
#include <vector>

#include <QDialog>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>

#include "controls/SlidePlayRules.h"
#include "controls/TransitionEffects.h"
#include "platform/base/Colors.h"
#include "platform/base/Events.h"
#include "platform/base/Types.h"
#include "slideshow/SlideOrder.h"
#include "slideshow/SlideShowCompanions.h"

class QEvent;
class QLabel;
class QFrame;
class TImgProc;
class TImgView;
class TMyStringCollection10;
class TProgramSettings;
class TPxBitmap;
class TAudioPlayer;
class TSlideshowScreenSaver;
class TVideoPlayer;
class TTimer;

// The chosen effects of SS_EffectList (list numbers 1 to 156, in the setting's order; a single
// 0 when none is valid) and their count (0 when none), one table per process.
extern std::vector<int> ChosenEffects;
extern int ChosenEffectCount;
// Fills the table from the setting's lines: lines that are no number from 1 to 156 are dropped.
void LoadChosenEffects(const QString &EffectList);
// The step delay after the adjustment at show time.
int AdjustedSlideDelay(int Delay, bool Smooth, int Filter);
// The music track's end: Position and Length in whole seconds; true in the last second of a
// track longer than 3 seconds.
bool MusicTrackEnded(int Position, int Length);
// A video file the show plays: .avi, .wmv, .mpeg, .mpg or .mov (any case) that exists as a file.
bool IsVideoSlideFile(const QString &FileName);
// The video's rectangle in a PW x PH panel: native VW x VH (unknown when below 1) fitted when it
// is larger than the panel or Stretch asks, centred; the whole panel when unknown.
QRect PlaceVideoRect(int VW, int VH, int PW, int PH, bool Stretch);

// The screen the show covers: with On2nd and two or more screens the first that is not the main
// window's (Main, an index of Screens), else Main.
int ChooseSlideshowScreen(const QList<QRect> &Screens, int Main, bool On2nd);

class TSlideShowWindow : public QDialog, public TSlideOrder {
  Q_OBJECT

public:
  TSlideShowWindow(TProgramSettings &Settings, QWidget *Parent = nullptr);
  ~TSlideShowWindow() override;

  // ---- Components.
  TImgView *Img2;
  TTimer *Timer;     // the step; Tag 1 while a step runs
  TTimer *DrawTimer; // the deferred drawing; Tag 1 while it draws
  TTimer *Timer1;    // cursor hiding, every second
  TTimer *KeyTimer;  // keep-awake
  QFrame *PauseMessage1;
  QLabel *PauseCaption;
  QLabel *Label1;
  std::unique_ptr<TImgProc> ImgProc;
  TMyStringCollection10 *MyStringCollection;

  // ---- Configuration (with TSlideOrder's FMainFrame, FRandomOrder, FLoop, FAutoNextFolder).
  TImgView *FSourceView = nullptr;
  int FDelay = 0;
  bool FUseEffects = false;
  TColor Color = clBlack;

  // ---- State.
  bool FAutoPlay = false;
  int FShownPos = 0;
  QString FPreparedFile;
  QString FShownFile;
  std::unique_ptr<TPxBitmap> FSlideImage;
  std::vector<int> FEffectOrder;
  int FEffectPos = 0;
  bool FVideoPlaying = false;
  int FIdleTicks = 0, FMoveCount = 0;
  int FLastMouseX = -1, FLastMouseY = -1;
  std::unique_ptr<TPxBitmap> FTagMark, FTagBackup;
  bool FTagSaved = false;
  // The pause after a tag toggle, in ms (the backslash key does nothing meanwhile).
  int TagKeyWait = 500;

  // ---- Handlers.
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormKeyDown(int Key);
  void FormMouseDown(TMouseButton Button);
  void FormMouseMove();
  void FormMouseWheelUp();
  void FormMouseWheelDown();
  void FormClose();
  // The step: FromTimer when the step timer fired, false for a manual step.
  void TimerTimer(bool FromTimer);
  void DrawTimerTimer();
  void Timer1Timer();
  void KeyTimerTimer();
  void PauseMessage1Click();
  void Img2MouseDown(TMouseButton Button, int X, int Y);
  void Img2MouseMove(int X, int Y);
  void Img2MouseUp(TMouseButton Button);

  // ---- Operations.
  void ShuffleEffectOrder();
  void TakeSlideImage();
  void ShowSlide(bool WithTransition);
  void NextSlide();
  void PreviousSlide();
  // Without auto-play: the step 100 ms from now, unless one is due already.
  void ArmManualStep();
  void ReturnToShownSlide();
  void TogglePause(TMouseButton Button);
  void CountMouseMove();
  bool IsShownItemTagged();
  void SaveTagArea();
  void DrawTagMark(bool Tagged);
  // Closes the show (FormClose once, then the modal run ends).
  void CloseShow();
  bool Closed() const { return FClosed; }
  // Hides the cursor over the screen and the view (the empty shape), or shows the default one.
  void HideCursors();
  void ShowDefaultCursors() override;
  bool CursorHidden() const { return FCursorHidden; }
  // Replaces the screen-saver inhibitor (tests).
  void SetScreenSaver(std::unique_ptr<TSlideshowScreenSaver> Value);
  // The effect and duration of the last transition started (pxttNone when none).
  TPxTransitionType LastEffect() const { return FLastEffect; }
  int LastDuration() const { return FLastDuration; }
  // S01 .. S03.
  QString Msg(int Number) const;

  // ---- Music and video (SlideShowWindowMedia.cpp).
  QStringList FMusicFiles;
  std::vector<int> FMusicOrder;
  int FMusicPos = 0;
  bool FMusicStarted = false;
  TTimer *TrackTimer; // the track's end, every second while music plays
  std::unique_ptr<TAudioPlayer> FMusic;
  std::unique_ptr<TVideoPlayer> FVideoPlayer;
  QFrame *FVideoPanel = nullptr;
  void BuildMusicList();
  void ShuffleMusicOrder(int Count);
  void StartMusic();
  void PlayMusicFile(const QString &FileName);
  void SeekMusic(int Seconds);
  void TrackTimerTimer();
  void PauseMusic();
  void ResumeMusic();
  void StopMusic();
  bool IsVideoSlide() const;
  void CreateVideoGraph();
  QSize GetVideoSize() const;
  void PlaceVideoWindow();
  // False when the video could not start (S02 shown).
  bool PlayVideoSlide(const QString &FileName);
  void VideoFailed(const QString &FileName);
  void FGVideoGraphComplete();
  void StopVideo();
  // A still slide follows a video: stop it, hide the panel, let the music play again.
  void LeaveVideo();
  bool VideoPanelShown() const;
  void MSVideoMouseDown(TMouseButton Button);
  // Mouse events of the video panel and picture; true when taken.
  bool VideoEvent(QObject *Watched, QEvent *Event);
  // The music list of the program (TMainWin::FMusicFiles' files; tests replace it).
  std::function<int()> MusicEntryCount;
  std::function<QString(int)> MusicEntryFile;

  // ---- The text layer (SlideShowWindowText.cpp).
  QStringList FTextLines; // the expanded lines
  QImage FTextBitmap;     // the rendered text
  // Layer 1 of Img2 with the slide's text (rendered anew when Render); none for a blank text.
  void BuildTextLayer(bool Render);
  void RenderTextBitmap();
  void ExpandTextLines();
  // The line's rectangle at the wrap width of the slide image.
  QRect MeasureTextLine(const QString &Line) const;

protected:
  void showEvent(QShowEvent *Event) override;
  void closeEvent(QCloseEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseMoveEvent(QMouseEvent *Event) override;
  void wheelEvent(QWheelEvent *Event) override;
  void done(int Result) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  // TSlideOrder
  void HideSlideCursor() override { HideCursors(); }
  void StopStepTimer() override;
  void ShowShowMessage(int Number) override;

private:
  void BuildForm();
  void PlacePausePanel();
  void SetPauseShown(bool Show);
  bool PauseShown() const;

  TProgramSettings &FSettings;
  std::unique_ptr<TSlideshowScreenSaver> FScreenSaver;
  bool FActivated = false;
  bool FClosed = false;
  bool FCursorHidden = false;
  qint64 FTagKeyUntil = 0;
  TPxTransitionType FLastEffect = pxttNone;
  int FLastDuration = 0;
};
