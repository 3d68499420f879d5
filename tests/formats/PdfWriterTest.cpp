// The PDF object model's texts, the writer's document structure byte by byte, the engine's page
// by page build with its failure rules, and the files checked by qpdf, pdfinfo, Ghostscript and pdftoppm.

#include <atomic>
#include <csignal>
#include <sys/resource.h>

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "PdfOracle.h"
#include "TestUtils.h"
#include "formats/pdf/DocumentClock.h"
#include "formats/pdf/PxPDFObjects.h"
#include "formats/pdf/pxpdf.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Stream.h"

using namespace pdffix;

namespace {

// Serialises one object into memory and returns exactly the bytes written, so the expected texts
// can be compared whole, separators and line ends included.
QByteArray Text(TPxPDFObject &O) {
  TMemoryStream S;
  O.Write(&S);
  return QByteArray(static_cast<const char *>(S.Memory()), int(S.Size()));
}

// Holds the document clock at one instant for the lifetime of a local object. The destructor hands
// back an empty function, so the fixed time does not outlast the test that declared it. Hour 9,
// minute 5 and second 3 must come out as 090503, which also covers the zero padding.
class FixedClock {
public:
  FixedClock() {
    SetDocumentClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3)); });
  }
  ~FixedClock() { SetDocumentClock({}); }
};

// P is passed by reference on purpose: the writer stores the sample layout it used back into it,
// and callers check that afterwards. Callers that reuse one P therefore carry those values into
// the next page.
QByteArray OnePagePdf(TPxBitmap &B, TIOParamsVals &P) {
  TMemoryStream S;
  std::atomic<bool> Abort{false};
  TIOProgressState Progress;
  Progress.Aborting = &Abort;
  WritePDFStream(&S, &B, P, Progress);
  EXPECT_FALSE(Abort);
  return QByteArray(static_cast<const char *>(S.Memory()), int(S.Size()));
}

// The body of object N ("N 0 obj\n" up to "\nendobj").
QByteArray Obj(const QByteArray &Pdf, int N) {
  // The search includes the newline before the number, so looking for object 1 cannot stop inside
  // "11 0 obj"; the +1 then skips that newline. The body ends at the first "\nendobj" after it,
  // and the object must exist, since a failed search is not detected here.
  const QByteArray Open = QByteArray::number(N) + " 0 obj\n";
  const int A = Pdf.indexOf("\n" + Open) + 1 + Open.size();
  return Pdf.mid(A, Pdf.indexOf("\nendobj", A) - A);
}

// Throws on the first row: a page encoder that fails.
void FailingLZW(const uint8_t *Row, int, TStream *, void *&) {
  // A call with a null Row returns quietly; only a call that carries row data throws.
  if (Row)
    throw EWriteError(QStringLiteral("encoder failed"));
}

} // namespace

TEST(PdfObjects, Texts) {
  auto A = std::make_unique<TPxPDFArrayObject>();
  A->Add(new TPxPDFNameObject("PDF"));
  A->Add(new TPxPDFNameObject("ImageB"));
  TPxPDFDictionaryObject D;
  D.Add("Type", new TPxPDFNameObject("Catalog"));
  // The dictionary takes the array over, as containers delete the elements that are not marked
  // Shared. The unique_ptr has to let go, or the array would be deleted twice.
  D.Add("Kids", A.release());
  D.Add("Empty", new TPxPDFDictionaryObject);
  TPxPDFStreamObject St;
  // Three bytes of data. No Length entry is added by hand: the expected text shows the stream
  // object supplying /Length 3 itself, ahead of the added entries.
  St.Data = "q\nQ";
  St.Dictionary.Add("Filter", new TPxPDFNameObject("DCTDecode"));
  struct {
    std::unique_ptr<TPxPDFObject> O;
    const char *Want;
  } Cases[] = {
      {std::make_unique<TPxPDFRefObject>(3), "3 0 R"},
      {std::make_unique<TPxPDFBooleanObject>(false), "false"},
      {std::make_unique<TPxPDFNumericObject>(-595), "-595"},
      {std::make_unique<TPxPDFNumericObject>(1.5), "1.5"},
      {std::make_unique<TPxPDFStringObject>(QByteArray("a(b)\\c\r\n\t\b\f")), "(a\\(b\\)\\\\c\\r\\n\\t\\b\\f)"},
      {std::make_unique<TPxPDFNameObject>(QByteArray("a b#/\x80", 6)), "/a#20b#23#2F#80"},
  };
  for (auto &C : Cases)
    EXPECT_EQ(Text(*C.O), C.Want);
  // Entries keep the order in which they were added. Array elements are each followed by a space,
  // the last one too, hence "/ImageB ]".
  EXPECT_EQ(Text(D), "<< /Type /Catalog\n/Kids [/PDF /ImageB ]\n/Empty << >>\n>>");
  EXPECT_EQ(Text(St), "<< /Length 3\n/Filter /DCTDecode\n>>\nstream\nq\nQ\nendstream");
  // A shared element outlives its container.
  auto *Shared = new TPxPDFNumericObject(1);
  // Set before the holder goes out of scope: the flag keeps the holder's destructor from deleting
  // the element, which stays the test's to delete. Without it the next check would read freed
  // memory.
  Shared->Shared = true;
  { TPxPDFArrayObject Holder; Holder.Add(Shared); }
  EXPECT_EQ(Text(*Shared), "1");
  delete Shared;
}

TEST(PdfWriter, OnePageStructure) {
  // Has to exist before the page is written, because the creation date in object 7 is compared
  // literally.
  FixedClock Clock;
  TPxBitmap B;
  Fill(B, 100, 50, pxRGB24);
  TIOParamsVals P;
  P.PDF_COMPRESSION = 0;
  const QByteArray Pdf = OnePagePdf(B, P);
  EXPECT_TRUE(Pdf.startsWith("%PDF-1.4\n%\xC8\xD2\xF0\xFE\n"));
  EXPECT_EQ(Obj(Pdf, 1), "<< /Type /Catalog\n/Pages 6 0 R\n>>");
  EXPECT_EQ(Obj(Pdf, 2), "<< /ProcSet [/PDF /ImageB ]\n/XObject << /lm1 3 0 R\n>>\n>>");
  // Unfiltered RGB samples: 100 x 50 pixels x 3 bytes = 15000.
  EXPECT_TRUE(Obj(Pdf, 3).startsWith("<< /Type /XObject\n/Subtype /Image\n/Length 15000\n/ColorSpace /DeviceRGB\n"
                                     "/BitsPerComponent 8\n/Width 100\n/Height 50\n>>\nstream\n"));
  // The image fills the page width of 595 and keeps its proportions: 595 x 50 / 100 = 297.5, cut
  // to 297. It sits at the top of the page, so its lower edge is at 842 - 297 = 545. Length 32
  // counts 2 + 21 + 8 bytes for the first three lines and 1 for the final Q.
  EXPECT_EQ(Obj(Pdf, 4), "<< /Length 32\n>>\nstream\nq\n595 0 0 297 0 545 cm\n/lm1 Do\nQ\nendstream");
  EXPECT_EQ(Obj(Pdf, 5), "<< /Type /Page\n/Resources 2 0 R\n/MediaBox [0 0 595 842 ]\n/Contents 4 0 R\n"
                         "/Parent 6 0 R\n>>");
  EXPECT_EQ(Obj(Pdf, 6), "<< /Type /Pages\n/Kids [5 0 R ]\n/Count 1\n>>");
  // Empty texts: only the creation date.
  EXPECT_EQ(Obj(Pdf, 7), "<< /CreationDate (D:20261214090503)\n>>");
  EXPECT_EQ(P.BITSPERSAMPLE, 8);
  EXPECT_EQ(P.SAMPLESPERPIXEL, 3);

  // Every 20-byte entry points at its object's first line, startxref at "xref".
  const int X = Pdf.lastIndexOf("xref\n0 8\n");
  ASSERT_GT(X, 0);
  EXPECT_TRUE(Pdf.endsWith("trailer\n<< /Size 8\n/Root 1 0 R\n/Info 7 0 R\n>>\nstartxref\n" + QByteArray::number(X) +
                           "\n%%EOF\n"));
  // The heading "xref\n0 8\n" takes 9 bytes; the 8 entries after it are the free entry 0 and
  // objects 1 to 7.
  const QByteArray Table = Pdf.mid(X + 9, 20 * 8);
  EXPECT_EQ(Table.left(20), "0000000000 65535 f \n");
  for (int N = 1; N <= 7; ++N) {
    const QByteArray E = Table.mid(20 * N, 20);
    ASSERT_TRUE(E.endsWith(" 00000 n \n")) << E.constData();
    // The first ten characters are the byte offset, read as decimal despite the leading zeros.
    EXPECT_TRUE(Pdf.mid(E.left(10).toInt(), 20).startsWith(QByteArray::number(N) + " 0 obj\n")) << N;
  }
}

TEST(PdfWriter, FiltersByCompression) {
  TPxBitmap Colour, Mono;
  Fill(Colour, 8, 4, pxRGB24);
  Fill(Mono, 20, 3, px1Bit);
  TIOParamsVals P;
  // Colour pages take no filter for 1, 2 and 3.
  for (int C : {1, 2, 3}) {
    P.PDF_COMPRESSION = uint8_t(C);
    EXPECT_FALSE(Obj(OnePagePdf(Colour, P), 3).contains("/Filter")) << C;
  }
  P.PDF_COMPRESSION = 4;
  EXPECT_TRUE(Obj(OnePagePdf(Colour, P), 3).contains("/Filter /DCTDecode\n"));
  // A 1-bit page asked for DCT gets CCITT group 3 two-dimensional.
  P.PDF_COMPRESSION = 4;
  // The fax parameters must repeat the bitmap's own size, here 20 columns and 3 rows.
  EXPECT_TRUE(Obj(OnePagePdf(Mono, P), 3).contains("/Filter /CCITTFaxDecode\n/DecodeParms << /K 1\n/BlackIs1 true\n"
                                                    "/Columns 20\n/Rows 3\n/EndOfLine false\n/Uncompressed true\n"
                                                    "/EncodedByteAlign false\n/EndOfBlock false\n>>\n"));
  P.PDF_COMPRESSION = 1;
  const QByteArray Rle = Obj(OnePagePdf(Mono, P), 3);
  EXPECT_TRUE(Rle.contains("/Filter [/RunLengthDecode ]\n/ColorSpace /DeviceGray\n/BitsPerComponent 1\n"));
  EXPECT_EQ(P.BITSPERSAMPLE, 1);
  // A 1-bit page whose parameters say 8 bits is still written with 1 bit.
  P.PDF_COMPRESSION = 0;
  // A deliberate mismatch with the bitmap: the pixel format decides, and the writer corrects the
  // parameter to 1.
  P.BITSPERSAMPLE = 8;
  const QByteArray Raw = Obj(OnePagePdf(Mono, P), 3);
  // 20 pixels of 1 bit round up to 3 bytes a row.
  EXPECT_TRUE(Raw.contains("/Length 9\n")) << Raw.constData(); // 3 rows of 3 bytes
  EXPECT_EQ(P.BITSPERSAMPLE, 1);
}

TEST(PdfWriter, InformationTexts) {
  EXPECT_EQ(PDFTextBytes(QStringLiteral("Plain")), "Plain");
  // Text outside ASCII becomes big-endian UTF-16 after the mark FE FF. The explicit length 4 is
  // needed because the expected bytes contain a zero.
  EXPECT_EQ(PDFTextBytes(QStringLiteral("Ä")), QByteArray("\xFE\xFF\x00\xC4", 4));
  TPxBitmap B;
  Fill(B, 4, 4, pxRGB24);
  TIOParamsVals P;
  P.PDF_TITLE = QStringLiteral("T (1)");
  P.PDF_PRODUCER = QStringLiteral("Me");
  // No fixed clock here, so the comparison stops just before the digits of the date.
  EXPECT_TRUE(Obj(OnePagePdf(B, P), 7).startsWith("<< /Title (T \\(1\\))\n/Producer (Me)\n/CreationDate (D:"));
}

// Pixel formats x compressions x one and three pages through the engine, checked by the oracles.
class PdfOracle : public testing::TestWithParam<TPxPixelFormatId> {};

// Works in three passes: build all the files through the engine while recording the expected
// pixels, draw them in a single Ghostscript run, then check file by file with qpdf, pdfinfo,
// Ghostscript's pages and pdftoppm.
TEST_P(PdfOracle, RendersOurPixels) {
  if (!HasTool("qpdf") || !HasTool("pdfinfo") || !HasTool("pdftoppm") || !HasTool("gs"))
    GTEST_SKIP() << "poppler-utils, qpdf and Ghostscript are the oracles";
  twtest::TempDir Dir;
  const TPxPixelFormatId F = GetParam();
  struct TCase {
    int C, Pages;
    QString File;
    std::vector<std::vector<uint8_t>> Want;
    int FirstPage; // of Ghostscript's pages
  };
  std::vector<TCase> Cases;
  int Drawn = 0;
  for (int C = 0; C <= 5; ++C)
    for (int Pages : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "format " << int(F) << " compression " << C << " pages " << Pages);
      // Ghostscript numbers its output pages from 1 across all files, so a file starts after the
      // pages already built: the first three files, with 1, 3 and 1 pages, start at 1, 2 and 5.
      TCase Case{C, Pages, Dir.file(QStringLiteral("f%1c%2p%3.pdf").arg(int(F)).arg(C).arg(Pages)), {}, Drawn + 1};
      TImgIO IO;
      IO.CreatePDFFile(Case.File);
      for (int K = 0; K < Pages; ++K) {
        // Page sizes differ (37 x 23, 45 x 28, 53 x 33), so swapped pages show up. The odd widths
        // leave unused bits at the end of 1-bit rows.
        const int W = 37 + K * 8, H = 23 + K * 5;
        Fill(*IO.WorkBitmap(), W, H, F, K + 1);
        // Taken before the save, because saving may convert the work bitmap to another pixel
        // format.
        Case.Want.push_back(ExpectedRGB(*IO.WorkBitmap()));
        IO.IOParams()->PDF_COMPRESSION = uint8_t(C);
        IO.IOParams()->JPEG_QUALITY = 90;
        // Paper size in points equals the size in pixels, so drawing at 72 dpi gives one output
        // pixel per sample and allows an exact comparison.
        IO.IOParams()->PDF_PAPERWIDTH = W;
        IO.IOParams()->PDF_PAPERHEIGHT = H;
        IO.SaveToPDF();
      }
      IO.ClosePDFFile();
      ASSERT_FALSE(IO.AbortFlag());
      Drawn += Pages;
      Cases.push_back(std::move(Case));
    }
  // Ghostscript draws the samples as they are: every file in one run, its pages numbered on.
  QStringList GsArgs{QStringLiteral("-q"),          QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                     QStringLiteral("-dSAFER"),     QStringLiteral("-sDEVICE=ppmraw"), QStringLiteral("-r72"),
                     QStringLiteral("-o"),          Dir.file(QStringLiteral("page%d.ppm"))};
  for (const TCase &Case : Cases)
    GsArgs << Case.File;
  // One file Ghostscript cannot draw would shift the pages of every later one.
  const TRun Drawing = RunTool(QStringLiteral("gs"), GsArgs);
  ASSERT_EQ(Drawing.Code, 0) << Drawing.Out.constData();
  for (const TCase &Case : Cases) {
    const int C = Case.C, Pages = Case.Pages;
    const QString &File = Case.File;
    SCOPED_TRACE(testing::Message() << "format " << int(F) << " compression " << C << " pages " << Pages);
    const bool Bilevel = F == px1Bit;
    // Compression 4 is JPEG only for the other formats; 1-bit pages get CCITT instead and must
    // match exactly.
    const bool Lossy = !Bilevel && C == 4;
    const TRun Check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), File});
    EXPECT_EQ(Check.Code, 0) << Check.Out.constData();
    // RunTool merges the error channel into Out, so warnings are found here as well.
    EXPECT_FALSE(Check.Out.contains("WARNING")) << Check.Out.constData();
    const TRun Info = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                       QStringLiteral("-l"), QString::number(Pages), File});
    const QString InfoText = QString::fromUtf8(Info.Out);
    EXPECT_TRUE(InfoText.contains(QRegularExpression(QStringLiteral("Pages: +%1\n").arg(Pages)))) << Info.Out.constData();
    EXPECT_TRUE(InfoText.contains(QRegularExpression(QStringLiteral("Page +1 size: +37 x 23 pts"))));
    for (int K = 0; K < Pages; ++K) {
      TPage Page;
      ASSERT_TRUE(ReadPnm(twtest::ReadFile(Dir.file(QStringLiteral("page%1.ppm").arg(Case.FirstPage + K))), Page));
      EXPECT_EQ(Page.W, 37 + K * 8);
      EXPECT_EQ(Page.H, 23 + K * 5);
      // 38 dB allows a mean squared error of about 10, roughly 3 levels per channel.
      if (Lossy)
        EXPECT_GE(Psnr(Page.RGB, Case.Want[size_t(K)]), 38.0);
      else
        EXPECT_EQ(FirstDifference(Page.RGB, Case.Want[size_t(K)]), -1) << "page " << K;
    }
    // Poppler interpolates images enlarged less than four times (its own size too): page 1
    // at four times the size, sampled at each pixel's centre, holds the samples.
    const QString Pop = Dir.file(QStringLiteral("pop"));
    // 288 dpi is 4 x 72, so 37 points become 148 pixels. With -singlefile only the first page is
    // drawn, and the name gets no page number.
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("288"), QStringLiteral("-singlefile"), File, Pop});
    TPage Big;
    ASSERT_TRUE(ReadPnm(twtest::ReadFile(Pop + QStringLiteral(".ppm")), Big));
    ASSERT_EQ(Big.W, 4 * 37);
    ASSERT_EQ(Big.H, 4 * 23);
    std::vector<uint8_t> Sampled;
    for (int Y = 0; Y < 23; ++Y)
      for (int X = 0; X < 37; ++X)
        for (int K = 0; K < 3; ++K)
          Sampled.push_back(Big.RGB[(size_t(4 * Y + 2) * Big.W + size_t(4 * X + 2)) * 3 + K]);
    if (Lossy)
      EXPECT_GE(Psnr(Sampled, Case.Want[0]), 38.0);
    else
      EXPECT_EQ(FirstDifference(Sampled, Case.Want[0]), -1) << "poppler";
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, PdfOracle, testing::Values(px1Bit, pxRGB24, px8Gray, px8Palette));

TEST(PdfPageByPage, FailuresLeaveTheTargetWhole) {
  twtest::TempDir Dir;
  const QString Target = Dir.file(QStringLiteral("out.pdf"));
  ASSERT_TRUE(twtest::WriteFile(Target, "old file"));
  TImgIO IO;
  // No document: nothing written.
  Fill(*IO.WorkBitmap(), 10, 10, pxRGB24);
  IO.SaveToPDF();
  EXPECT_TRUE(IO.AbortFlag());

  // An encoder failing at page 2: the close discards everything.
  IO.CreatePDFFile(Target);
  // The save without a document left the abort flag set; creating a document must clear it.
  ASSERT_FALSE(IO.AbortFlag());
  IO.IOParams()->PDF_COMPRESSION = 0;
  IO.SaveToPDF();
  EXPECT_FALSE(IO.AbortFlag());
  // Compression 5 passes the rows to the LZW callback, which makes this page fail after a good
  // first one.
  IO.IOParams()->PDF_COMPRESSION = 5;
  IO.IOParams()->TIFF_LZWENCODER = FailingLZW;
  IO.SaveToPDF();
  EXPECT_TRUE(IO.AbortFlag());
  IO.IOParams()->PDF_COMPRESSION = 0;
  // A page that would succeed by itself must not revive the failed document: the close still
  // aborts.
  IO.SaveToPDF();
  IO.ClosePDFFile();
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(twtest::ReadFile(Target), "old file");
  // The exact listing also proves that no temporary file stays behind.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.pdf")});

  // A write failing in the close (the file size limit): target untouched, no temporary file.
  IO.CreatePDFFile(Target);
  // 200 x 200 x 3 = 120000 bytes of samples, far above the 4096-byte limit set below; compression
  // is still 0 from the step before.
  Fill(*IO.WorkBitmap(), 200, 200, pxRGB24);
  IO.SaveToPDF();
  ASSERT_FALSE(IO.AbortFlag());
  rlimit Old{};
  getrlimit(RLIMIT_FSIZE, &Old);
  // By default this signal ends the process. Ignored, it lets the write return an error that the
  // engine can handle.
  const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit Small = Old;
  // Only the soft limit is lowered, so the process may raise it again afterwards.
  Small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &Small);
  IO.ClosePDFFile();
  // The limit goes back first and the handler second, so the small limit is never in force with
  // the default signal action.
  setrlimit(RLIMIT_FSIZE, &Old);
  std::signal(SIGXFSZ, OldHandler);
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(twtest::ReadFile(Target), "old file");
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.pdf")});

  // A good build replaces the target; destroying the engine closes an open document.
  {
    // No ClosePDFFile call in this scope: the destructor has to finish the file, so the check
    // comes after the closing brace.
    TImgIO Other;
    Other.CreatePDFFile(Target);
    Fill(*Other.WorkBitmap(), 10, 10, pxRGB24);
    Other.IOParams()->PDF_COMPRESSION = 0;
    Other.SaveToPDF();
    Other.SaveToPDF();
  }
  EXPECT_TRUE(twtest::ReadFile(Target).contains("/Count 2\n"));
}

TEST(PdfPageByPage, SaveToFileBySuffix) {
  twtest::TempDir Dir;
  TImgIO IO;
  Fill(*IO.WorkBitmap(), 30, 20, px8Gray);
  IO.IOParams()->PDF_COMPRESSION = 0;
  // The .pdf suffix alone selects the one-page writer; no CreatePDFFile is needed.
  IO.SaveToFile(Dir.file(QStringLiteral("a.pdf")));
  EXPECT_FALSE(IO.AbortFlag());
  // The work bitmap itself changes, so a caller that still needs the grey pixels has to keep a
  // copy.
  EXPECT_EQ(IO.WorkBitmap()->GetPixelFormat(), pxRGB24); // converted for the page
  EXPECT_TRUE(twtest::ReadFile(Dir.file(QStringLiteral("a.pdf"))).startsWith("%PDF-1.4"));
}
