// The main window's JPEG and date routines on files: the date a photo was taken and the
// resolution patches the browser's lossless commands use.

#include "MainWin.h"

#include <algorithm>
#include <cstring>

#include <QFile>

#include "app/ImageFileRoutines.h"
#include "app/JpegFileRoutines.h"
#include "settings/StringCollection10.h"
#include "formats/exif/ImgData.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "platform/base/FileStream.h"

namespace {

constexpr int JfifHeadSize = 18; // SOI, APP0 marker and length, "JFIF\0", version, units, densities

} // namespace

// Tries two readers in turn. The second reader's result is not tied to Exif, so callers ask
// HasExif() again even after true.
bool ReadFileMetadata(TimgData &Data, const QString &FileName) {
  if (Data.ReadFromFile(FileName) && Data.HasExif())
    return true;
  try {
    // Drops what the first attempt may have stored before the same object is filled again.
    Data.Reset();
    TFileStream S(FileName, fmOpenRead | fmShareDenyNone);
    return Data.ReadJpegSections(&S);
  } catch (...) {
    return false;
  }
}

// Returns the index of the units byte, or -1 if the head is short or not JFIF: SOI 2 + marker 2 +
// length 2 + identifier 5 + version 2 = 13.
int64_t JfifUnitsOffset(const QByteArray &Head) {
  if (Head.size() < JfifHeadSize)
    return -1;
  const auto *B = reinterpret_cast<const uint8_t *>(Head.constData());
  if (B[0] != 0xFF || B[1] != 0xD8 || B[2] != 0xFF || B[3] != 0xE0)
    return -1;
  const int Length = (B[4] << 8) | B[5];
  // The length counts its own two bytes; 16 is a JFIF segment without a thumbnail.
  if (Length < 16 || std::memcmp(B + 6, "JFIF\0", 5) != 0)
    return -1;
  return 13;
}

bool PatchJfifDensity(QByteArray &Head, int X, int Y) {
  const int64_t P = JfifUnitsOffset(Head);
  if (P < 0)
    return false;
  // Each density field holds 16 bits, and zero is no valid density.
  X = std::clamp(X, 1, 65535);
  Y = std::clamp(Y, 1, 65535);
  char *B = Head.data() + P;
  B[0] = 1;
  // High byte first: 300 is stored as 1 and 44.
  B[1] = char(X >> 8);
  B[2] = char(X & 0xFF);
  B[3] = char(Y >> 8);
  B[4] = char(Y & 0xFF);
  return true;
}

TDateTime TMainWin::GetExifDateTime(const QString &FileName) {
  return ExifDateTimeOfFile(FileName);
}

TDateTime ExifDateTimeOfFile(const QString &FileName) {
  try {
    TimgData Data;
    if (!ReadFileMetadata(Data, FileName) || !Data.HasExif())
      return 0;
    const TDateTime D = Data.ExifObj()->GetDateTimeOriginal();
    // Zero means "no date" to callers, so negative dates become zero too.
    return D > 0 ? D : 0;
  } catch (...) {
    return 0;
  }
}

void TMainWin::WriteJfifDpi(const QString &FileName, int X, int Y, bool ShowError) {
  QFile F(FileName);
  // ExistingOnly keeps a wrong name from creating an empty file.
  bool Ok = F.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
  if (Ok) {
    QByteArray Head = F.read(JfifHeadSize);
    // Overwrites the same 18 bytes in place, so the file keeps its length. Without a JFIF head
    // nothing is written and no error is shown.
    if (PatchJfifDensity(Head, X, Y))
      Ok = F.seek(0) && F.write(Head) == Head.size() && F.flush();
    F.close();
    Ok = Ok && F.error() == QFileDevice::NoError;
  }
  if (!Ok && ShowError)
    MessageDlg(MyStringCollection->S01(), mtError, mbOKOnly);
}

void TMainWin::WriteExifDpi(const QString &FileName, int X, int Y) {
  try {
    TimgData Data;
    if (!ReadFileMetadata(Data, FileName) || !Data.HasExif())
      return;
    Data.SetResolution(X, Y);
    // A failed write and an exception both end at the message below.
    if (Data.WriteExifToJpegFile(FileName))
      return;
  } catch (...) {
  }
  MessageDlg(MyStringCollection->S01(), mtError, mbOKOnly);
}

void TMainWin::CopyExifToFile(const QString &Source, const QString &Target, int X, int Y) {
  try {
    TImgIO IO;
    IO.ParamsFromFile(Target);
    // The copied Exif must state the target's size, not the source's.
    const int Width = IO.IOParams()->JPEG_FILEWIDTH, Height = IO.IOParams()->JPEG_FILEHEIGHT;
    TimgData Data;
    if (!ReadFileMetadata(Data, Source) || !Data.HasExif())
      return;
    Data.SetResolution(X, Y);
    Data.ExifObj()->SetImageSize(Width, Height);
    if (Data.WriteExifToJpegFile(Target))
      return;
  } catch (...) {
  }
  MessageDlg(MyStringCollection->S01(), mtError, mbOKOnly);
}
