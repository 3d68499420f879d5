// TPxBitmap: construction, allocation, row access, palette and alpha channel.
#include "PxBitmap.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <utility>

#include "imagecore/PxBitmap_p.h"
#include "imagecore/PxFileBuffer.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxSystem.h"
#include "platform/Bitmap.h"
#include "platform/base/Exceptions.h"

int64_t DefaultFileThreshold = -1;

namespace {
constexpr int64_t FallbackFileThreshold = 33554432;

// The available memory, read again at most every 250 ms: bitmaps are made by the thousand (a
// view's objects, a sheet of thumbnails), and each reading opens /proc/meminfo.
int64_t RecentAvailableMemory() {
  static std::atomic<int64_t> Value{0};
  // Half the minimum makes the first call read the memory, while Now minus this value still fits
  // 64 bits.
  static std::atomic<int64_t> ReadAt{std::numeric_limits<int64_t>::min() / 2};
  const int64_t Now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  if (Now - ReadAt.load(std::memory_order_acquire) < 250)
    return Value.load(std::memory_order_relaxed);
  const int64_t Available = AvailablePhysicalMemory();
  // The value is stored before its time: a thread that sees the new time through the acquire load
  // also sees the value that belongs to it. Two threads may both take a reading, which only costs
  // time.
  Value.store(Available, std::memory_order_relaxed);
  ReadAt.store(Now, std::memory_order_release);
  return Available;
}
} // namespace

TPxBitmap::TPxBitmap() : FFileBuffer(std::make_unique<TPxFileBuffer>()) {
  FFileThreshold = DefaultFileThreshold;
  if (FFileThreshold == -1) {
    const int64_t Available = RecentAvailableMemory();
    FFileThreshold = Available > 0 ? Available / 2 : FallbackFileThreshold;
  }
}

TPxBitmap::TPxBitmap(int Width, int Height, TPxPixelFormatId Format) : TPxBitmap() {
  Allocate(Width, Height, Format);
}

std::unique_ptr<TPxBitmap> TPxBitmap::CreateAsAlpha(int Width, int Height, TPxStorageLocation OwnerLocation) {
  auto A = std::make_unique<TPxBitmap>();
  A->FIsAlphaChannel = true;
  // Set before Allocate, which starts from FLocation. The channel is then placed by its own size,
  // so it can be in memory while its owner is in a file.
  A->FLocation = OwnerLocation == pxTBitmap ? pxInMemory : OwnerLocation;
  A->Allocate(Width, Height, px8Gray);
  A->Fill(255);
  return A;
}

TPxBitmap::~TPxBitmap() {
  FreeImage(true);
}

// Mapped rows are released before the file is closed, and borrowed storage is only forgotten, not
// freed. FLocation, FPixelFormat and FFileThreshold survive, which lets Allocate call this and
// then allocate for the same location.
void TPxBitmap::FreeImage(bool FreeAlpha) {
  if (FreeAlpha)
    FAlphaChannel.reset();
  FPalette.reset();
  FPaletteCount = 0;
  // The pixels are being dropped: a row that cannot be written back any more does not matter.
  try {
    ReleaseMappedRows();
  } catch (const Exception &) {
  }
  FCurrentRow = nullptr;
  FMappedRows.clear();
  try {
    FFileBuffer->Close();
  } catch (const Exception &) {
  }
  if (FMemory && !FMemoryBorrowed)
    FreeVirtual(FMemory);
  FMemory = nullptr;
  FBits = nullptr;
  if (FTBitmap && !FTBitmapBorrowed)
    delete FTBitmap;
  FTBitmap = nullptr;
  FreeScanlineCache();
  FWidth = FHeight = FRowLen = FBitCount = 0;
  FFull = false;
  FTBitmapBorrowed = FMemoryBorrowed = false;
}

bool TPxBitmap::IsEmpty() {
  return GetWidth() == 0 || GetHeight() == 0 || GetRowLen() == 0 || GetBitCount() == 0;
}

void TPxBitmap::CheckTBitmapFormat(TPxPixelFormatId Format) const {
  const char *Name = Format == px32f     ? "px32f"
                     : Format == pxCMYK  ? "pxCMYK"
                     : Format == pxRGB48 ? "pxRGB48"
                                         : nullptr;
  if (Name)
    throw EInvalidOperation(
        QStringLiteral("%1 pixel format not allowed when Location=pxTBitmap").arg(QLatin1String(Name)));
}

void TPxBitmap::Allocate(int Width, int Height, TPxPixelFormatId PixelFormat) {
  // Checked before anything is freed, so a refused format leaves the present image intact.
  if (FLocation == pxTBitmap)
    CheckTBitmapFormat(PixelFormat);
  // A borrowed platform bitmap stays attached here, so AllocateStorage resizes the caller's
  // object. FreeImage would drop the pointer and a new, owned bitmap would be made instead.
  if (FTBitmap && FTBitmapBorrowed && FLocation == pxTBitmap) {
    FAlphaChannel.reset();
    FPalette.reset();
    FPaletteCount = 0;
    FreeScanlineCache();
  } else {
    FreeImage(true);
  }
  FWidth = Width;
  FHeight = Height;
  FPixelFormat = PixelFormat;
  AllocateStorage();
}

void TPxBitmap::AllocationFailed(const QString &Message) {
  FreeImage(false);
  throw EOutOfMemory(Message);
}

void TPxBitmap::AllocateStorage() {
  FFull = false;
  // Such a request gets no storage and raises nothing; callers find out through IsEmpty.
  if (FWidth <= 0 || FHeight <= 0 || FPixelFormat == pxNoFormat || FPixelFormat > pxRGB48)
    return;
  if (FLocation == pxTBitmap)
    CheckTBitmapFormat(FPixelFormat);
  if (FPixelFormat == px8Palette) {
    FPalette = std::make_unique<TPxPixelBGR24[]>(256);
    FPaletteCount = 256;
  }
  FBitCount = PxBitsPerPixel[FPixelFormat];
  const int64_t Len = CalcRowLen(FWidth, FBitCount, FRowAlignment);
  if (Len <= 0 || Len > std::numeric_limits<int32_t>::max())
    AllocationFailed(QStringLiteral("Image too large: %1 x %2").arg(FWidth).arg(FHeight));
  FRowLen = static_cast<int>(Len);
  // The product needs 64 bits: rows of 150000 bytes times 30000 rows make 4500000000 bytes, though
  // the row length alone fits an int.
  const int64_t Size = Len * FHeight;

  // The two tests can move the image either way, and a size equal to the threshold keeps the
  // location it has. FLocation itself changes, so the next allocation starts from the result of
  // this one.
  if (FLocation == pxTempFile && Size < FFileThreshold)
    FLocation = pxInMemory;
  if (FLocation == pxInMemory && Size > FFileThreshold)
    FLocation = pxTempFile;

  // Without a temporary file the image goes to memory even though it is above the threshold.
  if (FLocation == pxTempFile && !FFileBuffer->AllocateFile(QStringLiteral("IMG"), Size))
    FLocation = pxInMemory;

  if (FLocation == pxInMemory) {
    // The 32 spare bytes leave room to align the pixel base. An address with remainder 16 moves up
    // by 16, one with remainder 0 stays. FMemory keeps the unshifted address because that is the
    // one to free.
    FMemory = AllocVirtual(Size + 32);
    if (!FMemory)
      AllocationFailed(QStringLiteral("Out of memory allocating %1 x %2 pixels").arg(FWidth).arg(FHeight));
    const auto Address = reinterpret_cast<uintptr_t>(FMemory);
    FBits = static_cast<uint8_t *>(FMemory) + ((32 - Address % 32) % 32);
  } else if (FLocation == pxTBitmap) {
    EnsureTBitmap();
    // The recorded format changes too, so after allocating px16Gray here a caller must ask for the
    // format again before writing pixels.
    if (FPixelFormat == px16Gray) {
      FPixelFormat = px8Gray;
      FBitCount = 8;
    }
    const TPixelFormat PF = TBitmapFormatOf(FPixelFormat);
    try {
      // Emptied first, so that the format is set while there are no pixels, and only then sized.
      FTBitmap->SetSize(0, 0);
      FTBitmap->SetPixelFormat(PF);
      FTBitmap->SetSize(FWidth, FHeight);
    } catch (const EOutOfMemory &E) {
      AllocationFailed(E.Message());
    }
    // The platform bitmap decides its own row stride, which replaces the length calculated above.
    FRowLen = FTBitmap->BytesPerLine();
    BuildScanlineCache();
    UpdateTBitmapPalette();
  }
  FFull = false;
}

TPxPixelFormatId TPxBitmap::GetPixelFormat() {
  if (FLocation == pxTBitmap)
    SyncWithTBitmap();
  return FPixelFormat;
}

int TPxBitmap::GetBitCount() {
  if (FLocation == pxTBitmap)
    SyncWithTBitmap();
  return FBitCount;
}

int TPxBitmap::GetHeight() {
  if (FLocation == pxTBitmap)
    SyncWithTBitmap();
  return FHeight;
}

int TPxBitmap::GetWidth() {
  if (FLocation == pxTBitmap)
    SyncWithTBitmap();
  return FWidth;
}

int TPxBitmap::GetRowLen() {
  if (FLocation == pxTBitmap)
    SyncWithTBitmap();
  return FRowLen;
}

uint8_t *TPxBitmap::GetScanline(int Row) {
  switch (FLocation) {
  // Rows lie bottom-up: with a height of 100, row 0 starts 99 row lengths after FBits and row 99
  // at FBits. The cast keeps the offset in 64 bits.
  case pxInMemory: return FBits + static_cast<int64_t>(FRowLen) * (FHeight - 1 - Row);
  case pxTempFile: {
    if (FCurrentRow) {
      // The pointer is cleared before Unmap, which can raise on write-back; otherwise a later call
      // would unmap the same row again.
      uint8_t *Old = std::exchange(FCurrentRow, nullptr);
      FFileBuffer->Unmap(Old);
    }
    // Unlike the memory block, the file holds its rows top-down, so row 0 is at offset 0.
    FCurrentRow = FFileBuffer->Map(Access(), FRowLen, static_cast<int64_t>(Row) * FRowLen);
    return FCurrentRow;
  }
  case pxTBitmap: {
    if (!FTBitmap)
      return nullptr;
    // Read as const so that the check does not itself detach the image. The cached addresses are
    // taken again while a painter is active, when the pixels are shared with another image, or
    // when the first row has moved.
    const QImage &Img = std::as_const(*FTBitmap).Image();
    if (FTBitmap->Painting() || !Img.isDetached() || FRowCache.empty() ||
        Img.constBits() != FRowCache.front())
      BuildScanlineCache();
    return Row >= 0 && Row < static_cast<int>(FRowCache.size()) ? FRowCache[Row] : nullptr;
  }
  }
  return nullptr;
}

uint8_t *TPxBitmap::GetScanlineMapped(int Row) {
  if (FLocation != pxTempFile)
    return GetScanline(Row);
  uint8_t *P = FFileBuffer->Map(Access(), FRowLen, static_cast<int64_t>(Row) * FRowLen);
  // The position in this list is the index ReleaseScanline expects.
  FMappedRows.push_back(P);
  return P;
}

void TPxBitmap::ReleaseScanline(int Index) {
  if (FLocation != pxTempFile || Index < 0 || Index >= static_cast<int>(FMappedRows.size()))
    return;
  uint8_t *P = FMappedRows[Index];
  // Erasing shifts the later indexes down: of three mapped rows, releasing index 0 turns the
  // former 1 and 2 into 0 and 1. Releasing from the highest index down avoids this. The entry goes
  // before Unmap, so a raised error does not leave it listed.
  FMappedRows.erase(FMappedRows.begin() + Index);
  FFileBuffer->Unmap(P);
}

void TPxBitmap::ReleaseMappedRows() {
  // Every row is released; the first write-back error is raised afterwards.
  QString Error;
  if (FCurrentRow) {
    uint8_t *P = std::exchange(FCurrentRow, nullptr);
    try {
      FFileBuffer->Unmap(P);
    } catch (const Exception &E) {
      Error = E.Message();
    }
  }
  // Each row leaves the list before it is unmapped, so the loop ends even if every Unmap raises.
  while (!FMappedRows.empty()) {
    uint8_t *P = FMappedRows.back();
    FMappedRows.pop_back();
    try {
      FFileBuffer->Unmap(P);
    } catch (const Exception &E) {
      if (Error.isEmpty())
        Error = E.Message();
    }
  }
  if (!Error.isEmpty())
    throw EWriteError(Error);
}

QString TPxBitmap::TempFileName() const {
  return FLocation == pxTempFile && FFileBuffer->IsAllocated() ? FFileBuffer->FileName() : QString();
}

TPxPixelBGR24 TPxBitmap::GetPaletteColor(int Index) {
  if (Index < 0 || Index >= FPaletteCount || !FPalette)
    return TPxPixelBGR24{};
  return FPalette[Index];
}

void TPxBitmap::SetPaletteColor(int Index, const TPxPixelBGR24 &Color) {
  if (Index < 0 || Index >= FPaletteCount || !FPalette)
    return;
  FPalette[Index] = Color;
  // In the pxTBitmap location each call rebuilds the whole colour table and the row cache. To
  // change many entries, write through Palette() and call UpdateTBitmapPalette once.
  UpdateTBitmapPalette();
}

int TPxBitmap::GetPaletteCount() {
  return FPaletteCount;
}

void TPxBitmap::UpdateTBitmapPalette() {
  if (FLocation != pxTBitmap || !FTBitmap || FPaletteCount <= 0 || !FPalette ||
      FTBitmap->PixelFormat() != pf8bit)
    return;
  // The table has 256 entries whatever the palette count, so every 8-bit pixel value finds a
  // colour; the surplus ones are black.
  QList<QRgb> Table(256);
  for (int I = 0; I < 256; ++I)
    Table[I] = I < FPaletteCount ? qRgb(FPalette[I].r, FPalette[I].g, FPalette[I].b) : qRgb(0, 0, 0);
  FTBitmap->SetColorTable(Table);
  // The colour table change may have detached the image: row addresses are taken again.
  BuildScanlineCache();
}

TPxBitmap *TPxBitmap::GetAlphaChannel() {
  if (FIsAlphaChannel)
    return nullptr;
  // Asking is enough to add a channel, so code that only wants to know uses HasAlphaChannel. The
  // size comes from the getters, which first follow a changed platform bitmap.
  if (!FAlphaChannel)
    FAlphaChannel = CreateAsAlpha(GetWidth(), GetHeight(), FLocation);
  return FAlphaChannel.get();
}

void TPxBitmap::RemoveAlphaChannel() {
  FAlphaChannel.reset();
}
