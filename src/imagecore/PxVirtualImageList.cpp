/*
 * Keeps images in areas of one temporary file and maps them into memory on demand. Adding an image
 * places it in a free block or at the end of the used part, leaves it mapped for writing and
 * copies the rows in; reading maps it again for reading. GetBitmap hands out one counted copy per
 * image, and releasing it can write the pixels back. Growing the file or mapping further images
 * may unmap others, so a raw row pointer is only good until the next call that maps, places or
 * deletes.
 */
#include "imagecore/PxVirtualImageList.h"

#include <algorithm>
#include <cstring>

#include "imagecore/PxBitmap.h"
#include "imagecore/PxFileBuffer.h"
#include "imagecore/PxNumbers.h"
#include "platform/base/Exceptions.h"

namespace {

constexpr int64_t StartSize = 262144;

int64_t RowBytes(const TPxVirtualImage *I) {
  return CalcRowLen(I->Width, I->BitCount, 32);
}

int64_t PixelBytes(const TPxVirtualImage *I) {
  return int64_t(I->Height) * RowBytes(I);
}

int64_t AlphaRowBytes(const TPxVirtualImage *I) {
  return CalcRowLen(I->Width, 8, 32);
}

// The extra byte is the opacity flag between pixels and alpha rows. With 2 rows of 16 bytes and
// alpha rows of 8, the area takes 32 + 1 + 16 = 49 bytes.
int64_t AreaSize(const TPxVirtualImage *I) {
  return PixelBytes(I) + (I->HasAlpha ? int64_t(I->Height) * AlphaRowBytes(I) + 1 : 0);
}

bool Stored(TPxPixelFormatId F) {
  return F == px1Bit || F == px8Gray || F == pxRGB24;
}

// Anything but the two named formats counts as 24 bits, which holds only for a bitmap that has
// been through StorableBitmap.
int BitsOf(TPxPixelFormatId F) {
  return F == px1Bit ? 1 : F == px8Gray ? 8 : 24;
}

// Bitmap itself when its format is stored as it is, else a pxRGB24 copy in Holder.
TPxBitmap *StorableBitmap(TPxBitmap *Bitmap, std::unique_ptr<TPxBitmap> &Holder) {
  if (Stored(Bitmap->GetPixelFormat()))
    return Bitmap;
  Holder = std::make_unique<TPxBitmap>();
  Holder->Assign(Bitmap);
  Holder->SetPixelFormat(pxRGB24);
  return Holder.get();
}

} // namespace

TPxVirtualImageList::TPxVirtualImageList(const QString &Prefix)
    : FFile(std::make_unique<TPxFileBuffer>()), FFileSize(StartSize), FGrowStep(StartSize), FPrefix(Prefix) {
  TryEnsureFile();
}

bool TPxVirtualImageList::TryEnsureFile() {
  try {
    EnsureFile();
  } catch (const EFCreateError &) {
    // No temporary file: images get records without data until one can be made.
  }
  return FFile->IsAllocated();
}

TPxVirtualImageList::~TPxVirtualImageList() {
  try {
    ClearAll();
  } catch (...) {
    // The file goes with the buffer; nothing is left to save.
  }
}

void TPxVirtualImageList::EnsureFile() {
  // Free blocks are forgotten whenever the file is made or resized; Place comes here to grow only
  // when none of them fits.
  FFreeBlocks.clear();
  if (FFile->IsAllocated()) {
    // Mapped images are written back before the size changes, and each loses its Data pointer.
    UnmapAll();
    if (FFileSize > FFile->FileSize())
      FFile->ReserveFileSize(FFileSize);
    else
      FFile->SetFileSize(FFileSize);
    return;
  }
  // Without a file no image has an area: records placed meanwhile stay, without data.
  FNextFree = 0;
  if (!FFile->AllocateFile(FPrefix, 0))
    throw EFCreateError(QStringLiteral("Cannot create the image list's temporary file (%1)").arg(FPrefix));
  FFile->UnlinkName();
  try {
    FFile->ReserveFileSize(FFileSize);
  } catch (const EWriteError &E) {
    // A file that cannot take its first size is no file.
    FFile->Close();
    throw EFCreateError(E.Message());
  }
}

// Keeps three things in step: Data is set exactly while the image is in FMapped, and FMappedCount
// is the length of that list. The list runs from least to most recently used, so a hit moves the
// image to the back.
void TPxVirtualImageList::Map(TPxVirtualImage *Image, TPxScanlineAccess Access) {
  if (Image->Position < 0)
    return; // placed while there was no file: no data
  // Another access needs a new mapping; unmapping first writes pending pixels to the file, so the
  // new mapping sees them.
  if (Image->Data && Image->Access != Access)
    Unmap(Image);
  if (Image->Data) {
    FMapped.erase(std::find(FMapped.begin(), FMapped.end(), Image));
    FMapped.push_back(Image);
    return;
  }
  // The least recently used images go first. The second condition ends the loop when MaxMapped is
  // 0 or less, so one image can still be mapped.
  while (FMappedCount + 1 > MaxMapped && !FMapped.empty())
    Unmap(FMapped.front());
  Image->Data = FFile->Map(Access, Image->Size, Image->Position);
  Image->MappedSize = Image->Size;
  Image->Access = Access;
  ++FMappedCount;
  FMapped.push_back(Image);
}

void TPxVirtualImageList::Unmap(TPxVirtualImage *Image) {
  if (!Image->Data)
    return;
  uint8_t *Data = Image->Data;
  // The image is taken off the books before the file call, which may raise; UnmapAll relies on
  // this to get past an image that cannot be written.
  Image->Data = nullptr;
  FMapped.erase(std::find(FMapped.begin(), FMapped.end(), Image));
  --FMappedCount;
  FFile->Unmap(Data); // writes back a copy mapped for writing
}

void TPxVirtualImageList::UnmapAll() {
  // Every image is unmapped even when one cannot be written back; the first error is raised.
  std::exception_ptr First;
  while (!FMapped.empty()) {
    try {
      Unmap(FMapped.front());
    } catch (...) {
      if (!First)
        First = std::current_exception();
    }
  }
  if (First)
    std::rethrow_exception(First);
}

void TPxVirtualImageList::Place(TPxVirtualImage *Image) {
  const int64_t Size = AreaSize(Image);
  if (!FFile->IsAllocated() && !TryEnsureFile()) {
    Image->Position = -1;
    Image->Size = Size;
    return;
  }
  bool Reused = false;
  // First fit: the earliest freed block that is large enough is taken, not the closest in size.
  const auto Block =
      std::find_if(FFreeBlocks.begin(), FFreeBlocks.end(), [Size](const TFreeBlock &B) { return B.Size >= Size; });
  if (Block != FFreeBlocks.end()) {
    Image->Position = Block->Position;
    FFreeBlocks.erase(Block);
    Reused = true;
  } else {
    // The step is at least Size after this, and FNextFree never passes FFileSize, so one grow is
    // enough. In a new list an area of 3,000,000 bytes sets the step to 3,000,000 and the file to
    // 3,262,144; a second such area needs 6,000,000 and grows the file to 6,262,144.
    if (Size > FGrowStep)
      FGrowStep = Size + FLastSize;
    FLastSize = Size;
    if (FNextFree + Size > FFileSize) {
      FFileSize += FGrowStep;
      EnsureFile();
    }
    Image->Position = FNextFree;
  }
  Image->Size = Size;
  Map(Image, pxaWrite);
  // A reused block still holds the bytes of an earlier image. Zeroing also clears the opacity
  // flag, so AddImage with alpha starts fully transparent, not opaque.
  std::memset(Image->Data, 0, static_cast<size_t>(Size));
  // A reused block lies below FNextFree, which must not move back over later images.
  if (!Reused)
    FNextFree = Image->Position + Size;
}

TPxVirtualImage *TPxVirtualImageList::AddImage(int Width, int Height, bool HasAlpha, TPxPixelFormatId PixelFormat,
                                               int BitCount) {
  auto Image = std::make_unique<TPxVirtualImage>();
  Image->Width = Image->OrigWidth = std::max(0, Width);
  Image->Height = Image->OrigHeight = std::max(0, Height);
  Image->HasAlpha = HasAlpha;
  Image->PixelFormat = PixelFormat;
  Image->BitCount = BitCount;
  Place(Image.get());
  FImages.push_back(std::move(Image));
  return FImages.back().get();
}

// Expects the image mapped for writing with the bitmap's size and depth, as AddBitmap and
// UpdateFromBitmap arrange. Scanline 0 is the top row and goes last: with Height 3, row 0 lands at
// index 2.
void TPxVirtualImageList::WriteRows(TPxVirtualImage *Image, TPxBitmap *Bitmap) {
  if (!Image->Data)
    return;
  const int H = Image->Height;
  const int64_t Row = RowBytes(Image);
  const size_t N = static_cast<size_t>(std::min<int64_t>(Row, Bitmap->GetRowLen()));
  for (int Y = 0; Y < H; ++Y)
    std::memcpy(Image->Data + int64_t(H - 1 - Y) * Row, Bitmap->GetScanline(Y), N);
  if (!Image->HasAlpha)
    return;
  TPxBitmap *Alpha = Bitmap->GetAlphaChannel();
  const int64_t ARow = AlphaRowBytes(Image);
  uint8_t *Base = Image->Data + PixelBytes(Image);
  bool Opaque = true;
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *S = Alpha->GetScanline(Y);
    std::memcpy(Base + 1 + int64_t(H - 1 - Y) * ARow, S, static_cast<size_t>(Image->Width));
    // The test stops at the first value other than 255. The alpha rows are stored either way; the
    // flag only tells readers whether they need them.
    for (int X = 0; X < Image->Width && Opaque; ++X)
      Opaque = S[X] == 255;
  }
  Base[0] = Opaque ? 1 : 0;
}

TPxVirtualImage *TPxVirtualImageList::AddBitmap(TPxBitmap *Bitmap) {
  std::unique_ptr<TPxBitmap> Holder;
  TPxBitmap *B = StorableBitmap(Bitmap, Holder);
  const TPxPixelFormatId F = B->GetPixelFormat();
  TPxVirtualImage *Image = AddImage(B->GetWidth(), B->GetHeight(), B->HasAlphaChannel(), F, BitsOf(F));
  WriteRows(Image, B);
  return Image;
}

void TPxVirtualImageList::DeleteImage(TPxVirtualImage *Image) {
  // The pointer is only compared until it is found, so null or an image already deleted is
  // ignored.
  const auto It = std::find_if(FImages.begin(), FImages.end(), [Image](const auto &P) { return P.get() == Image; });
  if (It == FImages.end())
    return;
  if (Image->Position >= 0)
    FFreeBlocks.push_back(TFreeBlock{Image->Position, Image->Size});
  // A shared bitmap goes with its image, even when callers have not released it.
  FWrappers.erase(std::remove_if(FWrappers.begin(), FWrappers.end(),
                                 [Image](const TWrapper &W) { return W.Image == Image; }),
                  FWrappers.end());
  try {
    Unmap(Image);
  } catch (const Exception &) {
    // The pixels are being thrown away.
  }
  FImages.erase(It);
  // With no image left the file returns to one grow step and filling starts again at 0.
  if (FImages.empty()) {
    FFileSize = FGrowStep;
    FNextFree = 0;
    TryEnsureFile();
  }
}

void TPxVirtualImageList::CopyToBitmap(TPxVirtualImage *Image, TPxBitmap *Bitmap) {
  Map(Image, pxaRead);
  if (!Image->Data)
    return;
  const int W = Image->Width, H = Image->Height;
  // Grey comes in as grey and leaves as 24-bit colour through the converter.
  const TPxPixelFormatId Read = Image->BitCount == 1 ? px1Bit : Image->BitCount == 8 ? px8Gray : pxRGB24;
  if (Bitmap->GetWidth() != W || Bitmap->GetHeight() != H || Bitmap->GetPixelFormat() != Read)
    Bitmap->Allocate(W, H, Read);
  const int64_t Row = RowBytes(Image);
  const size_t N = static_cast<size_t>(std::min<int64_t>(Row, Bitmap->GetRowLen()));
  for (int Y = 0; Y < H; ++Y)
    std::memcpy(Bitmap->GetScanline(Y), Image->Data + int64_t(H - 1 - Y) * Row, N);
  if (Read == px8Gray)
    Bitmap->SetPixelFormat(pxRGB24);
  const uint8_t *Base = Image->Data + PixelBytes(Image);
  // A fully opaque alpha is not copied out: the bitmap then ends up without an alpha channel.
  if (Image->HasAlpha && Base[0] == 0) {
    TPxBitmap *Alpha = Bitmap->GetAlphaChannel();
    const int64_t ARow = AlphaRowBytes(Image);
    for (int Y = 0; Y < H; ++Y)
      std::memcpy(Alpha->GetScanline(Y), Base + 1 + int64_t(H - 1 - Y) * ARow, static_cast<size_t>(W));
    Alpha->SetFull(false);
  } else {
    Bitmap->RemoveAlphaChannel();
  }
}

void TPxVirtualImageList::UpdateFromBitmap(TPxVirtualImage *Image, TPxBitmap *Bitmap) {
  std::unique_ptr<TPxBitmap> Holder;
  TPxBitmap *B = StorableBitmap(Bitmap, Holder);
  const TPxPixelFormatId F = B->GetPixelFormat();
  Map(Image, pxaReadWrite);
  // An image that changes shape gets a new area. A grey image written back from its shared copy
  // comes here too, as that copy is 24-bit. Its old block is freed before Place, so the image may
  // get it back if the new size fits.
  if (B->GetWidth() != Image->Width || B->GetHeight() != Image->Height || BitsOf(F) != Image->BitCount ||
      B->HasAlphaChannel() != Image->HasAlpha) {
    Unmap(Image);
    // The old area is reused by later images.
    if (Image->Position >= 0)
      FFreeBlocks.push_back(TFreeBlock{Image->Position, Image->Size});
    // Placed again as a new image: the free values follow the new size too.
    Image->Width = Image->OrigWidth = B->GetWidth();
    Image->Height = Image->OrigHeight = B->GetHeight();
    Image->BitCount = BitsOf(F);
    Image->HasAlpha = B->HasAlphaChannel();
    Place(Image);
  }
  Image->PixelFormat = F;
  WriteRows(Image, B);
}

TPxVirtualImageList::TWrapper *TPxVirtualImageList::FindWrapper(const TPxBitmap *Bitmap) {
  for (TWrapper &W : FWrappers)
    if (W.Bitmap.get() == Bitmap)
      return &W;
  return nullptr;
}

TPxVirtualImageList::TWrapper *TPxVirtualImageList::FindWrapper(const TPxVirtualImage *Image) {
  for (TWrapper &W : FWrappers)
    if (W.Image == Image)
      return &W;
  return nullptr;
}

// The first call copies the pixels out, later ones only count: two calls return the same pointer
// and need two releases. The bitmap stays put when FWrappers grows, but a TWrapper pointer does
// not.
TPxBitmap *TPxVirtualImageList::GetBitmap(TPxVirtualImage *Image) {
  if (TWrapper *W = FindWrapper(Image)) {
    ++W->Count;
    return W->Bitmap.get();
  }
  auto B = std::make_unique<TPxBitmap>();
  CopyToBitmap(Image, B.get());
  FWrappers.push_back(TWrapper{Image, std::move(B), 1});
  Image->Wrapped = true;
  return FWrappers.back().Bitmap.get();
}

void TPxVirtualImageList::ReleaseBitmap(TPxBitmap *Bitmap, bool WriteBack) {
  TWrapper *W = FindWrapper(Bitmap);
  if (!W)
    return;
  if (Bitmap->Location() == pxTBitmap)
    Bitmap->SetLocation(pxInMemory);
  --W->Count;
  TPxVirtualImage *Image = W->Image;
  const bool Last = W->Count <= 0;
  // Writing back happens on any release that asks for it, not only the last, so the other holders'
  // changes to the shared bitmap are stored too.
  if (WriteBack)
    UpdateFromBitmap(Image, Bitmap);
  if (Last) {
    Image->Wrapped = false;
    FWrappers.erase(std::find_if(FWrappers.begin(), FWrappers.end(),
                                 [Bitmap](const TWrapper &X) { return X.Bitmap.get() == Bitmap; }));
  }
}

void TPxVirtualImageList::ReleaseBitmapOf(TPxVirtualImage *Image, bool WriteBack) {
  if (TWrapper *W = FindWrapper(Image))
    ReleaseBitmap(W->Bitmap.get(), WriteBack);
}

uint8_t *TPxVirtualImageList::GetImageBits(TPxVirtualImage *Image) {
  // While a shared bitmap is out, its pixels count, not the stored ones; its last scanline is the
  // bottom row. The size and format getters below follow the same rule.
  if (TWrapper *W = FindWrapper(Image))
    return W->Bitmap->IsEmpty() ? nullptr : W->Bitmap->GetScanline(W->Bitmap->GetHeight() - 1);
  Map(Image, pxaRead);
  return Image->Data;
}

uint8_t *TPxVirtualImageList::GetAlphaBits(TPxVirtualImage *Image) {
  if (!Image->HasAlpha)
    return nullptr;
  // The same access as in GetImageBits, so stored rows obtained there stay mapped at the same
  // address.
  Map(Image, pxaRead);
  if (!Image->Data)
    return nullptr;
  uint8_t *Base = Image->Data + PixelBytes(Image);
  return Base[0] ? nullptr : Base + 1;
}

int TPxVirtualImageList::GetWidth(TPxVirtualImage *Image) {
  const TWrapper *W = FindWrapper(Image);
  return W ? W->Bitmap->GetWidth() : Image->Width;
}

int TPxVirtualImageList::GetHeight(TPxVirtualImage *Image) {
  const TWrapper *W = FindWrapper(Image);
  return W ? W->Bitmap->GetHeight() : Image->Height;
}

int TPxVirtualImageList::GetBitCount(TPxVirtualImage *Image) {
  const TWrapper *W = FindWrapper(Image);
  return W ? W->Bitmap->GetBitCount() : Image->BitCount;
}

TPxPixelFormatId TPxVirtualImageList::GetPixelFormat(TPxVirtualImage *Image) {
  const TWrapper *W = FindWrapper(Image);
  return W ? W->Bitmap->GetPixelFormat() : Image->PixelFormat;
}

// Bitmaps still shared are destroyed here. An error from writing back is held until the list is
// empty and the file closed, so the list can be used again even when this raises.
void TPxVirtualImageList::ClearAll() {
  FWrappers.clear();
  std::exception_ptr Error;
  try {
    UnmapAll();
  } catch (...) {
    Error = std::current_exception();
  }
  FImages.clear();
  FMapped.clear();
  FMappedCount = 0;
  FFreeBlocks.clear();
  FNextFree = 0;
  FFile->Close();
  if (Error)
    std::rethrow_exception(Error);
}
