// TGIFImage's painters: starting one for a canvas, and halting them with their synchronised
// calls served, so that none outlives the image.

#include <algorithm>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QThread>

#include "formats/gif/GIFImage.h"
#include "formats/gif/GIFPainter.h"
#include "platform/base/Thread.h"

namespace {

bool OnMainThread() {
  QCoreApplication *App = QCoreApplication::instance();
  return !App || QThread::currentThread() == App->thread();
}

// Serves the painters' pending paint steps and end notices while waiting for them.
void ServePainters() {
  if (OnMainThread())
    while (TThread::CheckSynchronize()) {
    }
  std::this_thread::yield();
}

} // namespace

void TGIFImage::HaltDrawPainter() {
  for (;;) {
    {
      std::lock_guard<std::recursive_mutex> G(FPainterLock);
      if (!FDrawPainter)
        break;
      FDrawPainter->Halt();
    }
    ServePainters();
  }
  TGIFPainter::ReapFinished();
}

void TGIFImage::HaltAllPainters() {
  for (;;) {
    {
      std::lock_guard<std::recursive_mutex> G(FPainterLock);
      if (FPainters.empty())
        break;
      for (auto I = FPainters.rbegin(); I != FPainters.rend(); ++I)
        (*I)->Halt();
    }
    ServePainters();
  }
  TGIFPainter::ReapFinished();
}

TGIFPainter *TGIFImage::StartPainterFor(TGIFPainter **Field, TCanvas *Canvas, TGIFDrawOptions Options,
                                        const TRect &Rect) {
  TGIFPainter::ReapFinished();
  if (FFrames.empty() || IsRectEmpty(Rect))
    return nullptr;
  if (Count() == 1)
    Options &= TGIFDrawOptions(~(PaintAsync | PaintAnimate));
  // Painting synchronously on the caller's thread is not built: such options paint still frames.
  if (!(Options & PaintAsync))
    return nullptr;
  auto P = std::make_unique<TGIFPainter>(this, Field, Canvas, Rect, Options);
  P->OnStartPaint = OnStartPaint;
  P->OnPaint = OnPaint;
  P->OnAfterPaint = OnAfterPaint;
  P->OnLoop = OnLoop;
  P->OnEndPaint = OnEndPaint;
  std::lock_guard<std::recursive_mutex> G(FPainterLock);
  FPainters.push_back(P.get());
  if (Field)
    *Field = P.get();
  return P.release();
}

int TGIFImage::PainterCount() {
  std::lock_guard<std::recursive_mutex> G(FPainterLock);
  return int(FPainters.size());
}
