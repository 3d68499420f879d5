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
    return true;
  }
  void Stop() override {
    Calls.push_back(QStringLiteral("Stop"));
    FPlaying = false;
  }
  bool Playing() const override { return FPlaying; }
  int64_t Position() const override { return FPlaying ? 1000 : 0; }
  int64_t Length() const override { return 3000; }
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
