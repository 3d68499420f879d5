/*
 * Lists callout pictures, writes and reads the names that carry a picture's index and text area,
 * and recolours the pixels. CalloutNameIndex reads a name from the front, ParseCalloutTextRect
 * from the back. RecolorCallout thickens the outline before it paints; the pixel functions leave a
 * picture alone if it fails Recolorable.
 */
#include "editing/Callout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "imagecore/PxBitmap.h"
#include "platform/base/AppPaths.h"

QString CalloutFolder() {
  return DataFolder() + QStringLiteral("Callout/");
}

QStringList ListCalloutFiles(const QString &Folder) {
  QStringList Files;
  const QFileInfoList Entries = QDir(Folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo &F : Entries)
    if (F.suffix().toUpper() == QLatin1String("PNG") || F.suffix().toUpper() == QLatin1String("WMF"))
      Files << F.absoluteFilePath();
  Files.sort();
  return Files;
}

QString CalloutObjectName(int Index, const QString &FileName) {
  // Index 7 with "Box10102080.png" gives "007Box10102080". The index has to stay below 1000, as
  // only three digits are read back.
  return QStringLiteral("%1").arg(Index, 3, 10, QLatin1Char('0')) + QFileInfo(FileName).completeBaseName();
}

int CalloutNameIndex(const QString &Name) {
  if (Name.size() < 4)
    return 0;
  bool Ok = false;
  const int I = Name.left(3).toInt(&Ok);
  return Ok ? I : 0;
}

bool ParseCalloutTextRect(int X, int Y, int W, int H, const QString &Name, TRect &Result) {
  // Three index digits and eight for the area make the minimum of 11.
  if (Name.size() < 11)
    return false;
  const QString Tail = Name.right(8);
  int P[4];
  for (int I = 0; I < 4; ++I) {
    const QChar A = Tail[2 * I], B = Tail[2 * I + 1];
    // QChar::isDigit also accepts digits of other scripts; the comparison with '9' keeps only 0 to
    // 9.
    if (!A.isDigit() || !B.isDigit() || A.unicode() > '9' || B.unicode() > '9')
      return false;
    P[I] = (A.unicode() - '0') * 10 + (B.unicode() - '0');
  }
  // With X = 10 and W = 150, 15 % is 22.5, rounded up to 23, so Left is 33; 85 % is 127.5, rounded
  // down to 127, so Right is 137.
  const int Left = X + int(std::ceil(W * P[0] / 100.0)), Top = Y + int(std::ceil(H * P[1] / 100.0));
  const int Right = X + int(std::floor(W * P[2] / 100.0)), Bottom = Y + int(std::floor(H * P[3] / 100.0));
  Result = TRect(Left, Top, Right, Bottom);
  return true;
}

namespace {

bool IsOutline(const TPxPixelBGR24 &C, uint8_t Alpha) {
  return Alpha > 100 && C.r <= 100 && C.g <= 100 && C.b <= 100;
}

bool Recolorable(TPxBitmap *Picture) {
  return Picture && !Picture->IsEmpty() && Picture->GetPixelFormat() == pxRGB24 && Picture->HasAlphaChannel();
}

} // namespace

void ThickenCalloutOutline(TPxBitmap *Picture, int N) {
  if (!Recolorable(Picture) || N <= 0)
    return;
  const int W = Picture->GetWidth(), H = Picture->GetHeight();
  // The grid has a margin of N on each side, enough for N passes of one pixel each.
  const int GW = W + 2 * N, GH = H + 2 * N;
  std::vector<int> Mark(size_t(GW) * size_t(GH), 0);
  const auto At = [&](int X, int Y) -> int & { return Mark[size_t(Y) * size_t(GW) + size_t(X)]; };
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      if (IsOutline(Picture->GetPixelRGB24(X, Y), Picture->GetAlpha(X, Y)))
        At(X + N, Y + N) = 1;
  for (int K = 0; K < N; ++K)
    for (int Y = 0; Y < GH; ++Y)
      for (int X = 0; X < GW; ++X) {
        // 1 marks the original outline, K + 2 a pixel reached in pass K. Skipping marks of K + 2
        // keeps pixels found in this pass from spreading at once, so each pass grows by one pixel.
        const int M = At(X, Y);
        if (M <= 0 || M >= K + 2)
          continue;
        for (int DY = -1; DY <= 1; ++DY)
          for (int DX = -1; DX <= 1; ++DX) {
            const int NX = X + DX, NY = Y + DY;
            if ((DX || DY) && NX >= 0 && NY >= 0 && NX < GW && NY < GH && At(NX, NY) == 0)
              At(NX, NY) = K + 2;
          }
      }
  Picture->ResizeCanvas(GW, GH, 0, 0, 1, 1);
  TPxBitmap *Alpha = Picture->GetAlphaChannel();
  for (int Y = 0; Y < GH; ++Y)
    for (int X = 0; X < GW; ++X)
      if (At(X, Y) > 0) {
        *Picture->GetPixelRGB24Address(X, Y) = {0, 0, 0};
        // Full opacity and black make the grown pixels count as outline when RecolorCallout tests
        // them.
        Alpha->SetPixel8(X, Y, 255);
      }
}

void RecolorCallout(TPxBitmap *Picture, TColor Border, int Width, TColor Fill) {
  if (!Recolorable(Picture))
    return;
  // Width 1 keeps the outline as drawn, 4 adds three pixels. This comes before the size is read,
  // because thickening enlarges the picture.
  if (Width > 1)
    ThickenCalloutOutline(Picture, std::min(10, Width - 1));
  const int32_t B = ColorToRGB(Border), F = ColorToRGB(Fill);
  const TPxPixelBGR24 BorderPx{uint8_t(B >> 16), uint8_t(B >> 8), uint8_t(B)};
  const TPxPixelBGR24 FillPx{uint8_t(F >> 16), uint8_t(F >> 8), uint8_t(F)};
  const int W = Picture->GetWidth(), H = Picture->GetHeight();
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      TPxPixelBGR24 *P = Picture->GetPixelRGB24Address(X, Y);
      const uint8_t A = Picture->GetAlpha(X, Y);
      // Alpha stays unchanged, so faint edge pixels take the border colour and blend with the
      // outline beside them.
      if (A < 101)
        *P = Width < 1 ? FillPx : BorderPx;
      else
        *P = Width > 0 && P->r <= 100 && P->g <= 100 && P->b <= 100 ? BorderPx : FillPx;
    }
}

void FlattenCalloutOnWhite(TPxBitmap *Picture) {
  if (!Recolorable(Picture))
    return;
  const int W = Picture->GetWidth(), H = Picture->GetHeight();
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      TPxPixelBGR24 *P = Picture->GetPixelRGB24Address(X, Y);
      const int A = Picture->GetAlpha(X, Y);
      // Adding 127 rounds to the nearest value: black at alpha 128 gives 32512 / 255, which is
      // 127.
      const auto Mix = [A](uint8_t C) { return uint8_t((C * A + 255 * (255 - A) + 127) / 255); };
      *P = {Mix(P->b), Mix(P->g), Mix(P->r)};
    }
  Picture->RemoveAlphaChannel();
}
