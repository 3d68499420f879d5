#pragma once
// TColorManager: converts rows of file samples (bits per sample, samples per pixel, colour
// scheme, byte order, planar or interleaved) into platform-bitmap pixels, and makes the
// palettes of palette images. Built for what the Photoshop reader needs: RGB(A), CMYK and Lab
// into BGR(A) at 8 or 16 bits per sample. One thread at a time.

#include <cstdint>
#include <vector>

#include <QList>
#include <QRgb>

#include "platform/Bitmap.h"
#include "platform/base/Exceptions.h"

TW_DECLARE_EXCEPTION(EColorConversionError, Exception)

enum TColorScheme : uint8_t {
  SchemeUndefined,
  SchemeIndexed,
  SchemeGrey,
  SchemeGreyAlpha,
  SchemeRGB,
  SchemeRGBA,
  SchemeBGR,
  SchemeBGRA,
  SchemeCMY,
  SchemeCMYK,
  SchemeLab,
  SchemeYCbCr,
  SchemePhotoYCC
};

// Flags of one side.
constexpr uint8_t FlagAlpha = 1;
constexpr uint8_t FlagGamma = 2;
constexpr uint8_t FlagSwapBytes = 4;  // input: 16-bit samples big-endian
constexpr uint8_t FlagLabPercent = 8; // input: L as 0..255 for 0..100
constexpr uint8_t FlagLabOffset = 16; // input: a and b with 128 added

class TColorManager {
public:
  enum TSide { sideInput, sideOutput };
  TColorManager();

  // Out of range (bits 1..16, samples 1..4) raises EColorConversionError.
  void SetInputSampleBits(int Value);
  void SetOutputSampleBits(int Value);
  void SetInputSampleCount(int Value);
  void SetOutputSampleCount(int Value);
  void SetInputScheme(TColorScheme Value);
  void SetOutputScheme(TColorScheme Value);
  uint8_t InputFlags = 0;
  uint8_t OutputFlags = 0;

  // Converts Count pixels from Sources (one pointer: interleaved; more: one plane per sample)
  // into Target. Mask: from the top bit, rotating, which pixels are converted.
  void ConvertPixelRow(const std::vector<const uint8_t *> &Sources, uint8_t *Target, int Count, uint8_t Mask);
  // Chooses the row converter; raises EColorConversionError when none fits.
  void PickRowConverter();
  // The platform pixel format of a side (pfCustom when none fits).
  TPixelFormat BitmapFormatFor(TSide Side) const;
  // Up to 256 entries from three planes of 8-bit samples (reds, greens, blues).
  QList<QRgb> MakePlanePalette(const uint8_t *Reds, const uint8_t *Greens, const uint8_t *Blues, int Count) const;
  // 2^min(output bits x samples, 8) grey entries, reversed when MinimumIsWhite.
  QList<QRgb> MakeGreyRamp(bool MinimumIsWhite) const;
  void SetGammaPair(double Main, double Display);
  const uint8_t *GammaTable() const { return FGamma; }

private:
  enum TConverter { cvNone, cvRGBToBGR, cvCMYKToBGR, cvLabToBGR };
  void Changed() { FChanged = true; }

  int FInBits = 8, FOutBits = 8, FInSamples = 3, FOutSamples = 3;
  TColorScheme FInScheme = SchemeRGB, FOutScheme = SchemeBGR;
  double FMainGamma = 1.0, FDisplayGamma = 2.2;
  uint8_t FGamma[256] = {};
  bool FChanged = true;
  TConverter FConverter = cvNone;
};
