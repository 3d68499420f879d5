#pragma once
// Fixtures of the image-core tests.

#include <QDir>
#include <QStringList>
#include <vector>

#include "TestUtils.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSystem.h"

// Points the image core's temporary files at a fresh folder for one test.
class TempFolderScope {
public:
  TempFolderScope() { SetPxTempFolder(FDir.path()); }
  ~TempFolderScope() { SetPxTempFolder(QString()); }
  const twtest::TempDir &Dir() const { return FDir; }
  QStringList Files() const { return QDir(FDir.path()).entryList(QDir::Files); }

private:
  twtest::TempDir FDir;
};

// A bitmap that chooses storage by Threshold (0: every image in a file).
inline void MakeBitmap(TPxBitmap &B, int W, int H, TPxPixelFormatId F, int64_t Threshold = 1 << 30) {
  B.SetFileThreshold(Threshold);
  B.Allocate(W, H, F);
}

// Writes a pattern that differs in every byte position of every row.
inline void FillPattern(TPxBitmap &B, int Seed = 0) {
  const int Bytes = B.GetRowLen();
  for (int Y = 0; Y < B.GetHeight(); ++Y) {
    uint8_t *Row = B.GetScanline(Y);
    for (int X = 0; X < Bytes; ++X)
      Row[X] = static_cast<uint8_t>(Seed + Y * 31 + X * 7 + 1);
  }
}

// Every row of a bitmap, top first, as bytes.
inline std::vector<QByteArray> Rows(TPxBitmap &B) {
  std::vector<QByteArray> R;
  TPxAccessScope Scope(&B, pxaRead);
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    R.emplace_back(reinterpret_cast<const char *>(B.GetScanline(Y)), B.GetRowLen());
  return R;
}
