/*
 * Paints the cells of a thumbnail list and shows their tool tips. For each cell, paint fetches the
 * record and hands it to DrawThumbnailItem, which takes colours and options from FSettings, fixed
 * measures from MetricsTable and the picture from the model's cache or the delegate's own. Page
 * badge and information label are first drawn into the shared image FLabel and then copied to the
 * cell in parts, so each must be copied before the next one is drawn. Cut captions are stored in
 * the record for later paints.
 */
#include "ThumbnailDelegate.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "controls/FileListModel.h"
#include "controls/FolderScan.h"
#include "imagecore/PxBitmap.h"
#include "platform/Bitmap.h"

namespace {

// Fixed measures for one thumbnail width, in pixels. SpacingX and SpacingY are the whole cell,
// ImageW and ImageH the picture area inside it, and YOffset the gap above the thumbnail.
struct TMetricsRow {
  int Width, Height, SpacingX, SpacingY, ImageW, ImageH, FullScreenAdd, SampleW, SampleH;
  QPoint Pos[4];
  int YOffset;
};

// A row's place is also the size index ThumbnailSizeOfIndex takes, so the order matters, and a new
// row needs the bound there changed too.
const TMetricsRow MetricsTable[] = {
    {60, 45, 78, 85, 60, 60, 163, 24, 18, {{4, 3}, {32, 3}, {4, 23}, {32, 23}}, 5},
    {80, 60, 98, 110, 80, 87, 190, 32, 24, {{6, 5}, {42, 5}, {6, 31}, {42, 31}}, 6},
    {120, 90, 138, 145, 120, 120, 220, 48, 36, {{8, 8}, {64, 8}, {8, 48}, {64, 48}}, 8},
    {160, 120, 178, 175, 160, 150, 253, 64, 48, {{13, 10}, {82, 10}, {13, 63}, {82, 63}}, 8},
    {200, 150, 218, 205, 200, 180, 283, 84, 63, {{11, 10}, {104, 10}, {11, 78}, {104, 78}}, 8},
};

// Per width: where the label goes (left offset with tagging, without).
int LabelLeft(int Width, bool Tagging) {
  switch (Width) {
  case 120: return Tagging ? 18 : 5;
  case 160: return Tagging ? 33 : 25;
  case 200: return Tagging ? 50 : 45;
  default: return 5;
  }
}

int FolderLabelLeft(int Width) {
  return Width == 160 ? 25 : (Width == 200 ? 45 : 5);
}

// Windows' Rectangle(L, T, R, B): pen centred on the outline of L..R-1, T..B-1, brush inside.
void DrawShape(QPainter &P, int L, int T, int R, int B, int Border, int Corner) {
  // The pen covers one column and one row more than the rectangle's size: L 4 and R 134 give a
  // width of 129 and touch columns 4 to 133.
  const QRect Box(L, T, R - L - 1, B - T - 1);
  // Border 1 means square corners. Other values give round ones, also 0, which gets here for a
  // focused or selected cell. Corner is a diameter, so it is halved to the radius Qt expects.
  if (Border == 1 || Corner <= 0)
    P.drawRect(Box);
  else
    P.drawRoundedRect(Box, Corner / 2.0, Corner / 2.0, Qt::AbsoluteSize);
}

// How far the ink of Text stands above a line whose top is where the text is drawn: accents over
// capitals may rise above the font's ascent.
int InkAboveLine(const QFontMetrics &FM, const QString &Text) {
  // The tight rectangle's top is measured from the baseline, negative upwards: an ascent of 12 and
  // a top of -14 give 2, a top of -9 gives 0.
  return std::max(0, -(FM.ascent() + FM.tightBoundingRect(Text).top()));
}

} // namespace

TThumbCellMetrics ThumbCellMetrics(int ThumbnailWidth, bool ShowFileName) {
  TThumbCellMetrics M;
  for (const TMetricsRow &Row : MetricsTable) {
    if (Row.Width != ThumbnailWidth)
      continue;
    M.Known = true;
    // Without file names the cell loses 12 pixels of height: 145 becomes 133 at width 120. For a
    // width not in the table nothing is set here, so callers test Known.
    M.Spacing = QSize(Row.SpacingX, Row.SpacingY - (ShowFileName ? 0 : 12));
    M.ImageList = QSize(Row.ImageW, Row.ImageH);
    M.FullScreenAdd = Row.FullScreenAdd;
    M.Sample = QSize(Row.SampleW, Row.SampleH);
    std::copy(std::begin(Row.Pos), std::end(Row.Pos), M.SamplePos);
    M.ThumbYOffset = Row.YOffset;
  }
  return M;
}

QSize ThumbnailSizeOfIndex(int Index) {
  // An index outside the table falls back to 120 x 90.
  if (Index < 0 || Index > 4)
    Index = 2;
  return QSize(MetricsTable[Index].Width, MetricsTable[Index].Height);
}

QString CutCaption(const QString &Caption, const QFontMetrics &Metrics, int Width) {
  const int Limit = Width - 1;
  if (Metrics.horizontalAdvance(Caption) <= Limit)
    return Caption;
  const QString Dots = QStringLiteral("...");
  qsizetype N = 0;
  // Cuts at the first character that no longer fits together with the dots. When not even one
  // fits, the result is empty rather than bare dots.
  while (N < Caption.size() && Metrics.horizontalAdvance(Caption.left(N + 1) + Dots) <= Limit)
    ++N;
  return N == 0 ? QString() : Caption.left(N) + Dots;
}

const QImage &ThumbnailImage(TPxBitmap &Thumbnail) {
  // The conversion stays in the bitmap, so later calls skip it. The returned reference points into
  // Thumbnail and must not outlive it.
  if (Thumbnail.Location() != pxTBitmap)
    Thumbnail.SetLocation(pxTBitmap);
  return Thumbnail.GetVclBitmap()->Image();
}

TThumbnailDelegate::TThumbnailDelegate(QObject *Parent) : QStyledItemDelegate(Parent), FLabel(120, 14, QImage::Format_RGB32) {}

void TThumbnailDelegate::SetSettings(const TThumbCellSettings &Settings) {
  FSettings = Settings;
}

QSize TThumbnailDelegate::CellSize() const {
  const TThumbCellMetrics M = ThumbCellMetrics(FSettings.ThumbnailWidth, !FSettings.HideFileNames);
  // A width outside the table, such as 100 x 75, gets a cell of 118 x 130.
  return M.Known ? M.Spacing : QSize(FSettings.ThumbnailWidth + 18, FSettings.ThumbnailHeight + 55);
}

QRect TThumbnailDelegate::IconRect(const QRect &Cell) const {
  const TThumbCellMetrics M = ThumbCellMetrics(FSettings.ThumbnailWidth, !FSettings.HideFileNames);
  return QRect(Cell.topLeft(), QSize(CellSize().width(), (M.Known ? M.ImageList.height() : FSettings.ThumbnailHeight) + 4));
}

QSize TThumbnailDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
  return CellSize();
}

QFont TThumbnailDelegate::LabelFont(int PointSize, bool Bold) const {
  QFont F(QStringLiteral("Verdana"));
  // Pixels at a fixed 96 dpi, 7 points giving 9 and 8 points giving 11, keep the text in
  // proportion to the 14-pixel-high FLabel on any screen.
  F.setPixelSize(static_cast<int>(std::lround(PointSize * 96.0 / 72.0)));
  F.setBold(Bold);
  return F;
}

void TThumbnailDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                               const QModelIndex &Index) const {
  // The role carries a plain pointer to the record, which is not const because painting stores the
  // cut caption in it.
  auto *R = static_cast<TMyMCThumbnail *>(Index.data(TFileListModel::RecordRole).value<void *>());
  if (!R)
    return;
  const auto *View = qobject_cast<const QAbstractItemView *>(Option.widget);
  // Rows alone are compared, so the column of the current index does not matter.
  const bool Focused = View && View->currentIndex().row() == Index.row();
  const bool Selected = Option.state & QStyle::State_Selected;
  Painter->save();
  const auto *Model = qobject_cast<const TFileListModel *>(Index.model());
  DrawThumbnailItem(*Painter, Option.rect, *R, Index.row(), Focused, Selected, Option.font,
                    Model ? &Model->Pictures() : nullptr);
  Painter->restore();
}

bool TThumbnailDelegate::helpEvent(QHelpEvent *Event, QAbstractItemView *View, const QStyleOptionViewItem &,
                                   const QModelIndex &Index) {
  if (!Event || Event->type() != QEvent::ToolTip)
    return false;
  const auto *R = static_cast<TMyMCThumbnail *>(Index.data(TFileListModel::RecordRole).value<void *>());
  // Returning true marks the event as handled, also when there is nothing to show, so the base
  // class adds no tip of its own.
  if (!ShowTips || !R) {
    QToolTip::hideText();
    return true;
  }
  // The hint window places "@" texts as thumbnail hints; a tool tip shows the lines.
  QString Tip = InfoTipText(*R);
  Tip.remove(0, 1);
  Tip.replace(u'\r', u'\n');
  QToolTip::showText(Event->globalPos(), Tip, View);
  return true;
}

void TThumbnailDelegate::DrawThumbnailItem(QPainter &P, const QRect &Cell, TMyMCThumbnail &R, int Row,
                                           bool Focused, bool Selected, const QFont &ListFont,
                                           TThumbPictures *Pictures) const {
  const TThumbCellSettings &S = FSettings;
  const int TW = S.ThumbnailWidth, TH = S.ThumbnailHeight;
  const TThumbCellMetrics M = ThumbCellMetrics(TW, !S.HideFileNames);
  // The icon rectangle, right and bottom exclusive.
  const QRect Icon = IconRect(Cell);
  // For width 120 and a cell at (0, 0) the icon box is 138 x 124, and the insets below leave L 4,
  // T 4, Rt 134 and B 120.
  int L = Icon.left(), T = Icon.top(), Rt = L + Icon.width(), B = T + Icon.height();
  const int MinSide = S.StripCells ? 19 : 29;
  if (Rt - L <= MinSide || B - T <= MinSide)
    return;
  const int LabelTopOfCell = B; // the caption's row starts under the icon box
  L += 4;
  T += 4;
  Rt -= 4;
  B -= 4;
  P.setRenderHint(QPainter::Antialiasing, false);
  P.setRenderHint(QPainter::SmoothPixmapTransform, false);

  // Frame.
  bool FolderDropTarget = false;
  P.setBrush(S.ListColor);
  // Focus wins over selection, and both draw a frame even when ThumbnailBorder is 0.
  if (Focused) {
    P.setPen(QPen(Selected ? S.SelectedBorderColor : S.BorderColor, 5));
    DrawShape(P, L, T, Rt, B, S.ThumbnailBorder, 3);
  } else if (Selected) {
    P.setPen(QPen(S.SelectedBorderColor, 2));
    DrawShape(P, L, T, Rt, B, S.ThumbnailBorder, 8);
  } else if (S.ThumbnailBorder != 0) {
    P.setPen(QPen(S.BorderColor, 1));
    DrawShape(P, L, T, Rt, B, S.ThumbnailBorder, 16);
  }
  // Passed on to DrawItemInfoLabel, so that the label's background takes the same indicator colour
  // as the folder's box.
  if (Row == S.DropIndex && R.IsFolder)
    FolderDropTarget = true;

  // Drop mark.
  if (Row == S.DropIndex) {
    if (R.IsFolder) {
      // Clears the inside of the frame drawn above before the box is drawn again in the indicator
      // colour.
      P.fillRect(QRect(L, T, Rt - L, B - T), S.ListColor);
      P.setBrush(S.DragIndicatorColor);
      P.setPen(QPen(S.ThumbnailBorder == 0 ? S.DragIndicatorColor : S.BorderColor, 1));
      DrawShape(P, L, T, Rt, B, S.ThumbnailBorder == 2 ? 2 : 1, 16);
    } else {
      P.setPen(Qt::NoPen);
      P.setBrush(S.DragIndicatorColor);
      auto Bar = [&P](int X1, int Y1, int X2, int Y2) { P.drawRect(QRect(X1, Y1, X2 - X1, Y2 - Y1)); };
      if (S.DropBefore) {
        const int X = L <= 9 ? L + 1 : L;
        Bar(X - 4, T, X - 3, B + 2);
        Bar(X - 7, T - 1, X, T);
        Bar(X - 7, B + 2, X, B + 3);
      } else {
        Bar(Rt + 4, T, Rt + 5, B + 2);
        Bar(Rt + 1, T - 1, Rt + 8, T);
        Bar(Rt + 1, B + 2, Rt + 8, B + 3);
      }
    }
  }

  // Picture.
  TPxBitmap *Picture = (Pictures ? *Pictures : FOwnPictures).Picture(R);
  // A picture still on its way is null; the rest of the cell is painted without it.
  if (Picture && !Picture->IsEmpty()) {
    // An exception must not leave a Qt paint handler, so a failed conversion just leaves the
    // picture out.
    try {
      const QImage &Image = ThumbnailImage(*Picture);
      int W = Image.width(), H = Image.height();
      // A picture not marked ready is scaled to fit, up or down, with its proportions kept: 300 x
      // 200 in 120 x 90 uses 0.4 and becomes 120 x 80.
      if (!R.ThumbReady && W > 0 && H > 0) {
        const double Scale = std::min(double(TW) / W, double(TH) / H);
        W = static_cast<int>(std::lround(W * Scale));
        H = static_cast<int>(std::lround(H * Scale));
      }
      // The inset of 4 in L plus 5 makes 9, half of the 18 pixels by which each table cell is
      // wider than its thumbnail, so the picture is centred.
      const int X = M.Known ? L + (S.StripCells ? M.ThumbYOffset : 5) + (TW - W) / 2 : 0;
      const int Y = T + (TH - H) / 2 + M.ThumbYOffset;
      if (R.ThumbReady)
        P.drawImage(X, Y, Image);
      else
        P.drawImage(QRect(X, Y, W, H), Image);
    } catch (...) {
    }
  }

  // Tag box.
  P.setBrush(S.ListColor);
  if (S.EnableImageTagging && !R.IsFolder && TW > 79) {
    P.setPen(QPen(S.BorderColor, 1));
    // The outline spans 11 pixels and the tag mark 7, which leaves a gap of one pixel all round.
    P.drawRect(QRect(L + 5, B - 16, 10, 10));
    if (R.IsTagged)
      P.fillRect(QRect(L + 7, B - 14, 7, 7), S.TagColor);
  }

  // Page badge.
  if (R.PageCount > 0) {
    const int W = DrawPageCountBadge(R);
    // W + 3 by 11 is the badge with its frame. It is copied now because DrawItemInfoLabel refills
    // FLabel.
    P.drawImage(QPoint(L + 5, T + 5), FLabel, QRect(0, 0, W + 3, 11));
  }

  // Information label.
  const int Top = T + TH + 9;
  if (TW > 79) {
    DrawItemInfoLabel(R, FolderDropTarget);
    const bool Tagging = S.EnableImageTagging;
    if (!R.IsFolder) {
      // The 120-pixel label does not fit this cell, so just the part with the size or "N/A" is
      // copied and the type name is left out.
      if (TW == 80) {
        const QFontMetrics FM(LabelFont(7));
        if (!(R.ImageWidth >= 1 && R.ImageHeight >= 1)) {
          const int W = FM.horizontalAdvance(QStringLiteral("N/A"));
          // "N/A" ends at 105 with tagging and at 115 without. If it is 20 wide it starts at 85 or
          // 95, so copying from 80 or 90 takes it in with a small margin.
          if (Tagging)
            P.drawImage(QPoint(L + (73 - W) / 2 + 5, Top - 2), FLabel, QRect(80, 0, W + 12, 12));
          else
            P.drawImage(QPoint(L + (85 - W) / 2, Top - 2), FLabel, QRect(90, 0, W + 5, 12));
        } else {
          const int W = FM.horizontalAdvance(QStringLiteral("%1x%2").arg(R.ImageWidth).arg(R.ImageHeight));
          const int E = (80 - W) / 2;
          P.drawImage(QPoint(L + E + (Tagging ? 7 : 0), Top - 2), FLabel, QRect(0, 0, W + 5, 12));
        }
      } else if (TW == 120 || TW == 160 || TW == 200) {
        P.drawImage(QPoint(L + LabelLeft(TW, Tagging), Top), FLabel, QRect(0, 0, Tagging ? 105 : 120, 12));
      }
    } else if (S.HideFileNames) {
      if (TW == 80) {
        const QFontMetrics FM(LabelFont(8));
        const QString Name = R.DisplayName.isEmpty() ? R.FileName : R.DisplayName;
        const int W = FM.horizontalAdvance(Name);
        // G repeats the left margin DrawItemInfoLabel gives the centred name, and both must use
        // the same font. A name 60 wide gives G 30 and N 60; one 100 wide gives G 10 and N 80,
        // which cuts off its end.
        const int G = std::max(static_cast<int>(std::lround((120 - W) / 2.0)), 0);
        const int N = std::min(80, 120 - 2 * G);
        P.drawImage(QPoint(L + (80 - N) / 2 + 3, Top - 2), FLabel, QRect(G, 0, N, 14));
      } else if (TW == 120 || TW == 160 || TW == 200) {
        P.drawImage(QPoint(L + FolderLabelLeft(TW), Top), FLabel, QRect(0, 0, 120, 14));
      }
    }
  }

  // Caption.
  if (S.Editing && Selected)
    return;
  if (S.HideFileNames)
    return;
  const int C = (Cell.left() + Cell.left() + Icon.width()) / 2;
  const QRect LR(C - TW / 2, LabelTopOfCell, TW, 20);
  const QFontMetrics FM(ListFont);
  // The text is cut once and then reused, so it has to be emptied when the name, the list font or
  // the thumbnail width changes. Strip and browser cells have separate fields because their limits
  // differ.
  QString &Caption = S.StripCells ? R.StripCaption : R.CellCaption;
  if (Caption.isEmpty())
    // The strip's limit is the cell less 5, the browser's less 1.
    Caption = S.StripCells ? CutCaption(R.DisplayName.isEmpty() ? R.FileName : R.DisplayName, FM, TW - 4)
                           : CutCaption(R.Caption, FM, LR.width());
  // A caption wider than its row starts at the left edge instead of before it.
  const int X = LR.left() + std::max(0, (LR.width() - FM.horizontalAdvance(Caption)) / 2);
  P.setFont(ListFont);
  P.setPen(S.TextColor);
  // The clip leaves room above the line for accents over capitals.
  P.setClipRect(LR.adjusted(0, -InkAboveLine(FM, Caption) - 1, 0, 0));
  P.drawText(QRect(X, LR.top(), LR.right() - X + 1, LR.height()), Qt::AlignLeft | Qt::AlignTop, Caption);
  P.setClipping(false);
}

int TThumbnailDelegate::DrawPageCountBadge(const TMyMCThumbnail &R) const {
  // FLabel is wiped even when there is no badge. The returned width is that of the text alone; the
  // caller adds the frame.
  FLabel.fill(Qt::white);
  if (R.PageCount <= 0)
    return 0;
  QPainter P(&FLabel);
  const QFont F = LabelFont(7, true);
  P.setFont(F);
  P.setPen(Qt::red);
  const QString Text = QStringLiteral("%1 P").arg(R.PageCount);
  const int W = QFontMetrics(F).horizontalAdvance(Text);
  P.drawText(QRect(2, -1, W + 2, 14), Qt::AlignLeft | Qt::AlignTop, Text);
  P.setBrush(Qt::NoBrush);
  P.drawRect(QRect(0, 0, W + 2, 10));
  return W;
}

void TThumbnailDelegate::DrawItemInfoLabel(const TMyMCThumbnail &R, bool DropHighlight) const {
  const TThumbCellSettings &S = FSettings;
  FLabel.fill(DropHighlight ? S.DragIndicatorColor : S.ListColor);
  QPainter P(&FLabel);
  P.setPen(S.SizeLabelColor);
  if (R.IsFolder) {
    const QFont F = LabelFont(8);
    P.setFont(F);
    const QString Text = R.DisplayName.isEmpty() ? R.FileName : R.DisplayName;
    // A name 60 wide starts at 30. One wider than 120 starts at 0 and loses its end at the clip.
    const int X = std::max(static_cast<int>(std::lround((120 - QFontMetrics(F).horizontalAdvance(Text)) / 2.0)), 0);
    // Lowered by what accents over capitals stand above the line, so that they stay on the label.
    const int Y = std::min(2, InkAboveLine(QFontMetrics(F), Text));
    P.setClipRect(QRect(0, 0, 120, 14));
    P.drawText(QRect(X, Y, 1000, 14), Qt::AlignLeft | Qt::AlignTop, Text);
    return;
  }
  const QFont F = LabelFont(7);
  P.setFont(F);
  // The copies in DrawThumbnailItem rely on these edges: with tagging it takes 105 columns of the
  // label in the wide cells, so text ending further right would be lost.
  const int RightEdge = S.EnableImageTagging ? 105 : 115;
  const QFontMetrics FM(F);
  auto RightAligned = [&](const QString &Text) {
    P.drawText(QRect(RightEdge - FM.horizontalAdvance(Text), 0, FM.horizontalAdvance(Text) + 1, 14),
               Qt::AlignLeft | Qt::AlignTop, Text);
  };
  if (R.ImageWidth <= 0 || R.ImageHeight <= 0) {
    RightAligned(QStringLiteral("N/A"));
    return;
  }
  P.drawText(QRect(2, 0, 118, 14), Qt::AlignLeft | Qt::AlignTop,
             QStringLiteral("%1x%2").arg(R.ImageWidth).arg(R.ImageHeight));
  const QStringList &Names = ImageTypeNames();
  if (R.ImageType >= 50) {
    P.setPen(Qt::red);
    RightAligned(QStringLiteral("VIDEO"));
    P.setPen(S.SizeLabelColor);
  } else if (R.ImageType >= 0 && R.ImageType < Names.size()) {
    RightAligned(Names[R.ImageType]);
  }
}
