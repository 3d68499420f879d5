#pragma once
// The row renderers of RenderToTPxBitmap: one opaque and one alpha renderer per source pixel
// format, drawing destination rows Y0..Y1, columns X0..X1 (inclusive) of a 24-bit destination.

#include <cstdint>

#include "imagecore/PxDefs.h"

class TPxBitmap;

struct TPxRenderRows {
  TPxBitmap *Source = nullptr;
  uint8_t *const *Rows = nullptr; // destination row addresses, by row
  int Operation = 0;              // blend operation (pxRGB24 and pxRGB48)
  bool RowRepeat = false;
  int ZoomY = 16384, ZoomX = 16384; // 14-bit fixed point, 16384 = 1:1
  int Y1 = 0, X1 = 0, Y0 = 0, X0 = 0;
  int YDst = 0, XDst = 0, YSrc = 0, XSrc = 0;
  const int32_t *YLookup = nullptr; // source row of destination row Y at [Y - YDst]
  const int32_t *XLookup = nullptr; // source column of destination column X at [X - XDst]
  // Alpha renderers: a row of Transparency values (used when UseAlpha is off), the source's
  // alpha channel in use, and the cap of every alpha value.
  const uint8_t *AlphaRow = nullptr;
  bool UseAlpha = false;
  int Transparency = 255;
};

// d + floor(a (s - d) / 256).
inline uint8_t BlendChannel(int D, int S, int A) {
  return static_cast<uint8_t>(D + ((A * (S - D)) >> 8));
}

void RenderRowsRGB24(const TPxRenderRows &R);
void RenderRowsRGB24Alpha(const TPxRenderRows &R);
void RenderRows1Bit(const TPxRenderRows &R);
void RenderRows1BitAlpha(const TPxRenderRows &R);
void RenderRowsGray8(const TPxRenderRows &R);
void RenderRowsGray8Alpha(const TPxRenderRows &R);
void RenderRowsPalette8(const TPxRenderRows &R);
void RenderRowsPalette8Alpha(const TPxRenderRows &R);
void RenderRowsGray16(const TPxRenderRows &R);
void RenderRowsGray16Alpha(const TPxRenderRows &R);
void RenderRowsFloat(const TPxRenderRows &R);
void RenderRowsFloatAlpha(const TPxRenderRows &R);
void RenderRowsCMYK(const TPxRenderRows &R);
void RenderRowsCMYKAlpha(const TPxRenderRows &R);
void RenderRowsRGB48(const TPxRenderRows &R);
void RenderRowsRGB48Alpha(const TPxRenderRows &R);
