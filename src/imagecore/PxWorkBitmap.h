#pragma once
// TPxWorkBitmap: a plain heap block of rows (bottom-up, 32-bit aligned) for the intermediate byte
// and float planes of the processing filters. Contents are not cleared. Allocation failure and
// a row length beyond 32 bits raise EOutOfMemory.

#include <cstdint>

class TPxWorkBitmap {
public:
  TPxWorkBitmap() = default;
  // Allocates when Width and Height are positive.
  TPxWorkBitmap(int Width, int Height, int BitsPerPixel);
  ~TPxWorkBitmap();
  TPxWorkBitmap(const TPxWorkBitmap &) = delete;
  TPxWorkBitmap &operator=(const TPxWorkBitmap &) = delete;

  // Nothing when size and depth are unchanged (the block and its contents stay).
  void Allocate(int Width, int Height, int BitsPerPixel);
  void Free();

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int BitsPerPixel() const { return FBitsPerPixel; }
  int RowLen() const { return FRowLen; }
  uint8_t *GetScanline(int Row) { return FBits + static_cast<int64_t>(FHeight - 1 - Row) * FRowLen; }
  uint8_t *GetByteAddress(int Row, int X) { return GetScanline(Row) + X; }
  float *GetFloatAddress(int Row, int X) {
    return reinterpret_cast<float *>(GetScanline(Row) + 4 * static_cast<int64_t>(X));
  }

private:
  int FWidth = 0;
  int FHeight = 0;
  int FBitsPerPixel = 0;
  int FRowLen = 0;
  uint8_t *FBits = nullptr;
};
