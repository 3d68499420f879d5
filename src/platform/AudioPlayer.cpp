#include "AudioPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {

TAudioPlayerFactory &Factory() {
  static TAudioPlayerFactory F;
  return F;
}

std::optional<bool> &CanPlayOverride() {
  static std::optional<bool> V;
  return V;
}

class TQtAudioPlayer : public TAudioPlayer {
public:
  TQtAudioPlayer() {
    FPlayer.setAudioOutput(&FOutput);
    // Queued so that a handler may destroy this player.
    QObject::connect(
        &FPlayer, &QMediaPlayer::mediaStatusChanged, &FPlayer,
        [this](QMediaPlayer::MediaStatus Status) {
          if (Status == QMediaPlayer::EndOfMedia && OnEndOfMedia)
            OnEndOfMedia();
        },
        Qt::QueuedConnection);
    QObject::connect(
        &FPlayer, &QMediaPlayer::errorOccurred, &FPlayer,
        [this](QMediaPlayer::Error Error, const QString &) {
          if (Error == QMediaPlayer::NoError)
            return;
          FPlayer.stop();
          if (OnError)
            OnError();
        },
        Qt::QueuedConnection);
  }
  ~TQtAudioPlayer() override {
    QObject::disconnect(&FPlayer, nullptr, nullptr, nullptr);
    FPlayer.stop();
  }

  bool Play(const QString &FileName) override {
    FPlayer.stop();
    if (!QFileInfo(FileName).isFile())
      return false;
    FPlayer.setSource(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()));
    FPlayer.play();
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

} // namespace

std::unique_ptr<TAudioPlayer> CreateAudioPlayer() {
  if (Factory())
    return Factory()();
  return std::make_unique<TQtAudioPlayer>();
}

void SetAudioPlayerFactory(TAudioPlayerFactory F) {
  Factory() = std::move(F);
}

bool CanPlayAudio() {
  if (CanPlayOverride())
    return *CanPlayOverride();
  return !QMediaDevices::audioOutputs().isEmpty();
}

void SetCanPlayAudioOverride(std::optional<bool> Value) {
  CanPlayOverride() = Value;
}
