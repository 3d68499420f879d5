#pragma once
// TGIFImage: a whole GIF in memory for the animated preview: the header with the global colour
// table and one TGIFSubImage per frame, every frame decoded when the file is loaded. Draw paints
// one frame, or, with several frames and PaintAnimate, starts a painter (GIFPainter.h) that plays
// the animation on the target canvas from a thread of its own. Independent of the I/O engine's
// GIF reader (giffilter.h).
//
// Errors raise GIFException (an EInvalidGraphic) or the stream errors; a failed load keeps the
// frames read before the failure. Warnings go to OnWarning and never stop the work. Memory:
// frames larger than MaxImagePixels, or past IndexBudget bytes of indexes in all, or past twice
// what the file's bytes can encode plus one screen, end the load there (a warning; the frames
// before stay).
// Threads: the image is used on the user-interface thread; its painters render frame bitmaps on
// their own threads. Clearing, loading, copying or freeing the image first halts its painters
// and waits for them, running their synchronised calls meanwhile.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QList>
#include <QRgb>
#include <QString>

#include "formats/gif/GIFBlocks.h"
#include "platform/base/Colors.h"
#include "platform/base/Types.h"

class TCanvas;
class TGIFClock;
class TGIFPainter;
class TGIFSubImage;
class TStream;

// Draw options, a set in a 16-bit word.
using TGIFDrawOptions = uint16_t;
enum : TGIFDrawOptions {
  PaintAsync = 1,         // the painter runs on its own thread
  PaintTransparent = 2,   // transparent pixels are not painted
  PaintAnimate = 4,       // Draw starts a painter that steps through the frames
  PaintLoop = 8,          // the painter repeats the frame sequence
  PaintLoopForever = 16,  // whatever the loop count of the file
  PaintCheckCanvas = 32,  // not built
  PaintDirect = 64,       // painting straight onto the canvas (always the case here)
  PaintClearOnLoop = 128, // frame 0's area is restored to what lies under the animation each pass
  PaintTile = 256,        // not built
  PaintDither = 512,      // not built
  PaintAutoDither = 1024  // not built
};
constexpr TGIFDrawOptions GIFDefaultDrawOptions = 1551;
// The options of the viewer's animated preview.
constexpr TGIFDrawOptions GIFPreviewDrawOptions = 223;

using TGIFPainterEvent = std::function<void(TGIFPainter *Sender)>;
using TGIFWarningEvent =
    std::function<void(const TGIFItem *Sender, TGIFSeverity Severity, const QString &Message)>;
// Stage 0 start, 1 running, 2 end.
using TGIFProgressEvent = std::function<void(TGIFImage *Sender, int Stage, int Percent)>;

class TGIFImage {
public:
  TGIFImage();
  ~TGIFImage();
  TGIFImage(const TGIFImage &) = delete;
  TGIFImage &operator=(const TGIFImage &) = delete;

  // Halts the painters and forgets every frame, table and size.
  void Clear();
  void LoadFromStream(TStream *Stream);
  // Raises EFOpenError when the file cannot be read.
  void LoadFromFile(const QString &FileName);
  // A copy of Source (header, frames with shared pixels, options, pinned frame, backdrop, clock
  // and event handlers; not the animation speed); nullptr clears.
  void Assign(const TGIFImage *Source);

  // Paints into Rect: with several frames, PaintAnimate and PaintAsync a painter plays the
  // animation there (the same canvas and rectangle keep the running one, others restart it from
  // frame 0); otherwise frame PinnedFrame (frame 0 when out of range). Failures are swallowed.
  void Draw(TCanvas *Canvas, const TRect &Rect);

  // The logical screen.
  int GetWidth() const;
  int GetHeight() const;
  // The screen, or where it is 0 the frames' bounding size.
  int ScreenWidth() const;
  int ScreenHeight() const;
  // GIFException for a size below a frame's right or bottom edge.
  void SetWidth(int Value);
  void SetHeight(int Value);
  bool GetEmpty() const { return FFrames.empty(); }
  int Count() const { return int(FFrames.size()); }
  TGIFSubImage *Frame(int Index) const { return FFrames[size_t(Index)].get(); }
  TGIFHeader &Header() { return FHeader; }
  const TGIFHeader &Header() const { return FHeader; }
  void AppendFrame(std::unique_ptr<TGIFSubImage> Frame);

  // The global table's colours, else frame 0's local ones, else a grey ramp.
  QList<QRgb> GetPalette() const;
  // The same without the grey ramp: empty when no table has colours.
  QList<QRgb> TablePalette() const;
  // A colour table changed: the frame bitmaps are built again.
  void PaletteChanged();

  TGIFDrawOptions DrawOptions() const { return FDrawOptions; }
  // Halts the draw painter, stores the options and drops the render caches.
  void SetDrawOptions(TGIFDrawOptions Options);
  // Drops every frame bitmap; a single frame without global table gives its table to the header.
  void ResetRenderCache();

  // Painters (GIFImagePainters.cpp).
  void HaltDrawPainter();
  void HaltAllPainters();
  // A painter for Canvas and Rect, stored in *Field and listed; nullptr without frames or for an
  // empty rectangle. Started with Launch.
  TGIFPainter *StartPainterFor(TGIFPainter **Field, TCanvas *Canvas, TGIFDrawOptions Options,
                               const TRect &Rect);
  TGIFPainter *DrawPainter() const { return FDrawPainter; }
  int PainterCount();

  void Warning(const TGIFItem *Sender, TGIFSeverity Severity, const QString &Message);
  // The frame loader's share of IndexBudget; false when Bytes more do not fit.
  bool ReserveIndexBytes(int64_t Bytes);

  int AnimationSpeed = 100; // percent; 0 waits without end, below 0 not at all
  TColor BackdropColor = clNone;
  int PinnedFrame = -1;
  // The painters' clock (tests replace it); the steady clock by default.
  std::shared_ptr<TGIFClock> Clock;

  TGIFWarningEvent OnWarning;
  TGIFProgressEvent OnProgress;
  TGIFPainterEvent OnStartPaint;
  TGIFPainterEvent OnPaint; // before a frame
  TGIFPainterEvent OnAfterPaint;
  TGIFPainterEvent OnLoop;
  TGIFPainterEvent OnEndPaint;

  // Bytes of frame indexes one image may hold.
  static int64_t IndexBudget;

private:
  friend class TGIFPainter;
  void Progress(int Stage, int Percent);
  void DrawStill(TCanvas *Canvas, const TRect &Rect);

  TGIFHeader FHeader;
  std::vector<std::unique_ptr<TGIFSubImage>> FFrames;
  TGIFDrawOptions FDrawOptions = GIFDefaultDrawOptions;
  bool FDrawing = false;
  int64_t FIndexBytes = 0;
  int64_t FIndexLimit = INT64_MAX; // set by a load from the bytes it reads

  std::recursive_mutex FPainterLock;
  std::vector<TGIFPainter *> FPainters;
  TGIFPainter *FDrawPainter = nullptr;
};
