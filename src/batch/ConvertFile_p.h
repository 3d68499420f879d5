#pragma once
// The converter's reduced JPEG reads.

#include <QString>

class TOptionsInfo;

struct TReducedLoad {
  int Scale = 1;                     // JPEG_SCALE: 2 half, 3 quarter, 4 eighth
  int FullWidth = 0, FullHeight = 0; // as shown (EXIF orientation applied)
  int TargetWidth = 0, TargetHeight = 0;
};

// True when Source is a JPEG that the chain of O would first shrink by a fit resize and a
// reduced read still covers the target; Plan then says how.
bool PlanReducedJpegLoad(const QString &Source, const TOptionsInfo &O, TReducedLoad &Plan);
// Every published property of From into To.
void CopyOptions(const TOptionsInfo &From, TOptionsInfo &To);
