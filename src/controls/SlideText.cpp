/*
 * Turns a slide's text template into a picture laid over the slide. ExpandSlideText yields the
 * lines, RenderSlideTextBlock measures and draws them into a block, PlaceSlideTextLayer adds
 * clipping, shadow, position and transparency, and DrawSlideTextLayer paints the result.
 * RenderPreviewTextBlock is a second way to a block, without wrapping. The functions share no
 * state, so the same style and image width have to be passed along the whole path.
 */
#include "SlideText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include "controls/ImgViewRoutines.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSoftShadow.h"
#include "platform/Graphics.h"

namespace {

Qt::Alignment HorizontalAlign(int Align) {
  return Align == 0 ? Qt::AlignLeft : Align == 1 ? Qt::AlignHCenter : Qt::AlignRight;
}

QColor Opaque(TColor Color) {
  return ToQColor(Color);
}

QImage Transparent(int W, int H) {
  // At least 1 x 1, because a QImage with a zero side is null and cannot be painted on.
  QImage R(std::max(1, W), std::max(1, H), QImage::Format_ARGB32_Premultiplied);
  R.fill(Qt::transparent);
  return R;
}

} // namespace

int SlideTextShadowMargin(bool Shadow) {
  return Shadow ? 3 : 0;
}

TPoint SlideTextPosition(int Position, int W, int H, int AreaW, int AreaH, bool Shadow, bool GrowAll, int OffsetX,
                         int OffsetY) {
  const int S = SlideTextShadowMargin(Shadow);
  if (GrowAll) {
    W += S;
    H += S;
  } else {
    if (Position >= 1)
      W += S;
    if (Position >= 3)
      H += S;
  }
  TPoint P;
  // A 100 x 30 block with the shadow at position 6 of an 800 x 600 area counts as 103 x 33 and
  // lands at (697, 567); offsets of -5 and -4 move it to (692, 563).
  switch (Position) {
  case 1: P = {AreaW / 2 - W / 2, 0}; break;
  case 2: P = {AreaW - W, 0}; break;
  case 3: P = {AreaW / 2 - W / 2, AreaH / 2 - H / 2}; break;
  case 4: P = {0, AreaH - H}; break;
  case 5: P = {AreaW / 2 - W / 2, AreaH - H}; break;
  case 6: P = {AreaW - W, AreaH - H}; break;
  default: break;
  }
  return {P.X + OffsetX, P.Y + OffsetY};
}

int SlideTextWrapWidth(int ImageWidth, int Position, int OffsetX, bool Shadow) {
  int W = ImageWidth - 8;
  // An offset takes room from the lines: once on the side a left or right block is anchored to,
  // twice for centred blocks, whose both halves must stay equal. Width 800, position 6, offset -5
  // and the shadow give 792 - 5 - 2 = 785.
  switch (Position) {
  case 0:
  case 4: W -= OffsetX; break;
  case 1:
  case 3:
  case 5: W -= std::abs(2 * OffsetX); break;
  case 2:
  case 6: W += OffsetX; break;
  default: break;
  }
  if (Shadow)
    W -= 2;
  return std::max(100, W);
}

QString ExpandFileIndex(const QString &Text, int Index, int Count) {
  if (!Text.contains(QLatin1String("($T)")) || Index <= 0 || Count < Index)
    return Text;
  QString R = Text;
  R.replace(QLatin1String("($T)"), QStringLiteral("[%1/%2]").arg(Index).arg(Count), Qt::CaseInsensitive);
  return R;
}

QStringList ExpandSlideText(const QString &Template, int Index, int Count,
                            const std::function<QString(const QString &)> &ExpandVariables) {
  QString Text = Template;
  Text.replace(QRegularExpression(QStringLiteral("\r\n|\r")), QStringLiteral("\n"));
  Text = ExpandFileIndex(Text, Index, Count);
  if (ExpandVariables)
    Text = ExpandVariables(Text);
  // Splitting comes last, so a variable whose value holds a line feed adds lines of its own.
  return Text.split(QLatin1Char('\n'));
}

int SlideTextTransparency(int Opacity) {
  // 80 percent gives 204. Halves go to the even neighbour in the default rounding mode: 30 percent
  // is 76.5 and gives 76, 50 percent is 127.5 and gives 128.
  return static_cast<int>(std::nearbyint(Opacity * 255 / 100.0));
}

QFont SlideTextFont(const TSlideTextStyle &Style, bool Antialiased) {
  TFont F;
  F.Name = Style.FontName;
  F.Size = Style.FontSize;
  F.Style = Style.FontStyle;
  QFont Q = F.ToQFont();
  Q.setStyleStrategy(Antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
  return Q;
}

bool SlideTextIsBlank(const QStringList &Lines) {
  return Lines.join(QLatin1Char('\n')).trimmed().isEmpty();
}

namespace {

int SlideTextFlags(const TSlideTextStyle &Style) {
  return int(HorizontalAlign(Style.Align)) | Qt::AlignTop | Qt::TextWordWrap;
}

} // namespace

QRect MeasureSlideTextLine(const QString &Line, const TSlideTextStyle &Style, int ImageWidth) {
  // Antialiasing follows the shadow setting here and in RenderSlideTextBlock; both must build the
  // same font, or the measured heights would not match the drawn lines.
  const QFontMetrics M(SlideTextFont(Style, Style.Shadow));
  const int Wrap = SlideTextWrapWidth(ImageWidth, Style.Position, Style.X, Style.Shadow);
  // A line that is blank after trimming is measured as one blank, so it keeps its height.
  const QRect R =
      M.boundingRect(QRect(0, 0, Wrap, 0), SlideTextFlags(Style), Line.trimmed().isEmpty() ? QStringLiteral(" ") : Line);
  return QRect(0, 0, R.width(), R.height());
}

QImage RenderSlideTextBlock(const QStringList &Lines, const TSlideTextStyle &Style, int ImageWidth) {
  const QFont Font = SlideTextFont(Style, Style.Shadow);
  const int Flags = SlideTextFlags(Style);
  const auto Measure = [&](const QString &Line) { return MeasureSlideTextLine(Line, Style, ImageWidth); };
  int W = 0, H = 0;
  for (qsizetype I = 0; I < Lines.size(); ++I) {
    const QRect R = Measure(Lines[I]);
    W = std::max(W, R.width());
    H += R.height() + (I > 0 ? 3 : 0);
  }
  QImage B = Transparent(W + 8, H + 6);
  QPainter P(&B);
  if (Style.Background)
    P.fillRect(B.rect(), Opaque(Style.BackgroundColor));
  P.setFont(Font);
  P.setPen(Opaque(Style.Color));
  int Y = 2;
  for (const QString &Line : Lines) {
    const int LineH = Measure(Line).height();
    P.drawText(QRect(3, Y, B.width() - 6, LineH), Flags, Line);
    Y += LineH + 3;
  }
  return B;
}

QImage RenderPreviewTextBlock(const QStringList &Lines, const TSlideTextStyle &Style, bool Antialiased,
                              int Bottom) {
  const QFont Font = SlideTextFont(Style, Antialiased);
  const QFontMetrics M(Font);
  int W = 0, H = 0;
  for (const QString &Line : Lines) {
    W = std::max(W, M.horizontalAdvance(QLatin1Char(' ') + Line + QLatin1Char(' ')));
    H += M.height() + 3;
  }
  QImage B = Transparent(W, H + Bottom);
  QPainter P(&B);
  P.setRenderHint(QPainter::TextAntialiasing, Antialiased);
  if (Style.Background)
    P.fillRect(B.rect(), Opaque(Style.BackgroundColor));
  P.setFont(Font);
  P.setPen(Opaque(Style.Color));
  int Y = 2;
  for (const QString &Line : Lines) {
    const QString Text = QLatin1Char(' ') + Line + QLatin1Char(' ');
    const int TW = M.horizontalAdvance(Text);
    // With the widest line at 200 pixels, a line of 120 starts at 40 when centred and at 80 when
    // aligned right.
    const int X = Style.Align == 0 ? 0 : Style.Align == 1 ? (W - TW) / 2 : W - TW;
    P.drawText(QRect(X, Y, TW, M.height()), Qt::AlignLeft | Qt::AlignTop, Text);
    Y += M.height() + 3;
  }
  return B;
}

std::unique_ptr<TPxBitmap> MakeSlideTextLayer(const QImage &Block, const TSlideTextStyle &Style) {
  if (Block.isNull())
    return nullptr;
  const int S = SlideTextShadowMargin(Style.Shadow);
  const int W = Block.width(), H = Block.height();
  // The margin is added at the right and bottom, where the shadow falls, while the clip keeps the
  // block itself within W x H.
  QImage Layer = Transparent(W + S, H + S);
  {
    QPainter P(&Layer);
    QPainterPath Clip;
    if (Style.Round)
      Clip.addRoundedRect(QRectF(0, 0, W, H), 2.5, 2.5);
    else
      Clip.addRect(QRectF(0, 0, W, H));
    P.setClipPath(Clip);
    P.drawImage(0, 0, Block);
  }
  if (!Style.Shadow)
    return ArgbToPxBitmap(Layer);
  // The shadow from the blurred, shifted alpha; the text goes over it with its own alpha.
  auto Shadow = ArgbToPxBitmap(Layer);
  AddSoftShadowToBitmap(Shadow.get(), 1, 1, 1, TPxPixelBGR24{0, 0, 0}, 0, false, true);
  // Layer stays unblurred, so the sharp text can be drawn once more over its own shadow.
  QImage Result = PxBitmapToArgb(Shadow.get()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    QPainter P(&Result);
    P.drawImage(0, 0, Layer);
  }
  return ArgbToPxBitmap(Result);
}

TSlideTextLayer PlaceSlideTextLayer(const QImage &Block, const QStringList &Lines, const TSlideTextStyle &Style,
                                    int ImageW, int ImageH) {
  TSlideTextLayer L;
  // Blank lines leave Bitmap null, which DrawSlideTextLayer skips, so a background box is not
  // shown for them either.
  if (SlideTextIsBlank(Lines))
    return L;
  L.Bitmap = MakeSlideTextLayer(Block, Style);
  L.Transparency = SlideTextTransparency(Style.Opacity);
  // The block's size goes in without the margin, because SlideTextPosition adds it; the layer's
  // size would count it twice.
  L.Pos = SlideTextPosition(Style.Position, Block.width(), Block.height(), ImageW, ImageH, Style.Shadow, true,
                            Style.X, Style.Y);
  return L;
}

void DrawSlideTextLayer(QImage &Target, const TSlideTextLayer &Layer, QPoint Origin) {
  if (!Layer.Bitmap || Layer.Bitmap->IsEmpty())
    return;
  QPainter P(&Target);
  // Despite its name, 255 means fully opaque here and 204 paints at 0.8. The clamp covers
  // percentages outside 0 to 100.
  P.setOpacity(std::clamp(Layer.Transparency, 0, 255) / 255.0);
  P.drawImage(Origin + QPoint(Layer.Pos.X, Layer.Pos.Y), PxBitmapToArgb(Layer.Bitmap.get()));
}
