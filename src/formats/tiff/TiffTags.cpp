// The TIFF reader's tag rules: the page's decoding state and the parameters it fills.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/tiff/tiffilt_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxICC.h"
#include "imagecore/PxImagingAnnot.h"
#include "platform/base/Stream.h"

namespace {

// Maker notes of more entries are not taken as an IFD.
constexpr int MaxMakerNoteEntries = 256;
// JPEG tables larger than this are not tables.
constexpr int64_t MaxJPEGTables = 1 << 20;

// Saturates where a plain cast would wrap: a LONG value of 4294967295 becomes 2147483647, not -1.
int Clamp32(int64_t V) {
  return int(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}

// The value field's bytes, or a value's out-of-line bytes, in little-endian order.
void ToLittleEndian(uint8_t *P, int64_t Size, int Type, bool LittleEndian) {
  if (LittleEndian)
    return;
  // The swap works per element, not per value, so two SHORTs are turned as two separate pairs of
  // bytes.
  int Step = TIFFTypeSize(Type);
  // A rational is two 32-bit numbers. Reversing all 8 bytes at once would also exchange numerator
  // and denominator.
  if (Type == ttRational || Type == ttSRational)
    Step = 4;
  // Single bytes have no order. The test also keeps a step of 0 out of the loop below, which would
  // then never end.
  if (Step < 2)
    return;
  // Bytes left over after the last whole element stay as they are.
  for (int64_t I = 0; I + Step <= Size; I += Step)
    std::reverse(P + I, P + I + Step);
}

void PutLE16(TStream &S, uint16_t V) {
  const uint8_t B[2] = {uint8_t(V), uint8_t(V >> 8)};
  S.WriteBuffer(B, 2);
}

// The maker note as a self-contained little-endian IFD in the tag holder.
void ReadMakerNote(TIFFIfdContext &Exif, TIOParamsVals &Params) {
  TPxTagsHandler &Tags = Params.EXIF_TAGS;
  // Cleared before the tag is looked up, so each early return below leaves an empty holder and not
  // an earlier note.
  Tags.Clear();
  const TTIFFTagEntry *E = TIFFEntry(Exif, 37500);
  if (!E)
    return;
  const QByteArray Note = TIFFTagData(Exif, *E);
  if (Note.size() < 2)
    return;
  const auto *P = reinterpret_cast<const uint8_t *>(Note.constData());
  const int Count = TIFFU16(P, Exif.LittleEndian);
  // The entries must fit behind the 2-byte count: 3 entries need 2 + 36 = 38 bytes. A link to a
  // next IFD is not asked for.
  if (Count > MaxMakerNoteEntries || int64_t(Count) * 12 > Note.size() - 2)
    return;
  // One kept entry, re-encoded as it will stand in the holder. Its offset can only be filled in
  // later, when the number of kept entries is known.
  struct TItem {
    uint8_t Entry[12];
    QByteArray Data;
  };
  std::vector<TItem> Items;
  for (int I = 0; I < Count; ++I) {
    const TTIFFTagEntry T = DecodeTIFFEntry(P + 2 + I * 12, Exif.LittleEndian);
    // 12 (DOUBLE) is the highest type of TIFF 6.0. A higher one is taken as the end of the usable
    // entries; those before it are kept.
    if (T.Type > 12)
      break;
    TItem Item;
    Item.Entry[0] = uint8_t(T.Tag);
    Item.Entry[1] = uint8_t(T.Tag >> 8);
    Item.Entry[2] = uint8_t(T.Type);
    Item.Entry[3] = uint8_t(T.Type >> 8);
    for (int B = 0; B < 4; ++B)
      Item.Entry[4 + B] = uint8_t(T.Count >> (8 * B));
    // The offset is resolved in the EXIF IFD's context, not from the start of the note.
    if (T.DataSize() > 4) {
      Item.Data = TIFFTagData(Exif, T);
      // A dropped entry is why the count written below is the number of items and not Count.
      if (Item.Data.isEmpty())
        continue; // data outside the stream
      ToLittleEndian(reinterpret_cast<uint8_t *>(Item.Data.data()), Item.Data.size(), T.Type,
                     Exif.LittleEndian);
    } else {
      // Raw holds the field in file order, and only the bytes in use are swapped: a big-endian
      // SHORT 5, bytes 00 05 00 00, becomes 05 00 00 00.
      std::memcpy(Item.Entry + 8, T.Raw, 4);
      ToLittleEndian(Item.Entry + 8, T.DataSize(), T.Type, Exif.LittleEndian);
    }
    Items.push_back(Item);
  }
  TMemoryStream &S = Tags.Stream();
  PutLE16(S, uint16_t(Items.size()));
  // Data begins straight after the last entry, with no next-IFD link between: 3 items put it at 2
  // + 36 = 38. Offsets count from the start of the holder's stream, and MakerNoteBlock relies on
  // that when it moves them.
  int64_t DataPos = 2 + int64_t(Items.size()) * 12;
  for (TItem &I : Items) {
    // An item without separate data keeps the value already in its last four bytes.
    if (!I.Data.isEmpty()) {
      const uint32_t Off = uint32_t(DataPos);
      for (int B = 0; B < 4; ++B)
        I.Entry[8 + B] = uint8_t(Off >> (8 * B));
      DataPos += I.Data.size();
    }
    S.WriteBuffer(I.Entry, 12);
  }
  // The data must follow in the same order and without padding, because DataPos above added up
  // just the sizes.
  for (const TItem &I : Items)
    if (!I.Data.isEmpty())
      S.WriteBuffer(I.Data.constData(), I.Data.size());
  Tags.ReadTags();
}

// ExifVersion, FlashpixVersion: the value field's bytes in file order.
QString InlineText(const TIFFIfdContext &C, int Tag) {
  const TTIFFTagEntry *E = TIFFEntry(C, Tag);
  if (!E)
    return QString();
  // The field holds four bytes whatever the count says, so a larger count must not read past it.
  const int N = int(std::min<int64_t>(E->Count, 4));
  return TIFFBytesToText(QByteArray(reinterpret_cast<const char *>(E->Raw), N));
}

// Follows the page's EXIF pointer and copies that IFD's tags into the parameters. If the pointer
// is absent or the IFD does not load, it returns before touching any EXIF field, the maker note
// included.
void ReadExifIfd(TIFFIfdContext &Page, TIOParamsVals &P) {
  int64_t Offset;
  if (!TIFFTagInt(Page, 34665, Offset))
    return;
  // The EXIF IFD shares the page's stream, byte order and base, so offsets inside it resolve just
  // as the page's own do.
  TIFFIfdContext X;
  X.LittleEndian = Page.LittleEndian;
  X.Stream = Page.Stream;
  X.Base = Page.Base;
  if (!LoadTIFFIfd(X, Page.Base + Offset))
    return;
  // Set only once the IFD has loaded. AddDescriptionTags tests this flag to choose between the
  // full EXIF set and a few basic tags.
  P.EXIF_HASEXIF = true;
  // An absent tag yields 0, so a field does not keep its value from an earlier read.
  auto Int = [&](int Tag) { return Clamp32(TIFFTagIntDef(X, Tag, 0)); };
  auto Rat = [&](int Tag) { return TIFFTagRational(X, Tag, 0); };
  P.EXIF_EXPOSURETIME = Rat(33434);
  P.EXIF_FNUMBER = Rat(33437);
  P.EXIF_EXPOSUREPROGRAM = Int(34850);
  P.SetEXIFISOSpeedRating(0, Clamp32(ReadTIFFIntegerTag(X, 34855, 0)));
  P.SetEXIFISOSpeedRating(1, Clamp32(ReadTIFFIntegerTag(X, 34855, 1)));
  P.EXIF_EXIFVERSION = InlineText(X, 36864);
  P.EXIF_DATETIMEORIGINAL = TIFFTagAscii(X, 36867);
  P.EXIF_DATETIMEDIGITIZED = TIFFTagAscii(X, 36868);
  P.EXIF_COMPRESSEDBITSPERPIXEL = Rat(37122);
  P.EXIF_SHUTTERSPEEDVALUE = Rat(37377);
  P.EXIF_APERTUREVALUE = Rat(37378);
  P.EXIF_BRIGHTNESSVALUE = Rat(37379);
  P.EXIF_EXPOSUREBIASVALUE = Rat(37380);
  P.EXIF_MAXAPERTUREVALUE = Rat(37381);
  P.EXIF_SUBJECTDISTANCE = Rat(37382);
  P.EXIF_METERINGMODE = Int(37383);
  P.EXIF_LIGHTSOURCE = Int(37384);
  P.EXIF_FLASH = Int(37385);
  P.EXIF_FOCALLENGTH = Rat(37386);
  P.EXIF_SUBSECTIME = TIFFTagAscii(X, 37520);
  P.EXIF_SUBSECTIMEORIGINAL = TIFFTagAscii(X, 37521);
  P.EXIF_SUBSECTIMEDIGITIZED = TIFFTagAscii(X, 37522);
  P.EXIF_FLASHPIXVERSION = InlineText(X, 40960);
  P.EXIF_COLORSPACE = Int(40961);
  P.EXIF_EXIFIMAGEWIDTH = Int(40962);
  P.EXIF_EXIFIMAGEHEIGHT = Int(40963);
  P.EXIF_RELATEDSOUNDFILE = TIFFTagAscii(X, 40964);
  P.EXIF_FOCALPLANEXRESOLUTION = Rat(41486);
  P.EXIF_FOCALPLANEYRESOLUTION = Rat(41487);
  P.EXIF_FOCALPLANERESOLUTIONUNIT = Int(41488);
  P.EXIF_EXPOSUREINDEX = Rat(41493);
  P.EXIF_SENSINGMETHOD = Int(41495);
  P.EXIF_FILESOURCE = Int(41728);
  P.EXIF_SCENETYPE = Int(41729);
  // User comment: an 8-byte character code, then the text.
  P.EXIF_USERCOMMENTCODE.clear();
  P.EXIF_USERCOMMENT.clear();
  // A comment of 1 MiB or more is not read, and both strings then stay empty.
  if (const TTIFFTagEntry *E = TIFFEntry(X, 37510); E && E->DataSize() < 1048576) {
    QByteArray D = TIFFTagData(X, *E);
    // Padding is cut before the split, so a code without text loses its own trailing zeros too:
    // "ASCII" and three zeros comes out as "ASCII". With text behind it the code keeps all 8
    // bytes.
    while (!D.isEmpty() && D.back() == '\0')
      D.chop(1);
    P.EXIF_USERCOMMENTCODE = QString::fromLatin1(D.left(8));
    P.EXIF_USERCOMMENT = TIFFBytesToText(D.mid(8));
  }
  // The note's tag belongs to the EXIF IFD, hence X and not the page.
  ReadMakerNote(X, P);
}

// Returns exactly 2^BitsPerSample colours, or an empty map when the depth is outside 1 to 16 or
// the tag holds too few values. Callers take empty as "no map".
std::vector<TPxPixelBGR24> ReadColorMap(TIFFIfdContext &Page, int BitsPerSample) {
  std::vector<TPxPixelBGR24> Map;
  if (BitsPerSample < 1 || BitsPerSample > 16)
    return Map;
  // The tag holds all reds, then all greens, then all blues: at 8 bits that is 768 values, with
  // green from 256 and blue from 512.
  const std::vector<int64_t> V = TIFFTagInts(Page, 320);
  const int64_t N = int64_t(1) << BitsPerSample;
  if (int64_t(V.size()) < 3 * N)
    return Map;
  // TIFF colours are 16-bit, but some maps hold 8-bit values. If no value reaches 256 they are
  // used unshifted; otherwise the high byte is taken, so 65535 gives 255.
  const int64_t Largest = *std::max_element(V.begin(), V.begin() + 3 * N);
  const int Shift = Largest < 256 ? 0 : 8;
  Map.resize(size_t(N));
  for (int64_t I = 0; I < N; ++I) {
    Map[I].r = uint8_t(V[I] >> Shift);
    Map[I].g = uint8_t(V[N + I] >> Shift);
    Map[I].b = uint8_t(V[2 * N + I] >> Shift);
  }
  return Map;
}

} // namespace

// Gathers the tags that decoding depends on, with a default for those absent. The one cause of
// false is samples of unequal depth; the fields after the depth are then not filled.
bool ReadTIFFVars(TIFFIfdContext &Page, TTIFFVars &V) {
  V.ImageWidth = TIFFTagIntDef(Page, 256, 0);
  V.ImageLength = TIFFTagIntDef(Page, 257, 0);
  const std::vector<int64_t> Bits = TIFFTagInts(Page, 258);
  V.BitsPerSample = Bits.empty() ? int(TIFFTagIntDef(Page, 258, 1)) : int(Bits[0]);
  // 8, 8, 8 passes, while 5, 6, 5 rejects the page: one depth has to serve for all samples.
  for (int64_t B : Bits)
    if (B != Bits[0])
      return false;
  V.Compression = int(TIFFTagIntDef(Page, 259, 1));
  V.Photometric = int(TIFFTagIntDef(Page, 262, 2));
  V.FillOrder = int(TIFFTagIntDef(Page, 266, 1));
  V.DocumentName = TIFFTagAscii(Page, 269);
  V.ImageDescription = TIFFTagAscii(Page, 270);
  V.PageName = TIFFTagAscii(Page, 285);
  V.Software = TIFFTagAscii(Page, 305);
  V.Artist = TIFFTagAscii(Page, 315);
  V.StripOffsets = TIFFTagInts(Page, 273);
  V.StripByteCounts = TIFFTagInts(Page, 279);
  V.Orientation = int(TIFFTagIntDef(Page, 274, 1));
  V.SamplesPerPixel = int(TIFFTagIntDef(Page, 277, 1));
  // Without the tag, the whole image is one strip.
  V.RowsPerStrip = TIFFTagIntDef(Page, 278, V.ImageLength);
  // 4294967295 is 2^32 - 1, TIFF's way of saying that the strip has no row limit. Zero and
  // negative values are treated alike, so later divisions by this field have a positive divisor
  // whenever the image has rows.
  if (V.RowsPerStrip == 4294967295LL || V.RowsPerStrip <= 0)
    V.RowsPerStrip = V.ImageLength;
  V.XResolution = TIFFTagRational(Page, 282, 0);
  V.YResolution = TIFFTagRational(Page, 283, 0);
  V.PlanarConfig = int(TIFFTagIntDef(Page, 284, 1));
  V.XPosition = TIFFTagRational(Page, 286, 0);
  V.YPosition = TIFFTagRational(Page, 287, 0);
  V.T4Options = TIFFTagIntDef(Page, 292, 0);
  V.ResolutionUnit = int(TIFFTagIntDef(Page, 296, 2));
  V.PageNumber[0] = int(ReadTIFFIntegerTag(Page, 297, 0));
  V.PageNumber[1] = int(ReadTIFFIntegerTag(Page, 297, 1));
  V.Predictor = int(TIFFTagIntDef(Page, 317, 1));
  // Needs BitsPerSample from above, which fixes the map's length.
  V.ColorMap = ReadColorMap(Page, V.BitsPerSample);
  V.TileWidth = TIFFTagIntDef(Page, 322, -1);
  V.TileLength = TIFFTagIntDef(Page, 323, -1);
  V.TileOffsets = TIFFTagInts(Page, 324);
  V.TileByteCounts = TIFFTagInts(Page, 325);
  V.ExtraSamples = int(TIFFTagIntDef(Page, 338, 0));
  V.SampleFormat = int(TIFFTagIntDef(Page, 339, 1));
  V.JPEGProc = TIFFTagIntDef(Page, 512, 0);
  V.JPEGInterchangeFormat = TIFFTagIntDef(Page, 513, 0);
  V.JPEGInterchangeFormatLength = TIFFTagIntDef(Page, 514, 0);
  V.JPEGRestartInterval = TIFFTagIntDef(Page, 515, 0);
  V.JPEGQTables = TIFFTagInts(Page, 519);
  V.JPEGDCTables = TIFFTagInts(Page, 520);
  V.JPEGACTables = TIFFTagInts(Page, 521);
  // Any other count leaves the subsampling at the values V came with.
  if (TIFFTagCount(Page, 530) == 2) {
    V.YCbCrSubsampling[0] = int(ReadTIFFIntegerTag(Page, 530, 0));
    V.YCbCrSubsampling[1] = int(ReadTIFFIntegerTag(Page, 530, 1));
  }
  if (const TTIFFTagEntry *E = TIFFEntry(Page, 347); E && E->DataSize() <= MaxJPEGTables)
    V.JPEGTables = TIFFTagData(Page, *E);
  // RGB cannot be meant with a single 1-bit sample. Since 2 is also the default above, this covers
  // bilevel pages that lack the tag: they are read as white-is-zero.
  if (V.SamplesPerPixel == 1 && V.BitsPerSample == 1 && V.Compression >= 1 && V.Compression <= 4 &&
      V.Photometric == 2)
    V.Photometric = 0;
  return true;
}

// Turns the state from ReadTIFFVars into parameters and reads the purely descriptive tags from the
// page itself, so ReadTIFFVars must have succeeded first.
void FillTIFFParams(TIFFIfdContext &Page, TTIFFVars &V, TIOParamsVals &P) {
  P.WIDTH = Clamp32(V.ImageWidth);
  P.HEIGHT = Clamp32(V.ImageLength);
  P.BITSPERSAMPLE = V.BitsPerSample;
  P.SAMPLESPERPIXEL = V.SamplesPerPixel;
  P.SetTIFFOrientation(V.Orientation);
  P.SetEXIFOrientation(V.Orientation);
  // Maps TIFF codes to the parameters' own numbering, which ChooseLayout maps back: 32773 becomes
  // 8 and is written as 32773 again. Group 3 splits on bit 0 of its options into 3
  // (two-dimensional) and 2 (one-dimensional).
  switch (V.Compression) {
  case 1: P.TIFF_COMPRESSION = 0; break;
  case 2: P.TIFF_COMPRESSION = 1; break;
  case 3: P.TIFF_COMPRESSION = (V.T4Options & 1) ? 3 : 2; break;
  case 4: P.TIFF_COMPRESSION = 4; break;
  case 5: P.TIFF_COMPRESSION = 5; break;
  case 6: P.TIFF_COMPRESSION = 6; break;
  case 7: P.TIFF_COMPRESSION = 7; break;
  case 32773: P.TIFF_COMPRESSION = 8; break;
  default: P.TIFF_COMPRESSION = 9; break;
  }
  // Values 0 to 6 carry over, and 8 (CIELab) closes the gap as 7. Any other value leaves the
  // parameter unchanged.
  if (V.Photometric >= 0 && V.Photometric <= 6)
    P.TIFF_PHOTOMETINTEPRET = uint8_t(V.Photometric);
  else if (V.Photometric == 8)
    P.TIFF_PHOTOMETINTEPRET = 7;
  P.TIFF_PLANARCONF = V.PlanarConfig;
  P.TIFF_DOCUMENTNAME = V.DocumentName;
  P.TIFF_IMAGEDESCRIPTION = V.ImageDescription;
  P.TIFF_PAGENAME = V.PageName;
  P.TIFF_PAGENUMBER = V.PageNumber[0];
  P.TIFF_PAGECOUNT = V.PageNumber[1];
  P.TIFF_FILLORDER = V.FillOrder;

  P.EXIF_MAKE = TIFFTagAscii(Page, 271);
  P.EXIF_MODEL = TIFFTagAscii(Page, 272);
  P.EXIF_DATETIME = TIFFTagAscii(Page, 306);
  P.EXIF_SOFTWARE = V.Software;
  P.EXIF_ARTIST = V.Artist;
  P.SetEXIFXResolution(V.XResolution);
  P.SetEXIFYResolution(V.YResolution);
  P.EXIF_RESOLUTIONUNIT = V.ResolutionUnit;
  P.EXIF_COPYRIGHT = TIFFTagAscii(Page, 33432);
  for (int I = 0; I < 2; ++I)
    P.SetEXIFWhitePoint(I, TIFFTagRational(Page, 318, I));
  for (int I = 0; I < 6; ++I)
    P.SetEXIFPrimaryChromaticities(I, TIFFTagRational(Page, 319, I));
  for (int I = 0; I < 3; ++I)
    P.SetEXIFYCbCrCoefficients(I, TIFFTagRational(Page, 529, I));
  for (int I = 0; I < 6; ++I)
    P.SetEXIFReferenceBlackWhite(I, TIFFTagRational(Page, 532, I));
  P.EXIF_YCBCRPOSITIONING = Clamp32(TIFFTagIntDef(Page, 531, 0));
  P.EXIF_XPTITLE = TIFFTagUCS2(Page, 40091);
  P.EXIF_XPCOMMENT = TIFFTagUCS2(Page, 40092);
  P.EXIF_XPAUTHOR = TIFFTagUCS2(Page, 40093);
  P.EXIF_XPKEYWORDS = TIFFTagUCS2(Page, 40094);
  P.EXIF_XPSUBJECT = TIFFTagUCS2(Page, 40095);
  ReadExifIfd(Page, P);

  // IPTC: read (not a user change); absent, the list is emptied.
  if (const TTIFFTagEntry *E = TIFFEntry(Page, 33723)) {
    const QByteArray D = TIFFTagData(Page, *E);
    P.IPTC_DATASETS.LoadFromBuffer(D.constData(), D.size());
  } else {
    P.IPTC_DATASETS.LoadFromBuffer(nullptr, 0);
  }
  P.XMP_INFO.clear();
  // Text of another tag type is ignored, and the packet then stays empty.
  if (const TTIFFTagEntry *E = TIFFEntry(Page, 700); E && (E->Type == ttByte || E->Type == ttUndefined))
    P.XMP_INFO = TIFFBytesToText(TIFFTagData(Page, *E));
  if (const TTIFFTagEntry *E = TIFFEntry(Page, 34675)) {
    const QByteArray D = TIFFTagData(Page, *E);
    if (!D.isEmpty())
      P.GetInputICCProfile()->LoadFromBuffer(D.constData(), D.size());
  }
  if (const TTIFFTagEntry *E = TIFFEntry(Page, 32932)) {
    const QByteArray D = TIFFTagData(Page, *E);
    if (!D.isEmpty())
      P.GetImagingAnnot()->LoadFromTagData(D.constData(), D.size());
  }
  if (!V.ColorMap.empty()) {
    TPxPixelBGR24 *Map = P.AllocColorMap(int(V.ColorMap.size()));
    std::copy(V.ColorMap.begin(), V.ColorMap.end(), Map);
  }

  P.DPIX = TIFFUnitValueToInt(V.XResolution, V.ResolutionUnit);
  P.DPIY = TIFFUnitValueToInt(V.YResolution, V.ResolutionUnit);
  // Absent resolutions read as 0, and those below one dot per inch truncate to it; both get the
  // default.
  if (P.DPIX == 0)
    P.DPIX = DefaultDPIX;
  if (P.DPIY == 0)
    P.DPIY = DefaultDPIY;
  P.TIFF_XPOS = TIFFUnitValueToInt(V.XPosition, V.ResolutionUnit);
  P.TIFF_YPOS = TIFFUnitValueToInt(V.YPosition, V.ResolutionUnit);
}

// Unit 3 is the centimetre: 118 dots per cm give 299.72, truncated to 299. The clamp comes before
// the integer cast because casting a double outside the integer's range is undefined; 1e10 is
// still wide enough for Clamp32 to saturate.
int TIFFUnitValueToInt(double Value, int Unit) {
  const double F = Unit == 3 ? 2.54 : 1;
  return Clamp32(int64_t(std::trunc(std::clamp(Value * F, -1e10, 1e10))));
}
