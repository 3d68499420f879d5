// The TIFF structure: IFD chain and tag values in both byte orders, the reader's parameters,
// maker notes, thumbnail-mode decoding, and damaged input.

#include <gtest/gtest.h>

#include "CodecFixtures.h"
#include "TiffFixture.h"
#include "formats/tiff/tiffilt.h"
#include "formats/tiff/tiffilt_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxImagingAnnot.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxMemStream.h"

using codecfix::TProgress;
using namespace tifffix;

namespace {

// Reads the page of Params' TIFF_IMAGEINDEX; returns the page count.
int Read(const QByteArray &File, TIOParamsVals &P, bool &Aborted, TPxBitmap *Bitmap = nullptr,
         bool Thumbnail = false, std::unique_ptr<TPxMask> *Mask = nullptr, bool IgnoreAlpha = true) {
  // Passing no Bitmap sets the argument after the progress state to true, so such calls fill only
  // P. Count starts at -1, a value no page count can have, so a read that never sets it shows up
  // in the caller's check. P is not reset here; a test that reuses it carries its settings, such
  // as the image index, into the next read.
  TPxMemStream S(File.constData(), File.size());
  TProgress Pr;
  int Count = -1;
  ReadTIFFStream(Bitmap, &S, Count, &P, Pr.State, Bitmap == nullptr, Mask, true, IgnoreAlpha, Thumbnail);
  Aborted = Pr.Aborted;
  return Count;
}

QByteArray Ucs2(const QString &S) {
  QByteArray B;
  // Low byte first whatever the byte order of the file, because the tag goes in as type BYTE and
  // is not swapped. The letter ï (U+00EF) becomes EF 00, and two zero bytes end the string.
  for (QChar C : S) {
    B.append(char(C.unicode() & 0xFF));
    B.append(char(C.unicode() >> 8));
  }
  B.append(2, '\0');
  return B;
}

// A page with every tag the reader turns into parameters.
QByteArray RichFile(bool LE) {
  TBuilder B(LE);
  // 37380 is written as type 10, a signed rational: uint32_t(-7) keeps the two's complement bits,
  // so the reader must take the numerator as signed to get -0.7. The user comment has an explicit
  // length of 13, eight bytes of character code and five of text, because the code contains zero
  // bytes that would otherwise end the literal.
  std::vector<TEntry> Exif = {B.Rational(33434, {{1, 250}}),
                              B.Short(34855, {100, 200}),
                              B.Bytes(36864, 7, "0230"),
                              B.Ascii(36867, "2020:01:02 03:04:05"),
                              B.Rational(37380, {{uint32_t(-7), 10}}, 10),
                              B.Short(37385, {16}),
                              B.Short(40962, {640}),
                              B.Bytes(37510, 7, QByteArray("ASCII\0\0\0Hello", 13))};
  // The strip claims 45 bytes (5 x 3 pixels of 3 samples) at offset 8, where the first IFD starts,
  // so the page has consistent tags but no real LZW data and suits parameter reads. The IPTC bytes
  // are the marker 1C, record 2, dataset 0x78 and the big-endian length 3, then the text. That
  // literal is split before "abc" because a, b and c are hex digits and would be taken into the
  // \x03 escape.
  std::vector<TEntry> Page = {B.Long(256, {5}),
                              B.Long(257, {3}),
                              B.Short(258, {8, 8, 8}),
                              B.Short(259, {5}),
                              B.Short(262, {2}),
                              B.Ascii(269, "doc"),
                              B.Ascii(270, "a description"),
                              B.Ascii(271, "Maker"),
                              B.Ascii(272, "Model X"),
                              B.Short(274, {6}),
                              B.Short(277, {3}),
                              B.Rational(282, {{300, 1}}),
                              B.Rational(283, {{150, 1}}),
                              B.Ascii(285, "pg"),
                              B.Short(296, {2}),
                              B.Short(297, {2, 7}),
                              B.Ascii(305, "Soft"),
                              B.Ascii(306, "2021:02:03 04:05:06"),
                              B.Ascii(315, "Artist"),
                              B.Rational(318, {{3127, 10000}, {329, 1000}}),
                              B.Short(531, {2}),
                              B.Ascii(33432, "(c)"),
                              B.Bytes(33723, 7,
                                      QByteArray("\x1C\x02\x78\x00\x03"
                                                 "abc",
                                                 8)),
                              B.Bytes(700, 1, "<x:xmpmeta/>"),
                              B.Bytes(32932, 1, "annot"),
                              B.Bytes(40091, 1, Ucs2(QStringLiteral("Tïtle"))),
                              B.SubIfd(34665, Exif),
                              B.Long(273, {8}),
                              B.Long(279, {45})};
  return B.Build({Page});
}

} // namespace

// The parameter is true for little-endian files and false for big-endian ones; the expected values
// must be the same for both.
class TiffByteOrder : public ::testing::TestWithParam<bool> {};

TEST_P(TiffByteOrder, PageTagsFillTheParameters) {
  TIOParamsVals P;
  bool Aborted = true;
  EXPECT_EQ(Read(RichFile(GetParam()), P, Aborted), 1);
  EXPECT_FALSE(Aborted);
  EXPECT_EQ(P.WIDTH, 5);
  EXPECT_EQ(P.HEIGHT, 3);
  EXPECT_EQ(P.BITSPERSAMPLE, 8);
  EXPECT_EQ(P.SAMPLESPERPIXEL, 3);
  EXPECT_EQ(P.TIFF_COMPRESSION, 5);
  EXPECT_EQ(P.TIFF_PHOTOMETINTEPRET, 2);
  // Tag 274 is written once but fills both the TIFF and the EXIF orientation.
  EXPECT_EQ(P.TIFF_ORIENTATION, 6);
  EXPECT_EQ(P.EXIF_ORIENTATION, 6);
  EXPECT_EQ(P.TIFF_DOCUMENTNAME, "doc");
  EXPECT_EQ(P.TIFF_IMAGEDESCRIPTION, "a description");
  EXPECT_EQ(P.TIFF_PAGENAME, "pg");
  // Tag 297 holds two values, {2, 7}: the page number and the page total. TIFF_IMAGECOUNT does not
  // come from it but from the IFD chain, hence 1 and not 7.
  EXPECT_EQ(P.TIFF_PAGENUMBER, 2);
  EXPECT_EQ(P.TIFF_PAGECOUNT, 7);
  EXPECT_EQ(P.TIFF_IMAGECOUNT, 1);
  EXPECT_EQ(P.EXIF_MAKE, "Maker");
  EXPECT_EQ(P.EXIF_MODEL, "Model X");
  EXPECT_EQ(P.EXIF_SOFTWARE, "Soft");
  EXPECT_EQ(P.EXIF_ARTIST, "Artist");
  EXPECT_EQ(P.EXIF_DATETIME, "2021:02:03 04:05:06");
  EXPECT_EQ(P.EXIF_COPYRIGHT, "(c)");
  EXPECT_EQ(P.EXIF_XPTITLE, QStringLiteral("Tïtle"));
  EXPECT_EQ(P.DPIX, 300);
  EXPECT_EQ(P.DPIY, 150);
  EXPECT_EQ(P.EXIF_XRESOLUTION, 300);
  EXPECT_NEAR(P.GetEXIFWhitePoint(0), 0.3127, 1e-9);
  EXPECT_NEAR(P.GetEXIFWhitePoint(1), 0.329, 1e-9);
  EXPECT_EQ(P.EXIF_YCBCRPOSITIONING, 2);
  ASSERT_EQ(P.IPTC_DATASETS.GetCount(), 1);
  EXPECT_EQ(P.IPTC_DATASETS.GetDataSetNumber(0), 0x78);
  EXPECT_FALSE(P.IPTC_DATASETS.UserChanged());
  EXPECT_EQ(P.XMP_INFO, "<x:xmpmeta/>");
  ASSERT_NE(P.ImagingAnnot(), nullptr);
  EXPECT_TRUE(P.ImagingAnnot()->IsEmpty()); // too short to hold a mark
  // The EXIF IFD.
  EXPECT_TRUE(P.EXIF_HASEXIF);
  // 1/250 s, stored as a rational.
  EXPECT_NEAR(P.EXIF_EXPOSURETIME, 0.004, 1e-12);
  EXPECT_EQ(P.GetEXIFISOSpeedRating(0), 100);
  EXPECT_EQ(P.GetEXIFISOSpeedRating(1), 200);
  EXPECT_EQ(P.EXIF_EXIFVERSION, "0230");
  EXPECT_EQ(P.EXIF_DATETIMEORIGINAL, "2020:01:02 03:04:05");
  // Read as unsigned, the numerator would be 4294967289 and the result about 429 million, so this
  // catches a lost sign.
  EXPECT_NEAR(P.EXIF_EXPOSUREBIASVALUE, -0.7, 1e-12);
  EXPECT_EQ(P.EXIF_FLASH, 16);
  EXPECT_EQ(P.EXIF_EXIFIMAGEWIDTH, 640);
  // The comparison covers all eight bytes of the code, including its three trailing zeros, and the
  // comment proper starts only after them.
  EXPECT_EQ(P.EXIF_USERCOMMENTCODE, QString::fromLatin1("ASCII\0\0\0", 8));
  EXPECT_EQ(P.EXIF_USERCOMMENT, "Hello");
}

INSTANTIATE_TEST_SUITE_P(Orders, TiffByteOrder, ::testing::Values(true, false));

TEST(TiffTags, ResolutionInCentimetres) {
  TBuilder B;
  QByteArray F = B.Build({{B.Long(256, {1}), B.Long(257, {1}), B.Rational(282, {{11811, 100}}),
                           B.Rational(283, {{0, 0}}), B.Short(296, {3}), B.Rational(286, {{2, 1}})}});
  TIOParamsVals P;
  bool Aborted;
  Read(F, P, Aborted);
  // 118.11 * 2.54 is 299.9994, so truncating gives 299 where rounding would give 300. The same tag
  // gives 118 in EXIF_XRESOLUTION, which stays in the file's own unit.
  EXPECT_EQ(P.DPIX, 299);             // Trunc(118.11 * 2.54)
  EXPECT_EQ(P.DPIY, DefaultDPIY);     // no resolution
  EXPECT_EQ(P.EXIF_XRESOLUTION, 118); // the tag's value, rounded
  EXPECT_EQ(P.EXIF_RESOLUTIONUNIT, 3);
  EXPECT_EQ(P.TIFF_XPOS, 5); // Trunc(2 * 2.54)
}

TEST(TiffTags, CompressionAndPhotometricCodes) {
  // Each row pairs the codes in the file with the numbers the parameters use, which differ: 32773
  // becomes 8 and 8 becomes 9. Compression 3 appears twice because bit 0 of tag 292 separates 1-D
  // (2) from 2-D (3) coding. Photometric codes change too: 8 becomes 7, and the one-bit row that
  // says 2 comes back as 0.
  struct {
    uint32_t Compression, T4, Photometric, Bits;
    int Expected, ExpectedPhotometric;
  } Cases[] = {{1, 0, 2, 8, 0, 2}, {2, 0, 2, 1, 1, 0}, {3, 0, 1, 1, 2, 1},     {3, 1, 1, 1, 3, 1},
               {4, 0, 0, 1, 4, 0}, {7, 0, 6, 8, 7, 6}, {32773, 0, 8, 8, 8, 7}, {8, 0, 5, 8, 9, 5}};
  for (const auto &C : Cases) {
    TBuilder B;
    QByteArray F =
        B.Build({{B.Long(256, {1}), B.Long(257, {1}), B.Short(258, {C.Bits}), B.Short(259, {C.Compression}),
                  B.Short(262, {C.Photometric}), B.Long(292, {C.T4})}});
    TIOParamsVals P;
    bool Aborted;
    Read(F, P, Aborted);
    EXPECT_EQ(P.TIFF_COMPRESSION, C.Expected) << C.Compression;
    EXPECT_EQ(P.TIFF_PHOTOMETINTEPRET, C.ExpectedPhotometric) << C.Compression;
  }
}

TEST(TiffTags, UnequalBitsPerSampleFail) {
  TBuilder B;
  TIOParamsVals P;
  bool Aborted;
  // The parameters hold a single BITSPERSAMPLE for the page, so 8, 16, 8 has no valid
  // representation and the read must abort, while the 8, 8, 8 of RichFile is reduced to one 8.
  Read(B.Build({{B.Long(256, {1}), B.Long(257, {1}), B.Short(258, {8, 16, 8})}}), P, Aborted);
  EXPECT_TRUE(Aborted);
}

TEST(TiffTags, ColorMapShiftsSixteenBitCurves) {
  TBuilder B;
  // Three curves follow one another, each with 2^1 = 2 values: red {0, 65535}, green {256, 0},
  // blue {512, 0}. Entry 0 is therefore (0, 256, 512), which becomes (0, 1, 2) after a shift by 8,
  // and entry 1 is (65535, 0, 0), which becomes (255, 0, 0).
  std::initializer_list<uint32_t> Curves = {0, 65535, 256, 0, 512, 0};
  QByteArray F = B.Build(
      {{B.Long(256, {1}), B.Long(257, {1}), B.Short(258, {1}), B.Short(262, {3}), B.Short(320, Curves)}});
  TIOParamsVals P;
  bool Aborted;
  Read(F, P, Aborted);
  // An assertion that stops the test, since the next lines index the map.
  ASSERT_EQ(P.COLORMAPCOUNT, 2);
  EXPECT_EQ(P.ColorMap()[1], PxBGR(255, 0, 0));
  EXPECT_EQ(P.ColorMap()[0], PxBGR(0, 1, 2));
}

TEST(TiffChain, PagesCountAndSelection) {
  TBuilder B;
  // The widths differ so that WIDTH alone tells which page was read.
  QByteArray F = B.Build({{B.Long(256, {10})}, {B.Long(256, {20})}, {B.Long(256, {30})}});
  TIOParamsVals P;
  // The index counts from zero: 2 selects the third page, and 3 below is the first one out of
  // range.
  P.SetImageIndex(2);
  bool Aborted;
  EXPECT_EQ(Read(F, P, Aborted), 3);
  EXPECT_FALSE(Aborted);
  EXPECT_EQ(P.WIDTH, 30);
  EXPECT_EQ(P.TIFF_IMAGECOUNT, 3);
  P.SetImageIndex(3);
  Read(F, P, Aborted);
  EXPECT_TRUE(Aborted); // no fourth page
  TPxMemStream S(F.constData(), F.size());
  EXPECT_EQ(TIFFPageCountOfStream(&S), 3);
}

TEST(TiffChain, LoopsAndBadLinksEndTheChain) {
  TBuilder B;
  QByteArray F = B.Build({{B.Long(256, {10})}, {B.Long(256, {20})}});
  // The second IFD's next link back to the first: a cycle.
  const int Second = uint8_t(F[4]) + 18; // first IFD: 2 + 12 + 4 bytes
  // The next link follows the entry count (2 bytes) and the single entry (12 bytes): 26 + 2 + 12 =
  // 40. A second tag in these pages would move it.
  const int NextField = Second + 2 + 12;
  F.replace(NextField, 4, B.U32(8));
  TPxMemStream S(F.constData(), F.size());
  // Both pages count once. The walk has to notice an offset it has already visited, or a cycle
  // would never end.
  EXPECT_EQ(TIFFPageCountOfStream(&S), 2);
  // A next link pointing at itself, or past the end.
  F.replace(NextField, 4, B.U32(uint32_t(Second)));
  TPxMemStream S2(F.constData(), F.size());
  EXPECT_EQ(TIFFPageCountOfStream(&S2), 2);
  F.replace(NextField, 4, B.U32(100000));
  TPxMemStream S3(F.constData(), F.size());
  EXPECT_EQ(TIFFPageCountOfStream(&S3), 2);
}

TEST(TiffChain, BadHeaders) {
  TIOParamsVals P;
  bool Aborted;
  // In turn: an unknown byte-order mark, a first IFD offset of zero, a header cut off after three
  // bytes, and an empty stream. The explicit lengths keep the embedded zero bytes.
  for (QByteArray F : {QByteArray("XX*\0\x08\0\0\0", 8), QByteArray("II*\0\0\0\0\0", 8), QByteArray("II*", 3),
                       QByteArray()}) {
    Read(F, P, Aborted);
    EXPECT_TRUE(Aborted) << F.toHex().constData();
  }
}

TEST_P(TiffByteOrder, IntegerTagAccessors) {
  TBuilder B(GetParam());
  // The tags cover the storage forms: one or two SHORTs fit in the entry's four value bytes, three
  // SHORTs or two LONGs lie elsewhere in the file, and 70000 does not fit in 16 bits.
  QByteArray F = B.Build({{B.Short(300, {7}), B.Short(301, {8, 9}), B.Short(302, {1, 2, 3}),
                           B.Long(303, {70000}), B.Long(304, {4, 5}), B.Ascii(305, "abc")}});
  TPxMemStream S(F.constData(), F.size());
  TIFFIfdContext C;
  // LoadTIFFIfd is called here without the header being parsed, so the byte order and the stream
  // must be set in the context first.
  C.LittleEndian = GetParam();
  C.Stream = &S;
  ASSERT_TRUE(LoadTIFFIfd(C, 8));
  EXPECT_EQ(ReadTIFFIntegerTag(C, 300, 0), 7);
  EXPECT_EQ(ReadTIFFIntegerTag(C, 301, 0), 8);
  EXPECT_EQ(ReadTIFFIntegerTag(C, 301, 1), 9);
  EXPECT_EQ(ReadTIFFIntegerTag(C, 302, 2), 3);
  EXPECT_EQ(ReadTIFFIntegerTag(C, 303, 0), 70000);
  EXPECT_EQ(ReadTIFFIntegerTag(C, 304, 1), 5);
  EXPECT_EQ(ReadTIFFIntegerTag(C, 302, 3), 0); // past the count
  EXPECT_EQ(ReadTIFFIntegerTag(C, 305, 0), 0); // not an integer type
  EXPECT_EQ(ReadTIFFIntegerTag(C, 999, 0), 0); // absent
  EXPECT_EQ(TIFFTagCount(C, 302), 3);
  EXPECT_EQ(TIFFTagCount(C, 999), 0);
  // The result is a zero-based position in the loaded entries, so 303 is at 3. Absence has to be
  // -1 because 0 is a valid position.
  EXPECT_EQ(FindTIFFTag(303, C), 3);
  EXPECT_EQ(FindTIFFTag(999, C), -1);
  // An entry count larger than the stream can hold loads nothing.
  QByteArray G = F;
  // 5000 entries would need 60000 bytes. U16 writes the count in the file's own order, so the test
  // means the same in both runs.
  G.replace(8, 2, B.U16(5000));
  TPxMemStream S2(G.constData(), G.size());
  C.Stream = &S2;
  EXPECT_FALSE(LoadTIFFIfd(C, 8));
}

TEST_P(TiffByteOrder, MakerNoteBecomesALittleEndianIfd) {
  TBuilder B(GetParam());
  // The maker note: an IFD whose out-of-line values count from the file's header.
  TBuilder Note(GetParam());
  // Despite the name these are SHORTs, six bytes in all, stored right after the note's entries.
  const QByteArray Longs = Note.U16(10) + Note.U16(20) + Note.U16(30);
  QByteArray File;
  // First build the file without the note to learn where the note will start, then patch.
  auto Build = [&](uint32_t NoteAt) {
    // The second entry's offset is NoteAt + 2 + 36: the count field and three entries of 12 bytes.
    // It counts from the start of the file, not of the note, so the reader must resolve it against
    // the whole file.
    QByteArray N = Note.U16(3);
    N += Note.U16(1) + Note.U16(3) + Note.U32(1) + Note.U16(42) + Note.U16(0); // SHORT inline
    N += Note.U16(2) + Note.U16(3) + Note.U32(3) + Note.U32(NoteAt + 2 + 36);  // SHORT[3] after
    N += Note.U16(3) + Note.U16(2) + Note.U32(100) + Note.U32(0x7FFFFF00);     // outside: dropped
    N += Longs;
    return B.Build({{B.Long(256, {1}), B.SubIfd(34665, {B.Bytes(37500, 7, N)})}});
  };
  File = Build(0);
  // Looks for the note's first six bytes: count 3, then tag 1 of type SHORT.
  const int NoteAt = File.indexOf(Note.U16(3) + Note.U16(1) + Note.U16(3));
  ASSERT_GT(NoteAt, 0);
  // Only the value of a fixed-width offset changes between the two builds, so the layout, and with
  // it NoteAt, stays the same.
  File = Build(uint32_t(NoteAt));
  TIOParamsVals P;
  bool Aborted;
  Read(File, P, Aborted);
  TPxTagsHandler &H = P.EXIF_TAGS;
  EXPECT_TRUE(H.TagExists(1));
  EXPECT_TRUE(H.TagExists(2));
  EXPECT_FALSE(H.TagExists(3));
  EXPECT_EQ(H.GetIntegerIndexed(1, 0), 42);
  // The last of {10, 20, 30}; a correct value here shows that the out-of-line data came along with
  // the entry.
  EXPECT_EQ(H.GetIntegerIndexed(2, 2), 30);
  EXPECT_EQ(H.GetTagCount(2), 3);
  EXPECT_EQ(H.GetIntegerIndexed(7, 0), 0);
}

TEST(TiffTags, EmptyHolderHasNoTags) {
  TPxTagsHandler H;
  EXPECT_FALSE(H.TagExists(1));
  EXPECT_EQ(H.GetIntegerIndexed(1, 0), 0);
  // A count promising more entries than the stream holds reads as no tags.
  H.Stream().WriteBuffer("\x05\x00\x01\x00", 4);
  // The four bytes written are a little-endian count of 5 and two bytes of a first entry, where
  // five entries would take 60.
  H.ReadTags();
  EXPECT_EQ(H.Context().EntryCount(), 0);
}

TEST(TiffDecode, EightBitLayouts) {
  // Each case is a page two pixels wide and one high. RGB samples come out in B, G, R order, and a
  // fourth sample is dropped. Photometric 0 inverts grey, so 0x10 becomes 255 - 16 = 0xEF. Native
  // CMYK is stored as the complement of the ink, so 00 turns into FF. Without Native the result is
  // always pxRGB24 here, and full black ink gives 00 00 00.
  struct {
    int Photometric, Samples;
    QByteArray Pixels;
    bool Native;
    TPxPixelFormatId Format;
    QByteArray Row0; // the bitmap's first row bytes
  } Cases[] = {
      {2, 3, QByteArray("\x01\x02\x03\x04\x05\x06", 6), false, pxRGB24,
       QByteArray("\x03\x02\x01\x06\x05\x04", 6)},
      {2, 4, QByteArray("\x01\x02\x03\xFF\x04\x05\x06\xFF", 8), false, pxRGB24,
       QByteArray("\x03\x02\x01\x06\x05\x04", 6)},
      {1, 1, QByteArray("\x10\x20", 2), false, pxRGB24, QByteArray("\x10\x10\x10\x20\x20\x20", 6)},
      {1, 1, QByteArray("\x10\x20", 2), true, px8Gray, QByteArray("\x10\x20", 2)},
      {0, 1, QByteArray("\x10\x20", 2), false, pxRGB24, QByteArray("\xEF\xEF\xEF\xDF\xDF\xDF", 6)},
      {5, 4, QByteArray("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8), true, pxCMYK,
       QByteArray("\xFF\xFF\xFF\xFF\x00\x00\x00\xFF", 8)},
      {5, 4, QByteArray("\x00\x00\x00\x00\x00\x00\x00\xFF", 8), false, pxRGB24,
       QByteArray("\xFF\xFF\xFF\x00\x00\x00", 6)},
  };
  for (const auto &C : Cases) {
    TBuilder B;
    QByteArray F = B.Build({SimplePage(B, 2, 1, C.Photometric, C.Samples, C.Pixels)});
    TIOParamsVals P;
    P.NativePixelFormat = C.Native;
    TPxBitmap Bmp;
    bool Aborted;
    Read(F, P, Aborted, &Bmp);
    ASSERT_FALSE(Aborted) << C.Photometric << "/" << C.Samples;
    ASSERT_EQ(Bmp.GetPixelFormat(), C.Format);
    // Compares only the pixel bytes, leaving out any row padding. The hex form makes a failure
    // readable.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(Bmp.GetScanline(0)), C.Row0.size()).toHex(),
              C.Row0.toHex())
        << C.Photometric << "/" << C.Samples;
  }
}

TEST(TiffDecode, PaletteAndAlpha) {
  TBuilder B2;
  // The map holds 256 reds, then 256 greens, then 256 blues, so entry N has its blue at 512 + N.
  // 32768 >> 8 gives the 128 expected below.
  std::vector<uint32_t> Map(3 * 256, 0);
  Map[1] = 65535;       // red of entry 1
  Map[512 + 0] = 32768; // blue of entry 0
  TEntry CM{320, 3, uint32_t(Map.size()), {}, {}, {}};
  for (uint32_t V : Map)
    CM.Data += B2.U16(V);
  QByteArray G = B2.Build({SimplePage(B2, 2, 1, 3, 1, QByteArray("\x01\x00", 2), {CM})});
  TIOParamsVals P;
  TPxBitmap Bmp;
  bool Aborted;
  Read(G, P, Aborted, &Bmp);
  ASSERT_FALSE(Aborted);
  EXPECT_EQ(Bmp.GetPixelRGB24(0, 0), PxBGR(255, 0, 0));
  // The pixel bytes are 01 00, so the second pixel uses entry 0.
  EXPECT_EQ(Bmp.GetPixelRGB24(1, 0), PxBGR(0, 0, 128));
  // Stays set for the RGBA reads below, because they use the same P.
  P.NativePixelFormat = true;
  Read(G, P, Aborted, &Bmp);
  EXPECT_EQ(Bmp.GetPixelFormat(), px8Palette);
  EXPECT_EQ(Bmp.GetPaletteColor(1), PxBGR(255, 0, 0));

  // RGBA: the fourth sample becomes the mask; a probe that ignores alpha gets no mask.
  TBuilder B3;
  QByteArray A = B3.Build(
      {SimplePage(B3, 2, 1, 2, 4, QByteArray("\x01\x02\x03\x40\x04\x05\x06\xFF", 8), {B3.Short(338, {2})})});
  std::unique_ptr<TPxMask> Mask;
  Read(A, P, Aborted, &Bmp, false, &Mask, false);
  ASSERT_TRUE(Mask);
  EXPECT_EQ(Mask->GetPixel(0, 0), 0x40);
  EXPECT_EQ(Mask->GetPixel(1, 0), 0xFF);
  // The colour is unchanged although this pixel's alpha is 0x40: it is not multiplied by the
  // alpha.
  EXPECT_EQ(Bmp.GetPixelRGB24(0, 0), PxBGR(1, 2, 3));
  std::unique_ptr<TPxMask> None;
  Read(A, P, Aborted, &Bmp, false, &None, true);
  EXPECT_FALSE(None);
}

TEST(TiffDecode, ThumbnailModeLimits) {
  // 500 x 3 has 1500 pixels and 400 x 400 has 160000, yet only the first is refused, so the limit
  // cannot be a matter of pixel count.
  for (auto [W, H, Fails] : {std::tuple{500, 3, true}, std::tuple{400, 400, false}}) {
    TBuilder B;
    QByteArray F = B.Build({SimplePage(B, W, H, 1, 1, QByteArray(W * H, '\x7F'))});
    TIOParamsVals P;
    TPxBitmap Bmp;
    bool Aborted;
    Read(F, P, Aborted, &Bmp, true);
    EXPECT_EQ(Aborted, Fails) << W;
    EXPECT_EQ(Bmp.IsEmpty(), Fails) << W;
  }
}

TEST(TiffDecode, PagesItCannotDecodeFail) {
  TBuilder B;
  std::vector<TEntry> Page = SimplePage(B, 2, 1, 2, 3, QByteArray(6, '\1'));
  // Relies on SimplePage putting the compression tag fourth; a new tag ahead of it would make this
  // overwrite the wrong entry.
  Page[3] = B.Short(259, {5}); // LZW data that is not LZW
  TIOParamsVals P;
  TPxBitmap Bmp;
  bool Aborted;
  Read(B.Build({Page}), P, Aborted, &Bmp);
  EXPECT_TRUE(Aborted);
  EXPECT_EQ(P.WIDTH, 2); // parameters are filled all the same
  // A size the stream cannot hold is refused before anything is allocated.
  TBuilder B2;
  // A new bitmap, so that being empty afterwards can only be the result of this read. The page
  // claims 100000 x 100000 x 3 bytes, 30 GB, with six bytes of data.
  TPxBitmap Fresh;
  Read(B2.Build({SimplePage(B2, 100000, 100000, 2, 3, QByteArray(6, '\1'))}), P, Aborted, &Fresh);
  EXPECT_TRUE(Aborted);
  EXPECT_TRUE(Fresh.IsEmpty());
}

TEST(TiffDecode, ShortStripsLeaveTheRestOfTheImage) {
  TBuilder B;
  // A 2 x 2 grey page needs four bytes and gets two, enough for the first row only. That row must
  // still be decoded; the test does not check the second row or Aborted.
  std::vector<TEntry> Page = SimplePage(B, 2, 2, 1, 1, QByteArray("\x11\x22", 2));
  TIOParamsVals P;
  TPxBitmap Bmp;
  bool Aborted;
  Read(B.Build({Page}), P, Aborted, &Bmp);
  EXPECT_EQ(Bmp.GetHeight(), 2);
  EXPECT_EQ(Bmp.GetPixelRGB24(1, 0), PxBGR(0x22, 0x22, 0x22));
}

TEST(TiffDecode, OldStyleJpegGoesToTheJpegCodec) {
  QByteArray Seen;
  TIOBuiltinCodec Jpeg;
  Jpeg.Read = [&](TStream *S, TPxBitmap *Bmp, TIOParamsVals &, TIOProgressState &, TIOReadRequest &) {
    Seen.resize(int(S->Size()));
    S->Read(Seen.data(), Seen.size());
    Bmp->Allocate(3, 2, pxRGB24);
    return 0;
  };
  // The codec table is global, so the entry is put back at the end. Until then the checks are
  // EXPECTs: an ASSERT would return early and leave a codec registered that refers to the dead
  // local Seen.
  const TIOBuiltinCodec Saved = BuiltinCodec(ioJPEG);
  SetBuiltinCodec(ioJPEG, Jpeg);
  TBuilder B;
  QByteArray F =
      B.Build({{B.Long(256, {3}), B.Long(257, {2}), B.Short(259, {6}),
                B.BlobOffset(513, QByteArray("\xFF\xD8\xFF\xE0xyz\xFF\xD9", 9)), B.Long(514, {9})}});
  TIOParamsVals P;
  TPxBitmap Bmp;
  bool Aborted;
  Read(F, P, Aborted, &Bmp, true);
  EXPECT_FALSE(Aborted);
  EXPECT_EQ(Seen, QByteArray("\xFF\xD8\xFF\xE0xyz\xFF\xD9", 9));
  EXPECT_EQ(Bmp.GetWidth(), 3);
  // With an empty codec in the slot, nothing can decode the page and the read must abort.
  SetBuiltinCodec(ioJPEG, TIOBuiltinCodec());
  Read(F, P, Aborted, &Bmp, true);
  EXPECT_TRUE(Aborted);
  SetBuiltinCodec(ioJPEG, Saved);
}

TEST(TiffDamage, EveryTruncationAndFlipReadsSafely) {
  for (bool LE : {true, false}) {
    const QByteArray Full = RichFile(LE);
    // Runs up to and including the full size, so the undamaged file is read too. There are no
    // expectations: the test passes if every read returns without crashing or hanging.
    for (int N = 0; N <= Full.size(); ++N) {
      TIOParamsVals P;
      TPxBitmap Bmp;
      bool Aborted;
      Read(Full.left(N), P, Aborted);
      Read(Full.left(N), P, Aborted, &Bmp, true);
    }
    // Each byte in turn set to 0xFF: counts, offsets and types go wild.
    for (int I = 0; I < Full.size(); ++I) {
      QByteArray F = Full;
      F[I] = char(0xFF);
      TIOParamsVals P;
      TPxBitmap Bmp;
      bool Aborted;
      Read(F, P, Aborted);
      // A full decode, not a thumbnail as in the loop above, so damaged sizes and offsets reach
      // the ordinary decoding path.
      Read(F, P, Aborted, &Bmp);
    }
  }
}
