// The multi-page builder's writers and the strip builder, checked with identify and pdfinfo.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "SheetFixtures.h"
#include "TestUtils.h"
#include "imagecore/PxSaveStream.h"
#include "tools/common/PxImageBridge.h"
#include "tools/multipage/MultipageWriter.h"

using namespace twtest;
using namespace sheettest;

namespace {

// The format string ends each page's text with a line break, so the list holds one element per
// page or frame, and its size doubles as the page count. SkipEmptyParts drops the empty piece
// after the last break.
QStringList Identify(const QString &File, const char *Format) {
  return RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QString::fromLatin1(Format), File})
      .split(u'\n', Qt::SkipEmptyParts);
}

// The picture of a multi-page file's page (from 0).
QImage PageOf(const QString &File, int Index) {
  // The page index is set before the load, because the load itself picks the page to decode into
  // B.
  TPxBitmap B;
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.IOParams()->SetImageIndex(Index);
  IO.LoadFromFileAuto(File);
  return PxToQImage(B);
}

} // namespace

TEST(MultipageWriter, PdfAndTiffOfAMultiPageTiffAndAJpeg) {
  TempDir Dir;
  const QString Tiff = Dir.file(QStringLiteral("three.tif")), Jpeg = Dir.file(QStringLiteral("one.jpg"));
  ASSERT_TRUE(MakeThreePageTiff(Tiff));
  ASSERT_TRUE(MakeSolid(Jpeg, 50, 40, qRgb(10, 200, 10)));
  // The third entry names a file that is never created. It must be passed over without failing the
  // job: the page count expected below is 3 + 1 = 4, and Written stays true.
  const std::vector<TMultipageEntry> Entries = {{Tiff, 3}, {Jpeg, 1}, {Dir.file(QStringLiteral("gone.jpg")), 1}};
  TMultipageOptions O;
  int LastProgress = -1;
  TMultipageHooks H;
  H.Progress = [&](int P) { LastProgress = P; };

  const QString Pdf = Dir.file(QStringLiteral("out.pdf"));
  const TMultipageResult R = WriteMultipageFile(Entries, O, Pdf, H);
  EXPECT_TRUE(R.Written);
  EXPECT_EQ(R.Pages, 4);
  EXPECT_EQ(LastProgress, 100);
  // The word boundary after the 4 keeps a count such as 40 from passing.
  EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {Pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\b"))));

  const struct {
    // Each option number is paired with the name identify prints for that compression. The number
    // also goes into the output name, so the passes write out2.tiff, out1.tiff, out0.tiff and
    // out3.tiff and no pass can read another's file.
    int Compression;
    const char *Name;
  } Kinds[] = {{2, "JPEG"}, {1, "LZW"}, {0, "None"}, {3, "RLE"}};
  for (const auto &K : Kinds) {
    SCOPED_TRACE(K.Name);
    O.Compression = K.Compression;
    const QString Out = Dir.file(QStringLiteral("out%1.tiff").arg(K.Compression));
    const TMultipageResult T = WriteMultipageFile(Entries, O, Out, H);
    EXPECT_TRUE(T.Written);
    EXPECT_EQ(T.Pages, 4);
    const QStringList Pages = Identify(Out, "%C %w %h\n");
    ASSERT_EQ(Pages.size(), 4) << Pages.join(u'|').toStdString();
    for (const QString &P : Pages)
      EXPECT_TRUE(P.startsWith(QString::fromLatin1(K.Name))) << P.toStdString();
    // The last page comes from the JPEG. Its unchanged 50 x 40 shows both that the entries are
    // written in list order and that default options leave the size alone.
    EXPECT_EQ(Pages[3], QString::fromLatin1(K.Name) + QStringLiteral(" 50 40"));
  }
  // No temporary files stay behind.
  EXPECT_TRUE(QDir(Dir.path()).entryList({QStringLiteral(".tw-build-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(MultipageWriter, WriterChosenByTheNameAndGifFrames) {
  TempDir Dir;
  const QString A = Dir.file(QStringLiteral("a.png")), B = Dir.file(QStringLiteral("b.png"));
  ASSERT_TRUE(MakeSolid(A, 400, 300, qRgb(255, 0, 0)));
  ASSERT_TRUE(MakeSolid(B, 300, 400, qRgb(0, 0, 255)));
  TMultipageOptions O;
  O.Compression = 1; // as if "TIFF Format" were chosen: the ".gif" name still writes a GIF
  O.Interval = 35;
  const QString Gif = Dir.file(QStringLiteral("anim.gif"));
  const TMultipageResult R = WriteMultipageFile({{A, 1}, {B, 1}}, O, Gif, {});
  ASSERT_TRUE(R.Written);
  EXPECT_EQ(R.Pages, 2);
  // %T is the frame delay in hundredths of a second, the same number that Interval holds. Both
  // frames report 400 x 300 because the first picture sets the size for the whole animation.
  const QStringList Frames = Identify(Gif, "%m %w %h %T\n");
  ASSERT_EQ(Frames.size(), 2);
  EXPECT_EQ(Frames[0], QStringLiteral("GIF 400 300 35"));
  EXPECT_EQ(Frames[1], QStringLiteral("GIF 400 300 35"));
  // Frame 2: 225 x 300 centred, white bands either side.
  const QImage F2 = PageOf(Gif, 1);
  ASSERT_EQ(F2.size(), QSize(400, 300));
  // The 300 x 400 picture is scaled by 300 / 400 = 0.75 to 225 x 300, which leaves (400 - 225) / 2
  // = 87.5 columns on either side. Columns 90 and 309 therefore lie just inside the blue, and 85
  // and 314 just outside it. The tolerance leaves room for the GIF palette.
  EXPECT_TRUE(Near(F2.pixel(200, 150), qRgb(0, 0, 255), 16));
  EXPECT_TRUE(Near(F2.pixel(90, 150), qRgb(0, 0, 255), 16));
  EXPECT_TRUE(Near(F2.pixel(309, 150), qRgb(0, 0, 255), 16));
  EXPECT_TRUE(Near(F2.pixel(85, 150), qRgb(255, 255, 255), 16));
  EXPECT_TRUE(Near(F2.pixel(314, 150), qRgb(255, 255, 255), 16));
}

TEST(MultipageWriter, ResizeAndShadowBoxes) {
  const struct {
    int W, H;
    bool Shadow;
    int ResultW, ResultH;
  } Cases[] = {
      {600, 800, false, 480, 640},  // portrait: the box turns to 480 x 640
      {600, 800, true, 480, 640},   // 459 x 612 inside, 21 more for the shadow
      {800, 600, false, 640, 480},
      {100, 100, false, 480, 480},  // enlarged
  };
  for (const auto &C : Cases) {
    // Adding the flag to the number tells the two 600 x 800 rows apart, as 6000 and 6001.
    SCOPED_TRACE(C.W * 10 + C.Shadow);
    TPxBitmap B(C.W, C.H, pxRGB24);
    B.Fill(double(0x808080));
    TMultipageOptions O;
    O.Resize = true;
    O.Shadow = C.Shadow;
    // The bitmap is changed in place, and only its size is checked afterwards. Without a shadow,
    // 600 x 800 is scaled by 0.8 to 480 x 640, while the square is held by the shorter side of the
    // box and becomes 480 x 480.
    PrepareMultipageImage(B, O);
    if (C.Shadow) {
      // The shadow's 21 pixels come off the box first: 480 - 21 = 459, a scale of 459 / 600 =
      // 0.765, so the height is 800 * 0.765 = 612. Adding the shadow back gives 480 x 633.
      EXPECT_EQ(B.GetWidth(), 459 + 21);
      EXPECT_EQ(B.GetHeight(), 612 + 21);
    } else {
      EXPECT_EQ(B.GetWidth(), C.ResultW);
      EXPECT_EQ(B.GetHeight(), C.ResultH);
    }
  }
}

TEST(MultipageWriter, FailureKeepsTheOldTargetAndCancelKeepsPagesDone) {
  TempDir Dir;
  const QString A = Dir.file(QStringLiteral("a.png"));
  ASSERT_TRUE(MakeSolid(A, 40, 30, qRgb(255, 0, 0)));
  const std::vector<TMultipageEntry> Entries = {{A, 1}, {A, 1}, {A, 1}};
  for (const char *Ext : {"tif", "gif", "pdf"}) {
    SCOPED_TRACE(Ext);
    const QString Target = Dir.file(QStringLiteral("out.") + QLatin1String(Ext));
    ASSERT_TRUE(WriteFile(Target, "old contents"));
    // Error number 28 is ENOSPC on Linux, which is where the reason text expected below comes
    // from.
    TPxSaveStream::SetTestFault({TPxSaveFault::sfWrite, 1, 28});
    const TMultipageResult R = WriteMultipageFile(Entries, {}, Target, {});
    // The fault is global to the stream class, so it has to be cleared before the cancel part
    // below writes to the same target.
    TPxSaveStream::SetTestFault({});
    EXPECT_FALSE(R.Written);
    EXPECT_EQ(R.Why, QStringLiteral("No space left on device")); // the box's reason
    EXPECT_EQ(ReadFile(Target), QByteArray("old contents"));
    // The temporary names begin with a dot, so without QDir::Hidden the listing would leave them
    // out and this check could not fail.
    EXPECT_TRUE(QDir(Dir.path()).entryList({QStringLiteral(".tw-build-*")}, QDir::Files | QDir::Hidden).isEmpty());

    // Cancelled after the first entry: a whole file of one page.
    TMultipageHooks H;
    // The hook says yes from the first call, yet one page is still written, so the writer asks
    // only after an entry is done. Written and Cancelled are then both true, and the old contents
    // are replaced.
    H.Cancelled = [] { return true; };
    const TMultipageResult C = WriteMultipageFile(Entries, {}, Target, H);
    EXPECT_TRUE(C.Written);
    EXPECT_TRUE(C.Cancelled);
    EXPECT_EQ(C.Pages, 1);
    // pdfinfo states the count on its "Pages:" line, while identify prints one line per page, so
    // there the lines are counted.
    const QString Pages = QLatin1String(Ext) == QLatin1String("pdf")
                              ? RunTool(QStringLiteral("pdfinfo"), {Target}).section(QStringLiteral("Pages:"), 1).trimmed().section(u'\n', 0, 0)
                              : QString::number(Identify(Target, "%w\n").size());
    EXPECT_EQ(Pages, QStringLiteral("1"));
  }
}

TEST(MultipageWriter, Strips) {
  TempDir Dir;
  const QString A = Dir.file(QStringLiteral("a.png")), B = Dir.file(QStringLiteral("b.png"));
  ASSERT_TRUE(MakeSolid(A, 800, 600, qRgb(255, 0, 0)));
  ASSERT_TRUE(MakeSolid(B, 800, 600, qRgb(0, 0, 255)));
  const struct {
    bool Shadow, Numbers, Vertical;
    int W, H;
  } Cases[] = {
      {false, false, false, 1600, 600},
      {true, false, false, 1579, 600},
      {true, true, false, 1547, 600},
      {false, true, true, 600, 2 * (450 + 21)},
  };
  for (const auto &C : Cases) {
    // The three flags become decimal digits: 110 is the row with shadow and numbers, laid out
    // across.
    SCOPED_TRACE(C.Shadow * 100 + C.Numbers * 10 + C.Vertical);
    TMultipageOptions O;
    O.Resize = true;
    // The one limit works across the strip's direction. Side by side it bounds the height, so two
    // 800 x 600 pictures stay as they are and make 1600 x 600. In a vertical strip it bounds the
    // width: each picture shrinks to 600 x 450 and gets a 21 pixel number band above it, 942 in
    // all.
    O.ResizeWidth = 600;
    O.Shadow = C.Shadow;
    O.Numbers = C.Numbers;
    O.Vertical = C.Vertical;
    TPxBitmap Result;
    ASSERT_TRUE(BuildStrip({{A, 1}, {B, 1}}, O, Result, {}));
    EXPECT_EQ(Result.GetWidth(), C.W);
    EXPECT_EQ(Result.GetHeight(), C.H);
    const QImage S = PxToQImage(Result);
    // Dark number pixels just right of and below each number's corner.
    auto NumberAt = [&](int X, int Y) {
      // Pure blue has a qGray of 39 and would count as dark, while pure red has 87 and would not.
      // The window must therefore stay inside the number band: in the vertical strip it covers
      // rows 475 to 488 of a band that runs from 471 to 491.
      for (int DY = 0; DY < 14; ++DY)
        for (int DX = 0; DX < 16; ++DX)
          if (qGray(S.pixel(X + DX, Y + DY)) < 80)
            return true;
      return false;
    };
    if (C.Numbers && !C.Vertical) {
      EXPECT_TRUE(NumberAt(9, 3));
      EXPECT_TRUE(NumberAt(780, 3));
      EXPECT_FALSE(NumberAt(400, 3)); // the band is white elsewhere
    }
    if (C.Numbers && C.Vertical) {
      EXPECT_TRUE(NumberAt(2, 4));
      EXPECT_TRUE(NumberAt(2, 471 + 4));
      // The first picture starts below its band at row 21 and the second at 471 + 21, so 200 rows
      // further down is well inside each.
      EXPECT_TRUE(Near(S.pixel(300, 21 + 200), qRgb(255, 0, 0), 12));
      EXPECT_TRUE(Near(S.pixel(300, 471 + 21 + 200), qRgb(0, 0, 255), 12));
    }
  }
}

TEST(MultipageWriter, StripNumbersPagesInSequenceAndCancelSavesNothing) {
  TempDir Dir;
  const QString Tiff = Dir.file(QStringLiteral("three.tif")), A = Dir.file(QStringLiteral("a.png"));
  ASSERT_TRUE(MakeThreePageTiff(Tiff));
  ASSERT_TRUE(MakeSolid(A, 40, 30, qRgb(9, 9, 9)));
  TMultipageOptions O;
  // Without resizing each page keeps its 40 pixels of width, so page n starts at 40 * n and the
  // samples at 60, 100 and 140 hit the middle of the three TIFF pages. Their colours prove the
  // page order.
  O.Resize = false;
  TPxBitmap Result;
  ASSERT_TRUE(BuildStrip({{A, 1}, {Tiff, 3}}, O, Result, {}));
  EXPECT_EQ(Result.GetWidth(), 4 * 40);
  const QImage S = PxToQImage(Result);
  EXPECT_TRUE(Near(S.pixel(60, 15), qRgb(255, 0, 0), 8));
  EXPECT_TRUE(Near(S.pixel(100, 15), qRgb(0, 255, 0), 8));
  EXPECT_TRUE(Near(S.pixel(140, 15), qRgb(0, 0, 255), 8));
  TMultipageHooks H;
  H.Cancelled = [] { return true; };
  // Result still holds the strip from the first call. A cancelled build must return false and also
  // empty it, unlike the file writer, which keeps the pages already done.
  EXPECT_FALSE(BuildStrip({{A, 1}, {Tiff, 3}}, O, Result, H));
  EXPECT_TRUE(Result.IsEmpty());
}
