#pragma once
// Helpers of the PostScript and PDF writer tests: test pictures in every pixel format, the
// oracle programs (poppler's pdfinfo and pdftoppm, qpdf, Ghostscript) and PPM pages.

#include <cmath>
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "imagecore/PxBitmap.h"

namespace pdffix {

struct TRun {
  int Code = -1;
  QByteArray Out;
};

inline bool HasTool(const char *Name) {
  return !QStandardPaths::findExecutable(QString::fromLatin1(Name)).isEmpty();
}

inline TRun RunTool(const QString &Program, const QStringList &Args) {
  QProcess P;
  P.setProcessChannelMode(QProcess::MergedChannels);
  P.start(Program, Args);
  P.waitForFinished(60000);
  return TRun{P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1, P.readAll()};
}

// Deterministic pictures: W x H in Format (palette, grey and colour with smooth areas and
// noise; 1-bit as a pattern).
inline void Fill(TPxBitmap &B, int W, int H, TPxPixelFormatId Format, int Seed = 1) {
  B.Allocate(W, H, Format);
  uint32_t S = uint32_t(Seed) * 2654435761u;
  auto Next = [&S] {
    S = S * 1103515245u + 12345u;
    return int((S >> 16) & 255);
  };
  if (Format == px8Palette)
    for (int I = 0; I < 256; ++I)
      B.Palette()[I] = TPxPixelBGR24{uint8_t(I), uint8_t(255 - I), uint8_t(I / 2 + 60)};
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const int Smooth = X * 200 / std::max(1, W - 1) + Y * 50 / std::max(1, H - 1);
      switch (Format) {
      case px1Bit: B.SetPixel1Bit(X, Y, ((X / 3 + Y / 2 + Seed) % 3) != 0 || (Next() & 64)); break;
      case px8Gray:
      case px8Palette: B.SetPixel8(X, Y, uint8_t(std::min(255, Smooth + (Next() & 3)))); break;
      default: {
        TPxPixelBGR24 *P = B.GetPixelRGB24Address(X, Y);
        P->b = uint8_t(Smooth);
        P->g = uint8_t(std::min(255, Y * 250 / std::max(1, H - 1) + (Next() & 3)));
        P->r = uint8_t(std::min(255, Smooth / 3 + Y * 2 + Seed * 30));
      }
      }
    }
}

// A PPM (P6) or PGM (P5) page as R, G, B bytes per pixel.
struct TPage {
  int W = 0, H = 0;
  std::vector<uint8_t> RGB;
};

inline bool ReadPnm(const QByteArray &Data, TPage &Page) {
  int Pos = 0;
  auto Token = [&]() {
    while (Pos < Data.size() && (std::isspace(uint8_t(Data[Pos])) || Data[Pos] == '#')) {
      if (Data[Pos] == '#')
        while (Pos < Data.size() && Data[Pos] != '\n')
          ++Pos;
      else
        ++Pos;
    }
    const int Start = Pos;
    while (Pos < Data.size() && !std::isspace(uint8_t(Data[Pos])))
      ++Pos;
    return Data.mid(Start, Pos - Start);
  };
  const QByteArray Magic = Token();
  const int C = Magic == "P6" ? 3 : Magic == "P5" ? 1 : 0;
  if (!C)
    return false;
  Page.W = Token().toInt();
  Page.H = Token().toInt();
  if (Token().toInt() != 255)
    return false;
  ++Pos;
  const qsizetype N = qsizetype(Page.W) * Page.H * C;
  if (Data.size() - Pos < N)
    return false;
  Page.RGB.resize(size_t(Page.W) * Page.H * 3);
  for (qsizetype I = 0; I < qsizetype(Page.W) * Page.H; ++I)
    for (int K = 0; K < 3; ++K)
      Page.RGB[size_t(I) * 3 + K] = uint8_t(Data[Pos + I * C + (C == 3 ? K : 0)]);
  return true;
}

// The bitmap's pixels (any format) as R, G, B.
inline std::vector<uint8_t> ExpectedRGB(TPxBitmap &B) {
  std::vector<uint8_t> Out;
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    for (int X = 0; X < B.GetWidth(); ++X) {
      const TPxPixelBGR24 P = B.GetPixelAsRGB(X, Y);
      Out.insert(Out.end(), {P.r, P.g, P.b});
    }
  return Out;
}

// Index of the first differing byte, -1 when equal.
inline long FirstDifference(const std::vector<uint8_t> &A, const std::vector<uint8_t> &B) {
  if (A.size() != B.size())
    return -2;
  for (size_t I = 0; I < A.size(); ++I)
    if (A[I] != B[I])
      return long(I);
  return -1;
}

inline double Psnr(const std::vector<uint8_t> &A, const std::vector<uint8_t> &B) {
  if (A.size() != B.size() || A.empty())
    return 0;
  double Sum = 0;
  for (size_t I = 0; I < A.size(); ++I)
    Sum += double(int(A[I]) - int(B[I])) * (int(A[I]) - int(B[I]));
  return Sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (Sum / double(A.size())));
}

} // namespace pdffix
