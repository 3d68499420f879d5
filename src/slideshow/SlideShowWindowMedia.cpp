// TSlideShowWindow: background music and video slides.
#include "SlideShowWindow.h"

#include <cmath>
#include <stdexcept>

#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/UserLists.h"
#include "controls/ImgView.h"
#include "platform/AudioPlayer.h"
#include "platform/Graphics.h"
#include "platform/Messager.h"
#include "platform/VideoPlayer.h"
#include "platform/base/RandomGenerator.h"
#include "platform/base/Timer.h"
#include "slideshow/SlideshowFrame.h"

// Works in whole seconds. Positions up to 3 never count as the end, so an unloaded track at 0 of 0
// is not taken for a finished one, while 180 of 180 is.
bool MusicTrackEnded(int Position, int Length) {
  return Position > 3 && Position == Length;
}

// The extension is compared in upper case, and the file must exist; a listed name whose file is
// gone is not a video slide.
bool IsVideoSlideFile(const QString &FileName) {
  if (FileName.isEmpty())
    return false;
  const QString Ext = QFileInfo(FileName).suffix().toUpper();
  static const QStringList Video{QStringLiteral("AVI"), QStringLiteral("WMV"), QStringLiteral("MPEG"),
                                 QStringLiteral("MPG"), QStringLiteral("MOV")};
  return Video.contains(Ext) && QFileInfo(FileName).isFile();
}

// A video that fits keeps its size unless Stretch is set: 640x480 in 1920x1080 lands at (640,
// 300). A larger one is scaled by the smaller ratio: 1920x1080 in 1280x1024 uses 0.667 and becomes
// 1280x720 at (0, 152). An unknown size gets the whole panel.
QRect PlaceVideoRect(int VW, int VH, int PW, int PH, bool Stretch) {
  if (VW < 1 || VH < 1)
    return QRect(0, 0, PW, PH);
  int W = VW, H = VH;
  if (PW < VW || PH < VH || Stretch) {
    const double ScaleH = double(PH) / VH, ScaleW = double(PW) / VW;
    const double Scale = ScaleH < ScaleW ? ScaleH : ScaleW;
    W = static_cast<int>(std::nearbyint(VW * Scale));
    H = static_cast<int>(std::nearbyint(VH * Scale));
  }
  return QRect((PW - W) / 2, (PH - H) / 2, W, H);
}

// ---- Music

void TSlideShowWindow::ShuffleMusicOrder(int Count) {
  FMusicOrder = DrawShuffledOrder(Count, Random());
}

void TSlideShowWindow::BuildMusicList() {
  FMusicFiles.clear();
  FMusicPos = 0;
  // MusicEntryCount is itself a callback that may be unset, so it is tested before it is called.
  if (!FSettings.SS_UseMP3 || !MusicEntryCount)
    return;
  const int N = MusicEntryCount();
  // The shuffled order has to be ready before the file list is built from it.
  if (FSettings.SS_Mp3FileNO == 1 && N > 0)
    ShuffleMusicOrder(N);
  FMusicFiles = SlideshowMusicFiles(true, FSettings.SS_Mp3FileNO, N, FMusicOrder, MusicEntryFile);
}

void TSlideShowWindow::StartMusic() {
  if (FMusicStarted)
    return;
  // Set even if no track can be played, so later calls do nothing.
  FMusicStarted = true;
  if (FSettings.SS_UseMP3 && FMusicPos >= 0 && FMusicPos < FMusicFiles.size())
    PlayMusicFile(FMusicFiles[FMusicPos]);
}

// The player is created on first use and then kept. The track timer is started only after Play has
// returned without an exception.
void TSlideShowWindow::PlayMusicFile(const QString &FileName) {
  if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
    return;
  try {
    if (!FMusic) {
      FMusic = CreateAudioPlayer();
      // A track that ends between two ticks still counts as ended.
      FMusic->OnEndOfMedia = [this] {
        const int Length = FMusic ? int(FMusic->Length() / 1000) : 0;
        // Queued, so the player is not stopped and restarted inside its own callback.
        // TrackTimerTimer checks for the end again before it moves on.
        if (MusicTrackEnded(Length, Length))
          QMetaObject::invokeMethod(this, [this] { TrackTimerTimer(); }, Qt::QueuedConnection);
      };
    }
    FMusic->Play(FileName);
    TrackTimer->SetInterval(1000);
  } catch (...) {
  }
}

void TSlideShowWindow::SeekMusic(int Seconds) {
  if (FMusic)
    FMusic->Seek(int64_t(Seconds) * 1000);
}

void TSlideShowWindow::TrackTimerTimer() {
  if (!FSettings.SS_UseMP3 || FMusicFiles.isEmpty() || !FMusic || FClosed)
    return;
  try {
    // A stopped player at the end of its track reports the track's length as its position.
    const int Length = int(FMusic->Length() / 1000);
    const int Position = FMusic->State() == TAudioPlayer::apStopped && FMusic->Length() > 0
                             ? Length
                             : int(FMusic->Position() / 1000);
    if (!MusicTrackEnded(Position, Length))
      return;
    // A single track is rewound in place instead of being opened again.
    if (FMusicFiles.size() == 1) {
      FMusic->Pause();
      SeekMusic(0);
      FMusic->Resume();
      return;
    }
    // After the last track the list starts over at 0.
    if (++FMusicPos >= FMusicFiles.size() || FMusicPos < 0)
      FMusicPos = 0;
    FMusic->Stop();
    PlayMusicFile(FMusicFiles[FMusicPos]);
  } catch (...) {
  }
}

void TSlideShowWindow::PauseMusic() {
  if (FMusic && FMusic->State() == TAudioPlayer::apPlaying)
    FMusic->Pause();
}

// Resumes only a paused player, so a stopped track is not started by leaving a pause or a video.
void TSlideShowWindow::ResumeMusic() {
  if (FMusic && FMusic->State() == TAudioPlayer::apPaused)
    FMusic->Resume();
}

void TSlideShowWindow::StopMusic() {
  // The timer goes first: TrackTimerTimer takes a stopped player for one at the end of its track
  // and would start the next one.
  TrackTimer->SetInterval(0);
  if (FMusic)
    FMusic->Stop();
}

// ---- Video

bool TSlideShowWindow::IsVideoSlide() const {
  return IsVideoSlideFile(FMainFrame->ShownFileName());
}

// Builds the player and its panel once and reuses them for later video slides. After a failure
// both pointers are null, so the next video slide tries again.
void TSlideShowWindow::CreateVideoGraph() {
  if (FVideoPlayer)
    return;
  try {
    FVideoPlayer = CreateVideoPlayer();
    if (!FVideoPlayer)
      return;
    FVideoPlayer->OnEndOfMedia = [this] { FGVideoGraphComplete(); };
    // FShownFile is read when the error arrives, so the message names the slide shown at that
    // moment.
    FVideoPlayer->OnError = [this] { VideoFailed(FShownFile); };
    FVideoPlayer->OnNativeSize = [this] { PlaceVideoWindow(); };
    FVideoPanel = new QFrame(Img2);
    FVideoPanel->setObjectName(QStringLiteral("FVideoPanel"));
    FVideoPanel->setFrameStyle(QFrame::NoFrame);
    FVideoPanel->setAutoFillBackground(true);
    QPalette P = FVideoPanel->palette();
    P.setColor(QPalette::Window, ToQColor(FSettings.SS_BColor));
    FVideoPanel->setPalette(P);
    // The panel and the video widget cover the image view, so their mouse events are caught
    // through the filter and reach VideoEvent.
    FVideoPanel->installEventFilter(this);
    FVideoPanel->hide();
    QWidget *Video = FVideoPlayer->Widget();
    Video->setParent(FVideoPanel);
    Video->setPalette(P);
    Video->setAutoFillBackground(true);
    Video->setMouseTracking(true);
    Video->installEventFilter(this);
  } catch (...) {
    // The video widget is a child of the panel, and Qt deletes children with their parent, so the
    // player is released first.
    FVideoPlayer.reset();
    delete FVideoPanel;
    FVideoPanel = nullptr;
  }
}

// A side of 2000 or more is treated as unknown, like a missing size: 3840x2160 returns 0x0, and
// PlaceVideoRect then uses the whole panel.
QSize TSlideShowWindow::GetVideoSize() const {
  try {
    const QSize S = FVideoPlayer ? FVideoPlayer->NativeSize() : QSize();
    if (S.width() > 0 && S.height() > 0 && S.width() < 2000 && S.height() < 2000)
      return S;
  } catch (...) {
  }
  return QSize(0, 0);
}

// Runs before playback and again from OnNativeSize, since the size may become known only after the
// source is set.
void TSlideShowWindow::PlaceVideoWindow() {
  if (!FVideoPlayer || !FVideoPanel)
    return;
  const QSize V = GetVideoSize();
  FVideoPlayer->Widget()->setGeometry(
      PlaceVideoRect(V.width(), V.height(), FVideoPanel->width(), FVideoPanel->height(), FSettings.SS_Stretch));
}

bool TSlideShowWindow::VideoPanelShown() const {
  return FVideoPanel && !FVideoPanel->isHidden();
}

namespace {

// Keeps the cursor's height and moves it only when the window is active, so another program's
// pointer is left alone.
void MoveCursorToRightEdge(QWidget *Window) {
  if (!Window->isActiveWindow() || !Window->screen())
    return;
  const QRect R = Window->screen()->geometry();
  QCursor::setPos(R.right(), QCursor::pos().y());
}

} // namespace

bool TSlideShowWindow::PlayVideoSlide(const QString &FileName) {
  MoveCursorToRightEdge(this);
  CreateVideoGraph();
  if (!FVideoPlayer)
    return false;
  FVideoPanel->setGeometry(Img2->rect());
  FVideoPanel->show();
  FVideoPanel->raise();
  FVideoPlayer->ClearSource();
  if (!QFileInfo(FileName).isFile())
    return false;
  try {
    PauseMusic();
    ShowDefaultCursors();
    // Set before the source, because the error callback takes the file name from here.
    FShownFile = FMainFrame->ShownFileName();
    if (!FVideoPlayer->SetSource(FileName))
      throw std::runtime_error("video");
    PlaceVideoWindow();
    SetPauseShown(false);
    FVideoPlayer->Play();
    MoveCursorToRightEdge(this);
    // Set after Play: an error before this point finds it false if no video was running, and
    // VideoFailed then leaves the step timer alone.
    FVideoPlaying = true;
    if (Img2->isVisible() && !Img2->hasFocus())
      Img2->setFocus();
    return true;
  } catch (...) {
    VideoFailed(FileName);
    return false;
  }
}

void TSlideShowWindow::VideoFailed(const QString &FileName) {
  const bool WasPlaying = FVideoPlaying;
  // Keeps Timer1Timer from hiding the cursor while the message box is open.
  FEnded = true;
  if (isActiveWindow() && screen())
    QCursor::setPos(screen()->geometry().center());
  MessageDlg(Msg(2).replace(QLatin1String("%1%"), QFileInfo(FileName).fileName()), mtError, MsgButtons({mbOK}));
  FEnded = false;
  FVideoPlaying = false;
  // An error reported while the video ran: the step timer waits for no video end any more.
  if (WasPlaying && FAutoPlay && !FClosed && Timer->Interval() == 0)
    Timer->SetInterval(FDelay);
}

// With autoplay, the end of the video arms the step timer for 50 ms. In manual mode the slide
// stays until the user steps.
void TSlideShowWindow::FGVideoGraphComplete() {
  if (FAutoPlay && !FClosed)
    Timer->SetInterval(50);
}

void TSlideShowWindow::StopVideo() {
  if (!FVideoPlayer)
    return;
  try {
    FVideoPlayer->Stop();
    FVideoPlayer->ClearSource();
  } catch (...) {
  }
}

void TSlideShowWindow::LeaveVideo() {
  StopVideo();
  if (FVideoPanel)
    FVideoPanel->hide();
  // Counterpart of the PauseMusic call in PlayVideoSlide.
  ResumeMusic();
}

// Pausing is judged by the pause message, not by the step timer as in TogglePause, because that
// timer can stand at 0 while a video runs. In manual mode a left click steps forward.
void TSlideShowWindow::MSVideoMouseDown(TMouseButton Button) {
  if (Button == mbRight || Button == mbMiddle) {
    CloseShow();
    return;
  }
  if (!FAutoPlay) {
    ReturnToShownSlide();
    NextSlide();
    return;
  }
  if (PauseShown()) {
    SetPauseShown(false);
    if (FVideoPlayer)
      FVideoPlayer->Play();
    if (Img2->isVisible() && !Img2->hasFocus())
      Img2->setFocus();
    MoveCursorToRightEdge(this);
  } else {
    SetPauseShown(true);
    // Draws the message at once, before the player is asked to pause.
    PauseMessage1->repaint();
    if (FVideoPlayer)
      FVideoPlayer->Pause();
    if (Img2->isVisible() && !Img2->hasFocus())
      Img2->setFocus();
    ShowDefaultCursors();
  }
}

// Only button presses are consumed. Moves return false and go on to the widget, after handing the
// focus back to the image view, which receives the keys.
bool TSlideShowWindow::VideoEvent(QObject *Watched, QEvent *Event) {
  const bool Video = FVideoPlayer && Watched == FVideoPlayer->Widget();
  if (Watched != FVideoPanel && !Video)
    return false;
  if (Event->type() == QEvent::MouseButtonPress) {
    const Qt::MouseButton B = static_cast<QMouseEvent *>(Event)->button();
    MSVideoMouseDown(B == Qt::RightButton ? mbRight : B == Qt::MiddleButton ? mbMiddle : mbLeft);
    return true;
  }
  if (Video && Event->type() == QEvent::MouseMove && Img2->isVisible() && !Img2->hasFocus())
    Img2->setFocus();
  return false;
}
