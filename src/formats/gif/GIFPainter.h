#pragma once
// TGIFPainter: plays the frames of a TGIFImage on a canvas from a thread of its own. The thread
// only times the frames, waits their delays and renders the next frame's bitmap; every paint
// step, every event handler and the end (Detach) run on the user-interface thread as
// synchronised calls. Frames are composed by their disposal methods in buffers that cover the
// target rectangle where it lies on the canvas and some frame reaches, and copied onto the target.
//
// Timing: 12 ms per delay unit; a frame without delay counts 10 units, other delays at least 3;
// half of the time a step overran its wait is taken off the next wait; the animation speed (per
// cent) divides the waits. The clock and the timed wait come through TGIFClock.
// Lifetime: created by TGIFImage::StartPainterFor, started by Launch, ended by Halt (the wake-up
// event cuts a wait short) or by its last pass; it then detaches from the image on the
// user-interface thread and is freed there later (ReapFinished). An error inside the thread halts
// the painter and is logged; nothing crosses threads.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

#include <QColor>
#include <QImage>

#include "formats/gif/GIFImage.h"
#include "platform/base/Thread.h"
#include "platform/base/Types.h"

class TCanvas;

// An auto-reset event: Set wakes one wait, which takes it.
class TGIFWakeEvent {
public:
  void Set();
  // Waits until set (taking it) or Ms milliseconds pass (Ms < 0: without limit); true when set.
  bool Wait(int64_t Ms);

private:
  std::mutex FLock;
  std::condition_variable FCondition;
  bool FSet = false;
};

// The painters' time: milliseconds and the timed wait on the wake-up event.
class TGIFClock {
public:
  virtual ~TGIFClock() = default;
  virtual int64_t NowMs() = 0;
  // Waits on Event for at most Ms milliseconds (Ms < 0: without limit); true when the event, not
  // the time, ended the wait.
  virtual bool WaitFor(TGIFWakeEvent &Event, int64_t Ms) = 0;
};

// The steady clock with real waits (one shared instance).
std::shared_ptr<TGIFClock> GIFSystemClock();

class TGIFPainter : public TThread {
public:
  // Construction runs on the user-interface thread: it copies what lies under Rect on the canvas
  // into the buffers it needs. Use TGIFImage::StartPainterFor.
  TGIFPainter(TGIFImage *Image, TGIFPainter **OwnerField, TCanvas *Canvas, const TRect &Rect,
              TGIFDrawOptions Options);
  ~TGIFPainter() override;

  // Starts the thread.
  void Launch();
  // Asks the painter to end: it stops at its next check; a wait ends at once.
  void Halt();
  // On the user-interface thread: leaves the image's list and draw-painter field, forgets the
  // image and frees the buffers. Runs when the thread ends.
  void Detach();
  bool Halted() const { return Terminated(); }

  TGIFImage *Image() const { return FImage; }
  TCanvas *Canvas() const { return FCanvas; }
  TRect Rect() const { return FRect; }
  TGIFDrawOptions DrawOptions() const { return FOptions; }
  // The frame being shown, -1 when not painting. An after-frame handler that changes it moves
  // the animation there.
  int ActiveFrame() const { return FActiveFrame; }
  void SetActiveFrame(int Value) { FActiveFrame = Value; }
  bool Started() const { return FStarted; }
  int AnimationSpeed = 100;

  TGIFPainterEvent OnStartPaint;
  TGIFPainterEvent OnPaint;
  TGIFPainterEvent OnAfterPaint;
  TGIFPainterEvent OnLoop;
  TGIFPainterEvent OnEndPaint;

  // Frees the painters that have ended; the user-interface thread calls it (the image does when
  // it starts or halts painters).
  static void ReapFinished();

protected:
  void Execute() override;

private:
  void Run();
  void WaitBeforeFrame(int Delay);
  void CallPaintStep(const std::function<void()> &Step);
  void FirePainterEvent(const TGIFPainterEvent &Handler);
  void PaintFrameDisposing();
  void PaintFramePlain();
  void ClearFrameArea(int Frame);
  QPainter *TargetPainter();

  TGIFImage *FImage;
  TGIFPainter **FOwnerField;
  TCanvas *FCanvas;
  TRect FRect;
  std::atomic<TGIFDrawOptions> FOptions;
  std::shared_ptr<TGIFClock> FClock;
  std::unique_ptr<TGIFWakeEvent> FEvent;
  std::atomic<int> FActiveFrame{-1};
  std::atomic<bool> FStarted{false};
  bool FLaunched = false;
  bool FDetached = false;

  // Disposal of the frame being painted and of the one before (0..7).
  int FDisposal = 0;
  int FPreviousDisposal = 1;
  // Timing.
  int64_t FLastTime = 0;
  int64_t FLastWait = 0;

  QColor FBackground;
  // What of the target the buffers cover, in target coordinates.
  QRect FArea;
  QImage FComposeBuffer;
  QImage FScratchBuffer;
  QImage FUnderlaySnapshot;
};
