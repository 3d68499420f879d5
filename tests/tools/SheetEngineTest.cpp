// The contact sheet's layout, pages, variables, cells and file names.
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include "SheetFixtures.h"
#include "TestUtils.h"
#include "platform/base/DateTime.h"
#include "tools/contactsheet/CSOptions.h"
#include "tools/contactsheet/SheetEngine.h"

using namespace twtest;
using namespace sheettest;

namespace {

// Gives the test a fresh set of default options that it owns. The engine is built on a reference
// to them, and a later ComputeLayout sees what was changed in between, so the options must outlive
// the engine.
std::unique_ptr<TCSOptions> Defaults() {
  return TCSOptions::CreateDefault(QStringLiteral("Page: ($1) / ($2)"));
}

// Queues f0.jpg, f1.jpg and so on without creating any file, which is enough for tests of paging
// and layout. Folder is passed with its trailing slash, the form in which ($4) gives it back.
void AddItems(TSheetEngine &E, const QString &Folder, int Count) {
  for (int I = 0; I < Count; ++I)
    E.Items.push_back({QStringLiteral("f%1.jpg").arg(I), Folder});
}

} // namespace

// Checks the bands from top to bottom: margin, header, gap of 10, grid, gap of 5, footer, margin.
// The grid's 8 rows share what is left, in whole pixels.
TEST(SheetLayout, DefaultsAndBands) {
  auto O = Defaults();
  TSheetEngine E(*O);
  ASSERT_EQ(E.ComputeLayout(Now()), TSheetEngine::lrUsable);
  EXPECT_EQ(E.FCellWidth, 202);
  EXPECT_EQ(E.FThumbWidth, 172);
  // The cell loses 10 pixels of spacing and 45 for the caption below the picture.
  EXPECT_EQ(E.FThumbHeight, E.FCellHeight - 10 - 45);
  // The expected heights are measured with the same fonts at run time, so the test does not depend
  // on how tall Arial, or its substitute, comes out on a machine.
  const int HeaderH = MeasureTextHeight(O->HeaderCenter, 28, fsBold, QStringLiteral("Arial"));
  const int FooterH = MeasureTextHeight(O->FooterRight, 12, fsItalic, QStringLiteral("Arial"));
  EXPECT_EQ(E.FHeaderHeight, HeaderH);
  EXPECT_EQ(E.FFooterHeight, FooterH);
  EXPECT_EQ(E.FCellHeight, (1650 - 60 - HeaderH - 10 - FooterH - 5) / 8);
  EXPECT_EQ(E.FOriginY, 30 + HeaderH + 10);

  // No header: the grid starts at the top margin; an empty caption gives the full box.
  O->HeaderCenter = QStringLiteral("   ");
  // The blank header set just above counts as no header: its height and its gap of 10 both vanish,
  // so the grid starts at 30. Without a caption the 45 pixels go back to the picture.
  O->CaptionText.clear();
  ASSERT_EQ(E.ComputeLayout(Now()), TSheetEngine::lrUsable);
  EXPECT_EQ(E.FHeaderHeight, 0);
  EXPECT_EQ(E.FOriginY, 30);
  EXPECT_EQ(E.FThumbHeight, E.FCellHeight - 10);
  O->CaptionText = QStringLiteral("x");
  // In layout 2 the caption takes 120 pixels of the cell's width: 202 - 30 - 120 leaves 52 for the
  // picture.
  O->ThumbLayout = 2;
  ASSERT_EQ(E.ComputeLayout(Now()), TSheetEngine::lrUsable);
  EXPECT_EQ(E.FThumbWidth, 202 - 30 - 120);
}

// Tests both sides of each limit with a single cell and no margins or texts, so the box is the
// sheet's size less the spacing: 129 - 100 = 29 is refused, 130 - 100 = 30 accepted. Frame and
// shadow must then leave at least some width for the picture: a box of 30 with shape 2 and width 6
// leaves 30 - 16 - 12 = 2.
TEST(SheetLayout, UsableBoxes) {
  const struct {
    int SheetWidth, SheetHeight, BorderWidth, Shape;
    bool Shadow;
    TSheetEngine::TLayoutResult Expected;
  } Cases[] = {
      {129, 200, 1, 0, false, TSheetEngine::lrTooNarrow}, // box 29 wide
      {130, 200, 1, 0, false, TSheetEngine::lrUsable},    // 30 wide
      {130, 40, 1, 0, false, TSheetEngine::lrUsable},     // 30 x 30
      {130, 39, 1, 0, false, TSheetEngine::lrTooLow},
      {130, 200, 7, 1, false, TSheetEngine::lrTooNarrow}, // 30 - 16 - 14: no room for the picture
      {130, 200, 6, 2, false, TSheetEngine::lrUsable},    // 2 pixels
      {130, 200, 3, 1, true, TSheetEngine::lrTooNarrow},  // 30 - 24 - 6
      {130, 200, 2, 1, true, TSheetEngine::lrUsable},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.SheetWidth * 1000 + C.SheetHeight);
    auto O = Defaults();
    O->SheetWidth = C.SheetWidth;
    O->SheetHeight = C.SheetHeight;
    O->MarginL = O->MarginR = O->MarginT = O->MarginB = 0;
    O->ThumbCols = O->ThumbRows = 1;
    // The large horizontal spacing brings the box near its limit of 30 while the sheet itself
    // stays wide; vertically 40 - 10 gives the same 30.
    O->ThumbSpacingH = 100;
    O->ThumbSpacingV = 10;
    O->HeaderCenter.clear();
    O->FooterRight.clear();
    O->CaptionText.clear();
    O->BorderWidth = C.BorderWidth;
    O->BorderShape = C.Shape;
    O->ThumbShadow = C.Shadow;
    TSheetEngine E(*O);
    EXPECT_EQ(E.ComputeLayout(Now()), C.Expected);
  }
}

// Seven items on pages of 3 x 2 need two pages, the second holding only the item with index 6.
// Item indexes and page numbers both count from 0 and the last index is inclusive.
TEST(SheetPages, DownThenAcross) {
  auto O = Defaults();
  O->ThumbCols = 3;
  O->ThumbRows = 2;
  O->RowMajorOrder = false;
  TSheetEngine E(*O);
  AddItems(E, QStringLiteral("/nowhere/"), 7);
  // The tests pass -1 when they want the page count alone; a page number also sets that page's
  // first and last index.
  E.ComputePageRange(-1);
  EXPECT_EQ(E.FPageCount, 2);
  E.ComputePageRange(1);
  EXPECT_EQ(E.FFirstIndex, 6);
  EXPECT_EQ(E.FLastIndex, 6);
  // The grid order: column 0 holds items 0 and 1 (checked through the captions' numbers).
  O->CaptionText = QStringLiteral("($SN)");
  O->HeaderCenter.clear();
  O->FooterRight.clear();
  ASSERT_EQ(E.ComputeLayout(Now()), TSheetEngine::lrUsable);
  E.ComputePageRange(0);
  EXPECT_EQ(E.FFirstIndex, 0);
  EXPECT_EQ(E.FLastIndex, 5);
  int Steps = 0;
  E.OnStep = [&] { ++Steps; };
  // The files do not exist, so the page is rendered without loading pictures. OnStep still runs
  // once for each of the six positions.
  ASSERT_TRUE(E.RenderPage(0, false));
  EXPECT_EQ(Steps, 6);
}

// Each folder starts a new page. With 4 cells a page, the 3 items of the first folder fill one
// page and the 8 of the second fill two. Eleven items in one run would also need three pages, so
// the ranges, not the count, show that the folders were kept apart.
TEST(SheetPages, SeparatedByFolders) {
  auto O = Defaults();
  O->ThumbCols = O->ThumbRows = 2;
  O->SeparatePerFolder = true;
  TSheetEngine E(*O);
  AddItems(E, QStringLiteral("/a/A/"), 3);
  AddItems(E, QStringLiteral("/a/B/"), 8);
  E.ComputePageRange(-1);
  EXPECT_EQ(E.FPageCount, 3);
  // GroupStart and GroupCount describe the whole folder, so they are the same on both pages of the
  // second one: 3 and 8.
  const struct {
    int First, Last, GroupStart, GroupCount;
  } Pages[] = {{0, 2, 0, 3}, {3, 6, 3, 8}, {7, 10, 3, 8}};
  for (int P = 0; P < 3; ++P) {
    SCOPED_TRACE(P);
    E.ComputePageRange(P);
    EXPECT_EQ(E.FFirstIndex, Pages[P].First);
    EXPECT_EQ(E.FLastIndex, Pages[P].Last);
    EXPECT_EQ(E.FGroupStart, Pages[P].GroupStart);
    EXPECT_EQ(E.FGroupCount, Pages[P].GroupCount);
  }
  E.PageListCount = 3;
  E.ComputePageRange(2);
  // Page index 2 is page 3 of 3 on the sheet, but page 2 of 2 within its folder, which is what
  // ($6) and ($7) count.
  EXPECT_EQ(E.ExpandPageMacros(2, QStringLiteral("($1) ($2) ($6) ($7)"), QString()), QStringLiteral("3 3 2 2"));
}

// Variables draw on different sources: ($2) on PageListCount, the date group on the moment given
// to ComputeLayout, ($6) and ($7) on the page range. Both Compute calls therefore come before the
// expansion.
TEST(SheetPages, PageVariables) {
  TempDir Dir;
  const QString Folder = Dir.path() + QStringLiteral("/Trip/");
  ASSERT_TRUE(QDir().mkpath(Folder));
  // The picture's content does not matter, but the file has to exist, or the folder variables
  // expand to nothing.
  ASSERT_TRUE(MakeSolid(Folder + QStringLiteral("a.png"), 4, 4, qRgb(1, 2, 3)));
  auto O = Defaults();
  TSheetEngine E(*O);
  E.Items.push_back({QStringLiteral("a.png"), Folder});
  // Deliberately different from the real page count of 1, so that ($2) giving 9 and ($7) giving 1
  // cannot be mixed up.
  E.PageListCount = 9;
  E.ComputeLayout(EncodeDate(2024, 3, 7) + EncodeTime(8, 9, 5, 0));
  E.ComputePageRange(0);
  const QString First = Folder + QStringLiteral("a.png");
  const struct {
    const char *Text, *Expected;
  } Cases[] = {
      {"", ""},
      {"($1)/($2)", "1/9"},
      {"($3)", "Trip"},
      {"($51)|($52)|($53)|($54)|($55)|($56)|($57)", "2024-03-07 08:09|2024|03|07|08|09|05"},
      {"($6) of ($7)", "1 of 1"},
      {"($3)($3)", "TripTrip"},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(E.ExpandPageMacros(0, QString::fromUtf8(C.Text), First), QString::fromUtf8(C.Expected)) << C.Text;
  EXPECT_EQ(E.ExpandPageMacros(0, QStringLiteral("($4)"), First), Folder);
  // No existing first file: the folder variables are empty.
  EXPECT_EQ(E.ExpandPageMacros(0, QStringLiteral("[($3)($4)]"), QStringLiteral("/no/such.jpg")), QStringLiteral("[]"));
}

// The variable is cut out of the entry's text with its brackets, so the wording before it can
// change freely. An entry without a variable yields an empty string.
TEST(SheetPages, MenuEntriesInsertTheirVariable) {
  EXPECT_EQ(MacroOfMenuEntry(QStringLiteral("Page Number ($1)")), QStringLiteral("($1)"));
  EXPECT_EQ(MacroOfMenuEntry(QStringLiteral("Date and Time ($51)")), QStringLiteral("($51)"));
  EXPECT_EQ(MacroOfMenuEntry(QStringLiteral("Sequence ($SN)")), QStringLiteral("($SN)"));
  EXPECT_EQ(MacroOfMenuEntry(QStringLiteral("none")), QString());
}

// Checks how much of the cell's box is left for the picture. Shapes 1 and 2 cost 16 x 12 pixels
// plus the frame's width on both sides: for width 3, 200 - 16 - 6 = 178 and 150 - 12 - 6 = 132. A
// shadow makes the canvas 7 pixels smaller each way.
TEST(SheetCells, GeometryAndFit) {
  const struct {
    int W, H, w, Shape;
    bool Shadow;
    TCellGeometry Expected;
  } Cases[] = {
      {200, 150, 1, 0, false, {200, 150, 200, 150}}, {200, 150, 1, 1, false, {200, 150, 182, 136}},
      {200, 150, 2, 2, false, {200, 150, 180, 134}}, {200, 150, 3, 1, false, {200, 150, 178, 132}},
      {200, 150, 1, 0, true, {193, 143, 192, 142}},  {200, 150, 1, 1, true, {193, 143, 174, 128}},
      {200, 150, 2, 2, true, {193, 143, 172, 126}},  {200, 150, 3, 1, true, {193, 143, 170, 124}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.w * 10 + C.Shape + (C.Shadow ? 100 : 0));
    const TCellGeometry G = CellGeometry(C.W, C.H, C.w, C.Shape, C.Shadow);
    EXPECT_EQ(G.CanvasWidth, C.Expected.CanvasWidth);
    EXPECT_EQ(G.CanvasHeight, C.Expected.CanvasHeight);
    EXPECT_EQ(G.BoxWidth, C.Expected.BoxWidth);
    EXPECT_EQ(G.BoxHeight, C.Expected.BoxHeight);
  }
  int NW = 0, NH = 0;
  // A small picture is enlarged: 8 x 6 grows by 25 and fills the box exactly.
  FitSize(8, 6, 200, 150, NW, NH);
  EXPECT_EQ(NW, 200);
  EXPECT_EQ(NH, 150);
  FitSize(300, 400, 200, 150, NW, NH); // 112.5 rounds to even
  EXPECT_EQ(NW, 112);
  EXPECT_EQ(NH, 150);
}

// Modes 2 and 3 turn a picture only when that makes it larger in its box. The 30 x 60 portrait
// becomes 60 x 30 and then fills 120 x 60; in modes 0 and 1 the picture stays upright. A square
// gains nothing from turning and ends as 60 x 60.
TEST(SheetCells, TurnForMaximumSize) {
  TempDir Dir;
  const QString Portrait = Dir.file(QStringLiteral("p.png")), Landscape = Dir.file(QStringLiteral("l.png")),
                Square = Dir.file(QStringLiteral("s.png"));
  ASSERT_TRUE(MakeSolid(Portrait, 30, 60, qRgb(200, 0, 0)));
  ASSERT_TRUE(MakeSolid(Landscape, 60, 30, qRgb(200, 0, 0)));
  ASSERT_TRUE(MakeSolid(Square, 40, 40, qRgb(200, 0, 0)));
  const struct {
    QString File;
    int BoxW, BoxH, AutoRotate, W, H;
  } Cases[] = {
      {Portrait, 120, 60, 2, 120, 60},  {Portrait, 120, 60, 3, 120, 60}, {Portrait, 120, 60, 1, 30, 60},
      {Landscape, 60, 120, 2, 60, 120},  {Landscape, 60, 120, 0, 60, 30}, {Landscape, 30, 120, 3, 30, 60},
      {Square, 120, 60, 2, 60, 60},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.File.toStdString() + " " + std::to_string(C.AutoRotate));
    const TCellPicture P = LoadCellPicture(C.File, C.BoxW, C.BoxH, C.AutoRotate);
    ASSERT_FALSE(P.Image.isNull());
    EXPECT_EQ(P.Image.width(), C.W);
    EXPECT_EQ(P.Image.height(), C.H);
  }
}

TEST(SheetCells, TurnDirection) {
  // A portrait picture, top half red, bottom half blue, turned clockwise (2) puts red on the right.
  TempDir Dir;
  const QString File = Dir.file(QStringLiteral("p.png"));
  // Declared before IO, to which it is only attached, so the pixels outlive their user.
  TPxBitmap B(20, 40, pxRGB24);
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 20; ++X) {
      TPxPixelBGR24 *P = B.GetPixelRGB24Address(X, Y);
      P->r = Y < 20 ? 255 : 0;
      P->g = 0;
      P->b = Y < 20 ? 0 : 255;
    }
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.SaveToFile(File);
  const TCellPicture CW = LoadCellPicture(File, 40, 20, 2), CCW = LoadCellPicture(File, 40, 20, 3);
  // Both samples lie well away from the middle column at 20, where scaling may blend red into
  // blue.
  EXPECT_GT(qRed(CW.Image.pixel(35, 10)), 200);
  EXPECT_GT(qBlue(CW.Image.pixel(4, 10)), 200);
  EXPECT_GT(qRed(CCW.Image.pixel(4, 10)), 200);
}

// Renders a 2 x 2 sheet whose sizes work out by hand: (400 - 20) / 2 = 190 and (300 - 20) / 2 =
// 140 for the cell, less 20 of spacing for the picture's box.
TEST(SheetCells, PagePixels) {
  TempDir Dir;
  const QRgb Colours[] = {qRgb(255, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 255), qRgb(240, 240, 0)};
  auto O = Defaults();
  O->SheetWidth = 400;
  O->SheetHeight = 300;
  O->MarginL = O->MarginR = O->MarginT = O->MarginB = 10;
  O->ThumbCols = O->ThumbRows = 2;
  O->ThumbSpacingH = O->ThumbSpacingV = 20;
  O->HeaderCenter.clear();
  O->FooterRight.clear();
  O->CaptionText.clear();
  O->BorderShape = 1;
  O->BorderWidth = 2;
  // The lowest byte of this colour value is red, the reverse of QRgb, hence the comparison with
  // qRgb(255, 0, 0) below.
  O->BorderColor = 0x0000FF; // red frame
  O->ThumbShadow = true;
  O->SheetBackground = 0xFFFFFF;
  TSheetEngine E(*O);
  for (int I = 0; I < 4; ++I) {
    const QString Name = QStringLiteral("c%1.png").arg(I);
    if (I != 3) { // the last one is missing: frame and shadow only
      ASSERT_TRUE(MakeSolid(Dir.file(Name), 64, 48, Colours[I]));
    }
    E.Items.push_back({Name, Dir.path() + u'/'});
  }
  ASSERT_EQ(E.ComputeLayout(Now()), TSheetEngine::lrUsable);
  EXPECT_EQ(E.FCellWidth, 190);
  EXPECT_EQ(E.FCellHeight, 140);
  EXPECT_EQ(E.FThumbWidth, 170);
  EXPECT_EQ(E.FThumbHeight, 120);
  E.ComputePageRange(0);
  ASSERT_TRUE(E.RenderPage(0, true));
  const QImage &S = E.Sheet;
  ASSERT_EQ(S.size(), QSize(400, 300));
  // Cell c at x = 10 + 190c + 10, y = 10 + 140r + 10; canvas 163 x 113 one pixel in (the shadow's
  // margin), frame 2 px, shadow right and below.
  for (int I = 0; I < 4; ++I) {
    SCOPED_TRACE(I);
    const int X = 20 + 190 * (I % 2), Y = 20 + 140 * (I / 2);
    // The middle of the 163 x 113 canvas. For the missing file it shows the white background
    // instead of a picture.
    EXPECT_TRUE(Near(S.pixel(X + 81, Y + 56), I == 3 ? qRgb(255, 255, 255) : Colours[I], 12));
    EXPECT_TRUE(Near(S.pixel(X + 81, Y + 1), qRgb(255, 0, 0), 8));  // top frame line
    EXPECT_TRUE(Near(S.pixel(X + 2, Y + 56), qRgb(255, 0, 0), 8));  // left frame line
    EXPECT_LT(qGray(S.pixel(X + 165, Y + 60)), 250);                 // shadow beside the right edge
    EXPECT_EQ(S.pixel(X + 81, Y - 6), qRgb(255, 255, 255));          // nothing above the cell
  }
}

TEST(SheetCells, KeyColouredPixelsStayOpaque) {
  // A picture in the old key colour keeps its pixels with a round frame and a shadow.
  TempDir Dir;
  ASSERT_TRUE(MakeSolid(Dir.file(QStringLiteral("k.png")), 64, 48, qRgb(17, 77, 177)));
  auto O = Defaults();
  O->SheetWidth = 220;
  O->SheetHeight = 170;
  O->MarginL = O->MarginR = O->MarginT = O->MarginB = 0;
  O->ThumbCols = O->ThumbRows = 1;
  O->HeaderCenter.clear();
  O->FooterRight.clear();
  O->CaptionText.clear();
  O->BorderShape = 2;
  O->ThumbShadow = true;
  TSheetEngine E(*O);
  E.Items.push_back({QStringLiteral("k.png"), Dir.path() + u'/'});
  ASSERT_EQ(E.ComputeLayout(Now()), TSheetEngine::lrUsable);
  E.ComputePageRange(0);
  ASSERT_TRUE(E.RenderPage(0, true));
  // Half the default spacing, 15 and 5, leads to the box, and the shadow takes 7 pixels from its
  // size. The box is 190 x 160, so the sample is at 15 + 91 = 106 and 5 + 76 = 81.
  const int CX = 15 + (E.FThumbWidth - 7) / 2, CY = 5 + (E.FThumbHeight - 7) / 2;
  EXPECT_TRUE(Near(E.Sheet.pixel(CX, CY), qRgb(17, 77, 177), 10));
}

// Cancelled turns true once the third position has been announced. RenderPage must then return
// false without announcing a fourth.
TEST(SheetCells, CancelStopsAtTheNextPosition) {
  auto O = Defaults();
  TSheetEngine E(*O);
  AddItems(E, QStringLiteral("/nowhere/"), 10);
  ASSERT_EQ(E.ComputeLayout(Now()), TSheetEngine::lrUsable);
  E.ComputePageRange(0);
  int Steps = 0;
  E.OnStep = [&] { ++Steps; };
  E.Cancelled = [&] { return Steps == 3; };
  EXPECT_FALSE(E.RenderPage(0, true));
  EXPECT_EQ(Steps, 3);
}

// Compares whole rendered sheets, since a caption exists only as pixels. The expected sheet is
// drawn with the name and reason as a literal caption and no picture loading.
TEST(SheetCells, UnreadableFileCaptionNamesFileAndReason) {
  // The caption of a cell left empty is the file's name and why, never the unexpanded template.
  TempDir Dir;
  ASSERT_TRUE(WriteFile(Dir.file(QStringLiteral("t.jpg")), QByteArray("just words\n")));
  ASSERT_TRUE(WriteFile(Dir.file(QStringLiteral("e.jpg")), QByteArray()));
  const struct {
    const char *Name, *Why; // Why empty: the reader's own reason
  } Cases[] = {{"t.jpg", ""}, {"e.jpg", "the file is empty"}, {"gone.jpg", "the file no longer exists"}};
  // Builds new options and a new engine for each sheet. Header and footer are cleared so that the
  // caption is the only text that can make two sheets differ.
  auto Render = [&](const QString &Name, const QString &Caption, bool LoadImages) {
    auto O = Defaults();
    O->SheetWidth = 300;
    O->SheetHeight = 300;
    O->ThumbCols = O->ThumbRows = 1;
    O->HeaderCenter.clear();
    O->FooterRight.clear();
    O->CaptionText = Caption;
    TSheetEngine E(*O);
    E.Items.push_back({Name, Dir.path() + u'/'});
    EXPECT_EQ(E.ComputeLayout(Now()), TSheetEngine::lrUsable);
    E.ComputePageRange(0);
    EXPECT_TRUE(E.RenderPage(0, LoadImages));
    return E.Sheet;
  };
  for (const auto &C : Cases) {
    const QString Name = QString::fromLatin1(C.Name);
    SCOPED_TRACE(C.Name);
    QString Why = QString::fromLatin1(C.Why);
    if (Why.isEmpty()) {
      // The reader's wording is fetched rather than spelled out here; the test asks only that it
      // is longer than three characters.
      Why = LoadCellPicture(Dir.file(Name), 100, 100, 0).Why;
      EXPECT_GT(Why.size(), 3);
    }
    const QImage Shown = Render(Name, QStringLiteral("($C2)"), true);
    // Without loading, the caption is drawn as the raw template, which is the picture this sheet
    // must not match.
    EXPECT_FALSE(Shown == Render(Name, QStringLiteral("($C2)"), false)) << "the template is shown";
    EXPECT_TRUE(Shown == Render(Name, Name + u'\n' + Why, false)) << "not the name and the reason";
  }
}

// The first run of # becomes the page number, padded to the run's length but never cut: ## gives
// 07 and 123. Without #, a single page keeps the plain name and several pages get _001. $P takes
// the name of the folder that holds File; without a File, $p stays as typed.
TEST(SheetOutput, FileNames) {
  TempDir Dir;
  const QString Folder = Dir.path() + QStringLiteral("/Trip/");
  ASSERT_TRUE(QDir().mkpath(Folder));
  ASSERT_TRUE(MakeSolid(Folder + QStringLiteral("a.png"), 4, 4, qRgb(1, 2, 3)));
  const QString First = Folder + QStringLiteral("a.png");
  const struct {
    const char *Template;
    int Page, Format, Count;
    QString File;
    const char *Expected;
  } Cases[] = {
      {"Sheet_##", 7, 1, 200, {}, "Sheet_07.jpg"},
      {"Sheet_##", 123, 2, 200, {}, "Sheet_123.bmp"},
      {"Sheet", 1, 3, 1, {}, "Sheet.gif"},
      {"Sheet", 1, 4, 2, {}, "Sheet_001.png"},
      {"$P_###", 1, 5, 3, First, "Trip_001.tif"},
      {"$p_###", 2, 9, 3, {}, "$p_002.tif"},
      {"a#b##", 4, 1, 9, {}, "a4b##.jpg"},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(MakeSheetFileName(C.File, QString::fromUtf8(C.Template), C.Page, C.Format, C.Count),
              QString::fromUtf8(C.Expected))
        << C.Template;
}
