// EXIF blocks: APP1 bodies built and read back, foreign blocks in both byte orders, the TIFF
// header search and the thumbnails of IFD 1.

#include <gtest/gtest.h>

#include "TiffFixture.h"
#include "formats/exif/ExifBlock.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMemStream.h"

using namespace tifffix;

namespace {

// Every EXIF field set to something of its own.
void FillExif(TIOParamsVals &P) {
  P.EXIF_HASEXIF = true;
  P.TIFF_IMAGEDESCRIPTION = "ignored on write";
  // The umlaut makes the round trip cover text outside ASCII.
  P.EXIF_IMAGEDESCRIPTION = QStringLiteral("Bild über Stadt");
  P.EXIF_MAKE = "Make";
  P.EXIF_MODEL = "Model";
  P.SetEXIFOrientation(6);
  // X and Y differ so that swapped resolutions show up in the checks of DPIX and DPIY.
  P.SetEXIFXResolution(180);
  P.SetEXIFYResolution(96);
  P.EXIF_RESOLUTIONUNIT = 2;
  P.EXIF_SOFTWARE = "Software";
  P.EXIF_ARTIST = "Artist";
  P.EXIF_DATETIME = "2022:03:04 05:06:07";
  // In these loops the value depends on the index, so an element that is lost, repeated or moved
  // fails its comparison.
  for (int I = 0; I < 2; ++I)
    P.SetEXIFWhitePoint(I, 0.25 + I);
  for (int I = 0; I < 6; ++I)
    P.SetEXIFPrimaryChromaticities(I, 0.1 * (I + 1));
  for (int I = 0; I < 3; ++I)
    P.SetEXIFYCbCrCoefficients(I, 0.3 + I);
  for (int I = 0; I < 6; ++I)
    P.SetEXIFReferenceBlackWhite(I, 16.0 * I);
  P.EXIF_YCBCRPOSITIONING = 2;
  P.EXIF_COPYRIGHT = "Copyright";
  // Exactly 1/250, which a rational can hold without loss; the round trip compares it as a double,
  // not within 1e-6.
  P.EXIF_EXPOSURETIME = 0.004;
  P.EXIF_FNUMBER = 2.8;
  P.EXIF_EXPOSUREPROGRAM = 3;
  P.SetEXIFISOSpeedRating(0, 400);
  P.SetEXIFISOSpeedRating(1, 800);
  P.EXIF_EXIFVERSION = "0220";
  P.EXIF_DATETIMEORIGINAL = "2022:01:01 00:00:01";
  P.EXIF_DATETIMEDIGITIZED = "2022:01:01 00:00:02";
  P.EXIF_COMPRESSEDBITSPERPIXEL = 4;
  // The negative values here and below survive only if they are stored as signed rationals.
  P.EXIF_SHUTTERSPEEDVALUE = -1.5;
  P.EXIF_APERTUREVALUE = 2.97;
  P.EXIF_BRIGHTNESSVALUE = -0.25;
  P.EXIF_EXPOSUREBIASVALUE = -0.7;
  P.EXIF_MAXAPERTUREVALUE = 1.4;
  P.EXIF_SUBJECTDISTANCE = 3.5;
  P.EXIF_METERINGMODE = 5;
  P.EXIF_LIGHTSOURCE = 9;
  P.EXIF_FLASH = 16;
  P.EXIF_FOCALLENGTH = 35.5;
  P.EXIF_SUBSECTIME = "12";
  P.EXIF_SUBSECTIMEORIGINAL = "34";
  P.EXIF_SUBSECTIMEDIGITIZED = "56";
  P.EXIF_FLASHPIXVERSION = "0100";
  P.EXIF_COLORSPACE = 1;
  P.EXIF_EXIFIMAGEWIDTH = 70000; // does not fit 16 bits
  P.EXIF_EXIFIMAGEHEIGHT = 480;
  P.EXIF_RELATEDSOUNDFILE = "SND00001.WAV";
  P.EXIF_FOCALPLANEXRESOLUTION = 2000.5;
  P.EXIF_FOCALPLANEYRESOLUTION = 1999.25;
  P.EXIF_FOCALPLANERESOLUTIONUNIT = 3;
  P.EXIF_EXPOSUREINDEX = 100;
  P.EXIF_SENSINGMETHOD = 2;
  P.EXIF_FILESOURCE = 3;
  P.EXIF_SCENETYPE = 1;
  // The code is eight bytes including its zeros, so the length is passed; without it the string
  // would end after "ASCII".
  P.EXIF_USERCOMMENTCODE = QString::fromLatin1("ASCII\0\0\0", 8);
  P.EXIF_USERCOMMENT = "A comment";
  P.EXIF_XPTITLE = QStringLiteral("Tïtel");
  P.EXIF_XPCOMMENT = "xp comment";
  P.EXIF_XPAUTHOR = "xp author";
  P.EXIF_XPKEYWORDS = "a;b";
  P.EXIF_XPSUBJECT = "xp subject";
  // Maker note: one inline SHORT and three SHORTs after the entries (little-endian IFD).
  TMemoryStream &M = P.EXIF_TAGS.Stream();
  // Two entries of 12 bytes follow the 2-byte count, so the values of tag 2 start at 2 + 2 * 12 =
  // 26, the 0x1A in its entry: 10, 20 and 30. Tag 1 holds its 42 in the entry. The length of 32 is
  // given because the literal contains zero bytes.
  const QByteArray Note("\x02\x00"
                        "\x01\x00\x03\x00\x01\x00\x00\x00\x2A\x00\x00\x00"
                        "\x02\x00\x03\x00\x03\x00\x00\x00\x1A\x00\x00\x00"
                        "\x0A\x00\x14\x00\x1E\x00",
                        32);
  M.WriteBuffer(Note.constData(), Note.size());
  // The stream has to be filled first: the tag lookups work on what this call parses from it.
  P.EXIF_TAGS.ReadTags();
}

} // namespace

// Writes the fields of FillExif with BuildExifApp1 and reads them into a fresh object, so each
// expected value must have travelled through the block. A field added to FillExif needs its own
// check here.
TEST(ExifBlock, App1RoundTripKeepsEveryField) {
  TIOParamsVals S;
  FillExif(S);
  const QByteArray App1 = BuildExifApp1(S);
  // The prefix is followed by a little-endian TIFF header, whatever the machine's byte order.
  ASSERT_TRUE(App1.startsWith(QByteArray("Exif\0\0II*\0", 10)));
  TIOParamsVals D;
  ASSERT_TRUE(ReadExifFromApp1(App1.constData(), App1.size(), D));
  EXPECT_TRUE(D.EXIF_HASEXIF);
  EXPECT_EQ(D.EXIF_IMAGEDESCRIPTION, S.EXIF_IMAGEDESCRIPTION);
  EXPECT_EQ(D.EXIF_MAKE, "Make");
  EXPECT_EQ(D.EXIF_MODEL, "Model");
  EXPECT_EQ(D.EXIF_ORIENTATION, 6);
  // The reader also passes orientation and resolution on to the general image fields,
  // TIFF_ORIENTATION, DPIX and DPIY, not only to the EXIF ones.
  EXPECT_EQ(D.TIFF_ORIENTATION, 6);
  EXPECT_EQ(D.EXIF_XRESOLUTION, 180);
  EXPECT_EQ(D.DPIX, 180);
  EXPECT_EQ(D.DPIY, 96);
  EXPECT_EQ(D.EXIF_RESOLUTIONUNIT, 2);
  EXPECT_EQ(D.EXIF_SOFTWARE, "Software");
  EXPECT_EQ(D.EXIF_ARTIST, "Artist");
  EXPECT_EQ(D.EXIF_DATETIME, S.EXIF_DATETIME);
  // Most fractions come back from a numerator and a denominator, hence the tolerance instead of
  // equality.
  for (int I = 0; I < 2; ++I)
    EXPECT_NEAR(D.GetEXIFWhitePoint(I), S.GetEXIFWhitePoint(I), 1e-6);
  for (int I = 0; I < 6; ++I) {
    EXPECT_NEAR(D.GetEXIFPrimaryChromaticities(I), S.GetEXIFPrimaryChromaticities(I), 1e-6);
    EXPECT_NEAR(D.GetEXIFReferenceBlackWhite(I), S.GetEXIFReferenceBlackWhite(I), 1e-6);
  }
  for (int I = 0; I < 3; ++I)
    EXPECT_NEAR(D.GetEXIFYCbCrCoefficients(I), S.GetEXIFYCbCrCoefficients(I), 1e-6);
  EXPECT_EQ(D.EXIF_YCBCRPOSITIONING, 2);
  EXPECT_EQ(D.EXIF_COPYRIGHT, "Copyright");
  EXPECT_DOUBLE_EQ(D.EXIF_EXPOSURETIME, 0.004);
  EXPECT_NEAR(D.EXIF_FNUMBER, 2.8, 1e-6);
  EXPECT_EQ(D.EXIF_EXPOSUREPROGRAM, 3);
  EXPECT_EQ(D.GetEXIFISOSpeedRating(0), 400);
  EXPECT_EQ(D.GetEXIFISOSpeedRating(1), 800);
  EXPECT_EQ(D.EXIF_EXIFVERSION, "0220");
  EXPECT_EQ(D.EXIF_DATETIMEORIGINAL, S.EXIF_DATETIMEORIGINAL);
  EXPECT_EQ(D.EXIF_DATETIMEDIGITIZED, S.EXIF_DATETIMEDIGITIZED);
  EXPECT_NEAR(D.EXIF_COMPRESSEDBITSPERPIXEL, 4, 1e-6);
  EXPECT_NEAR(D.EXIF_SHUTTERSPEEDVALUE, -1.5, 1e-6);
  EXPECT_NEAR(D.EXIF_APERTUREVALUE, 2.97, 1e-6);
  EXPECT_NEAR(D.EXIF_BRIGHTNESSVALUE, -0.25, 1e-6);
  EXPECT_NEAR(D.EXIF_EXPOSUREBIASVALUE, -0.7, 1e-6);
  EXPECT_NEAR(D.EXIF_MAXAPERTUREVALUE, 1.4, 1e-6);
  EXPECT_NEAR(D.EXIF_SUBJECTDISTANCE, 3.5, 1e-6);
  EXPECT_EQ(D.EXIF_METERINGMODE, 5);
  EXPECT_EQ(D.EXIF_LIGHTSOURCE, 9);
  EXPECT_EQ(D.EXIF_FLASH, 16);
  EXPECT_NEAR(D.EXIF_FOCALLENGTH, 35.5, 1e-6);
  EXPECT_EQ(D.EXIF_SUBSECTIME, "12");
  EXPECT_EQ(D.EXIF_SUBSECTIMEORIGINAL, "34");
  EXPECT_EQ(D.EXIF_SUBSECTIMEDIGITIZED, "56");
  EXPECT_EQ(D.EXIF_FLASHPIXVERSION, "0100");
  EXPECT_EQ(D.EXIF_COLORSPACE, 1);
  // Cut to 16 bits this would come back as 70000 - 65536 = 4464.
  EXPECT_EQ(D.EXIF_EXIFIMAGEWIDTH, 70000);
  EXPECT_EQ(D.EXIF_EXIFIMAGEHEIGHT, 480);
  EXPECT_EQ(D.EXIF_RELATEDSOUNDFILE, "SND00001.WAV");
  EXPECT_NEAR(D.EXIF_FOCALPLANEXRESOLUTION, 2000.5, 1e-6);
  EXPECT_NEAR(D.EXIF_FOCALPLANEYRESOLUTION, 1999.25, 1e-6);
  EXPECT_EQ(D.EXIF_FOCALPLANERESOLUTIONUNIT, 3);
  EXPECT_NEAR(D.EXIF_EXPOSUREINDEX, 100, 1e-6);
  EXPECT_EQ(D.EXIF_SENSINGMETHOD, 2);
  EXPECT_EQ(D.EXIF_FILESOURCE, 3);
  EXPECT_EQ(D.EXIF_SCENETYPE, 1);
  EXPECT_EQ(D.EXIF_USERCOMMENTCODE, S.EXIF_USERCOMMENTCODE);
  EXPECT_EQ(D.EXIF_USERCOMMENT, "A comment");
  EXPECT_EQ(D.EXIF_XPTITLE, S.EXIF_XPTITLE);
  EXPECT_EQ(D.EXIF_XPCOMMENT, "xp comment");
  EXPECT_EQ(D.EXIF_XPAUTHOR, "xp author");
  EXPECT_EQ(D.EXIF_XPKEYWORDS, "a;b");
  EXPECT_EQ(D.EXIF_XPSUBJECT, "xp subject");
  // Tag 2 keeps its values outside its entry, so reading 10 and 30 shows that the note's offset of
  // 26 still leads to the right bytes after the note was embedded in the block.
  EXPECT_EQ(D.EXIF_TAGS.GetIntegerIndexed(1, 0), 42);
  EXPECT_EQ(D.EXIF_TAGS.GetTagCount(2), 3);
  EXPECT_EQ(D.EXIF_TAGS.GetIntegerIndexed(2, 0), 10);
  EXPECT_EQ(D.EXIF_TAGS.GetIntegerIndexed(2, 2), 30);
}

TEST(ExifBlock, HeaderChecks) {
  TIOParamsVals S;
  FillExif(S);
  QByteArray App1 = BuildExifApp1(S);
  App1[5] = 'x'; // only "Exif" and its zero byte count
  TIOParamsVals D;
  EXPECT_TRUE(ReadExifFromApp1(App1.constData(), App1.size(), D));
  EXPECT_EQ(D.EXIF_MAKE, "Make");
  // Shared by all the rejected blocks, so the last check covers each of them: none may have set
  // the flag.
  TIOParamsVals E;
  // In turn: a foreign signature before a valid TIFF header, a block cut inside the prefix, no
  // data at all, and a good prefix before an unknown byte order mark.
  for (const QByteArray &Bad : {QByteArray("JFIF\0\0II*\0\x08\0\0\0", 14), QByteArray("Exif\0", 5),
                                QByteArray(), QByteArray("Exif\0\0XX*\0\x08\0\0\0", 14)})
    EXPECT_FALSE(ReadExifFromApp1(Bad.constData(), Bad.size(), E)) << Bad.toHex().constData();
  EXPECT_FALSE(E.EXIF_HASEXIF);
}

TEST(ExifBlock, BigEndianCameraBlock) {
  TBuilder B(false);
  QByteArray Tiff = B.Build(
      {{B.Ascii(271, "Canon"), B.Short(274, {8}), B.Rational(282, {{72, 1}}), B.Rational(283, {{72, 1}}),
        B.Short(296, {2}),
        B.SubIfd(34665, {B.Rational(33434, {{1, 60}}), B.Short(34855, {1600}), B.Bytes(36864, 7, "0221")})}});
  // Offsets inside the TIFF count from its own first byte, so the 6-byte prefix can be put in
  // front without changing them.
  const QByteArray App1 = QByteArray("Exif\0\0", 6) + Tiff;
  TIOParamsVals P;
  ASSERT_TRUE(ReadExifFromApp1(App1.constData(), App1.size(), P));
  EXPECT_EQ(P.EXIF_MAKE, "Canon");
  EXPECT_EQ(P.EXIF_ORIENTATION, 8);
  EXPECT_EQ(P.DPIX, 72);
  // Comes from the nested EXIF IFD (34665), while the make and orientation come from IFD0.
  EXPECT_NEAR(P.EXIF_EXPOSURETIME, 1.0 / 60, 1e-12);
  EXPECT_EQ(P.GetEXIFISOSpeedRating(0), 1600);
  EXPECT_EQ(P.EXIF_EXIFVERSION, "0221");
}

TEST(ExifBlock, UncompressedThumbnailOfIfd1) {
  TBuilder B;
  const QByteArray Pixels("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12);
  // IFD0 only names the camera; the second page, 2 x 2 pixels of RGB with three samples, is the
  // thumbnail.
  QByteArray Tiff = B.Build({{B.Ascii(271, "Cam")}, SimplePage(B, 2, 2, 2, 3, Pixels)});
  const QByteArray App1 = QByteArray("Exif\0\0", 6) + Tiff;
  TIOParamsVals P;
  ASSERT_TRUE(ReadExifFromApp1(App1.constData(), App1.size(), P));
  TPxBitmap *T = P.ExifThumbnail();
  ASSERT_TRUE(T);
  ASSERT_EQ(T->GetWidth(), 2);
  EXPECT_EQ(T->GetPixelRGB24(0, 0), PxBGR(1, 2, 3));
  // Pixel (1, 1) starts at byte (1 * 2 + 1) * 3 = 9, where the values 10, 11 and 12 stand.
  EXPECT_EQ(T->GetPixelRGB24(1, 1), PxBGR(10, 11, 12));

  // A thumbnail above 400 pixels is not read; the bitmap stays empty.
  TBuilder B2;
  Tiff = B2.Build({{B2.Ascii(271, "Cam")}, SimplePage(B2, 401, 1, 1, 1, QByteArray(401, '\x10'))});
  const QByteArray Big = QByteArray("Exif\0\0", 6) + Tiff;
  // P still holds the 2 x 2 thumbnail of the first read, so an empty bitmap also shows that the
  // old picture was dropped.
  ASSERT_TRUE(ReadExifFromApp1(Big.constData(), Big.size(), P));
  EXPECT_TRUE(P.ExifThumbnail()->IsEmpty());
}

TEST(ExifBlock, TiffStreamTakesIfd1WhenIfd0IsBlank) {
  TBuilder B;
  // Both pixels of IFD0 are zero, which makes it blank. The widths differ, 2 against 1, so the
  // check below can tell which page was taken.
  QByteArray Tiff = B.Build({SimplePage(B, 2, 1, 1, 1, QByteArray(2, '\0'), {B.Ascii(272, "Raw cam")}),
                             SimplePage(B, 1, 1, 1, 1, QByteArray(1, '\x55'))});
  QByteArray File = QByteArray("junk") + Tiff;
  TPxMemStream S(File.constData(), File.size());
  // The TIFF starts after the four junk bytes, and its offsets count from the position the stream
  // has on entry.
  S.SetPosition(4);
  TIOParamsVals P;
  EXPECT_TRUE(ReadExifFromTiffStream(&S, P));
  EXPECT_EQ(S.Position(), 4);
  // The model still comes from IFD0; only the picture is taken from IFD1.
  EXPECT_EQ(P.EXIF_MODEL, "Raw cam");
  ASSERT_EQ(P.ExifThumbnail()->GetWidth(), 1);
  EXPECT_EQ(P.ExifThumbnail()->GetPixelRGB24(0, 0), PxBGR(0x55, 0x55, 0x55));
}

TEST(ExifBlock, FindTiffHeader) {
  struct {
    QByteArray Data;
    // Offset of the byte order mark from the start of the data, or -1 when no header is found.
    int64_t Expected;
  } Cases[] = {
      {QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(8, '\0'), 0},
      {QByteArray("xxxxxMM\0*\0\0\0\x08", 13) + QByteArray(8, '\0'), 5},
      {QByteArray("IIRO\x08\0\0\0", 8) + QByteArray(8, '\0'), 0},     // Olympus raw
      {QByteArray("IIRS\x08\0\0\0", 8) + QByteArray(8, '\0'), 0},     // Panasonic raw
      {QByteArray("II*\0\xFF\xFF\0\0", 8) + QByteArray(8, '\0'), -1}, // first IFD past the end
      {QByteArray(200, 'a'), -1},
      {QByteArray("II*\0", 4), -1},
  };
  for (const auto &C : Cases) {
    TPxMemStream S(C.Data.constData(), C.Data.size());
    EXPECT_EQ(FindTiffHeader(&S), C.Expected) << C.Data.left(16).toHex().constData();
    // The search has to put the stream back, also when it finds nothing.
    EXPECT_EQ(S.Position(), 0);
  }
}

TEST(ExifBlock, CopyExifParams) {
  TIOParamsVals S, D;
  FillExif(S);
  // With both descriptions set, the TIFF one wins over the EXIF text from FillExif.
  S.TIFF_IMAGEDESCRIPTION = "from the TIFF tag";
  // A value other than the source's 180, so the check below proves that the copy replaced it.
  D.DPIX = 1;
  CopyExifParams(S, D);
  EXPECT_EQ(D.EXIF_IMAGEDESCRIPTION, "from the TIFF tag");
  EXPECT_EQ(D.TIFF_ORIENTATION, 6);
  EXPECT_EQ(D.DPIX, 180);
  // The flag is set in S but not carried over; a caller that needs it in D has to set it.
  EXPECT_FALSE(D.EXIF_HASEXIF);
  // Tag 2 exists only in the maker note, so the note is copied along with the plain fields.
  EXPECT_TRUE(D.EXIF_TAGS.TagExists(2));
}
