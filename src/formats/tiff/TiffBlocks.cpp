// The TIFF reader's strips and tiles: each block read whole, its bits reversed for fill order 2,
// decompressed row by row (or inflated whole), and its rows converted into the bitmap; tile rows
// are converted in a tile-wide row and the part inside the page copied.

#include <algorithm>
#include <cstring>

#include <libdeflate.h>
#include <zlib.h>

#include "formats/tiff/TiffDecode_p.h"
#include "formats/tiff/tifccitt.h"
#include "imagecore/PxBitRows.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxPackBits.h"
#include "platform/base/Stream.h"

namespace {

// Buffers of one plane, kept from block to block.
struct TPlaneWork {
  std::vector<uint8_t> Data, Row, Ref, Inflated;
  z_stream Z{};
  bool ZReady = false;
  libdeflate_decompressor *Fast = nullptr;
  TPlaneWork() = default;
  TPlaneWork(const TPlaneWork &) = delete;
  TPlaneWork &operator=(const TPlaneWork &) = delete;
  ~TPlaneWork() {
    if (ZReady)
      inflateEnd(&Z);
    if (Fast)
      libdeflate_free_decompressor(Fast);
  }
};

// Rows of one block of one plane.
class TRowSource {
public:
  TRowSource(const TTIFFVars &V, const TTIFFLayout &L, TPlaneWork &W, int Rows, TTIFFLZWDecompressorProc LZW)
      : FV(V), FL(L), FW(W), FRows(Rows), FLZW(LZW) {
    if (L.ReverseBits)
      for (uint8_t &B : FW.Data)
        ReverseBitsInByte(B);
    if (FW.Row.size() < size_t(L.RowBytes) + 1)
      FW.Row.resize(size_t(L.RowBytes) + 1);
    if (L.Compression >= 2 && L.Compression <= 4)
      FW.Ref.assign(size_t(L.RowBytes) + 1, 0xFF);
    if (L.Compression == 8 || L.Compression == 32946)
      Inflate();
  }
  ~TRowSource() {
    if (FState)
      FLZW(nullptr, 0, 0, FState);
  }
  TRowSource(const TRowSource &) = delete;
  TRowSource &operator=(const TRowSource &) = delete;

  // The next row, or nullptr when the data ends first (Failed tells a coding error).
  uint8_t *Next() {
    if (FDone >= FRows)
      return nullptr;
    const int64_t RB = FL.RowBytes;
    uint8_t *Data = FW.Data.data();
    const int64_t Size = int64_t(FW.Data.size());
    uint8_t *Row = FW.Row.data();
    uint8_t *R = nullptr;
    switch (FL.Compression) {
    case 1:
      if (FPos + RB <= Size) {
        R = Data + FPos;
        FPos += RB;
      }
      break;
    case 2:
      if (FPos < Size) {
        FPos += DecodeMHRow(Data + FPos, Size - FPos, Row, FL.BlockWidth);
        R = Row;
      }
      break;
    case 3:
      if (FBit < Size * 8) {
        FBit = FV.T4Options & 1 ? DecodeFaxRow2D(Data, Size, FBit, Row, FW.Ref.data(), FL.BlockWidth, true)
                                : DecodeFaxRow1D(Data, Size, FBit, Row, FL.BlockWidth, true);
        R = Row;
      }
      break;
    case 4:
      if (FBit < Size * 8) {
        // Group 4 has no EOL codes: the Group 3 options (fill bits) do not apply to it.
        FBit = DecodeFaxRow2D(Data, Size, FBit, Row, FW.Ref.data(), FL.BlockWidth, false);
        R = Row;
      }
      break;
    case 5:
      R = FLZW(Data, Size, int(RB), FState);
      if (!R)
        Failed = true;
      break;
    case 8:
    case 32946:
      if ((FDone + 1) * RB <= FInflated)
        R = FW.Inflated.data() + FDone * RB;
      else
        Failed = true;
      break;
    case 32773:
      if (FPos < Size) {
        size_t Written = 0;
        FPos += int64_t(PackBitsDecode(Data + FPos, size_t(Size - FPos), Row, size_t(RB), &Written));
        if (Written == size_t(RB))
          R = Row;
      }
      break;
    default: break;
    }
    if (R)
      ++FDone;
    return R;
  }

  bool Failed = false;

private:
  // The whole block through zlib, into at most the block's rows.
  void Inflate() {
    const size_t Want = size_t(FL.RowBytes) * size_t(FRows);
    // A block cannot inflate to more than deflate's largest ratio of its bytes.
    const size_t Room = std::min<size_t>(Want, FW.Data.size() * 1032 + 64);
    if (FW.Inflated.size() < Room)
      FW.Inflated.resize(Room);
    // libdeflate inflates a whole block fastest; blocks it refuses (cut short, or holding more
    // than the rows) go through zlib, which keeps what it could inflate.
    if (!FW.Fast)
      FW.Fast = libdeflate_alloc_decompressor();
    size_t Out = 0;
    if (FW.Fast && libdeflate_zlib_decompress(FW.Fast, FW.Data.data(), FW.Data.size(), FW.Inflated.data(), Room,
                                              &Out) == LIBDEFLATE_SUCCESS) {
      FInflated = int64_t(Out);
      return;
    }
    z_stream &Z = FW.Z;
    if (!FW.ZReady) {
      if (inflateInit(&Z) != Z_OK)
        return;
      FW.ZReady = true;
    } else if (inflateReset(&Z) != Z_OK) {
      return;
    }
    Z.next_in = FW.Data.data();
    Z.avail_in = uInt(std::min<size_t>(FW.Data.size(), UINT32_MAX));
    Z.next_out = FW.Inflated.data();
    Z.avail_out = uInt(Room);
    inflate(&Z, Z_FINISH);
    FInflated = int64_t(Room - Z.avail_out);
  }

  const TTIFFVars &FV;
  const TTIFFLayout &FL;
  TPlaneWork &FW;
  int FRows;
  TTIFFLZWDecompressorProc FLZW;
  void *FState = nullptr;
  int64_t FInflated = 0;
  int64_t FPos = 0;
  int64_t FBit = 0;
  int FDone = 0;
};

// Bytes of a block's data that can matter: its rows uncompressed, a generous multiple of them
// compressed.
int64_t BlockReadCap(const TTIFFLayout &L, int Rows) {
  const int64_t Raw = L.RowBytes * Rows;
  return L.Compression == 1 ? Raw : Raw * 16 + 65536;
}

} // namespace

bool ReadTIFFBlock(TStream *Stream, int64_t Base, const TTIFFLayout &L, int64_t I, int64_t Cap,
                   std::vector<uint8_t> &Data) {
  Data.clear();
  if (I >= int64_t(L.Offsets->size()))
    return false;
  const int64_t Size = Stream->Size();
  const int64_t Offset = Base + (*L.Offsets)[size_t(I)];
  if (Offset < 0 || Offset >= Size)
    return false;
  int64_t Length = I < int64_t(L.Counts->size()) ? (*L.Counts)[size_t(I)] : 0;
  if (Length <= 0 || Length > Size - Offset)
    Length = Size - Offset;
  Length = std::min(Length, Cap);
  Data.resize(size_t(Length));
  if (!TIFFReadAt(Stream, Offset, Data.data(), Length))
    Data.clear();
  return !Data.empty();
}

void DecodeTIFFBlocks(TStream *Stream, int64_t Base, const TTIFFVars &V, const TTIFFLayout &L,
                      TTIFFRowConverter &Converter, TPxBitmap *Bitmap, TPxMask *Mask,
                      TTIFFLZWDecompressorProc LZW, TIOProgressState &Progress) {
  const TPxPixelFormatId Format = Bitmap->GetPixelFormat();
  const int PixelBits = PxBitsPerPixel[Format];
  // Strips write whole rows; tiles write parts of rows and must read the rest back.
  TPxAccessScope Scope(Bitmap, L.Tiled ? pxaReadWrite : pxaWrite);
  const bool Direct = L.BlockWidth == L.Width;
  std::vector<uint8_t> Row(Direct ? 0 : size_t((int64_t(L.BlockWidth) * PixelBits + 7) / 8));
  std::vector<uint8_t> MaskRow(Mask ? size_t(L.BlockWidth) : 0);
  const int64_t PerPlane = L.Across * L.Down;
  Progress.Done = 0;
  Progress.PerUnit = 100.0 / (double(L.Height) * double(L.Across));
  std::vector<uint8_t *> Rows(size_t(L.Planes));
  std::vector<std::unique_ptr<TPlaneWork>> Work;
  for (int P = 0; P < L.Planes; ++P)
    Work.push_back(std::make_unique<TPlaneWork>());
  for (int64_t B = 0; B < PerPlane && !Progress.Aborted(); ++B) {
    const int X0 = int((B % L.Across) * L.BlockWidth);
    const int Y0 = int((B / L.Across) * L.BlockHeight);
    const int Visible = int(std::min<int64_t>(L.BlockHeight, L.Height - Y0));
    const int Rows0 = L.Tiled ? L.BlockHeight : Visible;
    const int Cols = int(std::min<int64_t>(L.BlockWidth, L.Width - X0));
    std::vector<std::unique_ptr<TRowSource>> Sources;
    bool Missing = false;
    for (int P = 0; P < L.Planes; ++P) {
      TPlaneWork &W = *Work[size_t(P)];
      Missing |= !ReadTIFFBlock(Stream, Base, L, int64_t(P) * PerPlane + B, BlockReadCap(L, Rows0), W.Data);
      Sources.push_back(std::make_unique<TRowSource>(V, L, W, Rows0, LZW));
    }
    if (Missing) {
      Progress.Advance(Visible);
      continue; // a block without data leaves its pixels as they are
    }
    for (int R = 0; R < Visible && !Progress.Aborted(); ++R) {
      bool Ok = true;
      for (int P = 0; P < L.Planes && Ok; ++P) {
        Rows[size_t(P)] = Sources[size_t(P)]->Next();
        Ok = Rows[size_t(P)] != nullptr;
      }
      if (!Ok) {
        // Data ending inside a block: the rows so far are kept; a coding error fails the page.
        for (const auto &S : Sources)
          if (S->Failed)
            Progress.Fail(L.Compression == 5 ? QStringLiteral("the LZW data is damaged")
                                             : QStringLiteral("the Deflate data is damaged"));
        break;
      }
      const int Y = Y0 + R;
      uint8_t *BitmapRow = Bitmap->GetScanline(Y);
      uint8_t *Dst = Direct ? BitmapRow : Row.data();
      uint8_t *MaskDst = Mask ? (Direct ? Mask->GetScanline(Y) : MaskRow.data()) : nullptr;
      Converter.Convert(Rows.data(), Direct ? L.Width : L.BlockWidth, Dst, MaskDst);
      if (!Direct) {
        if (PixelBits == 1)
          CopyBitRun(BitmapRow, Row.data(), X0, Bitmap->GetRowLen(), Cols, 0);
        else
          std::memcpy(BitmapRow + int64_t(X0) * PixelBits / 8, Row.data(), size_t(int64_t(Cols) * PixelBits / 8));
        if (Mask)
          std::memcpy(Mask->GetScanline(Y) + X0, MaskRow.data(), size_t(Cols));
      }
      Progress.Advance();
    }
  }
}
