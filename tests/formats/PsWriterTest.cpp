// The PostScript writer's document text, its title guard, and its pages rendered by Ghostscript.

#include <atomic>

#include <QDir>

#include <gtest/gtest.h>

#include "PdfOracle.h"
#include "TestUtils.h"
#include "formats/pdf/DocumentClock.h"
#include "formats/ps/pxps.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "platform/base/Stream.h"

using namespace pdffix;

namespace {

// QByteArray copies the bytes, so the result outlives S. It takes the stream from its start to its
// size, wherever the position stands.
QByteArray StreamText(TMemoryStream &S) {
  return QByteArray(static_cast<const char *>(S.Memory()), int(S.Size()));
}

// Runs the writer on a private stream with its own abort flag. P goes in by reference, so changes
// the writer makes to the parameters stay visible to the caller; BilevelOperators checks one of
// them.
QByteArray Ps(TPxBitmap &B, TIOParamsVals &P, bool *Aborted = nullptr) {
  TMemoryStream S;
  std::atomic<bool> Abort{false};
  TIOProgressState Progress;
  Progress.Aborting = &Abort;
  WritePSStream(&S, &B, P, Progress);
  if (Aborted)
    *Aborted = Abort;
  return StreamText(S);
}

// Ghostscript's rendering of every page of a PostScript file on paper of W x H points, as
// Dir/gs<page>.ppm.
bool RenderPs(const QString &File, int W, int H, const QString &Dir) {
  // Ghostscript itself replaces %d with the page number, counting from 1, so page index K ends up
  // in gs(K+1).ppm.
  const QString Ppm = Dir + QStringLiteral("/gs%d.ppm");
  // At 72 dpi one point is one pixel, so paper of W x H points gives an image of W x H pixels.
  // FIXEDMEDIA keeps the document from changing that size.
  const TRun R = RunTool(QStringLiteral("gs"),
                     {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                      QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=ppmraw"), QStringLiteral("-r72"),
                      QStringLiteral("-dFIXEDMEDIA"), QStringLiteral("-dDEVICEWIDTHPOINTS=%1").arg(W),
                      QStringLiteral("-dDEVICEHEIGHTPOINTS=%1").arg(H), QStringLiteral("-o"), Ppm, File});
  return R.Code == 0;
}

} // namespace

TEST(PsWriter, DocumentText) {
  // A fixed clock makes the CreationDate line predictable. It is taken out again right after the
  // write, before the checks.
  SetDocumentClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3)); });
  TPxBitmap B;
  Fill(B, 100, 50, pxRGB24);
  TIOParamsVals P;
  P.PS_COMPRESSION = 0;
  // A line break in the title would end the comment line and leave showpage standing as an
  // operator. CR and LF each become a space, and é becomes two question marks, one for each of its
  // UTF-8 bytes.
  P.PS_TITLE = QStringLiteral("Evil\r\nshowpage %é");
  const QByteArray Doc = Ps(B, P);
  SetDocumentClock({});
  // The 100 x 50 image fills the 595 point width, so its height is 595 * 50 / 100 = 297.5, cut to
  // 297. The origin moves to the top at 842 and the negative scale draws downwards.
  EXPECT_TRUE(Doc.startsWith("%!PS-Adobe-3.0\r\n%%Creator: Tallowick\r\n"
                             "%%Title: Evil  showpage %??\r\n"
                             "%%CreationDate: Mon Dec 14 09:05:03 2026\r\n"
                             "%%DocumentData: Clean7Bit\r\n%%LanguageLevel: 2\r\n"
                             "%%Pages: 1     \r\n%%BoundingBox: 0 0 594 841\r\n"
                             "%%EndComments\r\n%%BeginProlog\r\n10 dict begin\r\n%%EndProlog\r\n"
                             "%%Page: 1 1\r\n0 842 translate\r\n595 -297 scale\r\n100 50 8\r\n[ 100 0 0 50 0 0 ]\r\n"
                             "/rstr 100 string def\r\n"))
      << Doc.left(600).constData();
  EXPECT_TRUE(Doc.endsWith("~>\r\n%%EndData\r\nshowpage\r\n%%Trailer\r\nend\r\n%%EOF\r\n"));
  // Three ASCII85 blocks per row, and the data count matches the characters between the lines.
  EXPECT_EQ(Doc.count("~>"), 3 * 50);
  // The searched text is 18 characters long, padding included, which is why the number is read
  // from Begin + 18 up to the next space.
  const int Begin = Doc.indexOf("%%BeginData:      ");
  const int Eol = Doc.indexOf("\r\n", Begin);
  const qlonglong N = Doc.mid(Begin + 18, Eol - Begin - 18).split(' ').value(0).toLongLong();
  // The data starts after the 12 characters of "colorimage" and its line end. Block terminators
  // and line breaks are removed before counting, as the declared number leaves them out.
  const int DataStart = Doc.indexOf("colorimage\r\n", Eol) + 12;
  QByteArray Data = Doc.mid(DataStart, Doc.indexOf("%%EndData") - DataStart);
  Data.replace("~>", "").replace("\r\n", "");
  EXPECT_EQ(N, Data.size());
}

TEST(PsWriter, BilevelOperators) {
  TPxBitmap B;
  Fill(B, 20, 10, px1Bit);
  TIOParamsVals P;
  P.PS_COMPRESSION = 0;
  P.BITSPERSAMPLE = 8; // stale parameters do not change the data's depth
  const QByteArray Doc = Ps(B, P);
  EXPECT_TRUE(Doc.contains("\r\n20 10 1\r\n[ 20 0 0 10 0 0 ]\r\n"
                           "currentfile /ASCII85Decode filter /RunLengthDecode filter\r\n%%BeginData:      "));
  EXPECT_TRUE(Doc.contains(" ASCII Bytes\r\nimage\r\n"));
  // The writer put the real depth back into the caller's parameters.
  EXPECT_EQ(P.BITSPERSAMPLE, 1);
  // DCT is undefined for 1 bit: group 4.
  P.PS_COMPRESSION = 3;
  EXPECT_TRUE(Ps(B, P).contains("<< /K -1 /BlackIs1 true /Columns 20 /Rows 10 "));
  // Another pixel format is refused rather than written as garbage.
  TPxBitmap Grey;
  Fill(Grey, 4, 4, px8Gray);
  bool Aborted = false;
  // The writer does no conversion of its own here, which is why PsOracle turns grey and palette
  // pages into pxRGB24 before adding them.
  Ps(Grey, P, &Aborted);
  EXPECT_TRUE(Aborted);
}

class PsOracle : public testing::TestWithParam<TPxPixelFormatId> {};

TEST_P(PsOracle, GhostscriptRendersOurPixels) {
  if (!HasTool("gs"))
    GTEST_SKIP() << "Ghostscript is the oracle";
  twtest::TempDir Dir;
  const TPxPixelFormatId F = GetParam();
  {
    for (int C = 0; C <= 3; ++C)
      for (int Pages : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "format " << int(F) << " compression " << C << " pages " << Pages);
        const QString File = Dir.file(QStringLiteral("f%1c%2p%3.ps").arg(int(F)).arg(C).arg(Pages));
        // The paper has the size of the image, so pixels map one to one and can be compared
        // exactly. A width of 41 leaves one pixel in the last byte of a 1-bit row.
        const int W = 41, H = 27;
        std::vector<std::vector<uint8_t>> Want;
        TMemoryStream S;
        TIOParamsVals P;
        P.PS_COMPRESSION = uint8_t(C);
        P.PS_PAPERWIDTH = W;
        P.PS_PAPERHEIGHT = H;
        P.JPEG_QUALITY = 90;
        std::unique_ptr<TPxPSDocument> Doc = CreatePSDocument(&S, P);
        bool Failed = false;
        for (int K = 0; K < Pages; ++K) {
          TPxBitmap B;
          Fill(B, W, H, F, K + 1);
          // The expected colours are taken before the conversion below, so the comparison covers
          // that conversion too.
          Want.push_back(ExpectedRGB(B));
          if (B.GetPixelFormat() != px1Bit)
            B.SetPixelFormat(pxRGB24);
          std::atomic<bool> Abort{false};
          TIOProgressState Progress;
          Progress.Aborting = &Abort;
          // AddPSPage stands left of the ||, so it still runs for later pages once Failed is set.
          Failed = !AddPSPage(Doc.get(), &S, &B, Progress, P) || Failed;
        }
        ASSERT_FALSE(Failed);
        FinishPSDocument(std::move(Doc), &S);
        const QByteArray Text = StreamText(S);
        // CreatePSDocument is not told how many pages will follow. The count sits in a field six
        // characters wide, so 3 is written as "3" and five spaces.
        EXPECT_TRUE(Text.contains("%%Pages: " + QByteArray::number(Pages).leftJustified(6) + "\r\n"));
        ASSERT_TRUE(twtest::WriteFile(File, Text));
        ASSERT_TRUE(RenderPs(File, W, H, Dir.path()));
        for (int K = 0; K < Pages; ++K) {
          TPage Page;
          ASSERT_TRUE(ReadPnm(twtest::ReadFile(Dir.file(QStringLiteral("gs%1.ppm").arg(K + 1))), Page));
          ASSERT_EQ(Page.W, W);
          ASSERT_EQ(Page.H, H);
          // Compression 3 is lossy DCT for colour pages, hence a PSNR limit. For 1-bit pages it
          // means group 4, which is lossless, so they must match exactly like the other
          // compressions.
          if (F != px1Bit && C == 3)
            EXPECT_GE(Psnr(Page.RGB, Want[size_t(K)]), 38.0);
          else
            EXPECT_EQ(FirstDifference(Page.RGB, Want[size_t(K)]), -1) << "page " << K;
        }
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, PsOracle, testing::Values(px1Bit, pxRGB24, px8Gray, px8Palette));

TEST(PsWriter, SaveToFileBySuffix) {
  twtest::TempDir Dir;
  TImgIO IO;
  Fill(*IO.WorkBitmap(), 30, 20, pxRGB24);
  IO.IOParams()->PS_COMPRESSION = 0;
  for (const char *Name : {"a.ps", "a.eps"}) {
    // The suffix alone selects the writer. Both names give the same first line, without an EPSF
    // mark for .eps.
    IO.SaveToFile(Dir.file(QString::fromLatin1(Name)));
    EXPECT_FALSE(IO.AbortFlag());
    EXPECT_TRUE(twtest::ReadFile(Dir.file(QString::fromLatin1(Name))).startsWith("%!PS-Adobe-3.0\r\n"));
  }
}
