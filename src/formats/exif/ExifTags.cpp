// The EXIF tag tables and the formatters of their display texts.

#include "formats/exif/ExifTags_p.h"

#include <cmath>
#include <cstring>

#include <QLocale>
#include <QStringDecoder>

namespace {

// Reads the Index-th numerator and denominator pair of Raw. ExifInteger is called with type 4 and
// counts in 4-byte units, so pair 1 is made of units 2 and 3, at bytes 8 and 12.
double Rational(const QByteArray &Raw, int Index, bool BigEndian) {
  const int64_t N = ExifInteger(Raw, 4, 2 * Index, BigEndian);
  const int64_t D = ExifInteger(Raw, 4, 2 * Index + 1, BigEndian);
  // A pair beyond the end of Raw arrives here as 0 and 0, so it gives 0 just like a stored zero
  // denominator.
  return D == 0 ? 0 : double(int32_t(N)) / double(int32_t(D));
}

// Uses the C locale, so the decimal sign is a point whatever the user's settings are. The value is
// rounded to the given number of decimals: 2.84 with one decimal becomes "2.8".
QString Fixed(double V, int Decimals) {
  return QLocale::c().toString(V, 'f', Decimals);
}

// Decodes the flash value as bit fields and joins their texts. 25 is binary 0011001: bit 0 gives
// "On", bits 1 and 2 are 0 and add nothing, bits 3 and 4 hold 3, so the result is "On, auto mode".
// 89 has bit 6 set as well and adds ", red-eye reduction".
QString FormatFlash(const QString &Text, const QByteArray &, bool) {
  // Text that is not a number converts to 0 and therefore shows as "Off".
  const int V = Text.toInt();
  QString S = V & 1 ? QStringLiteral("On") : QStringLiteral("Off");
  // Bits 1 and 2 form one number from 0 to 3, so they are compared together and not tested as
  // separate flags.
  switch ((V >> 1) & 3) {
  case 1: S += QStringLiteral(", UNKNOWN"); break;
  case 2: S += QStringLiteral(", no strobe return"); break;
  case 3: S += QStringLiteral(", strobe return"); break;
  default: break;
  }
  // Bits 3 and 4 are again a two-bit number; 0 means no mode is recorded and adds no text.
  switch ((V >> 3) & 3) {
  case 1: S += QStringLiteral(", forced"); break;
  case 2: S += QStringLiteral(", surpressed"); break;
  case 3: S += QStringLiteral(", auto mode"); break;
  default: break;
  }
  if (V & 32)
    S += QStringLiteral(", no flash function");
  if (V & 64)
    S += QStringLiteral(", red-eye reduction");
  return S;
}

// The tag holds an APEX value, the negative base-2 logarithm of the time in seconds. "6/1" gives
// 1/64 = 0.015625 and the text "0.0156 sec (1/64)"; "-1/1" gives "2.0000 sec" with no fraction.
QString FormatShutterSpeed(const QString &Text, const QByteArray &, bool) {
  // Text that RationalTextToFloat cannot read counts as 0, which makes the time 1 second.
  const double T = 1 / std::pow(2.0, RationalTextToFloat(Text));
  QString S = ApplyPattern(QStringLiteral("%4.4f sec"), QString(), T);
  // The fraction is added from half a second downwards, where it reads better than decimals. The
  // test against 0 guards the division: for a very large value the power becomes infinite and T
  // becomes 0.
  if (T <= 0.5 && T > 0)
    S += QStringLiteral(" (1/%1)").arg(std::llround(1 / T));
  return S;
}

// Works from the raw bytes and ignores the text, as each byte is a component code. The bytes 1, 2,
// 3, 0 give "YCbCr".
QString FormatComponents(const QString &, const QByteArray &Raw, bool) {
  static const char *const Names[] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
  QString S;
  // The tag has four components; a shorter value is read as far as it goes.
  for (int I = 0; I < 4 && I < Raw.size(); ++I) {
    const int V = uint8_t(Raw[I]);
    // The range test also keeps the index inside Names. Code 0 stands for an unused component and
    // adds nothing, as do codes above 6.
    if (V >= 1 && V <= 6)
      S += QLatin1String(Names[V]);
  }
  return S;
}

// EXIF puts an 8-byte character code identifier before the comment, such as "ASCII" with three
// zero bytes, and this drops it. A text of 8 characters or fewer becomes empty.
QString FormatUserComment(const QString &Text, const QByteArray &, bool) {
  return Text.mid(8);
}

// Expects the value as a list of decimal byte values separated by a comma and a space. "72, 0,
// 105, 0" gives "Hi": items 0 and 2 are the character codes 72 and 105.
QString FormatWideText(const QString &Text, const QByteArray &, bool) {
  const QStringList Items = Text.split(QStringLiteral(", "));
  QString S;
  // The step of 2 follows the two bytes that each character takes in these tags.
  for (int I = 0; I < Items.size(); I += 2) {
    const int V = Items[I].toInt();
    // Zero entries, such as the terminator, are left out, and so are items that are not numbers,
    // since they convert to 0.
    if (V != 0)
      S += QChar(V);
  }
  return S;
}

// Takes hours, minutes and seconds from three rationals, 24 bytes in all. Each is rounded to a
// whole number and not padded, so 9/1, 5/1, 30/1 gives "9:5:30". A missing rational shows as 0.
QString FormatGpsTime(const QString &, const QByteArray &Raw, bool BigEndian) {
  return QStringLiteral("%1:%2:%3")
      .arg(Fixed(Rational(Raw, 0, BigEndian), 0), Fixed(Rational(Raw, 1, BigEndian), 0),
           Fixed(Rational(Raw, 2, BigEndian), 0));
}

// Takes degrees, minutes and seconds from three rationals. The hemisphere is not part of the text,
// as it is held by the separate reference tags.
QString FormatGpsCoordinate(const QString &, const QByteArray &Raw, bool BigEndian) {
  const double D = Rational(Raw, 0, BigEndian);
  double M = Rational(Raw, 1, BigEndian);
  double S = Rational(Raw, 2, BigEndian);
  // Some values carry the seconds as a fraction of the minutes. With 52/1, 3075/100, 0/1 the
  // minutes are 30.75, which becomes 30 minutes and 0.75 * 60 = 45 seconds.
  if (S == 0) {
    // The seconds must be taken before the next line cuts the fraction off the minutes.
    S = (M - std::trunc(M)) * 60;
    M = std::trunc(M);
  }
  // Minutes are padded to two digits and seconds get 11 decimals, so the example above ends as 52
  // 30' 45.00000000000" and 5 minutes would show as 05.
  return Fixed(D, 0) + QLatin1Char(' ') + Fixed(M, 0).rightJustified(2, QLatin1Char('0')) +
         QStringLiteral("' ") + Fixed(S, 11) + QLatin1Char('"');
}

// clang-format off
const TExifTagDef MainTags[] = {
    {0x0001, "InteroperabilityIndex", nullptr, nullptr, nullptr},
    {0x0002, "InteroperabilityVersion", nullptr, nullptr, nullptr},
    {0x000B, "ACDComment", nullptr, nullptr, nullptr},
    {0x00FE, "NewSubfileType", nullptr, nullptr, nullptr},
    {0x00FF, "SubfileType", nullptr, nullptr, nullptr},
    {0x0100, "ImageWidth", nullptr, nullptr, nullptr},
    {0x0101, "ImageLength", nullptr, nullptr, nullptr},
    {0x0102, "BitsPerSample", nullptr, nullptr, nullptr},
    {0x0103, "Compression", "6:Jpeg,3:Uncompressed,1:TIFF", nullptr, nullptr},
    {0x0106, "PhotometricInterpretation", "1:Monochrome, 2:RGB, 6:YCbCr", nullptr, nullptr},
    {0x010A, "FillOrder", nullptr, nullptr, nullptr},
    {0x010D, "DocumentName", nullptr, nullptr, nullptr},
    {0x010E, "ImageDescription", nullptr, nullptr, nullptr},
    {0x010F, "Make", nullptr, nullptr, nullptr},
    {0x0110, "Model", nullptr, nullptr, nullptr},
    {0x0111, "StripOffsets", nullptr, nullptr, nullptr},
    {0x0112, "Orientation", "1:Normal,3:Rotated 180°,6:CounterClockwise 90°,8:Clockwise 90°", nullptr, nullptr},
    {0x0115, "SamplesPerPixel", nullptr, nullptr, nullptr},
    {0x0116, "RowsPerStrip", nullptr, nullptr, nullptr},
    {0x0117, "StripByteCounts", nullptr, nullptr, nullptr},
    {0x0118, "MinSampleValue", nullptr, nullptr, nullptr},
    {0x0119, "MaxSampleValue", nullptr, nullptr, nullptr},
    {0x011A, "XResolution", nullptr, "%5.2f", nullptr},
    {0x011B, "YResolution", nullptr, "%5.2f", nullptr},
    {0x011C, "PlanarConfiguration", nullptr, nullptr, nullptr},
    {0x011D, "PageName", nullptr, nullptr, nullptr},
    {0x011E, "XPosition", nullptr, nullptr, nullptr},
    {0x011F, "YPosition", nullptr, nullptr, nullptr},
    {0x0120, "FreeOffsets", nullptr, nullptr, nullptr},
    {0x0121, "FreeByteCounts", nullptr, nullptr, nullptr},
    {0x0122, "GrayReponseUnit", nullptr, nullptr, nullptr},
    {0x0123, "GrayReponseCurve", nullptr, nullptr, nullptr},
    {0x0124, "T4Options", nullptr, nullptr, nullptr},
    {0x0125, "T6Options", nullptr, nullptr, nullptr},
    {0x0128, "ResolutionUnit", "1:None Specified,2:Inch,3:Centimeter", nullptr, nullptr},
    {0x0129, "PageNumber", nullptr, nullptr, nullptr},
    {0x012D, "TransferFunction", nullptr, nullptr, nullptr},
    {0x0131, "Software", nullptr, nullptr, nullptr},
    {0x0132, "DateTime", nullptr, nullptr, nullptr},
    {0x013B, "Artist", nullptr, nullptr, nullptr},
    {0x013C, "HostComputer", nullptr, nullptr, nullptr},
    {0x013D, "Predictor", nullptr, nullptr, nullptr},
    {0x013E, "WhitePoint", nullptr, nullptr, nullptr},
    {0x013F, "PrimaryChromaticities", nullptr, nullptr, nullptr},
    {0x0140, "ColorMap", nullptr, nullptr, nullptr},
    {0x0141, "HalfToneHints", nullptr, nullptr, nullptr},
    {0x0142, "TileWidth", nullptr, nullptr, nullptr},
    {0x0143, "TileLength", nullptr, nullptr, nullptr},
    {0x0144, "TileOffsets", nullptr, nullptr, nullptr},
    {0x0145, "TileByteCounts", nullptr, nullptr, nullptr},
    {0x014A, "SubIFDs", nullptr, nullptr, nullptr},
    {0x014C, "InkSet", nullptr, nullptr, nullptr},
    {0x014D, "InkNames", nullptr, nullptr, nullptr},
    {0x014E, "NumberOfInks", nullptr, nullptr, nullptr},
    {0x0150, "DotRange", nullptr, nullptr, nullptr},
    {0x0151, "TargetPrinter", nullptr, nullptr, nullptr},
    {0x0152, "ExtraSample", nullptr, nullptr, nullptr},
    {0x0153, "SampleFormat", nullptr, nullptr, nullptr},
    {0x0154, "SMinSampleValue", nullptr, nullptr, nullptr},
    {0x0155, "SMaxSampleValue", nullptr, nullptr, nullptr},
    {0x0156, "TransferRange", nullptr, nullptr, nullptr},
    {0x0157, "ClipPath", nullptr, nullptr, nullptr},
    {0x0158, "XClipPathUnits", nullptr, nullptr, nullptr},
    {0x0159, "YClipPathUnits", nullptr, nullptr, nullptr},
    {0x015A, "Indexed", nullptr, nullptr, nullptr},
    {0x015B, "JPEGTables", nullptr, nullptr, nullptr},
    {0x015F, "OPIProxy", nullptr, nullptr, nullptr},
    {0x0200, "JPEGProc", nullptr, nullptr, nullptr},
    {0x0201, "JPEGInterchangeFormat", nullptr, nullptr, nullptr},
    {0x0202, "JPEGInterchangeFormatLength", nullptr, nullptr, nullptr},
    {0x0203, "JPEGRestartInterval", nullptr, nullptr, nullptr},
    {0x0205, "JPEGLosslessPredictors", nullptr, nullptr, nullptr},
    {0x0206, "JPEGPointTransforms", nullptr, nullptr, nullptr},
    {0x0207, "JPEGQTables", nullptr, nullptr, nullptr},
    {0x0208, "JPEGDCTables", nullptr, nullptr, nullptr},
    {0x0209, "JPEGACTables", nullptr, nullptr, nullptr},
    {0x0211, "YCbCrCoefficients", nullptr, nullptr, nullptr},
    {0x0212, "YCbCrSubSampling", nullptr, nullptr, nullptr},
    {0x0213, "YCbCrPositioning", "1:Centered,2:Co-sited", nullptr, nullptr},
    {0x0214, "ReferenceBlackWhite", nullptr, nullptr, nullptr},
    {0x02BC, "ExtensibleMetadataPlatform", nullptr, nullptr, nullptr},
    {0x0301, "Gamma", nullptr, nullptr, nullptr},
    {0x0302, "ICCProfileDescriptor", nullptr, nullptr, nullptr},
    {0x0303, "SRGBRenderingIntent", nullptr, nullptr, nullptr},
    {0x0304, "ImageTitle", nullptr, nullptr, nullptr},
    {0x1000, "RelatedImageFileFormat", nullptr, nullptr, nullptr},
    {0x1001, "RelatedImageWidth", nullptr, nullptr, nullptr},
    {0x1002, "RelatedImageHeight", nullptr, nullptr, nullptr},
    {0x5001, "ResolutionXUnit", nullptr, nullptr, nullptr},
    {0x5002, "ResolutionYUnit", nullptr, nullptr, nullptr},
    {0x5003, "ResolutionXLengthUnit", nullptr, nullptr, nullptr},
    {0x5004, "ResolutionYLengthUnit", nullptr, nullptr, nullptr},
    {0x5005, "PrintFlags", nullptr, nullptr, nullptr},
    {0x5006, "PrintFlagsVersion", nullptr, nullptr, nullptr},
    {0x5007, "PrintFlagsCrop", nullptr, nullptr, nullptr},
    {0x5008, "PrintFlagsBleedWidth", nullptr, nullptr, nullptr},
    {0x5009, "PrintFlagsBleedWidthScale", nullptr, nullptr, nullptr},
    {0x500A, "HalftoneLPI", nullptr, nullptr, nullptr},
    {0x500B, "HalftoneLPIUnit", nullptr, nullptr, nullptr},
    {0x500C, "HalftoneDegree", nullptr, nullptr, nullptr},
    {0x500D, "HalftoneShape", nullptr, nullptr, nullptr},
    {0x500E, "HalftoneMisc", nullptr, nullptr, nullptr},
    {0x500F, "HalftoneScreen", nullptr, nullptr, nullptr},
    {0x5010, "JPEGQuality", nullptr, nullptr, nullptr},
    {0x5011, "GridSize", nullptr, nullptr, nullptr},
    {0x5012, "ThumbnailFormat", nullptr, nullptr, nullptr},
    {0x5013, "ThumbnailWidth", nullptr, nullptr, nullptr},
    {0x5014, "ThumbnailHeight", nullptr, nullptr, nullptr},
    {0x5015, "ThumbnailColorDepth", nullptr, nullptr, nullptr},
    {0x5016, "ThumbnailPlanes", nullptr, nullptr, nullptr},
    {0x5017, "ThumbnailRawBytes", nullptr, nullptr, nullptr},
    {0x5018, "ThumbnailSize", nullptr, nullptr, nullptr},
    {0x5019, "ThumbnailCompressedSize", nullptr, nullptr, nullptr},
    {0x501A, "ColorTransferFunction", nullptr, nullptr, nullptr},
    {0x501B, "ThumbnailData", nullptr, nullptr, nullptr},
    {0x5020, "ThumbnailImageWidth", nullptr, nullptr, nullptr},
    {0x5021, "ThumbnailImageHeight", nullptr, nullptr, nullptr},
    {0x5022, "ThumbnailBitsPerSample", nullptr, nullptr, nullptr},
    {0x5023, "ThumbnailCompression", nullptr, nullptr, nullptr},
    {0x5024, "ThumbnailPhotometricInterp", nullptr, nullptr, nullptr},
    {0x5025, "ThumbnailImageDescription", nullptr, nullptr, nullptr},
    {0x5026, "ThumbnailEquipMake", nullptr, nullptr, nullptr},
    {0x5027, "ThumbnailEquipModel", nullptr, nullptr, nullptr},
    {0x5028, "ThumbnailStripOffsets", nullptr, nullptr, nullptr},
    {0x5029, "ThumbnailOrientation", nullptr, nullptr, nullptr},
    {0x502A, "ThumbnailSamplesPerPixel", nullptr, nullptr, nullptr},
    {0x502B, "ThumbnailRowsPerStrip", nullptr, nullptr, nullptr},
    {0x502C, "ThumbnailStripBytesCount", nullptr, nullptr, nullptr},
    {0x502D, "ThumbnailResolutionX", nullptr, nullptr, nullptr},
    {0x502E, "ThumbnailResolutionY", nullptr, nullptr, nullptr},
    {0x502F, "ThumbnailPlanarConfig", nullptr, nullptr, nullptr},
    {0x5030, "ThumbnailResolutionUnit", nullptr, nullptr, nullptr},
    {0x5031, "ThumbnailTransferFunction", nullptr, nullptr, nullptr},
    {0x5032, "ThumbnailSoftwareUsed", nullptr, nullptr, nullptr},
    {0x5033, "ThumbnailDateTime", nullptr, nullptr, nullptr},
    {0x5034, "ThumbnailArtist", nullptr, nullptr, nullptr},
    {0x5035, "ThumbnailWhitePoint", nullptr, nullptr, nullptr},
    {0x5036, "ThumbnailPrimaryChromaticities", nullptr, nullptr, nullptr},
    {0x5037, "ThumbnailYCbCrCoefficients", nullptr, nullptr, nullptr},
    {0x5038, "ThumbnailYCbCrSubsampling", nullptr, nullptr, nullptr},
    {0x5039, "ThumbnailYCbCrPositioning", nullptr, nullptr, nullptr},
    {0x503A, "ThumbnailRefBlackWhite", nullptr, nullptr, nullptr},
    {0x503B, "ThumbnailCopyRight", nullptr, nullptr, nullptr},
    {0x5090, "LuminanceTable", nullptr, nullptr, nullptr},
    {0x5091, "ChrominanceTable", nullptr, nullptr, nullptr},
    {0x5100, "FrameDelay", nullptr, nullptr, nullptr},
    {0x5101, "LoopCount", nullptr, nullptr, nullptr},
    {0x5110, "PixelUnit", nullptr, nullptr, nullptr},
    {0x5111, "PixelPerUnitX", nullptr, nullptr, nullptr},
    {0x5112, "PixelPerUnitY", nullptr, nullptr, nullptr},
    {0x5113, "PaletteHistogram", nullptr, nullptr, nullptr},
    {0x800D, "ImageID", nullptr, nullptr, nullptr},
    {0x80E3, "Matteing", nullptr, nullptr, nullptr},
    {0x80E4, "DataType", nullptr, nullptr, nullptr},
    {0x80E5, "ImageDepth", nullptr, nullptr, nullptr},
    {0x80E6, "TileDepth", nullptr, nullptr, nullptr},
    {0x828D, "CFARepeatPatternDim", nullptr, nullptr, nullptr},
    {0x828E, "CFAPattern", nullptr, nullptr, nullptr},
    {0x828F, "BatteryLevel", nullptr, nullptr, nullptr},
    {0x8298, "Copyright", nullptr, nullptr, nullptr},
    {0x829A, "ExposureTime", nullptr, "%s sec", nullptr},
    {0x829D, "FNumber", nullptr, "F%0.1f", nullptr},
    {0x83BB, "IPTC/NAA", nullptr, nullptr, nullptr},
    {0x84E3, "IT8RasterPadding", nullptr, nullptr, nullptr},
    {0x84E5, "IT8ColorTable", nullptr, nullptr, nullptr},
    {0x8649, "ImageResourceInformation", nullptr, nullptr, nullptr},
    {0x8769, "ExifOffset", nullptr, nullptr, nullptr},
    {0x8773, "InterColorProfile", nullptr, nullptr, nullptr},
    {0x8822, "ExposureProgram", "0:Unidentified,1:Manual,2:Normal,3:Aperture priority,4:Shutter priority,5:Creative(slow),6:Action(high-speed),7:Portrait mode,8:Landscape mode", nullptr, nullptr},
    {0x8824, "SpectralSensitivity", nullptr, nullptr, nullptr},
    {0x8825, "GPSInfo", nullptr, nullptr, nullptr},
    {0x8827, "ISOSpeedRatings", nullptr, nullptr, nullptr},
    {0x8828, "OECF", nullptr, nullptr, nullptr},
    {0x8829, "Interlace", nullptr, nullptr, nullptr},
    {0x882A, "TimeZoneOffset", nullptr, nullptr, nullptr},
    {0x882B, "SelfTimerMode", nullptr, nullptr, nullptr},
    {0x9000, "ExifVersion", nullptr, nullptr, nullptr},
    {0x9003, "DateTimeOriginal", nullptr, nullptr, nullptr},
    {0x9004, "DateTimeDigitized", nullptr, nullptr, nullptr},
    {0x9101, "ComponentsConfiguration", nullptr, nullptr, FormatComponents},
    {0x9102, "CompressedBitsPerPixel", nullptr, nullptr, nullptr},
    {0x9201, "ShutterSpeedValue", nullptr, nullptr, FormatShutterSpeed},
    {0x9202, "ApertureValue", nullptr, "F%0.1f", nullptr},
    {0x9203, "BrightnessValue", nullptr, nullptr, nullptr},
    {0x9204, "ExposureBiasValue", nullptr, nullptr, nullptr},
    {0x9205, "MaxApertureValue", nullptr, "F%0.1f", nullptr},
    {0x9206, "SubjectDistance", nullptr, nullptr, nullptr},
    {0x9207, "MeteringMode", "0:Unknown,1:Average,2:Center,3:Spot,4:MultiSpot,5:MultiSegment,6:Partial", nullptr, nullptr},
    {0x9208, "LightSource", "0:Unidentified,1:Daylight,2:Fluorescent,3:Tungsten,10:Flash,17:Std A,18:Std B,19:Std C", nullptr, nullptr},
    {0x9209, "Flash", nullptr, nullptr, FormatFlash},
    {0x920A, "FocalLength", nullptr, "%5.2f mm", nullptr},
    {0x920B, "FlashEnergy", nullptr, nullptr, nullptr},
    {0x920C, "SpatialFrequencyResponse", nullptr, nullptr, nullptr},
    {0x920D, "Noise", nullptr, nullptr, nullptr},
    {0x920E, "FocalPlaneXResolution", nullptr, nullptr, nullptr},
    {0x920F, "FocalPlaneYResolution", nullptr, nullptr, nullptr},
    {0x9210, "FocalPlaneResolutionUnit", "1:None Specified,2:Inch,3:Centimeter", nullptr, nullptr},
    {0x9211, "ImageNumber", nullptr, nullptr, nullptr},
    {0x9212, "SecurityClassification", nullptr, nullptr, nullptr},
    {0x9213, "ImageHistory", nullptr, nullptr, nullptr},
    {0x9214, "SubjectLocation", nullptr, nullptr, nullptr},
    {0x9215, "ExposureIndex", nullptr, nullptr, nullptr},
    {0x9216, "TIFF/EPStandardID", nullptr, nullptr, nullptr},
    {0x9217, "SensingMethod", nullptr, nullptr, nullptr},
    {0x923F, "StoNits", nullptr, nullptr, nullptr},
    {0x927C, "MakerNote", nullptr, nullptr, nullptr},
    {0x9286, "UserComment", nullptr, nullptr, FormatUserComment},
    {0x9290, "SubSecTime", nullptr, nullptr, nullptr},
    {0x9291, "SubSecTimeOriginal", nullptr, nullptr, nullptr},
    {0x9292, "SubSecTimeDigitized", nullptr, nullptr, nullptr},
    {0x953C, "ImageSourceData", nullptr, nullptr, nullptr},
    {0x9C9B, "Title", nullptr, nullptr, FormatWideText},
    {0x9C9C, "Comments", nullptr, nullptr, FormatWideText},
    {0x9C9D, "Author", nullptr, nullptr, FormatWideText},
    {0x9C9E, "Keywords", nullptr, nullptr, FormatWideText},
    {0x9C9F, "Subject", nullptr, nullptr, FormatWideText},
    {0xA000, "FlashPixVersion", nullptr, nullptr, nullptr},
    {0xA001, "ColorSpace", "0:sBW,1:sRGB", nullptr, nullptr},
    {0xA002, "ExifImageWidth", nullptr, nullptr, nullptr},
    {0xA003, "ExifImageLength", nullptr, nullptr, nullptr},
    {0xA004, "RelatedSoundFile", nullptr, nullptr, nullptr},
    {0xA005, "InteroperabilityOffset", nullptr, nullptr, nullptr},
    {0xA20B, "FlashEnergy", nullptr, nullptr, nullptr},
    {0xA20C, "SpatialFrequencyResponse", nullptr, nullptr, nullptr},
    {0xA20E, "FocalPlaneXResolution", nullptr, nullptr, nullptr},
    {0xA20F, "FocalPlaneYResolution", nullptr, nullptr, nullptr},
    {0xA210, "FocalPlaneResolutionUnit", "1:None Specified,2:Inch,3:Centimeter", nullptr, nullptr},
    {0xA211, "ImageNumber", nullptr, nullptr, nullptr},
    {0xA212, "SecurityClassification", nullptr, nullptr, nullptr},
    {0xA213, "ImageHistory", nullptr, nullptr, nullptr},
    {0xA214, "SubjectLocation", nullptr, nullptr, nullptr},
    {0xA215, "ExposureIndex", nullptr, nullptr, nullptr},
    {0xA216, "TIFF/EPStandardID", nullptr, nullptr, nullptr},
    {0xA217, "SensingMethod", "0:Unknown,1:MonochromeArea,2:OneChipColorArea,3:TwoChipColorArea,4:ThreeChipColorArea,5:ColorSequentialArea,6:MonochromeLinear,7:TriLinear,8:ColorSequentialLinear", nullptr, nullptr},
    {0xA300, "FileSource", "1:Unknown,3:Digital Still Camera", nullptr, nullptr},
    {0xA301, "SceneType", "0:Unknown,1:Directly Photographed", nullptr, nullptr},
    {0xA302, "CFAPattern", nullptr, nullptr, nullptr},
    {0xA401, "CustomRendered", "0:Normal process,1:Custom process", nullptr, nullptr},
    {0xA402, "ExposureMode", "0:Auto,1:Manual,2:Auto bracket", nullptr, nullptr},
    {0xA403, "WhiteBalance", "0:Auto,1:Manual", nullptr, nullptr},
    {0xA404, "DigitalZoomRatio", nullptr, nullptr, nullptr},
    {0xA405, "FocalLengthin35mmFilm", nullptr, "%5.2f", nullptr},
    {0xA406, "SceneCaptureType", "0:Standard,1:Landscape,2:Portrait,3:Night scene", nullptr, nullptr},
    {0xA407, "GainControl", "0:None,1:Low gain up,2:High gain up,3:Low gain down,4:High gain down", nullptr, nullptr},
    {0xA408, "Contrast", "0:Normal,1:Soft,2:Hard", nullptr, nullptr},
    {0xA409, "Saturation", "0:Normal,1:Low,2:High", nullptr, nullptr},
    {0xA40A, "Sharpness", "0:Normal,1:Soft,2:Hard", nullptr, nullptr},
    {0xA40B, "DeviceSettingDescription", nullptr, nullptr, nullptr},
    {0xA40C, "SubjectDistanceRange", "0:Unknown,1:Macro,2:Close view,3:Distant view", nullptr, nullptr},
    {0xA420, "ImageUniqueID", nullptr, nullptr, nullptr},
    {0x0000, "Unknown", nullptr, nullptr, nullptr},
};

// GPS directories need a table of their own because their tag numbers overlap the main ones:
// 0x0001 is InteroperabilityIndex in MainTags and GPSLatitudeRef here. The columns are the same in
// both tables: tag, name, a "value:text" list in the form LookupValueText reads, a pattern in the
// form ApplyPattern reads, and a formatter function. A null column means the tag has none.
const TExifTagDef GpsTags[] = {
    {0x0000, "GPSVersionID", nullptr, nullptr, nullptr},
    {0x0001, "GPSLatitudeRef", nullptr, nullptr, nullptr},
    {0x0002, "GPSLatitude", nullptr, nullptr, FormatGpsCoordinate},
    {0x0003, "GPSLongitudeRef", nullptr, nullptr, nullptr},
    {0x0004, "GPSLongitude", nullptr, nullptr, FormatGpsCoordinate},
    {0x0005, "GPSAltitudeRef", "0:Sealevel", nullptr, nullptr},
    {0x0006, "GPSAltitude", nullptr, nullptr, nullptr},
    {0x0007, "GPSTimeStamp", nullptr, nullptr, FormatGpsTime},
    {0x0008, "GPSSatellites", nullptr, nullptr, nullptr},
    {0x0009, "GPSStatus", nullptr, nullptr, nullptr},
    {0x000A, "GPSMeasureMode", nullptr, nullptr, nullptr},
    {0x000B, "GPSDOP", nullptr, nullptr, nullptr},
    {0x000C, "GPSSpeedRef", nullptr, nullptr, nullptr},
    {0x000D, "GPSSpeed", nullptr, nullptr, nullptr},
    {0x000E, "GPSTrackRef", nullptr, nullptr, nullptr},
    {0x000F, "GPSTrack", nullptr, nullptr, nullptr},
    {0x0010, "GPSImageDirectionRef", nullptr, nullptr, nullptr},
    {0x0011, "GPSImageDirection", nullptr, nullptr, nullptr},
    {0x0012, "GPSMapDatum", nullptr, nullptr, nullptr},
    {0x0013, "GPSDestLatitudeRef", nullptr, nullptr, nullptr},
    {0x0014, "GPSDestLatitude", nullptr, nullptr, FormatGpsCoordinate},
    {0x0015, "GPSDestLongitudeRef", nullptr, nullptr, nullptr},
    {0x0016, "GPSDestLongitude", nullptr, nullptr, FormatGpsCoordinate},
    {0x0017, "GPSDestBearingkRef", nullptr, nullptr, nullptr},
    {0x0018, "GPSDestBearing", nullptr, nullptr, nullptr},
    {0x0019, "GPSDestDistanceRef", nullptr, nullptr, nullptr},
    {0x001A, "GPSDestDistance", nullptr, nullptr, nullptr},
    {0x001B, "GPSProcessingMode", nullptr, nullptr, nullptr},
    {0x001C, "GPSAreaInformation", nullptr, nullptr, nullptr},
    {0x001D, "GPSDateStamp", nullptr, nullptr, nullptr},
    {0x001E, "GPSDifferential", nullptr, nullptr, nullptr},
};
// clang-format on

} // namespace

// Finds the row of a tag by linear search in the table its directory kind selects. The result
// refers to a static table, so it stays valid and needs no null test; an unlisted tag gives the
// "Unknown" row.
const TExifTagDef &LookupTagEntry(int Tag, TExifDirKind Kind) {
  constexpr int MainRows = int(sizeof MainTags / sizeof MainTags[0]);
  // Every kind other than edkGPS shares the main table.
  const TExifTagDef *Table = Kind == edkGPS ? GpsTags : MainTags;
  // The main count stops before the closing "Unknown" row, which is the fallback and not a real
  // entry. GpsTags has no such row, so it is searched in full.
  const int Rows = Kind == edkGPS ? int(sizeof GpsTags / sizeof GpsTags[0]) : MainRows - 1;
  // The search runs from the last row upwards, so if a tag were listed twice in a table the later
  // row would win.
  for (int I = Rows - 1; I >= 0; --I)
    if (Table[I].Tag == Tag)
      return Table[I];
  // This serves GPS lookups too. The "Unknown" row must therefore stay last in MainTags; a row
  // added after it would become the answer for unlisted tags.
  return MainTags[MainRows - 1];
}

// Gives the bytes per value of a TIFF field type, for example 2 for type 3 (SHORT) and 8 for type
// 5 (RATIONAL). Types outside 1 to 12 give 0, which callers must treat as unreadable before they
// divide by it or step with it.
int ExifTypeSize(int Type) {
  // Indexed directly by type number; the entry at 0 is a filler, as TIFF types start at 1.
  static const int Sizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return Type >= 1 && Type <= 12 ? Sizes[Type] : 0;
}

// Looks up Value in a list such as "0:Auto,1:Manual". For 1 the key ",1:" is found at 7, the text
// starts at 10 and runs to the comma at 16, which gives "Manual". A value that is not listed gives
// a null string, so the caller can fall back to another text.
QString LookupValueText(const QString &Table, int64_t Value) {
  // The added commas let the first and last items be handled like those in the middle.
  const QString All = QLatin1Char(',') + Table + QLatin1Char(',');
  // The leading comma ties the key to the start of an item. Without it, a search for 0 would also
  // hit the "0:" inside "10:Flash".
  const QString Key = QStringLiteral(",%1:").arg(Value);
  const int At = All.indexOf(Key);
  if (At < 0)
    return QString();
  const int From = At + Key.size();
  // The comma appended to the list guarantees that this search finds an end, even for the last
  // item. A comma can therefore not be part of an item's text.
  return All.mid(From, All.indexOf(QLatin1Char(','), From) - From);
}

// Reads the Index-th integer of Raw in the given byte order. For the rational types 5 and 10 Index
// counts the 4-byte halves, so 0 is the first numerator and 1 its denominator. Index must be 0 or
// more. An unknown type or a value that does not fit completely in Raw gives 0, which looks the
// same as a stored 0.
int64_t ExifInteger(const QByteArray &Raw, int Type, int Index, bool BigEndian) {
  const int Size = Type == 5 || Type == 10 ? 4 : ExifTypeSize(Type);
  // Computed in 64 bits, so a large index cannot overflow before it is compared with the size.
  const int64_t At = int64_t(Index) * Size;
  // With 8 bytes of type 4, index 1 ends exactly at byte 8 and is read, while index 2 would need
  // bytes 8 to 11 and gives 0.
  if (Size == 0 || At + Size > Raw.size())
    return 0;
  uint32_t V = 0;
  for (int K = 0; K < Size; ++K) {
    // Picks the most significant byte first in either order, so the shift below works for both.
    // The little-endian bytes 34 12 are read as 12, then 34, and give 0x1234. The cast to an
    // unsigned byte prevents sign extension from filling the upper bits.
    const uint32_t B = uint8_t(Raw[int(At + (BigEndian ? K : Size - 1 - K))]);
    V = (V << 8) | B;
  }
  // Four-byte values are sign-extended, as signed rationals need: FF FF FF FE gives -2. One- and
  // two-byte values come back unsigned.
  return Size == 4 ? int64_t(int32_t(V)) : int64_t(V);
}

QString ApplyPattern(const QString &Pattern, const QString &Text, double Number) {
  const int P = Pattern.indexOf(QLatin1Char('%'));
  if (P < 0)
    return Pattern;
  if (Pattern.mid(P, 2) == QLatin1String("%s"))
    return Pattern.left(P) + Text + Pattern.mid(P + 2);
  // Six decimals are the default when the pattern gives no precision, as in C.
  int I = P + 1, Width = 0, Precision = 6;
  // A leading 0 is read as part of the width and not as a zero-padding flag, so "%0.1f" has width
  // 0.
  while (I < Pattern.size() && Pattern[I].isDigit())
    Width = Width * 10 + Pattern[I++].digitValue();
  if (I < Pattern.size() && Pattern[I] == QLatin1Char('.')) {
    // The default is dropped once a point is seen, so a point without digits means no decimals,
    // again as in C.
    Precision = 0;
    ++I;
    while (I < Pattern.size() && Pattern[I].isDigit())
      Precision = Precision * 10 + Pattern[I++].digitValue();
  }
  if (I >= Pattern.size() || Pattern[I] != QLatin1Char('f'))
    return Pattern;
  return Pattern.left(P) + Fixed(Number, Precision).rightJustified(Width, QLatin1Char(' ')) +
         Pattern.mid(I + 1);
}

// Converts a rational's text to a number, with an optional whole part before the fraction: "28/10"
// gives 2.8 and "1 1/2" gives 1 + 1/2 = 1.5. Text that does not fit this form gives 0, so the
// caller cannot tell it from a real zero.
double RationalTextToFloat(const QString &Text) {
  QString T = Text.trimmed();
  double Whole = 0;
  // The text is trimmed, so a space found here lies inside it and separates the whole part from
  // the fraction.
  const int Space = T.indexOf(QLatin1Char(' '));
  bool Ok = true;
  if (Space > 0) {
    // The C locale makes the point the decimal sign, independent of the user's settings.
    Whole = QLocale::c().toDouble(T.left(Space), &Ok);
    if (!Ok)
      return 0;
    T = T.mid(Space + 1).trimmed();
  }
  const int Slash = T.indexOf(QLatin1Char('/'));
  // A slash is required: a plain "5" gives 0 and has to be passed as "5/1".
  if (Slash < 0)
    return 0;
  bool OkN = false, OkD = false;
  const double N = QLocale::c().toDouble(T.left(Slash).trimmed(), &OkN);
  const double D = QLocale::c().toDouble(T.mid(Slash + 1).trimmed(), &OkD);
  // Both halves must be numbers, and a zero denominator gives 0 here instead of infinity.
  if (!OkN || !OkD || D == 0)
    return 0;
  return Whole + N / D;
}

// Makes a text fit for one line of display: at most 50 UTF-16 units, with control characters such
// as tabs, line breaks and zero bytes shown as points. The length does not change through the
// replacement, and the caller's text is left as it was.
QString CleanDisplayText(const QString &Text) {
  QString S = Text.left(50);
  // The loop variable must be a reference, since the replacement is written into S.
  for (QChar &C : S)
    if (C.unicode() < 32)
      C = QLatin1Char('.');
  return S;
}

// Decodes bytes of unknown encoding. UTF-8 is tried first because text in another encoding seldom
// passes as valid UTF-8; on an error the whole input is read as Latin-1, which accepts every byte.
// A lone E9 is invalid UTF-8 and becomes "é".
QString ExifBytesToText(const QByteArray &Bytes) {
  // Stateless suits a single call on the complete text, as no later call continues it.
  QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The type must be QString: decode returns a lazy object, and the conversion to QString is what
  // runs the decoder. With auto, hasError below would be asked before anything was decoded.
  const QString S = Utf8.decode(Bytes);
  return Utf8.hasError() ? QString::fromLatin1(Bytes) : S;
}
