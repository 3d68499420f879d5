/*
 * Reads a folder into thumbnail records and turns records into the texts the list shows.
 * EnumerateFolder filters on the raw names, stats what remains and lets NewRecord build the
 * records, which come back in directory order, unsorted. File times are kept twice, as a packed
 * UTC date in two-second steps and as whole seconds, and the text functions turn either into local
 * time.
 */
#include "FolderScan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <string>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>

#include "imagecore/ImageFileTypes.h"
#include "platform/base/TextFormat.h"

namespace {

const char *const VideoExtensions[] = {".AVI", ".MPEG", ".MPG", ".WMV", ".MOV"};

// The extensions to keep as upper-case bytes, matched on the raw names before anything is decoded.
class TRawExtensions {
public:
  explicit TRawExtensions(const QSet<QString> &Extensions) {
    for (const QString &E : Extensions)
      FSet.insert(E.toUpper().toStdString());
  }
  // Compares from the last dot on, dot included: "a.old.jpg" is looked up as ".JPG". Only the
  // letters a to z are raised; other bytes are compared as they stand.
  bool Contains(const char *Name) const {
    const char *Dot = std::strrchr(Name, '.');
    if (!Dot)
      return false;
    char Upper[16];
    size_t N = 0;
    for (; Dot[N]; ++N) {
      if (N == sizeof Upper)
        return false; // longer than any extension listed
      const char C = Dot[N];
      Upper[N] = C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C;
    }
    return FSet.count(std::string(Upper, N)) > 0;
  }

private:
  std::unordered_set<std::string> FSet;
};

bool IsAscii(const char *S) {
  // The cast is needed where char is signed: there bytes from 0x80 up are negative and would pass
  // as ASCII.
  for (; *S; ++S)
    if (static_cast<unsigned char>(*S) >= 0x80)
      return false;
  return true;
}

// Packs year since 1980, month and day into the upper 16 bits, hour, minute and halved seconds
// into the lower. 2024-03-05 10:20:31 gives 44, 3, 5 and 10, 20, 15, so the seconds read back as
// 30. Times before 1980, or ones gmtime_r cannot convert, become 1980-01-01 00:00.
int32_t PackDosTime(time_t UtcSeconds) {
  struct tm T {};
  if (!gmtime_r(&UtcSeconds, &T) || T.tm_year + 1900 < 1980)
    return static_cast<int32_t>(((1u << 5) | 1u) << 16);
  // Seven bits hold the years 1980 to 2107; later ones are held at the last.
  const int Year = std::min(T.tm_year + 1900, 2107);
  const uint32_t DatePart = static_cast<uint32_t>(((Year - 1980) << 9) | ((T.tm_mon + 1) << 5) | T.tm_mday);
  const uint32_t TimePart = static_cast<uint32_t>((T.tm_hour << 11) | (T.tm_min << 5) | (T.tm_sec / 2));
  return static_cast<int32_t>((DatePart << 16) | TimePart);
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t Y, int M, int D) {
  // Years are counted from March, which puts the leap day at the end, so January and February
  // belong to the year before. 1970-01-01 becomes year 1969: era 4, year 369 of it, day 306,
  // together 719468 days, and the subtraction leaves 0.
  Y -= M <= 2;
  const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
  const int64_t YoE = Y - Era * 400;
  const int64_t DoY = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int64_t DoE = YoE * 365 + YoE / 4 - YoE / 100 + DoY;
  return Era * 146097 + DoE - 719468;
}

bool IsLeap(int Y) {
  return (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
}

std::unique_ptr<TMyMCThumbnail> NewRecord(const QString &FolderPath, const char *RawName, bool IsFolder,
                                          const struct stat &St) {
  auto R = std::make_unique<TMyMCThumbnail>();
  R->FolderPath = FolderPath;
  R->IsFolder = IsFolder;
  R->FileSize = IsFolder ? 0 : static_cast<int64_t>(St.st_size);
  R->FileTime = PackDosTime(St.st_mtim.tv_sec);
  R->FileTimeSeconds = static_cast<int64_t>(St.st_mtim.tv_sec);
  if (IsAscii(RawName)) {
    R->SetName(QString::fromLatin1(RawName));
  } else {
    const QByteArray Raw(RawName);
    const QString Name = QFile::decodeName(Raw);
    R->SetName(Name);
    // A name whose bytes do not survive decoding and encoding again is flagged, because its
    // QString no longer leads to the file.
    R->NameUndecodable = QFile::encodeName(Name) != Raw;
  }
  return R;
}

} // namespace

// 0 lists images, 1 videos and 2 both. Any other value gives an empty list, with which
// EnumerateFolder keeps no files.
QStringList ExtensionFilterFor(int BrowserContent) {
  QStringList L;
  if (BrowserContent == 0 || BrowserContent == 2)
    for (const TImageFileType &T : ImageFileTypes())
      L << u'.' + QString::fromLatin1(T.Ext).toUpper();
  if (BrowserContent == 1 || BrowserContent == 2)
    for (const char *E : VideoExtensions)
      L << QString::fromLatin1(E);
  return L;
}

QString UpperExtension(const QString &Name) {
  const qsizetype Dot = Name.lastIndexOf(u'.');
  return Dot < 0 ? QString() : Name.mid(Dot).toUpper();
}

TScanResult EnumerateFolder(const QString &Folder, const TScanOptions &O) {
  TScanResult Result;
  const QString FolderPath = Folder.endsWith(u'/') ? Folder : Folder + u'/';
  DIR *D = ::opendir(QFile::encodeName(FolderPath).constData());
  if (!D) {
    // Falls back to EIO so that a failed open never reports 0.
    Result.Error = errno ? errno : EIO;
    return Result;
  }
  const int Fd = ::dirfd(D);
  const bool WantFolders = O.ShowFolders != 2 && !O.TaggedOnly;
  const TRawExtensions Extensions(O.Extensions);
  errno = 0;
  while (const dirent *E = ::readdir(D)) {
    const char *Name = E->d_name;
    // "." and ".." are dropped even when hidden names are wanted.
    if (Name[0] == '.' && (!O.ShowHidden || Name[1] == 0 || (Name[1] == '.' && Name[2] == 0)))
      continue;
    // What readdir already tells spares a stat for entries that cannot be kept.
    if (E->d_type == DT_DIR && !WantFolders)
      continue;
    // Links and entries of unknown type pass both readdir checks and are decided by the stat.
    const bool Listed = Extensions.Contains(Name);
    if (E->d_type == DT_REG && !Listed)
      continue;
    struct stat St {};
    // Flag 0 follows links, so a link to a folder counts as a folder, and a linked file has its
    // target's size and time.
    if (::fstatat(Fd, Name, &St, 0) != 0)
      continue; // dangling link, link loop, vanished
    if (S_ISDIR(St.st_mode)) {
      if (WantFolders)
        Result.Folders.push_back(NewRecord(FolderPath, Name, true, St));
    } else if (S_ISREG(St.st_mode) && Listed) {
      auto R = NewRecord(FolderPath, Name, false, St);
      if (!O.TaggedOnly || O.TaggedNames.contains(R->FileName))
        Result.Files.push_back(std::move(R));
    }
  }
  ::closedir(D);
  return Result;
}

// The position is the image type number that TypeNameOf looks up, so inserting or reordering names
// would relabel existing types.
const QStringList &ImageTypeNames() {
  static const QStringList Names = {
      "N/A", "TIFF", "GIF", "JPEG", "PCX", "BMP", "ICO", "CUR", "PNG", "WMF", "EMF", "TGA", "PPM",
      "JP2", "J2K",  "AVIX", "WBMP", "PS",  "PDF", "PSD", "CRW", "NEF", "CR2", "ORF", "RAF", "DNG",
      "MRW", "PEF",  "SRF", "ARW", "RW2", "X3F", "AVI", "MPEG", "MPG", "WMV", "MOV"};
  return Names;
}

QString ItemDateText(int32_t UtcDosTime) {
  // Unsigned for the shifts: from 2044 on the top bit is set and the signed value is negative.
  const uint32_t V = static_cast<uint32_t>(UtcDosTime);
  const int Day = V >> 16 & 0x1F, Month = V >> 21 & 0x0F, Year = static_cast<int>(V >> 25) + 1980;
  const int Sec = (V & 0x1F) * 2, Min = V >> 5 & 0x3F, Hour = V >> 11 & 0x1F;
  static const int MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  struct tm T {};
  // The month is tested first because it indexes MonthDays. A value of 0 has month 0, fails, and
  // is shown as "1980-01-01 00:00:00".
  bool Valid = Month >= 1 && Month <= 12 && Day >= 1 && Hour < 24 && Min < 60 && Sec < 60 &&
               Day <= MonthDays[Month - 1] + (Month == 2 && IsLeap(Year) ? 1 : 0);
  if (Valid) {
    const time_t Utc = static_cast<time_t>(DaysFromCivil(Year, Month, Day) * 86400 + Hour * 3600 + Min * 60 + Sec);
    Valid = localtime_r(&Utc, &T) != nullptr;
  }
  if (!Valid) {
    T = {};
    T.tm_year = 80;
    T.tm_mday = 1;
  }
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d %02d:%02d:%02d", T.tm_year + 1900, T.tm_mon + 1, T.tm_mday,
                T.tm_hour, T.tm_min, T.tm_sec);
  return QString::fromLatin1(Buf);
}

// Keeps odd seconds, which the packed date loses. A time that cannot be converted gets the 1980
// text.
QString ItemDateTextOfSeconds(int64_t Seconds) {
  const time_t T = static_cast<time_t>(Seconds);
  struct tm L {};
  if (!localtime_r(&T, &L))
    return ItemDateText(0);
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d %02d:%02d:%02d", L.tm_year + 1900, L.tm_mon + 1, L.tm_mday, L.tm_hour,
                L.tm_min, L.tm_sec);
  return QString::fromLatin1(Buf);
}

QString ItemSizeText(int64_t Size) {
  return FormatFileSizeKB(Size, QString());
}

TItemTexts ScanItemTexts(const TMyMCThumbnail &R) {
  TItemTexts T;
  if (!R.IsFolder)
    T.Size = ItemSizeText(R.FileSize);
  T.Date = ItemDateText(R.FileTime);
  return T;
}

namespace {

// The table covers 0 to 36. From 50 up the answer is "VIDEO"; negative numbers and 37 to 49 get
// the caller's text.
QString TypeNameOf(int32_t Type, const QString &UnknownBelow50) {
  const QStringList &Names = ImageTypeNames();
  if (Type >= 0 && Type < Names.size())
    return Names[Type];
  return Type >= 50 ? QStringLiteral("VIDEO") : UnknownBelow50;
}

} // namespace

TItemTexts RecordItemTexts(const TMyMCThumbnail &R) {
  TItemTexts T;
  if (!R.IsFolder) {
    // Type and dimension stay empty until the thumbnail is ready; size and date do not wait for
    // it.
    if (R.ThumbReady) {
      T.Type = TypeNameOf(R.ImageType, QStringLiteral(" "));
      if (R.ImageWidth != 0 && R.ImageHeight != 0)
        T.Dimension = QStringLiteral("%1 x %2").arg(R.ImageWidth).arg(R.ImageHeight);
    }
    T.Size = ItemSizeText(R.FileSize);
  }
  T.Date = ItemDateText(R.FileTime);
  return T;
}

QString InfoTipText(const TMyMCThumbnail &R) {
  const QString Name = R.DisplayName.isEmpty() ? R.FileName : R.DisplayName;
  QString Tip = u'@' + Name;
  if (R.IsFolder) {
    if (R.FileTime > 0)
      Tip += u'\r' + ItemDateText(R.FileTime);
    return Tip;
  }
  // Widened before multiplying, so large images do not overflow 32 bits.
  const int64_t Pixels = int64_t{R.ImageWidth} * R.ImageHeight;
  // Adding 5000 rounds to the nearest hundredth: 1920 x 1080 is 2073600 pixels, which gives 207
  // and the text "2.07". The padding keeps the zero before the 7.
  const int64_t Hundredths = (Pixels + 5000) / 10000; // megapixels, two decimals
  const QString MP = FormatThousands(Hundredths / 100) + u'.' +
                     QString::number(Hundredths % 100).rightJustified(2, u'0');
  Tip += u'\r' + ItemDateText(R.FileTime);
  Tip += QStringLiteral("\r%1 x %2 (%3 MP)  %4")
             .arg(R.ImageWidth)
             .arg(R.ImageHeight)
             .arg(MP, TypeNameOf(R.ImageType, QString()));
  Tip += u'\r' + FormatFileSize(R.FileSize, QStringLiteral(" "));
  return Tip;
}
