// TPxBitmap: the zoomed renderer into 24-bit bitmaps (the image views' back buffers).
#include "imagecore/PxBitmap.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <QRect>

#include "imagecore/RenderRows_p.h"
#include "imagecore/ResampleBands_p.h"
#include "imagecore/Resample.h"
#include "imagecore/Resample_p.h"
#include "platform/Bitmap.h"

namespace {

constexpr int NoBound = 2147483646;

using TRowRenderer = void (*)(const TPxRenderRows &);

// Formats without a renderer give null, and the caller then draws nothing. Alpha picks the variant
// that blends with the destination instead of overwriting it.
TRowRenderer RendererOf(TPxPixelFormatId Format, bool Alpha) {
  switch (Format) {
  case px1Bit: return Alpha ? RenderRows1BitAlpha : RenderRows1Bit;
  case px8Palette: return Alpha ? RenderRowsPalette8Alpha : RenderRowsPalette8;
  case px8Gray: return Alpha ? RenderRowsGray8Alpha : RenderRowsGray8;
  case px16Gray: return Alpha ? RenderRowsGray16Alpha : RenderRowsGray16;
  case pxRGB24: return Alpha ? RenderRowsRGB24Alpha : RenderRowsRGB24;
  case px32f: return Alpha ? RenderRowsFloatAlpha : RenderRowsFloat;
  case pxCMYK: return Alpha ? RenderRowsCMYKAlpha : RenderRowsCMYK;
  case pxRGB48: return Alpha ? RenderRowsRGB48Alpha : RenderRowsRGB48;
  default: return nullptr;
  }
}

// A caller's lookup serves when it covers First..Last (indices from the rectangle's origin) with
// entries inside the source; Last is first lowered past entries at or beyond Size.
bool UsableLookup(const TPxLookup &L, int First, int &Last, int Size) {
  // The size check comes first because the loops below read L[Last].
  if (L.empty() || First < 0 || Last >= static_cast<int>(L.size()))
    return false;
  // With Size 100 and entries 98, 99, 100, 101 for First 0 and Last 3, Last drops to 1 and the
  // caller draws two rows or columns. If no entry fits, Last ends at First - 1, which the caller
  // sees as an empty range.
  while (Last >= First && L[Last] >= Size)
    --Last;
  for (int I = First; I <= Last; ++I)
    if (L[I] < 0 || L[I] >= Size)
      return false;
  return true;
}

// Entries Trunc(I * Zoom + Origin) for I = 0 .. Count - 1, kept inside the source.
void BuildLookup(TPxLookup &L, int Count, double Zoom, int Origin, int Size) {
  // Zoom 2 with Origin 10 gives 10, 12, 14 and so on. The clamp makes entries past the source
  // repeat its edge pixel instead of reading outside it.
  L.resize(static_cast<size_t>(Count));
  for (int I = 0; I < Count; ++I)
    L[I] = std::clamp(static_cast<int32_t>(std::trunc(I * Zoom + Origin)), 0, Size - 1);
}

// The first row at or after Y that is drawn rather than copied from the row above (RowRepeat
// copies rows of a repeated source row), so that bands starting there draw what one pass draws.
int RunStart(const TPxRenderRows &R, int Y) {
  // Without a row lookup the rows are copied 1:1, so there are no runs to respect.
  if (!R.RowRepeat || !R.YLookup)
    return Y;
  // With source rows 5, 5, 5, 6 for destination rows 0 to 3, a start at row 1 moves on to row 3.
  // Y0 itself stays, as it has no drawn row above it, and a Y of Y1 + 1 comes back unchanged.
  while (Y > R.Y0 && Y <= R.Y1 && R.YLookup[Y - R.YDst] == R.YLookup[Y - 1 - R.YDst])
    ++Y;
  return Y;
}

} // namespace

// Clips the target rectangle to Dest, moving the source rectangle along with it, then either
// resamples into a temporary bitmap and calls itself on that, or maps pixels through lookup tables
// and runs the format's row renderer in bands. RowTable, XLookup and YLookup belong to the caller
// and can be kept between calls by passing FreeOutput false. A std::exception ends the drawing
// without reaching the caller.
void TPxBitmap::RenderToTPxBitmap(TPxBitmap *Dest, TPxRowTable &RowTable, TPxLookup &XLookup,
                                  TPxLookup &YLookup, const QRect *UpdateRect, int XDst, int YDst, int DXDst,
                                  int DYDst, int XSrc, int YSrc, int DXSrc, int DYSrc, bool EnableAlpha,
                                  bool RowRepeat, int Transparency, TResampleFilter Filter, bool FreeOutput,
                                  int Operation) {
  if (!Dest || Dest == this)
    return;
  try {
    TPxAccessScope Scope(this, pxaRead);
    // Rows are written through addresses, three bytes a pixel: nothing else is a valid target.
    if (Dest->GetPixelFormat() != pxRGB24 || Dest->Location() == pxTempFile)
      return;
    const int DW = Dest->GetWidth(), DH = Dest->GetHeight();
    const int SW = GetWidth(), SH = GetHeight();
    const TPxPixelFormatId F = GetPixelFormat();
    if (DXDst <= 0 || DYDst <= 0 || DXSrc <= 0 || DYSrc <= 0 || YDst > DH - 1 || XDst > DW - 1 || SW <= 0 ||
        SH <= 0 || F == pxNoFormat)
      return;
    Transparency = std::clamp(Transparency, 0, 255);
    // Taken before clipping, so that a partly hidden rectangle keeps the scale of the whole one.
    const double ZY = double(DYSrc) / DYDst, ZX = double(DXSrc) / DXDst;
    // With YDst -10 and ZY 2, the first 10 target rows are cut and 20 source rows skipped, which
    // keeps the visible part in place.
    if (YDst < 0) {
      const int T = static_cast<int>(std::trunc(-double(YDst) * ZY));
      DYDst += YDst;
      DYSrc -= T;
      YSrc += T;
      YDst = 0;
    }
    if (XDst < 0) {
      const int T = static_cast<int>(std::trunc(-double(XDst) * ZX));
      DXDst += XDst;
      DXSrc -= T;
      XSrc += T;
      XDst = 0;
    }
    // The sum is formed in 64 bits because a strongly zoomed rectangle can exceed the int range.
    if (int64_t(YDst) + DYDst > DH) {
      DYSrc -= static_cast<int>(std::trunc((double(YDst) + DYDst - DH) * ZY));
      DYDst = DH - YDst;
    }
    if (int64_t(XDst) + DXDst > DW) {
      DXSrc -= static_cast<int>(std::trunc((double(XDst) + DXDst - DW) * ZX));
      DXDst = DW - XDst;
    }
    XDst = std::clamp(XDst, 0, DW - 1);
    YDst = std::clamp(YDst, 0, DH - 1);
    DXDst = std::clamp(DXDst, 0, DW);
    DYDst = std::clamp(DYDst, 0, DH);
    XSrc = std::clamp(XSrc, 0, SW - 1);
    YSrc = std::clamp(YSrc, 0, SH - 1);
    DXSrc = std::clamp(DXSrc, 0, SW);
    DYSrc = std::clamp(DYSrc, 0, SH);
    // A rectangle wholly above or left of Dest has a negative extent after the shifts, clamped to
    // 0, and ends here.
    if (DXDst == 0 || DYDst == 0 || DXSrc == 0 || DYSrc == 0)
      return;

    // The sizes compared are the clipped ones. A filter has nothing to do at equal sizes, and
    // other pixel formats go on to the nearest-pixel path below.
    if (Filter != rfNone && (DXDst != DXSrc || DYDst != DYSrc) && (F == px1Bit || F == pxRGB24)) {
      // Resample the rectangle to the target size, then draw that 1:1.
      const bool WithAlpha = EnableAlpha && HasAlphaChannel();
      TPxBitmap Sized;
      // Strong reductions of an opaque colour image first average whole blocks, leaving the
      // filter a reduction of at least 8 on each axis: far less work for the same picture.
      const int KX = DXSrc / DXDst / 8, KY = DYSrc / DYDst / 8;
      // With 8000 source columns on 400, 8000 / 400 / 8 gives KX 2; averaging pairs leaves 4000
      // columns and the filter a reduction by 10.
      if (F == pxRGB24 && !WithAlpha && Filter >= rfTriangle && Filter <= rfLinear && Filter != rfNearest &&
          (KX >= 2 || KY >= 2)) {
        TPxBitmap Reduced;
        Reduced.SetFileThreshold(FFileThreshold);
        // A factor of 0 means too little reduction on that axis; raised to 1, it leaves the axis
        // as it is.
        BoxReduceRGB24Part(TSourcePart{this, XSrc, YSrc, DXSrc, DYSrc}, std::max(KX, 1), std::max(KY, 1),
                           &Reduced);
        ResampleRect(&Reduced, 0, 0, Reduced.GetWidth(), Reduced.GetHeight(), &Sized, DXDst, DYDst, Filter,
                     false);
        // The renderer reads offsets and contrast from its source, which is now Sized; without
        // this copy the filtered picture would lose them.
        Sized.SetChannelOffsets(FRedOffset, FGreenOffset, FBlueOffset, FDisplayContrast,
                                FChannelOffsetEnabled);
      } else if (DXSrc < DXDst || F == pxRGB24 || WithAlpha || IsProjectionFilter(Filter)) {
        ResampleRect(this, XSrc, YSrc, DXSrc, DYSrc, &Sized, DXDst, DYDst, Filter, WithAlpha);
        Sized.SetChannelOffsets(FRedOffset, FGreenOffset, FBlueOffset, FDisplayContrast,
                                FChannelOffsetEnabled);
      } else {
        // Reducing 1-bit pixels without alpha needs a 24-bit result for the shades between black
        // and white. The corner arguments are the last column and row, hence the - 1.
        Sized.Allocate(DXDst, DYDst, pxRGB24);
        BoxReduce1Bit(this, XSrc, YSrc, XSrc + DXSrc - 1, YSrc + DYSrc - 1, &Sized);
      }
      // The caller's lookups index this bitmap, not Sized, so the inner call gets tables of its
      // own. Passing rfNone keeps it from entering this branch again.
      TPxRowTable Rows;
      TPxLookup XL, YL;
      Sized.RenderToTPxBitmap(Dest, Rows, XL, YL, UpdateRect, XDst, YDst, DXDst, DYDst, 0, 0,
                              Sized.GetWidth(), Sized.GetHeight(), EnableAlpha, RowRepeat, Transparency,
                              rfNone, true, Operation);
      return;
    }

    // A table with at least DH entries is used as it stands, so a caller that keeps one must empty
    // it when Dest's pixel memory changes.
    const bool OwnRows = RowTable.size() < static_cast<size_t>(DH);
    if (OwnRows) {
      RowTable.resize(static_cast<size_t>(DH));
      for (int Y = 0; Y < DH; ++Y)
        RowTable[Y] = Dest->GetScanline(Y);
    }
    std::vector<uint8_t> AlphaRow;
    // One entry for each source column, because the renderers index alpha by source column, just
    // as they do for a real alpha row.
    if (Transparency < 255)
      AlphaRow.assign(static_cast<size_t>(SW), static_cast<uint8_t>(Transparency));

    TPxRenderRows R;
    R.Source = this;
    R.Rows = RowTable.data();
    R.Operation = Operation;
    R.RowRepeat = RowRepeat;
    // 300 source rows on 200 give 24576. Only the exact value 16384 on both axes opens the direct
    // copy path.
    R.ZoomY = static_cast<int>(double(DYSrc) / DYDst * 16384);
    R.ZoomX = static_cast<int>(double(DXSrc) / DXDst * 16384);
    // Without an update rectangle the bounds lie far outside any bitmap and the target rectangle
    // alone decides. QRect's right and bottom are already inclusive, as X1 and Y1 are.
    const int64_t Left = UpdateRect ? UpdateRect->left() : -NoBound;
    const int64_t Top = UpdateRect ? UpdateRect->top() : -NoBound;
    const int64_t Right = UpdateRect ? UpdateRect->right() : NoBound;
    const int64_t Bottom = UpdateRect ? UpdateRect->bottom() : NoBound;
    R.X0 = static_cast<int>(std::clamp<int64_t>(std::max<int64_t>(Left, XDst), 0, DW - 1));
    R.X1 = static_cast<int>(
        std::clamp<int64_t>(std::min<int64_t>({Right, XDst + DXDst - 1, DW - 1}), 0, DW - 1));
    R.Y0 = static_cast<int>(std::clamp<int64_t>(std::max<int64_t>(Top, YDst), 0, DH - 1));
    R.Y1 = static_cast<int>(
        std::clamp<int64_t>(std::min<int64_t>({Bottom, YDst + DYDst - 1, DH - 1}), 0, DH - 1));
    R.XDst = XDst;
    R.YDst = YDst;
    R.XSrc = XSrc;
    R.YSrc = YSrc;

    bool OwnX = false, OwnY = false;
    // A usable table may shorten the drawn range; an unusable one is emptied here and rebuilt
    // below if lookups are needed.
    if (!YLookup.empty()) {
      int Last = R.Y1 - YDst;
      if (UsableLookup(YLookup, R.Y0 - YDst, Last, SH))
        R.Y1 = Last + YDst;
      else
        YLookup.clear();
    }
    if (!XLookup.empty()) {
      int Last = R.X1 - XDst;
      if (UsableLookup(XLookup, R.X0 - XDst, Last, SW))
        R.X1 = Last + XDst;
      else
        XLookup.clear();
    }
    TPxBitmap *Alpha = HasAlphaChannel() ? GetAlphaChannel() : nullptr;
    // A channel that reports Full is left out, so that with Transparency 255 the opaque renderer
    // can serve.
    R.UseAlpha = EnableAlpha && Alpha && !Alpha->Full();
    R.AlphaRow = AlphaRow.empty() ? nullptr : AlphaRow.data();
    R.Transparency = Transparency;
    // This must stay in step with the 1:1 branch of RGB24 in RenderRows.cpp, the one path that
    // reads no lookups. If the two conditions drift apart, Walk would read through null tables.
    const bool NeedLookups =
        !(F == pxRGB24 && R.ZoomX == 16384 && R.ZoomY == 16384 && Transparency == 255 && !R.UseAlpha &&
          !FChannelOffsetEnabled && FDisplayContrast == 0 && Operation == 0);
    // Caught separately so that the release of the tables below still runs after a failure.
    try {
      if (NeedLookups && XLookup.empty()) {
        // ZX and XSrc, not the clipped extents, give the scale, so entries are the same as for the
        // unclipped rectangle.
        BuildLookup(XLookup, DXDst, ZX, XSrc, SW);
        OwnX = true;
      }
      if (NeedLookups && YLookup.empty()) {
        BuildLookup(YLookup, DYDst, ZY, YSrc, SH);
        OwnY = true;
      }
      R.XLookup = XLookup.empty() ? nullptr : XLookup.data();
      R.YLookup = YLookup.empty() ? nullptr : YLookup.data();
      const TRowRenderer Renderer = RendererOf(F, Transparency < 255 || R.UseAlpha);
      if (Renderer && R.X0 <= R.X1 && R.Y0 <= R.Y1 && (R.XLookup || !NeedLookups)) {
        // Bands read the source on other threads only when its rows are plain memory.
        const bool Shared = Location() == pxInMemory && (!R.UseAlpha || Alpha->Location() == pxInMemory);
        const int64_t Work = int64_t(R.X1 - R.X0 + 1) * (R.Y1 - R.Y0 + 1);
        // First and End are offsets from Y0, with End exclusive. Each band works on its own copy
        // of R, as only Y0 and Y1 differ.
        RunBands(R.Y1 - R.Y0 + 1, Shared ? BandThreadCount(Work) : 1,
                 [&](int First, int End, TProgressSteps *) {
                   TPxRenderRows Band = R;
                   Band.Y0 = RunStart(R, R.Y0 + First);
                   // Both borders go through RunStart, so neighbouring bands meet without a gap or
                   // overlap. If rows 4 to 5 share a source row and the split falls at 5, the
                   // first band ends at 5 and the next starts at 6.
                   Band.Y1 = RunStart(R, R.Y0 + End) - 1;
                   if (Band.Y0 <= Band.Y1)
                     Renderer(Band);
                 });
      }
    } catch (const std::exception &) {
      // A partly drawn buffer is all a paint can be left with.
    }
    // Frees just the tables filled by this call; usable ones passed in stay with the caller.
    // Swapping with a temporary gives back the memory, which clear would keep.
    if (FreeOutput) {
      if (OwnX)
        TPxLookup().swap(XLookup);
      if (OwnY)
        TPxLookup().swap(YLookup);
      if (OwnRows)
        TPxRowTable().swap(RowTable);
    }
  } catch (const std::exception &) {
  }
}

// Wraps Bitmap as a TPxBitmap and passes everything on, so the same target rule holds: a wrapper
// that is not pxRGB24 draws nothing.
void TPxBitmap::RenderToTBitmap(TBitmap *Bitmap, TPxRowTable &RowTable, TPxLookup &XLookup,
                                TPxLookup &YLookup, const QRect *UpdateRect, int XDst, int YDst, int DXDst,
                                int DYDst, int XSrc, int YSrc, int DXSrc, int DYSrc, bool EnableAlpha,
                                bool RowRepeat, int Transparency, TResampleFilter Filter, bool FreeOutput,
                                int Operation) {
  if (!Bitmap)
    return;
  try {
    TPxBitmap Wrapper;
    Wrapper.EncapsulateTBitmap(Bitmap, false);
    RenderToTPxBitmap(&Wrapper, RowTable, XLookup, YLookup, UpdateRect, XDst, YDst, DXDst, DYDst, XSrc, YSrc,
                      DXSrc, DYSrc, EnableAlpha, RowRepeat, Transparency, Filter, FreeOutput, Operation);
  } catch (const std::exception &) {
  }
}

// One-off form: the tables live for this call alone, there is no update rectangle, the source's
// alpha is honoured and repeated rows are drawn anew.
void TPxBitmap::StretchRectToTBitmap(TBitmap *Bitmap, int XDst, int YDst, int DXDst, int DYDst, int XSrc,
                                     int YSrc, int DXSrc, int DYSrc, int Transparency, TResampleFilter Filter,
                                     int Operation) {
  TPxRowTable Rows;
  TPxLookup XL, YL;
  RenderToTBitmap(Bitmap, Rows, XL, YL, nullptr, XDst, YDst, DXDst, DYDst, XSrc, YSrc, DXSrc, DYSrc, true,
                  false, Transparency, Filter, true, Operation);
}

// The same one-off settings for a TPxBitmap target, without the wrapper.
void TPxBitmap::StretchRectToTPxBitmap(TPxBitmap *Dest, int XDst, int YDst, int DXDst, int DYDst, int XSrc,
                                       int YSrc, int DXSrc, int DYSrc, int Transparency,
                                       TResampleFilter Filter, int Operation) {
  TPxRowTable Rows;
  TPxLookup XL, YL;
  RenderToTPxBitmap(Dest, Rows, XL, YL, nullptr, XDst, YDst, DXDst, DYDst, XSrc, YSrc, DXSrc, DYSrc, true,
                    false, Transparency, Filter, true, Operation);
}
