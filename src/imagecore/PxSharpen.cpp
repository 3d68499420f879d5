/*
 * Sharpens a rectangle in two passes: bands of rows compute the result into Out, then a single
 * loop copies Out into the bitmap and reports progress. A band keeps one sum per column and
 * channel while its window moves down, and prefix sums along the row turn a window's total into
 * one subtraction. The work per pixel therefore does not grow with Neighbourhood.
 */
#include "imagecore/PxSharpen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxRows_p.h"
#include "imagecore/ResampleBands_p.h"

void SharpenRect(TPxBitmap *Bitmap, int X1, int Y1, int X2, int Y2, int Intensity, int Neighbourhood,
                 const TPxProgressEvent &Progress, QObject *Sender) {
  if (!Bitmap || Bitmap->GetPixelFormat() != pxRGB24 || Bitmap->IsEmpty())
    return;
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  if (!ClipRect(Bitmap, X1, Y1, X2, Y2))
    return;
  // A negative neighbourhood has no window: mean 0, as for 1.
  const int Half = std::max(Neighbourhood / 2, 0);
  const double Amount = Intensity / 10.0;
  const int RW = X2 - X1;
  // For a bitmap in memory Rows points at the bitmap's own rows, so results wait here until the
  // bands have finished; written in place, they would change the means of neighbouring pixels.
  std::vector<uint8_t> Out(static_cast<size_t>(RW) * 3 * (Y2 - Y1));
  {
    TPxRows Rows(Bitmap, pxaRead);
    // Bands of rows on several threads: every row reads only the unchanged source.
    const auto Band = [&](int First, int End, TProgressSteps *) {
      // Column sums (3 channels) over the window rows, kept up to date as the window moves down,
      // and their prefix sums along the row; the prefix sums of the pixel's own row.
      std::vector<int64_t> Col(static_cast<size_t>(W) * 3, 0), ColPrefix((static_cast<size_t>(W) + 1) * 3, 0),
          RowPrefix((static_cast<size_t>(W) + 1) * 3, 0);
      // Bottom = -1 stands for an empty window: R0 is at least 0, so the first row of a band sums
      // its window afresh.
      int Top = 0, Bottom = -1; // window rows in Col
      for (int Y = Y1 + First; Y < Y1 + End; ++Y) {
        const int R0 = std::max(0, Y - Half), R1 = std::min(H - 1, Y + Half);
        auto AddRow = [&](int R, int Sign) {
          const uint8_t *P = Rows[R];
          for (int I = 0; I < 3 * W; ++I)
            Col[I] += Sign * P[I];
        };
        if (R0 > Bottom || R1 < Top) {
          std::fill(Col.begin(), Col.end(), 0);
          for (int R = R0; R <= R1; ++R)
            AddRow(R, 1);
        } else {
          // With Half 1, going from row 5 to row 6 subtracts row 4 and adds row 7.
          for (int R = Top; R < R0; ++R)
            AddRow(R, -1);
          for (int R = Bottom + 1; R <= R1; ++R)
            AddRow(R, 1);
        }
        Top = R0;
        Bottom = R1;
        const uint8_t *Own = Rows[Y];
        for (int X = 0; X < W; ++X)
          for (int C = 0; C < 3; ++C) {
            ColPrefix[3 * (X + 1) + C] = ColPrefix[3 * X + C] + Col[3 * X + C];
            RowPrefix[3 * (X + 1) + C] = RowPrefix[3 * X + C] + Own[3 * X + C];
          }
        const int64_t NRows = R1 - R0 + 1;
        uint8_t *O = Out.data() + static_cast<int64_t>(Y - Y1) * RW * 3;
        for (int X = X1; X < X2; ++X) {
          const int C0 = std::max(0, X - Half), C1 = std::min(W - 1, X + Half);
          // Counts the window's pixels outside the own row and column: 2 x 2 = 4 for a full 3 x 3
          // window, 1 x 1 = 1 in an image corner. It is 0 when the window has a single row or
          // column, and Mean then stays 0.
          const int64_t Divisor = (C1 - C0) * (NRows - 1);
          for (int C = 0; C < 3; ++C) {
            const int V = Own[3 * X + C];
            int64_t Mean = 0;
            if (Divisor != 0) {
              const int64_t Window = ColPrefix[3 * (C1 + 1) + C] - ColPrefix[3 * C0 + C];
              const int64_t OwnRow = RowPrefix[3 * (C1 + 1) + C] - RowPrefix[3 * C0 + C];
              // The pixel lies in both its row and its column and is subtracted twice, so V is
              // added back once. For a 3 x 3 window of tens: (90 - 30 - 30 + 10) / 4 = 10.
              Mean = (Window - OwnRow - Col[3 * X + C] + V) / Divisor;
            }
            // Value 200, mean 100 and Intensity 5 give 100 x 0.5 + 200 = 250; Intensity 10 gives
            // 300, cut to 255.
            const double Result = std::trunc((V - Mean) * Amount + V);
            O[3 * (X - X1) + C] = static_cast<uint8_t>(std::clamp(Result, 0.0, 255.0));
          }
        }
      }
    };
    const int Threads = Bitmap->Location() == pxTempFile ? 1 : BandThreadCount(int64_t(W) * (Y2 - Y1));
    RunBands(Y2 - Y1, Threads, Band);
  }
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  for (int Y = Y1; Y < Y2; ++Y) {
    std::memcpy(Bitmap->GetScanline(Y) + 3 * X1, Out.data() + static_cast<int64_t>(Y - Y1) * RW * 3,
                static_cast<size_t>(RW) * 3);
    if (Progress)
      Progress(Sender, ProgressFormB(Y - Y1 + 1, Y2 - Y1));
  }
}
