/*
 * Computes selection rectangles, zoom factors, print resolution and the texts about them from
 * plain numbers, keeping no state between calls. Input that cannot be used yields an empty
 * rectangle, false or a neutral value, so callers test the result instead of catching errors. Most
 * fractional results pass through RoundEven, while CarrySelection truncates after adding a half.
 * Positions are derived first and then limited to the image.
 */
#include "CropSelection.h"

#include <algorithm>
#include <cmath>

namespace cropsel {

int RoundEven(double Value) {
  if (!std::isfinite(Value))
    return 0;
  // Clamping comes before the cast because converting an out-of-range double to int is undefined.
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
  return int(std::clamp(std::nearbyint(Value), -2147483647.0, 2147483647.0));
}

TRect SelectLargestWithRatio(int W, int H, double Aspect) {
  // The negated comparison also rejects NaN, which a plain Aspect <= 0 would let through.
  if (W <= 0 || H <= 0 || !(Aspect > 0) || !std::isfinite(Aspect))
    return {};
  // An image taller than the ratio keeps its full width, any other its full height. For 4000 x
  // 3000 and aspect 1, 0.75 is not above 1, so the width becomes 3000 and the left edge 500.
  if (double(H) / W > Aspect) {
    const int Height = std::clamp(RoundEven(Aspect * W), 0, H);
    return Height > 0 ? Bounds(0, (H - Height) / 2, W, Height) : TRect();
  }
  const int Width = std::clamp(RoundEven(H / Aspect), 0, W);
  return Width > 0 ? Bounds((W - Width) / 2, 0, Width, H) : TRect();
}

TRect SelectCentered(int W, int H, int Width, int Height) {
  const int Sw = std::min(W, Width), Sh = std::min(H, Height);
  if (Sw <= 0 || Sh <= 0)
    return {};
  return Bounds((W - Sw) / 2, (H - Sh) / 2, Sw, Sh);
}

namespace {

// One axis: the old inclusive edges (or none) to a start of a Size-long span in 0..Extent.
int PlaceSpan(bool HasOld, int OldLow, int OldHigh, int Size, int Extent) {
  // Rounds the centre first, then the start: edges 10 and 19 with Size 4 give centre 14.5, rounded
  // to 14, and start 12.
  int Low = HasOld ? RoundEven(RoundEven((OldLow + OldHigh) / 2.0) - Size / 2.0)
                   : RoundEven(RoundEven((Extent - 1) / 2.0) - Size / 2.0);
  Low = std::max(Low, 0);
  // A span running past the end is pushed back: start 80 with Size 30 in 100 becomes 70.
  if (Low + Size > Extent - 1)
    Low = Extent - Size;
  return std::max(Low, 0);
}

} // namespace

TRect ResizeSelection(int W, int H, bool HasOld, const TRect &OldInclusive, int Width, int Height) {
  if (Width <= 0 || Height <= 0 || W <= 0 || H <= 0)
    return {};
  // Cutting the size to the image first guarantees that PlaceSpan can fit the span in.
  Width = std::min(Width, W);
  Height = std::min(Height, H);
  const int Left = PlaceSpan(HasOld, OldInclusive.Left, OldInclusive.Right, Width, W);
  const int Top = PlaceSpan(HasOld, OldInclusive.Top, OldInclusive.Bottom, Height, H);
  return Bounds(Left, Top, Width, Height);
}

double RatioTolerance(int W, int H) {
  const double Pixels = double(W) * H;
  // Smaller images get more slack because one pixel shifts their ratio further. The limits belong
  // to the next step: 800 x 600 is exactly 480000 and gets 0.01.
  return Pixels < 480000 ? 0.02 : Pixels < 786432 ? 0.01 : 0.005;
}

bool NeedsSnapBack(int Width, int Height, double Aspect, double Tolerance) {
  if (!(Aspect > 0) || Width <= 100 || Height <= 100)
    return false;
  // The deviation is relative to Aspect: 200 x 152 against 0.75 is off by 0.0133, which snaps back
  // at 0.01 but not at 0.02.
  return std::fabs(double(Height) / Width - Aspect) / Aspect > Tolerance;
}

TPrintReadout PrintQuality(int Width, double PaperWidthInches) {
  TPrintReadout R;
  if (!(PaperWidthInches > 0) || Width <= 0)
    return R;
  R.Dpi = RoundEven(Width / PaperWidthInches);
  // Graded on the rounded value, so 1199 pixels on 4 inches (299.75) count as 300 and High.
  R.Quality = R.Dpi >= 300 ? TPrintQuality::High : R.Dpi >= 150 ? TPrintQuality::Medium : TPrintQuality::Low;
  return R;
}

QString LosslessCropNote(const TRect &Selected, const TRect &Saved) {
  if (Selected == Saved)
    return {};
  return QStringLiteral("A lossless crop keeps whole JPEG blocks: the file gets %1 x %2 from (%3,%4).")
      .arg(Saved.Right - Saved.Left + 1)
      .arg(Saved.Bottom - Saved.Top + 1)
      .arg(Saved.Left)
      .arg(Saved.Top);
}

QString SizeText(int W, int H) {
  const double Mp = double(W) * H / 1000000.0;
  // Rounding to whole hundredths before splitting lets the carry reach the integer part: 999 x
  // 1000 shows 1.00.
  const long long Cents = std::llround(Mp * 100);
  QString Whole = QString::number(Cents / 100);
  // Working from the right keeps the remaining insert positions valid.
  for (int I = int(Whole.size()) - 3; I > 0; I -= 3)
    Whole.insert(I, u',');
  const QString Text = Whole + u'.' + QStringLiteral("%1").arg(Cents % 100, 2, 10, QLatin1Char('0'));
  return QStringLiteral("  (%1 x %2 = %3MP)  ").arg(W).arg(H).arg(Text);
}

QString BoardTitle(const QString &Prefix, const QString &NoFilePrefix, const QString &FileName, int W, int H,
                   int CurrentIndex, int FolderItemCount, int ImageItemCount) {
  if (FileName.isEmpty())
    return NoFilePrefix + SizeText(W, H);
  QString Title = Prefix + QStringLiteral("  -  ") + FileName + SizeText(W, H);
  // Folders precede the images in the index: index 7 with 3 folders is image 5.
  const int I = CurrentIndex + 1 - FolderItemCount;
  if (CurrentIndex >= 0 && I <= ImageItemCount)
    Title += QStringLiteral("[ %1 / %2 ]").arg(I).arg(ImageItemCount);
  return Title;
}

double FitZoom(int W, int H, int ClientWidth, int ClientHeight, bool Margin) {
  if (W <= 0 || H <= 0)
    return 100;
  const int M = Margin && ClientWidth >= 101 && ClientHeight >= 101 ? 10 : 0;
  const int Cw = ClientWidth - M, Ch = ClientHeight - M;
  if (W <= Cw && H <= Ch)
    return 100;
  // The tighter side decides: 2000 x 1000 in a usable 800 x 600 gives min(0.6, 0.4), so 40
  // percent.
  const double Z = std::min(double(Ch) / H, double(Cw) / W) * 100;
  return std::clamp(Z, 0.01, 5000.0);
}

namespace {

int WholeOr(const QString &Text, int Default) {
  bool Ok = false;
  const int V = Text.trimmed().toInt(&Ok);
  return Ok ? V : Default;
}

} // namespace

bool StandardSize(const QString &Item, const QString &HalfItem, const QString &FullItem, int W, int H,
                  int &Width, int &Height) {
  if (Item == HalfItem) {
    Width = RoundEven(W * 0.5);
    Height = RoundEven(H * 0.5);
    return true;
  }
  if (Item == FullItem) {
    Width = W;
    Height = H;
    return true;
  }
  const int X = int(Item.indexOf(u'x'));
  if (X < 0)
    return false;
  Width = WholeOr(Item.left(X), 800);
  Height = WholeOr(Item.mid(X + 1, 10), 600);
  return true;
}

bool CarrySelection(int OW, int OH, const TRect &Old, int NW, int NH, TRect &New) {
  if (OW < 3 || OH < 3 || NW < 3 || NH < 3)
    return false;
  const int X = Old.Left, Y = Old.Top, Sw = Old.Width(), Sh = Old.Height();
  if (Sw <= 0 || Sh <= 0)
    return false;
  if (NW == OW && NH == OH) {
    New = Old;
    return X >= 0 && Y >= 0;
  }
  const double A = double(Sw) / Sh;
  // Rx and Ry are the shares of free space before the selection. A selection spanning the full
  // side has none, so 0.5 avoids dividing by zero. With width 200 at 200 in 1000, Rx is 0.25; in
  // an image 1400 wide the left edge becomes 300.
  const double Rx = Sw == OW ? 0.5 : double(X) / (OW - Sw);
  const double Ry = Sh == OH ? 0.5 : double(Y) / (OH - Sh);
  auto Trunc = [](double V) { return int(std::trunc(std::clamp(V, -2e9, 2e9))); };
  int L = 0, T = 0, Nw = Sw, Nh = Sh;
  if (NW >= Sw && NH >= Sh) {
    L = Trunc((NW - Sw) * Rx + 0.5);
    T = Trunc((NH - Sh) * Ry + 0.5);
  } else if (NW < Sw) {
    // Shrinks to the new width, then to the height if still too tall: 800 x 400 onto 600 x 250
    // gives 600 x 300, then 500 x 250.
    Nw = NW;
    Nh = Trunc(NW / A);
    if (NH < Nh) {
      Nh = NH;
      Nw = Trunc(NH * A);
      L = Trunc((NW - Nw) * Rx + 0.5);
    } else {
      T = Trunc((NH - Nh) * Ry + 0.5);
    }
  } else {
    // Only the height is too large here, so scaling by it also narrows the width, which already
    // fitted.
    Nh = NH;
    Nw = Trunc(NH * A);
    L = Trunc((NW - Nw) * Rx + 0.5);
  }
  // An extreme ratio can leave nothing to select.
  if (L < 0 || T < 0 || Nw <= 0 || Nh <= 0)
    return false;
  New = Bounds(L, T, Nw, Nh);
  return true;
}

// Inclusive edges mirror as W - 1 - x, and the mirrored pair swaps order. In 100 x 50,
// (10,5)-(29,14) turned left becomes (5,70)-(14,89), turned right (35,10)-(44,29).
TRect RotatedSelection(const TRect &S, int W, int H, bool Left) {
  if (Left)
    return Rect(S.Top, W - 1 - S.Right, S.Bottom, W - 1 - S.Left);
  return Rect(H - 1 - S.Bottom, S.Left, H - 1 - S.Top, S.Right);
}

} // namespace cropsel
