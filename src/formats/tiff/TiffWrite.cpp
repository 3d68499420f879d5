// The TIFF writer's tag-only form: a little-endian TIFF structure of a parameter set's EXIF
// tags (IFD 0 and the EXIF IFD), as the EXIF blocks of JPEG files carry it.

#include <algorithm>
#include <cmath>
#include <vector>

#include <QByteArray>

#include "formats/tiff/TiffTagWriter_p.h"
#include "formats/tiff/tiffilt_p.h"
#include "imagecore/IOParamsVals.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileStream.h"

using namespace tiffw;

namespace {

// The maker note: the held IFD with its out-of-line offsets moved by the block's position.
QByteArray MakerNoteBlock(TIOParamsVals &P, int64_t BlockPos) {
  TMemoryStream &S = P.EXIF_TAGS.Stream();
  // A deep copy: the holder keeps offsets counted from its own start, so the same parameters can
  // be written again at another position.
  QByteArray B(static_cast<const char *>(S.Memory()), int(S.Size()));
  if (B.size() < 2)
    return B;
  auto *D = reinterpret_cast<uint8_t *>(B.data());
  // Always read as little-endian, the order ReadMakerNote stores whatever the source file used.
  const int Count = TIFFU16(D, true);
  // The second condition ends the walk at the last entry that lies wholly inside the block, even
  // if the count promises more.
  for (int I = 0; I < Count && 2 + (I + 1) * 12 <= B.size(); ++I) {
    uint8_t *E = D + 2 + I * 12;
    // Multiplied in 64 bits, so that a huge count cannot wrap round to a small size and pass for
    // an inline value.
    const int64_t Size = int64_t(TIFFU32(E + 4, true)) * TIFFTypeSize(TIFFU16(E + 2, true));
    if (Size > 4) {
      // With the block at 500, a held offset of 38 becomes 538. Values of up to 4 bytes sit in the
      // entry and must not be moved.
      const uint32_t Off = TIFFU32(E + 8, true) + uint32_t(BlockPos);
      for (int K = 0; K < 4; ++K)
        E[8 + K] = uint8_t(Off >> (8 * K));
    }
  }
  return B;
}

// Collects the EXIF tags in W; the caller writes the IFD itself afterwards. The maker note goes
// last because its content depends on where it lands in the stream.
void WriteExifIfd(TTagWriter &W, TIOParamsVals &P, TStream &Stream, int64_t Base) {
  W.Rational(33434, {P.EXIF_EXPOSURETIME});
  W.Rational(33437, {P.EXIF_FNUMBER});
  W.Short(34850, {P.EXIF_EXPOSUREPROGRAM});
  W.Short(34855, {P.GetEXIFISOSpeedRating(0), P.GetEXIFISOSpeedRating(1)});
  W.Version(36864, P.EXIF_EXIFVERSION);
  W.Ascii(36867, P.EXIF_DATETIMEORIGINAL);
  W.Ascii(36868, P.EXIF_DATETIMEDIGITIZED);
  W.Rational(37122, {P.EXIF_COMPRESSEDBITSPERPIXEL});
  // EXIF stores shutter speed, brightness and exposure bias as signed rationals, hence the true on
  // these three: an exposure of 2 seconds is a shutter speed value of -1.
  W.Rational(37377, {P.EXIF_SHUTTERSPEEDVALUE}, true);
  W.Rational(37378, {P.EXIF_APERTUREVALUE});
  W.Rational(37379, {P.EXIF_BRIGHTNESSVALUE}, true);
  W.Rational(37380, {P.EXIF_EXPOSUREBIASVALUE}, true);
  W.Rational(37381, {P.EXIF_MAXAPERTUREVALUE});
  W.Rational(37382, {P.EXIF_SUBJECTDISTANCE});
  W.Short(37383, {P.EXIF_METERINGMODE});
  W.Short(37384, {P.EXIF_LIGHTSOURCE});
  W.Short(37385, {P.EXIF_FLASH});
  W.Rational(37386, {P.EXIF_FOCALLENGTH});
  W.Ascii(37520, P.EXIF_SUBSECTIME);
  W.Ascii(37521, P.EXIF_SUBSECTIMEORIGINAL);
  W.Ascii(37522, P.EXIF_SUBSECTIMEDIGITIZED);
  W.Version(40960, P.EXIF_FLASHPIXVERSION);
  W.Short(40961, {P.EXIF_COLORSPACE});
  // LONG, the type readers such as libtiff insist on (EXIF allows SHORT as well).
  W.Long(40962, uint32_t(std::max<int64_t>(P.EXIF_EXIFIMAGEWIDTH, 0)));
  // A negative size is written as 0; cast directly it would become a number near 2^32.
  W.Long(40963, uint32_t(std::max<int64_t>(P.EXIF_EXIFIMAGEHEIGHT, 0)));
  W.Ascii(40964, P.EXIF_RELATEDSOUNDFILE);
  W.Rational(41486, {P.EXIF_FOCALPLANEXRESOLUTION});
  W.Rational(41487, {P.EXIF_FOCALPLANEYRESOLUTION});
  W.Short(41488, {P.EXIF_FOCALPLANERESOLUTIONUNIT});
  W.Rational(41493, {P.EXIF_EXPOSUREINDEX});
  W.Short(41495, {P.EXIF_SENSINGMETHOD});
  // EXIF's types: FileSource and SceneType one UNDEFINED byte, UserComment UNDEFINED bytes.
  W.Add(41728, ttUndefined, 1, QByteArray(1, char(P.EXIF_FILESOURCE)));
  W.Add(41729, ttUndefined, 1, QByteArray(1, char(P.EXIF_SCENETYPE)));
  // Joined only to see whether there is anything to write; the two parts are encoded separately
  // below.
  const QString Comment = P.EXIF_USERCOMMENTCODE + P.EXIF_USERCOMMENT;
  if (!Comment.isEmpty()) {
    // The 8-byte character code keeps its bytes; the text follows as UTF-8.
    const QByteArray D = P.EXIF_USERCOMMENTCODE.toLatin1() + P.EXIF_USERCOMMENT.toUtf8();
    W.Add(37510, ttUndefined, uint32_t(D.size()), D);
  }
  if (P.EXIF_TAGS.Stream().Size() > 0) {
    // The block's position is known once it is aligned: write it there.
    if ((Stream.Position() - Base) & 1)
      W.WriteData(QByteArray());
    // Nothing may be written between taking this position and the Add below, or the note's offsets
    // would point beside its data.
    const int64_t At = Stream.Position() - Base;
    const QByteArray Note = MakerNoteBlock(P, At);
    W.Add(37500, ttUndefined, uint32_t(Note.size()), Note);
  }
}

} // namespace

// Adds the descriptive tags to an IFD that the caller goes on filling and writes later. With EXIF
// present, the EXIF IFD goes into the stream first, as its position is the value of the pointer
// tag added at the end.
void tiffw::AddDescriptionTags(TTagWriter &Ifd0, TIOParamsVals &P, TStream &Stream, int64_t Base) {
  if (P.EXIF_HASEXIF) {
    TTagWriter Exif(Stream, Base, Ifd0.Aborted());
    WriteExifIfd(Exif, P, Stream, Base);
    const int64_t ExifAt = Exif.WriteIfd();
    Ifd0.Ascii(270, P.EXIF_IMAGEDESCRIPTION);
    // Stored as a whole number over 1: 72.9 becomes 72/1, and anything below 1 leaves the tag out.
    // The clamp keeps the cast to 32 bits defined.
    if (std::trunc(P.EXIF_XRESOLUTION) != 0)
      Ifd0.Fraction(282, uint32_t(std::clamp(std::trunc(P.EXIF_XRESOLUTION), 0.0, 4294967295.0)), 1);
    if (std::trunc(P.EXIF_YRESOLUTION) != 0)
      Ifd0.Fraction(283, uint32_t(std::clamp(std::trunc(P.EXIF_YRESOLUTION), 0.0, 4294967295.0)), 1);
    Ifd0.Short(274, {P.TIFF_ORIENTATION});
    Ifd0.Short(296, {2});
    Ifd0.Ascii(305, P.EXIF_SOFTWARE);
    Ifd0.Ucs2(40091, P.EXIF_XPTITLE);
    Ifd0.Ucs2(40092, P.EXIF_XPCOMMENT);
    Ifd0.Ucs2(40093, P.EXIF_XPAUTHOR);
    Ifd0.Ucs2(40094, P.EXIF_XPKEYWORDS);
    Ifd0.Ucs2(40095, P.EXIF_XPSUBJECT);
    Ifd0.Ascii(315, P.EXIF_ARTIST);
    Ifd0.Ascii(271, P.EXIF_MAKE);
    Ifd0.Ascii(272, P.EXIF_MODEL);
    Ifd0.Ascii(306, P.EXIF_DATETIME);
    Ifd0.Rational(318, {P.EXIF_WHITEPOINT[0], P.EXIF_WHITEPOINT[1]});
    Ifd0.Short(531, {P.EXIF_YCBCRPOSITIONING});
    const double *C = P.EXIF_PRIMARYCHROMATICITIES;
    Ifd0.Rational(319, {C[0], C[1], C[2], C[3], C[4], C[5]});
    const double *Y = P.EXIF_YCBCRCOEFFICIENTS;
    Ifd0.Rational(529, {Y[0], Y[1], Y[2]});
    const double *R = P.EXIF_REFERENCEBLACKWHITE;
    Ifd0.Rational(532, {R[0], R[1], R[2], R[3], R[4], R[5]});
    Ifd0.Ascii(33432, P.EXIF_COPYRIGHT);
    Ifd0.Long(34665, uint32_t(ExifAt));
  } else {
    Ifd0.Ascii(270, P.TIFF_IMAGEDESCRIPTION);
    // A negative resolution is written as 0.
    Ifd0.Fraction(282, uint32_t(std::max(P.DPIX, 0)), 1);
    Ifd0.Fraction(283, uint32_t(std::max(P.DPIY, 0)), 1);
    Ifd0.Short(296, {2});
  }
}

// With a bitmap, hands over to WriteTIFFPage. Without one, writes the tags alone at the current
// position, and Insert has no effect. Returns the number of pages, where a tag-only structure
// counts as 1, or 0 after an abort.
int WriteTIFFStream(TStream *Stream, bool Insert, TPxBitmap *Bitmap, TIOParamsVals &P,
                    TIOProgressState &Progress) {
  if (Bitmap)
    return WriteTIFFPage(Stream, Insert, Bitmap, P, Progress);
  bool Aborted = false;
  // The structure may start anywhere in the stream, as inside a JPEG file; its offsets count from
  // here.
  const int64_t Base = Stream->Position();
  const char Placeholder[8] = {};
  // Holds the header's place: the header names the IFD's offset, known only when the tags before
  // it are written.
  SafeStreamWrite(Stream, Aborted, Placeholder, 8);
  TTagWriter Ifd0(*Stream, Base, Aborted);
  AddDescriptionTags(Ifd0, P, *Stream, Base);
  const int64_t Ifd0At = Ifd0.WriteIfd();
  const int64_t End = Stream->Position();
  Stream->SetPosition(Base);
  // 2 + 2 + 4 bytes, exactly the 8 reserved above.
  const QByteArray Header = QByteArray("II") + LE16(42) + LE32(uint32_t(Ifd0At));
  SafeStreamWrite(Stream, Aborted, Header.constData(), Header.size());
  // Left behind the structure, so the caller can go on writing from there.
  Stream->SetPosition(End);
  if (Aborted)
    Progress.Abort();
  return Aborted ? 0 : 1;
}

// Rewrites the page number and total in place. The file does not grow and no offset changes; pages
// without a fitting tag are passed over but still count in the total. Big-endian files are
// refused, as the values are written low byte first.
bool NumberTIFFPages(TStream *Stream) {
  std::vector<int64_t> Ifds;
  const TTIFFChain Chain = WalkTIFFChain(Stream, 0, -1, nullptr, &Ifds);
  if (!Chain.HeaderOk || !Chain.LittleEndian)
    return false;
  const auto Total = uint16_t(std::min<size_t>(Ifds.size(), 65535));
  TIFFIfdContext Page;
  Page.Stream = Stream;
  for (size_t I = 0; I < Ifds.size(); ++I) {
    // A page that fails ends the run, with the pages before it already renumbered.
    if (!LoadTIFFIfd(Page, Ifds[I]))
      return false;
    const int E = FindTIFFTag(297, Page);
    // Two SHORTs fill the 4-byte value field exactly, so they can be overwritten there. Any other
    // form would keep its data elsewhere or mean something different.
    if (E < 0 || Page.Entries[size_t(E)].Type != ttShort || Page.Entries[size_t(E)].Count != 2)
      continue;
    // Numbers start at 0: the third of five pages gets the bytes 02 00 05 00.
    const auto Number = uint16_t(std::min<size_t>(I, 65535));
    const uint8_t Value[4] = {uint8_t(Number), uint8_t(Number >> 8), uint8_t(Total), uint8_t(Total >> 8)};
    // Skips the 2-byte count, E entries, and the 8 bytes of tag, type and count: entry 3 of an IFD
    // at 1000 has its value at 1000 + 2 + 36 + 8 = 1046.
    Stream->Seek(Ifds[I] + 2 + int64_t(E) * 12 + 8, soBeginning);
    if (Stream->Write(Value, 4) != 4)
      return false;
  }
  return true;
}

// Turns exceptions, such as from a file that cannot be opened for writing, into false.
bool NumberTIFFFilePages(const QString &FileName) {
  try {
    TFileStream S(FileName, fmOpenReadWrite);
    return NumberTIFFPages(&S);
  } catch (const Exception &) {
    return false;
  }
}
