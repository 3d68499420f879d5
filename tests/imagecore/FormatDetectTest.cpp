// Format registry lookups and content detection: one minimal stream per detection step, at the
// stream's start and in the middle of a larger stream, and detection of files by name.

#include <gtest/gtest.h>

#include "TestUtils.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/ImageFileTypes.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxMemStream.h"

namespace {

QByteArray Hex(const char *H) {
  return QByteArray::fromHex(H);
}
// Only ever lengthens: data already at or beyond Size comes back unchanged, because the fill count
// is clamped at 0.
QByteArray Pad(QByteArray B, int Size) {
  B.append(QByteArray(std::max(0, Size - int(B.size())), '\0'));
  return B;
}
// Low byte first on any host, since the shifts pick the bytes: 40 becomes 28 00 00 00.
QByteArray LE32(uint32_t V) {
  const char B[4] = {char(V), char(V >> 8), char(V >> 16), char(V >> 24)};
  return QByteArray(B, 4);
}

// The 6-byte header holds Type at offset 2 and a count of 1. The 16-byte entry follows, with the
// data size at offset 14 and the data offset at 18. So the data starts at 6 + 16 = 22 and ends at
// 22 + 40 = 62, the padded length. NearMisses patches offsets 14 and 18, so they must not move.
QByteArray Icon(int Type) {
  // Directory of one entry, image data (size 40) right after it.
  return Pad(Hex("0000") + QByteArray(1, char(Type)) + Hex("00") + Hex("0100") + Hex("10100000") +
                 Hex("01002000") + LE32(40) + LE32(22),
             62);
}

// An 18-byte header for an uncompressed 2 x 2 image, with the image type at offset 2 and the
// depth, 0x18 = 24 bits, at offset 16. The pixels take 2 x 2 x 3 = 12 bytes, which gives 30.
// NearMisses overwrites offsets 2 and 16.
QByteArray Tga() {
  return Pad(Hex("000002") + QByteArray(9, '\0') + Hex("02000200") + Hex("1800"), 30);
}

int Detect(const QByteArray &B) {
  TPxMemStream S(B.constData(), B.size());
  return FindStreamFormat(&S);
}

// Type is the expected result of detection, 0 where no format may be recognised.
struct TStep {
  const char *Name;
  QByteArray Data;
  int Type;
};

std::vector<TStep> Steps() {
  // Literals with an embedded zero byte, such as the TIFF mark, need their explicit length, or the
  // array would end at that byte. The DCX page offset 12 points just behind the 12 bytes before
  // it, and the EMF mark sits at 4 + 36 = 40.
  return {
      {"JFIF block", Pad("JFIF", 13), ioJPEG},
      {"GIF", Pad("GIF89a", 14), ioGIF},
      {"PCX2 block", Pad("PCX2", 13), ioPCX},
      {"PCX block", Pad("PCX", 5), ioPCX},
      {"BMP", Pad("BM", 15), ioBMP},
      {"PCX header", Pad(Hex("0A05"), 129), ioPCX},
      {"TIFF block", Pad("TIFF", 13), ioTIFF},
      {"TIFF", Pad(QByteArray("II*\0", 4) + LE32(8) + Hex("0000"), 20), ioTIFF},
      {"PNG", Pad("\x89PNG\r\n\x1A\n", 20), ioPNG},
      {"ICO", Icon(1), ioICO},
      {"CUR", Icon(2), ioCUR},
      {"TGA", Tga(), ioTGA},
      {"PNM", "P6\n# comment\n2 3\n255\n" + QByteArray(18, 'x'), ioPXM},
      {"JPEG after junk", QByteArray(60, '.') + Hex("FFD8FFE0") + QByteArray(10, '\0'), ioJPEG},
      {"JP2", Hex("0000000C6A5020200D0A870A") + QByteArray(8, '\0'), ioJP2},
      {"J2K", Hex("FF4FFF51") + QByteArray(8, '\0'), ioJ2K},
      {"AVI", QByteArray("RIFF") + LE32(4) + "AVI " + QByteArray(4, '\0'), ioAVI},
      {"DCX", Hex("B168DE3A") + LE32(12) + LE32(0) + QByteArray(8, '\0'), ioDCX},
      {"WMF", Pad(Hex("010009000003"), 20), ioWMF},
      {"placeable WMF", Pad(Hex("D7CDC69A") + QByteArray(18, '\0') + Hex("010009000003"), 44), ioWMF},
      {"EMF", Pad(LE32(1) + QByteArray(36, '\0') + " EMF", 100), ioEMF},
      {"nothing", QByteArray(50, 'z'), 0},
      {"empty", QByteArray(), 0},
  };
}

} // namespace

TEST(FormatDetect, EveryStepAtTheStartAndMidStream) {
  for (const TStep &S : Steps()) {
    EXPECT_EQ(Detect(S.Data), S.Type) << S.Name;
    // Seven leading bytes make any test that seeks from the stream's beginning, rather than from
    // the current position, read the wrong data.
    const QByteArray Outer = QByteArray(7, '\x01') + S.Data;
    TPxMemStream M(Outer.constData(), Outer.size());
    M.SetPosition(7);
    EXPECT_EQ(FindStreamFormat(&M), S.Type) << S.Name << " mid-stream";
    // Detection must put the position back even when nothing matched, so a caller can go on to
    // read from the same place.
    EXPECT_EQ(M.Position(), 7) << S.Name;
  }
}

// Most cases take a recognisable stream and spoil one property. The icon offset 6, for example,
// falls inside the 22-byte directory, and 43 bytes end one short of a complete EMF mark at 40 to
// 43. The DNG case is a TIFF whose single directory entry has tag 0xC612, DNGVersion; it must not
// be reported as plain TIFF.
TEST(FormatDetect, NearMisses) {
  // The marker starts at offset 100 here and must be missed, while the one behind 60 bytes of junk
  // in Steps is found.
  const QByteArray NoJpeg = QByteArray(100, '.') + Hex("FFD8FF") + QByteArray(10, '\0');
  struct {
    const char *Name;
    QByteArray Data;
  } Cases[] = {
      {"short GIF", Pad("GIF", 13)},
      {"PNG of 8 bytes", "\x89PNG\r\n\x1A\n"},
      {"icon with an empty entry", Icon(1).replace(14, 4, LE32(0))},
      {"icon data inside its directory", Icon(1).replace(18, 4, LE32(6))},
      {"icon of 22 bytes", Icon(1).left(22)},
      {"TGA type 4", Tga().replace(2, 1, "\x04")},
      {"TGA depth 12", Tga().replace(16, 1, "\x0C")},
      {"PNM P7", "P7\n2 3\n255\n"},
      {"PNM width 0", "P5 0 3 255 "},
      {"JPEG at offset 100", NoJpeg},
      {"DCX page past the end", Hex("B168DE3A") + LE32(9999) + LE32(0)},
      {"EMF of 43 bytes", Pad(LE32(1), 43)},
      {"DNG",
       Pad(QByteArray("II*\0", 4) + LE32(8) + Hex("0100") + Hex("12C6") + Hex("0100") + LE32(4) + LE32(0),
           40)},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(Detect(C.Data), 0) << C.Name;
}

TEST(FormatDetect, RegistryRecordsTestRoutines) {
  TPxFileFormatEntry E;
  E.FileType = ioPlugin + 7;
  E.FullName = "Test";
  E.Suffixes = "TST";
  int SeenType = 0;
  // The lambda holds a reference to the local SeenType, so the entry has to be unregistered before
  // this test returns. B starts zeroed, so a short read cannot match by leftover bytes.
  E.TestFunction = [&](TStream *S, int Type) {
    SeenType = Type;
    char B[4] = {};
    S->Read(B, 4);
    return QByteArray(B, 4) == "TSTF";
  };
  RegisterFileFormat(E);
  EXPECT_EQ(Detect("TSTF and more"), ioPlugin + 7);
  // The routine is handed the type it was registered under, so one routine can serve several
  // formats.
  EXPECT_EQ(SeenType, ioPlugin + 7);
  EXPECT_EQ(Detect("XSTF and more"), 0);
  UnregisterFileFormat(ioPlugin + 7);
  EXPECT_EQ(Detect("TSTF and more"), 0);
}

// Names and contents disagree on purpose. With Verify set, PNG data named .jpg gives 0, yet icon
// and cursor data pass under each other's suffix and the suffix decides the type. Without it the
// content wins for those files. A missing TIFF is still typed by its name, a missing PNG is not.
TEST(FormatDetect, FilesByName) {
  twtest::TempDir Dir;
  const QByteArray Png = Pad("\x89PNG\r\n\x1A\n", 30);
  twtest::WriteFile(Dir.file("png.jpg"), Png);
  twtest::WriteFile(Dir.file("icon.cur"), Icon(1));
  twtest::WriteFile(Dir.file("cursor.ico"), Icon(2));
  // The bytes are a big-endian TIFF header with an empty directory, but the expected type is
  // ioRAW, so the suffix has to count here.
  twtest::WriteFile(Dir.file("shot.NEF"), Pad(QByteArray("MM\0*", 4) + Hex("00000008") + Hex("0000"), 20));
  twtest::WriteFile(Dir.file("noext"), Png);
  struct {
    const char *Name;
    bool Verify;
    int Type;
  } Cases[] = {
      {"missing.TIFF", true, ioTIFF},
      {"missing.Tif", false, ioTIFF},
      {"missing.png", false, 0},
      {"png.jpg", true, 0},
      {"png.jpg", false, ioPNG},
      {"icon.cur", true, ioCUR},
      {"cursor.ico", true, ioICO},
      {"icon.cur", false, ioICO},
      {"shot.NEF", false, ioRAW},
      {"noext", false, ioPNG},
      {"noext", true, 0},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(FindFileFormat(Dir.file(C.Name), C.Verify), C.Type) << C.Name << " " << C.Verify;
  EXPECT_EQ(FindFileFormat(QString(), false), 0);
  EXPECT_EQ(FindFileFormat(Dir.path(), false), 0);
}

TEST(FormatRegistry, Lookups) {
  // Case and a leading dot make no difference to a lookup.
  for (const char *S : {"PIX", ".pix", "pix", "TGA", ".Targa"})
    EXPECT_EQ(FindFormatEntryByExt(S)->FileType, ioTGA) << S;
  for (const char *S : {"arw", ".RW2", "x3f", "nef", "srf"})
    EXPECT_EQ(FindFormatEntryByExt(S)->FileType, ioRAW) << S;
  EXPECT_EQ(FindFormatEntryByExt("zzz"), nullptr);
  EXPECT_EQ(FindFormatEntryByExt(""), nullptr);
  EXPECT_EQ(FindFormatEntryByExt(".jpe")->FullName, "JPEG Bitmap");
  // AVI content is detected although the registry has no entry for it, so callers must expect a
  // null entry for a detected type.
  EXPECT_EQ(FindFormatEntryByType(ioAVI), nullptr);
  EXPECT_EQ(GetFormatSuffixCount(ioTIFF), 5);
  EXPECT_EQ(GetFormatSuffix(ioTIFF, 4), "G3F");
  // Five suffixes have indexes 0 to 4; one past the end yields an empty string.
  EXPECT_EQ(GetFormatSuffix(ioTIFF, 5), "");
  EXPECT_EQ(GetFormatSuffixCount(ioAVI), 0);
  EXPECT_TRUE(FindFormatEntryByType(ioPS)->WriteFunction);
  EXPECT_FALSE(FindFormatEntryByType(ioPS)->ReadFunction);
  EXPECT_FALSE(FindFormatEntryByType(ioCUR)->WriteFunction);
  // GIF follows its LZW coders: readable with a decoder, writable with an encoder.
  EXPECT_TRUE(FindFormatEntryByType(ioGIF)->ReadFunction);
  EXPECT_TRUE(FindFormatEntryByType(ioGIF)->WriteFunction);
  // The decoder pointer is global, so it is saved here and put back below; otherwise later tests
  // would run without GIF reading. The entry is refreshed after each change of the pointer.
  const TGIFLZWDecompressorProc Decoder = GIFLZWDecompressor;
  GIFLZWDecompressor = nullptr;
  UpdateGIFFormatEntry();
  EXPECT_FALSE(FindFormatEntryByType(ioGIF)->ReadFunction);
  EXPECT_TRUE(FindFormatEntryByType(ioGIF)->WriteFunction);
  GIFLZWDecompressor = Decoder;
  UpdateGIFFormatEntry();
  EXPECT_TRUE(FindFormatEntryByType(ioGIF)->ReadFunction);
  // Records are copied in with their names cut to 80 characters.
  TPxFileFormatEntry E;
  E.FileType = ioPlugin + 1;
  E.FullName = QString(100, 'n');
  E.Suffixes = "AAA;BBB";
  const int Index = RegisterFileFormat(E);
  EXPECT_EQ(FormatRegistryItem(Index)->FullName.size(), 80);
  EXPECT_EQ(FindFormatEntryByExt("bbb")->FileType, ioPlugin + 1);
  EXPECT_FALSE(FindFormatEntryByType(ioPlugin + 1)->Internal);
  UnregisterFileFormat(ioPlugin + 1);
  EXPECT_EQ(FindFormatEntryByType(ioPlugin + 1), nullptr);
  // Removing a type that is already gone must be harmless.
  UnregisterFileFormat(ioPlugin + 1);
}

// The browser lists, and the desktop associates, only what a reader opens: the registry's reader
// of the suffix, or the Photoshop and DNG loaders the viewer picks by extension.
TEST(ImageFileTypes, EveryListedTypeHasAReader) {
  for (const TImageFileType &T : ImageFileTypes()) {
    const QString Ext = QLatin1String(T.Ext);
    if (Ext == QLatin1String("psd") || Ext == QLatin1String("dng"))
      continue;
    const TPxFileFormatEntry *E = FindFormatEntryByExt(Ext);
    // ASSERT ends the test on a null entry, before the next line dereferences it.
    ASSERT_TRUE(E) << T.Ext;
    EXPECT_TRUE(E->ReadFunction) << T.Ext;
  }
  EXPECT_EQ(FindFormatEntryByExt("jfif")->FileType, ioJPEG);
  // This compares pointers: both spellings must lead to the same table element, not merely to
  // equal ones.
  EXPECT_EQ(FindImageFileType(".PGM"), FindImageFileType("pgm"));
  EXPECT_EQ(FindImageFileType("txt"), nullptr);
}
