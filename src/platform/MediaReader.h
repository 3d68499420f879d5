#pragma once
// TMediaReader: frames of a video file, the hook behind the I/O engine's video calls and the
// media-file information. A reader is made by the installed factory, by default the FFmpeg
// reader, which lives in the module twmedia.so beside the executable (helpers/mediareader) and
// is loaded on the first video. One thread per reader; readers on different threads are
// independent.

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
  // The frame shown Time (100-ns units) after the start; past the end the last frame. Null when
  // nothing can be decoded.
  virtual QImage FrameAtTime(int64_t Time) {
    const int64_t Step = AverageFrameDuration();
    return Step > 0 ? Frame(Time / Step) : QImage();
  }

  // Set before Open: a video whose frames have more pixels is not opened (0: no limit).
  int64_t MaxPixels = 0;
};

// The module's interface version; the module exports TwMediaModuleVersion() returning it and
// TwCreateMediaReader() returning a new reader (null on failure), both extern "C".
constexpr int TwMediaModuleAbi = 1;

// The FFmpeg reader. It opens local files only, in the containers AVI, MPEG program and
// transport streams, ASF (WMV) and QuickTime (MOV): no URL, playlist or picture file is read as
// a video. Frames come out as RGB888, positioned exactly (the key frame before, then decoded
// forward). Null when the module is missing or cannot be loaded. Any thread.
std::unique_ptr<TMediaReader> CreateFFmpegMediaReader();
// True once the module is loaded (it stays loaded).
bool FFmpegMediaModuleLoaded();

using TMediaReaderFactory = std::function<std::unique_ptr<TMediaReader>()>;

// A new reader from the installed factory (the FFmpeg reader when none is installed).
std::unique_ptr<TMediaReader> CreateMediaReader();
// Installs the factory (an empty one restores the FFmpeg reader). Called from the
// user-interface thread while no reader is being made.
void SetMediaReaderFactory(TMediaReaderFactory Factory);
