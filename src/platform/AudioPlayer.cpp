/*
 * Chooses the audio player: an installed factory comes first, then the player backend, and a
 * silent player stands in when the backend makes none. The factory and the playback override are
 * kept in function-local statics, so one setting serves the whole program.
 */
#include "AudioPlayer.h"

#include "platform/PlayerModule.h"

namespace {

TAudioPlayerFactory &Factory() {
  static TAudioPlayerFactory F;
  return F;
}

std::optional<bool> &CanPlayOverride() {
  static std::optional<bool> V;
  return V;
}

// Without Qt Multimedia nothing plays: every file is refused.
class TSilentAudioPlayer : public TAudioPlayer {
public:
  bool Play(const QString &) override { return false; }
  void Stop() override {}
  bool Playing() const override { return false; }
  void Pause() override {}
  void Resume() override {}
  void Seek(int64_t) override {}
  TState State() const override { return apStopped; }
  int64_t Position() const override { return 0; }
  int64_t Length() const override { return 0; }
};

} // namespace

std::unique_ptr<TAudioPlayer> CreateAudioPlayer() {
  if (Factory())
    return Factory()();
  TAudioPlayer *P = PlayerBackend().CreateAudio ? PlayerBackend().CreateAudio() : nullptr;
  if (!P)
    return std::make_unique<TSilentAudioPlayer>();
  // The backend returns a raw pointer; ownership passes to the caller here.
  return std::unique_ptr<TAudioPlayer>(P);
}

void SetAudioPlayerFactory(TAudioPlayerFactory F) {
  Factory() = std::move(F);
}

bool CanPlayAudio() {
  // Tests whether an override is set, not its value, so an override of false is answered here too.
  if (CanPlayOverride())
    return *CanPlayOverride();
  return PlayerBackend().CanPlayAudio && PlayerBackend().CanPlayAudio();
}

void SetCanPlayAudioOverride(std::optional<bool> Value) {
  CanPlayOverride() = Value;
}
