#pragma once
// The lossless JPEG tool (jpegtran of libjpeg-turbo) and how its output replaces a file: the
// tool writes an exclusive, dot-named temporary file beside the target's real path, which must
// parse as a JPEG, takes the caller's finishing touches and the target's permission bits, and
// is renamed over the target once; on any failure it goes and the target stays as it was.
// Also the browser's transform codes and crop geometry, and file times kept to the nanosecond.
// Nothing here raises; GUI thread or any thread (no widgets).

#include <cstdint>
#include <functional>

#include <QString>
#include <QStringList>

#include "platform/base/Types.h"

// Transform codes (0 only resets the EXIF orientation; the tool is not run).
enum : int {
  ltNone = 0,
  ltFlipHorizontal = 2,
  ltFlipVertical = 3,
  ltTranspose = 4,
  ltTransverse = 5,
  ltRotate90 = 6,
  ltRotate180 = 7,
  ltRotate270 = 8
};

// The tool's options for a code ("-rotate", "90" ...); empty for 0 and unknown codes.
QStringList LosslessOperationArgs(int Code);
// The code that turns what is shown into what the letter asks ("H", "V", "L", "R"): with
// AutoOrientation the image is shown turned by its EXIF orientation, so the letter is composed
// with that turn (the result is stored upright, orientation 1); without, the letter alone.
// -1 for an unknown letter.
int LosslessCodeForLetter(const QString &Letter, int Orientation, bool AutoOrientation);

// The displayed crop rectangle (inclusive corners) of an image shown Width x Height, mapped to
// the stored orientation of a file with that EXIF orientation; StoredWidth/Height receive the
// stored image size.
TRect MapCropRectToStored(const TRect &Shown, int Width, int Height, int Orientation, int &StoredWidth,
                          int &StoredHeight);
// Aligns the stored rectangle's left and top to 16-pixel blocks keeping its size where it fits
// (see the .cpp for the rule).
TRect AlignCropRect(const TRect &Stored, int StoredWidth, int StoredHeight);
// The area (inclusive corners, in the shown orientation) that a lossless crop of Shown writes:
// mapped to the stored orientation, aligned to the blocks and mapped back.
TRect LosslessCropArea(const TRect &Shown, int Width, int Height, int Orientation);

// The tool: Override when it is set, else "jpegtran" found on PATH; empty when there is none.
QString FindLosslessTool(const QString &Override);

// Runs Tool with Args, then "-outfile" T and Source, and replaces Target by T as the header
// says. Finish, when given, works on T before the rename (false abandons the job). True only
// when Target now holds the tool's output.
bool RunLosslessTool(const QString &Tool, const QStringList &Args, const QString &Source, const QString &Target,
                     const std::function<bool(const QString &Temp)> &Finish = {});
// Head, then on the next line why the calling thread's last RunLosslessTool failed, in plain
// words (or a general reason when it has none).
QString LosslessFailText(const QString &Head);
// Whether the calling thread's last RunLosslessTool failed to write its output (the folder, the
// target), rather than on the source or the tool.
bool LosslessFailedToWrite();

// A file's modification time with nanoseconds (Valid false when it cannot be read).
struct TFileStamp {
  int64_t Sec = 0;
  int64_t NSec = 0;
  bool Valid = false;
};
TFileStamp ReadFileStamp(const QString &Path);
// Sets the modification time to Stamp plus PlusSeconds (nothing for an invalid stamp).
bool WriteFileStamp(const QString &Path, const TFileStamp &Stamp, double PlusSeconds = 0);
// The lossless transforms' date rule: 0.00003 day later.
constexpr double LosslessDateStep = 0.00003 * 86400.0;
