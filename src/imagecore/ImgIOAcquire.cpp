// TImgIO's acquisition from scanners (SANE) and the modeless-acquisition entry points. The scan
// runs on a worker thread while the caller waits in a local event loop; AbortFlag cancels it.
// A failed or cancelled scan leaves WorkBitmap as it was.

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOAttachedView.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxWia.h"
#include "platform/SaneScanner.h"

namespace {

// Rows of a SANE image into a fresh bitmap: 1-bit (SANE's 1 is black), grey or RGB; 16-bit
// samples as px16Gray / pxRGB48 when Native, else their high bytes.
void SaneImageToBitmap(const TSaneImage &S, TPxBitmap &B, bool Native) {
  // Depth and channel count pick the bitmap format: 1-bit wins over the channel count, and 16-bit
  // samples stay wide only with Native.
  const bool Wide = S.Depth == 16;
  TPxPixelFormatId F = px8Gray;
  if (S.Depth == 1)
    F = px1Bit;
  else if (S.Channels == 3)
    F = Wide && Native ? pxRGB48 : pxRGB24;
  else
    F = Wide && Native ? px16Gray : px8Gray;
  B.Allocate(S.Width, S.Height, F);
  for (int Y = 0; Y < S.Height; ++Y) {
    // The 64-bit product keeps the row offset from overflowing int on large scans; BytesPerLine is
    // used because a SANE row may be padded beyond its pixels.
    const auto *Src = reinterpret_cast<const uint8_t *>(S.Data.constData()) + int64_t(Y) * S.BytesPerLine;
    uint8_t *Dst = B.GetScanline(Y);
    if (F == px1Bit) {
      // Rounds up to whole bytes: 10 pixels take (10 + 7) / 8 = 2 bytes. The inversion also flips
      // the unused bits of the last byte.
      const int Bytes = (S.Width + 7) / 8;
      for (int X = 0; X < Bytes; ++X)
        Dst[X] = static_cast<uint8_t>(~Src[X]);
    } else if (F == pxRGB48 || F == px16Gray) {
      std::memcpy(Dst, Src, size_t(S.Width) * S.Channels * 2);
    } else if (F == pxRGB24) {
      const int Step = Wide ? 2 : 1;
      // The high byte of a 16-bit sample in the machine's (little-endian) order is its second.
      const int High = Wide ? 1 : 0;
      for (int X = 0; X < S.Width; ++X) {
        // Reverses RGB to the blue-first order of pxRGB24. With 16-bit samples, pixel 2 starts at
        // byte 12 and its blue, green and red come from P[5], P[3] and P[1].
        const uint8_t *P = Src + X * 3 * Step;
        Dst[3 * X] = P[2 * Step + High];
        Dst[3 * X + 1] = P[Step + High];
        Dst[3 * X + 2] = P[High];
      }
    } else {
      for (int X = 0; X < S.Width; ++X)
        Dst[X] = Wide ? Src[2 * X + 1] : Src[X];
    }
  }
}

} // namespace

bool TImgIO::Acquire(int Source) {
  if (FModelessAcquisition != 0)
    return true;
  // The queued lambda calls Acquire again on the I/O thread, where QueueCall declines, so that
  // second call goes on to the scan itself.
  if (QueueCall(ioshAcquire, [this, Source] { Acquire(Source); }))
    return true;
  FAbortFlag = false;
  if (!MakeConsistentBitmap()) {
    DoFinishWork();
    return false;
  }
  bool Result = false;
  if (Source == 0) {
    FTWainParams.LastStatus = 0;
    FTWainParams.LastStatusText.clear();
    Result = AcquireFromScanner();
    if (Result) {
      if (FAutoAdjustDPI)
        EqualizeDPI();
      SetViewDpi();
    }
  } else if (Source == 1) {
    Result = GetWIAParams()->Acquire(FWorkBitmap, *FParams);
  }
  // Reached after a failed scan too, so the view is refreshed and DoFinishWork runs whatever the
  // result.
  UpdateAttached();
  DoFinishWork();
  return Result;
}

// The worker fills Image and Error while this thread spins a local event loop whose timer reports
// progress and passes on cancellation. WorkBitmap and IOParams are touched only after the worker
// has ended with Ok set.
bool TImgIO::AcquireFromScanner() {
  TPxTWainParams &T = FTWainParams;
  const bool Native = NativePixelFormat();
  // Written by the scan callback on the worker and read by the timer here, hence atomic. Expected
  // stays -1, which suppresses progress, until the scanner reports a row count.
  std::atomic<int> Rows{0}, Expected{-1};
  TSaneScanner Scanner;
  TSaneImage Image;
  QString Error;
  bool Ok = false;
  // Everything slow (the device list, opening, reading) runs on the worker.
  std::unique_ptr<QThread> Worker(QThread::create([&] {
    if (T.SourceList.isEmpty() && !T.FillSourceList()) {
      Error = T.LastStatusText;
      return;
    }
    const QString Device = T.SelectedDevice();
    if (!Scanner.Open(Device, Error))
      return;
    // Capabilities belong to one device, so they are read again when the selected device differs
    // from the one last described.
    if (T.PixelType.Count() == 0 || T.ProductName != Device)
      T.ReadCapabilities(Scanner, Device);
    if (!T.Apply(Scanner, Error))
      return;
    Ok = Scanner.Scan(Image, Error, MaxImagePixels, [&](int R, int E) {
      Rows = R;
      Expected = E;
    });
  }));
  QEventLoop Loop;
  QObject::connect(Worker.get(), &QThread::finished, &Loop, &QEventLoop::quit);
  QTimer Poll;
  int Reported = -1;
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    const int E = Expected;
    if (OnProgress && E > 0) {
      // Rows are capped at E so the result never passes 100: 50 of 200 rows give 25. Reported
      // starts at -1, so 0 percent is also announced, and repeats are dropped.
      const int Percent = static_cast<int>(std::nearbyint(100.0 * std::min(int(Rows), E) / E));
      if (Percent != Reported)
        OnProgress(this, Reported = Percent);
    }
    if (FAbortFlag)
      Scanner.Cancel();
  });
  Worker->start();
  Poll.start(20);
  // The worker's finished signal reaches Loop as a queued call, so a worker ending between this
  // test and exec still makes the loop quit.
  if (!Worker->isFinished())
    Loop.exec();
  // The worker's lambda holds references to locals of this function, so it must have ended before
  // they are read or destroyed.
  Worker->wait();
  Poll.stop();
  if (!Ok) {
    FAbortFlag = true;
    T.LastStatus = 1;
    T.LastStatusText = Error;
    return false;
  }
  TPxBitmap Scanned;
  SaneImageToBitmap(Image, Scanned, Native);
  FWorkBitmap->Assign(&Scanned);
  // The resolution the scanner used.
  const bool Separate = Scanner.HasOption(QStringLiteral("x-resolution"));
  const double DpiX =
      Scanner.OptionValue(Separate ? QStringLiteral("x-resolution") : QStringLiteral("resolution")).toDouble();
  const double DpiY = Scanner.HasOption(QStringLiteral("y-resolution"))
                          ? Scanner.OptionValue(QStringLiteral("y-resolution")).toDouble()
                          : DpiX;
  FParams->ResetInfo();
  FParams->FILETYPE = 0;
  FParams->FILENAME.clear();
  FParams->WIDTH = Image.Width;
  FParams->HEIGHT = Image.Height;
  FParams->BITSPERSAMPLE = Image.Depth == 16 && Native ? 16 : Image.Depth == 1 ? 1 : 8;
  FParams->SAMPLESPERPIXEL = Image.Channels;
  FParams->DPIX = static_cast<int>(std::lround(DpiX));
  FParams->DPIY = static_cast<int>(std::lround(DpiY));
  return true;
}

void TImgIO::AcquireBitmapArrived(TPxBitmap *Bitmap, TIOParamsVals *&Params) {
  if (!MakeConsistentBitmap())
    return;
  bool Handled = false;
  DoAcquireBitmap(Bitmap, Handled);
  if (Handled)
    return;
  // Params is redirected only when the engine takes the image itself; after a handler has accepted
  // it, the caller's pointer stays as passed.
  Params = FParams.get();
  FWorkBitmap->Assign(Bitmap);
  if (FAutoAdjustDPI)
    EqualizeDPI();
  UpdateAttached();
}

void TImgIO::AcquireClosed() { FModelessAcquisition = 0; }

void TImgIO::DoAcquireBitmap(TPxBitmap *Bitmap, bool &Handled) {
  if (OnAcquireBitmap)
    OnAcquireBitmap(this, Bitmap, Handled);
}

TPxWia *TImgIO::GetWIAParams() {
  if (!FWia) {
    FWia = std::make_unique<TPxWia>();
    FWia->OnProgress = [this](int Percent) {
      if (OnProgress)
        OnProgress(this, Percent);
      return !FAbortFlag;
    };
  }
  return FWia.get();
}

TPxDirectShow *TImgIO::GetDShowParams() {
  if (!FDShow) {
    FDShow = std::make_unique<TPxDirectShow>();
    if (TIOAttachedView *View = AttachedImg())
      FDShow->SetNotifyWindow(View->ViewObject(), IEM_NEWFRAME, IEM_DSHOWEVENT);
  }
  return FDShow.get();
}

void TImgIO::SetBWConversionMode(uint8_t Value) {
  // The mode is remembered even without a WorkBitmap to apply it to.
  if (FWorkBitmap)
    FWorkBitmap->SetBlackWhiteConversion(Value);
  FBWConversionMode = Value;
}
