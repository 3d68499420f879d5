#pragma once
// Camera-style EXIF blocks for the tests, in either byte order: IFD 0 with the EXIF, GPS and
// interoperability directories, a maker note shaped as one of eight makes store it, and IFD 1
// with an old-style JPEG or an uncompressed thumbnail.

#include <QByteArray>
#include <QString>

#include "CodecFixtures.h"
#include "TiffFixture.h"

namespace exiffix {

enum TThumb { thNone, thJpeg, thRaw };

struct TCamera {
  const char *Make;
  QByteArray MakerNote; // as the make stores it
};

// The maker-note shapes: a bare IFD, an IFD behind a maker prefix, an IFD with its own TIFF
// header.
inline QByteArray NoteIfd(bool LE) {
  tifffix::TBuilder B(LE);
  QByteArray Ifd = B.U16(1) + B.U16(1) + B.U16(3) + B.U32(1) + B.U16(7).leftJustified(4, '\0') + B.U32(0);
  return Ifd;
}

inline std::vector<TCamera> Cameras(bool LE) {
  const QByteArray Ifd = NoteIfd(LE);
  tifffix::TBuilder B(LE);
  const QByteArray OwnHeader = QByteArray(LE ? "II" : "MM") + B.U16(42) + B.U32(8) + Ifd;
  return {
      {"Canon", Ifd},
      {"NIKON CORPORATION", QByteArray("Nikon\0\x02\x10\0\0", 10) + OwnHeader},
      {"OLYMPUS IMAGING CORP.", QByteArray("OLYMP\0\x01\0", 8) + Ifd},
      {"CASIO COMPUTER CO.,LTD.", QByteArray("QVC\0\0\0", 6) + Ifd},
      {"FUJIFILM", QByteArray("FUJIFILM", 8) + B.U32(12) + Ifd},
      {"SEIKO EPSON CORP.", Ifd},
      {"SANYO Electric Co.,Ltd.", QByteArray("SANYO\0\x01\0", 8) + Ifd},
      {"Minolta Co., Ltd.", Ifd},
  };
}

struct TExifFields {
  bool LittleEndian = true;
  TCamera Camera{"Canon", QByteArray()};
  int Orientation = 3;
  bool LongSize = false; // ExifImageWidth/Height as LONG
  TThumb Thumb = thNone;
  QByteArray DateTime = "2005:06:07 08:09:10";
  QByteArray DateOriginal = "2005:06:07 08:09:10";
  QByteArray DateDigitized = "2005:06:07 08:09:10";
  // A full position (latitude and longitude with their references) and a 35 mm focal length in
  // place of the latitude alone.
  bool FullGps = false;
  QByteArray LatitudeRef = "N", LongitudeRef = "E";
  uint16_t Iso = 0;             // ISOSpeedRatings when above 0
  uint16_t ExposureProgram = 0; // when above 0
};

// A TIFF structure (no "Exif" prefix) of the camera's data.
inline QByteArray ExifTiff(const TExifFields &S) {
  tifffix::TBuilder B(S.LittleEndian);
  using tifffix::TEntry;
  std::vector<TEntry> Interop = {B.Bytes(0x0001, 2, QByteArray("R98\0", 4))};
  std::vector<TEntry> Exif = {
      B.Rational(0x829A, {{1, 125}}),
      B.Rational(0x829D, {{28, 10}}),
      B.Ascii(0x9003, S.DateOriginal),
      B.Ascii(0x9004, S.DateDigitized),
      B.Bytes(0x9101, 7, QByteArray("\x01\x02\x03\x00", 4)),
      B.Rational(0x9201, {{7, 1}}, 10),
      B.Short(0x9207, {5}),
      B.Short(0x9209, {25}),
      B.Rational(0x920A, {{50, 1}}),
      B.Bytes(0x9286, 7, QByteArray("ASCII\0\0\0Hello  ", 16)),
      B.Bytes(0x9C9B, 1, QByteArray("A\0B\0", 4)),
      S.LongSize ? B.Long(0xA002, {40}) : B.Short(0xA002, {40}),
      S.LongSize ? B.Long(0xA003, {30}) : B.Short(0xA003, {30}),
      B.SubIfd(0xA005, Interop),
      B.Short(0x1234, {7}), // not in the tables
  };
  if (S.Iso > 0)
    Exif.push_back(B.Short(0x8827, {S.Iso}));
  if (S.ExposureProgram > 0)
    Exif.push_back(B.Short(0x8822, {S.ExposureProgram}));
  if (!S.Camera.MakerNote.isEmpty())
    Exif.push_back(B.Bytes(0x927C, 7, S.Camera.MakerNote));
  std::vector<TEntry> Gps = {B.Ascii(0x0001, "N"), B.Rational(0x0002, {{48, 1}, {5130, 100}, {0, 1}}),
                             B.Rational(0x0007, {{10, 1}, {5, 1}, {30, 1}})};
  if (S.FullGps) {
    Gps = {B.Ascii(0x0001, S.LatitudeRef), B.Rational(0x0002, {{33, 1}, {51, 1}, {3123, 100}}),
           B.Ascii(0x0003, S.LongitudeRef), B.Rational(0x0004, {{151, 1}, {12, 1}, {4567, 100}})};
    Exif.push_back(B.Short(0xA405, {42}));
  }
  std::vector<TEntry> Ifd0 = {B.Ascii(0x010F, S.Camera.Make),
                              B.Ascii(0x0110, "Model 1"),
                              B.Short(0x0112, {uint32_t(S.Orientation)}),
                              B.Rational(0x011A, {{72, 1}}),
                              B.Rational(0x011B, {{72, 1}}),
                              B.Short(0x0128, {2}),
                              B.Ascii(0x0132, S.DateTime),
                              B.SubIfd(0x8769, Exif),
                              B.SubIfd(0x8825, Gps)};
  std::vector<std::vector<TEntry>> Pages = {Ifd0};
  if (S.Thumb == thJpeg) {
    codecfix::TJpegFields J;
    J.W = 8, J.H = 6;
    const QByteArray T = codecfix::EncodeJpeg(J, codecfix::Pattern(8, 6, 3, 3));
    Pages.push_back({B.Short(0x0103, {6}), B.BlobOffset(0x0201, T), B.Long(0x0202, {uint32_t(T.size())})});
  } else if (S.Thumb == thRaw) {
    const codecfix::Bytes Px = codecfix::Pattern(4, 3, 3, 4);
    Pages.push_back(
        tifffix::SimplePage(B, 4, 3, 2, 3, QByteArray(reinterpret_cast<const char *>(Px.data()), 36)));
  }
  return B.Build(Pages);
}

inline QByteArray ExifApp1(const TExifFields &S) {
  return QByteArray("Exif\0\0", 6) + ExifTiff(S);
}

// A small JPEG with the EXIF block as its first segment after SOI (no JFIF).
inline QByteArray JpegWithExif(const TExifFields &S, int W = 40, int H = 30) {
  codecfix::TJpegFields J;
  J.W = W, J.H = H, J.Jfif = false;
  const QByteArray Jpeg = codecfix::EncodeJpeg(J, codecfix::Pattern(W, H, 3, 11));
  return codecfix::Splice(Jpeg, codecfix::Segment(0xE1, ExifApp1(S)));
}

} // namespace exiffix
