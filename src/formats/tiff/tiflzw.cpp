// The TIFF LZW decoder (a string table walked back from each code's last byte) and encoder
// (open-addressed hashing over 5003 slots, written in 254-byte blocks).

#include "formats/tiff/tiflzw.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/Stream.h"

namespace {

constexpr int CodeClear = 256;
constexpr int CodeEOI = 257;
constexpr int CodeFirst = 258;
constexpr int TableSize = 4096;
constexpr int MaxString = 4096;

struct TLZWDecoder {
  const uint8_t *Data = nullptr;
  int64_t Length = 0;
  int64_t Pos = 0;     // next byte to load into Bits
  uint64_t Bits = 0;   // loaded bits, the next code in the highest ones
  int BitCount = 0;
  int Width = 9;
  int NextFree = CodeFirst;
  int OldCode = -1;
  bool Ended = false;
  int Pending = 0;     // bytes of the last row handed out, dropped at the next call
  int Filled = 0;      // bytes in Out
  uint16_t Prefix[TableSize];
  uint16_t StrLen[TableSize];
  uint8_t Suffix[TableSize];
  uint8_t First[TableSize];
  std::vector<uint8_t> Out;

  TLZWDecoder() {
    for (int I = 0; I < 256; ++I) {
      Prefix[I] = 0;
      StrLen[I] = 1;
      Suffix[I] = uint8_t(I);
      First[I] = uint8_t(I);
    }
  }

  // The next code, or -1 when the data ends first.
  int NextCode() {
    if (BitCount < Width) {
      while (BitCount <= 56 && Pos < Length) {
        Bits |= uint64_t(Data[Pos++]) << (56 - BitCount);
        BitCount += 8;
      }
      if (BitCount < Width)
        return -1;
    }
    const int Code = int(Bits >> (64 - Width));
    Bits <<= Width;
    BitCount -= Width;
    return Code;
  }

  // Writes the string of Code at Out[Filled].
  void Emit(int Code) {
    const int L = StrLen[Code];
    uint8_t *P = Out.data() + Filled + L - 1;
    while (Code >= CodeFirst) {
      *P-- = Suffix[Code];
      Code = Prefix[Code];
    }
    *P = uint8_t(Code);
    Filled += L;
  }

  bool Add(int PrefixCode, uint8_t Byte) {
    if (NextFree >= TableSize)
      return false;
    Prefix[NextFree] = uint16_t(PrefixCode);
    Suffix[NextFree] = Byte;
    First[NextFree] = First[PrefixCode];
    StrLen[NextFree] = uint16_t(StrLen[PrefixCode] + 1);
    ++NextFree;
    if (NextFree >= 2047)
      Width = 12;
    else if (NextFree >= 1023)
      Width = 11;
    else if (NextFree >= 511)
      Width = 10;
    return true;
  }

  // Decodes until RowLength bytes are buffered; false on a corrupt code or the strip's end.
  bool Fill(int RowLength) {
    while (Filled < RowLength) {
      if (Ended)
        return false;
      int Code = NextCode();
      if (Code == CodeClear) {
        NextFree = CodeFirst;
        Width = 9;
        OldCode = -1;
        continue;
      }
      if (Code < 0 || Code == CodeEOI) {
        Ended = true;
        return false;
      }
      if (OldCode < 0) {
        if (Code >= CodeFirst)
          return false;
        Out[Filled++] = uint8_t(Code);
        OldCode = Code;
        continue;
      }
      if (Code < NextFree) {
        Emit(Code);
        if (!Add(OldCode, First[Code]))
          return false;
      } else if (Code == NextFree) {
        if (!Add(OldCode, First[OldCode]))
          return false;
        Emit(Code);
      } else {
        return false;
      }
      OldCode = Code;
    }
    return true;
  }
};

constexpr int HashSize = 5003;
constexpr int HashShift = 4;
constexpr int BlockBytes = 254;

struct TLZWEncoder {
  TStream *Stream = nullptr;
  int Width = 9;
  int MaxCode = 511;
  int NextFree = CodeFirst;
  int Prefix = -1;
  uint32_t Acc = 0;
  int AccBits = 0;
  int32_t Keys[HashSize];
  uint16_t Codes[HashSize];
  uint8_t Block[BlockBytes];
  int BlockLen = 0;

  void ClearHash() { std::memset(Keys, 0xFF, sizeof Keys); }

  void FlushBlock() {
    if (BlockLen > 0)
      Stream->WriteBuffer(Block, BlockLen);
    BlockLen = 0;
  }
  void PutCode(int Code) {
    Acc = (Acc << Width) | uint32_t(Code);
    AccBits += Width;
    while (AccBits >= 8) {
      AccBits -= 8;
      Block[BlockLen++] = uint8_t(Acc >> AccBits);
      if (BlockLen == BlockBytes)
        FlushBlock();
    }
    Acc &= (1u << AccBits) - 1;
  }
  void ResetTable() {
    ClearHash();
    NextFree = CodeFirst;
    Width = 9;
    MaxCode = 511;
  }

  void Encode(const uint8_t *Row, int Count) {
    int I = 0;
    if (Prefix < 0 && Count > 0)
      Prefix = Row[I++];
    for (; I < Count; ++I) {
      const int C = Row[I];
      const int32_t Key = (C << 12) + Prefix;
      int H = (C << HashShift) ^ Prefix;
      if (Keys[H] == Key) {
        Prefix = Codes[H];
        continue;
      }
      if (Keys[H] >= 0) {
        const int Disp = H == 0 ? 1 : HashSize - H;
        bool Found = false;
        do {
          H -= Disp;
          if (H < 0)
            H += HashSize;
          if (Keys[H] == Key) {
            Found = true;
            break;
          }
        } while (Keys[H] >= 0);
        if (Found) {
          Prefix = Codes[H];
          continue;
        }
      }
      PutCode(Prefix);
      Prefix = C;
      if (NextFree <= 4093) {
        Codes[H] = uint16_t(NextFree++);
        Keys[H] = Key;
        if (NextFree > MaxCode) {
          ++Width;
          MaxCode = (1 << Width) - 1;
        }
      } else {
        PutCode(CodeClear);
        ResetTable();
      }
    }
  }

  void Finish() {
    if (Prefix >= 0) {
      PutCode(Prefix);
      // The decoder adds an entry for this code too and may widen before the next one.
      if (NextFree <= 4093 && ++NextFree > MaxCode && Width < 12) {
        ++Width;
        MaxCode = (1 << Width) - 1;
      }
    }
    PutCode(CodeEOI);
    if (AccBits > 0) {
      Block[BlockLen++] = uint8_t(Acc << (8 - AccBits));
      AccBits = 0;
    }
    FlushBlock();
  }
};

} // namespace

uint8_t *TIFFLZWDecodeRow(const uint8_t *Data, int64_t DataLength, int RowLength, void *&State) {
  auto *D = static_cast<TLZWDecoder *>(State);
  if (!Data) {
    delete D;
    State = nullptr;
    return nullptr;
  }
  if (RowLength <= 0)
    return nullptr;
  if (!D) {
    D = new TLZWDecoder;
    State = D;
    D->Data = Data;
    D->Length = DataLength < 0 ? 0 : DataLength;
  }
  if (size_t(RowLength) + MaxString > D->Out.size())
    D->Out.resize(size_t(RowLength) + MaxString);
  if (D->Pending > 0) {
    D->Filled -= D->Pending;
    std::memmove(D->Out.data(), D->Out.data() + D->Pending, size_t(D->Filled));
    D->Pending = 0;
  }
  if (!D->Fill(RowLength)) {
    D->Ended = true;
    return nullptr;
  }
  D->Pending = RowLength;
  return D->Out.data();
}

void TIFFLZWEncodeRow(const uint8_t *Row, int Count, TStream *Stream, void *&State) {
  auto *E = static_cast<TLZWEncoder *>(State);
  if (!Row) {
    std::unique_ptr<TLZWEncoder> Owner(E);
    State = nullptr;
    if (E)
      E->Finish();
    return;
  }
  if (!E) {
    E = new TLZWEncoder;
    State = E;
    E->Stream = Stream;
    E->ClearHash();
    E->PutCode(CodeClear);
  }
  E->Encode(Row, Count);
}
