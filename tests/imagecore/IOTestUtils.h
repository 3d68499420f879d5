#pragma once
// Fixtures of the I/O engine tests: a stub image view, fake codecs that record their calls, and
// a test format record in the registry.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QObject>

#include "imagecore/FormatRegistry.h"
#include "imagecore/IOAttachedView.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "platform/Bitmap.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Stream.h"

class TStubView : public QObject, public TIOAttachedView {
public:
  std::unique_ptr<TBitmap> Tb;
  std::unique_ptr<TPxBitmap> Px;
  int Dx = 0, Dy = 0;
  TColor Bg = 0x112233;
  bool Multi = false;
  int Updates = 0, Changes = 0;
  std::map<int, TChangeCallback> Callbacks;
  int NextHandle = 0;

  QObject *ViewObject() override { return this; }
  TBitmap *ViewTBitmap() override { return Tb.get(); }
  TPxBitmap *ViewPxBitmap() override { return Px.get(); }
  int DpiX() override { return Dx; }
  int DpiY() override { return Dy; }
  void SetDpiX(int V) override { Dx = V; }
  void SetDpiY(int V) override { Dy = V; }
  void SetDpi(int X, int Y) override { Dx = X, Dy = Y; }
  TColor Background() override { return Bg; }
  void SetBackground(TColor V) override { Bg = V; }
  void Update() override { ++Updates; }
  void ImageChange() override { ++Changes; }
  bool IsMultiView() override { return Multi; }
  int RegisterChangeCallback(TChangeCallback C) override {
    Callbacks[NextHandle] = std::move(C);
    return NextHandle++;
  }
  void RemoveChangeCallback(int H) override { Callbacks.erase(H); }
  void Changed(bool Detaching = false) {
    auto Copy = Callbacks;
    for (auto &[H, C] : Copy)
      C(Detaching);
  }
};

// Replaces the built-in codecs for one test and puts the real ones back afterwards.
class TCodecScope {
public:
  TCodecScope() {
    for (int T = 1; T <= ioRAW; ++T)
      FSaved[T] = BuiltinCodec(T);
  }
  ~TCodecScope() {
    for (int T = 1; T <= ioRAW; ++T)
      SetBuiltinCodec(T, FSaved[T]);
  }
  TCodecScope(const TCodecScope &) = delete;
  TCodecScope &operator=(const TCodecScope &) = delete;

private:
  TIOBuiltinCodec FSaved[ioRAW + 1];
};

// What the fake codecs saw.
struct TCodecLog {
  std::vector<int> Reads;  // file types
  std::vector<int> Writes; // file types
  std::vector<bool> ParamsOnly;
  std::vector<TPxPixelFormatId> WriteFormats;
  std::vector<int> IcoCounts;
  std::vector<bool> Masks;
};

// A reader that makes a W x H pxRGB24 image (and a mask whose pixel (0, 0) is 7), reads the
// rest of the stream, and a writer that writes Payload.
inline TIOBuiltinCodec FakeCodec(int Type, TCodecLog &Log, const QByteArray &Payload = "image-bytes") {
  TIOBuiltinCodec C;
  C.Read = [Type, &Log](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &, TIOReadRequest &R) {
    Log.Reads.push_back(Type);
    Log.ParamsOnly.push_back(R.ParamsOnly);
    P.WIDTH = 4;
    P.HEIGHT = 3;
    P.DPIX = 0;
    P.DPIY = 1;
    if (!R.ParamsOnly) {
      B->Allocate(4, 3, pxRGB24);
      B->Fill(0x102030);
      R.Mask = std::make_unique<TPxMask>();
      R.Mask->Allocate(4, 3, 8);
      R.Mask->Fill(255);
      R.Mask->SetPixel(0, 0, 7);
      char Buf[256];
      while (S->Read(Buf, sizeof Buf) > 0) {
      }
    }
    return 5;
  };
  C.Write = [Type, &Log, Payload](TStream *S, TPxBitmap *B, TIOParamsVals &, TIOProgressState &,
                                  const TIOWriteRequest &R) {
    Log.Writes.push_back(Type);
    Log.WriteFormats.push_back(B->GetPixelFormat());
    Log.IcoCounts.push_back(R.IcoSizeCount);
    Log.Masks.push_back(R.AlphaMask != nullptr);
    S->WriteBuffer(Payload.constData(), Payload.size());
  };
  return C;
}

inline void InstallFakeCodecs(TCodecLog &Log) {
  for (int T = 1; T <= ioRAW; ++T)
    SetBuiltinCodec(T, FakeCodec(T, Log));
}
