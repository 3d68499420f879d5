// The Qt Multimedia players: QMediaPlayer to the default audio output, and into a QVideoWidget
// for videos.
#include "QtPlayers.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>

#include "platform/AudioPlayer.h"
#include "platform/VideoPlayer.h"

namespace {

// Two players, one for sound and one for video, each drive their own QMediaPlayer, and a table of
// function pointers hands out their factories. Commands go straight to FPlayer, and state and
// position are read back from it, so no copy can go stale. Events travel the other way through
// queued connections into the On... handlers, so they arrive only while the thread's event loop
// runs. A source has to be loaded before playback can start.
class TQtAudioPlayer : public TAudioPlayer {
public:
  TQtAudioPlayer() {
    FPlayer.setAudioOutput(&FOutput);
    // Queued so that a handler may destroy this player.
    QObject::connect(
        &FPlayer, &QMediaPlayer::mediaStatusChanged, &FPlayer,
        [this](QMediaPlayer::MediaStatus Status) {
          // The handler is tested on delivery, so it may be set or cleared after construction.
          if (Status == QMediaPlayer::EndOfMedia && OnEndOfMedia)
            OnEndOfMedia();
        },
        Qt::QueuedConnection);
    QObject::connect(
        &FPlayer, &QMediaPlayer::errorOccurred, &FPlayer,
        [this](QMediaPlayer::Error Error, const QString &) {
          if (Error == QMediaPlayer::NoError)
            return;
          // Stopping comes first: OnError may destroy this player, so no member may be touched
          // after it.
          FPlayer.stop();
          if (OnError)
            OnError();
        },
        Qt::QueuedConnection);
  }
  ~TQtAudioPlayer() override {
    // The lambdas capture this. Disconnecting first keeps stop() from queueing new calls; those
    // already queued are dropped with FPlayer, their context object.
    QObject::disconnect(&FPlayer, nullptr, nullptr, nullptr);
    FPlayer.stop();
  }

  bool Play(const QString &FileName) override {
    FPlayer.stop();
    // On false the earlier playback has already stopped, but its source stays loaded, so Resume
    // would start that one again.
    if (!QFileInfo(FileName).isFile())
      return false;
    FPlayer.setSource(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()));
    FPlayer.play();
    // True means only that playback was requested; a file that cannot be decoded is reported later
    // through OnError.
    return true;
  }
  void Stop() override { FPlayer.stop(); }
  void Pause() override { FPlayer.pause(); }
  void Resume() override {
    if (!FPlayer.source().isEmpty())
      FPlayer.play();
  }
  void Seek(int64_t Ms) override { FPlayer.setPosition(Ms); }
  TState State() const override {
    switch (FPlayer.playbackState()) {
    case QMediaPlayer::PlayingState: return apPlaying;
    case QMediaPlayer::PausedState: return apPaused;
    default: return apStopped;
    }
  }
  bool Playing() const override { return FPlayer.playbackState() == QMediaPlayer::PlayingState; }
  int64_t Position() const override { return FPlayer.position(); }
  int64_t Length() const override { return FPlayer.duration(); }

private:
  QAudioOutput FOutput; // outlives the player that uses it
  QMediaPlayer FPlayer;
};

class TQtVideoPlayer : public TVideoPlayer {
public:
  TQtVideoPlayer() : FWidget(new QVideoWidget) {
    // The picture is stretched to fill the widget, so the caller keeps the proportions by sizing
    // it from NativeSize: a 640x480 video in an 800x400 widget fills all of it.
    FWidget->setAspectRatioMode(Qt::IgnoreAspectRatio);
    FPlayer.setAudioOutput(&FOutput);
    FPlayer.setVideoOutput(FWidget.data());
    // Queued so that a handler may destroy this player.
    QObject::connect(
        &FPlayer, &QMediaPlayer::mediaStatusChanged, &FPlayer,
        [this](QMediaPlayer::MediaStatus Status) {
          if (Status == QMediaPlayer::EndOfMedia && OnEndOfMedia)
            OnEndOfMedia();
          else if (Status == QMediaPlayer::InvalidMedia && OnError)
            OnError();
        },
        Qt::QueuedConnection);
    QObject::connect(
        &FPlayer, &QMediaPlayer::errorOccurred, &FPlayer,
        [this](QMediaPlayer::Error Error, const QString &) {
          // InvalidMedia is already reported by the status handler above; skipping it here keeps
          // one bad file from calling OnError twice.
          if (Error == QMediaPlayer::NoError || FPlayer.mediaStatus() == QMediaPlayer::InvalidMedia)
            return;
          FPlayer.stop();
          if (OnError)
            OnError();
        },
        Qt::QueuedConnection);
    QObject::connect(
        FWidget->videoSink(), &QVideoSink::videoSizeChanged, &FPlayer,
        [this] {
          if (OnNativeSize)
            OnNativeSize();
        },
        Qt::QueuedConnection);
  }
  ~TQtVideoPlayer() override {
    QObject::disconnect(&FPlayer, nullptr, nullptr, nullptr);
    // The sink, not FPlayer, sends the size signal, so it needs its own disconnect, possible only
    // while the widget exists.
    if (FWidget)
      QObject::disconnect(FWidget->videoSink(), nullptr, &FPlayer, nullptr);
    FPlayer.stop();
    // The output is detached before the widget is deleted, so FPlayer never holds a dead one.
    // Deleting a null pointer does nothing.
    FPlayer.setVideoOutput(nullptr);
    delete FWidget.data();
  }

  QWidget *Widget() override { return FWidget.data(); }
  // Loads without starting; Play is a separate call.
  bool SetSource(const QString &FileName) override {
    FPlayer.stop();
    if (!QFileInfo(FileName).isFile())
      return false;
    FPlayer.setSource(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()));
    return true;
  }
  void ClearSource() override {
    FPlayer.stop();
    FPlayer.setSource(QUrl());
  }
  void Play() override { FPlayer.play(); }
  void Pause() override { FPlayer.pause(); }
  void Stop() override { FPlayer.stop(); }
  TState State() const override {
    switch (FPlayer.playbackState()) {
    case QMediaPlayer::PlayingState: return vpPlaying;
    case QMediaPlayer::PausedState: return vpPaused;
    default: return vpStopped;
    }
  }
  // The size is empty until the sink knows it; OnNativeSize tells when to ask again.
  QSize NativeSize() const override { return FWidget ? FWidget->videoSink()->videoSize() : QSize(); }

private:
  // The widget is reparented by the caller; a parent that dies first takes it along.
  QPointer<QVideoWidget> FWidget;
  QAudioOutput FOutput; // outlives the player that uses it
  QMediaPlayer FPlayer;
};

// An exception becomes null here, so callers of the function pointer must check the result.
TAudioPlayer *NewAudioPlayer() {
  try {
    return new TQtAudioPlayer;
  } catch (...) {
    return nullptr;
  }
}

TVideoPlayer *NewVideoPlayer() {
  try {
    return new TQtVideoPlayer;
  } catch (...) {
    return nullptr;
  }
}

// Asks for the devices on each call, so the answer follows outputs being plugged in or removed.
bool HasAudioOutput() {
  return !QMediaDevices::audioOutputs().isEmpty();
}

} // namespace

TPlayerBackend QtPlayerBackend() {
  TPlayerBackend B;
  B.CreateAudio = NewAudioPlayer;
  B.CreateVideo = NewVideoPlayer;
  B.CanPlayAudio = HasAudioOutput;
  return B;
}
