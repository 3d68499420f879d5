// The colour manager's setters, converter choice, row conversions and palettes.

#include "formats/psd/GraphicColor.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds first, then limits: Lab colours outside sRGB come in below 0 or above 255.
uint8_t Clamp255(long double V) {
  return uint8_t(std::clamp<long double>(std::nearbyint(V), 0, 255));
}

// Linear light to the sRGB curve.
long double ToSRGB(long double C) {
  // A negative base would make pow give NaN, and the Lab matrix can yield negative values.
  if (C <= 0)
    return 0;
  return C <= 0.0031308L ? 12.92L * C : 1.055L * std::pow(C, 1 / 2.4L) - 0.055L;
}

} // namespace

TColorManager::TColorManager() {
  SetGammaPair(1.0, 2.2);
}

void TColorManager::SetInputSampleBits(int Value) {
  // Throws before anything is stored, so a refused value leaves the old setting; an equal value
  // does not call Changed.
  if (Value < 1 || Value > 16)
    throw EColorConversionError(QStringLiteral("Sample bits out of range"));
  if (Value != FInBits)
    FInBits = Value, Changed();
}
void TColorManager::SetOutputSampleBits(int Value) {
  if (Value < 1 || Value > 16)
    throw EColorConversionError(QStringLiteral("Sample bits out of range"));
  if (Value != FOutBits)
    FOutBits = Value, Changed();
}
void TColorManager::SetInputSampleCount(int Value) {
  if (Value < 1 || Value > 4)
    throw EColorConversionError(QStringLiteral("Sample count out of range"));
  if (Value != FInSamples)
    FInSamples = Value, Changed();
}
void TColorManager::SetOutputSampleCount(int Value) {
  if (Value < 1 || Value > 4)
    throw EColorConversionError(QStringLiteral("Sample count out of range"));
  if (Value != FOutSamples)
    FOutSamples = Value, Changed();
}
void TColorManager::SetInputScheme(TColorScheme Value) {
  if (Value != FInScheme)
    FInScheme = Value, Changed();
}
void TColorManager::SetOutputScheme(TColorScheme Value) {
  if (Value != FOutScheme)
    FOutScheme = Value, Changed();
}

void TColorManager::PickRowConverter() {
  // Grey with alpha counts as a palette scheme on the input side alone. A mixed pair throws before
  // FChanged is cleared, so the next ConvertPixelRow tries the choice again.
  const bool InPal = FInScheme == SchemeIndexed || FInScheme == SchemeGrey || FInScheme == SchemeGreyAlpha;
  const bool OutPal = FOutScheme == SchemeIndexed || FOutScheme == SchemeGrey;
  if (InPal != OutPal)
    throw EColorConversionError(QStringLiteral("Palette and colour schemes do not convert"));
  auto AlphaOf = [](TColorScheme S) {
    return S == SchemeGreyAlpha || S == SchemeRGBA || S == SchemeBGRA ? FlagAlpha : 0;
  };
  // Just the alpha bit follows the schemes; the other flags stay as they were set.
  InputFlags = uint8_t((InputFlags & ~FlagAlpha) | AlphaOf(FInScheme));
  OutputFlags = uint8_t((OutputFlags & ~FlagAlpha) | AlphaOf(FOutScheme));
  // Staying at cvNone is no error here; ConvertPixelRow throws for it. 16-bit Lab and outputs
  // other than BGR or BGRA end up so.
  FConverter = cvNone;
  if (FOutScheme == SchemeBGR || FOutScheme == SchemeBGRA) {
    if (FInScheme == SchemeRGB || FInScheme == SchemeRGBA)
      FConverter = cvRGBToBGR;
    else if (FInScheme == SchemeCMYK)
      FConverter = cvCMYKToBGR;
    else if (FInScheme == SchemeLab && FInBits == 8)
      FConverter = cvLabToBGR;
  }
  FChanged = false;
}

void TColorManager::ConvertPixelRow(const std::vector<const uint8_t *> &Sources, uint8_t *Target, int Count,
                                    uint8_t Mask) {
  if (FChanged)
    PickRowConverter();
  if (FConverter == cvNone || Sources.empty() || (FInBits != 8 && FInBits != 16))
    throw EColorConversionError(QStringLiteral("No conversion for these samples"));
  const bool Planar = Sources.size() > 1;
  const bool Wide = FInBits == 16;
  const bool Swap = InputFlags & FlagSwapBytes;
  // The step between interleaved pixels comes from the converter and the alpha flag, not from
  // FInSamples.
  const int Samples = FConverter == cvRGBToBGR ? (InputFlags & FlagAlpha ? 4 : 3) : FConverter == cvCMYKToBGR ? 4 : 3;
  if (Planar && int(Sources.size()) < Samples)
    throw EColorConversionError(QStringLiteral("Too few planes"));
  const int OutStep = OutputFlags & FlagAlpha ? 4 : 3;
  const int Bytes = Wide ? 2 : 1;
  // Sample K of source pixel I.
  auto Sample = [&](int64_t I, int K) -> unsigned {
    // Several sources mean one plane per channel, a single one interleaved samples. Sample 1 of
    // pixel 2 in interleaved 16-bit RGB is at byte (2 * 3 + 1) * 2 = 14.
    const uint8_t *P = Planar ? Sources[size_t(K)] + I * Bytes : Sources[0] + (I * Samples + K) * Bytes;
    if (!Wide)
      return P[0];
    return Swap ? unsigned(P[0] << 8 | P[1]) : unsigned(P[1] << 8 | P[0]);
  };
  // 16-bit samples scaled to 0..255 (not their high byte), on purpose.
  auto To8 = [&](unsigned V) { return Wide ? uint8_t(V * 255 / 65535) : uint8_t(V); };
  // Src counts source pixels apart from I: Target moves on for each pixel, Src just for those
  // whose mask bit is set. Mask 0x88 fills target pixels 0, 4 and 8 from source pixels 0, 1 and 2.
  int64_t Src = 0;
  uint8_t Bit = 0x80;
  for (int I = 0; I < Count; ++I, Target += OutStep, Bit = uint8_t(Bit == 1 ? 0x80 : Bit >> 1)) {
    if (!(Mask & Bit))
      continue;
    switch (FConverter) {
    case cvRGBToBGR:
      Target[0] = To8(Sample(Src, 2));
      Target[1] = To8(Sample(Src, 1));
      Target[2] = To8(Sample(Src, 0));
      // With an output alpha but none in the input, the fourth byte is left as it was.
      if ((InputFlags & FlagAlpha) && (OutputFlags & FlagAlpha))
        Target[3] = To8(Sample(Src, 3));
      break;
    case cvCMYKToBGR: {
      const unsigned K = Sample(Src, 3);
      for (int C = 0; C < 3; ++C) {
        const unsigned X = Sample(Src, 2 - C); // Y, M, C to blue, green, red
        long V;
        if (!Wide) {
          // This is (255 - X) * (255 - K) / 255 multiplied out: X 100 and K 50 give 255 - 100 - 50
          // + 19 = 124.
          V = 255 - long(X) - long(K) + long(X * K / 255);
        } else {
          // The largest product, 65535 * 65535, still fits an unsigned long of 32 bits; a signed
          // one would overflow.
          const unsigned long E = (unsigned long)X * K / 65535;
          V = 255 - long((X + K - E) * 255 / 65535);
        }
        Target[C] = uint8_t(std::clamp<long>(V, 0, 255));
      }
      break;
    }
    case cvLabToBGR: {
      const int Ls = int(Sample(Src, 0)), As = int(Sample(Src, 1)), Bs = int(Sample(Src, 2));
      const long double L = InputFlags & FlagLabPercent ? Ls / 2.55L : Ls;
      // Byte 200 is 72 in the offset form and -56 as a signed byte.
      const long double A = InputFlags & FlagLabOffset ? As - 128 : int8_t(As);
      const long double B = InputFlags & FlagLabOffset ? Bs - 128 : int8_t(Bs);
      long double X, Y, Z;
      // Below about 8 the Lab curve is a straight line, and both branches give Y near 0.00886
      // where they meet.
      if (L < 7.9996L) {
        Y = L / 903.3L;
        X = Y + A / 3893.5L;
        Z = Y - B / 1557.4L;
      } else {
        // X, Y and Z are relative to white: L 100 with A and B 0 gives 1, 1, 1, and since each
        // matrix row adds up to about 1, the result is white.
        const long double F = (L + 16) / 116;
        X = std::pow(F + A / 500, 3);
        Y = F * F * F;
        Z = std::pow(F - B / 200, 3);
      }
      // The matrix gives linear light; the bitmap holds sRGB values.
      Target[0] = Clamp255(ToSRGB(0.099L * X - 0.198L * Y + 1.099L * Z) * 255);
      Target[1] = Clamp255(ToSRGB(-0.952L * X + 1.893L * Y + 0.059L * Z) * 255);
      Target[2] = Clamp255(ToSRGB(2.998L * X - 1.458L * Y - 0.541L * Z) * 255);
      break;
    }
    default: break;
    }
    ++Src;
  }
}

TPixelFormat TColorManager::BitmapFormatFor(TSide Side) const {
  const int Bits = Side == sideInput ? FInBits : FOutBits;
  const int Samples = Side == sideInput ? FInSamples : FOutSamples;
  // One sample above 8 bits still maps to pf8bit. Two samples, or four below 8 bits, give
  // pfCustom.
  if (Samples == 1)
    return Bits == 1 ? pf1bit : Bits <= 4 ? pf4bit : pf8bit;
  if (Samples == 3)
    return Bits <= 5 ? pf15bit : pf24bit;
  if (Samples == 4 && Bits >= 8)
    return pf32bit;
  return pfCustom;
}

QList<QRgb> TColorManager::MakePlanePalette(const uint8_t *Reds, const uint8_t *Greens, const uint8_t *Blues,
                                            int Count) const {
  QList<QRgb> T;
  for (int I = 0; I < std::min(Count, 256); ++I) {
    auto G = [&](uint8_t V) { return OutputFlags & FlagGamma ? FGamma[V] : V; };
    T.append(qRgb(G(Reds[I]), G(Greens[I]), G(Blues[I])));
  }
  return T;
}

QList<QRgb> TColorManager::MakeGreyRamp(bool MinimumIsWhite) const {
  // Four bits and one sample give 16 entries 17 apart, from 0 to 255. More than 8 bits a pixel
  // still gives 256 entries.
  const int N = 1 << std::min(FOutBits * FOutSamples, 8);
  const int Step = 255 / std::max(1, N - 1);
  QList<QRgb> T;
  for (int K = 0; K < N; ++K) {
    int V = (MinimumIsWhite ? N - 1 - K : K) * Step;
    if (OutputFlags & FlagGamma)
      V = FGamma[std::clamp(V, 0, 255)];
    T.append(qRgb(V, V, V));
  }
  return T;
}

void TColorManager::SetGammaPair(double Main, double Display) {
  // Zero or negative values fall back to defaults, which keeps the exponent below from dividing by
  // zero.
  FMainGamma = Main <= 0 ? 1.0 : Main;
  FDisplayGamma = Display <= 0 ? 2.2 : Display;
  const int N = FInBits >= 8 ? 255 : (1 << FOutBits) - 1;
  const int M = FOutBits >= 8 ? 255 : (1 << FOutBits) - 1;
  // With 8 bits on both sides and the pair 1.0 and 2.2, entry 128 is 186. The table reflects the
  // bit counts in force at this call.
  for (int I = 0; I <= N && I < 256; ++I)
    FGamma[I] = uint8_t(std::lround(std::pow(double(I) / N, 1 / (FMainGamma * FDisplayGamma)) * M));
}
