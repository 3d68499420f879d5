// Music and video slides of the slideshow window, with fake players: the music list and its end
// rule, pausing, video placement, failures and the end of a video.

#include <QApplication>
#include <QFrame>

#include <gtest/gtest.h>

#include "FakeAudioPlayer.h"
#include "FakeFrame.h"
#include "NoScreenSaver.h"
#include "settings/ProgramSettings.h"
#include "platform/Messager.h"
#include "platform/VideoPlayer.h"
#include "platform/base/Timer.h"
#include "platform/base/VirtualKeys.h"
#include "slideshow/SlideShowWindow.h"
#include "slideshow/SlideshowScreenSaver.h"

using namespace twtest;

namespace {

// Tests the music and video slides of the slideshow window without real playback. The fake players
// record the calls they get, and the tests act as the clock and the media system by calling the
// timer handlers and the OnNativeSize, OnEndOfMedia and OnError callbacks themselves. The fixture
// installs the message and video hooks, and Open builds a window over its settings, songs and
// frame. Slides, songs and settings therefore have to be prepared before Open, because showing the
// window starts the first slide and the music.
class TFakeVideo : public TVideoPlayer {
public:
  QWidget W;
  QStringList Calls;
  // Invalid until a test sets it, like a video whose dimensions are not known yet.
  QSize Size;
  // The result of SetSource; false makes a video fail at once, before it plays.
  bool Loads = true;
  // Changed by Play, Pause and Stop only. Loading or clearing a source leaves it alone, so a check
  // on it proves that the window made the call.
  TState S = vpStopped;
  QWidget *Widget() override { return &W; }
  bool SetSource(const QString &F) override {
    Calls << "Source " + QFileInfo(F).fileName();
    return Loads;
  }
  void ClearSource() override { Calls << "Clear"; }
  void Play() override {
    Calls << "Play";
    S = vpPlaying;
  }
  void Pause() override {
    Calls << "Pause";
    S = vpPaused;
  }
  void Stop() override {
    Calls << "Stop";
    S = vpStopped;
  }
  TState State() const override { return S; }
  QSize NativeSize() const override { return Size; }
};

struct TMediaFixture : ::testing::Test {
  FakeAudioScope Audio;
  TempDir Dir;
  TProgramSettings Settings;
  TFakeFrame Frame;
  std::unique_ptr<TSlideShowWindow> W;
  // Points at the player the factory made last. The factory's caller owns it, so it must not be
  // used after that owner is gone.
  TFakeVideo *Video = nullptr;
  QStringList Messages;
  QStringList Songs;

  TMediaFixture() {
    TMessager::SetAnswerHook([this](const QString &M, TMsgDlgType, TMsgDlgButtons) {
      Messages << M;
      return int(mrOk);
    });
    SetVideoPlayerFactory([this] {
      auto P = std::make_unique<TFakeVideo>();
      Video = P.get();
      return P;
    });
    Settings.SS_EffectList = AnsiString("1");
    Settings.SS_UseText = false;
    Frame.TreeRoot = Dir.path();
  }
  ~TMediaFixture() override {
    // The window goes first, while the hooks are still in place and the members it points to still
    // exist.
    W.reset();
    SetVideoPlayerFactory(nullptr);
    TMessager::SetAnswerHook(nullptr);
  }
  // A name starting with "missing" is listed but gets no file on disk, so MusicEntryFile returns
  // an empty string for it.
  void AddSongs(const QStringList &Names) {
    for (const QString &N : Names) {
      const QString F = Dir.file(N);
      if (!N.startsWith("missing"))
        WriteFile(F, "ID3");
      Songs << F;
    }
  }
  // The frame, delay and song callbacks must be set before show, which begins the slideshow.
  // Handling the pending events lets the activation run before the test goes on. A second call
  // replaces the earlier window.
  void Open(int Delay) {
    W = std::make_unique<TSlideShowWindow>(Settings);
    W->SetScreenSaver(std::make_unique<TNoScreenSaver>());
    W->FMainFrame = &Frame;
    W->FSourceView = &Frame.View;
    W->FDelay = Delay;
    W->MusicEntryCount = [this] { return int(Songs.size()); };
    W->MusicEntryFile = [this](int I) { return QFileInfo(Songs[I]).isFile() ? Songs[I] : QString(); };
    // The video placement check relies on this 200 x 150 area.
    W->setGeometry(10, 10, 200, 150);
    W->show();
    QApplication::processEvents();
  }
  QStringList MusicNames() const {
    QStringList L;
    for (const QString &F : W->FMusicFiles)
      L << QFileInfo(F).fileName();
    return L;
  }
};

} // namespace

TEST(SlideShowMedia, MusicListRules) {
  const auto File = [](int I) { return I == 2 ? QString() : QStringLiteral("f%1").arg(I); };
  struct TCase {
    bool Use;
    int Choice, Count;
    std::vector<int> Order;
    QStringList Expected;
  };
  // Choice 0 takes the entries in order, 1 takes them by Order, and n >= 2 takes entry n - 2
  // alone. So 3 gives f1, and 4 gives nothing because entry 2 has no file. Order {3, 0, 2, 1}
  // gives f3, f0, f1 for the same reason. A choice of -1 counts as all songs.
  const TCase Cases[] = {
      {false, 0, 3, {}, {}},
      {true, 0, 1, {}, {"f0"}},
      {true, 5, 1, {}, {"f0"}},         // one entry: its index 0 whatever was stored
      {true, 0, 4, {}, {"f0", "f1", "f3"}}, // in order, the missing one left out
      {true, 1, 4, {3, 0, 2, 1}, {"f3", "f0", "f1"}},
      {true, 3, 4, {}, {"f1"}},
      {true, 4, 4, {}, {}}, // entry 2 is missing
      {true, -1, 2, {}, {"f0", "f1"}},
  };
  for (const TCase &C : Cases)
    EXPECT_EQ(SlideshowMusicFiles(C.Use, C.Choice, C.Count, C.Order, File), C.Expected) << C.Choice << " " << C.Count;

  // A track has ended when both numbers agree and are above 3: 4 and 4 end it, while 3 and 3, or 4
  // and 5, do not.
  EXPECT_FALSE(MusicTrackEnded(3, 3));
  EXPECT_FALSE(MusicTrackEnded(2, 2));
  EXPECT_TRUE(MusicTrackEnded(4, 4));
  EXPECT_FALSE(MusicTrackEnded(4, 5));
}

TEST(SlideShowMedia, VideoFilesAndPlacement) {
  TempDir Dir;
  for (const char *Name : {"a.mpg", "b.MPG", "c.avi", "d.wmv", "e.mpeg", "f.mov", "g.mpe", "h.asf"})
    WriteFile(Dir.file(Name), "x");
  QDir(Dir.path()).mkdir("folder.mpg");
  for (const char *Name : {"a.mpg", "b.MPG", "c.avi", "d.wmv", "e.mpeg", "f.mov"})
    EXPECT_TRUE(IsVideoSlideFile(Dir.file(Name))) << Name;
  for (const char *Name : {"g.mpe", "h.asf", "folder.mpg", "missing.mpg"})
    EXPECT_FALSE(IsVideoSlideFile(Dir.file(Name))) << Name;
  EXPECT_FALSE(IsVideoSlideFile(QString()));

  // Unstretched, 640 x 480 is centred: (1280 - 640) / 2 = 320 and (1024 - 480) / 2 = 272.
  // Stretched, the smaller factor of 2 gives 1280 x 960, 32 from the top. A video larger than the
  // area shrinks in proportion even without stretching, and an unknown size fills the whole area.
  EXPECT_EQ(PlaceVideoRect(640, 480, 1280, 1024, false), QRect(320, 272, 640, 480));
  EXPECT_EQ(PlaceVideoRect(640, 480, 1280, 1024, true), QRect(0, 32, 1280, 960));
  EXPECT_EQ(PlaceVideoRect(1920, 1080, 1280, 1024, false), QRect(0, 152, 1280, 720));
  EXPECT_EQ(PlaceVideoRect(0, 0, 1280, 1024, false), QRect(0, 0, 1280, 1024));
}

TEST_F(TMediaFixture, MusicStartsWithTheFirstSlideRepeatsAndStopsAtClose) {
  Frame.Add(Dir.path(), "a.jpg", Qt::red);
  Frame.Add(Dir.path(), "b.jpg", Qt::green);
  Frame.Show(0);
  AddSongs({"one.mp3"});
  Settings.SS_UseMP3 = true;
  Settings.SS_Mp3FileNO = 0;
  Open(3000);
  ASSERT_TRUE(Audio.Last);
  FakeAudioPlayer &P = *Audio.Last;
  EXPECT_EQ(P.Calls, std::vector<QString>{"Play " + Songs[0]});
  EXPECT_EQ(W->TrackTimer->Interval(), 1000);
  // A 3-second track never ends; a longer one starts again at its last second.
  P.PositionMs = 3000;
  W->TrackTimerTimer();
  EXPECT_EQ(P.Calls.size(), 1u);
  // A single song is restarted by seeking to 0, not by a second Play, so the count of Play calls
  // further down stays at one.
  P.LengthMs = P.PositionMs = 10400;
  W->TrackTimerTimer();
  EXPECT_EQ(P.SeekTo, 0);
  EXPECT_TRUE(P.Playing());
  // The pause pauses the music, leaving it lets it play.
  W->TogglePause(mbLeft);
  EXPECT_EQ(P.State(), TAudioPlayer::apPaused);
  W->TogglePause(mbLeft);
  EXPECT_EQ(P.State(), TAudioPlayer::apPlaying);
  // The music starts once per show.
  W->TimerTimer(true);
  W->DrawTimerTimer();
  EXPECT_EQ(std::count(P.Calls.begin(), P.Calls.end(), "Play " + Songs[0]), 1);
  W->CloseShow();
  EXPECT_EQ(P.Calls.back(), "Stop");
  EXPECT_EQ(W->TrackTimer->Interval(), 0);
}

TEST_F(TMediaFixture, SeveralSongsWrapAndMissingOnesAreLeftOut) {
  Frame.Add(Dir.path(), "a.jpg", Qt::red);
  Frame.Show(0);
  AddSongs({"one.mp3", "missing.mp3", "two.mp3"});
  Settings.SS_UseMP3 = true;
  Settings.SS_Mp3FileNO = 0;
  Open(3000);
  EXPECT_EQ(MusicNames(), (QStringList{"one.mp3", "two.mp3"}));
  FakeAudioPlayer &P = *Audio.Last;
  // Position equals length, above the 3-second limit, so each tick moves on: from one.mp3 to
  // two.mp3, skipping the missing entry, then back to the start.
  P.LengthMs = P.PositionMs = 5000;
  W->TrackTimerTimer();
  EXPECT_EQ(P.Calls.back(), "Play " + Songs[2]);
  W->TrackTimerTimer();
  EXPECT_EQ(P.Calls.back(), "Play " + Songs[0]);

  // Music off: no list, nothing plays.
  Settings.SS_UseMP3 = false;
  Open(3000);
  EXPECT_TRUE(W->FMusicFiles.isEmpty());
  EXPECT_FALSE(W->FMusic);
}

TEST_F(TMediaFixture, AVideoSlidePlaysPausesTheMusicAndTheNextStillResumesIt) {
  Frame.Add(Dir.path(), "a.jpg", Qt::red);
  Frame.Add(Dir.path(), "b.mpg", QColor());
  Frame.Add(Dir.path(), "c.jpg", Qt::blue);
  Frame.Show(0);
  AddSongs({"one.mp3"});
  Settings.SS_UseMP3 = true;
  // Without stretching, the video keeps its native 100 x 50; stretched, it would be enlarged to
  // the window's width.
  Settings.SS_Stretch = false;
  Open(3000);
  FakeAudioPlayer &P = *Audio.Last;
  W->TimerTimer(true);
  ASSERT_TRUE(Video);
  EXPECT_TRUE(W->FVideoPlaying);
  EXPECT_TRUE(W->VideoPanelShown());
  EXPECT_EQ(W->FShownFile, Frame.Items[1].Path);
  EXPECT_TRUE(Video->Calls.contains("Source b.mpg"));
  EXPECT_EQ(Video->S, TVideoPlayer::vpPlaying);
  EXPECT_EQ(P.State(), TAudioPlayer::apPaused);
  // The step timer waits for the end of the video.
  EXPECT_EQ(W->Timer->Interval(), 0);
  EXPECT_FALSE(W->CursorHidden());
  // The native size arrives later: the picture is placed again.
  Video->Size = QSize(100, 50);
  Video->OnNativeSize();
  EXPECT_EQ(Video->W.geometry(), QRect(50, 50, 100, 50));
  // Space pauses and resumes the video, the music stays paused.
  W->FormKeyDown(VK_SPACE);
  EXPECT_EQ(Video->S, TVideoPlayer::vpPaused);
  EXPECT_FALSE(W->PauseMessage1->isHidden());
  W->FormKeyDown(VK_SPACE);
  EXPECT_EQ(Video->S, TVideoPlayer::vpPlaying);
  EXPECT_TRUE(W->PauseMessage1->isHidden());
  EXPECT_EQ(P.State(), TAudioPlayer::apPaused);
  // Its end steps on after 50 ms; the still slide hides the panel and resumes the music.
  Video->OnEndOfMedia();
  // The end of the video only arms the timer; the step itself is made by the next call.
  EXPECT_EQ(W->Timer->Interval(), 50);
  W->TimerTimer(true);
  EXPECT_FALSE(W->VideoPanelShown());
  EXPECT_EQ(Video->S, TVideoPlayer::vpStopped);
  EXPECT_EQ(P.State(), TAudioPlayer::apPlaying);
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(TMediaFixture, AVideoThatFailsShowsTheMessageAndTheShowGoesOn) {
  Frame.Add(Dir.path(), "a.jpg", Qt::red);
  Frame.Add(Dir.path(), "bad.avi", QColor());
  Frame.Add(Dir.path(), "c.jpg", Qt::blue);
  Frame.Show(0);
  Open(3000);
  // Failing at once: the step delay follows.
  SetVideoPlayerFactory([this] {
    auto P = std::make_unique<TFakeVideo>();
    P->Loads = false;
    Video = P.get();
    return P;
  });
  W->TimerTimer(true);
  EXPECT_EQ(Messages, QStringList{"Cannot play video file: bad.avi"});
  EXPECT_FALSE(W->FVideoPlaying);
  EXPECT_FALSE(W->FEnded);
  EXPECT_EQ(W->Timer->Interval(), W->FDelay);

  // Failing later (an error after the source was set): the message, then the step delay.
  Messages.clear();
  // The same fake player is used again, now loading successfully. Going back to the first slide
  // makes the next step reach bad.avi once more.
  Video->Loads = true;
  Frame.Show(0);
  // Switched off so that the delay found after OnError can only have been set by the error.
  W->Timer->SetInterval(0);
  W->TimerTimer(true);
  EXPECT_TRUE(W->FVideoPlaying);
  EXPECT_EQ(W->Timer->Interval(), 0);
  Video->OnError();
  EXPECT_EQ(Messages, QStringList{"Cannot play video file: bad.avi"});
  EXPECT_FALSE(W->FVideoPlaying);
  EXPECT_EQ(W->Timer->Interval(), W->FDelay);
}

TEST_F(TMediaFixture, AVideoAtTheFirstActivationAndTheMouseOnIt) {
  Frame.Add(Dir.path(), "a.mpg", QColor());
  Frame.Add(Dir.path(), "b.jpg", Qt::blue);
  Frame.Show(0);
  // The first slide is a video, so the failing factory has to be in place before Open.
  SetVideoPlayerFactory([this] {
    auto P = std::make_unique<TFakeVideo>();
    P->Loads = false;
    Video = P.get();
    return P;
  });
  Open(3000);
  // Not started: stopped, and the next step after 50 ms.
  EXPECT_EQ(Messages.size(), 1);
  // A failure while opening moves on after 50 ms, unlike a failure during the show, which waits
  // the full step delay.
  EXPECT_EQ(W->Timer->Interval(), 50);
  EXPECT_EQ(Video->Calls.back(), "Clear");

  // A right click on the video closes the show.
  W->MSVideoMouseDown(mbRight);
  EXPECT_TRUE(W->Closed());
}
