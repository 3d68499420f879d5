#pragma once
// TVideoPlayer: plays one video file in a widget (the slideshow's video slides). The default
// player is Qt Multimedia's (QMediaPlayer into a QVideoWidget, sound to the default output); a
// factory (tests) replaces it. GUI thread only.

#include <functional>
#include <memory>

#include <QSize>
#include <QString>

class QWidget;

class TVideoPlayer {
public:
  TVideoPlayer() = default;
  virtual ~TVideoPlayer() = default;
  TVideoPlayer(const TVideoPlayer &) = delete;
  TVideoPlayer &operator=(const TVideoPlayer &) = delete;

  // The widget the picture shows in; the caller gives it a parent and a place.
  virtual QWidget *Widget() = 0;
  // Loads FileName (stopping what played before); false when it does not exist. A file that
  // cannot be decoded reports through OnError later.
  virtual bool SetSource(const QString &FileName) = 0;
  // Drops the file.
  virtual void ClearSource() = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  enum TState { vpStopped, vpPaused, vpPlaying };
  virtual TState State() const = 0;
  // The video's own size; empty while unknown.
  virtual QSize NativeSize() const = 0;

  // Called once when the file played to its end.
  std::function<void()> OnEndOfMedia;
  // Called when the file cannot be played (invalid media or a decoding error).
  std::function<void()> OnError;
  // Called when the native size becomes known or changes.
  std::function<void()> OnNativeSize;
};

// A new player from the installed factory, else a Qt Multimedia player; nullptr when none can
// be made.
std::unique_ptr<TVideoPlayer> CreateVideoPlayer();
using TVideoPlayerFactory = std::function<std::unique_ptr<TVideoPlayer>()>;
// Replaces the players made from now on (nullptr restores Qt Multimedia's).
void SetVideoPlayerFactory(TVideoPlayerFactory Factory);
