// TPxBitmap::StretchRectTo: a stretched copy of a rectangle with its transparency kept in the
// destination's alpha channel.
#include "imagecore/PxBitmap.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "imagecore/PxBitmap_p.h"
#include "imagecore/Resample.h"

// Copies colours without blending and writes the transparency into Dest's alpha channel, for a
// later draw to apply. With a filter and differing sizes it first resamples into Sized, then
// copies that 1:1 by calling itself.
void TPxBitmap::StretchRectTo(TPxBitmap *Dest, int XDst, int YDst, int DXDst, int DYDst, int XSrc, int YSrc,
                              int DXSrc, int DYSrc, TResampleFilter Filter, int Transparency) {
  if (!Dest || Dest == this)
    return;
  try {
    const TPxPixelFormatId F = GetPixelFormat();
    const int SW = GetWidth(), SH = GetHeight();
    const int DW = Dest->GetWidth(), DH = Dest->GetHeight();
    // Only 1-bit and 24-bit sources have pixels to copy here.
    if (Dest->GetPixelFormat() != pxRGB24 || (F != px1Bit && F != pxRGB24) || SW <= 0 || SH <= 0 || DW <= 0 ||
        DH <= 0 || DXDst <= 0 || DYDst <= 0 || DXSrc <= 0 || DYSrc <= 0)
      return;
    Transparency = std::clamp(Transparency, 0, 255);
    const bool SourceAlpha = HasAlphaChannel();

    if (Filter != rfNone && (DXDst != DXSrc || DYDst != DYSrc)) {
      TPxBitmap Sized;
      // Only a 1-bit source that has no alpha and is not widened takes the block reduction; the
      // others are resampled together with their alpha.
      if (DXSrc < DXDst || F != px1Bit || SourceAlpha) {
        ResampleRect(this, XSrc, YSrc, DXSrc, DYSrc, &Sized, DXDst, DYDst, Filter, SourceAlpha);
      } else {
        Sized.Allocate(DXDst, DYDst, pxRGB24);
        BoxReduce1Bit(this, XSrc, YSrc, XSrc + DXSrc - 1, YSrc + DYSrc - 1, &Sized);
      }
      // rfNone ends the recursion, and Transparency is applied in this inner call alone, so it
      // counts once.
      Sized.StretchRectTo(Dest, XDst, YDst, DXDst, DYDst, 0, 0, DXDst, DYDst, rfNone, Transparency);
      return;
    }

    // A rectangle wholly beside the destination draws nothing (clamping it would draw an edge).
    if (XDst >= DW || YDst >= DH || int64_t(XDst) + DXDst <= 0 || int64_t(YDst) + DYDst <= 0)
      return;
    // Only the destination range is clipped; source positions are still measured from the
    // unclipped XDst and YDst, so cut columns and rows are skipped in the source too.
    const int X0 = std::max(XDst, 0);
    const int X1 = static_cast<int>(std::min<int64_t>(int64_t(XDst) + DXDst - 1, DW - 1));
    const int Y0 = std::max(YDst, 0);
    const int Y1 = static_cast<int>(std::min<int64_t>(int64_t(YDst) + DYDst - 1, DH - 1));
    // 14-bit fixed point: 300 source columns on 200 give 24576, and destination column 3 then
    // reads 3 * 24576 >> 14 = 4.
    const int64_t ZoomX = static_cast<int64_t>(double(DXSrc) / DXDst * 16384);
    const int64_t ZoomY = static_cast<int64_t>(double(DYSrc) / DYDst * 16384);
    // Source column of each destination column X0..X1 and row of each row Y0..Y1, kept inside.
    std::vector<int> XL(static_cast<size_t>(X1 - X0 + 1));
    for (int X = X0; X <= X1; ++X)
      XL[X - X0] =
          static_cast<int>(std::clamp<int64_t>(XSrc + (((X - int64_t(XDst)) * ZoomX) >> 14), 0, SW - 1));
    auto RowOf = [&](int Y) {
      return static_cast<int>(std::clamp<int64_t>(YSrc + (((Y - int64_t(YDst)) * ZoomY) >> 14), 0, SH - 1));
    };

    TPxBitmap *SrcAlpha = SourceAlpha ? GetAlphaChannel() : nullptr;
    const bool AlphaInUse = SrcAlpha && !SrcAlpha->Full();
    TPxBitmap *DestAlpha = Dest->GetAlphaChannel();
    TPxAccessScope Scope(this, pxaRead);
    for (int Y = Y0; Y <= Y1; ++Y) {
      const int SY = RowOf(Y);
      uint8_t *DA = DestAlpha->GetScanline(Y);
      if (AlphaInUse) {
        const uint8_t *SA = SrcAlpha->GetScanline(SY);
        // The smaller value wins: Transparency 200 lowers an alpha of 255 to 200 and leaves 90
        // alone.
        for (int X = X0; X <= X1; ++X)
          DA[X] = static_cast<uint8_t>(std::min<int>(Transparency, SA[XL[X - X0]]));
      } else {
        // The end of std::fill is exclusive, hence X1 + 1.
        std::fill(DA + X0, DA + X1 + 1, static_cast<uint8_t>(Transparency));
      }
      const uint8_t *S = GetScanline(SY);
      uint8_t *D = Dest->GetScanline(Y);
      for (int X = X0; X <= X1; ++X) {
        uint8_t *Q = D + 3 * X;
        // A set bit becomes white and a clear one black, whatever the source's palette.
        if (F == px1Bit)
          std::memset(Q, IsBitSet(S, XL[X - X0]) ? 255 : 0, 3);
        else
          std::memcpy(Q, S + 3 * static_cast<int64_t>(XL[X - X0]), 3);
      }
    }
    // Renderers skip a channel that reports Full, so without this the values just written would be
    // ignored.
    DestAlpha->SetFull(false);
  } catch (const std::exception &) {
  }
}
