#pragma once
// TSheetEngine: the contact sheet's layout, pages, variables and drawing, without widgets. The
// window, the outputs and twbench drive it the same way: ComputeLayout once, then for each page
// ComputePageRange and RenderPage, then the page in Sheet is shown, written or printed.
// GUI thread (it draws text); cell pictures decode on a bounded pool of worker threads and are
// drawn in grid order here.

#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>

#include "platform/base/Colors.h"
#include "platform/base/DateTime.h"
#include "platform/base/FontStyles.h"

class QPainter;
class TCSOptions;
class TIOParamsVals;

struct TSheetItem {
  QString Name;
  QString Folder; // ends in "/"
  QString FullPath() const { return Folder + Name; }
};

// A cell's canvas and its largest image box for box W x H, frame width W and the shape
// (0 none, 1 rectangle, 2 round).
struct TCellGeometry {
  int CanvasWidth, CanvasHeight, BoxWidth, BoxHeight;
};
TCellGeometry CellGeometry(int W, int H, int BorderWidth, int Shape, bool Shadow);

// One cell's picture, loaded (JPEG at the largest DCT reduction that still covers the box), turned
// by EXIF when AutoRotate is not 0, turned for maximum size (AutoRotate 2, 3) and fitted into the
// box with Lanczos3. Image is null when the file is missing or cannot be decoded. Any thread.
struct TCellPicture {
  QImage Image;
  int Width = 0, Height = 0; // the loaded picture's size before fitting
  std::shared_ptr<TIOParamsVals> Params;
  QString Why; // why a file asked for could not be shown
};
TCellPicture LoadCellPicture(const QString &Path, int BoxWidth, int BoxHeight, int AutoRotate);
// The fitted size of an IW x IH picture in a BW x BH box.
void FitSize(int IW, int IH, int BW, int BH, int &NW, int &NH);

// Text of the given font: points at the screen's logical resolution.
QFont SheetFont(const QString &Name, int Size, TFontStyles Style);
int MeasureTextHeight(const QString &Text, int Size, TFontStyles Style, const QString &FontName);
// Word-wrapped, antialiased, clipped to the rectangle; Alignment 0 left, 1 centre, 2 right.
void DrawTextBlock(QPainter &Painter, int Left, int Alignment, TColor Color, int Size, TFontStyles Style,
                   const QString &FontName, const QString &Text, int Height, int Width, int Top);

// The image-output name of a page (PageNumber from 1; Format 1 jpg .. 5 tif).
QString MakeSheetFileName(const QString &FirstFile, const QString &Template, int PageNumber, int Format,
                          int PageCount);
// The variable a variable-menu entry inserts: from its first "($", 4 characters when the one
// three places after "(" is ")", else 5.
QString MacroOfMenuEntry(const QString &Caption);

class TSheetEngine {
public:
  // Results of ComputeLayout.
  enum TLayoutResult { lrUsable, lrTooNarrow, lrTooLow };

  explicit TSheetEngine(TCSOptions &Options);
  ~TSheetEngine();
  TSheetEngine(const TSheetEngine &) = delete;
  TSheetEngine &operator=(const TSheetEngine &) = delete;

  // The layout values from the options; usable when the thumbnail box is at least 30 x 30 and
  // the image box inside a cell at least 1 x 1.
  TLayoutResult ComputeLayout(TDateTime StartTime);
  // Page values for Page; -1 computes FPageCount only.
  void ComputePageRange(int Page);
  QString ExpandPageMacros(int Page, const QString &Text, const QString &FirstFile) const;
  // Draws the page into Sheet; false when cancelled (the rest of the page stays empty).
  bool RenderPage(int Page, bool LoadImages);

  TCSOptions &Options;
  std::vector<TSheetItem> Items;
  // The page count of the window's last count update ("($2)").
  int PageListCount = 0;
  // Called after every grid position; Cancelled is asked before each.
  std::function<void()> OnStep;
  std::function<bool()> Cancelled;
  // Cells decoded at once (1: on the calling thread).
  int Workers = 1;

  QImage Sheet; // Format_RGB32, SheetWidth x SheetHeight
  int FHeaderHeight = 0, FFooterHeight = 0, FHeaderGap = 0, FFooterGap = 0;
  int FCellWidth = 0, FCellHeight = 0;
  int FThumbWidth = 0, FThumbHeight = 0;
  int FOriginX = 0, FOriginY = 0;
  TDateTime FStartTime = 0;
  int FPageCount = 0, FFirstIndex = -1, FLastIndex = -1, FGroupStart = 0, FGroupCount = 0;
  int FCurrentPage = -1;

private:
  void DrawCell(QPainter &Painter, int Index, const QString &Path, const TCellPicture *Picture, int X, int Y);
  int ItemsPerPage() const;
};
