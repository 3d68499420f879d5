#include "FuzzTarget.h"

#include <chrono>
#include <thread>
#include <vector>

#include <QImage>

#include "formats/exif/ImgData.h"
#include "formats/gif/GIFImage.h"
#include "formats/gif/GIFPainter.h"
#include "formats/gif/giflzw.h"
#include "imagecore/ImgIO.h"
#include "platform/Canvas.h"
#include "platform/base/Stream.h"
#include "platform/base/Thread.h"

namespace {

// A clock whose waits end at once.
class TNoWaitClock : public TGIFClock {
public:
  int64_t NowMs() override { return 0; }
  bool WaitFor(TGIFWakeEvent &Event, int64_t) override { return Event.Wait(0); }
};

// GIF: the LZW decoder (frame size from the first bytes), the graphic class, and one painter pass
// composing every frame on a small target.
void FuzzGif(const uint8_t *Data, size_t Size) {
  if (Size >= 3) {
    const int W = Data[0] % 64 + 1, H = Data[1] % 64 + 1;
    std::vector<uint8_t> Pixels(size_t(W * H));
    TMemoryStream L;
    L.WriteBuffer(Data + 3, static_cast<int64_t>(Size - 3));
    L.SetPosition(0);
    GIFLZWDecode(&L, H, W, Pixels.data(), (Data[2] & 1) != 0);
  }
  TMemoryStream S;
  S.WriteBuffer(Data, static_cast<int64_t>(Size));
  S.SetPosition(0);
  TGIFImage Image;
  try {
    Image.LoadFromStream(&S);
  } catch (...) {
  }
  if (Image.Count() < 2)
    return;
  QImage Target(64, 64, QImage::Format_RGB32);
  Target.fill(Qt::gray);
  TCanvas Canvas(&Target);
  Image.Clock = std::make_shared<TNoWaitClock>();
  Image.SetDrawOptions(PaintAsync | PaintTransparent | PaintAnimate | PaintDirect | PaintClearOnLoop);
  Image.Draw(&Canvas, TRect(0, 0, 64, 64));
  const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Image.PainterCount() > 0 && std::chrono::steady_clock::now() < End)
    if (!TThread::CheckSynchronize())
      std::this_thread::yield();
  Image.HaltAllPainters();
}

} // namespace

void TwFuzzOneInput(const uint8_t *Data, size_t Size) {
  TMemoryStream S;
  S.WriteBuffer(Data, static_cast<int64_t>(Size));
  try {
    TImgIO IO;
    S.SetPosition(0);
    IO.ParamsFromStream(&S);
    S.SetPosition(0);
    IO.LoadFromStream(&S);
  } catch (...) {
    // The dispatch swallows reader errors; anything else is still a clean failure here.
  }
  FuzzGif(Data, Size);
  try {
    TimgData Meta;
    S.SetPosition(0);
    if (!Meta.ReadJpegSections(&S)) {
      S.SetPosition(0);
      Meta.ReadTiff(&S);
    }
  } catch (...) {
  }
}
