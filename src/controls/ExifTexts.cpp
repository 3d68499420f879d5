/*
 * Turns an image's stored camera values into display texts, for a grid of rows and for a labelled
 * summary. Both outputs fill their common rows through one helper, which calls a small formatter
 * for each value; a formatter answers with an empty string when there is nothing sensible to show.
 * Values read from the file itself are optional and refine the result: they tell a tag that is
 * absent from one that holds zero, and they supply the 35 mm focal length and the GPS position.
 * The formatters keep no state, so they can be called singly and in any order.
 */
#include "ExifTexts.h"

#include <cmath>

#include "formats/exif/ImgData.h"
#include "formats/tiff/tiffilt.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxTagsHandler.h"
#include "platform/base/OstrelUtils.h"

namespace exiftexts {

namespace {

// Beyond this a two-decimal text is no reading value.
constexpr double MaxShown = 1e12;

// NaN and infinities are refused here, so callers can format or convert the number without testing
// it again.
bool Showable(double V) {
  return std::isfinite(V) && std::fabs(V) < MaxShown;
}

// Value 16 of the Canon maker note's tag 1, -1 when the stored data does not hold 33 values.
int CanonMakerValue16(TPxTagsHandler &Tags) {
  const TIFFIfdContext &C = Tags.Context();
  const int I = FindTIFFTag(1, C);
  if (I < 0 || !C.Stream)
    return -1;
  const TTIFFTagEntry &E = C.Entries[size_t(I)];
  // The type decides the width of a stored value, so entries other than short and long are refused
  // before the size is worked out.
  if (E.Count <= 32 || (E.Type != ttShort && E.Type != ttLong))
    return -1;
  const int64_t Size = E.Type == ttShort ? 2 : 4;
  // All 33 values must lie inside the stream: 66 bytes for shorts or 132 for longs, counted from
  // the entry's offset. The sum is made in 64 bits so that a damaged offset cannot wrap round and
  // pass.
  if (C.Base + int64_t(E.Value) + 33 * Size > C.Stream->Size())
    return -1;
  return int(Tags.GetIntegerIndexed(1, 16));
}

// Rows 0 to 13 but the 35 mm row, shared by the grid and the summary.
void FillValueRows(TIOParamsVals &P, const TExifFileValues *File, std::array<QString, RowCount> &R,
                   bool Summary) {
  const double T = P.EXIF_EXPOSURETIME;
  R[erMake] = CleanNulChars(P.EXIF_MAKE);
  R[erModel] = CleanNulChars(P.EXIF_MODEL);
  R[erSoftware] = CleanNulChars(P.EXIF_SOFTWARE);
  R[erDateTime] = DateText(CleanNulChars(P.EXIF_DATETIMEORIGINAL));
  R[erExposureTime] = ExposureTimeText(T);
  R[erExposureProgram] = ExposureProgramText(P.EXIF_EXPOSUREPROGRAM);
  R[erExposureBias] = ExposureBiasRow(P, File);
  R[erFNumber] = FNumberText(P.EXIF_FNUMBER);
  R[erMaxAperture] = MaxApertureRow(P, File);
  // The grid uses the cleaned make, so R[erMake] has to be filled before this line; the summary
  // passes the make as stored.
  R[erIso] = IsoText(P, Summary ? P.EXIF_MAKE : R[erMake]);
  R[erFlash] = FlashRow(P, File, Summary);
  R[erFocalLength] = FocalLengthText(P.EXIF_FOCALLENGTH);
  R[erMeteringMode] = MeteringModeText(P.EXIF_METERINGMODE);
}

} // namespace

QString Trimmed(double Value) {
  if (!Showable(Value))
    return QString();
  QString S = QString::number(Value, 'f', 2);
  // The loop stops at the decimal point, so zeros of the whole part survive: 100.00 becomes "100."
  // and then "100".
  if (S.contains(u'.')) {
    while (S.endsWith(u'0'))
      S.chop(1);
    if (S.endsWith(u'.'))
      S.chop(1);
  }
  // A small negative value rounds to "-0.00" and is trimmed to "-0"; it is shown without the sign.
  return S == QLatin1String("-0") ? QStringLiteral("0") : S;
}

QString DateText(const QString &Text) {
  // 19 is the length of a full EXIF date with time: "2021:03:04 10:11:12" becomes "2021-03-04
  // 10:11:12". Other texts are returned as they are.
  if (Text.size() >= 19 && Text[4] == u':')
    return Text.left(4) + u'-' + Text.mid(5, 2) + u'-' + Text.mid(8);
  return Text;
}

QString ExposureTimeText(double T) {
  // The negated comparison also catches NaN, which would pass a plain T <= 0 test.
  if (!(T > 0) || !Showable(T))
    return QString();
  if (T > 1)
    return Trimmed(T) + QStringLiteral(" sec");
  // Times up to one second are shown as a fraction with a whole divisor: 0.008 gives 1 / 0.008 =
  // 125 and "1/125 sec".
  const double Inverse = std::round(1 / T);
  // A tiny time has a huge or infinite inverse; 1e-13 gives 1e13. Converting such a value to an
  // integer could be undefined, so it is stopped first.
  if (!Showable(Inverse))
    return QString();
  return QStringLiteral("1/") + QString::number(int64_t(Inverse)) + QStringLiteral(" sec");
}

QString ExposureProgramText(int Program) {
  static const char *const Names[] = {"Manual",   "Normal",             "Aperture priority", "Shutter priority",
                                      "Creative", "Action(high speed)", "Portrait",          "Landscape"};
  // Programs count from 1 and the table from 0, so 2 is "Normal". Zero and numbers past the table
  // give an empty text.
  return Program >= 1 && Program <= 8 ? QString::fromLatin1(Names[Program - 1]) : QString();
}

QString ExposureBiasText(double T, double Bias) {
  const QString B = Trimmed(Bias);
  // A bias of 0 is a real setting and cannot mark a missing value, so a positive exposure time
  // stands as the sign that camera data is there. With it, 0 reads "0 EV".
  return T > 0 && !B.isEmpty() ? B + QStringLiteral(" EV") : QString();
}

QString FNumberText(double F) {
  const QString S = F > 0 ? Trimmed(F) : QString();
  return S.isEmpty() ? S : QStringLiteral("F ") + S;
}

QString MaxApertureText(double T, double Apex) {
  if (!(T > 0) || !(Apex >= 0))
    return QString();
  // The APEX value is turned into an f-number as a power of the square root of 2: 4 gives about
  // 3.9998, shown as "F 4", and 0 gives "F 1".
  const QString S = Trimmed(std::pow(1.4142, Apex));
  return S.isEmpty() ? S : QStringLiteral("F ") + S;
}

QString CanonIsoText(int V) {
  switch (V) {
  case 15:
    return QStringLiteral("Auto");
  case 16:
    return QStringLiteral("ISO 50");
  case 17:
    return QStringLiteral("ISO 100");
  case 18:
    return QStringLiteral("ISO 200");
  case 19:
    return QStringLiteral("ISO 400");
  default:
    return QString();
  }
}

QString IsoText(TIOParamsVals &P, const QString &Make) {
  const int Rating = P.GetEXIFISOSpeedRating(0);
  if (Rating > 0)
    return QStringLiteral("ISO ") + QString::number(Rating);
  // Tag 1 of a maker note is read in Canon's sense only, so other makes stop here. The comparison
  // ignores case.
  if (!Make.toUpper().contains(QLatin1String("CANON")))
    return QString();
  // The maker note is read from the stream and may be damaged; an exception there costs only this
  // row, not the whole set.
  try {
    const int V = CanonMakerValue16(P.EXIF_TAGS);
    return V < 0 ? QString() : CanonIsoText(V);
  } catch (...) {
    return QString();
  }
}

namespace {

// A flash value's bits in words: fired or not, then the mode, no flash function and red-eye
// reduction in brackets (the return-light bits are not told).
QString DerivedFlashText(int Flash) {
  QStringList Notes;
  // Bits 3 and 4 hold the mode, 0 meaning that nothing is known about it. As an example, 93 has
  // bit 0, mode 3 and bit 0x40 set and reads "Flash fired [auto, red eye reduction]".
  switch ((Flash >> 3) & 3) {
  case 1: Notes << QStringLiteral("compulsory flash mode"); break;
  case 2: Notes << QStringLiteral("off"); break;
  case 3: Notes << QStringLiteral("auto"); break;
  default: break;
  }
  if (Flash & 0x20)
    Notes << QStringLiteral("no flash function");
  if (Flash & 0x40)
    Notes << QStringLiteral("red eye reduction");
  const QString S = Flash & 1 ? QStringLiteral("Flash fired") : QStringLiteral("Flash did not fire");
  return Notes.isEmpty() ? S : S + QStringLiteral(" [") + Notes.join(QStringLiteral(", ")) + u']';
}

} // namespace

QString FlashText(double T, int Flash, bool Summary) {
  // Zero means either a flash that did not fire or no value at all. It is put into words only for
  // the summary or when an exposure time shows that camera data exists.
  if (Flash == 0)
    return Summary || T > 0 ? QStringLiteral("Flash did not fire") : QString();
  // These fixed texts take precedence over the derived ones and may differ from them: 73 also
  // carries the compulsory mode bits, but its text names only the red-eye reduction.
  switch (Flash) {
  case 1:
    return QStringLiteral("Flash fired");
  case 9:
  case 15:
    return QStringLiteral("Flash fired [compulsory flash mode]");
  case 16:
    return QStringLiteral("Flash did not fire [off]");
  case 24:
    return QStringLiteral("Flash did not fire [auto]");
  case 25:
  case 31:
    return QStringLiteral("Flash fired [auto]");
  case 73:
    return QStringLiteral("Flash fired [red eye reduction]");
  case 89:
    return QStringLiteral("Flash fired [auto, red eye reduction]");
  // EXIF stores the flash as a 16-bit value, so anything negative or above 0xFFFF is no flash
  // value and stays empty.
  default: return Flash > 0 && Flash <= 0xFFFF ? DerivedFlashText(Flash) : QString();
  }
}

namespace {

// Whether the file's EXIF holds the tag: -1 when the file was not read (the values alone tell).
int FoundIn(const TExifFileValues *File, bool TExifFileValues::*Has) {
  // Three answers: 1 when the tag is there, 0 when the file's EXIF lacks it, and -1 when there is
  // no file EXIF to ask.
  return File && File->HasExif ? int(File->*Has) : -1;
}

} // namespace

QString ExposureBiasRow(const TIOParamsVals &P, const TExifFileValues *File) {
  const int Found = FoundIn(File, &TExifFileValues::HasExposureBias);
  // A tag known to be present passes 1 as the exposure time, which only satisfies the formatter's
  // test for a positive time; the number itself is not shown.
  return Found == 0 ? QString()
                    : ExposureBiasText(Found > 0 ? 1 : P.EXIF_EXPOSURETIME, P.EXIF_EXPOSUREBIASVALUE);
}

QString MaxApertureRow(const TIOParamsVals &P, const TExifFileValues *File) {
  const int Found = FoundIn(File, &TExifFileValues::HasMaxAperture);
  return Found == 0 ? QString()
                    : MaxApertureText(Found > 0 ? 1 : P.EXIF_EXPOSURETIME, P.EXIF_MAXAPERTUREVALUE);
}

QString FlashRow(const TIOParamsVals &P, const TExifFileValues *File, bool Summary) {
  const int Found = FoundIn(File, &TExifFileValues::HasFlash);
  // A tag found in the file is treated like the summary case, so a stored 0 reads "Flash did not
  // fire" even without an exposure time.
  return Found == 0 ? QString() : FlashText(P.EXIF_EXPOSURETIME, P.EXIF_FLASH, Summary || Found > 0);
}

QString FocalLengthText(double Mm) {
  const QString S = Mm > 0 ? Trimmed(Mm) : QString();
  return S.isEmpty() ? S : S + QStringLiteral(" mm");
}

QString Focal35Text(double FocalLength, const QString &TagText) {
  // Without a real focal length the 35 mm equivalent is not shown either.
  if (!(FocalLength > 0))
    return QString();
  const QString T = TagText.trimmed();
  if (T.isEmpty())
    return QString();
  bool Ok = false;
  // The whole text has to be a number: "50" becomes "50 mm", while text with other words in it
  // gives an empty row.
  const double V = T.toDouble(&Ok);
  const QString S = Ok ? Trimmed(V) : QString();
  return S.isEmpty() ? S : S + QStringLiteral(" mm");
}

QString MeteringModeText(int Mode) {
  static const char *const Names[] = {"Average", "Center weighted average", "Spot",
                                      " Multi-spot", "Multi-segment", "Partial"};
  return Mode >= 1 && Mode <= 6 ? QString::fromLatin1(Names[Mode - 1]) : QString();
}

double GpsTextToDegrees(const QString &Text, const QString &Hemisphere) {
  const qsizetype Blank = Text.indexOf(u' '), Minute = Text.indexOf(u'\''), Second = Text.indexOf(u'"');
  // The three separators have to appear in this order, with at least one character of degrees
  // before the blank; the slices below rely on it for lengths that are not negative.
  if (Blank <= 0 || Minute <= Blank || Second <= Minute)
    return 0;
  auto Number = [](QStringView S) {
    bool Ok = false;
    const double V = S.trimmed().toDouble(&Ok);
    // A part that is no finite number counts as 0 and leaves the other parts in effect.
    return Ok && std::isfinite(V) ? V : 0.0;
  };
  const QStringView V(Text);
  // For example "48 51' 30"" is 48 + 51 / 60 + 30 / 3600, about 48.8583, and the same with S or W
  // is negative.
  const double Degrees = Number(V.left(Blank)) + Number(V.mid(Blank + 1, Minute - Blank - 1)) / 60 +
                         Number(V.mid(Minute + 1, Second - Minute - 1)) / 3600;
  const QString H = Hemisphere.trimmed().toUpper();
  return H == u"S" || H == u"W" ? -Degrees : Degrees;
}

QString GpsText(const TExifFileValues &F, double &Latitude, double &Longitude) {
  // Cleared first, so that each early return leaves both degrees at 0 together with the empty
  // text.
  Latitude = Longitude = 0;
  const QString LatRef = F.LatitudeRef.trimmed().toUpper(), LonRef = F.LongitudeRef.trimmed().toUpper();
  if (F.Latitude.size() <= 5 || F.Longitude.size() <= 5 || LatRef.size() != 1 || LonRef.size() != 1)
    return QString();
  // The texts end in seconds with 11 decimals and a double quote: parse what is shown.
  const auto Valid = [](const QString &Text) {
    const qsizetype Blank = Text.indexOf(u' '), Minute = Text.indexOf(u'\''), Second = Text.indexOf(u'"');
    return Blank > 0 && Minute > Blank && Second > Minute;
  };
  // The form is checked here because GpsTextToDegrees answers 0 for a bad one, which could not be
  // told from a true position on the equator or the zero meridian.
  if (!Valid(F.Latitude) || !Valid(F.Longitude))
    return QString();
  const double Lat = GpsTextToDegrees(F.Latitude, LatRef);
  const double Lon = GpsTextToDegrees(F.Longitude, LonRef);
  if (!std::isfinite(Lat) || !std::isfinite(Lon) || std::fabs(Lat) > 90 || std::fabs(Lon) > 180)
    return QString();
  // The results are handed out only after both coordinates have passed, so a caller does not see
  // one without the other.
  Latitude = Lat;
  Longitude = Lon;
  // Cutting 10 characters removes the quote and 9 of the 11 decimals: seconds of 29.50000000000
  // keep 29.50, and the quote is put back. The digits are cut, not rounded.
  return (F.Latitude.left(F.Latitude.size() - 10) + QStringLiteral("\" ") + LatRef + QStringLiteral("    ") +
          F.Longitude.left(F.Longitude.size() - 10) + QStringLiteral("\" ") + LonRef)
      .trimmed();
}

bool ExifFileValuesOf(const TimgData &Data, TExifFileValues &V) {
  // Reset before anything is read, so values from an earlier file cannot remain when this one
  // holds no EXIF.
  V = TExifFileValues();
  if (!Data.HasExif())
    return false;
  const TImageInfo *I = Data.ExifObj();
  V.HasExif = true;
  V.Focal35 = I->GetTagText(QStringLiteral("FocalLengthin35mmFilm"));
  V.Latitude = I->GetTagText(QStringLiteral("GPSLatitude"));
  V.LatitudeRef = I->GetTagText(QStringLiteral("GPSLatitudeRef"));
  V.Longitude = I->GetTagText(QStringLiteral("GPSLongitude"));
  V.LongitudeRef = I->GetTagText(QStringLiteral("GPSLongitudeRef"));
  // Only presence is recorded for these three tags; their values come from the image's parameters.
  V.HasExposureBias = I->FindTagIndex(QStringLiteral("ExposureBiasValue")) >= 0;
  V.HasMaxAperture = I->FindTagIndex(QStringLiteral("MaxApertureValue")) >= 0;
  V.HasFlash = I->FindTagIndex(QStringLiteral("Flash")) >= 0;
  return true;
}

bool ReadExifFileValues(const QString &FileName, TExifFileValues &V) {
  V = TExifFileValues();
  try {
    TimgData Data;
    // The result of ExifFileValuesOf is not needed here, since it marks its success in V.HasExif,
    // which is returned below. A file that cannot be read leaves V at its defaults.
    if (Data.ReadFromFile(FileName))
      ExifFileValuesOf(Data, V);
  } catch (...) {
  }
  return V.HasExif;
}

TExifRows ExifGridRows(TIOParamsVals &P, const TExifFileValues *File) {
  TExifRows R;
  if (!P.EXIF_HASEXIF)
    return R;
  FillValueRows(P, File, R.Rows, false);
  // These two rows have the file as their only source and stay empty without it, as do both
  // degrees.
  if (File && File->HasExif) {
    R.Rows[erFocal35] = Focal35Text(P.EXIF_FOCALLENGTH, File->Focal35);
    R.Rows[erGps] = GpsText(*File, R.GpsLatitude, R.GpsLongitude);
  }
  return R;
}

QString ExifSummaryText(TIOParamsVals &P, const QStringList &Labels, bool OmitIdentity,
                        const TExifFileValues *File) {
  if (!P.EXIF_HASEXIF)
    return QString();
  std::array<QString, RowCount> R;
  FillValueRows(P, File, R, true);
  if (File && File->HasExif)
    R[erFocal35] = Focal35Text(P.EXIF_FOCALLENGTH, File->Focal35);
  // A label list that is too short gives empty labels instead of an access past its end.
  const auto Label = [&](int I) { return I < Labels.size() ? Labels[I] : QString(); };
  QString S;
  if (!OmitIdentity)
    for (int I = erMake; I <= erSoftware; ++I)
      S += Label(I) + QStringLiteral(": ") + R[size_t(I)] + u'\r';
  // The date line has no separator of its own: identity lines end with one and later lines begin
  // with one. The text thus neither starts nor ends with a carriage return, with or without the
  // identity lines.
  S += Label(erDateTime) + QStringLiteral(": ") + R[erDateTime];
  // Rows without a value still get their labelled line, so the number of lines depends on
  // OmitIdentity alone. The loop ends before the GPS row, which the summary does not fill.
  for (int I = erExposureTime; I <= erMeteringMode; ++I)
    S += u'\r' + Label(I) + QStringLiteral(": ") + R[size_t(I)];
  return S;
}

} // namespace exiftexts
