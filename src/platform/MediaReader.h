#pragma once
// TMediaReader: frames of a video file, the hook behind the I/O engine's video calls and the
// media-file information. A reader is made by the installed factory (none by default: then no
// video can be opened). One thread per reader.

#include <cstdint>
#include <functional>
#include <memory>

#include <QImage>
#include <QSize>
#include <QString>

class TMediaReader {
public:
  TMediaReader() = default;
  virtual ~TMediaReader() = default;
  TMediaReader(const TMediaReader &) = delete;
  TMediaReader &operator=(const TMediaReader &) = delete;

  // False when the file has no readable video stream.
  virtual bool Open(const QString &FileName) = 0;
  virtual void Close() = 0;
  // Frames of the video stream.
  virtual int64_t FrameCount() = 0;
  // A frame lasts TimeScale / TimeRate seconds.
  virtual int64_t TimeScale() = 0;
  virtual int64_t TimeRate() = 0;
  // Length in 100-ns units and in frames; average frame duration in 100-ns units.
  virtual int64_t Duration() = 0;
  virtual int64_t DurationFrames() = 0;
  virtual int64_t AverageFrameDuration() = 0;
  virtual QSize FrameSize() = 0;
  // Frame Index (0-based); a null image when it cannot be decoded.
  virtual QImage Frame(int64_t Index) = 0;
};

using TMediaReaderFactory = std::function<std::unique_ptr<TMediaReader>()>;

// A new reader, or none when no factory is installed.
std::unique_ptr<TMediaReader> CreateMediaReader();
// Installs the factory (an empty one removes it). Called from the user-interface thread.
void SetMediaReaderFactory(TMediaReaderFactory Factory);
