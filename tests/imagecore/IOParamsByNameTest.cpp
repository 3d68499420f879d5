// Parameters by name: every key's text form, the fallbacks and flag rules, linked keys, key
// matching, the colour map and the file-type text.

#include <functional>
#include <set>

#include <QLocale>

#include <gtest/gtest.h>

#include "imagecore/IOParamsVals.h"

namespace {

// Exercises the text interface of TIOParamsVals, where GetProperty and SetProperty reach the
// record's fields by key name. The sets sort the keys by how their text behaves, and
// EveryKeyRoundTrips walks PropertyNames() and picks its check by the set a key is in. A key in
// none of them is tried as a whole number, so a key of another kind must also be entered in the
// matching set. The remaining tests take single rules and compare what was written as text with
// the text read back or with the public field behind the key. Writes to the keys in this first set
// must have no effect.
const std::set<QString> ReadOnly = {"FILENAME",      "FILETYPESTR",     "FILETYPE",
                                    "COLORMAPCOUNT", "TIFF_IMAGECOUNT", "GIF_IMAGECOUNT"};
// Their text is three numbers separated by commas.
const std::set<QString> Colours = {"GIF_TRANSPCOLOR", "GIF_BACKGROUND", "ICO_BACKGROUND",
                                   "CUR_BACKGROUND",  "PNG_BACKGROUND", "TGA_BACKGROUND"};
// These keep their fraction, unlike the two in RoundedReals.
const std::set<QString> Reals = {"TGA_ASPECTRATIO",
                                 "TGA_GAMMA",
                                 "J2000_RATE",
                                 "EXIF_EXPOSURETIME",
                                 "EXIF_FNUMBER",
                                 "EXIF_COMPRESSEDBITSPERPIXEL",
                                 "EXIF_SHUTTERSPEEDVALUE",
                                 "EXIF_APERTUREVALUE",
                                 "EXIF_BRIGHTNESSVALUE",
                                 "EXIF_EXPOSUREBIASVALUE",
                                 "EXIF_MAXAPERTUREVALUE",
                                 "EXIF_SUBJECTDISTANCE",
                                 "EXIF_FOCALLENGTH",
                                 "EXIF_FOCALPLANEXRESOLUTION",
                                 "EXIF_FOCALPLANEYRESOLUTION",
                                 "EXIF_EXPOSUREINDEX",
                                 "RAW_GAMMA",
                                 "RAW_BRIGHT",
                                 "RAW_REDSCALE",
                                 "RAW_BLUESCALE"};
// Written as reals but rounded to a whole number on the way in, because they are tied to the
// whole-number DPI fields.
const std::set<QString> RoundedReals = {"EXIF_XRESOLUTION", "EXIF_YRESOLUTION"};
const std::set<QString> Flags = {"GIF_TRANSPARENT",
                                 "GIF_INTERLACED",
                                 "JPEG_OPTIMALHUFFMAN",
                                 "JPEG_PROGRESSIVE",
                                 "JPEG_ENABLEADJUSTORIENTATION",
                                 "JPEG_GETEXIFTHUMBNAIL",
                                 "PNG_INTERLACED",
                                 "TGA_COMPRESSED",
                                 "TGA_GRAYLEVEL",
                                 "EXIF_HASEXIF",
                                 "RAW_HALFSIZE",
                                 "RAW_QUICKINTERPOLATE",
                                 "RAW_USEAUTOWB",
                                 "RAW_USECAMERAWB",
                                 "RAW_FOURCOLORRGB",
                                 "RAW_GETEXIFTHUMBNAIL",
                                 "RAW_AUTOADJUSTCOLORS",
                                 "GETTHUMBNAIL"};
const std::set<QString> Texts = {"TIFF_DOCUMENTNAME",
                                 "TIFF_IMAGEDESCRIPTION",
                                 "TIFF_PAGENAME",
                                 "GIF_VERSION",
                                 "TGA_DESCRIPTOR",
                                 "TGA_AUTHOR",
                                 "TGA_IMAGENAME",
                                 "PS_TITLE",
                                 "PDF_TITLE",
                                 "PDF_AUTHOR",
                                 "PDF_SUBJECT",
                                 "PDF_KEYWORDS",
                                 "PDF_CREATOR",
                                 "PDF_PRODUCER",
                                 "EXIF_IMAGEDESCRIPTION",
                                 "EXIF_MAKE",
                                 "EXIF_MODEL",
                                 "EXIF_SOFTWARE",
                                 "EXIF_DATETIME",
                                 "EXIF_COPYRIGHT",
                                 "EXIF_EXIFVERSION",
                                 "EXIF_DATETIMEORIGINAL",
                                 "EXIF_DATETIMEDIGITIZED",
                                 "EXIF_SUBSECTIME",
                                 "EXIF_SUBSECTIMEORIGINAL",
                                 "EXIF_SUBSECTIMEDIGITIZED",
                                 "EXIF_FLASHPIXVERSION",
                                 "EXIF_RELATEDSOUNDFILE",
                                 "EXIF_USERCOMMENT",
                                 "EXIF_USERCOMMENTCODE",
                                 "RAW_CAMERA",
                                 "XMP_INFO"};

// Switches the default locale for one test.
class TLocaleScope {
public:
  explicit TLocaleScope(const QLocale &L) { QLocale::setDefault(L); }
  // Sets the C locale, not the one that was active before, so scopes can't be nested: leaving an
  // inner one also ends the effect of the outer one.
  ~TLocaleScope() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

// One record serves all keys, so values written for earlier keys are still there when later ones
// are checked.
TEST(ParamsByName, EveryKeyRoundTrips) {
  TIOParamsVals P;
  for (const QString &Key : TIOParamsVals::PropertyNames()) {
    SCOPED_TRACE(Key.toStdString());
    // Read right before the write and not compared with a default, because an earlier linked key
    // may have changed it: writing IMAGECOUNT also changes the read-only TIFF_IMAGECOUNT.
    const QString Before = P.GetProperty(Key);
    // GetProperty answers with this text for a name it doesn't know, so a listed key without a
    // reader stops the test here.
    ASSERT_NE(Before, "INVALID PROPERTY");
    if (ReadOnly.count(Key)) {
      P.SetProperty(Key, "12");
      EXPECT_EQ(P.GetProperty(Key), Before);
    } else if (Colours.count(Key)) {
      P.SetProperty(Key, "1,2,3");
      EXPECT_EQ(P.GetProperty(Key), "1,2,3");
    } else if (Reals.count(Key)) {
      // 2.25 has an exact binary form, so the text must come back digit for digit.
      P.SetProperty(Key, "2.25");
      EXPECT_EQ(P.GetProperty(Key), "2.25");
    } else if (RoundedReals.count(Key)) {
      P.SetProperty(Key, "2.5");
      // 2.5 lies halfway between 2 and 3 and goes to the even neighbour.
      EXPECT_EQ(P.GetProperty(Key), "2");
    } else if (Flags.count(Key)) {
      // Both states are written, so a flag that already starts at one of them can't pass without
      // its setter working.
      P.SetProperty(Key, "1");
      EXPECT_EQ(P.GetProperty(Key), "1");
      P.SetProperty(Key, "0");
      EXPECT_EQ(P.GetProperty(Key), "0");
    } else if (Texts.count(Key)) {
      P.SetProperty(Key, QStringLiteral("Ä text"));
      EXPECT_EQ(P.GetProperty(Key), QStringLiteral("Ä text"));
    } else if (Key == "TGA_DATE") {
      P.SetProperty(Key, "2001-02-03");
      EXPECT_EQ(P.GetProperty(Key), "2001-02-03");
    } else {
      // 12 also fits fields that wrap at 256, such as JPEG_SCALE.
      P.SetProperty(Key, "12");
      EXPECT_EQ(P.GetProperty(Key), "12");
    }
  }
}

TEST(ParamsByName, FallbacksForTextThatIsNoNumber) {
  // Text that can't be read overwrites the field with a fallback that depends on the key; it
  // neither keeps the old value nor restores the default. SAMPLESPERPIXEL starts at 3 and becomes
  // 8, JPEG_QUALITY starts at 80 and becomes 0 because 9999999999 exceeds 32 bits. A readable
  // number that is too large for a narrow field wraps instead: 300 - 256 = 44. Blanks around a
  // number are ignored.
  struct {
    const char *Key, *Value, *Expected;
  } Cases[] = {{"SAMPLESPERPIXEL", "x", "8"},
               {"BITSPERSAMPLE", "", "8"},
               {"WIDTH", "", "1"},
               {"HEIGHT", "1.5", "1"},
               {"DPIX", "many", "1"},
               {"PNG_COMPRESSION", "x", "1"},
               {"JPEG_CROMASUBSAMPLING", "?", "1"},
               {"TIFF_FILLORDER", "", "1"},
               {"PS_PAPERWIDTH", "", "595"},
               {"PDF_PAPERHEIGHT", "A4", "842"},
               {"JPEG_QUALITY", "9999999999", "0"},
               {"JPEG_SCALE", "300", "44"},
               {"GIF_XPOS", " -7 ", "-7"},
               {"TGA_GAMMA", "abc", "0"}};
  for (const auto &C : Cases) {
    // A fresh record for each case keeps one case's value from being taken for the next one's
    // fallback.
    TIOParamsVals P;
    P.SetProperty(C.Key, C.Value);
    EXPECT_EQ(P.GetProperty(C.Key), C.Expected) << C.Key << " " << C.Value;
  }
}

TEST(ParamsByName, FlagRules) {
  TIOParamsVals P;
  // Two rules are in use. GIF_INTERLACED is set by 1 and cleared by 0, keeps its state on 2 and is
  // cleared by a word, even TRUE. RAW_HALFSIZE is set by 1, true or t, and other text such as yes
  // or 2 clears it.
  struct {
    const char *Key, *Value;
    bool Start, Expected;
  } Cases[] = {{"GIF_INTERLACED", "1", false, true},    {"GIF_INTERLACED", "0", true, false},
               {"GIF_INTERLACED", "2", true, true},     {"GIF_INTERLACED", "2", false, false},
               {"GIF_INTERLACED", "TRUE", true, false}, {"RAW_HALFSIZE", "true", false, true},
               {"RAW_HALFSIZE", "t", false, true},      {"RAW_HALFSIZE", "yes", true, false},
               {"RAW_HALFSIZE", "2", true, false},      {"EXIF_HASEXIF", "1", false, true}};
  for (const auto &C : Cases) {
    // The start state goes through the same key, so the cases depend on plain 1 and 0 working for
    // it.
    P.SetProperty(C.Key, C.Start ? "1" : "0");
    P.SetProperty(C.Key, C.Value);
    EXPECT_EQ(P.GetProperty(C.Key), C.Expected ? "1" : "0") << C.Key << " " << C.Value;
  }
}

TEST(ParamsByName, LinkedKeys) {
  TIOParamsVals P;
  // Writing the index of one format moves the index of the others along.
  P.SetProperty("GIF_IMAGEINDEX", "4");
  EXPECT_EQ(P.CUR_IMAGEINDEX, 4);
  EXPECT_EQ(P.TIFF_IMAGEINDEX, 4);
  P.SetProperty("DPIX", "120");
  EXPECT_EQ(P.GetProperty("EXIF_XRESOLUTION"), "120");
  // The rounded value reaches both sides of the link: 96.4 is stored as 96 in the EXIF field and
  // in DPIX.
  P.SetProperty("EXIF_XRESOLUTION", "96.4");
  EXPECT_EQ(P.GetProperty("EXIF_XRESOLUTION"), "96");
  EXPECT_EQ(P.GetProperty("DPIX"), "96");
  // IMAGECOUNT is the writable way to the counts of the single formats, which are read-only by
  // name.
  P.SetProperty("IMAGECOUNT", "3");
  EXPECT_EQ(P.GIF_IMAGECOUNT, 3);
  EXPECT_EQ(P.GetProperty("TIFF_IMAGECOUNT"), "3");
  P.SetProperty("GETTHUMBNAIL", "true");
  EXPECT_TRUE(P.JPEG_GETEXIFTHUMBNAIL && P.RAW_GETEXIFTHUMBNAIL);
  P.SetProperty("EXIF_ORIENTATION", "8");
  EXPECT_EQ(P.TIFF_ORIENTATION, 8);
}

TEST(ParamsByName, ColoursAndReals) {
  TIOParamsVals P;
  // Parts are read by position: a missing or unreadable part is 0, a fourth one is dropped, and
  // each is cut to a byte, so 300 gives 44.
  struct {
    const char *Value, *Expected;
  } Colours[] = {{" 10 , 20 ", "10,20,0"},
                 {"300,0,0", "44,0,0"},
                 {"a,b,c", "0,0,0"},
                 {"1,2,3,4", "1,2,3"},
                 {"", "0,0,0"}};
  for (const auto &C : Colours) {
    P.SetProperty("GIF_BACKGROUND", C.Value);
    EXPECT_EQ(P.GetProperty("GIF_BACKGROUND"), C.Expected) << C.Value;
  }
  P.SetProperty("GIF_BACKGROUND", "1,2,3");
  EXPECT_EQ(P.GIF_BACKGROUND, PxBGR(1, 2, 3)); // stored as blue, green, red
  // German writes a decimal comma. Point and comma must both be read under either locale, while
  // the text handed out uses a point, so stored parameters don't depend on the user's settings.
  for (const QLocale &L : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
    TLocaleScope Scope(L);
    for (const char *V : {"0,5", "0.5"}) {
      P.SetProperty("J2000_RATE", V);
      EXPECT_DOUBLE_EQ(P.J2000_RATE, 0.5) << V;
      EXPECT_EQ(P.GetProperty("J2000_RATE"), "0.5");
    }
    P.TGA_GAMMA = 1234567.125;
    // The value needs ten digits, so this also shows that no digit is lost and that neither an
    // exponent nor a thousands separator appears.
    EXPECT_EQ(P.GetProperty("TGA_GAMMA"), "1234567.125");
  }
}

TEST(ParamsByName, KeyMatching) {
  TIOParamsVals P;
  P.SetProperty("jpeg_quality", "55");
  EXPECT_EQ(P.GetProperty("Jpeg_Quality"), "55");
  // Control characters are removed from the key and from the value before use, so "6\t6" is read
  // as 66.
  P.SetProperty("JPEG_\tQUALITY\r\n", "6\t6");
  EXPECT_EQ(P.JPEG_QUALITY, 66);
  // The rule holds for text fields as well: the line feed and the DEL character 0x7F disappear.
  P.SetProperty("EXIF_MAKE", "a\nb\x7F");
  EXPECT_EQ(P.EXIF_MAKE, "ab");
  EXPECT_EQ(P.GetProperty("NO_SUCH_KEY"), "INVALID PROPERTY");
  P.SetProperty("NO_SUCH_KEY", "1");
  // Set directly, because the name FILETYPE is read-only.
  P.FILETYPE = 3;
  P.SetProperty("FILETYPE", "5");
  EXPECT_EQ(P.FILETYPE, 3);
  P.TGA_DATE = 100;
  // Month 13 is no date. Unlike unreadable numbers, it leaves the field as it was.
  P.SetProperty("TGA_DATE", "2001-13-01");
  EXPECT_EQ(P.TGA_DATE, 100);
}

TEST(ParamsByName, ColourMapEntries) {
  TIOParamsVals P;
  EXPECT_EQ(P.GetProperty("COLORMAPITEM0"), "INVALID PROPERTY");
  P.SetProperty("COLORMAPITEM0", "1,1,1"); // no map: ignored
  // The record owns the map; the test writes through the returned pointer and later sees the
  // record's own changes through it.
  TPxPixelBGR24 *Map = P.AllocColorMap(8);
  for (int I = 0; I < 8; ++I)
    Map[I] = PxBGR(uint8_t(I), 0, 0);
  EXPECT_EQ(P.GetProperty("COLORMAPITEM5"), "5,0,0");
  // An index that is no number counts as 0, so this reads the first entry, which is black.
  EXPECT_EQ(P.GetProperty("colormapitemx"), "0,0,0");
  // With 8 entries the valid indexes are 0 to 7; 8 and -1 are treated like unknown keys.
  EXPECT_EQ(P.GetProperty("COLORMAPITEM8"), "INVALID PROPERTY");
  EXPECT_EQ(P.GetProperty("COLORMAPITEM-1"), "INVALID PROPERTY");
  P.SetProperty("COLORMAPITEM8", "9,9,9");
  P.SetProperty("COLORMAPITEM2", "7,8,9");
  EXPECT_EQ(Map[2], PxBGR(7, 8, 9));
  EXPECT_EQ(P.GetProperty("COLORMAPCOUNT"), "8");
}

TEST(ParamsByName, FileTypeText) {
  struct {
    int Type;
    // Changes the fields from which the suffix is built; an empty function leaves the defaults. A
    // value without a suffix of its own, such as TIFF compression 9, yields the bare format name,
    // and a type without a name yields empty text.
    std::function<void(TIOParamsVals &)> Set;
    const char *Expected;
  } Cases[] = {
      {ioJPEG, [](TIOParamsVals &) {}, "JPEG Bitmap (JPG) YCbCr"},
      {ioJPEG, [](TIOParamsVals &P) { P.JPEG_COLORSPACE = 0; }, "JPEG Bitmap (JPG)"},
      {ioTIFF, [](TIOParamsVals &P) { P.TIFF_COMPRESSION = 5; }, "TIFF Bitmap (TIF) LZW"},
      {ioTIFF, [](TIOParamsVals &P) { P.TIFF_COMPRESSION = 9; }, "TIFF Bitmap (TIF)"},
      {ioGIF, [](TIOParamsVals &P) { P.GIF_INTERLACED = true; }, "CompuServe Bitmap (GIF) Interlaced"},
      {ioPCX, [](TIOParamsVals &P) { P.PCX_COMPRESSION = 0; }, "PaintBrush (PCX) Uncompressed"},
      {ioBMP, [](TIOParamsVals &P) { P.BMP_VERSION = 2; }, "Windows Bitmap (BMP) OS/2 v.1"},
      {ioPNG, [](TIOParamsVals &) {}, "Portable Network Graphics (PNG)"},
      {ioTGA, [](TIOParamsVals &P) { P.TGA_COMPRESSED = false; }, "Targa Bitmap (TGA) Uncompressed"},
      {ioJ2K, [](TIOParamsVals &P) { P.J2000_COLORSPACE = 0; }, "JPEG2000 Code Stream (J2K) Gray level"},
      {ioRAW, [](TIOParamsVals &P) { P.RAW_CAMERA = "Nikon D1"; }, "Camera RAW (CRW) (Nikon D1)"},
      {ioAVI, [](TIOParamsVals &) {}, ""},
      {0, [](TIOParamsVals &) {}, ""},
  };
  for (const auto &C : Cases) {
    TIOParamsVals P;
    P.FILETYPE = C.Type;
    C.Set(P);
    EXPECT_EQ(P.GetFileTypeStr(), C.Expected);
    // The read-only key must give the same text as the method.
    EXPECT_EQ(P.GetProperty("FILETYPESTR"), C.Expected);
  }
}
