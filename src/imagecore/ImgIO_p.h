#pragma once
// Internals of TImgIO: the per-format descriptors of the shared load and save skeletons, and
// the guard that finishes a call an exception leaves.

#include <exception>
#include <new>

#include "imagecore/ImgIO.h"
#include "platform/base/Exceptions.h"

// The reason an exception gives for a failed read, as LastError keeps it.
inline QString ReasonOf(const std::exception &E) {
  if (const auto *X = dynamic_cast<const Exception *>(&E))
    return X->Message();
  if (dynamic_cast<const std::bad_alloc *>(&E))
    return QStringLiteral("not enough memory");
  return QString::fromUtf8(E.what());
}

// How a format's loaders differ.
struct TIOLoadFormat {
  int Type;
  bool Alpha;         // the reader can return transparency
  bool ViewDpiFile;   // file loads give the view the image's DPI
  bool ViewDpiStream; // stream loads do
  bool AdjustDpi;     // AutoAdjustDPI applies
};

// Pixel-format rules of the savers.
enum : int {
  prKeep,  // unchanged
  pr24Bit, // neither pxRGB24 nor px1Bit: converted to pxRGB24 in place
  prPNM    // pxRGB24, px1Bit and pxRGB48 kept, others converted
};

// How a format's savers differ.
struct TIOSaveFormat {
  int Type;
  int FileRule;
  int StreamRule;
  bool NormalizeExif;    // file saves put the EXIF fields in order first
  bool Markers;          // the JPEG marker update
  const char *Signature; // stream block written when StreamHeaders is on, or nullptr
  bool PatchWhenAborted; // the block's length is written even after an aborted write
};

// Runs AbortFlag := true and DoFinishWork when an exception leaves the scope.
class TIOFinishGuard {
public:
  explicit TIOFinishGuard(TImgIO *IO) : FIO(IO), FExceptions(std::uncaught_exceptions()) {}
  ~TIOFinishGuard() {
    if (std::uncaught_exceptions() > FExceptions) {
      FIO->FAbortFlag = true;
      try {
        FIO->DoFinishWork();
      } catch (...) {
      }
    }
  }
  TIOFinishGuard(const TIOFinishGuard &) = delete;
  TIOFinishGuard &operator=(const TIOFinishGuard &) = delete;

private:
  TImgIO *FIO;
  int FExceptions;
};
