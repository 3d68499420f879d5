#include "InfoVariables.h"

#include <cmath>

#include <QFileInfo>
#include <QHash>
#include <QMenu>

#include "app/MainWin.h"
#include "app/StringCollection99.h"
#include "browser/MainFrame.h"
#include "controls/ImgView.h"
#include "formats/exif/ImageInfo.h"
#include "formats/exif/ImgData.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/TextFormat.h"
#include "viewer/ExifTexts.h"

namespace {

// The picture date of a JPEG file: its EXIF date taken for a ".jpg"/".jpeg" name when it has
// one, else the file's modification time.
TDateTime JpegPictureDate(const QString &FileName) {
  const QString Ext = QFileInfo(FileName).suffix().toUpper();
  if (Ext == u"JPG" || Ext == u"JPEG") {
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
    return QString::fromUtf8(Data, P.JPEG_MARKERS.GetMarkerLength(I)).trimmed();
  } catch (...) {
    return QString();
  }
}

// Values by upper-cased variable name without "($" and ")".
using TValues = QHash<QString, QString>;

void AddExifValues(TValues &V, TIOParamsVals &P, const QString &Template, const QString &FileName,
                   TDateTime &PictureDate) {
  using namespace exiftexts;
  V[QStringLiteral("E")] = CleanNulChars(P.EXIF_MAKE);
  V[QStringLiteral("F")] = CleanNulChars(P.EXIF_MODEL);
  V[QStringLiteral("G")] = CleanNulChars(P.EXIF_SOFTWARE);
  if (Template.contains(QLatin1String("($H"))) {
    if (P.FILETYPE == ioJPEG) {
      PictureDate = JpegPictureDate(FileName);
    } else {
      const QString Original = P.EXIF_DATETIMEORIGINAL.trimmed();
      const TDateTime D = Original.size() >= 19 ? ExifDateToDateTime(Original) : 0;
      if (D > 0)
        PictureDate = D;
    }
  }
  const double T = P.EXIF_EXPOSURETIME;
  V[QStringLiteral("J")] = ExposureTimeText(T);
  V[QStringLiteral("K")] = ExposureProgramText(P.EXIF_EXPOSUREPROGRAM);
  V[QStringLiteral("L")] = ExposureBiasText(T, P.EXIF_EXPOSUREBIASVALUE);
  V[QStringLiteral("M")] = FNumberText(P.EXIF_FNUMBER);
  V[QStringLiteral("N")] = MaxApertureText(T, P.EXIF_MAXAPERTUREVALUE);
  V[QStringLiteral("O")] = IsoText(P, V[QStringLiteral("E")]);
  V[QStringLiteral("P")] = FlashText(T, P.EXIF_FLASH, false);
  V[QStringLiteral("Q")] = FocalLengthText(P.EXIF_FOCALLENGTH);
  if (P.EXIF_FOCALLENGTH > 0 && P.FILETYPE == ioJPEG && FileExistsNotDir(P.FILENAME)) {
    TExifFileValues File;
    if (ReadExifFileValues(P.FILENAME, File))
      V[QStringLiteral("R")] = Focal35Text(P.EXIF_FOCALLENGTH, File.Focal35);
  }
  V[QStringLiteral("S")] = MeteringModeText(P.EXIF_METERINGMODE);
}

// One pass over Template: every "($X)" whose X names a value becomes that value.
QString Replace(const QString &Template, const TValues &V) {
  QString R;
  R.reserve(Template.size());
  for (qsizetype I = 0; I < Template.size(); ++I) {
    if (Template[I] == u'(' && I + 1 < Template.size() && Template[I + 1] == u'$') {
      const qsizetype Close = Template.indexOf(u')', I + 2);
      if (Close > 0 && Close - I <= 5) {
        const auto It = V.constFind(Template.mid(I + 2, Close - I - 2).toUpper());
        if (It != V.constEnd()) {
          R += *It;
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
                            const QString &FileName, const QString &NameForVariables) {
  TValues V;
  TDateTime FileDate = 0, PictureDate = 0;
  const QFileInfo Name(NameForVariables);
  V[QStringLiteral("C1")] = Name.fileName();
  V[QStringLiteral("C2")] = FileNameWithoutExt(NameForVariables);
  V[QStringLiteral("C3")] = NameForVariables.contains(u'/') ? AddTrailingBackslash(Name.path()) : QString();
  for (const char *Key : {"E", "F", "G", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S"})
    V[QString::fromLatin1(Key)] = QString();
  if (FileExistsNotDir(FileName)) {
    FileDate = PictureDate = GetFileDateTime(FileName);
    if (Template.contains(QLatin1String("($I)")))
      V[QStringLiteral("I")] = JpegComment(Params);
    if (Params.EXIF_HASEXIF) {
      try {
        AddExifValues(V, Params, Template, FileName, PictureDate);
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

QString ExpandInfoVariables(const QString &Template, TImgView *View, const QString &FileName,
                            const QString &NameForVariables) {
  int W = 0, H = 0;
  TPxBitmap *B = View ? View->PxBitmap() : nullptr;
  if (B) {
    W = B->GetWidth();
    H = B->GetHeight();
  }
  TIOParamsVals Empty(nullptr);
  TIOParamsVals &P = View && View->IO() && View->IO()->IOParams() ? *View->IO()->IOParams() : Empty;
  return ExpandInfoVariables(Template, W, H, P, FileName, NameForVariables);
}

QString InsertVariableBuiltinText(int N) {
  static const char *const Texts[] = {"Sequential Number ($SN)",
                                      "Image Width ($A)",
                                      "Image Height ($B)",
                                      "File Name ($Cx)",
                                      "With Extension ($C1)",
                                      "Without Extension ($C2)",
                                      "Path ($C3)",
                                      "File DateTime ($Dx)",
                                      "Date and Time ($D1)",
                                      "Year ($D2)",
                                      "Month ($D3)",
                                      "Day ($D4)",
                                      "Hour ($D5)",
                                      "Minute ($D6)",
                                      "Second ($D7)",
                                      "EXIF Make ($E)",
                                      "EXIF Model ($F)",
                                      "EXIF Software ($G)",
                                      "EXIF DateTime ($Hx)",
                                      "Date and Time ($H1)",
                                      "Year ($H2)",
                                      "Month ($H3)",
                                      "Day ($H4)",
                                      "Hour ($H5)",
                                      "Minute ($H6)",
                                      "Second ($H7)",
                                      "JPEG Comment ($I)",
                                      "EXIF Exposure Time ($J)",
                                      "EXIF Exposure Program ($K)",
                                      "EXIF Exposure Bias ($L)",
                                      "EXIF F Number ($M)",
                                      "EXIF Max Aperture ($N)",
                                      "EXIF ISO Speed Ratings ($O)",
                                      "EXIF Flash ($P)",
                                      "EXIF Focal Length ($Q)",
                                      "EXIF 35mm Equivalent ($R)",
                                      "EXIF Metering Mode ($S)"};
  if (N >= 1 && N <= 37)
    return QString::fromLatin1(Texts[N - 1]);
  return N == 52 ? QStringLiteral("File Index/Total Files ($T)") : QString();
}

void BuildInsertVariableMenu(QMenu *Menu, bool WithSequenceNumber, bool WithFileIndex,
                             const std::function<void(QAction *)> &OnClick) {
  if (!Menu)
    return;
  const TMainFrame *Frame = MainWin ? MainWin->MainFrame() : nullptr;
  const auto Caption = [Frame](int N) {
    QString T;
    if (Frame && Frame->MyStringCollection2)
      T = Frame->MyStringCollection2
              ->property(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1())
              .value<AnsiString>();
    return T.isEmpty() ? InsertVariableBuiltinText(N) : T;
  };
  const auto Item = [&](QMenu *Parent, int N) {
    QAction *A = Parent->addAction(Caption(N));
    if (OnClick)
      QObject::connect(A, &QAction::triggered, A, [A, OnClick] { OnClick(A); });
  };
  const auto Group = [&](int Header, int First, int Last) {
    QMenu *Sub = Menu->addMenu(Caption(Header));
    for (int N = First; N <= Last; ++N)
      Item(Sub, N);
  };
  if (WithSequenceNumber) {
    Item(Menu, 1);
    Menu->addSeparator();
  }
  Item(Menu, 2);
  Item(Menu, 3);
  Group(4, 5, 7);
  Group(8, 9, 15);
  if (WithFileIndex)
    Item(Menu, 52);
  Menu->addSeparator();
  for (int N = 16; N <= 18; ++N)
    Item(Menu, N);
  Group(19, 20, 26);
  for (int N = 27; N <= 37; ++N)
    Item(Menu, N);
}

QString VariableOfCaption(const QString &Caption) {
  const qsizetype Open = Caption.lastIndexOf(u'(');
  const qsizetype Close = Caption.indexOf(u')', Open);
  return Open < 0 || Close < 0 ? QString() : Caption.mid(Open, Close - Open + 1);
}
