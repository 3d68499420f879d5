#pragma once
// TAudioPlayer: plays one audio file at a time (music in the settings dialog and the slideshow).
// The default player is Qt Multimedia's; a factory (tests) replaces it. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

class TAudioPlayer {
public:
  TAudioPlayer() = default;
  virtual ~TAudioPlayer() = default;
  TAudioPlayer(const TAudioPlayer &) = delete;
  TAudioPlayer &operator=(const TAudioPlayer &) = delete;

  // Starts the file from its beginning, stopping what played before. False when the file does
  // not exist; a file that cannot be decoded reports through OnError later.
  virtual bool Play(const QString &FileName) = 0;
  // Stops and rewinds; nothing happens when nothing plays.
  virtual void Stop() = 0;
  virtual bool Playing() const = 0;
  // Pause keeps the position; Resume plays on from it (nothing without a file).
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Moves the play position to Ms milliseconds from the start.
  virtual void Seek(int64_t Ms) = 0;
  enum TState { apStopped, apPaused, apPlaying };
  virtual TState State() const = 0;
  // Position and length in milliseconds (0 while unknown).
  virtual int64_t Position() const = 0;
  virtual int64_t Length() const = 0;

  // Called once when the file played to its end (the player has stopped then).
  std::function<void()> OnEndOfMedia;
  // Called when the file cannot be played (the player has stopped then).
  std::function<void()> OnError;
};

// A new player from the installed factory, else a Qt Multimedia player.
std::unique_ptr<TAudioPlayer> CreateAudioPlayer();
using TAudioPlayerFactory = std::function<std::unique_ptr<TAudioPlayer>()>;
// Replaces the players made from now on (nullptr restores Qt Multimedia's).
void SetAudioPlayerFactory(TAudioPlayerFactory Factory);

// True when the system has an audio output device (or the override says so).
bool CanPlayAudio();
// Tests: answers CanPlayAudio with Value (std::nullopt asks the system again).
void SetCanPlayAudioOverride(std::optional<bool> Value);
