// The GIF animation painter on a fake clock: the frame waits, passes and loop points, the
// composition by disposal methods, restarts, and halting while it waits.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <QImage>

#include "GifFixture.h"
#include "formats/gif/GIFImage.h"
#include "formats/gif/GIFPainter.h"
#include "platform/Canvas.h"
#include "platform/base/Thread.h"

using namespace giffix;

namespace {

// Time moves only by the waits (each times out at once) and by Advance; Endless waits until the
// wake-up event.
class TFakeClock : public TGIFClock {
public:
  int64_t NowMs() override {
    std::lock_guard<std::mutex> G(FLock);
    return FNow;
  }
  bool WaitFor(TGIFWakeEvent &Event, int64_t Ms) override {
    {
      std::lock_guard<std::mutex> G(FLock);
      FWaits.push_back(Ms);
    }
    if (Ms < 0 || Endless)
      return Event.Wait(-1);
    Advance(Ms);
    return Event.Wait(0);
  }
  void Advance(int64_t Ms) {
    std::lock_guard<std::mutex> G(FLock);
    FNow += Ms;
  }
  std::vector<int64_t> Waits() {
    std::lock_guard<std::mutex> G(FLock);
    return FWaits;
  }
  std::atomic<bool> Endless{false};

private:
  std::mutex FLock;
  int64_t FNow = 1000;
  std::vector<int64_t> FWaits;
};

// Colours of the global table: red, green, blue, black.
const TTable Table = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
constexpr QRgb Panel = 0xFF808080;

struct TFrame {
  int Left = 0, W = 1;
  Bytes Pixels{0};
  int Disposal = -1; // -1: no control extension
  int Delay = 0;
  int Transparent = -1;
  int Loop = -1;      // >= 0: a looping extension before the frame
  bool Empty = false; // extensions alone
};

// A GIF of frames one row high on a screen Width x 1.
QByteArray Build(int Width, const std::vector<TFrame> &Frames) {
  QByteArray F("GIF89a", 6);
  F.append(char(Width)).append('\0').append('\1').append('\0').append(char(0x81)).append('\0').append('\0');
  for (const TRgb &C : Table)
    F.append(char(C.R)).append(char(C.G)).append(char(C.B));
  for (const TFrame &Fr : Frames) {
    if (Fr.Loop >= 0)
      F.append(QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16))
          .append(char(Fr.Loop))
          .append('\0')
          .append('\0');
    if (Fr.Disposal >= 0 || Fr.Transparent >= 0)
      F.append("\x21\xF9\x04")
          .append(char((std::max(Fr.Disposal, 0) << 2) | (Fr.Transparent >= 0 ? 1 : 0)))
          .append(char(Fr.Delay & 0xFF))
          .append(char(Fr.Delay >> 8))
          .append(char(std::max(Fr.Transparent, 0)))
          .append('\0');
    if (Fr.Empty) {
      F.append(QByteArray("\x21\xFE\x01x\x00\x00", 6));
      continue;
    }
    F.append('\x2C').append(char(Fr.Left)).append('\0').append('\0').append('\0');
    F.append(char(Fr.W)).append('\0').append('\1').append('\0').append('\0');
    F.append(ToQ(ReferenceLzw(Fr.Pixels, 2)));
  }
  return F.append(';');
}

// Options of one pass without looping.
constexpr TGIFDrawOptions OnePass = PaintAsync | PaintTransparent | PaintAnimate | PaintDirect;
constexpr TGIFDrawOptions Looping = OnePass | PaintLoop;

// An image playing on a Width x 1 target painted in the panel colour. The target outlives the
// image (members go in reverse order).
struct TPlay {
  QImage Target;
  TCanvas Canvas{&Target};
  std::shared_ptr<TFakeClock> Clock = std::make_shared<TFakeClock>();
  std::vector<int> Frames;    // the frame shown, per after-frame event
  std::vector<QString> Shots; // the target then, one letter per pixel
  std::function<void(TGIFPainter *)> Hook;
  int Starts = 0, Ends = 0;
  TGIFImage Image;

  TPlay(const QByteArray &File, TGIFDrawOptions Options, int Width = 4)
      : Target(Width, 1, QImage::Format_RGB32) {
    Target.fill(Panel);
    TMemoryStream S;
    S.WriteBuffer(File.constData(), File.size());
    S.SetPosition(0);
    Image.LoadFromStream(&S);
    Image.Clock = Clock;
    Image.SetDrawOptions(Options);
    Image.OnStartPaint = [this](TGIFPainter *) { ++Starts; };
    Image.OnEndPaint = [this](TGIFPainter *) { ++Ends; };
    Image.OnAfterPaint = [this](TGIFPainter *P) {
      Frames.push_back(P->ActiveFrame());
      Canvas.EndPaint();
      QString Row;
      for (int X = 0; X < Target.width(); ++X) {
        const QRgb C = Target.pixel(X, 0);
        Row += C == Panel             ? 'P'
               : C == qRgb(255, 0, 0) ? 'R'
               : C == qRgb(0, 255, 0) ? 'G'
               : C == qRgb(0, 0, 255) ? 'B'
                                      : '?';
      }
      Shots.push_back(Row);
      if (Hook)
        Hook(P);
    };
  }
  void Draw() { Image.Draw(&Canvas, TRect(0, 0, Target.width(), 1)); }
  // Plays until the painter ends.
  bool Play() {
    Draw();
    return PumpUntil([this] { return Image.PainterCount() == 0; });
  }
};

} // namespace

TEST(GifPainter, WaitsBeforeEachFrame) {
  // Delays: none, 0, 1, 2, 500 (hundredths, 12 ms each), then a last frame.
  std::vector<TFrame> F(6);
  for (int I = 1; I < 6; ++I)
    F[size_t(I)].Disposal = 1;
  F[2].Delay = 1, F[3].Delay = 2, F[4].Delay = 500;
  const QByteArray File = Build(4, F);
  TPlay A(File, OnePass);
  // Frame 3 overruns by 40 ms: half of it comes off the next wait.
  A.Hook = [&](TGIFPainter *P) {
    if (P->ActiveFrame() == 3)
      A.Clock->Advance(40);
  };
  ASSERT_TRUE(A.Play());
  EXPECT_EQ(A.Frames, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(A.Clock->Waits(), (std::vector<int64_t>{120, 120, 36, 16, 6000}));
  EXPECT_EQ(A.Starts, 1);
  EXPECT_EQ(A.Ends, 1);

  TPlay Half(File, OnePass);
  Half.Image.AnimationSpeed = 50;
  ASSERT_TRUE(Half.Play());
  EXPECT_EQ(Half.Clock->Waits(), (std::vector<int64_t>{240, 240, 72, 72, 12000}));

  // Speed 0 waits without end; freeing the image still returns at once.
  auto Stopped = std::make_unique<TPlay>(File, OnePass);
  Stopped->Image.AnimationSpeed = 0;
  Stopped->Draw();
  ASSERT_TRUE(PumpUntil([&] { return !Stopped->Clock->Waits().empty(); }));
  EXPECT_EQ(Stopped->Clock->Waits(), (std::vector<int64_t>{-1}));
  Stopped.reset();
}

TEST(GifPainter, PassesAndLoopPoints) {
  auto Frames = [](int Count) {
    std::vector<TFrame> F(static_cast<size_t>(Count));
    for (int I = 0; I < Count; ++I)
      F[size_t(I)].Left = I;
    return F;
  };
  std::vector<TFrame> Three = Frames(3);
  Three[0].Loop = 3;
  std::vector<TFrame> LoopAt2 = Frames(4);
  LoopAt2[2].Loop = 2;
  std::vector<TFrame> EmptyThird = Frames(4);
  EmptyThird[0].Loop = 2;
  EmptyThird[2].Empty = true;
  struct {
    const char *Name;
    QByteArray File;
    TGIFDrawOptions Options;
    std::vector<int> Want;
  } Cases[] = {
      {"loop count 3", Build(4, Three), Looping, {0, 1, 2, 0, 1, 2, 0, 1, 2}},
      {"no loop extension", Build(4, Frames(3)), Looping, {0, 1, 2}},
      {"without PaintLoop", Build(4, Three), OnePass, {0, 1, 2}},
      {"loop point at frame 2", Build(4, LoopAt2), Looping, {0, 1, 2, 3, 2, 3}},
      {"an empty frame ends the pass", Build(4, EmptyThird), Looping, {0, 1, 0, 1}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TPlay P(C.File, C.Options);
    ASSERT_TRUE(P.Play());
    EXPECT_EQ(P.Frames, C.Want);
  }
  // Looping forever (the preview's options) whatever the count: halted after ten frames.
  std::vector<TFrame> Once = Frames(3);
  Once[0].Loop = 1;
  TPlay Forever(Build(4, Once), GIFPreviewDrawOptions);
  Forever.Hook = [&](TGIFPainter *P) {
    if (Forever.Frames.size() == 10)
      P->Halt();
  };
  ASSERT_TRUE(Forever.Play());
  EXPECT_EQ(Forever.Frames, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0}));
  // A pass that paints nothing ends the animation instead of repeating at once.
  std::vector<TFrame> EmptyFirst = Frames(2);
  EmptyFirst[0].Empty = true;
  TPlay Nothing(Build(4, EmptyFirst), GIFPreviewDrawOptions);
  ASSERT_TRUE(Nothing.Play());
  EXPECT_TRUE(Nothing.Frames.empty());
}

TEST(GifPainter, ComposesByDisposal) {
  auto Frame = [](int Left, int Colour, int Disposal) {
    TFrame F;
    F.Left = Left, F.Pixels = {uint8_t(Colour)}, F.Disposal = Disposal;
    return F;
  };
  TFrame Full = Frame(0, 0, 1);
  Full.W = 4, Full.Pixels = {0, 0, 0, 0};
  TFrame Holed = Frame(0, 1, 1);
  Holed.W = 4, Holed.Pixels = {1, 3, 1, 1}, Holed.Transparent = 3;
  struct {
    const char *Name;
    std::vector<TFrame> Frames;
    std::vector<QString> Want; // the target after each frame
  } Cases[] = {
      {"keep", {Frame(0, 0, 1), Frame(1, 1, 1)}, {"RPPP", "RGPP"}},
      {"restore to background", {Frame(0, 0, 2), Frame(1, 1, 1)}, {"RPPP", "PGPP"}},
      {"restore to previous after keep",
       {Frame(0, 0, 1), Frame(1, 1, 3), Frame(2, 2, 1)},
       {"RPPP", "RGPP", "RPBP"}},
      {"restore to previous after restore to background",
       {Frame(0, 0, 2), Frame(1, 1, 3), Frame(2, 2, 1)},
       {"RPPP", "PGPP", "PPBP"}},
      {"restore to previous twice",
       {Frame(0, 0, 1), Frame(1, 1, 3), Frame(2, 2, 3), Frame(3, 0, 1)},
       {"RPPP", "RGPP", "RPBP", "RPPR"}},
      {"a transparent pixel shows the frame below", {Full, Holed}, {"RRRR", "GRGG"}},
      {"a reserved disposal paints as none",
       {Frame(0, 0, 5), Frame(1, 1, 3), Frame(2, 2, 1)},
       {"RPPP", "RGPP", "RPBP"}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TPlay P(Build(4, C.Frames), OnePass | PaintClearOnLoop);
    ASSERT_TRUE(P.Play());
    EXPECT_EQ(P.Shots, C.Want);
  }
}

TEST(GifPainter, RepaintsKeepTheRunAndNewRectanglesRestartIt) {
  std::vector<TFrame> F(3);
  for (int I = 0; I < 3; ++I)
    F[size_t(I)].Left = I, F[size_t(I)].Pixels = {uint8_t(I)};
  TPlay P(Build(4, F), GIFPreviewDrawOptions);
  P.Draw();
  ASSERT_TRUE(PumpUntil([&] { return P.Frames.size() >= 4; }));
  TGIFPainter *Running = P.Image.DrawPainter();
  P.Draw();
  EXPECT_EQ(P.Image.DrawPainter(), Running);
  EXPECT_EQ(P.Image.PainterCount(), 1);
  EXPECT_EQ(P.Starts, 1);
  // A new rectangle: the old painter halts and a new one starts from frame 0.
  P.Image.Draw(&P.Canvas, TRect(0, 0, 2, 1));
  const size_t Before = P.Frames.size();
  ASSERT_TRUE(PumpUntil([&] { return P.Frames.size() > Before; }));
  EXPECT_EQ(P.Starts, 2);
  EXPECT_EQ(P.Frames[Before], 0);
  EXPECT_EQ(P.Image.PainterCount(), 1);
  P.Image.Clear();
  EXPECT_EQ(P.Image.PainterCount(), 0);
}

TEST(GifPainter, HaltsWhileWaitingAndOnErrors) {
  std::vector<TFrame> F(3);
  F[1].Left = 1, F[2].Left = 2;
  const QByteArray File = Build(4, F);
  // Waits that never time out: freeing the image returns (the wake-up event ends the wait).
  auto Waiting = std::make_unique<TPlay>(File, GIFPreviewDrawOptions);
  Waiting->Clock->Endless = true;
  Waiting->Draw();
  ASSERT_TRUE(PumpUntil([&] { return !Waiting->Clock->Waits().empty(); }));
  Waiting.reset();

  // An error in a handler stops the painter; nothing escapes its thread.
  TPlay Failing(File, GIFPreviewDrawOptions);
  Failing.Image.OnPaint = [](TGIFPainter *) { throw std::runtime_error("handler failed"); };
  ASSERT_TRUE(Failing.Play());
  EXPECT_TRUE(Failing.Frames.empty());
  EXPECT_EQ(Failing.Ends, 0);
}
