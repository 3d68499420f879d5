/*
 * Lays out, paints and names contact sheet pages: a grid of framed, captioned pictures between a
 * header and a footer band. ComputeLayout turns the options into band heights and a cell grid, and
 * ComputePageRange picks the items of one page; both leave their results in member fields.
 * RenderPage reads those fields without recomputing them, so both must run first, and again after
 * the options or the item list change. It hands each picture to LoadCellPicture, on a thread pool
 * when several workers are set, and passes the results in grid order to DrawCell, which paints on
 * the calling thread. CellGeometry is shared by layout, loading and drawing, so all three agree on
 * the room a picture has.
 */
#include "tools/contactsheet/SheetEngine.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <future>

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QThreadPool>

#include "app/InfoVariables.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "tools/common/PxImageBridge.h"
#include "tools/contactsheet/CSOptions.h"

namespace {

// In the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double V) {
  return int(std::nearbyint(V));
}

QString ReplaceAll(QString Text, const QString &Var, const QString &Value) {
  return Text.replace(Var, Value, Qt::CaseInsensitive);
}

} // namespace

// The canvas is the framed area, the box the room left for the picture. The side padding is 16
// pixels in total, and the vertical padding is scaled by H/W so the box keeps roughly the cell's
// proportions. For 200x150 with border 1, shape 1 and no shadow, the box is 200-16-2 = 182 by
// 150-12-2 = 136. W is raised to 1 only as a divisor, so a box side can come out zero or negative;
// callers must check.
TCellGeometry CellGeometry(int W, int H, int BorderWidth, int Shape, bool Shadow) {
  const int w2 = 2 * BorderWidth;
  if (!Shadow)
    return Shape == 0 ? TCellGeometry{W, H, W, H}
                      : TCellGeometry{W, H, W - 16 - w2, H - RoundEven(16.0 * H / std::max(W, 1)) - w2};
  if (Shape == 0)
    return {W - 7, H - 7, W - 8, H - 8};
  // With a shadow the canvas gives up 7 pixels each way. That figure belongs together with the
  // shadow arguments and the source offset of 9 in DrawCell, so change them as a set.
  return {W - 7, H - 7, W - 24 - w2, H - 8 - RoundEven(16.0 * (H + 21) / std::max(W + 21, 1)) - w2};
}

// Scales to the largest size that fits the box with the proportions kept, enlarging small pictures
// too. Comparing cross products avoids division, and 64 bits keep them from overflowing. For
// 4000x3000 in 182x136, 544000 < 546000, so height limits: NH = 136 and NW = 181. The final clamp
// stops very long pictures from rounding down to a zero side.
void FitSize(int IW, int IH, int BW, int BH, int &NW, int &NH) {
  if (int64_t(IW) * BH < int64_t(IH) * BW) {
    NH = BH;
    NW = RoundEven(double(IW) * BH / IH);
  } else {
    NW = BW;
    NH = RoundEven(double(IH) * BW / IW);
  }
  NW = std::max(std::min(NW, BW), 1);
  NH = std::max(std::min(NH, BH), 1);
}

// Runs on pool threads, so it works only on its arguments and local objects. Failures come back as
// a null Image with a text in Why; a box without room gives an empty result with no reason.
TCellPicture LoadCellPicture(const QString &Path, int BoxWidth, int BoxHeight, int AutoRotate) {
  TCellPicture R;
  if (BoxWidth < 1 || BoxHeight < 1)
    return R;
  if (!QFileInfo(Path).isFile()) {
    R.Why = LoadFailReason(nullptr, Path);
    return R;
  }
  // Declared outside the try block so that the handler can still ask it for the failure reason.
  TImgIO IO;
  try {
    TPxBitmap B;
    IO.SetAttachedPxBitmap(&B);
    auto Params = std::make_shared<TIOParamsVals>();
    TIOParamsVals *P = IO.IOParams();
    P->SetDefaultParams();
    // Either side of the box may take the picture's long side once it is turned.
    P->JPEG_SCALE = 0;
    P->WIDTH = P->HEIGHT = std::min(BoxWidth, BoxHeight);
    P->JPEG_ENABLEADJUSTORIENTATION = AutoRotate != 0;
    P->TIFF_AUTOORIENT = AutoRotate != 0;
    IO.LoadFromFileAuto(Path);
    if (IO.AbortFlag() || B.IsEmpty()) {
      R.Why = LoadFailReason(&IO, Path);
      return R;
    }
    // The decoder may have delivered a reduced picture. Multiplying by the scale used brings the
    // size back to that of the source for the caption: 500 pixels decoded at scale 8 are reported
    // as 4000.
    const int Scale = std::max(P->JPEG_SCALEUSED, 1);
    R.Width = B.GetWidth() * Scale;
    R.Height = B.GetHeight() * Scale;
    // P belongs to the local IO object, so the parameters are copied into a shared object that
    // outlives this call.
    Params->Assign(P);
    R.Params = Params;
    if (B.HasAlphaChannel())
      FlattenAlphaOnColor(&B, clWhite);
    if (B.GetPixelFormat() != pxRGB24)
      B.SetPixelFormat(pxRGB24);
    TImgProc Proc;
    Proc.SetAutoUndo(false);
    Proc.SetAttachedBitmap(&B);
    int IW = B.GetWidth(), IH = B.GetHeight();
    // Modes 2 and 3 add a quarter turn, in opposite directions, when picture and box are one
    // upright and the other wide. A square picture or a square box never triggers it. The sizes
    // are swapped afterwards so that FitSize sees the turned picture.
    if ((AutoRotate == 2 || AutoRotate == 3) &&
        ((IW > IH && BoxWidth < BoxHeight) || (IH > IW && BoxWidth > BoxHeight))) {
      Proc.Rotate(AutoRotate == 2 ? -90 : 90, true, 0, clWhite);
      std::swap(IW, IH);
    }
    int NW, NH;
    FitSize(IW, IH, BoxWidth, BoxHeight, NW, NH);
    if (NW != IW || NH != IH)
      Proc.Resample(NW, NH, rfLanczos3);
    R.Image = PxToQImage(B);
  } catch (...) {
    R.Image = QImage();
    R.Why = LoadFailReason(&IO, Path);
  }
  return R;
}

QFont SheetFont(const QString &Name, int Size, TFontStyles Style) {
  const QScreen *Screen = QGuiApplication::primaryScreen();
  const double Dpi = Screen ? Screen->logicalDotsPerInchY() : 96.0;
  QFont F(Name);
  // Converts points to pixels, so size 9 at 96 dpi gives 12. A pixel size keeps the text
  // independent of the resolution of the image painted on. Qt needs a size above zero, hence the
  // lower limit.
  F.setPixelSize(std::max(1, RoundEven(Size * Dpi / 72.0)));
  F.setBold(Style.testFlag(fsBold));
  F.setItalic(Style.testFlag(fsItalic));
  F.setUnderline(Style.testFlag(fsUnderline));
  F.setStrikeOut(Style.testFlag(fsStrikeOut));
  F.setStyleStrategy(QFont::PreferAntialias);
  return F;
}

// Gives the height of one line of the font; the text itself is ignored. A header or footer band is
// therefore one line high, and text that wraps beyond it is clipped by DrawTextBlock.
int MeasureTextHeight(const QString &, int Size, TFontStyles Style, const QString &FontName) {
  return QFontMetrics(SheetFont(FontName, Size, Style)).height();
}

// Alignment 1 centres, 2 aligns right and other values align left. Text wraps at words and is cut
// at the rectangle; save and restore keep the clip, font and pen from leaking into later drawing.
void DrawTextBlock(QPainter &Painter, int Left, int Alignment, TColor Color, int Size, TFontStyles Style,
                   const QString &FontName, const QString &Text, int Height, int Width, int Top) {
  if (Text.isEmpty() || Width <= 0 || Height <= 0)
    return;
  Painter.save();
  Painter.setRenderHint(QPainter::TextAntialiasing, true);
  Painter.setFont(SheetFont(FontName, Size, Style));
  Painter.setPen(ColorOfTColor(Color));
  const QRect Rect(Left, Top, Width, Height);
  Painter.setClipRect(Rect);
  const int Align = Alignment == 1 ? Qt::AlignHCenter : Alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
  Painter.drawText(Rect, Align | Qt::AlignTop | Qt::TextWordWrap, Text);
  Painter.restore();
}

// The first run of # becomes the page number, zero-padded to the length of the run: "sheet##" with
// page 7 gives "sheet07". A longer number is not cut. Without a #, "_007" is appended unless there
// is just one page. At most 100 characters after the run are kept.
QString MakeSheetFileName(const QString &FirstFile, const QString &Template, int PageNumber, int Format,
                          int PageCount) {
  QString Name;
  const int Hash = Template.indexOf(u'#');
  if (Hash < 0) {
    Name = PageCount == 1 ? Template : Template + u'_' + QStringLiteral("%1").arg(PageNumber, 3, 10, QChar(u'0'));
  } else {
    int End = Hash;
    while (End < Template.size() && Template[End] == u'#')
      ++End;
    Name = Template.left(Hash) + QStringLiteral("%1").arg(PageNumber, End - Hash, 10, QChar(u'0')) +
           Template.mid(End, 100);
  }
  // Done after the page number is inserted, so a # in the folder name is not taken for a counter.
  if (!FirstFile.isEmpty() && QFileInfo(FirstFile).isFile())
    Name.replace(QStringLiteral("$P"), ParentFolderName(FirstFile), Qt::CaseInsensitive);
  static const char *const Ext[] = {"tif", "jpg", "bmp", "gif", "png"};
  // Formats 1 to 4 pick jpg, bmp, gif and png; other values fall back to tif.
  return Name + u'.' + QLatin1String(Format >= 1 && Format <= 4 ? Ext[Format] : Ext[0]);
}

// Cuts the macro out of a menu caption: four characters for a form like "($1)", five for one like
// "($51)". A caption without "($" gives an empty string.
QString MacroOfMenuEntry(const QString &Caption) {
  const int At = Caption.indexOf(QStringLiteral("($"));
  if (At < 0)
    return {};
  const bool Short = At + 3 < Caption.size() && Caption[At + 3] == u')';
  return Caption.mid(At, Short ? 4 : 5);
}

// ---- The engine

TSheetEngine::TSheetEngine(TCSOptions &AOptions) : Options(AOptions) {}

TSheetEngine::~TSheetEngine() = default;

// The bands are measured first because the cell height is what they and the margins leave over.
// The start time is kept for the date macros. Fields are filled even when the result is not
// lrUsable.
TSheetEngine::TLayoutResult TSheetEngine::ComputeLayout(TDateTime StartTime) {
  const TCSOptions &O = Options;
  FStartTime = StartTime;
  FHeaderHeight = FHeaderGap = FFooterHeight = FFooterGap = 0;
  const QString Header = O.HeaderLeft + O.HeaderCenter + O.HeaderRight;
  // A band whose three texts are all blank takes neither height nor gap, and RenderPage skips it.
  if (!Header.trimmed().isEmpty()) {
    FHeaderHeight = MeasureTextHeight(Header, O.HeaderFontSize, O.HearderFontStyle, O.HeaderFontName);
    FHeaderGap = O.SpaceBelowHeader;
  }
  const QString Footer = O.FooterLeft + O.FooterCenter + O.FooterRight;
  if (!Footer.trimmed().isEmpty()) {
    FFooterHeight = MeasureTextHeight(Footer, O.FooterFontSize, O.FooterFontStyle, O.FooterFontName);
    FFooterGap = O.SapceAboveFooter;
  }
  // Integer division leaves spare pixels at the right and bottom. With a width of 800, margins of
  // 10 and 4 columns, a cell is 195 wide; a spacing of 10 leaves a thumbnail of 185.
  FCellWidth = (O.SheetWidth - O.MarginL - O.MarginR) / std::max(O.ThumbCols, 1);
  FCellHeight = (O.SheetHeight - O.MarginT - O.MarginB - FHeaderHeight - FHeaderGap - FFooterHeight - FFooterGap) /
                std::max(O.ThumbRows, 1);
  const bool Caption = !O.CaptionText.trimmed().isEmpty();
  FThumbWidth = FCellWidth - O.ThumbSpacingH;
  FThumbHeight = FCellHeight - O.ThumbSpacingV;
  if (Caption && O.ThumbLayout == 1)
    FThumbHeight -= O.CaptionHeight;
  else if (Caption && O.ThumbLayout == 2)
    FThumbWidth -= O.CaptionWidth;
  FOriginX = O.MarginL;
  FOriginY = O.MarginT + FHeaderHeight + FHeaderGap;
  if (FThumbWidth < 30)
    return lrTooNarrow;
  if (FThumbHeight < 30)
    return lrTooLow;
  // A thick frame can leave no room for the picture inside a box that is large enough.
  const TCellGeometry G = CellGeometry(FThumbWidth, FThumbHeight, O.BorderWidth, O.BorderShape, O.ThumbShadow);
  if (G.BoxWidth < 1)
    return lrTooNarrow;
  if (G.BoxHeight < 1)
    return lrTooLow;
  return lrUsable;
}

// At least 1 even for zero rows or columns, so it can be used as a divisor.
int TSheetEngine::ItemsPerPage() const {
  return std::max(Options.ThumbCols, 1) * std::max(Options.ThumbRows, 1);
}

// Counts the pages and finds the first and last item of the zero-based Page. A negative Page only
// counts, leaving both indexes at -1.
void TSheetEngine::ComputePageRange(int Page) {
  const int P = ItemsPerPage();
  const int N = int(Items.size());
  FPageCount = 0;
  FFirstIndex = FLastIndex = -1;
  FGroupStart = FGroupCount = 0;
  if (N == 0)
    return;
  if (!Options.SeparatePerFolder) {
    // Rounds up: 25 items at 12 per page make 3 pages, and page 2 holds just item 24. The whole
    // list counts as one group.
    FPageCount = (N + P - 1) / P;
    if (Page >= 0) {
      FFirstIndex = Page * P;
      FLastIndex = std::min(Page * P + P - 1, N - 1);
    }
    FGroupCount = N;
    return;
  }
  int PageStart = 0, GroupStart = 0;
  // A group is a run of neighbouring items with the same folder. Items of one folder that are not
  // adjacent in the list form separate groups.
  auto GroupLength = [&](int Start) {
    int End = Start + 1;
    while (End < N && Items[End].Folder == Items[Start].Folder)
      ++End;
    return End - Start;
  };
  for (int I = 0; I < N; ++I) {
    const bool NewGroup = I == 0 || Items[I].Folder != Items[I - 1].Folder;
    if (NewGroup)
      GroupStart = I;
    // A page starts at the first item, when the previous page is full, or when the folder changes.
    // With 4 per page, five items of A and two of B give pages 0-3, 4 and 5-6.
    if (I == 0 || I - PageStart >= P || Items[I].Folder != Items[PageStart].Folder) {
      PageStart = I;
      if (FPageCount == Page) {
        FFirstIndex = I;
        FGroupStart = GroupStart;
        FGroupCount = GroupLength(GroupStart);
      } else if (FPageCount == Page + 1 && Page >= 0) {
        FLastIndex = I - 1;
      }
      ++FPageCount;
    }
  }
  // The last page has no successor to close it, so it ends with the list.
  if (FFirstIndex >= 0 && FLastIndex < 0)
    FLastIndex = N - 1;
}

// Page is zero-based and shown from 1. ($2) takes its total from PageListCount, not FPageCount.
// The folder macros become empty when the first file does not exist.
QString TSheetEngine::ExpandPageMacros(int Page, const QString &Text, const QString &FirstFile) const {
  if (Text.isEmpty())
    return Text;
  const int P = ItemsPerPage();
  const bool Exists = !FirstFile.isEmpty() && QFileInfo(FirstFile).isFile();
  QString R = ReplaceAll(Text, QStringLiteral("($1)"), QString::number(Page + 1));
  R = ReplaceAll(R, QStringLiteral("($2)"), QString::number(PageListCount));
  R = ReplaceAll(R, QStringLiteral("($3)"), Exists ? ParentFolderName(FirstFile) : QString());
  R = ReplaceAll(R, QStringLiteral("($4)"), Exists ? QFileInfo(FirstFile).path() + u'/' : QString());
  for (int K = 1; K <= 7; ++K)
    R = ReplaceAll(R, QStringLiteral("($5%1)").arg(K), FormatDatePart(K, FStartTime));
  // Page number and page count within the group. For the second page of a five-item folder at 4
  // per page, (4 - 0) / 4 + 1 = 2 and (5 + 3) / 4 = 2.
  R = ReplaceAll(R, QStringLiteral("($6)"), QString::number((FFirstIndex - FGroupStart) / P + 1));
  R = ReplaceAll(R, QStringLiteral("($7)"), QString::number((FGroupCount + P - 1) / P));
  return R;
}

// Returns false only when cancelled, and Sheet then keeps the cells drawn so far. A negative Page
// gives a plain background. With LoadImages off, frames and captions are drawn without pictures.
bool TSheetEngine::RenderPage(int Page, bool LoadImages) {
  const TCSOptions &O = Options;
  FCurrentPage = Page;
  Sheet = QImage(std::max(O.SheetWidth, 1), std::max(O.SheetHeight, 1), QImage::Format_RGB32);
  Sheet.fill(ColorOfTColor(O.SheetBackground));
  if (Page < 0)
    return true;
  QPainter Painter(&Sheet);
  const int N = int(Items.size());
  const QString FirstFile = FFirstIndex >= 0 && FFirstIndex < N ? Items[FFirstIndex].FullPath() : QString();
  const int BandWidth = O.SheetWidth - O.MarginL - O.MarginR;
  auto Band = [&](int Top, int Height, const QString *Texts, int Size, TFontStyles Style, const QString &Font,
                  TColor Color) {
    // The index doubles as the alignment: left, centre, right. All three texts share the full band
    // width, so long ones can overlap.
    for (int A = 0; A < 3; ++A)
      DrawTextBlock(Painter, O.MarginL, A, Color, Size, Style, Font, ExpandPageMacros(Page, Texts[A], FirstFile),
                    Height, BandWidth, Top);
  };
  if (FHeaderHeight > 0) {
    const QString Texts[] = {O.HeaderLeft, O.HeaderCenter, O.HeaderRight};
    Band(O.MarginT, FHeaderHeight, Texts, O.HeaderFontSize, O.HearderFontStyle, O.HeaderFontName,
         O.HeaderFontColor);
  }
  if (FFooterHeight > 0) {
    const QString Texts[] = {O.FooterLeft, O.FooterCenter, O.FooterRight};
    Band(O.SheetHeight - O.MarginB - FFooterHeight, FFooterHeight, Texts, O.FooterFontSize, O.FooterFontStyle,
         O.FooterFontName, O.FooterFontColor);
  }

  // Grid positions in drawing order, and the item each shows (-1 none).
  const int Cols = std::max(O.ThumbCols, 1), Rows = std::max(O.ThumbRows, 1);
  struct TPos {
    int Index, X, Y;
  };
  std::vector<TPos> Grid;
  for (int R = 0; R < Rows; ++R)
    for (int C = 0; C < Cols; ++C) {
      // Cells are visited row by row in either case; only the item number differs. With 3 columns
      // and 2 rows in column order, row 0, column 1 shows the item at offset 2.
      const int Index = O.RowMajorOrder ? FFirstIndex + R * Cols + C : FFirstIndex + C * Rows + R;
      Grid.push_back({FFirstIndex >= 0 && Index <= FLastIndex && Index < N ? Index : -1,
                      FOriginX + FCellWidth * C + O.ThumbSpacingH / 2, FOriginY + FCellHeight * R + O.ThumbSpacingV / 2});
    }
  const TCellGeometry G = CellGeometry(FThumbWidth, FThumbHeight, O.BorderWidth, O.BorderShape, O.ThumbShadow);
  const int AutoRotate = O.AutoRotate;

  // Pictures decode ahead of the drawing on a bounded pool; cancelling stops the dispatch.
  std::deque<std::future<TCellPicture>> Pending;
  QThreadPool Pool;
  Pool.setMaxThreadCount(std::max(Workers, 1));
  size_t Next = 0;
  // Queues one future per grid cell, including empty cells, so the front of Pending always belongs
  // to the cell being drawn. Limit bounds how many decoded pictures wait in memory.
  auto Dispatch = [&](size_t Limit) {
    while (Next < Grid.size() && Pending.size() < Limit) {
      const int Index = Grid[Next].Index;
      const QString Path = Index >= 0 && LoadImages ? Items[Index].FullPath() : QString();
      // Everything is captured by value, so a worker does not touch the engine. A packaged_task
      // can only be moved; the shared pointer makes the lambda copyable.
      auto Task = std::make_shared<std::packaged_task<TCellPicture()>>([Path, G, AutoRotate] {
        return Path.isEmpty() ? TCellPicture{} : LoadCellPicture(Path, G.BoxWidth, G.BoxHeight, AutoRotate);
      });
      Pending.push_back(Task->get_future());
      // With one worker the task runs right here, so its future is ready before the loop below
      // asks for it.
      if (Workers > 1)
        Pool.start([Task] { (*Task)(); });
      else
        (*Task)();
      ++Next;
    }
  };
  const size_t Ahead = size_t(std::max(Workers, 1)) * 2;
  bool WasCancelled = false;
  for (size_t K = 0; K < Grid.size(); ++K) {
    if (Cancelled && Cancelled()) {
      WasCancelled = true;
      break;
    }
    Dispatch(Ahead);
    // Ahead is at least 2, so Dispatch has always queued this cell's future before front() is
    // read. get() blocks until that picture is decoded, which keeps drawing in grid order.
    TCellPicture Picture = Pending.front().get();
    Pending.pop_front();
    if (Grid[K].Index >= 0)
      DrawCell(Painter, Grid[K].Index, Items[Grid[K].Index].FullPath(), &Picture, Grid[K].X, Grid[K].Y);
    if (OnStep)
      OnStep();
  }
  // Futures from a packaged_task do not wait when destroyed, so tasks left over after a cancel are
  // waited for here. Those already queued still run to their end.
  for (auto &F : Pending)
    F.wait();
  Pool.waitForDone();
  return !WasCancelled;
}

void TSheetEngine::DrawCell(QPainter &Painter, int Index, const QString &Path, const TCellPicture *Picture, int X,
                            int Y) {
  const TCSOptions &O = Options;
  const int W = FThumbWidth, H = FThumbHeight, w = O.BorderWidth;
  const bool Shadow = O.ThumbShadow;
  const TCellGeometry G = CellGeometry(W, H, w, O.BorderShape, Shadow);
  const QColor SheetColor = ColorOfTColor(O.SheetBackground);

  // A transparent canvas where the shadow follows the content's outline.
  QImage Cell(G.CanvasWidth, G.CanvasHeight, QImage::Format_ARGB32);
  // Shape 1 fills the whole canvas with its frame, so it needs no transparency; the other shapes
  // would otherwise cast the shadow of a full rectangle.
  const bool Outline = Shadow && O.BorderShape != 1;
  Cell.fill(Outline ? QColor(Qt::transparent) : SheetColor);
  {
    QPainter P(&Cell);
    if (O.BorderShape != 0) {
      // Without a border width, a one-pixel ring is still drawn, in the sheet colour.
      const QColor Pen = w <= 0 ? SheetColor : ColorOfTColor(O.BorderColor);
      const int Ring = std::max(1, w);
      const QRectF Outer(0, 0, G.CanvasWidth, G.CanvasHeight);
      const QRectF Inner = Outer.adjusted(Ring, Ring, -Ring, -Ring);
      if (O.BorderShape == 1) {
        P.fillRect(Outer, Pen);
        P.fillRect(Inner, ColorOfTColor(O.ThumbBackground));
      } else {
        // The outer radius is 8 for widths up to 1, 4 for width 2 and 6 above that. The inner
        // radius is smaller by the ring, so width 3 gives 3, but never below 1.
        const double R = (w <= 1 ? 16 : w == 2 ? 8 : 12) / 2.0;
        P.setRenderHint(QPainter::Antialiasing, true);
        P.setPen(Qt::NoPen);
        P.setBrush(Pen);
        P.drawRoundedRect(Outer, R, R);
        P.setBrush(ColorOfTColor(O.ThumbBackground));
        P.drawRoundedRect(Inner, std::max(R - Ring, 1.0), std::max(R - Ring, 1.0));
      }
    }
    if (Picture && !Picture->Image.isNull())
      P.drawImage((G.CanvasWidth - Picture->Image.width()) / 2, (G.CanvasHeight - Picture->Image.height()) / 2,
                  Picture->Image);
  }
  if (Shadow) {
    TPxBitmap B;
    QImageToPx(Cell, B, true);
    TImgProc Proc;
    Proc.SetAutoUndo(false);
    Proc.SetAttachedBitmap(&B);
    Proc.AddSoftShadow(3, 3, 3, true, RGB(80, 80, 80), 100, false);
    Painter.drawImage(QPoint(X, Y), PxToQImage(B), QRect(9, 9, W, H));
  } else {
    Painter.drawImage(QPoint(X, Y), Cell, QRect(0, 0, W, H));
  }

  const QString Template = O.CaptionText;
  if (Template.trimmed().isEmpty())
    return;
  QString Caption = Template;
  // Information variables need a decoded picture and its parameters. With pictures switched off,
  // the template stays as written apart from the serial number.
  if (O.ThumbLayout != 0 && Picture && !Picture->Image.isNull() && Picture->Params)
    Caption = ExpandInfoVariables(Template, Picture->Width, Picture->Height, *Picture->Params, Path, Path);
  else if (Picture && !Picture->Why.isEmpty())
    Caption = QFileInfo(Path).fileName() + u'\n' + Picture->Why; // an empty cell says whose and why
  // Numbers start at 1, and start again in each group when folders are separated: item 6 in a
  // group starting at 5 is number 2.
  const int Number = O.SeparatePerFolder ? Index - FGroupStart + 1 : Index + 1;
  Caption.replace(QStringLiteral("($SN)"), QString::number(Number), Qt::CaseInsensitive);
  const int Align = O.CaptionCenter ? 1 : 0;
  // The caption sits 3 pixels from the thumbnail and gives up the same 3 pixels, so it ends within
  // the space ComputeLayout set aside. Captions of 5 pixels or less are not drawn.
  if (O.ThumbLayout == 1 && O.CaptionHeight > 5)
    DrawTextBlock(Painter, X, Align, O.CaptionFontColor, O.CaptionFontSize, O.CaptionFontStyle, O.CaptionFontName,
                  Caption, O.CaptionHeight - 3, W, Y + H + 3);
  else if (O.ThumbLayout == 2 && O.CaptionWidth > 5)
    DrawTextBlock(Painter, X + W + 3, Align, O.CaptionFontColor, O.CaptionFontSize, O.CaptionFontStyle,
                  O.CaptionFontName, Caption, H, O.CaptionWidth - 3, Y);
}
