// Nearest-pixel scaling in any pixel format: whole pixels (or bits) are copied.
#include "imagecore/Resample.h"

#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxBitmap_p.h"
#include "imagecore/ResampleBands_p.h"
#include "imagecore/Resample_p.h"

void StretchNearest(TPxBitmap *Source, TPxBitmap *Target, QObject *Sender,
                    const TPxProgressEvent &OnProgress) {
  // Source and Target must be two different bitmaps of one format, both already sized; otherwise
  // Target stays as it is and no progress is reported.
  if (!Source || !Target || Source == Target)
    return;
  const TPxPixelFormatId F = Source->GetPixelFormat();
  if (F == pxNoFormat || Target->GetPixelFormat() != F)
    return;
  const int W = Source->GetWidth(), H = Source->GetHeight();
  const int TW = Target->GetWidth(), TH = Target->GetHeight();
  if (W <= 0 || H <= 0 || TW <= 0 || TH <= 0)
    return;
  std::vector<int> Map(static_cast<size_t>(TW));
  // The source column of each target column, worked out once for all rows: W = 3 and TW = 6 give 0
  // 0 1 1 2 2. The clamp keeps a product rounded up from passing the last column.
  for (int I = 0; I < TW; ++I)
    Map[I] = std::min(static_cast<int>(double(W) / TW * I), W - 1);
  // Index pixels mean nothing without their colours.
  if (F == px8Palette)
    for (int I = 0; I < Source->GetPaletteCount(); ++I)
      Target->SetPaletteColor(I, Source->GetPaletteColor(I));
  const int BPP = PxBytesPerPixel(F);
  const int TargetLen = Target->GetRowLen();
  TPxAccessScope SS(Source, pxaRead), ST(Target, pxaWrite);
  const TBandRows Src(Source), Dst(Target);
  TProgressSteps Steps(Sender, OnProgress, TH,
                       [TH](int I) { return static_cast<int>(I * 100 / (TH + 0.5)); });
  // Fills target rows First to End - 1. Each band has its own Row and LastSource, so bands share
  // just data they read and write separate rows.
  auto Band = [&](int First, int End, TProgressSteps *Progress) {
    std::vector<uint8_t> Row(static_cast<size_t>(TargetLen));
    int LastSource = -1;
    for (int J = First; J < End; ++J) {
      const int SY = std::min(static_cast<int>(double(H) / TH * J), H - 1);
      // When enlarging, neighbouring target rows often come from one source row, and the finished
      // Row is reused. -1 matches no row, so a band's first row is always built.
      if (SY != LastSource) {
        const uint8_t *S = Src.Row(SY);
        // The 1-bit branch writes set bits only, so bits left from the previous source row have to
        // be cleared.
        std::fill(Row.begin(), Row.end(), 0);
        if (F == px1Bit) {
          for (int I = 0; I < TW; ++I)
            if (IsBitSet(S, Map[I]))
              WriteBit(Row.data(), I, true);
        } else {
          for (int I = 0; I < TW; ++I)
            std::memcpy(Row.data() + static_cast<int64_t>(I) * BPP, S + static_cast<int64_t>(Map[I]) * BPP,
                        static_cast<size_t>(BPP));
        }
        LastSource = SY;
      }
      std::memcpy(Dst.Row(J), Row.data(), Row.size());
      if (Progress)
        Progress->Reach(J + 1);
    }
  };
  RunBands(TH, BandThreadCount(Src, Dst, static_cast<int64_t>(TW) * TH), Band, &Steps);
  Steps.Finish();
}
