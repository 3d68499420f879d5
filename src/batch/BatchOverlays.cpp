/*
 * Draws text blocks and watermark pictures onto a bitmap. DrawTextOverlay and DrawWatermark each
 * work out the size and place of a block, describe it in a TLayerJob and hand that to
 * ComposeLayer, which does the actual change to the image. For text, LayOutTextBlock first fixes
 * the wrap width, the shortened lines and their heights, and PaintTextBlock then draws from those
 * figures. The job's callbacks refer to locals of the drawing function, so the job has to be
 * composed before that function returns.
 */
#include "BatchOverlays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include "settings/OptionsInfo.h"
#include "controls/ImgViewRoutines.h"
#include "controls/SlideText.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSoftShadow.h"
#include "platform/Graphics.h"
#include "platform/base/Exceptions.h"

namespace {

// Red is in the lowest byte of a TColor: 0x754D07 gives 7, 0x4D = 77 and 0x75 = 117. The result
// has alpha 255, which ComposeLayer needs when it compares whole pixels with the key.
QRgb PlainRgb(TColor C) {
  const int32_t V = C;
  return qRgb(V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF);
}

int OverlayAlpha(int Opacity) {
  return SlideTextTransparency(std::clamp(Opacity, 0, 100));
}

// Measuring and drawing both take their flags from here, so a line wraps the same way in both. Any
// value other than 0 and 1 counts as right.
int TextFlags(int Align) {
  const Qt::Alignment H = Align == 0 ? Qt::AlignLeft : Align == 1 ? Qt::AlignHCenter : Qt::AlignRight;
  return int(H) | Qt::AlignTop | Qt::TextWordWrap;
}

// The image's pixels in R (inside the image) as ARGB32; opaque unless WithAlpha.
QImage ReadRect(TPxBitmap *B, const QRect &R, bool WithAlpha) {
  // Reads through 24-bit pixel addresses without bounds checks: the image must already be pxRGB24
  // and R must lie inside it. ComposeLayer sees to both.
  QImage Out(R.size(), QImage::Format_ARGB32);
  for (int Y = 0; Y < R.height(); ++Y) {
    auto *Row = reinterpret_cast<QRgb *>(Out.scanLine(Y));
    for (int X = 0; X < R.width(); ++X) {
      const TPxPixelBGR24 P = *B->GetPixelRGB24Address(R.x() + X, R.y() + Y);
      Row[X] = qRgba(P.r, P.g, P.b, WithAlpha ? B->GetAlpha(R.x() + X, R.y() + Y) : 255);
    }
  }
  return Out;
}

void WriteRect(TPxBitmap *B, const QRect &R, const QImage &Source, bool WithAlpha) {
  // The composed copy is premultiplied; converting back gives the plain colour values that the
  // bitmap stores.
  const QImage Img = Source.convertToFormat(QImage::Format_ARGB32);
  TPxBitmap *A = WithAlpha ? B->GetAlphaChannel() : nullptr;
  for (int Y = 0; Y < R.height(); ++Y) {
    const auto *Row = reinterpret_cast<const QRgb *>(Img.constScanLine(Y));
    for (int X = 0; X < R.width(); ++X) {
      *B->GetPixelRGB24Address(R.x() + X, R.y() + Y) =
          TPxPixelBGR24{uint8_t(qBlue(Row[X])), uint8_t(qGreen(Row[X])), uint8_t(qRed(Row[X]))};
      if (A)
        A->SetPixel8(R.x() + X, R.y() + Y, uint8_t(qAlpha(Row[X])));
    }
  }
  if (A)
    A->SetFull(false);
}

// One overlay: a layer over Block (image coordinates, may reach outside) painted in layer
// coordinates, Key made transparent, the soft shadow, the opacity, the merge and the glyph pass.
struct TLayerJob {
  QRect Block;
  std::function<void(QPainter &)> Paint;
  bool UseKey = false;
  QRgb Key = 0;
  bool Shadow = false, ShadowOnly = false;
  int Alpha = 255;
  std::function<void(QPainter &)> GlyphPass;
};

// Returns false only when the block misses the image altogether, and then the image has not been
// touched, not even its pixel format.
bool ComposeLayer(TPxBitmap *Image, const TLayerJob &J) {
  const QRect ImageRect(0, 0, Image->GetWidth(), Image->GetHeight());
  const QRect Visible = J.Block & ImageRect;
  if (Visible.isEmpty())
    return false;
  // The shadow reads a few pixels around what shows; nothing further is allocated.
  const QRect Region = J.Block & Visible.adjusted(-4, -4, 4, 4);
  // Only the visible part plus up to 4 pixels of the block around it is built. For a 50 x 50 block
  // at (90, 90) on a 100 x 100 image, 10 x 10 pixels are visible and the layer is 14 x 14.
  QImage Layer(Region.size(), QImage::Format_ARGB32);
  // Starting from the key colour means that whatever Paint leaves uncovered, such as clipped
  // corners or the shadow margin, turns transparent below.
  Layer.fill(J.UseKey ? J.Key : qRgba(0, 0, 0, 0));
  {
    QPainter P(&Layer);
    // Lets Paint work from the block's own corner. For a block starting at x = -20 the region
    // starts at -4, so the shift is -16 and the block's column 16 is the layer's first.
    P.translate(J.Block.topLeft() - Region.topLeft());
    J.Paint(P);
  }
  // Only exact matches are cleared. A pixel blended with the key colour would stay as a coloured
  // fringe, which is why text over the key is drawn without antialiasing.
  if (J.UseKey) {
    for (int Y = 0; Y < Layer.height(); ++Y) {
      auto *Row = reinterpret_cast<QRgb *>(Layer.scanLine(Y));
      for (int X = 0; X < Layer.width(); ++X)
        if (Row[X] == J.Key)
          Row[X] = qRgba(0, 0, 0, 0);
    }
  }
  // Runs after the key pass, so the shadow is made from the layer's final transparency.
  if (J.Shadow) {
    auto Px = ArgbToPxBitmap(Layer);
    AddSoftShadowToBitmap(Px.get(), 1, 1, 1, TPxPixelBGR24{0, 0, 0}, 0, false, J.ShadowOnly);
    Layer = PxBitmapToArgb(Px.get());
  }
  // ReadRect and WriteRect need 24-bit pixels. The image itself is converted and keeps the new
  // format afterwards.
  if (Image->GetPixelFormat() != pxRGB24)
    Image->ConvertTo(pxRGB24);
  const bool WithAlpha = Image->HasAlphaChannel();
  QImage Copy = ReadRect(Image, Visible, WithAlpha).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    QPainter P(&Copy);
    // Stays in force for the glyph pass too, so text without a box fades in step with its shadow.
    P.setOpacity(J.Alpha / 255.0);
    // The offset is negative where the region reaches beyond the visible part, so the extra margin
    // falls outside the copy.
    P.drawImage(Region.topLeft() - Visible.topLeft(), Layer);
    if (J.GlyphPass) {
      P.translate(J.Block.topLeft() - Visible.topLeft());
      // Set after the translation and therefore in block coordinates; it keeps the glyphs from
      // spilling out of the block.
      P.setClipRect(QRect(QPoint(0, 0), J.Block.size()));
      J.GlyphPass(P);
    }
  }
  WriteRect(Image, Visible, Copy, WithAlpha);
  return true;
}

void ClipBox(QPainter &P, const QRect &Box, bool Round) {
  QPainterPath Clip;
  if (Round)
    Clip.addRoundedRect(QRectF(Box), 2.5, 2.5);
  else
    Clip.addRect(QRectF(Box));
  P.setClipPath(Clip);
}

// The block's lines in the text colour, from the top; the fill first unless GlyphsOnly.
void PaintTextBlock(QPainter &P, const TTextBlockLayout &L, const TTextOverlay &O, bool GlyphsOnly) {
  if (!GlyphsOnly)
    P.fillRect(QRect(0, 0, L.Width, L.Height), O.Background ? ToQColor(O.BackgroundColor) : QColor(PlainRgb(TextBlockKey)));
  // Smooth edges are used only where the glyphs blend with a real background, either the box
  // colour or the image. Over the key colour they must be hard.
  P.setFont(OverlayFont(O, GlyphsOnly || O.Background));
  P.setPen(ToQColor(O.Color));
  P.setBrush(Qt::NoBrush);
  int Top = 0;
  for (qsizetype I = 0; I < L.Lines.size(); ++I) {
    // The block is 8 wider than its widest line and the text gets 6 less than the block: a widest
    // line of 200 gives a block of 208 and 202 for the text, so it does not wrap anew. The step of
    // 3 between lines matches LayOutTextBlock.
    P.drawText(QRect(3, Top, L.Width - 6, L.Heights[I]), TextFlags(O.Align), L.Lines[I]);
    Top += L.Heights[I] + 3;
  }
}

} // namespace

// Copies the values unchecked; odd ones are dealt with where they are used, for instance by the
// clamp in OverlayAlpha and the minimum size in OverlayFont.
TTextOverlay TextOverlayOf(const TOptionsInfo &I) {
  TTextOverlay O;
  O.Text = I.Text;
  O.FontName = I.TextFont;
  O.FontStyle = I.TextStyle;
  O.FontSize = I.TextSize;
  O.Color = I.TextColor;
  O.Align = I.TextAlign;
  O.Position = I.TextPosition;
  O.X = I.TextX;
  O.Y = I.TextY;
  O.Shadow = I.TextShadow;
  O.Background = I.TextBackground;
  O.BackgroundColor = I.TextBackgroundColor;
  O.Round = I.TextRound;
  O.Opacity = I.TextTrans;
  return O;
}

TWatermarkOverlay WatermarkOverlayOf(const TOptionsInfo &I) {
  TWatermarkOverlay O;
  O.FileName = I.ImageFilename;
  O.Position = I.WaterPosition;
  O.X = I.WaterX;
  O.Y = I.WaterY;
  O.Shadow = I.WaterShadow;
  O.Background = I.WaterBackground;
  O.Round = I.WaterRound;
  O.Opacity = I.WaterTrans;
  return O;
}

TPoint OverlayPosition(int Position, int W, int H, int IW, int IH, bool Shadow, int OffsetX, int OffsetY) {
  return SlideTextPosition(Position, W, H, IW, IH, Shadow, true, OffsetX, OffsetY);
}

QFont OverlayFont(const TTextOverlay &O, bool Antialiased) {
  TSlideTextStyle S;
  S.FontName = O.FontName;
  S.FontStyle = O.FontStyle;
  // A font needs a size above zero, so 0 and negative sizes become 1.
  S.FontSize = std::max(1, O.FontSize);
  return SlideTextFont(S, Antialiased);
}

// Takes the margins and the horizontal offset off the image width, in 64 bits so that extreme
// offsets cannot overflow. For 800 pixels, position 6, X = -20 and a shadow: 788, then 768, then
// 766. At positions 1, 3 and 5 the offset counts twice whatever its sign, so X = 20 leaves 748
// before the shadow. A 60 pixel image still wraps at 100, the lower limit.
int OverlayWrapWidth(int ImageWidth, const TTextOverlay &O) {
  int64_t A = std::max(10, ImageWidth - 12);
  switch (O.Position) {
  case 1:
  case 3:
  case 5: A -= std::abs(2 * int64_t(O.X)); break;
  case 2:
  case 6: A += O.X; break;
  default: A -= O.X; break;
  }
  if (O.Shadow)
    A -= 2;
  return static_cast<int>(std::clamp<int64_t>(A, 100, 1 << 24));
}

namespace {

// Words wider than Wrap end in an ellipsis (the blanks between words stay).
QString ElideWideWords(const QFontMetrics &M, const QString &Line, int Wrap) {
  static const QRegularExpression Word(QStringLiteral("\\S+"));
  QString R = Line;
  QList<QRegularExpressionMatch> Wide;
  for (auto It = Word.globalMatch(Line); It.hasNext();) {
    const auto Match = It.next();
    if (M.horizontalAdvance(Match.captured()) > Wrap)
      Wide << Match;
  }
  // Goes from the last match to the first, because a replacement changes the text's length and
  // would shift the positions of the matches after it.
  for (qsizetype I = Wide.size() - 1; I >= 0; --I)
    R.replace(Wide[I].capturedStart(), Wide[I].capturedLength(),
              M.elidedText(Wide[I].captured(), Qt::ElideRight, Wrap));
  return R;
}

} // namespace

QRect MeasureTextLine(const QFont &Font, const QString &Line, int Wrap, int Align) {
  const QFontMetrics M(Font);
  // A blank line is replaced by one space so that it keeps a line's height.
  const QString Text = Line.trimmed().isEmpty() ? QStringLiteral(" ") : ElideWideWords(M, Line, Wrap);
  const QRect R = M.boundingRect(QRect(0, 0, Wrap, 0), TextFlags(Align), Text);
  // The left edge is dropped, since centred or right-aligned text starts further in and only its
  // extent matters for the block.
  return QRect(0, 0, R.width(), R.height());
}

TTextBlockLayout LayOutTextBlock(const QStringList &Lines, const TTextOverlay &O, int ImageWidth) {
  TTextBlockLayout L;
  const QFont Font = OverlayFont(O, O.Background);
  const QFontMetrics M(Font);
  L.Wrap = OverlayWrapWidth(ImageWidth, O);
  int64_t W = 0, H = 0;
  for (qsizetype I = 0; I < Lines.size(); ++I) {
    const QRect R = MeasureTextLine(Font, Lines[I], L.Wrap, O.Align);
    L.Lines << ElideWideWords(M, Lines[I], L.Wrap);
    L.Heights << R.height();
    W = std::max<int64_t>(W, R.width());
    // The gap is counted from the second line on: two lines of 30 give 63, and the block becomes
    // 65 high.
    H += R.height() + (I > 0 ? 3 : 0);
  }
  // The sums are kept in 64 bits and capped before they are narrowed to int.
  L.Width = static_cast<int>(std::min<int64_t>(W + 8, 1 << 28));
  L.Height = static_cast<int>(std::min<int64_t>(H + 2, 1 << 28));
  return L;
}

bool DrawTextOverlay(TPxBitmap *Image, const QStringList &Lines, const TTextOverlay &O) {
  try {
    if (!Image || Image->IsEmpty() || SlideTextIsBlank(Lines))
      return false;
    const int IW = Image->GetWidth(), IH = Image->GetHeight();
    const TTextBlockLayout L = LayOutTextBlock(Lines, O, IW);
    const int S = SlideTextShadowMargin(O.Shadow);
    const TPoint At = OverlayPosition(O.Position, L.Width, L.Height, IW, IH, O.Shadow, O.X, O.Y);
    TLayerJob J;
    // The shadow margin extends the block to the right and downwards; the text itself stays in the
    // L.Width x L.Height part.
    J.Block = QRect(At.X, At.Y, L.Width + S, L.Height + S);
    J.UseKey = true;
    // With a box the key serves the corners cut off by ClipBox; without one it is also the fill
    // behind the text.
    J.Key = PlainRgb(O.Background ? OverlayBoxKey : TextBlockKey);
    J.Paint = [&](QPainter &P) {
      ClipBox(P, QRect(0, 0, L.Width, L.Height), O.Round);
      // Without a box the text is painted here merely as the source of the shadow. With neither
      // box nor shadow the layer stays pure key colour, vanishes, and the glyph pass does the
      // whole drawing.
      if (O.Background || O.Shadow)
        PaintTextBlock(P, L, O, false);
    };
    J.Shadow = O.Shadow;
    J.ShadowOnly = !O.Background;
    J.Alpha = OverlayAlpha(O.Opacity);
    // Without a box the glyphs go straight onto the image, antialiased against its pixels.
    if (!O.Background)
      J.GlyphPass = [&](QPainter &P) { PaintTextBlock(P, L, O, true); };
    return ComposeLayer(Image, J);
  } catch (...) {
    return false;
  }
}

// Reason doubles as the result: it stays empty on success, and the failure paths meet at the end,
// where Into is emptied.
bool LoadWatermarkImage(const QString &FileName, TPxBitmap &Into, QString *Error) {
  QString Reason;
  try {
    Into.FreeImage(true);
    const QFileInfo Info(FileName);
    if (FileName.isEmpty() || !Info.exists() || Info.isDir()) {
      Reason = QStringLiteral("the file does not exist");
    } else {
      TImgIO IO;
      // Decoding goes into a local bitmap, and Into receives it only after the abort flag and the
      // empty test have passed.
      TPxBitmap Loaded;
      IO.SetAttachedPxBitmap(&Loaded);
      IO.IOParams()->JPEG_ENABLEADJUSTORIENTATION = true;
      IO.IOParams()->TIFF_AUTOORIENT = true;
      IO.LoadFromFileAuto(FileName);
      const bool Failed = IO.AbortFlag() || Loaded.IsEmpty();
      // Loaded is declared after IO and so is destroyed first; detaching it keeps IO from holding
      // a pointer to a dead bitmap.
      IO.SetAttachedPxBitmap(nullptr);
      if (Failed)
        Reason = QStringLiteral("it is not an image that can be read");
      else
        Into.Assign(&Loaded);
    }
  } catch (const Exception &E) {
    Reason = E.Message();
  } catch (const std::exception &E) {
    Reason = QString::fromLocal8Bit(E.what());
  }
  if (Reason.isEmpty())
    return true;
  // Covers an exception raised while Into was being filled.
  Into.FreeImage(true);
  if (Error)
    *Error = Reason;
  return false;
}

bool DrawWatermark(TPxBitmap *Image, TPxBitmap *Watermark, const TWatermarkOverlay &O) {
  try {
    if (!Image || Image->IsEmpty() || !Watermark || Watermark->IsEmpty())
      return false;
    const int IW = Image->GetWidth(), IH = Image->GetHeight();
    const QImage Picture = PxBitmapToArgb(Watermark);
    const int W = Picture.width(), H = Picture.height();
    const int S = SlideTextShadowMargin(O.Shadow);
    const TPoint At = OverlayPosition(O.Position, W, H, IW, IH, O.Shadow, O.X, O.Y);
    TLayerJob J;
    J.Block = QRect(At.X, At.Y, W + S, H + S);
    if (Watermark->HasAlphaChannel()) {
      J.Paint = [&](QPainter &P) {
        // Copies colour and alpha as they are instead of blending them with the layer.
        P.setCompositionMode(QPainter::CompositionMode_Source);
        P.drawImage(0, 0, Picture);
      };
    } else {
      J.UseKey = true;
      // Forcing the alpha to 255 makes the corner colour comparable with the layer's opaque
      // pixels. A white bottom-right pixel thus makes white transparent throughout the picture,
      // not just at its edge.
      J.Key = O.Background ? PlainRgb(OverlayBoxKey) : (Picture.pixel(W - 1, H - 1) | 0xFF000000u);
      J.Paint = [&](QPainter &P) {
        // Corners are rounded only when both Background and Round are set; otherwise the clip is a
        // plain rectangle that covers the whole picture.
        ClipBox(P, QRect(0, 0, W + 1, H + 1), O.Background && O.Round);
        P.drawImage(0, 0, Picture);
      };
    }
    J.Shadow = O.Shadow;
    J.Alpha = OverlayAlpha(O.Opacity);
    return ComposeLayer(Image, J);
  } catch (...) {
    return false;
  }
}
