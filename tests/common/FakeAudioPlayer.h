#pragma once
// A scriptable audio player for the suites that link tw_platform: installs itself as the
// player factory and as an audio output while it lives. Tests call Finish() or Fail() to play
// the end of a file or a decoding error.

#include <vector>

#include "platform/AudioPlayer.h"

namespace twtest {

class FakeAudioPlayer : public TAudioPlayer {
public:
  bool Play(const QString &FileName) override {
    Calls.push_back(QStringLiteral("Play ") + FileName);
    FPlaying = true;
    FPaused = false;
    return true;
  }
  void Stop() override {
    Calls.push_back(QStringLiteral("Stop"));
    FPlaying = FPaused = false;
  }
  bool Playing() const override { return FPlaying; }
  void Pause() override {
    Calls.push_back(QStringLiteral("Pause"));
    FPaused = FPlaying;
    FPlaying = false;
  }
  void Resume() override {
    Calls.push_back(QStringLiteral("Resume"));
    FPlaying = FPlaying || FPaused;
    FPaused = false;
  }
  void Seek(int64_t Ms) override {
    Calls.push_back(QStringLiteral("Seek %1").arg(Ms));
    SeekTo = Ms;
  }
  TState State() const override { return FPlaying ? apPlaying : FPaused ? apPaused : apStopped; }
  // Position and length in ms as the tests set them (1000 and 3000 unless changed).
  int64_t Position() const override { return FPlaying || FPaused ? PositionMs : 0; }
  int64_t Length() const override { return LengthMs; }
  int64_t PositionMs = 1000, LengthMs = 3000, SeekTo = -1;
  void Finish() {
    FPlaying = false;
    if (OnEndOfMedia)
      OnEndOfMedia();
  }
  void Fail() {
    FPlaying = false;
    if (OnError)
      OnError();
  }
  std::vector<QString> Calls;

private:
  bool FPlaying = false;
  bool FPaused = false;
};

// While alive, every created player is a FakeAudioPlayer (the latest one in Last) and an audio
// output exists.
class FakeAudioScope {
public:
  FakeAudioScope() {
    SetCanPlayAudioOverride(true);
    SetAudioPlayerFactory([this] {
      auto P = std::make_unique<FakeAudioPlayer>();
      Last = P.get();
      return P;
    });
  }
  ~FakeAudioScope() {
    SetAudioPlayerFactory(nullptr);
    SetCanPlayAudioOverride(std::nullopt);
  }
  FakeAudioScope(const FakeAudioScope &) = delete;
  FakeAudioScope &operator=(const FakeAudioScope &) = delete;
  FakeAudioPlayer *Last = nullptr;
};

} // namespace twtest
