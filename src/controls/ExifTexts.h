#pragma once
// The viewer's EXIF texts: the camera values of an image's parameters formatted for reading, as
// the rows of the EXIF grid and as the summary lines of the compare window. No widgets.

#include <array>

#include <QString>
#include <QStringList>

class TIOParamsVals;
class TimgData;

namespace exiftexts {

inline constexpr int RowCount = 15;
enum TExifRow {
  erMake, erModel, erSoftware, erDateTime, erExposureTime, erExposureProgram, erExposureBias, erFNumber,
  erMaxAperture, erIso, erFlash, erFocalLength, erFocal35, erMeteringMode, erGps
};

// The values read from the file itself (JPEG only).
struct TExifFileValues {
  bool HasExif = false;
  QString Focal35, Latitude, LatitudeRef, Longitude, LongitudeRef;
  bool HasExposureBias = false, HasMaxAperture = false, HasFlash = false; // the tags are there
};

struct TExifRows {
  std::array<QString, RowCount> Rows;
  double GpsLatitude = 0, GpsLongitude = 0; // decimal degrees, negative south and west
};

// Two decimals, then trailing zeros dropped (2.50 → "2.5", 4.00 → "4"); empty for values that
// are not finite or too large to write that way.
QString Trimmed(double Value);
QString DateText(const QString &Text);
QString ExposureTimeText(double Seconds);
QString ExposureProgramText(int Program);
QString ExposureBiasText(double Seconds, double Bias);
QString FNumberText(double FNumber);
QString MaxApertureText(double Seconds, double Apex);
QString CanonIsoText(int Value16);
// "ISO " and the first speed rating when it is 1 or more, else the Canon maker note's value
// when Make names Canon; empty otherwise.
QString IsoText(TIOParamsVals &Params, const QString &Make);
// The flash words of the known values; any other value told by its bits.
QString FlashText(double Seconds, int Flash, bool Summary);
// The rows of a tag read by itself. With the file's EXIF read (File holds EXIF): empty when it
// lacks the tag, else the tag's text whatever the exposure time; without, the rules above.
QString ExposureBiasRow(const TIOParamsVals &Params, const TExifFileValues *File);
QString MaxApertureRow(const TIOParamsVals &Params, const TExifFileValues *File);
QString FlashRow(const TIOParamsVals &Params, const TExifFileValues *File, bool Summary);
QString FocalLengthText(double Millimetres);
QString Focal35Text(double FocalLength, const QString &TagText);
QString MeteringModeText(int Mode);
// Degrees of a "D M' S\"" text, negative for the hemispheres S and W; 0 for another form.
double GpsTextToDegrees(const QString &Text, const QString &Hemisphere);
// The GPS row; empty (and both degrees 0) unless both coordinates parse and lie within ±90 and
// ±180.
QString GpsText(const TExifFileValues &File, double &Latitude, double &Longitude);

// The 35 mm focal length and the GPS texts of metadata already read; false when it holds no EXIF.
bool ExifFileValuesOf(const TimgData &Data, TExifFileValues &Values);
// Reads the 35 mm focal length and the GPS position of a JPEG file; false when it holds no EXIF.
bool ReadExifFileValues(const QString &FileName, TExifFileValues &Values);
// The grid's rows. File is null when the shown file is no JPEG or does not exist.
TExifRows ExifGridRows(TIOParamsVals &Params, const TExifFileValues *File);
// The summary: label: value lines separated by a carriage return.
QString ExifSummaryText(TIOParamsVals &Params, const QStringList &Labels, bool OmitIdentity,
                        const TExifFileValues *File);

} // namespace exiftexts
