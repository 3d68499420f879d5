// EXIF from many cameras through the I/O engine and TimgData, damaged blocks, and TimgData's
// patches, writers and date shift.

#include <csignal>

#include <sys/resource.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "ExifFixture.h"
#include "TestUtils.h"
#include "formats/exif/ImageInfo.h"
#include "formats/exif/ImgData.h"
#include "imagecore/ImgIODefs.h"
#include "platform/JPEGImage.h"
#include "platform/base/Exceptions.h"

using namespace codecfix;
using namespace exiffix;

namespace {

// The image data of a JPEG: everything from its first segment that is not APPn or COM.
QByteArray ImageData(const QByteArray &J) {
  // Starts behind the two SOI bytes, which have no length field.
  int P = 2;
  // Marker and length take four bytes, so a shorter rest ends the walk before either is read past
  // the end.
  while (P + 4 <= J.size()) {
    const int M = uint8_t(J[P + 1]);
    if (!((M >= 0xE0 && M <= 0xEF) || M == 0xFE))
      return J.mid(P);
    // The stored length counts its own two bytes but not the marker's two: a segment with a
    // one-byte payload stores 3, and P moves on by 5.
    P += 2 + ((uint8_t(J[P + 2]) << 8) | uint8_t(J[P + 3]));
  }
  // No segment other than APPn or COM was met, so there is no image data to compare.
  return QByteArray();
}

// Returns the path so that a call can stand directly inside ReadFromFile. Loops pass the same name
// again and so overwrite the file of the pass before.
QString Saved(twtest::TempDir &Dir, const QString &Name, const QByteArray &Data) {
  const QString F = Dir.file(Name);
  twtest::WriteFile(F, Data);
  return F;
}

} // namespace

// Eight makes, two byte orders and three thumbnail kinds give 48 files. Each goes through both
// readers, the engine first and TimgData second, so that the two have to agree about the same
// bytes.
TEST(ExifCameras, EngineAndTimgDataReadEveryMakeInBothOrders) {
  twtest::TempDir Dir;
  for (bool LE : {true, false}) {
    for (const TCamera &C : Cameras(LE)) {
      for (TThumb Thumb : {thNone, thJpeg, thRaw}) {
        SCOPED_TRACE(testing::Message() << C.Make << (LE ? " II" : " MM") << " thumb " << int(Thumb));
        TExifFields S;
        S.LittleEndian = LE;
        S.Camera = C;
        S.Thumb = Thumb;
        // Ties the LONG form of the image size to the raw thumbnail, so both field types are
        // covered without a fourth loop.
        S.LongSize = Thumb == thRaw;
        const QByteArray Jpeg = JpegWithExif(S);

        TEngine E;
        E.P().SetGetThumbnail(true);
        E.Load(Jpeg, ioJPEG);
        ASSERT_FALSE(E.IO.AbortFlag());
        EXPECT_EQ(E.P().EXIF_MAKE, QString::fromLatin1(C.Make));
        EXPECT_EQ(E.P().EXIF_MODEL, "Model 1");
        EXPECT_EQ(E.P().EXIF_ORIENTATION, 3);
        EXPECT_EQ(E.P().DPIX, 72);
        // The parameters describe the main image, 40 by 30, even when the bitmap received the
        // thumbnail.
        EXPECT_EQ(E.P().WIDTH, 40);
        EXPECT_EQ(E.P().HEIGHT, 30);
        // The fixture's JPEG thumbnail is 8 pixels wide and its raw one 4. Without a thumbnail the
        // request falls back to the full image, 40 wide.
        const int Want = Thumb == thJpeg ? 8 : Thumb == thRaw ? 4 : 40;
        EXPECT_EQ(E.B().GetWidth(), Want);

        TimgData D;
        ASSERT_TRUE(D.ReadFromFile(Saved(Dir, QStringLiteral("c.jpg"), Jpeg)));
        ASSERT_TRUE(D.HasExif());
        const TImageInfo &I = *D.ExifObj();
        EXPECT_EQ(D.ErrorText(), "<none>");
        EXPECT_EQ(I.GetTagText("Make"), QString::fromLatin1(C.Make));
        // Asked for in lower case on purpose: finding a tag must not depend on the case of its
        // name.
        EXPECT_EQ(I.GetTagText("orientation"), QString::fromUtf8("Rotated 180°"));
        EXPECT_EQ(I.GetTagText("XResolution"), "72.00");
        EXPECT_EQ(I.GetTagText("ResolutionUnit"), "Inch");
        EXPECT_EQ(I.GetTagText("ExposureTime"), "1/125 sec");
        EXPECT_EQ(I.GetTagText("FNumber"), "F2.8");
        // The stored value is an exponent of two: 7/1 means 2 to the power of -7, that is 1/128 or
        // 0.0078 seconds. ExposureTime above is a plain fraction and keeps its 1/125.
        EXPECT_EQ(I.GetTagText("ShutterSpeedValue"), "0.0078 sec (1/128)");
        EXPECT_EQ(I.GetTagText("MeteringMode"), "MultiSegment");
        EXPECT_EQ(I.GetTagText("Flash"), "On, auto mode");
        EXPECT_EQ(I.GetTagText("FocalLength"), "50.00 mm");
        // The stored bytes are 1, 2, 3, 0; the closing zero stands for no component and adds no
        // letter.
        EXPECT_EQ(I.GetTagText("ComponentsConfiguration"), "YCbCr");
        // The field begins with an eight-byte character-set code and ends in padding spaces and a
        // zero; neither may show up in the text.
        EXPECT_EQ(I.GetTagText("UserComment"), "Hello");
        // Stored as two-byte characters, low byte first, in both kinds of file: "A\0B\0" does not
        // follow the byte order of the block.
        EXPECT_EQ(I.GetTagText("Title"), "AB");
        EXPECT_EQ(I.GetTagText("ExifImageWidth"), "40");
        EXPECT_EQ(I.GetTagText("InteroperabilityIndex"), "R98");
        // The minutes are stored as 5130/100 with zero seconds, so the fraction has to carry over:
        // 51.30 minutes are 51 minutes and 0.30 * 60 = 18 seconds.
        EXPECT_EQ(I.GetTagText("GPSLatitude"), "48 51' 18.00000000000\"");
        EXPECT_EQ(I.GetTagText("GPSLatitudeRef"), "N");
        EXPECT_EQ(I.GetTagText("GPSTimeStamp"), "10:5:30");
        // The fixture adds tag 0x1234, which the tables do not have; it must not be listed under a
        // made-up name.
        EXPECT_EQ(I.FindTagIndex("Unknown"), -1);
        EXPECT_EQ(I.GetDateTimeOriginal(), EncodeDate(2005, 6, 7) + EncodeTime(8, 9, 10, 0));
        EXPECT_EQ(I.WidthValue, 40);
        // TIFF field types: 4 is LONG, 3 is SHORT.
        EXPECT_EQ(I.WidthType, S.LongSize ? 4 : 3);
        // The maker is kept as the first five letters in upper case: "NIKON CORPORATION" becomes
        // "NIKON", "Minolta Co., Ltd." becomes "MINOL".
        EXPECT_EQ(I.MakerNoteMaker, QString::fromLatin1(C.Make).toUpper().left(5));
        // The note comes back byte for byte, with the maker's prefix or own TIFF header still in
        // front.
        EXPECT_EQ(I.MakerNote, C.MakerNote);
      }
    }
  }
}

TEST(ExifCameras, DamagedBlocksReadSafely) {
  tifffix::TBuilder B;
  using tifffix::TEntry;
  // Values stored before their directory, a string without its zero, unknown types, a loop.
  QByteArray T = QByteArray("II") + B.U16(42) + B.U32(14) + QByteArray("Maker!", 6);
  // IFD at 14: Make (no zero) at offset 8, a type-13 entry, a type-0 entry, ExifOffset to itself.
  T += B.U16(4);
  // Six characters do not fit the four value bytes, so the entry points back to offset 8. The byte
  // after them is the directory's own entry count, so a reader that ran on to the next zero would
  // take it into the text.
  T += B.U16(0x010F) + B.U16(2) + B.U32(6) + B.U32(8);
  T += B.U16(0x0110) + B.U16(13) + B.U32(4) + B.U32(0);
  T += B.U16(0x0131) + B.U16(0) + B.U32(4) + B.U32(0);
  // Offset 14 is this very directory; following it without a check would never end.
  T += B.U16(0x8769) + B.U16(4) + B.U32(1) + B.U32(14);
  T += B.U32(0);
  const QByteArray Jpeg =
      Splice(EncodeJpeg(TJpegFields(), Pattern(16, 16, 3)), Segment(0xE1, QByteArray("Exif\0\0", 6) + T));
  twtest::TempDir Dir;
  TimgData D;
  ASSERT_TRUE(D.ReadFromFile(Saved(Dir, QStringLiteral("d.jpg"), Jpeg)));
  EXPECT_EQ(D.ExifObj()->GetTagText("Make"), "Maker!");
  EXPECT_EQ(D.ExifObj()->FindTagIndex("Model"), -1);
  // Make and ExifOffset remain. The entries with unknown types are dropped, and a second pass
  // through the loop would have listed the other two twice.
  EXPECT_EQ(D.ExifObj()->TagCount(), 2);

  // Every camera block cut at every length: no crash, no hang, in both readers.
  TExifFields S;
  S.Thumb = thJpeg;
  // The Nikon note has a TIFF header of its own inside the block, so the cuts also fall within a
  // nested structure. The byte order passed here has to match S.LittleEndian below.
  S.Camera = Cameras(false)[1];
  S.LittleEndian = false;
  const QByteArray App1 = ExifApp1(S);
  const QByteArray Image = EncodeJpeg(TJpegFields(), Pattern(16, 16, 3));
  // Runs from an empty block to the whole one, both included.
  for (int N = 0; N <= App1.size(); ++N) {
    // Segment writes the length that fits the cut block, so the JPEG around it stays well formed
    // and the damage is confined to the EXIF data.
    const QByteArray Cut = Splice(Image, Segment(0xE1, App1.left(N)));
    TimgData T2;
    TMemoryStream M;
    M.WriteBuffer(Cut.constData(), Cut.size());
    // Writing leaves the position at the end; without the rewind the reader would find no data.
    M.SetPosition(0);
    // The result is not checked, because some cuts leave a readable block and others do not; what
    // counts is that the call returns.
    T2.ReadJpegSections(&M);
    if (N % 4 == 0) {
      // The engine decodes the thumbnail too: every fourth length keeps the sweep short.
      TEngine E;
      E.P().SetGetThumbnail(true);
      E.Load(Cut, ioJPEG);
      // Damaged metadata must not stop the image itself from loading.
      EXPECT_FALSE(E.IO.AbortFlag()) << N;
    }
  }
  // The block's own bytes flipped one at a time.
  for (int N = 6; N < App1.size(); N += 3) {
    // A fresh copy for each pass keeps the damage to one byte. The loop starts at 6 to leave the
    // "Exif" prefix alone, since without it the block would no longer count as EXIF, and it takes
    // every third byte.
    QByteArray Bad = App1;
    Bad[N] = char(Bad[N] ^ 0xFF);
    TMemoryStream M;
    const QByteArray J = Splice(Image, Segment(0xE1, Bad));
    M.WriteBuffer(J.constData(), J.size());
    M.SetPosition(0);
    TimgData T2;
    T2.ReadJpegSections(&M);
  }
}

// A full directory of ExifOffset entries, each pointing a byte further into the directory
// itself: every entry opens another misaligned directory with thousands of entries.
TEST(ExifCameras, DirectoriesPointingIntoEachOtherEndTheWalk) {
  // The largest count a 16-bit field can hold. The directory takes 2 + 12 * 65535 = 786422 bytes,
  // far more than a JPEG segment can carry, which is why the walk is called directly below.
  const int Count = 65535;
  QByteArray D(2 + 12 * Count, '\0');
  // Writes the low byte first, so the directory is little-endian.
  auto Put16 = [&D](int At, int V) {
    D[At] = char(V & 0xFF);
    D[At + 1] = char(V >> 8);
  };
  Put16(0, Count);
  for (int I = 0; I < Count; ++I) {
    const int E = 2 + 12 * I;
    Put16(E, 0x8769);
    Put16(E + 2, 4);
    Put16(E + 4, 1);
    // The 32-bit offset is written as two halves. The last entry needs the upper one: I = 65534
    // gives 65536, stored as low 0 and high 1. Entry 0 points at offset 2, its own tag, where the
    // bytes 69 87 read as a count of 34665 entries.
    Put16(E + 8, (I + 2) & 0xFFFF);
    Put16(E + 10, (I + 2) >> 16);
  }
  TImageInfo Info(nullptr, 4);
  Info.Data = D;
  Info.ProcessDirectory(1, 0, 0, D.size());
  // Remembering visited offsets would not be enough here, as the entries point to 65535 different
  // ones; the number of directories and the number of tags each need a ceiling.
  EXPECT_LE(Info.VisitedDirectories().size(), 256);
  EXPECT_LE(Info.TagCount(), 65536);
  // The limits must cut the walk short, not reject the directory; the check also guards the index
  // below.
  ASSERT_GT(Info.TagCount(), 0);
  EXPECT_EQ(Info.Tags()[0].TagName, "ExifOffset");
}

TEST(ExifCameras, OrientationWithoutText) {
  TExifFields S;
  S.Orientation = 2;
  twtest::TempDir Dir;
  TimgData D;
  ASSERT_TRUE(D.ReadFromFile(Saved(Dir, QStringLiteral("o.jpg"), JpegWithExif(S))));
  // Value 2 has no wording, so the text is empty while the number stays readable.
  EXPECT_EQ(D.ExifObj()->GetTagText("Orientation"), "");
  EXPECT_EQ(D.ExifObj()->GetTagInteger("Orientation"), 2);
}

TEST(TimgDataRead, SectionsAndTheFirstFourRule) {
  const QByteArray Image = EncodeJpeg(TJpegFields(), Pattern(16, 16, 3));
  twtest::TempDir Dir;
  TExifFields S;
  // EXIF after four other sections: no metadata.
  QByteArray Late = Splice(WithoutJfif(Image), Segment(0xE2, "a") + Segment(0xE3, "b") + Segment(0xE4, "c") +
                                                   Segment(0xE5, "d") + Segment(0xE1, ExifApp1(S)));
  TimgData D;
  // D is used for all the files in this test, so each read also has to replace what the one before
  // left behind.
  EXPECT_FALSE(D.ReadFromFile(Saved(Dir, QStringLiteral("late.jpg"), Late)));
  // XMP first: dropped, the EXIF behind it read; the last comment wins.
  const QByteArray Xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x/>";
  const QByteArray J = Splice(
      Image, Segment(0xE1, Xmp) + Segment(0xE1, ExifApp1(S)) + Segment(0xFE, "one") + Segment(0xFE, "two"),
      true);
  ASSERT_TRUE(D.ReadFromFile(Saved(Dir, QStringLiteral("x.jpg"), J)));
  EXPECT_EQ(D.ExifObj()->GetTagText("Make"), "Canon");
  // The section data holds two bytes in front of the comment's text; mid(2) skips them.
  EXPECT_EQ(D.CommentSection()->Data.mid(2), "two");
  // The position is that of the EXIF payload in the file, behind marker and length. The XMP block
  // is an APP1 too and comes earlier, but must not be the one reported.
  EXPECT_EQ(J.mid(int(D.FirstApp1Pos()), 6), QByteArray("Exif\0\0", 6));
  // Not a file, a folder, another extension.
  EXPECT_FALSE(D.ReadFromFile(Dir.file("missing.jpg")));
  EXPECT_FALSE(D.ReadFromFile(Dir.path()));
  // The same bytes that were read as x.jpg are refused here because of the suffix alone.
  EXPECT_FALSE(D.ReadFromFile(Saved(Dir, QStringLiteral("x.png"), J)));
  // Bad EXIF headers.
  TMemoryStream M;
  // "XX" stands where "II" or "MM" would give the byte order.
  const QByteArray Bad = Splice(Image, Segment(0xE1, QByteArray("Exif\0\0XX", 8) + QByteArray(20, '\0')));
  M.WriteBuffer(Bad.constData(), Bad.size());
  M.SetPosition(0);
  TimgData B;
  // The segments themselves are sound, so the read succeeds; the trouble with the block is
  // reported through ErrorText and leaves no tags.
  EXPECT_TRUE(B.ReadJpegSections(&M));
  EXPECT_EQ(B.ErrorText(), "Invalid Exif alignment marker");
  EXPECT_EQ(B.ExifObj()->TagCount(), 0);
}

TEST(TimgDataRead, TiffWithItsDirectoryLast) {
  // The IFD lies behind the pixels, far from offset 8.
  tifffix::TBuilder B(false);
  const QByteArray Pixels(300000, '\x40');
  // The directory offset is still zero here, and is filled in once the length is known: 8 header
  // bytes and 300000 pixels put the directory at 300008.
  QByteArray T = QByteArray("MM") + B.U16(42) + B.U32(0) + Pixels;
  const uint32_t At = uint32_t(T.size());
  // Both values fit into their entries: "Cam" with its zero is exactly four bytes, and the SHORT 8
  // sits in the first two with two bytes of padding behind it.
  T += B.U16(2) + B.U16(0x010F) + B.U16(2) + B.U32(4) + QByteArray("Cam\0", 4) + B.U16(0x0112) + B.U16(3) +
       B.U32(1) + B.U16(8) + B.U16(0) + B.U32(0);
  T.replace(4, 4, B.U32(At));
  twtest::TempDir Dir;
  TimgData D;
  ASSERT_TRUE(D.ReadFromFile(Saved(Dir, QStringLiteral("p.tif"), T)));
  EXPECT_TRUE(D.HasExif());
  EXPECT_EQ(D.ExifObj()->GetTagText("Make"), "Cam");
  EXPECT_EQ(D.ExifObj()->GetTagText("Orientation"), QString::fromUtf8("Clockwise 90°"));
}

TEST(TimgDataWrite, PatchesSurviveTheWrite) {
  twtest::TempDir Dir;
  TExifFields S;
  // Big-endian, so patches written in the machine's own order would read back wrong on a
  // little-endian host.
  S.LittleEndian = false;
  const QByteArray Jpeg = Splice(JpegWithExif(S), Segment(0xFE, "note"), true);
  const QString F = Saved(Dir, QStringLiteral("w.jpg"), Jpeg);
  TimgData D;
  ASSERT_TRUE(D.ReadFromFile(F));
  // The patches change the block that D holds in memory; the file changes only with
  // WriteExifToJpegFile.
  TImageInfo &I = *D.ExifObj();
  EXPECT_TRUE(I.SetTagValue("Orientation", 1));
  // Make is a text field, so a number is refused, just like a name that does not exist.
  EXPECT_FALSE(I.SetTagValue("Make", 1));
  EXPECT_FALSE(I.SetTagValue("NoSuchTag", 1));
  // Two different values, so that swapped axes would be noticed.
  I.SetResolution(300, 150);
  I.SetImageSize(20, 15);
  I.WriteDateAt(I.DateTimePos, EncodeDate(2011, 12, 13) + EncodeTime(14, 15, 16, 0));
  ASSERT_TRUE(D.WriteExifToJpegFile(F));
  const QByteArray Out = twtest::ReadFile(F);
  EXPECT_EQ(ImageData(Out), ImageData(Jpeg));
  // A new object reads the file again, so the checks see what was written and not what D
  // remembers.
  TimgData R;
  ASSERT_TRUE(R.ReadFromFile(F));
  EXPECT_EQ(R.ExifObj()->GetTagInteger("Orientation"), 1);
  EXPECT_EQ(R.ExifObj()->GetTagText("XResolution"), "300.00");
  EXPECT_EQ(R.ExifObj()->GetTagText("YResolution"), "150.00");
  EXPECT_EQ(R.ExifObj()->WidthValue, 20);
  EXPECT_EQ(R.ExifObj()->HeightValue, 15);
  EXPECT_EQ(R.ExifObj()->GetDateTime(), EncodeDate(2011, 12, 13) + EncodeTime(14, 15, 16, 0));
  EXPECT_EQ(R.CommentSection()->Data.mid(2), "note");
  // Sizes of mixed types stay.
  TExifFields L;
  L.LongSize = true;
  TimgData M;
  ASSERT_TRUE(M.ReadFromFile(Saved(Dir, QStringLiteral("l.jpg"), JpegWithExif(L))));
  // The width is a LONG here, so the patch has to fill four bytes where the SHORT case above has
  // two.
  M.ExifObj()->SetImageSize(10, 10);
  EXPECT_EQ(M.ExifObj()->WidthValue, 10);
}

TEST(TimgDataWrite, HeadersOfTheWriters) {
  twtest::TempDir Dir;
  const QByteArray Image = EncodeJpeg(TJpegFields(), Pattern(16, 16, 3));
  // Neither EXIF nor JFIF: none is made up.
  const QString F =
      Saved(Dir, QStringLiteral("c.jpg"), Splice(WithoutJfif(Image), Segment(0xFE, "only a comment")));
  TimgData D;
  ASSERT_TRUE(D.ReadFromFile(F));
  TMemoryStream H;
  D.WriteMetadataHeader(&H);
  const QByteArray Head(static_cast<const char *>(H.Memory()), int(H.Size()));
  EXPECT_EQ(Head, QByteArray("\xFF\xD8", 2) + Segment(0xFE, "only a comment"));

  // A new image takes the stored EXIF block in place of its own, after its JFIF header; its
  // other segments stay: merged into a stream, from a JPEG image holder, from a stream to a file.
  TExifFields S;
  TimgData E;
  ASSERT_TRUE(E.ReadFromFile(Saved(Dir, QStringLiteral("e.jpg"), JpegWithExif(S))));
  // The fixture builds the same bytes from the same fields, so this equals the block inside e.jpg.
  const QByteArray Stored = ExifApp1(S);
  TExifFields Other;
  // A different make tells the block to be replaced from the stored one.
  Other.Camera.Make = "Other";
  const QByteArray Target =
      Splice(Image, Segment(0xE2, "icc") + Segment(0xE1, ExifApp1(Other)) + Segment(0xFE, "new"), true);
  // Reduces a JPEG to its APPn and COM segments, so the lists compare metadata only, order
  // included.
  const auto Metadata = [](const QByteArray &J) {
    auto L = ListSegments(J);
    std::erase_if(
        L, [](const auto &Seg) { return !(Seg.first >= 0xE0 && Seg.first <= 0xEF) && Seg.first != 0xFE; });
    return L;
  };
  // The stored block takes the very place of the old one, between the ICC segment and the comment.
  const std::vector<std::pair<int, QByteArray>> Want = {
      {0xE0, ListSegments(Image)[1].second}, {0xE2, "icc"}, {0xE1, Stored}, {0xFE, "new"}};
  TMemoryStream Src, Dst;
  Src.WriteBuffer(Target.constData(), Target.size());
  // The merge has to append to what the stream already holds; the JPEG then starts at offset 4.
  Dst.WriteBuffer("keep", 4);
  ASSERT_TRUE(E.MergeExifIntoJpegStream(&Src, &Dst));
  EXPECT_EQ(Dst.Position(), 0);
  const QByteArray Merged(static_cast<const char *>(Dst.Memory()), int(Dst.Size()));
  ASSERT_TRUE(Merged.startsWith("keep\xFF\xD8\xFF\xE0"));
  EXPECT_EQ(Metadata(Merged.mid(4)), Want);
  EXPECT_EQ(ImageData(Merged.mid(4)), ImageData(Image));
  // Without an EXIF block of its own the stored one follows the JFIF header.
  TMemoryStream Plain, PlainOut;
  Plain.WriteBuffer(Image.constData(), Image.size());
  ASSERT_TRUE(E.MergeExifIntoJpegStream(&Plain, &PlainOut));
  const QByteArray PlainMerged(static_cast<const char *>(PlainOut.Memory()), int(PlainOut.Size()));
  EXPECT_EQ(Metadata(PlainMerged),
            (std::vector<std::pair<int, QByteArray>>{{0xE0, ListSegments(Image)[1].second}, {0xE1, Stored}}));

  // Src was already read by the merge and is not rewound, so the writer must not depend on its
  // position.
  ASSERT_TRUE(E.WriteJpegStreamWithExif(&Src, Dir.file("s.jpg")));
  EXPECT_EQ(Metadata(twtest::ReadFile(Dir.file("s.jpg"))), Want);

  TJPEGImage Holder;
  Holder.LoadFromBytes(EncodeJpeg(TJpegFields{.W = 20, .H = 10}, Pattern(20, 10, 3)));
  EXPECT_EQ(Holder.Width(), 20);
  EXPECT_EQ(Holder.Height(), 10);
  const QString Out = Dir.file("holder.jpg");
  ASSERT_TRUE(E.WriteJpegImageWithExif(&Holder, Out, true));
  TimgData R;
  ASSERT_TRUE(R.ReadFromFile(Out));
  // The stored block says 40 wide; this write brings it in line with the holder's 20.
  EXPECT_EQ(R.ExifObj()->WidthValue, 20);
  EXPECT_EQ(ImageData(twtest::ReadFile(Out)), ImageData(Holder.Bytes()));
  EXPECT_THROW(Holder.LoadFromBytes("not a jpeg"), EInvalidGraphic);
  // A failed load leaves the holder with the picture it had.
  EXPECT_EQ(Holder.Width(), 20);
}

TEST(TimgDataWrite, FailedWritesLeaveTheTargetWhole) {
  twtest::TempDir Dir;
  TExifFields S;
  TimgData D;
  ASSERT_TRUE(D.ReadFromFile(Saved(Dir, QStringLiteral("e.jpg"), JpegWithExif(S))));
  const QByteArray Image = EncodeJpeg(TJpegFields(), Pattern(16, 16, 3));
  // A segment length that runs past the data, no SOI, no marker after a segment.
  QByteArray Long = Image;
  // Byte 4 is the high byte of the first segment's length, after SOI and the marker. With 0x7F it
  // claims at least 32512 bytes, more than this small image has.
  Long[4] = char(0x7F);
  const QByteArray NoMarker = Image.left(2) + Segment(0xFE, "c") + "xx" + Image.mid(2);
  for (const QByteArray &Bad : {Long, QByteArray("GIF89a-not-a-jpeg"), NoMarker}) {
    const QString F = Saved(Dir, QStringLiteral("bad.jpg"), Bad);
    EXPECT_FALSE(D.WriteExifToJpegFile(F));
    EXPECT_EQ(twtest::ReadFile(F), Bad);
  }
  // A folder that cannot take the temporary file.
  TMemoryStream Src;
  Src.WriteBuffer(Image.constData(), Image.size());
  EXPECT_FALSE(D.WriteJpegStreamWithExif(&Src, Dir.file("no/such/folder.jpg")));
  // The two are e.jpg and bad.jpg, which each pass overwrites. Hidden files are listed too, so a
  // temporary file left behind would be counted.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A rewrite of the file's own image keeps every metadata segment, in its order, once, the JFIF
// header first; only what the patches touch differs: the orientation and resolution in the EXIF
// block, the density in the JFIF header. The image's own metadata is replaced whole.
TEST(TimgDataWrite, RewriteKeepsEverySegmentInItsOrder) {
  twtest::TempDir Dir;
  TExifFields S;
  S.Orientation = 6;
  const QByteArray Exif = ExifApp1(S);
  const QByteArray Xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x/>";
  const QByteArray Iptc = QByteArray("Photoshop 3.0\0", 14) + "8BIM";
  // The explicit lengths keep the zero bytes inside these literals; a plain conversion would stop
  // at the first one.
  const QByteArray Icc = QByteArray("ICC_PROFILE\0\x01\x01", 14) + QByteArray(40, 'p');
  const QByteArray Image = EncodeJpeg(TJpegFields{.W = 24, .H = 16}, Pattern(24, 16, 3));
  const QByteArray Plain = WithoutJfif(Image);
  struct TCase {
    const char *Name;
    QByteArray Jpeg;
  } const Cases[] = {
      {"jfif exif iptc xmp com",
       Splice(Image, Segment(0xE1, Exif) + Segment(0xED, Iptc) + Segment(0xE1, Xmp) + Segment(0xFE, "c"),
              true)},
      {"exif xmp iptc", Splice(Plain, Segment(0xE1, Exif) + Segment(0xE1, Xmp) + Segment(0xED, Iptc))},
      {"com com", Splice(Plain, Segment(0xFE, "one") + Segment(0xFE, "two"))},
      {"no jfif", Splice(Plain, Segment(0xE1, Exif) + Segment(0xFE, "c"))},
      {"icc", Splice(Image, Segment(0xE1, Exif) + Segment(0xE2, Icc) + Segment(0xE2, Icc), true)},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString F = Saved(Dir, QStringLiteral("k.jpg"), C.Jpeg);
    TimgData D;
    D.ReadFromFile(F);
    // The rewrite replaces the target's metadata as a whole, so a section that was not read would
    // be lost.
    ASSERT_TRUE(D.AllSectionsRead());
    if (D.HasExif())
      D.ExifObj()->SetTagValue("Orientation", 1);
    D.SetResolution(150, 120);
    // The image data comes as another writer made it: a JFIF header of its own and a comment.
    const QByteArray Target = Splice(Image, Segment(0xFE, "tool"), true);
    const QString T = Saved(Dir, QStringLiteral("t.jpg"), Target);
    ASSERT_TRUE(D.WriteExifToJpegFile(T));
    const QByteArray Out = twtest::ReadFile(T);
    EXPECT_EQ(ImageData(Out), ImageData(Target));
    auto Before = ListSegments(C.Jpeg), After = ListSegments(Out);
    // Equal counts also show that the target's "tool" comment is gone and that its JFIF header did
    // not slip into the cases without one.
    ASSERT_EQ(After.size(), Before.size());
    for (size_t I = 0; I < Before.size(); ++I) {
      EXPECT_EQ(After[I].first, Before[I].first) << I;
      if (Before[I].first == 0xE1 && Before[I].second.startsWith("Exif")) {
        TimgData R;
        ASSERT_TRUE(R.ReadFromFile(T));
        EXPECT_EQ(R.ExifObj()->GetTagInteger("Orientation"), 1);
        EXPECT_EQ(R.ExifObj()->GetTagText("XResolution"), "150.00");
        EXPECT_EQ(R.ExifObj()->GetTagText("YResolution"), "120.00");
        // The patches overwrite values in place, so the block keeps its length.
        EXPECT_EQ(After[I].second.size(), Before[I].second.size());
      } else if (Before[I].first == 0xE0) {
        // Five bytes of identifier and two of version come first. Then follow unit 1, dots per
        // inch, and the densities 0x0096 = 150 and 0x0078 = 120; from byte 12 on the header is
        // unchanged.
        EXPECT_EQ(After[I].second.mid(7), QByteArray("\x01\x00\x96\x00\x78", 5) + Before[I].second.mid(12));
        EXPECT_EQ(After[I].second.left(7), Before[I].second.left(7));
      } else {
        EXPECT_EQ(After[I].second, Before[I].second) << I;
      }
    }
  }
}

// The EXIF thumbnail read and replaced: at the block's end it is cut off, the offset and
// length follow, and a thumbnail the block cannot hold changes nothing.
TEST(TimgDataWrite, ExifThumbnailReplaced) {
  twtest::TempDir Dir;
  for (bool LE : {true, false}) {
    TExifFields S;
    S.LittleEndian = LE;
    S.Thumb = thJpeg;
    const QString F = Saved(Dir, QStringLiteral("t.jpg"), JpegWithExif(S));
    TimgData D;
    ASSERT_TRUE(D.ReadFromFile(F));
    const QByteArray Old = D.ExifThumbnail();
    ASSERT_TRUE(Old.startsWith("\xFF\xD8"));
    // Differs from the fixture's 8 by 6 thumbnail in shape and content, so the old one cannot pass
    // for it.
    const QByteArray New = EncodeJpeg(TJpegFields{.W = 6, .H = 8}, Pattern(6, 8, 3, 5));
    ASSERT_TRUE(D.SetExifThumbnail(New));
    EXPECT_EQ(D.ExifThumbnail(), New);
    // The length field of a JPEG segment has 16 bits, so 70000 bytes can never fit.
    EXPECT_FALSE(D.SetExifThumbnail(QByteArray(70000, 'x')));
    EXPECT_EQ(D.ExifThumbnail(), New);
    ASSERT_TRUE(D.WriteExifToJpegFile(F));
    TimgData R;
    ASSERT_TRUE(R.ReadFromFile(F));
    EXPECT_EQ(R.ExifThumbnail(), New);
    // The tags before the thumbnail must come through the replacement.
    EXPECT_EQ(R.ExifObj()->GetTagText("Make"), "Canon");
    // No thumbnail: nothing to replace.
    TExifFields N;
    N.LittleEndian = LE;
    TimgData E;
    ASSERT_TRUE(E.ReadFromFile(Saved(Dir, QStringLiteral("n.jpg"), JpegWithExif(N))));
    EXPECT_TRUE(E.ExifThumbnail().isEmpty());
    EXPECT_FALSE(E.SetExifThumbnail(New));
  }
}

TEST(TimgDataWrite, ShiftExifDates) {
  twtest::TempDir Dir;
  struct TCase {
    const char *Name;
    QByteArray Date;
    int Hours, Minutes;
    TDateTime New;
    QByteArray Want;
  };
  const TDateTime NewDate = EncodeDate(2020, 2, 29) + EncodeTime(1, 2, 3, 0);
  // Hours of 1000000 and 2000000 are switches, not shifts: the first takes the day from New and
  // keeps the stored time, the second takes both. Real shifts carry over midnight: 23:30 plus 1:45
  // is 01:15 the next day, and 00:10 less one hour is 23:10 the day before.
  const std::vector<TCase> Cases = {
      {"forward", "2005:06:07 23:30:00", 1, 45, 0, "2005:06:08 01:15:00"},
      {"backward", "2005:06:07 00:10:00", -1, 0, 0, "2005:06:06 23:10:00"},
      {"new day, old time", "2005:06:07 08:09:10", 1000000, 0, NewDate, "2020:02:29 08:09:10"},
      {"new date and time", "2005:06:07 08:09:10", 2000000, 0, NewDate, "2020:02:29 01:02:03"},
      {"1979 stays", "1979:12:31 10:00:00", 5, 0, 0, "1979:12:31 10:00:00"},
      {"month 13 stays", "2005:13:07 08:09:10", 5, 0, 0, "2005:13:07 08:09:10"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TExifFields S;
    // All three dates share one text, so the count of three below shows that each was handled.
    S.DateTime = S.DateOriginal = S.DateDigitized = C.Date;
    const QByteArray Jpeg = JpegWithExif(S);
    const QString F = Saved(Dir, QStringLiteral("s.jpg"), Jpeg);
    TimgData D;
    ASSERT_TRUE(D.ReadFromFile(F));
    // The two cases that stay expect false, the sign that no date was moved.
    const bool Moves = C.Want != C.Date;
    EXPECT_EQ(D.ShiftExifDates(F, C.Hours, C.Minutes, C.New), Moves);
    const QByteArray Out = twtest::ReadFile(F);
    EXPECT_EQ(Out.count(C.Want), 3);
    EXPECT_EQ(Out.size(), Jpeg.size());
    TimgData R;
    ASSERT_TRUE(R.ReadFromFile(F));
    if (Moves) {
      EXPECT_EQ(R.ExifObj()->GetDateTimeOriginal(),
                TImageInfo::ExifTextToDateTime(QString::fromLatin1(C.Want)));
    }
  }
  // A file changed since it was read stays as it is.
  TExifFields S;
  const QByteArray Jpeg = JpegWithExif(S);
  const QString F = Saved(Dir, QStringLiteral("changed.jpg"), Jpeg);
  TimgData D;
  ASSERT_TRUE(D.ReadFromFile(F));
  QByteArray Changed = Jpeg;
  Changed.replace(QByteArray("2005:06:07"), QByteArray("2006:06:07"));
  twtest::WriteFile(F, Changed);
  // The call returns true although the file keeps its bytes, so the result alone does not tell
  // that something was written.
  EXPECT_TRUE(D.ShiftExifDates(F, 1, 0, 0));
  EXPECT_EQ(twtest::ReadFile(F), Changed);
  // A write the system refuses (here: past the file-size limit) is a failure.
  {
    const QString G = Saved(Dir, QStringLiteral("limited.jpg"), Jpeg);
    TimgData L;
    ASSERT_TRUE(L.ReadFromFile(G));
    rlimit Old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
    // By default this signal ends the process; ignored, it lets the write fail with an error that
    // the code can report.
    const auto OldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Old;
    // Only the soft limit is lowered. The hard one stays, so the old value can be restored without
    // special rights.
    Small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    // Kept in a variable and checked after the restore, because the limit holds for the whole
    // process and would also hit test output written to a file.
    const bool Shifted = L.ShiftExifDates(G, 1, 0, 0);
    setrlimit(RLIMIT_FSIZE, &Old);
    signal(SIGXFSZ, OldSignal);
    EXPECT_FALSE(Shifted);
    EXPECT_EQ(twtest::ReadFile(G), Jpeg);
  }
  // Nothing read: nothing done.
  TimgData Empty;
  EXPECT_FALSE(Empty.ShiftExifDates(F, 1, 0, 0));
}
