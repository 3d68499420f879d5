// TPxTextEngine: fonts, line building, alignment and drawing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <tuple>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "controls/PxTextControlEngine.h"
#include "platform/Graphics.h"

namespace {

// Every field that shapes the font must take part in operator<, or two different fonts would share
// one cache entry. Pixels above 0 is used as the size directly, so a zoomed font sits in the cache
// beside its layout size.
struct TFontKey {
  QString Face;
  int32_t Height;
  uint8_t Style;
  int Pixels; // 0: the layout size
  bool Smooth;
  bool operator<(const TFontKey &O) const {
    return std::tie(Face, Height, Style, Pixels, Smooth) < std::tie(O.Face, O.Height, O.Style, O.Pixels, O.Smooth);
  }
};

struct TFontEntry {
  QFont Font;
  QFontMetrics Metrics;
};

// Fonts are made and measured once per face, height and style (GUI thread only).
const TFontEntry &CachedFont(const TFontKey &K) {
  // Callers get a reference into this map. Adding entries leaves it valid but the clear below does
  // not, so finish with one entry before asking for the next, as FontOf does.
  static std::map<TFontKey, TFontEntry> Cache;
  auto It = Cache.find(K);
  if (It != Cache.end())
    return It->second;
  if (Cache.size() > 512)
    Cache.clear();
  QFont F;
  F.setFamily(K.Face.isEmpty() ? QStringLiteral("Arial") : K.Face);
  int Px = K.Pixels;
  if (Px <= 0) {
    // Below 0 the character height in pixels, above 0 the cell height.
    Px = K.Height < 0 ? -K.Height : std::max(1, K.Height);
    // A cell height includes the room above and below the letters, so the size is scaled by what a
    // probe font measures. If Height 20 gives a cell of 23, Px becomes 20 * 20 / 23, rounded to
    // 17.
    if (K.Height > 0) {
      QFont Probe = F;
      Probe.setPixelSize(Px);
      const int Cell = QFontMetrics(Probe).height();
      if (Cell > 0)
        Px = std::max(1, int(std::lround(double(Px) * Px / Cell)));
    }
  }
  F.setPixelSize(std::clamp(Px, 1, 4000));
  F.setBold(K.Style & pxcsBold);
  F.setItalic(K.Style & pxcsItalic);
  F.setUnderline(K.Style & pxcsUnderline);
  F.setStrikeOut(K.Style & pxcsStrikeOut);
  F.setStyleStrategy(K.Smooth ? QFont::PreferAntialias : QFont::NoAntialias);
  // Layout adds up the widths of single characters while drawing puts out whole runs. Kerning
  // would make a drawn run differ from that sum.
  F.setKerning(false);
  return Cache.emplace(K, TFontEntry{F, QFontMetrics(F)}).first->second;
}

QColor Qc(TColor C) {
  return ToQColor(C);
}

QColor Inverted(const QColor &C) {
  return QColor(255 - C.red(), 255 - C.green(), 255 - C.blue());
}

Qt::PenStyle PenStyleOf(uint8_t S) {
  switch (S) {
  case psDash: return Qt::DashLine;
  case psDot: return Qt::DotLine;
  case psDashDot: return Qt::DashDotLine;
  case psDashDotDot: return Qt::DashDotDotLine;
  case psClear: return Qt::NoPen;
  default: return Qt::SolidLine;
  }
}

} // namespace

bool TPxTextEngine::IsCJK(char32_t C) {
  // Expects a whole code point: the last range is reached only when the caller has joined the
  // surrogate pair, as CodeAt does.
  return (C >= 0x2E80 && C <= 0x9FFF) || (C >= 0xAC00 && C <= 0xD7AF) || (C >= 0xF900 && C <= 0xFAFF) ||
         (C >= 0xFF00 && C <= 0xFFEF) || (C >= 0x20000 && C <= 0x3FFFF);
}

QFont TPxTextEngine::FontOf(const TPxCharFormatRec &F, double Z) const {
  const TFontEntry &Base = CachedFont({F.FaceName(), F.Height, F.Style, 0, SmoothFont});
  if (Z == 1)
    return Base.Font;
  // Scales the finished pixel size, so the cell height correction is not applied a second time. A
  // Height of -11 at zoom 1.5 gives 16.5, rounded to 17.
  const int Px = std::max(1, int(std::lround(Base.Font.pixelSize() * Z)));
  return CachedFont({F.FaceName(), F.Height, F.Style, Px, SmoothFont}).Font;
}

void TPxTextEngine::PaintBackground(QPainter *P, int X, int Y, int W, int H) {
  if (!BackgroundPicture.isNull())
    P->drawImage(QRect(X, Y, int(std::ceil(W * Zoom)) + 1, int(std::ceil(H * Zoom)) + 1), BackgroundPicture);
  // A clear brush drops the border along with the fill, which is why LayoutText counts the border
  // width as 0 in that case.
  if (BoxBrushStyle != 0 || !PaintBox)
    return;
  const int B = BorderWidth;
  const QColor Fill = MaskColor ? *MaskColor : Qc(BoxBrushColor);
  const QColor Line = MaskColor ? *MaskColor : Qc(BorderColor);
  P->setCompositionMode(QPainter::CompositionMode_SourceOver);
  P->setBrush(Fill);
  QRectF R;
  if (B > 0) {
    QPen Pen(Line, std::max(1.0, std::round(B * Zoom)), PenStyleOf(BorderStyle));
    Pen.setJoinStyle(Qt::MiterJoin);
    P->setPen(Pen);
    R = QRectF(QPointF(X + B / 2, Y + B / 2),
               QPointF(X + std::ceil(W * Zoom) - (B - 1) / 2, Y + std::ceil(H * Zoom) - (B - 1) / 2));
    // The pen is centred on the outline; keep it inside the box like the platform's.
    const double Half = Pen.widthF() / 2;
    // With B 1, Zoom 1, X 0 and W 100, R first spans 0 to 100 and Half is 0.5, so the outline runs
    // from 0 to 99.
    R.adjust(Half - 0.5, Half - 0.5, -Half - 0.5, -Half - 0.5);
  } else {
    P->setPen(Qt::NoPen);
    R = QRectF(X, Y, std::round(W * Zoom) + 1, std::round(H * Zoom) + 1);
  }
  if (RoundCorners)
    P->drawRoundedRect(R, 10 * Zoom, 10 * Zoom);
  else
    P->drawRect(R);
}

bool TPxTextEngine::LayoutText(QPainter *P, int X, int Y, int W, int H, bool Grow) {
  // Returns before anything is reset, so positions, caret and CapturedText keep the values of the
  // previous layout.
  if (W < 2 || H < 2)
    return true;
  ResetCaches(0);
  const int B = BoxBrushStyle != 0 ? 0 : BorderWidth;
  if (P)
    PaintBackground(P, X, Y, W, H);
  // All line building below is relative to this inset area and adds Left and Top only when
  // storing. With B 1 and W 100, text starts at 5 and AW is 94.
  const int Left = B + 4, Top = B + 3;
  const int AW = W - 2 * B - 4, AH = H - 2 * B - 6;
  FAreaLeft = Left;
  FAreaTop = Top;
  FAreaWidth = AW;
  if (CapturePlainText)
    CapturedText.clear();
  const int N = int(FText.size());
  const TPxCharFormatRec Def = DefaultFormat();
  auto FmtOf = [&](int I) -> const TPxCharFormatRec & { return OneFormat ? Def : FormatOf(I); };

  // Measures character I with its format (cached): a high surrogate 0, its low half the pair.
  auto Measure = [&](int I) {
    const TPxCharFormatRec &F = FmtOf(I);
    const TFontEntry &E = CachedFont({F.FaceName(), F.Height, F.Style, 0, SmoothFont});
    const QChar C = FText[I];
    int Wd;
    if (C.isHighSurrogate() && I + 1 < N && FText[I + 1].isLowSurrogate())
      Wd = 0;
    else if (C.isLowSurrogate() && I > 0 && FText[I - 1].isHighSurrogate())
      Wd = E.Metrics.horizontalAdvance(FText.mid(I - 1, 2));
    else if (C.unicode() < 32)
      Wd = E.Metrics.horizontalAdvance(QChar(u' '));
    else
      Wd = E.Metrics.horizontalAdvance(C);
    FW[size_t(I)] = int16_t(std::clamp(Wd, 0, 32767));
    FH[size_t(I)] = int16_t(FixedHeight ? FixedHeight : std::min(E.Metrics.height(), 32767));
    FAscent[size_t(I)] = int16_t(FixedHeight ? std::min<int>(FixedHeight, E.Metrics.ascent()) : E.Metrics.ascent());
  };
  auto CodeAt = [&](int I) -> char32_t {
    if (FText[I].isHighSurrogate() && I + 1 < N && FText[I + 1].isLowSurrogate())
      return QChar::surrogateToUcs4(FText[I], FText[I + 1]);
    return FText[I].unicode();
  };

  struct TDraw {
    int I, X, Base;
  };
  std::vector<TDraw> Draws;
  int LineTop = 0;
  int Start = 0;
  bool Stopped = false;
  int LastLineTop = 0, LastLineHeight = 0;
  while (Start < N) {
    // Build one line: [Start, End) shown, Next the first character of the next line.
    int Sum = 0, J = Start, End = N, Next = N;
    bool Overflow = false;
    for (; J < N; ++J) {
      Measure(J);
      if (FText[J] == u'\n') {
        End = J;
        Next = J + 1;
        break;
      }
      const int Wd = FW[size_t(J)];
      // Keeps a small reserve at the right edge. With AW 94 and Sum 85, a character 6 wide still
      // fits (93), one 7 wide overflows (94).
      if (Sum + Wd + 2 >= AW) {
        Overflow = true;
        break;
      }
      Sum += Wd;
    }
    if (J >= N && !Overflow) {
      End = N;
      Next = N;
    }
    // Breaks at the last blank or before the last CJK character, whichever comes later, else
    // inside the word at J. The blank is swallowed: if "abc def" overflows at the f, End is 3 and
    // Next is 4, so the next line starts with the d. A CJK character moves down whole, so there
    // End equals Next.
    if (Overflow) {
      int BlankAt = -1, CJKAt = -1;
      for (int K = Start; K < J; ++K) {
        if (FText[K] == u' ')
          BlankAt = K;
        if (K > Start && IsCJK(CodeAt(K)) && !FText[K].isLowSurrogate())
          CJKAt = K;
      }
      if (BlankAt >= 0 && BlankAt >= CJKAt) {
        End = BlankAt;
        Next = BlankAt + 1;
      } else if (CJKAt > Start) {
        End = Next = CJKAt;
      } else {
        End = Next = J;
      }
      // Never between the halves of a pair.
      if (End > Start && End < N && FText[End].isLowSurrogate() && FText[End - 1].isHighSurrogate())
        End = Next = End - 1;
    }
    // Happens when the overflow falls on the first character of the line, or on the low half of a
    // pair that starts it. Going on would loop forever; the remaining characters stay marked as
    // not laid out.
    if (Next <= Start) {
      // Not even one character fits.
      Stopped = true;
      break;
    }
    // Place the line.
    int LineH = 0, Asc = 0;
    // A line that shows nothing, such as a lone line feed, still takes its height from its first
    // character.
    for (int K = Start; K < std::max(End, Start + 1) && K < N; ++K) {
      LineH = std::max<int>(LineH, FH[size_t(K)]);
      Asc = std::max<int>(Asc, FAscent[size_t(K)]);
    }
    if (LineH == 0) {
      const TFontEntry &E = CachedFont({FCurrent.FaceName(), FCurrent.Height, FCurrent.Style, 0, SmoothFont});
      LineH = FixedHeight ? FixedHeight : E.Metrics.height();
      Asc = E.Metrics.ascent();
    }
    // Need covers this line only, as later lines are not measured yet: with AH 40, LineTop 30 and
    // LineH 16 it is 6. The background is already painted by now, but no text is drawn and the
    // caret place is not updated.
    if (Grow && LineTop + LineH > AH) {
      const int Need = LineTop + LineH - AH;
      if (OnHeightGrow)
        OnHeightGrow(Need);
      FTextBottom = Top + LineTop + LineH;
      return false;
    }
    std::vector<int> Xs(size_t(std::max(0, Next - Start)));
    int Acc = 0;
    // The line feed or swallowed blank from End on gets the x where the visible text stops, so the
    // caret has a place there.
    for (int K = Start; K < Next; ++K) {
      Xs[size_t(K - Start)] = Acc;
      if (K < End)
        Acc += FW[size_t(K)];
    }
    const int LastVis = End - 1;
    // The last visible character decides the alignment of the whole line; an empty line follows
    // the current format.
    const uint8_t Align = OneFormat ? DefaultAlign : (LastVis >= Start ? FmtOf(LastVis).Align : FCurrent.Align);
    int Shift = 0;
    if (LastVis >= Start) {
      const int Free = AW - (Xs[size_t(LastVis - Start)] + FW[size_t(LastVis)]) - 1;
      const bool ParagraphEnd = End >= N || FText[End] == u'\n';
      if (Align == 1)
        Shift = Free;
      else if (Align == 2)
        Shift = Free / 2;
      else if (Align == 3 && !ParagraphEnd && Free > 0 && Xs[size_t(LastVis - Start)] > 0) {
        // Justifying stretches the offsets, not the widths, so the gap is spread between all
        // characters. With the last character at 80 and Free 20, F is 1.25: offset 40 becomes 50
        // and 80 becomes 100. The last line of a paragraph is left alone.
        const double F = double(Xs[size_t(LastVis - Start)] + Free) / Xs[size_t(LastVis - Start)];
        for (int K = Start; K <= LastVis; ++K)
          Xs[size_t(K - Start)] = int(Xs[size_t(K - Start)] * F);
        for (int K = LastVis + 1; K < Next; ++K)
          Xs[size_t(K - Start)] = Xs[size_t(LastVis - Start)] + FW[size_t(LastVis)];
      }
    }
    const int Base = LineTop + Asc;
    for (int K = Start; K < Next; ++K) {
      FX[size_t(K)] = Left + Shift + Xs[size_t(K - Start)];
      FTop[size_t(K)] = Top + LineTop;
      // Lines with their baseline below the area are not drawn but keep their positions, so the
      // caret and TextBottom still account for them.
      if (K < End && Base <= AH)
        Draws.push_back({K, FX[size_t(K)], Top + Base});
    }
    // Wrapped lines get a line feed as well, so the captured text shows the line breaks as laid
    // out.
    if (CapturePlainText && Base <= AH)
      CapturedText += FText.mid(Start, End - Start) + u'\n';
    LastLineTop = LineTop;
    LastLineHeight = LineH;
    LineTop += LineH + LineSpacing;
    Start = Next;
  }
  // LineTop already includes the spacing after the last line, so it cannot serve here. Two lines
  // of 16 with spacing 4 leave LineTop at 40, while the text ends at 36.
  FTextBottom = Top + (N ? LastLineTop + LastLineHeight : 0);

  // The caret.
  const TFontEntry &Cur = CachedFont({FCurrent.FaceName(), FCurrent.Height, FCurrent.Style, 0, SmoothFont});
  int CX, CY, CH;
  // Three cases: on a placed character, on a fresh line, or right behind the last character. The
  // fresh line serves empty text, a caret after a closing line feed, and a layout that stopped
  // early, which puts it at the top. N == 0 must be tested before anything indexes N - 1.
  if (FCaret < N && FX[size_t(FCaret)] >= 0) {
    CX = FX[size_t(FCaret)];
    CY = FTop[size_t(FCaret)];
    CH = FH[size_t(FCaret)];
  } else if (N == 0 || (FCaret >= N && FText[N - 1] == u'\n') || FX[size_t(N - 1)] < 0) {
    CH = FixedHeight ? FixedHeight : Cur.Metrics.height();
    CY = Top + (N == 0 || Stopped ? 0 : LineTop);
    const uint8_t A = OneFormat ? DefaultAlign : FCurrent.Align;
    CX = A == 1 ? Left + AW - 1 : A == 2 ? Left + AW / 2 - 3 : Left;
  } else {
    CX = FX[size_t(N - 1)] + FW[size_t(N - 1)];
    CY = FTop[size_t(N - 1)];
    CH = FH[size_t(N - 1)];
  }
  FCaretX = int(std::lround(CX * Zoom));
  FCaretY = int(std::lround(CY * Zoom));
  FCaretH = std::max(1, int(std::lround(CH * Zoom)));

  // Without a painter the call only measures; positions, caret and text bottom are complete at
  // this point.
  if (!P)
    return true;
  // Draw runs of one format and one selection state at the zoom.
  P->setRenderHint(QPainter::TextAntialiasing, SmoothFont);
  P->setCompositionMode(QPainter::CompositionMode_SourceOver);
  const QColor BoxInv = BoxBrushStyle != 0 ? QColor(80, 80, 80) : Inverted(Qc(BoxBrushColor));
  size_t I = 0;
  while (I < Draws.size()) {
    const TDraw &D = Draws[I];
    const int Fi = OneFormat ? -1 : FIndex[size_t(D.I)];
    const bool Sel = HasSelection() && D.I >= FSelStart && D.I < FSelEnd;
    size_t J = I + 1;
    // A run is drawn from its first x alone, so it must end where a character does not directly
    // follow the one before, as in justified lines. The halves of a pair share one x because the
    // high half has width 0, so stretching does not part them.
    while (J < Draws.size() && Draws[J].Base == D.Base && Draws[J].I == Draws[J - 1].I + 1 &&
           (OneFormat ? -1 : FIndex[size_t(Draws[J].I)]) == Fi &&
           (HasSelection() && Draws[J].I >= FSelStart && Draws[J].I < FSelEnd) == Sel &&
           Draws[J].X == Draws[J - 1].X + FW[size_t(Draws[J - 1].I)])
      ++J;
    const TPxCharFormatRec &F = FmtOf(D.I);
    QString Run;
    int RunW = 0;
    for (size_t K = I; K < J; ++K) {
      const QChar C = FText[Draws[K].I];
      // Measure gives control characters the width of a blank, so they must be drawn as one.
      Run.append(C.unicode() < 32 ? QChar(u' ') : C);
      RunW += FW[size_t(Draws[K].I)];
    }
    const QFont Font = FontOf(F, Zoom);
    const int RX = X + int(std::lround(D.X * Zoom)), RB = Y + int(std::lround(D.Base * Zoom));
    const int Asc = int(std::lround(FAscent[size_t(D.I)] * Zoom));
    const int RH = int(std::lround(FH[size_t(D.I)] * Zoom));
    QColor Text = PlainColor ? Qc(FDefColor) : Qc(F.Color);
    // The mask wins over the selection, so neither inverted text nor the selection bar appears in
    // a mask pass.
    if (MaskColor) {
      Text = *MaskColor;
    } else if (Sel) {
      Text = Inverted(Text);
    }
    const QRect Cell(RX, RB - Asc, int(std::lround(RunW * Zoom)), RH);
    if (Sel && !MaskColor)
      P->fillRect(Cell, BoxInv);
    else if (!PlainColor && F.BrushStyle == 0 && PaintBox)
      P->fillRect(Cell, MaskColor ? *MaskColor : Qc(F.BackColor));
    P->setFont(Font);
    P->setPen(Text);
    P->drawText(QPoint(RX, RB), Run);
    I = J;
  }
  return true;
}
