#pragma once
// The pieces both GIF frame decoders share: the frame's data sub-blocks gathered into one
// buffer, the least-significant-bit-first code reader, the string table and the pixel cursor
// (sequential or interlaced rows). Each decoder applies its own rules for clear codes, end codes
// and bad codes on top of these.

#include <cstdint>
#include <memory>
#include <vector>

#include <QList>
#include <QRgb>

class TStream;

constexpr int GIFMaxCodes = 4096;

// Data sub-blocks (a length byte 1..255, then that many bytes) from the stream's position up to
// and including the zero-length one, read in large pieces straight into one buffer. The stream is
// left after the last byte used: after the terminator, or at the end when the stream ends first.
class TGIFSubBlocks {
public:
  enum TMode {
    sbData, // the data bytes alone
    sbRaw,  // the bytes as they are, length bytes and terminator included
    sbSkip  // nothing kept
  };
  void Read(TStream *Stream, TMode Mode = sbData);
  const uint8_t *Data() const { return FBuffer.get(); }
  size_t Size() const { return FSize; }
  // The zero-length sub-block was met, or the trailer stood in its place as the stream's last byte
  // (the trailer is then left to be read).
  bool Terminated = false;
  bool Truncated = false;  // a sub-block ran past the end of the stream (the bytes there are kept)

private:
  // Room for Size more bytes after the first Keep ones (the others are dropped).
  void Reserve(size_t Keep, size_t Size);

  std::unique_ptr<uint8_t[]> FBuffer;
  size_t FCapacity = 0;
  size_t FSize = 0;
};

// Codes of a given width from a byte buffer, least significant bit first.
class TGIFCodeReader {
public:
  TGIFCodeReader(const uint8_t *Data, size_t Size) : FData(Data), FSize(Size) {}
  // The next code; false when fewer than Width bits remain.
  bool Read(int Width, int &Code) {
    while (FCount < Width) {
      if (FPos >= FSize)
        return false;
      FBits |= uint32_t(FData[FPos++]) << FCount;
      FCount += 8;
    }
    Code = int(FBits & ((1u << Width) - 1));
    FBits >>= Width;
    FCount -= Width;
    return true;
  }
  // True when no whole byte is left unread (the bits still held are the last byte's padding).
  bool AllBytesUsed() const { return FPos >= FSize; }

private:
  const uint8_t *FData;
  size_t FSize;
  size_t FPos = 0;
  uint32_t FBits = 0;
  int FCount = 0;
};

// Rows of a Width x Height index buffer in the order the data fills them: 0, 1, 2 ... or the
// four interlace passes (0, 8, 16 ...; 4, 12 ...; 2, 6 ...; 1, 3 ...), passes without rows
// skipped. Bytes after the last row are dropped.
class TGIFPixelCursor {
public:
  TGIFPixelCursor(uint8_t *Pixels, int Width, int Height, bool Interlaced);
  bool Done() const { return FRow >= FHeight; }
  void Put(uint8_t Index) {
    if (FRow >= FHeight)
      return;
    FRowStart[FCol] = Index;
    if (++FCol == FWidth)
      NextRow();
  }
  // Puts the Length bytes of the string of Code: its last byte is Suffix[Code], the earlier ones
  // are found by walking Prefix back (the string table's layout).
  void PutString(int Code, int Length, const uint16_t *Prefix, const uint8_t *Suffix);

private:
  void NextRow();

  uint8_t *FPixels;
  int FWidth;
  int FHeight;
  bool FInterlaced;
  int FRow = 0;
  int FCol = 0;
  int FPass = 0;
  uint8_t *FRowStart = nullptr;
};

// The LZW string table: per code its prefix code, last byte, first byte and length. Codes below
// the clear code are the single bytes (their low 8 bits).
struct TGIFStringTable {
  uint16_t Prefix[GIFMaxCodes];
  uint8_t Suffix[GIFMaxCodes];
  uint8_t First[GIFMaxCodes];
  uint16_t Length[GIFMaxCodes];
  void InitRoots(int ClearCode);
  // Entry Code := string of Previous followed by Byte.
  void Set(int Code, int Previous, uint8_t Byte) {
    Prefix[Code] = uint16_t(Previous);
    Suffix[Code] = Byte;
    First[Code] = First[Previous];
    Length[Code] = uint16_t(Length[Previous] + 1);
  }
};

// A grey ramp of 2 ^ Bits entries from black to white (Bits clamped to 1..8): the colours of a
// frame that has no colour table at all.
QList<QRgb> GIFGreyRamp(int Bits);
