/*
 * Plans and runs lossless JPEG transforms with the external jpegtran. Turn letters are combined
 * with the EXIF orientation by multiplying small matrices; crop rectangles are mapped to stored
 * coordinates, snapped to 16-pixel blocks and mapped back. RunLosslessTool checks the paths, lets
 * the tool write to a temporary file, verifies it, passes it to the caller's Finish and then
 * replaces the target. The failure reason is kept per thread, so it must be read on the thread
 * that ran the tool and before that thread's next run. File times are handled by a separate pair
 * of functions.
 */
#include "LosslessJpeg.h"

#include <array>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "formats/jpeg/jpegfilt.h"
#include "platform/base/FileReplace.h"
#include "platform/base/OstrelUtils.h"

namespace {

// A turn or mirror as the 2 x 2 matrix it applies to centred pixel coordinates (y down).
using TTurn = std::array<int, 4>; // a b / c d: (x, y) -> (a x + b y, c x + d y)

constexpr TTurn Identity{1, 0, 0, 1};

// Matrix product: the result applies First, then Second, and swapping the arguments changes the
// outcome. ltRotate90 after ltFlipHorizontal gives {0, -1, -1, 0}, which is ltTransverse; the
// other order gives ltTranspose.
TTurn Compose(const TTurn &Second, const TTurn &First) {
  return {Second[0] * First[0] + Second[1] * First[2], Second[0] * First[1] + Second[1] * First[3],
          Second[2] * First[0] + Second[3] * First[2], Second[2] * First[1] + Second[3] * First[3]};
}

TTurn TurnOfCode(int Code) {
  switch (Code) {
  case ltFlipHorizontal: return {-1, 0, 0, 1};
  case ltFlipVertical: return {1, 0, 0, -1};
  case ltTranspose: return {0, 1, 1, 0};
  case ltTransverse: return {0, -1, -1, 0};
  case ltRotate90: return {0, -1, 1, 0};
  case ltRotate180: return {-1, 0, 0, -1};
  case ltRotate270: return {0, 1, -1, 0};
  // ltNone lands here too, so LosslessCodeForLetter can recognise "nothing to do" by comparing
  // matrices like any other code.
  default: return Identity;
  }
}

// The turn that shows a stored image upright by its EXIF orientation.
TTurn TurnOfOrientation(int Orientation) {
  switch (Orientation) {
  case 2: return TurnOfCode(ltFlipHorizontal);
  case 3: return TurnOfCode(ltRotate180);
  case 4: return TurnOfCode(ltFlipVertical);
  case 5: return TurnOfCode(ltTranspose);
  case 6: return TurnOfCode(ltRotate90);
  case 7: return TurnOfCode(ltTransverse);
  case 8: return TurnOfCode(ltRotate270);
  default: return Identity;
  }
}

// Halves go to the even neighbour.
int RoundHalfEven(double Value) {
  // floor rather than a cast, so that Fraction lies in 0 to below 1 for negative values as well.
  // 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2.
  const double Floor = std::floor(Value);
  const double Fraction = Value - Floor;
  int R = int(Floor);
  if (Fraction > 0.5 || (Fraction == 0.5 && (R % 2) != 0))
    ++R;
  return R;
}

// One edge pair of the crop on its axis: the start on a 16-pixel block, the size kept where
// it fits, else the start truncated and the far edge clipped.
void AlignAxis(int &Low, int &High, int Extent) {
  // With Extent 200, 24..123 has size 100; 24 / 16 = 1.5 rounds to 2, so it becomes 32..131. For
  // 108..199 the size is 92 and the start would round to 112, ending at 203, so the other branch
  // takes 96..187.
  const int Size = High - Low + 1;
  const int Rounded = RoundHalfEven(Low / 16.0) * 16;
  if (Rounded + Size - 1 <= Extent - 1) {
    Low = Rounded;
    High = Rounded + Size - 1;
  } else {
    Low = (Low / 16) * 16;
    // Truncating never moves a non-negative Low to the right, so the clip takes effect only when
    // High came in beyond the extent.
    High = std::min(Low + Size - 1, Extent - 1);
  }
}

// The real path the output replaces (links resolved, also for a target yet to be made).
QString RealTargetPath(const QString &Target) {
  const QFileInfo Info(Target);
  if (Info.exists())
    return Info.canonicalFilePath();
  // canonicalFilePath is empty for a path that does not exist, so for a new target the folder is
  // resolved and the name added. An empty result means the folder is missing too, which
  // RunLosslessTool reports.
  const QString Folder = QFileInfo(Info.absolutePath()).canonicalFilePath();
  return Folder.isEmpty() ? QString() : Folder + QLatin1Char('/') + Info.fileName();
}

// The tool's output as a whole JPEG: SOI, a header the reader takes, EOI at the end.
bool IsWholeJpeg(const QString &Path) {
  // Four bytes are the least that hold both markers without overlap.
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly) || F.size() < 4)
    return false;
  const QByteArray Head = F.read(2);
  F.seek(F.size() - 2);
  const QByteArray Tail = F.read(2);
  F.close();
  if (Head != QByteArray("\xFF\xD8", 2) || Tail != QByteArray("\xFF\xD9", 2))
    return false;
  // The two markers say nothing about what lies between them, so the header must also yield a
  // picture size. An exception from the reader counts as "not whole".
  try {
    TImgIO IO;
    IO.ParamsFromFileFormat(Path, ioJPEG);
    return !IO.AbortFlag() && IO.IOParams()->WIDTH > 0 && IO.IOParams()->HEIGHT > 0;
  } catch (...) {
    return false;
  }
}

// Why a JPEG the tool refused cannot be read whole, in plain words; empty when it reads cleanly.
QString JpegDamage(const QString &Path) {
  try {
    TPxBitmap Bitmap;
    TImgIO IO;
    IO.SetAttachedPxBitmap(&Bitmap);
    TIOParamsVals *P = IO.IOParams();
    // Cleared first, so that the count and code read below come from this load.
    P->JPEG_WARNINGCOUNT = 0;
    P->JPEG_WARNINGCODE = 0;
    IO.LoadFromFileFormat(Path, ioJPEG);
    IO.SetAttachedPxBitmap(nullptr);
    // A load that gave no picture is explained by the reader's own error; one that gave a picture
    // with warnings is explained by the warning code.
    if (IO.AbortFlag() || Bitmap.IsEmpty())
      return IO.LastError();
    return P->JPEG_WARNINGCOUNT > 0 ? JpegDamageReason(P->JPEG_WARNINGCODE) : QString();
  } catch (...) {
    // Empty makes RunLosslessTool fall back to its general message about the tool.
    return QString();
  }
}

} // namespace

QStringList LosslessOperationArgs(int Code) {
  switch (Code) {
  case ltFlipHorizontal: return {QStringLiteral("-flip"), QStringLiteral("horizontal")};
  case ltFlipVertical: return {QStringLiteral("-flip"), QStringLiteral("vertical")};
  case ltTranspose: return {QStringLiteral("-transpose")};
  case ltTransverse: return {QStringLiteral("-transverse")};
  case ltRotate90: return {QStringLiteral("-rotate"), QStringLiteral("90")};
  case ltRotate180: return {QStringLiteral("-rotate"), QStringLiteral("180")};
  case ltRotate270: return {QStringLiteral("-rotate"), QStringLiteral("270")};
  default: return {};
  }
}

int LosslessCodeForLetter(const QString &Letter, int Orientation, bool AutoOrientation) {
  int LetterCode;
  if (Letter == QLatin1String("H"))
    LetterCode = ltFlipHorizontal;
  else if (Letter == QLatin1String("V"))
    LetterCode = ltFlipVertical;
  else if (Letter == QLatin1String("L"))
    LetterCode = ltRotate270;
  else if (Letter == QLatin1String("R"))
    LetterCode = ltRotate90;
  else
    return -1;
  if (!AutoOrientation)
    return LetterCode;
  // The orientation's turn comes first and the letter's second, since the letter refers to what is
  // on screen. With orientation 6, "L" is ltRotate270 after ltRotate90, the identity, so the
  // answer is ltNone; "H" gives {0, 1, 1, 0}, ltTranspose.
  const TTurn Wanted = Compose(TurnOfCode(LetterCode), TurnOfOrientation(Orientation));
  // These eight turns are closed under composition, so one of them matches whatever the letter and
  // orientation are.
  for (int Code : {ltNone, ltFlipHorizontal, ltFlipVertical, ltTranspose, ltTransverse, ltRotate90, ltRotate180,
                   ltRotate270})
    if (TurnOfCode(Code) == Wanted)
      return Code;
  return LetterCode;
}

TRect MapCropRectToStored(const TRect &S, int W, int H, int Orientation, int &StoredWidth, int &StoredHeight) {
  const int L = S.Left, T = S.Top, R = S.Right, B = S.Bottom;
  // Orientations 5 to 8 exchange rows and columns, so the stored width is the shown height.
  const bool Swapped = Orientation >= 5 && Orientation <= 8;
  StoredWidth = Swapped ? H : W;
  StoredHeight = Swapped ? W : H;
  switch (Orientation) {
  case 2: return {W - 1 - R, T, W - 1 - L, B};
  case 3: return {W - 1 - R, H - 1 - B, W - 1 - L, H - 1 - T};
  case 4: return {L, H - 1 - B, R, H - 1 - T};
  case 5: return {T, L, B, R};
  // Corners are inclusive, hence W - 1 - x for a mirrored coordinate. Shown 100 x 200 with L 10, T
  // 20, R 29, B 59 becomes 20, 70, 59, 89 in a stored image of 200 x 100.
  case 6: return {T, W - 1 - R, B, W - 1 - L};
  case 7: return {H - 1 - B, W - 1 - R, H - 1 - T, W - 1 - L};
  case 8: return {H - 1 - B, L, H - 1 - T, R};
  default: return S;
  }
}

TRect AlignCropRect(const TRect &Stored, int StoredWidth, int StoredHeight) {
  TRect A = Stored;
  AlignAxis(A.Left, A.Right, StoredWidth);
  AlignAxis(A.Top, A.Bottom, StoredHeight);
  return A;
}

TRect LosslessCropArea(const TRect &Shown, int Width, int Height, int Orientation) {
  int StoredWidth = 0, StoredHeight = 0, W = 0, H = 0;
  // The blocks lie in the stored image, so the alignment has to happen there. For orientation 2
  // and width 100, shown 10..49 is stored 50..89, aligns to 48..87 and comes back as 12..51; the
  // shown left need not be a multiple of 16.
  const TRect Mapped = MapCropRectToStored(Shown, Width, Height, Orientation, StoredWidth, StoredHeight);
  const TRect Stored = AlignCropRect(Mapped, StoredWidth, StoredHeight);
  // Orientations 6 and 8 undo each other; the others undo themselves.
  const int Back = Orientation == 6 ? 8 : Orientation == 8 ? 6 : Orientation;
  return MapCropRectToStored(Stored, StoredWidth, StoredHeight, Back, W, H);
}

QString FindLosslessTool(const QString &Override) {
  // A set Override that is no file gives an empty result; PATH is not tried in its place.
  if (!Override.isEmpty())
    return FileExistsNotDir(Override) ? Override : QString();
  return QStandardPaths::findExecutable(QStringLiteral("jpegtran"));
}

namespace {
thread_local QString LosslessFailure;
thread_local bool LosslessWriteFailure = false;

// Returns false so that RunLosslessTool can record the reason and leave in one statement. Write is
// true for a temporary file that cannot be opened and for a failed replacement.
bool LosslessFailed(const QString &Why, bool Write = false) {
  LosslessFailure = Why;
  LosslessWriteFailure = Write;
  return false;
}
} // namespace

bool LosslessFailedToWrite() {
  return LosslessWriteFailure;
}

QString LosslessFailText(const QString &Head) {
  return Head + u'\n' + (LosslessFailure.isEmpty() ? QStringLiteral("the file could not be written") : LosslessFailure);
}

bool RunLosslessTool(const QString &Tool, const QStringList &Args, const QString &Source, const QString &Target,
                     const std::function<bool(const QString &Temp)> &Finish) {
  LosslessFailure.clear();
  LosslessWriteFailure = false;
  if (Tool.isEmpty())
    return LosslessFailed(QStringLiteral("the lossless JPEG tool (jpegtran) is not installed"));
  if (!FileExistsNotDir(Source))
    return LosslessFailed(QStringLiteral("the file no longer exists"));
  const QString Real = RealTargetPath(Target);
  if (Real.isEmpty())
    return LosslessFailed(QStringLiteral("the folder \"%1\" does not exist").arg(QFileInfo(Target).absolutePath()));
  // Made in the target's real folder so that the final rename stays within one file system. Until
  // auto-removal is switched off below, every early return deletes it.
  QTemporaryFile Temp(QFileInfo(Real).absolutePath() + QStringLiteral("/.tallowick-lossless-XXXXXX"));
  if (!Temp.open())
    return LosslessFailed(Temp.errorString(), true);
  // The name is final only once the file is open. Closing keeps the file, and the tool then writes
  // to it by name.
  const QString TempName = Temp.fileName();
  Temp.close();
  const int Exit = RunAndWait(Tool, QStringList(Args) << QStringLiteral("-outfile") << TempName << Source);
  // An exit code of 0 is not enough; the output itself has to pass the check before it may replace
  // anything.
  if (Exit != 0 || !IsWholeJpeg(TempName)) {
    // A damaged source is the usual cause: say so rather than blame the tool.
    if (const QString Damage = JpegDamage(Source); !Damage.isEmpty())
      return LosslessFailed(QStringLiteral("The file is damaged: %1.").arg(Damage));
    return LosslessFailed(QStringLiteral("the lossless JPEG tool could not transform the file"));
  }
  try {
    if (Finish && !Finish(TempName))
      return LosslessFailed(QStringLiteral("the transformed file could not be finished"));
  } catch (...) {
    return LosslessFailed(QStringLiteral("the transformed file could not be finished"));
  }
  // Cleared before the call and read straight after it, so that a non-zero value belongs to the
  // replacement and not to an earlier call.
  errno = 0;
  if (!ReplaceFileWithTemp(TempName, Real, true)) {
    const int Error = errno;
    return LosslessFailed(Error ? qt_error_string(Error) : QStringLiteral("the file could not be replaced"), true);
  }
  // The temporary name has become the target, so there is nothing left under it for the destructor
  // to delete.
  Temp.setAutoRemove(false);
  return true;
}

TFileStamp ReadFileStamp(const QString &Path) {
  TFileStamp S;
  struct stat St {};
  if (::stat(QFile::encodeName(Path).constData(), &St) != 0)
    return S;
  S.Sec = St.st_mtim.tv_sec;
  S.NSec = St.st_mtim.tv_nsec;
  S.Valid = true;
  return S;
}

bool WriteFileStamp(const QString &Path, const TFileStamp &Stamp, double PlusSeconds) {
  if (!Stamp.Valid)
    return false;
  // The shift is split into whole seconds and a nanosecond remainder. LosslessDateStep is 2.592 s:
  // a stamp with NSec 500000000 reaches 1092000000, which carries to 92000000 and three seconds
  // more.
  const int64_t Add = std::llround(PlusSeconds * 1e9);
  int64_t NSec = Stamp.NSec + Add % 1000000000;
  int64_t Sec = Stamp.Sec + Add / 1000000000;
  if (NSec >= 1000000000) {
    NSec -= 1000000000;
    // A negative shift leaves a negative remainder in C++, so a second is borrowed to keep NSec
    // within 0 to 999999999, the range utimensat accepts.
    ++Sec;
  } else if (NSec < 0) {
    NSec += 1000000000;
    --Sec;
  }
  timespec Times[2];
  // UTIME_OMIT leaves the access time as it is; only the modification time is set.
  Times[0].tv_sec = 0;
  Times[0].tv_nsec = UTIME_OMIT;
  Times[1].tv_sec = static_cast<time_t>(Sec);
  Times[1].tv_nsec = static_cast<long>(NSec);
  return ::utimensat(AT_FDCWD, QFile::encodeName(Path).constData(), Times, 0) == 0;
}
