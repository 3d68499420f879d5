// The EXIF rows and summary: formatting, absurd values, the Canon ISO, the GPS row, and the
// values behind the grid checked against exiftool on made camera JPEGs.

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include "../formats/ExifFixture.h"
#include "TestUtils.h"
#include "formats/exif/ExifBlock.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxTagsHandler.h"
#include "controls/ExifTexts.h"

using namespace exiftexts;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::nan("");

// A maker note holding tag 1 as SHORTs: Count declared, Stored written, value 16 = Value16.
void SetCanonNote(TIOParamsVals &P, uint32_t Count, int Stored, uint16_t Value16) {
  // The bytes form a one-entry TIFF directory: the entry count, tag 1, type 3 (SHORT), the value
  // count, the data offset, then the data.
  QByteArray S;
  // Low byte first, so the note is little-endian on any host. Both bytes go through char because
  // QByteArray appends chars.
  auto U16 = [&](uint16_t V) { S.append(char(V & 0xFF)).append(char(V >> 8)); };
  // The low half goes first, to match U16. The comma operator keeps the two appends in order.
  auto U32 = [&](uint32_t V) { U16(uint16_t(V)), U16(uint16_t(V >> 16)); };
  U16(1);
  // Offset 14 is where the values start: 2 bytes of entry count plus one 12-byte entry. No link to
  // a next directory is written, so adding an entry or a link means raising this number too.
  U16(1), U16(3), U32(Count), U32(14);
  // The loop runs to Stored, not Count, so a caller can declare more values than exist. With
  // Stored at 16 or less, Value16 is not written at all.
  for (int I = 0; I < Stored; ++I)
    U16(I == 16 ? Value16 : 0);
  TMemoryStream &M = P.EXIF_TAGS.Stream();
  // Clearing first drops whatever the stream held, so the note is the stream's whole content when
  // ReadTags parses it.
  M.Clear();
  M.WriteBuffer(S.constData(), S.size());
  P.EXIF_TAGS.ReadTags();
}

} // namespace

// Bias, aperture, flash and 35 mm texts take a leading number besides their own value. For the
// first three it is the exposure time, and above 0 it vouches for the value: a flash value of 0
// gives text at 0.01 but none at 0, unless the last argument says the tag is there. An empty Want
// means that the row stays blank.
TEST(ExifTexts, Formatters) {
  struct TCase {
    QString Got;
    const char *Want;
  } const Cases[] = {
      {Trimmed(2.5), "2.5"},
      {Trimmed(4), "4"},
      {Trimmed(-0.001), "0"},
      {Trimmed(1e300), ""},
      {Trimmed(NaN), ""},
      {ExposureTimeText(0.004), "1/250 sec"},
      {ExposureTimeText(2.5), "2.5 sec"},
      {ExposureTimeText(1), "1/1 sec"},
      {ExposureTimeText(0), ""},
      {ExposureTimeText(-1), ""},
      {ExposureTimeText(1e-300), ""}, // 1 / t beyond any integer
      {ExposureTimeText(Inf), ""},
      {ExposureTimeText(NaN), ""},
      {DateText("2008:07:14 18:22:05"), "2008-07-14 18:22:05"},
      {DateText("2008-07-14"), "2008-07-14"},
      {ExposureProgramText(6), "Action(high speed)"},
      {ExposureProgramText(9), ""},
      {ExposureBiasText(0.01, -0.67), "-0.67 EV"},
      {ExposureBiasText(0, 1), ""},
      {FNumberText(2.8), "F 2.8"},
      {FNumberText(0), ""},
      {FNumberText(Inf), ""},
      {MaxApertureText(0.01, 2), "F 2"},
      {MaxApertureText(0.01, 1e6), ""}, // 1.4142 to a huge power
      {MaxApertureText(0.01, -1), ""},
      {MaxApertureText(0, 2), ""},
      {CanonIsoText(15), "Auto"},
      {CanonIsoText(17), "ISO 100"},
      {CanonIsoText(20), ""},
      {FlashText(0.01, 0, false), "Flash did not fire"},
      {FlashText(0, 0, false), ""},
      {FlashText(0, 0, true), "Flash did not fire"},
      {FlashText(0, 89, false), "Flash fired [auto, red eye reduction]"},
      {FlashText(0, 15, false), "Flash fired [compulsory flash mode]"},
      {FlashText(0, 2, false), "Flash did not fire"}, // told by its bits
      {FlashText(0, -1, false), ""},
      {FocalLengthText(7.4), "7.4 mm"},
      {FocalLengthText(-3), ""},
      {Focal35Text(7.4, "  42.00 "), "42 mm"},
      {Focal35Text(0, "42"), ""},
      {Focal35Text(7.4, "abc"), ""},
      {Focal35Text(7.4, "1e300"), ""},
      {MeteringModeText(4), " Multi-spot"},
      {MeteringModeText(255), ""},
  };
  // The formatters have all run by now, since Got is filled while the table is built. Want doubles
  // as the label of a failed row.
  for (const TCase &C : Cases)
    EXPECT_EQ(C.Got, QString::fromUtf8(C.Want)) << C.Want;
}

// The accepted rows also pin the tidying: a lower-case "s" and a padded " W " are taken, and the
// seconds are cut to two decimals. South and west turn the number negative, so 33 51' 31.23" S is
// -(33 + 0.85 + 0.008675) = -33.858675. One bad part, be it latitude, longitude or a reference,
// blanks the whole row.
TEST(ExifTexts, GpsRowOnlyForAPlausiblePosition) {
  struct TCase {
    const char *Lat, *LatRef, *Lon, *LonRef, *Row;
    double WantLat, WantLon;
  } const Cases[] = {
      {"33 51' 31.23000000000\"", "s", "151 12' 45.67000000000\"", " W ", "33 51' 31.23\" S    151 12' 45.67\" W",
       -(33 + 51 / 60.0 + 31.23 / 3600), -(151 + 12 / 60.0 + 45.67 / 3600)},
      {"48 51' 18.00000000000\"", "N", "2 17' 40.00000000000\"", "E", "48 51' 18.00\" N    2 17' 40.00\" E",
       48 + 51 / 60.0 + 18 / 3600.0, 2 + 17 / 60.0 + 40 / 3600.0},
      {"garbage text", "N", "2 17' 40.00000000000\"", "E", "", 0, 0},
      {"95 00' 00.00000000000\"", "N", "2 17' 40.00000000000\"", "E", "", 0, 0}, // beyond 90
      {"48 51' 18.00000000000\"", "NN", "2 17' 40.00000000000\"", "E", "", 0, 0},
      {"48 51' 18.00000000000\"", "N", "", "E", "", 0, 0},
  };
  for (const TCase &C : Cases) {
    TExifFileValues F;
    F.HasExif = true;
    F.Latitude = C.Lat, F.LatitudeRef = C.LatRef, F.Longitude = C.Lon, F.LongitudeRef = C.LonRef;
    // Both start at 1 so that a refused position has to set them to 0 itself. Had they started at
    // 0, a function that left them untouched would pass too.
    double Lat = 1, Lon = 1;
    EXPECT_EQ(GpsText(F, Lat, Lon), QString::fromUtf8(C.Row)) << C.Lat;
    EXPECT_NEAR(Lat, C.WantLat, 1e-9) << C.Lat;
    EXPECT_NEAR(Lon, C.WantLon, 1e-9) << C.Lat;
  }
}

// With "Canon" at the start of the make, in either case, value 16 of the note's tag 1 is read as
// the ISO code, and 17 reads as ISO 100. A count of 32 would include value 16 and still gives
// nothing, so 33 is the smallest count accepted. The count 0xFFFFFFFF probes the size arithmetic:
// in 32 bits, 14 + 2 * 0xFFFFFFFF wraps to 12, which would seem to lie inside the note.
TEST(ExifTexts, CanonIsoReadsTheMakerNoteOnlyWhenItsDataIsThere) {
  struct TCase {
    const char *Make;
    uint32_t Count;
    int Stored;
    const char *Row;
  } const Cases[] = {
      {"Canon", 33, 33, "ISO 100"},
      {"CANON INC.", 40, 40, "ISO 100"},
      {"Canon", 32, 32, ""},     // too few values
      {"Canon", 33, 10, ""},     // the count lies
      {"Canon", 0xFFFFFFFF, 20, ""},
      {"Nikon", 33, 33, ""},
  };
  for (const TCase &C : Cases) {
    TIOParamsVals P;
    P.EXIF_HASEXIF = true;
    P.EXIF_MAKE = C.Make;
    SetCanonNote(P, C.Count, C.Stored, 17);
    // The null second argument means that no values read from the file are at hand, so the row can
    // come only from P.
    EXPECT_EQ(ExifGridRows(P, nullptr).Rows[erIso], C.Row) << C.Make << " " << C.Count << "/" << C.Stored;
  }
  // When the regular ISO tag is set as well, it wins over the maker note: 400 is shown, not the
  // 100 that code 17 stands for.
  TIOParamsVals P;
  P.EXIF_HASEXIF = true;
  P.EXIF_MAKE = "Canon";
  P.SetEXIFISOSpeedRating(0, 400);
  SetCanonNote(P, 33, 33, 17);
  EXPECT_EQ(ExifGridRows(P, nullptr).Rows[erIso], "ISO 400");
}

TEST(ExifTexts, RowsAndSummary) {
  TIOParamsVals P;
  EXPECT_EQ(ExifGridRows(P, nullptr).Rows, TExifRows().Rows); // no EXIF: all empty
  EXPECT_EQ(ExifSummaryText(P, {}, false, nullptr), "");
  P.EXIF_HASEXIF = true;
  // The explicit length keeps the NULs in the string; without it the conversion would stop at the
  // first one. Trailing NULs must vanish from the row, while one inside the text becomes a space.
  P.EXIF_MAKE = QString::fromUtf8("Make\0\0", 6);
  P.EXIF_MODEL = QString::fromUtf8("Mo\0del", 6);
  P.EXIF_DATETIMEORIGINAL = "2008:07:14 18:22:05";
  P.EXIF_EXPOSURETIME = 0.004;
  P.EXIF_FNUMBER = 2.8;
  P.EXIF_FLASH = 0;
  P.EXIF_FOCALLENGTH = 7.4;
  P.EXIF_METERINGMODE = 5;
  // Once file values are passed, their flags tell which tags exist. Bias and maximum aperture
  // therefore stay blank below, although the exposure time is positive.
  TExifFileValues F;
  F.HasExif = true;
  F.HasFlash = true; // no exposure bias or maximum aperture tag
  F.Focal35 = "42";
  const TExifRows R = ExifGridRows(P, &F);
  EXPECT_EQ(R.Rows[erMake], "Make");
  EXPECT_EQ(R.Rows[erModel], "Mo del");
  EXPECT_EQ(R.Rows[erFocal35], "42 mm");
  EXPECT_EQ(R.Rows[erGps], "");
  EXPECT_EQ(R.GpsLatitude, 0);
  EXPECT_EQ(ExifGridRows(P, nullptr).Rows[erFocal35], ""); // not a JPEG: the file is not read

  // The labels stand in the order of the rows, so a new row needs its label at the same place
  // here.
  const QStringList Labels = {"Make", "Model", "Software", "Date/Time", "Exposure Time", "Exposure Program",
                              "Exposure Bias", "F Number", "Max Aperture", "ISO Speed ratings", "Flash",
                              "Focal Length", "35mm Equivalent", "Metering Mode", "GPS"};
  // Lines are joined by a carriage return, with none at the end. An empty row keeps its label, as
  // Software does, but the GPS line is left out altogether when there is no position.
  const QString Want =
      "Make: Make\rModel: Mo del\rSoftware: \rDate/Time: 2008-07-14 18:22:05\r"
      "Exposure Time: 1/250 sec\rExposure Program: \rExposure Bias: \rF Number: F 2.8\r"
      "Max Aperture: \rISO Speed ratings: \rFlash: Flash did not fire\rFocal Length: 7.4 mm\r"
      "35mm Equivalent: 42 mm\rMetering Mode: Multi-segment";
  EXPECT_EQ(ExifSummaryText(P, Labels, false, &F), Want);
  // With the flag set, the summary leaves out make, model and software and starts at the date.
  EXPECT_EQ(ExifSummaryText(P, Labels, true, &F), Want.mid(Want.indexOf("Date/Time")));
  // With neither an exposure time nor file values, nothing shows whether a flash value of 0 was
  // read or is a default. The short summary still states it, while the grid row stays blank.
  P.EXIF_EXPOSURETIME = 0;
  EXPECT_TRUE(ExifSummaryText(P, Labels, true, nullptr).contains("Flash: Flash did not fire"));
  EXPECT_EQ(ExifGridRows(P, nullptr).Rows[erFlash], "");
}

// The values behind the grid against exiftool, over both byte orders and the four hemispheres.
TEST(ExifTexts, CameraJpegsAgreeWithExiftool) {
  // The tool is looked up on the PATH, and without it the test is skipped rather than failed.
  const QString Exiftool = QStandardPaths::findExecutable("exiftool");
  if (Exiftool.isEmpty())
    GTEST_SKIP() << "exiftool is not installed";
  twtest::TempDir Dir;
  struct TCase {
    bool LE;
    const char *LatRef, *LonRef;
    int Orientation;
  } const Cases[] = {{true, "N", "E", 1}, {false, "S", "W", 6}, {true, "S", "E", 8}, {false, "N", "W", 3}};
  // Each round writes one set of fields twice, as a JPEG file and as a bare APP1 block. P is read
  // from the block, F and exiftool's answer from the file, and the rows made from P and F must
  // match that answer.
  for (const TCase &C : Cases) {
    exiffix::TExifFields S;
    S.LittleEndian = C.LE;
    S.FullGps = true;
    S.LatitudeRef = C.LatRef;
    S.LongitudeRef = C.LonRef;
    S.Orientation = C.Orientation;
    S.Iso = 400;
    S.ExposureProgram = 3;
    const QString Name = Dir.file(QStringLiteral("cam.jpg"));
    QFile Out(Name);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(exiffix::JpegWithExif(S));
    // Closing flushes the data. The file has to be complete before ReadExifFileValues and the
    // separate exiftool process open it.
    Out.close();

    const QByteArray App1 = exiffix::ExifApp1(S);
    TIOParamsVals P;
    ASSERT_TRUE(ReadExifFromApp1(App1.constData(), App1.size(), P));
    TExifFileValues F;
    ASSERT_TRUE(ReadExifFileValues(Name, F));
    const TExifRows R = ExifGridRows(P, &F);

    QProcess Tool;
    // The -n switch gives plain numbers instead of worded values, and -j gives a JSON array with
    // one object per file, hence at(0) below.
    Tool.start(Exiftool, {"-n", "-j", Name});
    ASSERT_TRUE(Tool.waitForFinished(20000));
    const QJsonObject J = QJsonDocument::fromJson(Tool.readAllStandardOutput()).array().at(0).toObject();
    const QString What = QStringLiteral("%1 %2%3").arg(C.LE ? "II" : "MM", C.LatRef, C.LonRef);
    EXPECT_EQ(R.Rows[erMake], J["Make"].toString()) << qPrintable(What);
    EXPECT_EQ(R.Rows[erModel], J["Model"].toString()) << qPrintable(What);
    QString Date = J["DateTimeOriginal"].toString();
    // Only the colons at positions 4 and 7, those of the date, become dashes; the ones in the time
    // stay, as in the grid's own text.
    Date.replace(4, 1, u'-').replace(7, 1, u'-');
    EXPECT_EQ(R.Rows[erDateTime], Date) << qPrintable(What);
    // exiftool reports the time as a decimal, so its reciprocal is rounded back to the whole
    // denominator: 0.008 gives 125.
    EXPECT_EQ(R.Rows[erExposureTime], "1/" + QString::number(std::lround(1 / J["ExposureTime"].toDouble())) + " sec");
    EXPECT_EQ(R.Rows[erFNumber], "F " + Trimmed(J["FNumber"].toDouble()));
    EXPECT_EQ(R.Rows[erFocalLength], Trimmed(J["FocalLength"].toDouble()) + " mm");
    EXPECT_EQ(R.Rows[erFocal35], Trimmed(J["FocalLengthIn35mmFormat"].toDouble()) + " mm");
    EXPECT_EQ(R.Rows[erIso], "ISO " + QString::number(J["ISO"].toInt()));
    EXPECT_EQ(R.Rows[erExposureProgram], ExposureProgramText(J["ExposureProgram"].toInt()));
    EXPECT_EQ(R.Rows[erMeteringMode], MeteringModeText(J["MeteringMode"].toInt()));
    // The exposure time of 1 only vouches for the flash value, so that a 0 would get its text as
    // well.
    EXPECT_EQ(R.Rows[erFlash], FlashText(1, J["Flash"].toInt(), false));
    EXPECT_EQ(P.EXIF_ORIENTATION, J["Orientation"].toInt());
    // The comparison is signed, so a lost S or W shows as a wrong sign. A millionth of a degree is
    // about 11 cm of latitude.
    EXPECT_NEAR(R.GpsLatitude, J["GPSLatitude"].toDouble(), 1e-6) << qPrintable(What);
    EXPECT_NEAR(R.GpsLongitude, J["GPSLongitude"].toDouble(), 1e-6) << qPrintable(What);
    EXPECT_FALSE(R.Rows[erGps].isEmpty());
  }
}

namespace {

// An EXIF APP1 block of IFD 0 (Make, the EXIF directory) whose EXIF directory holds Exif; with
// Loop, IFD 0 names itself as the next directory.
QByteArray LyingBlock(bool LE, const QByteArray &Make, const std::vector<tifffix::TEntry> &Exif, bool Loop) {
  tifffix::TBuilder B(LE);
  QByteArray T = B.Build({{B.Ascii(0x010F, Make), B.SubIfd(0x8769, Exif)}});
  if (Loop) {
    // Reads N bytes at At as an unsigned number in the block's own byte order, since the directory
    // has to be found in blocks of either order.
    auto U = [&](int At, int N) {
      uint32_t V = 0;
      for (int I = 0; I < N; ++I)
        V |= uint32_t(uint8_t(T[At + (LE ? I : N - 1 - I)])) << (8 * I);
      return V;
    };
    // Bytes 4 to 7 of a TIFF header hold the offset of the first directory.
    const uint32_t Ifd0 = U(4, 4);
    // The link to the next directory follows the 2-byte entry count and the 12-byte entries. With
    // the two entries built above, that is Ifd0 + 26.
    const int Next = int(Ifd0) + 2 + 12 * int(U(int(Ifd0), 2));
    T.replace(Next, 4, B.U32(Ifd0));
  }
  // The prefix goes on last because the offsets inside T count from the TIFF header, not from
  // "Exif". The length of 6 keeps its two NULs.
  return QByteArray("Exif\0\0", 6) + T;
}

} // namespace

// Blocks with absurd numbers or lying structures give plain texts: no overflow, no hang.
TEST(ExifTexts, AbsurdBlocksGiveSafeTexts) {
  struct TCase {
    const char *What;
    QByteArray Make;
    // A function rather than a ready list, because the entries depend on the byte order, which is
    // known only once the loop below has made its builder.
    std::function<std::vector<tifffix::TEntry>(tifffix::TBuilder &)> Exif;
    bool Loop;
    std::vector<std::pair<int, const char *>> Want;
  } const Cases[] = {
      {"zero denominators", "Canon",
       [](tifffix::TBuilder &B) {
         // The tags are exposure time, F number, exposure bias and focal length; a last argument
         // of 10 is the TIFF type for signed rationals. Taking a zero denominator as 1 turns 28/0
         // into 28, while 0/0 becomes 0 and so gives no focal length.
         return std::vector<tifffix::TEntry>{B.Rational(0x829A, {{1, 0}}), B.Rational(0x829D, {{28, 0}}),
                                             B.Rational(0x9204, {{1, 0}}, 10), B.Rational(0x920A, {{0, 0}})};
       },
       false,
       // The reader counts a zero denominator as 1.
       {{erExposureTime, "1/1 sec"}, {erFNumber, "F 28"}, {erExposureBias, "1 EV"}, {erFocalLength, ""}}},
      {"huge denominators", "Canon",
       [](tifffix::TBuilder &B) {
         // The aperture value of 4294967295 is an exponent, so its F number overflows and the row
         // stays blank. The focal length is tiny but above 0, so it does get a text, rounded to 0.
         return std::vector<tifffix::TEntry>{B.Rational(0x829A, {{1, 0xFFFFFFFF}}),
                                             B.Rational(0x9205, {{0xFFFFFFFF, 1}}),
                                             B.Rational(0x920A, {{1, 0xFFFFFFFF}})};
       },
       false,
       {{erExposureTime, "1/4294967295 sec"}, {erMaxAperture, ""}, {erFocalLength, "0 mm"}}},
      {"negative rationals", "Canon",
       [](tifffix::TBuilder &B) {
         // uint32_t(-1) stores the bit pattern that type 10 reads back as -1, giving an exposure
         // time of -1/125. The bias goes blank along with it, because no positive exposure time
         // vouches for it.
         return std::vector<tifffix::TEntry>{B.Rational(0x829A, {{uint32_t(-1), 125}}, 10),
                                             B.Rational(0x9204, {{uint32_t(-2), 3}}, 10),
                                             B.Rational(0x829D, {{uint32_t(-28), 10}}, 10)};
       },
       false,
       {{erExposureTime, ""}, {erExposureBias, ""}, {erFNumber, ""}}},
      {"bias with a positive exposure", "Canon",
       [](tifffix::TBuilder &B) {
         // The same bias of -2/3 as above now shows, rounded to two decimals, because the exposure
         // time is positive.
         return std::vector<tifffix::TEntry>{B.Rational(0x829A, {{1, 125}}),
                                             B.Rational(0x9204, {{uint32_t(-2), 3}}, 10)};
       },
       false,
       {{erExposureTime, "1/125 sec"}, {erExposureBias, "-0.67 EV"}}},
      {"a make that is no UTF-8", QByteArray("\xff\xfe\x80" "Cam"),
       [](tifffix::TBuilder &) { return std::vector<tifffix::TEntry>{}; }, false, {}},
      {"a directory chain that loops", "Canon",
       [](tifffix::TBuilder &B) { return std::vector<tifffix::TEntry>{B.Rational(0x829A, {{1, 60}})}; }, true,
       {{erMake, "Canon"}, {erExposureTime, "1/60 sec"}}},
      {"a maker note whose count lies", "Canon",
       [](tifffix::TBuilder &B) {
         // This note does carry the link to a next directory, so its data starts at 2 + 12 + 4 =
         // 18. It declares 0x10000000 SHORTs, 512 MiB of them, where only 40 bytes follow.
         const QByteArray Note = B.U16(1) + B.U16(1) + B.U16(3) + B.U32(0x10000000) + B.U32(18) + B.U32(0) +
                                 QByteArray(40, '\x11');
         return std::vector<tifffix::TEntry>{B.Bytes(0x927C, 7, Note)};
       },
       false,
       {{erIso, ""}}},
  };
  for (bool LE : {true, false})
    for (const TCase &C : Cases) {
      // LyingBlock makes a second builder of its own, so both must get the same LE or the entries
      // would not match the block around them.
      tifffix::TBuilder B(LE);
      const QByteArray App1 = LyingBlock(LE, C.Make, C.Exif(B), C.Loop);
      TIOParamsVals P;
      // The return value is left aside; the flag checked next is what the grid goes by.
      ReadExifFromApp1(App1.constData(), App1.size(), P);
      EXPECT_TRUE(P.EXIF_HASEXIF) << C.What;
      const TExifRows R = ExifGridRows(P, nullptr);
      for (auto [Row, Want] : C.Want)
        EXPECT_EQ(R.Rows[size_t(Row)], QString::fromUtf8(Want)) << C.What << " row " << Row << (LE ? " II" : " MM");
      // These pieces betray an infinity, a NaN or a number in exponent form. The search covers the
      // make and model rows too, so a new case must not use a make with such letters in it.
      for (const QString &Text : R.Rows)
        EXPECT_FALSE(Text.contains("inf") || Text.contains("nan") || Text.contains("e+")) << C.What;
      EXPECT_FALSE(ExifSummaryText(P, {}, false, nullptr).isEmpty()) << C.What;
    }
}

// Tags written into camera JPEGs by exiftool, one at a time: a tag that is not there gives no
// text (no "F 1" from a default 0), a tag that is there its text whatever the exposure time,
// with Flash and Max Aperture as exiftool reads them.
TEST(ExifTexts, TagsThereAndNotThereAgreeWithExiftool) {
  const QString Exiftool = QStandardPaths::findExecutable("exiftool");
  if (Exiftool.isEmpty())
    GTEST_SKIP() << "exiftool is not installed";
  twtest::TempDir Dir;
  const QString Name = Dir.file(QStringLiteral("olympus.jpg"));
  exiffix::TExifFields S;
  S.Camera.Make = "OLYMPUS IMAGING CORP.";
  // Starts from a fresh JPEG each time, so no tag is left from the call before. The three removals
  // come ahead of Args, which lets Args set one of the same tags again. The lambda returns nothing
  // because the ASSERT macros need a void function.
  const auto Write = [&](const QStringList &Args) {
    QFile Out(Name);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(exiffix::JpegWithExif(S));
    Out.close();
    QProcess Tool;
    Tool.start(Exiftool, QStringList{"-q", "-overwrite_original",
                                     "-Flash=", "-MaxApertureValue=", "-ExposureCompensation="} +
                             Args + QStringList{Name});
    ASSERT_TRUE(Tool.waitForFinished(20000));
    ASSERT_EQ(Tool.exitCode(), 0) << Tool.readAllStandardError().toStdString();
  };
  const auto Oracle = [&](bool Numeric) {
    QProcess Tool;
    Tool.start(Exiftool,
               QStringList{"-j"} + (Numeric ? QStringList{"-n"} : QStringList{}) + QStringList{Name});
    Tool.waitForFinished(20000);
    return QJsonDocument::fromJson(Tool.readAllStandardOutput()).array().at(0).toObject();
  };
  // Goes through TImgIO and the file itself, unlike the test above, which hands over the bare
  // block. The second of the pair is the short summary without labels, so the word "Flash" in it
  // can come only from the flash text.
  const auto Rows = [&] {
    TIOParamsVals P;
    TImgIO IO;
    IO.ParamsFromFile(Name);
    P.Assign(IO.IOParams());
    TExifFileValues F;
    EXPECT_TRUE(ReadExifFileValues(Name, F));
    return std::make_pair(ExifGridRows(P, &F), ExifSummaryText(P, {}, true, &F));
  };

  Write({});
  // Makes sure that exiftool really took the tag out; otherwise the blank rows below would prove
  // nothing.
  ASSERT_FALSE(Oracle(true).contains("Flash"));
  auto [None, NoneSummary] = Rows();
  EXPECT_EQ(None.Rows[erFlash], "");
  EXPECT_EQ(None.Rows[erMaxAperture], "");
  EXPECT_EQ(None.Rows[erExposureBias], "");
  // The exposure time shows that the block was still read, so the blanks above come from the
  // missing tags and not from a failed read.
  EXPECT_EQ(None.Rows[erExposureTime], "1/125 sec");
  EXPECT_FALSE(NoneSummary.contains("Flash")) << qPrintable(NoneSummary);
  EXPECT_FALSE(NoneSummary.contains(" EV")) << qPrintable(NoneSummary);
  // The carriage return ends the match, so that an F number such as "F 11" is not mistaken for "F
  // 1".
  EXPECT_FALSE(NoneSummary.contains("F 1\r")) << qPrintable(NoneSummary);

  struct TFlash {
    // The value is a set of bits: 1 for fired, 8 and 16 for the mode, 32 for no flash function, 64
    // for red eye reduction. So 89 = 64 + 16 + 8 + 1 is a fired flash in auto mode with red eye
    // reduction.
    int Value;
    const char *Exiftool, *Ours;
  } const Flashes[] = {
      {0, "No Flash", "Flash did not fire"},
      {1, "Fired", "Flash fired"},
      {5, "Fired, Return not detected", "Flash fired"},
      {9, "On, Fired", "Flash fired [compulsory flash mode]"},
      {16, "Off, Did not fire", "Flash did not fire [off]"},
      {24, "Auto, Did not fire", "Flash did not fire [auto]"},
      {25, "Auto, Fired", "Flash fired [auto]"},
      {32, "No flash function", "Flash did not fire [no flash function]"},
      {65, "Fired, Red-eye reduction", "Flash fired [red eye reduction]"},
      {73, "On, Red-eye reduction", "Flash fired [red eye reduction]"},
      {80, "Off, Red-eye reduction", "Flash did not fire [off, red eye reduction]"},
      {89, "Auto, Fired, Red-eye reduction", "Flash fired [auto, red eye reduction]"},
  };
  for (const TFlash &F : Flashes) {
    // The # makes exiftool take the number as the raw value instead of looking it up among its
    // worded ones.
    Write({QStringLiteral("-Flash#=%1").arg(F.Value)});
    // Checking exiftool's wording first confirms that the file holds the intended value before our
    // own text is judged.
    EXPECT_EQ(Oracle(false)["Flash"].toString(), F.Exiftool) << F.Value;
    EXPECT_EQ(Rows().first.Rows[erFlash], F.Ours) << F.Value;
  }
  // Without an exposure time a flash that did not fire still says so.
  Write({"-Flash#=0", "-ExposureTime="});
  // Here the tag found in the file speaks for the value, in place of the exposure time.
  EXPECT_EQ(Rows().first.Rows[erFlash], "Flash did not fire");

  // The tag stores 2 * log2(F), so "1" is stored as 0. That is the counterpart of the missing tag
  // above: a 0 that is really there must give "F 1".
  for (const char *Aperture : {"2.8", "1", "5.6"}) {
    Write({QStringLiteral("-MaxApertureValue=%1").arg(Aperture), "-ExposureCompensation=-0.7"});
    const QJsonObject J = Oracle(true);
    const TExifRows R = Rows().first;
    ASSERT_TRUE(R.Rows[erMaxAperture].startsWith("F ")) << Aperture;
    // mid(2) skips the "F ". The tolerance covers the rounding of the stored exponent and of the
    // text.
    EXPECT_NEAR(R.Rows[erMaxAperture].mid(2).toDouble(), J["MaxApertureValue"].toDouble(), 0.01) << Aperture;
    EXPECT_EQ(R.Rows[erExposureBias], Trimmed(J["ExposureCompensation"].toDouble()) + " EV");
  }
}
