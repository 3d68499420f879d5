#include "VideoPlayer.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>

namespace {

TVideoPlayerFactory &Factory() {
  static TVideoPlayerFactory F;
  return F;
}

class TQtVideoPlayer : public TVideoPlayer {
public:
  TQtVideoPlayer() : FWidget(new QVideoWidget) {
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
    if (FWidget)
      QObject::disconnect(FWidget->videoSink(), nullptr, &FPlayer, nullptr);
    FPlayer.stop();
    FPlayer.setVideoOutput(nullptr);
    delete FWidget.data();
  }

  QWidget *Widget() override { return FWidget.data(); }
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
  QSize NativeSize() const override { return FWidget ? FWidget->videoSink()->videoSize() : QSize(); }

private:
  // The widget is reparented by the caller; a parent that dies first takes it along.
  QPointer<QVideoWidget> FWidget;
  QAudioOutput FOutput; // outlives the player that uses it
  QMediaPlayer FPlayer;
};

} // namespace

std::unique_ptr<TVideoPlayer> CreateVideoPlayer() {
  if (Factory())
    return Factory()();
  return std::make_unique<TQtVideoPlayer>();
}

void SetVideoPlayerFactory(TVideoPlayerFactory F) {
  Factory() = std::move(F);
}
