/*
 * Fills a caption template by first collecting the values in a hash and then replacing the
 * variables in a single pass. The overload for a view takes size and parameters from it and calls
 * the one for a file name, which wraps the file's date and EXIF reading in a TInfoVariableFile for
 * the overload that does the work. That one starts from empty values and the file date, lets
 * AddExifValues fill in or override them, and hands the hash to Replace. Failures while reading
 * EXIF or the comment are caught, so they cost values and not the whole caption.
 */
#include "InfoVariablesExpand.h"

#include <QFileInfo>
#include <QHash>

#include "controls/ImgView.h"
#include "formats/exif/ImageInfo.h"
#include "formats/exif/ImgData.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"

namespace {

// The picture date of a JPEG file: its EXIF date taken for a ".jpg"/".jpeg" name when it has
// one, else the file's modification time.
TDateTime JpegPictureDate(const QString &FileName) {
  const QString Ext = QFileInfo(FileName).suffix().toUpper();
  if (Ext == u"JPG" || Ext == u"JPEG") {
    // An unreadable file, missing EXIF, a date of 0 or an exception all fall through to the file
    // date below.
    try {
      TimgData Data;
      if (Data.ReadFromFile(FileName) && Data.HasExif()) {
        const TDateTime D = Data.ExifObj()->GetDateTimeOriginal();
        if (D > 0)
          return D;
      }
    } catch (...) {
    }
  }
  return GetFileDateTime(FileName);
}

QString JpegComment(TIOParamsVals &P) {
  try {
    const int I = P.JPEG_MARKERS.IndexOfType(0xFE);
    if (I < 0)
      return QString();
    const auto *Data = reinterpret_cast<const char *>(P.JPEG_MARKERS.GetMarkerData(I));
    // The marker's length is passed on because its data need not end in a zero byte.
    return QString::fromUtf8(Data, P.JPEG_MARKERS.GetMarkerLength(I)).trimmed();
  } catch (...) {
    return QString();
  }
}

// Values by upper-cased variable name without "($" and ")".
using TValues = QHash<QString, QString>;

// PictureDate comes in holding the file date and is overwritten when a picture date is found.
// Values are stored one by one, so an exception keeps those already set.
void AddExifValues(TValues &V, TIOParamsVals &P, const QString &Template, const TInfoVariableFile &File,
                   TDateTime &PictureDate) {
  using namespace exiftexts;
  V[QStringLiteral("E")] = CleanNulChars(P.EXIF_MAKE);
  V[QStringLiteral("F")] = CleanNulChars(P.EXIF_MODEL);
  V[QStringLiteral("G")] = CleanNulChars(P.EXIF_SOFTWARE);
  // The bracket is left open because the names go on with a digit, ($H1) to ($H7). Other templates
  // skip the date lookup, which may open the file.
  if (Template.contains(QLatin1String("($H"))) {
    if (P.FILETYPE == ioJPEG) {
      if (File.JpegPictureDate)
        PictureDate = File.JpegPictureDate();
    } else {
      const QString Original = P.EXIF_DATETIMEORIGINAL.trimmed();
      // A full EXIF date and time has 19 characters; shorter text counts as no date.
      const TDateTime D = Original.size() >= 19 ? ExifDateToDateTime(Original) : 0;
      if (D > 0)
        PictureDate = D;
    }
  }
  const double T = P.EXIF_EXPOSURETIME;
  const auto Shows = [&Template](const char *Variable) {
    return Template.contains(QLatin1String(Variable), Qt::CaseInsensitive);
  };
  // The file is read once, and only for a template that shows what it tells: which tags a JPEG
  // or TIFF holds (an absent one prints nothing), and a JPEG's 35 mm text.
  std::optional<TExifFileValues> Tags;
  if (File.ExifTags &&
      ((P.FILETYPE == ioJPEG && P.EXIF_FOCALLENGTH > 0 && Shows("($R)")) ||
       ((P.FILETYPE == ioJPEG || P.FILETYPE == ioTIFF) && (Shows("($L)") || Shows("($N)") || Shows("($P)")))))
    Tags = File.ExifTags();
  // Held is null when the file wasn't asked, couldn't be read or has no EXIF, so the row functions
  // below are called with a null pointer in those cases.
  const TExifFileValues *Held = Tags && Tags->HasExif ? &*Tags : nullptr;
  V[QStringLiteral("J")] = ExposureTimeText(T);
  V[QStringLiteral("K")] = ExposureProgramText(P.EXIF_EXPOSUREPROGRAM);
  V[QStringLiteral("L")] = ExposureBiasRow(P, Held);
  V[QStringLiteral("M")] = FNumberText(P.EXIF_FNUMBER);
  V[QStringLiteral("N")] = MaxApertureRow(P, Held);
  // The ISO text depends on the maker, so E must be stored before this line.
  V[QStringLiteral("O")] = IsoText(P, V[QStringLiteral("E")]);
  V[QStringLiteral("P")] = FlashRow(P, Held, false);
  V[QStringLiteral("Q")] = FocalLengthText(P.EXIF_FOCALLENGTH);
  // Otherwise R keeps the empty text the caller put there.
  if (Held && P.FILETYPE == ioJPEG)
    V[QStringLiteral("R")] = Focal35Text(P.EXIF_FOCALLENGTH, Held->Focal35);
  V[QStringLiteral("S")] = MeteringModeText(P.EXIF_METERINGMODE);
}

// One pass over Template: every "($X)" whose X names a value becomes that value.
QString Replace(const QString &Template, const TValues &V) {
  QString R;
  R.reserve(Template.size());
  for (qsizetype I = 0; I < Template.size(); ++I) {
    if (Template[I] == u'(' && I + 1 < Template.size() && Template[I + 1] == u'$') {
      const qsizetype Close = Template.indexOf(u')', I + 2);
      // Close is -1 without a bracket. The distance limit allows names of up to three characters:
      // "($C1)" at 0 closes at 4 and yields "C1", while a bracket further on belongs to other
      // text.
      if (Close > 0 && Close - I <= 5) {
        const auto It = V.constFind(Template.mid(I + 2, Close - I - 2).toUpper());
        if (It != V.constEnd()) {
          R += *It;
          // The loop's own increment then steps past the closing bracket.
          I = Close;
          continue;
        }
      }
    }
    R += Template[I];
  }
  return R;
}

} // namespace

QString ExpandInfoVariables(const QString &Template, int Width, int Height, TIOParamsVals &Params,
                            const TInfoVariableFile &File, const QString &NameForVariables) {
  TValues V;
  TDateTime FileDate = 0, PictureDate = 0;
  const QFileInfo Name(NameForVariables);
  V[QStringLiteral("C1")] = Name.fileName();
  V[QStringLiteral("C2")] = FileNameWithoutExt(NameForVariables);
  // For a bare file name QFileInfo::path() returns ".", which must not show up in a caption, hence
  // the test for a slash.
  V[QStringLiteral("C3")] = NameForVariables.contains(u'/') ? AddTrailingBackslash(Name.path()) : QString();
  // Preset to empty so that a variable without data disappears; a name missing from the hash would
  // stay in the text as "($E)".
  for (const char *Key : {"E", "F", "G", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S"})
    V[QString::fromLatin1(Key)] = QString();
  if (File.Exists) {
    // The picture date starts as the file date, so ($H1) to ($H7) still print something for a
    // picture without EXIF.
    FileDate = PictureDate = File.FileDate;
    if (Template.contains(QLatin1String("($I)")))
      V[QStringLiteral("I")] = JpegComment(Params);
    if (Params.EXIF_HASEXIF) {
      try {
        AddExifValues(V, Params, Template, File, PictureDate);
      } catch (...) {
      }
    }
  } else {
    Width = Height = 0;
  }
  V[QStringLiteral("A")] = QString::number(Width);
  V[QStringLiteral("B")] = QString::number(Height);
  for (int K = 1; K <= 7; ++K) {
    V[QStringLiteral("D%1").arg(K)] = FormatDatePart(K, FileDate);
    V[QStringLiteral("H%1").arg(K)] = FormatDatePart(K, PictureDate);
  }
  return Replace(Template, V);
}

QString ExpandInfoVariables(const QString &Template, int Width, int Height, TIOParamsVals &Params,
                            const QString &FileName, const QString &NameForVariables) {
  TInfoVariableFile File;
  File.Exists = FileExistsNotDir(FileName);
  if (File.Exists)
    File.FileDate = GetFileDateTime(FileName);
  // Both functions capture by reference, which holds because File is used up before this call
  // returns.
  File.JpegPictureDate = [&FileName] { return JpegPictureDate(FileName); };
  File.ExifTags = [&Params]() -> std::optional<exiftexts::TExifFileValues> {
    exiftexts::TExifFileValues Values;
    // The tags come from the file named in Params, which is not necessarily FileName.
    if (FileExistsNotDir(Params.FILENAME) && exiftexts::ReadExifFileValues(Params.FILENAME, Values))
      return Values;
    return std::nullopt;
  };
  return ExpandInfoVariables(Template, Width, Height, Params, File, NameForVariables);
}

QString ExpandInfoVariables(const QString &Template, TImgView *View, const QString &FileName,
                            const QString &NameForVariables) {
  int W = 0, H = 0;
  TPxBitmap *B = View ? View->PxBitmap() : nullptr;
  if (B) {
    W = B->GetWidth();
    H = B->GetHeight();
  }
  // Stands in when there is no view or it has no parameters, so the expansion needs no null
  // checks. It must live as long as P refers to it.
  TIOParamsVals Empty(nullptr);
  TIOParamsVals &P = View && View->IO() && View->IO()->IOParams() ? *View->IO()->IOParams() : Empty;
  return ExpandInfoVariables(Template, W, H, P, FileName, NameForVariables);
}
