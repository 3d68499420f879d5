#pragma once
// TPxVirtualImageList: many images in one temporary file, the few most recently used mapped in
// memory (at most MaxMapped). Images enter as TPxBitmap copies and leave as raw rows or as
// TPxBitmap copies shared while in use.
//
// File layout of an image's area: Height rows of CalcRowLen(Width, BitCount, 32) bytes, bottom
// row first; then, with alpha, one byte (non-zero: the alpha is fully opaque) and Height alpha
// rows of CalcRowLen(Width, 8, 32) bytes, bottom row first.
//
// Pixel formats: px1Bit, px8Gray and pxRGB24 are stored as they are; other formats are stored
// as pxRGB24. Copies come back as px1Bit or pxRGB24.
// Errors: a file that cannot be created leaves the list without one: images then get records
// without data (nothing is copied in or out) until a later image can make the file. A file that
// cannot be grown (its blocks are allocated at the grow) or written back raises EWriteError; a
// failed read raises EReadError. The file's name is removed as soon as it is open, so nothing is
// left behind on any exit. One thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "imagecore/PxDefs.h"

class TPxBitmap;
class TPxFileBuffer;

struct TPxVirtualImage {
  int64_t Position = 0; // -1: placed while the list had no file, so no data
  int64_t Size = 0;
  int64_t MappedSize = 0;
  uint8_t *Data = nullptr; // the mapped copy, or none
  bool Wrapped = false;    // a shared TPxBitmap is out (GetBitmap)
  int32_t OrigWidth = 0, OrigHeight = 0;
  bool HasAlpha = false;
  TPxScanlineAccess Access = 0;
  int32_t Width = 0, Height = 0;
  int32_t BitCount = 0;
  TPxPixelFormatId PixelFormat = pxNoFormat;
};

class TPxVirtualImageList {
public:
  explicit TPxVirtualImageList(const QString &Prefix);
  ~TPxVirtualImageList();
  TPxVirtualImageList(const TPxVirtualImageList &) = delete;
  TPxVirtualImageList &operator=(const TPxVirtualImageList &) = delete;

  // A copy of Bitmap (size, format, alpha).
  TPxVirtualImage *AddBitmap(TPxBitmap *Bitmap);
  // An area for an image without pixels (zeros).
  TPxVirtualImage *AddImage(int Width, int Height, bool HasAlpha, TPxPixelFormatId PixelFormat, int BitCount);
  void DeleteImage(TPxVirtualImage *Image);

  // A bitmap of the image, shared by every caller until each releases it.
  TPxBitmap *GetBitmap(TPxVirtualImage *Image);
  // Gives a shared bitmap back, writing its pixels into the image first with WriteBack.
  void ReleaseBitmap(TPxBitmap *Bitmap, bool WriteBack);
  void ReleaseBitmapOf(TPxVirtualImage *Image, bool WriteBack);

  void CopyToBitmap(TPxVirtualImage *Image, TPxBitmap *Bitmap);
  void UpdateFromBitmap(TPxVirtualImage *Image, TPxBitmap *Bitmap);

  // The first stored (bottom) row; valid until the image is unmapped or changed.
  uint8_t *GetImageBits(TPxVirtualImage *Image);
  // The first stored alpha row, or none without alpha or with fully opaque alpha.
  uint8_t *GetAlphaBits(TPxVirtualImage *Image);
  int GetWidth(TPxVirtualImage *Image);
  int GetHeight(TPxVirtualImage *Image);
  int GetBitCount(TPxVirtualImage *Image);
  TPxPixelFormatId GetPixelFormat(TPxVirtualImage *Image);
  int GetOrigWidth(TPxVirtualImage *Image) const { return Image->OrigWidth; }
  int GetOrigHeight(TPxVirtualImage *Image) const { return Image->OrigHeight; }
  void SetOrigWidth(TPxVirtualImage *Image, int Value) { Image->OrigWidth = Value; }
  void SetOrigHeight(TPxVirtualImage *Image, int Value) { Image->OrigHeight = Value; }

  // Deletes every image and the file (a new one is made on the next add).
  void ClearAll();

  int ImageCount() const { return static_cast<int>(FImages.size()); }
  int MappedCount() const { return FMappedCount; }
  int64_t FileSize() const { return FFileSize; }
  int64_t GrowStep() const { return FGrowStep; }
  int MaxMapped = 10;

private:
  struct TWrapper {
    TPxVirtualImage *Image;
    std::unique_ptr<TPxBitmap> Bitmap;
    int Count;
  };
  struct TFreeBlock {
    int64_t Position;
    int64_t Size;
  };

  void EnsureFile();
  // EnsureFile without raising when the file cannot be created; true when the list has a file.
  bool TryEnsureFile();
  void Map(TPxVirtualImage *Image, TPxScanlineAccess Access);
  void Unmap(TPxVirtualImage *Image);
  void UnmapAll();
  // Finds room for Image (its sizes set) and maps it for writing.
  void Place(TPxVirtualImage *Image);
  void WriteRows(TPxVirtualImage *Image, TPxBitmap *Bitmap);
  TWrapper *FindWrapper(const TPxBitmap *Bitmap);
  TWrapper *FindWrapper(const TPxVirtualImage *Image);

  std::unique_ptr<TPxFileBuffer> FFile;
  int64_t FFileSize = 262144;
  std::vector<std::unique_ptr<TPxVirtualImage>> FImages;
  std::vector<TPxVirtualImage *> FMapped; // least recently used first
  std::vector<TFreeBlock> FFreeBlocks;
  int64_t FNextFree = 0;
  int64_t FGrowStep = 262144;
  int FMappedCount = 0;
  std::vector<TWrapper> FWrappers;
  int64_t FLastSize = 0;
  QString FPrefix;
};
