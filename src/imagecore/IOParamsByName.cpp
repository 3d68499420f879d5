// Parameters by name: the key table of GetProperty/SetProperty and the file-type text.
// Text forms: integers in decimal, flags "1"/"0", colours "red,green,blue", reals with "."
// whatever the locale, TGA_DATE as yyyy-mm-dd.

#include <limits>
#include <type_traits>

#include <QHash>

#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxNumbers.h"

namespace {

using P = TIOParamsVals;

// Returned by GetProperty for an unknown name or a colour map entry that does not exist, so that
// neither looks like an empty text value.
const QString InvalidProperty = QStringLiteral("INVALID PROPERTY");

// One row of the key table. Plain function pointers are enough because each template instance
// below is bound to its field at compile time.
struct TKey {
  const char *Name;
  QString (*Get)(P &);
  void (*Set)(P &, const QString &); // nullptr: read only
};

bool ParseInt(const QString &Text, int &Value) {
  bool Ok = false;
  // Parsed in 64 bits so that a number too large for int is seen and refused instead of wrapping:
  // 3000000000 parses here and fails the range test. Value is left untouched on failure.
  const qlonglong V = Text.trimmed().toLongLong(&Ok, 10);
  if (!Ok || V < std::numeric_limits<int>::min() || V > std::numeric_limits<int>::max())
    return false;
  Value = int(V);
  return true;
}

int IntOr(const QString &Text, int Fallback) {
  int V;
  return ParseInt(Text, V) ? V : Fallback;
}

// The member pointer is a template argument, so every field gets a function of the one signature
// TKey holds.
template <auto F> QString GetInt(P &p) {
  return QString::number(p.*F);
}
template <auto F, int Fallback> void SetInt(P &p, const QString &V) {
  using T = std::remove_reference_t<decltype(p.*F)>;
  // There is no range check besides this narrowing: 300 written to a one-byte field is stored as
  // 44.
  p.*F = static_cast<T>(IntOr(V, Fallback)); // one-byte fields keep the low 8 bits
}
// Writes through a setter instead of the field, for values kept in several places: setting
// TIFF_IMAGEINDEX this way also moves IMAGEINDEX and the other formats' indexes, and DPIX reaches
// the attached view.
template <void (P::*S)(int), int Fallback> void SetLinked(P &p, const QString &V) {
  (p.*S)(IntOr(V, Fallback));
}

template <auto F> QString GetFlag(P &p) {
  return p.*F ? QStringLiteral("1") : QStringLiteral("0");
}
// 0 clears, 1 sets, other numbers change nothing; text that is no number counts as 0.
template <auto F> void SetFlag01(P &p, const QString &V) {
  // Words are not understood here: "TRUE" is no number, so it clears the flag, while "2" leaves it
  // as it was. SetFlagWord below treats both the other way round or differently: "TRUE" sets and
  // "2" clears.
  const int N = IntOr(V, 0);
  if (N == 0 || N == 1)
    p.*F = N == 1;
}
// The whole text has to match, in any case and without trimming; everything else, " 1" with its
// blank included, means false.
bool WordFlag(const QString &V) {
  const QString U = V.toUpper();
  return U == QLatin1String("1") || U == QLatin1String("TRUE") || U == QLatin1String("T");
}
template <auto F> void SetFlagWord(P &p, const QString &V) {
  p.*F = WordFlag(V);
}
// The thumbnail flag exists three times, and SetGetThumbnail keeps the copies equal whichever key
// is written.
void SetThumbnailWord(P &p, const QString &V) {
  p.SetGetThumbnail(WordFlag(V));
}

QString ColorText(const TPxPixelBGR24 &C) {
  return QStringLiteral("%1,%2,%3").arg(C.r).arg(C.g).arg(C.b);
}
// Missing or unreadable parts count as 0 and parts after the third are ignored: "255,128" gives
// 255, 128, 0. Each part is cut to its low 8 bits, so 256 becomes 0.
TPxPixelBGR24 ParseColor(const QString &V) {
  const QStringList Parts = V.split(QLatin1Char(','));
  int C[3] = {0, 0, 0};
  for (int I = 0; I < 3 && I < Parts.size(); ++I)
    C[I] = IntOr(Parts[I], 0);
  return PxBGR(uint8_t(C[0]), uint8_t(C[1]), uint8_t(C[2]));
}
template <auto F> QString GetColor(P &p) {
  return ColorText(p.*F);
}
template <auto F> void SetColor(P &p, const QString &V) {
  p.*F = ParseColor(V);
}

template <auto F> QString GetReal(P &p) {
  return FloatToDotText(p.*F);
}
template <auto F> void SetReal(P &p, const QString &V) {
  p.*F = StrToFloatAnySep(V, 0);
}
// The setters used with this round to a whole number and store that in the EXIF field too, so a
// resolution of 72.5 written by name is read back as 72.
template <void (P::*S)(double)> void SetLinkedReal(P &p, const QString &V) {
  (p.*S)(StrToFloatAnySep(V, 0));
}

template <auto F> QString GetText(P &p) {
  return p.*F;
}
template <auto F> void SetText(P &p, const QString &V) {
  p.*F = V;
}

QString GetFileTypeText(P &p) {
  return p.GetFileTypeStr();
}
QString GetDate(P &p) {
  return FormatDateTime(QStringLiteral("yyyy-mm-dd"), p.TGA_DATE);
}
// All or nothing: TGA_DATE changes only when there are exactly three integers that form a valid
// date; otherwise the old date stays. Leading zeros are not needed, so "2024-1-5" is accepted,
// while a leading minus makes a fourth part and is refused.
void SetDate(P &p, const QString &V) {
  const QStringList Parts = V.trimmed().split(QLatin1Char('-'));
  int Y, M, D;
  TDateTime T;
  if (Parts.size() == 3 && ParseInt(Parts[0], Y) && ParseInt(Parts[1], M) && ParseInt(Parts[2], D) &&
      TryEncodeDate(Y, M, D, T))
    p.TGA_DATE = T;
}

// Key text and field come from the same token K, so a row cannot name one field and reach another.
// Fb is the value stored when the text is not an integer.
#define TW_INT(K, Fb)                                                                                        \
  { #K, GetInt < &P::K>, SetInt < &P::K, Fb> }
// For fields that may be read by name but not written; SetProperty finds the row and does nothing.
#define TW_INT_R(K)                                                                                          \
  { #K, GetInt < &P::K>, nullptr }
// S is the setter that keeps the linked copies equal; a field that has such a setter should not
// use TW_INT, or its copies would drift apart.
#define TW_INT_L(K, Fb, S)                                                                                   \
  { #K, GetInt < &P::K>, SetLinked < &P::S, Fb> }
#define TW_FLAG01(K)                                                                                         \
  { #K, GetFlag < &P::K>, SetFlag01 < &P::K> }
#define TW_FLAGW(K)                                                                                          \
  { #K, GetFlag < &P::K>, SetFlagWord < &P::K> }
// Reads its own field, but writes all three thumbnail flags.
#define TW_THUMB(K)                                                                                          \
  { #K, GetFlag < &P::K>, SetThumbnailWord }
#define TW_COLOR(K)                                                                                          \
  { #K, GetColor < &P::K>, SetColor < &P::K> }
#define TW_REAL(K)                                                                                           \
  { #K, GetReal < &P::K>, SetReal < &P::K> }
#define TW_TEXT(K)                                                                                           \
  { #K, GetText < &P::K>, SetText < &P::K> }

// The row order is the order PropertyNames reports. Names must be upper case, because lookups
// upper-case the name asked for and then compare exactly. The fallbacks are not the defaults of
// SetDefaultParams: JPEG_QUALITY set to "abc" becomes 0, while its default is 80. TIFF_IMAGECOUNT
// and GIF_IMAGECOUNT are read only under their own names, yet writing IMAGECOUNT changes both
// through SetImageCount.
const TKey Keys[] = {
    {"FILENAME", GetText<&P::FILENAME>, nullptr},
    {"FILETYPESTR", GetFileTypeText, nullptr},
    TW_INT_R(FILETYPE),
    TW_INT(BITSPERSAMPLE, 8),
    TW_INT(SAMPLESPERPIXEL, 8),
    TW_INT(WIDTH, 1),
    TW_INT(HEIGHT, 1),
    TW_INT_L(DPIX, 1, SetDpiX),
    TW_INT_L(DPIY, 1, SetDpiY),
    TW_INT_R(COLORMAPCOUNT),
    TW_INT(TIFF_COMPRESSION, 0),
    TW_INT_L(TIFF_IMAGEINDEX, 0, SetImageIndex),
    TW_INT_R(TIFF_IMAGECOUNT),
    TW_INT(TIFF_JPEGQUALITY, 0),
    TW_INT(TIFF_PHOTOMETINTEPRET, 0),
    TW_INT(TIFF_PLANARCONF, 0),
    TW_INT(TIFF_XPOS, 0),
    TW_INT(TIFF_YPOS, 0),
    TW_TEXT(TIFF_DOCUMENTNAME),
    TW_TEXT(TIFF_IMAGEDESCRIPTION),
    TW_TEXT(TIFF_PAGENAME),
    TW_INT(TIFF_PAGENUMBER, 0),
    TW_INT(TIFF_PAGECOUNT, 0),
    TW_INT(TIFF_JPEGCOLORSPACE, 0),
    TW_INT(TIFF_FILLORDER, 1),
    TW_INT_L(DCX_IMAGEINDEX, 0, SetImageIndex),
    TW_TEXT(GIF_VERSION),
    TW_INT_L(GIF_IMAGEINDEX, 0, SetImageIndex),
    TW_INT_R(GIF_IMAGECOUNT),
    TW_INT(GIF_XPOS, 0),
    TW_INT(GIF_YPOS, 0),
    TW_INT(GIF_DELAYTIME, 0),
    TW_FLAG01(GIF_TRANSPARENT),
    TW_COLOR(GIF_TRANSPCOLOR),
    TW_FLAG01(GIF_INTERLACED),
    TW_INT(GIF_WINWIDTH, 0),
    TW_INT(GIF_WINHEIGHT, 0),
    TW_INT(GIF_RATIO, 0),
    TW_COLOR(GIF_BACKGROUND),
    TW_INT(JPEG_COLORSPACE, 0),
    TW_INT(JPEG_QUALITY, 0),
    TW_INT(JPEG_DCTMETHOD, 0),
    TW_INT(JPEG_CROMASUBSAMPLING, 1),
    TW_FLAG01(JPEG_OPTIMALHUFFMAN),
    TW_INT(JPEG_SMOOTH, 0),
    TW_FLAG01(JPEG_PROGRESSIVE),
    TW_INT(JPEG_SCALE, 0),
    TW_FLAGW(JPEG_ENABLEADJUSTORIENTATION),
    TW_THUMB(JPEG_GETEXIFTHUMBNAIL),
    TW_INT(PCX_VERSION, 0),
    TW_INT(PCX_COMPRESSION, 0),
    TW_INT(BMP_VERSION, 0),
    TW_INT(BMP_COMPRESSION, 0),
    TW_INT_L(ICO_IMAGEINDEX, 0, SetImageIndex),
    TW_COLOR(ICO_BACKGROUND),
    TW_INT_L(CUR_IMAGEINDEX, 0, SetImageIndex),
    TW_INT(CUR_XHOTSPOT, 0),
    TW_INT(CUR_YHOTSPOT, 0),
    TW_COLOR(CUR_BACKGROUND),
    TW_FLAG01(PNG_INTERLACED),
    TW_COLOR(PNG_BACKGROUND),
    TW_INT(PNG_FILTER, 0),
    TW_INT(PNG_COMPRESSION, 1),
    TW_INT(TGA_XPOS, 0),
    TW_INT(TGA_YPOS, 0),
    TW_FLAG01(TGA_COMPRESSED),
    TW_TEXT(TGA_DESCRIPTOR),
    TW_TEXT(TGA_AUTHOR),
    {"TGA_DATE", GetDate, SetDate},
    TW_TEXT(TGA_IMAGENAME),
    TW_COLOR(TGA_BACKGROUND),
    TW_REAL(TGA_ASPECTRATIO),
    TW_REAL(TGA_GAMMA),
    TW_FLAG01(TGA_GRAYLEVEL),
    TW_INT(J2000_COLORSPACE, 0),
    TW_REAL(J2000_RATE),
    TW_INT(J2000_SCALABLEBY, 0),
    TW_INT(PS_PAPERWIDTH, 595),
    TW_INT(PS_PAPERHEIGHT, 842),
    TW_INT(PS_COMPRESSION, 0),
    TW_TEXT(PS_TITLE),
    TW_INT(PDF_PAPERWIDTH, 595),
    TW_INT(PDF_PAPERHEIGHT, 842),
    TW_INT(PDF_COMPRESSION, 0),
    TW_TEXT(PDF_TITLE),
    TW_TEXT(PDF_AUTHOR),
    TW_TEXT(PDF_SUBJECT),
    TW_TEXT(PDF_KEYWORDS),
    TW_TEXT(PDF_CREATOR),
    TW_TEXT(PDF_PRODUCER),
    TW_FLAGW(EXIF_HASEXIF),
    TW_TEXT(EXIF_IMAGEDESCRIPTION),
    TW_TEXT(EXIF_MAKE),
    TW_TEXT(EXIF_MODEL),
    TW_INT_L(EXIF_ORIENTATION, 0, SetEXIFOrientation),
    {"EXIF_XRESOLUTION", GetReal<&P::EXIF_XRESOLUTION>, SetLinkedReal<&P::SetEXIFXResolution>},
    {"EXIF_YRESOLUTION", GetReal<&P::EXIF_YRESOLUTION>, SetLinkedReal<&P::SetEXIFYResolution>},
    TW_INT(EXIF_RESOLUTIONUNIT, 0),
    TW_TEXT(EXIF_SOFTWARE),
    TW_TEXT(EXIF_DATETIME),
    TW_TEXT(EXIF_COPYRIGHT),
    TW_REAL(EXIF_EXPOSURETIME),
    TW_REAL(EXIF_FNUMBER),
    TW_INT(EXIF_EXPOSUREPROGRAM, 0),
    TW_TEXT(EXIF_EXIFVERSION),
    TW_TEXT(EXIF_DATETIMEORIGINAL),
    TW_TEXT(EXIF_DATETIMEDIGITIZED),
    TW_REAL(EXIF_COMPRESSEDBITSPERPIXEL),
    TW_REAL(EXIF_SHUTTERSPEEDVALUE),
    TW_REAL(EXIF_APERTUREVALUE),
    TW_REAL(EXIF_BRIGHTNESSVALUE),
    TW_REAL(EXIF_EXPOSUREBIASVALUE),
    TW_REAL(EXIF_MAXAPERTUREVALUE),
    TW_REAL(EXIF_SUBJECTDISTANCE),
    TW_INT(EXIF_METERINGMODE, 0),
    TW_INT(EXIF_LIGHTSOURCE, 0),
    TW_INT(EXIF_FLASH, 0),
    TW_REAL(EXIF_FOCALLENGTH),
    TW_TEXT(EXIF_SUBSECTIME),
    TW_TEXT(EXIF_SUBSECTIMEORIGINAL),
    TW_TEXT(EXIF_SUBSECTIMEDIGITIZED),
    TW_TEXT(EXIF_FLASHPIXVERSION),
    TW_INT(EXIF_COLORSPACE, 0),
    TW_INT(EXIF_EXIFIMAGEWIDTH, 0),
    TW_INT(EXIF_EXIFIMAGEHEIGHT, 0),
    TW_TEXT(EXIF_RELATEDSOUNDFILE),
    TW_REAL(EXIF_FOCALPLANEXRESOLUTION),
    TW_REAL(EXIF_FOCALPLANEYRESOLUTION),
    TW_INT(EXIF_FOCALPLANERESOLUTIONUNIT, 0),
    TW_REAL(EXIF_EXPOSUREINDEX),
    TW_INT(EXIF_SENSINGMETHOD, 0),
    TW_INT(EXIF_FILESOURCE, 0),
    TW_INT(EXIF_SCENETYPE, 0),
    TW_TEXT(EXIF_USERCOMMENT),
    TW_TEXT(EXIF_USERCOMMENTCODE),
    TW_FLAGW(RAW_HALFSIZE),
    TW_REAL(RAW_GAMMA),
    TW_REAL(RAW_BRIGHT),
    TW_REAL(RAW_REDSCALE),
    TW_REAL(RAW_BLUESCALE),
    TW_FLAGW(RAW_QUICKINTERPOLATE),
    TW_FLAGW(RAW_USEAUTOWB),
    TW_FLAGW(RAW_USECAMERAWB),
    TW_FLAGW(RAW_FOURCOLORRGB),
    TW_TEXT(RAW_CAMERA),
    TW_THUMB(RAW_GETEXIFTHUMBNAIL),
    TW_FLAGW(RAW_AUTOADJUSTCOLORS),
    TW_INT(MEDIAFILE_FRAMECOUNT, 0),
    TW_INT(MEDIAFILE_FRAMEDELAYTIME, 0),
    TW_INT_L(IMAGEINDEX, 0, SetImageIndex),
    TW_INT_L(IMAGECOUNT, 0, SetImageCount),
    TW_THUMB(GETTHUMBNAIL),
    TW_TEXT(XMP_INFO),
};
#undef TW_INT
#undef TW_INT_R
#undef TW_INT_L
#undef TW_FLAG01
#undef TW_FLAGW
#undef TW_THUMB
#undef TW_COLOR
#undef TW_REAL
#undef TW_TEXT

// A prefix, not a whole key: the entry's index follows it directly, as in COLORMAPITEM12, which is
// why it has no row in the table.
const QString ColorMapItem = QStringLiteral("COLORMAPITEM");

const TKey *FindKey(const QString &Name) {
  // Built once, at the first lookup. It stores addresses of rows in Keys, which is valid because
  // the table lives as long as the program.
  static const QHash<QString, const TKey *> Index = [] {
    QHash<QString, const TKey *> H;
    for (const TKey &K : Keys)
      H.insert(QString::fromLatin1(K.Name), &K);
    return H;
  }();
  return Index.value(Name, nullptr);
}

// Control characters (below 32, and 127) go.
QString Clean(const QString &Text) {
  QString R;
  R.reserve(Text.size());
  for (QChar C : Text)
    if (C.unicode() >= 32 && C.unicode() != 127)
      R.append(C);
  return R;
}

// The entry of a COLORMAPITEM key, or nullptr when it has none.
TPxPixelBGR24 *ColorMapEntry(P &p, const QString &Key) {
  // A missing or unreadable index means entry 0, so "COLORMAPITEM" alone is the first colour. A
  // readable index outside 0..COLORMAPCOUNT-1 finds nothing. The pointer returned is good only
  // until the map is allocated anew or freed.
  int Index = 0;
  if (!ParseInt(Key.mid(ColorMapItem.size()), Index))
    Index = 0;
  if (!p.ColorMap() || Index < 0 || Index >= p.COLORMAPCOUNT)
    return nullptr;
  return p.ColorMap() + Index;
}

} // namespace

QString TIOParamsVals::GetProperty(const QString &Name) {
  // Makes names independent of case and of stray control characters; blanks are kept, so a name
  // with a trailing blank is not found.
  const QString Key = Clean(Name).toUpper();
  if (const TKey *K = FindKey(Key))
    return K->Get(*this);
  if (Key.startsWith(ColorMapItem)) {
    const TPxPixelBGR24 *E = ColorMapEntry(*this, Key);
    return E ? ColorText(*E) : InvalidProperty;
  }
  return InvalidProperty;
}

// Gives the caller no sign of failure: an unknown name, a read-only key and a colour map entry
// that does not exist are all passed over silently.
void TIOParamsVals::SetProperty(const QString &Name, const QString &Value) {
  const QString Key = Clean(Name).toUpper();
  // Applies to text values as well, so line breaks and tabs are lost: "a", a line break and "b"
  // are stored as "ab".
  const QString V = Clean(Value);
  if (const TKey *K = FindKey(Key)) {
    // A read-only key ends here; the colour map branch is tried only for names the table does not
    // have.
    if (K->Set)
      K->Set(*this, V);
  } else if (Key.startsWith(ColorMapItem)) {
    if (TPxPixelBGR24 *E = ColorMapEntry(*this, Key))
      *E = ParseColor(V);
  }
}

const QStringList &TIOParamsVals::PropertyNames() {
  // Lists the table's keys only, so the COLORMAPITEM names have to be built by the caller from
  // COLORMAPCOUNT.
  static const QStringList Names = [] {
    QStringList L;
    for (const TKey &K : Keys)
      L << QString::fromLatin1(K.Name);
    return L;
  }();
  return Names;
}

// Joins the record's name, its first suffix and a detail chosen by the format's own parameters: a
// TIFF with TIFF_COMPRESSION 5 gives "TIFF Bitmap (TIF) LZW". When no record has the type, the
// text holds the detail alone, or is empty for types without one.
QString TIOParamsVals::GetFileTypeStr() const {
  QString S;
  if (const TPxFileFormatEntry *E = FindFormatEntryByType(FILETYPE)) {
    const QString First = E->Suffixes.section(QLatin1Char(';'), 0, 0);
    S = E->FullName + QStringLiteral(" (") + First.toUpper() + QLatin1Char(')');
  }
  switch (FILETYPE) {
  case ioTIFF: {
    static const char *const T[] = {" Uncompressed",   " Huffman",     " Group 3 Fax",
                                    " Group 3 Fax 2D", " Group 4 Fax", " LZW",
                                    " Jpeg v.5",       " Jpeg",        " PackBits RLE"};
    // The array is indexed by the parameter's value, so its order is fixed; a value past the end
    // adds no detail. The tables below work the same way.
    if (TIFF_COMPRESSION <= 8)
      S += QLatin1String(T[TIFF_COMPRESSION]);
    break;
  }
  case ioGIF:
    if (GIF_INTERLACED)
      S += QLatin1String(" Interlaced");
    break;
  case ioJPEG: {
    // Value 0 has an empty entry and so adds nothing, which keeps the other values at their own
    // index.
    static const char *const T[] = {"", " Gray level", " YCbCr", " CMYK", " YCbCrK"};
    if (JPEG_COLORSPACE <= 4)
      S += QLatin1String(T[JPEG_COLORSPACE]);
    break;
  }
  // Only the uncompressed case is named, unlike Targa, which states either case.
  case ioPCX:
    if (PCX_COMPRESSION == 0)
      S += QLatin1String(" Uncompressed");
    break;
  case ioBMP: {
    static const char *const T[] = {" ver.1", " ver.3", " OS/2 v.1", " OS/2 v.2"};
    if (BMP_VERSION <= 3)
      S += QLatin1String(T[BMP_VERSION]);
    break;
  }
  case ioPNG:
    if (PNG_INTERLACED)
      S += QLatin1String(" Interlaced");
    break;
  case ioTGA: S += TGA_COMPRESSED ? QLatin1String(" Compressed") : QLatin1String(" Uncompressed"); break;
  case ioJP2:
  case ioJ2K: {
    static const char *const T[] = {" Gray level", " RGB", " YCbCr"};
    if (J2000_COLORSPACE <= 2)
      S += QLatin1String(T[J2000_COLORSPACE]);
    break;
  }
  case ioRAW: S += QStringLiteral(" (") + RAW_CAMERA + QLatin1Char(')'); break;
  default: break;
  }
  return S;
}
