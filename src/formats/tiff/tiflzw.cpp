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

// The decoder keeps everything decoded since the last Clear in one buffer: a table entry is the
// place and length of its string there (an entry's string is its prefix's string followed by
// the byte after it), so a code is one copy. Rows are handed out from the same buffer.
struct TLZWDecoder {
  const uint8_t *Data = nullptr;
  int64_t Length = 0;
  int64_t Pos = 0;   // next byte to load into Bits
  uint64_t Bits = 0; // loaded bits, the next code in the highest ones
  int BitCount = 0;
  int Width = 9;
  int NextFree = CodeFirst;
  int OldCode = -1;
  bool Ended = false;
  // Pre-6.0 ("old-style") LZW: codes least significant bit first, widths growing at 512, 1024
  // and 2048 rather than one code early.
  bool Compat = false;
  size_t RowStart = 0; // the row being filled
  size_t Have = 0;     // bytes in Hist
  int Pending = 0;     // length of the row handed out last, dropped at the next call
  uint32_t Offset[TableSize];
  uint16_t StrLen[TableSize];
  std::vector<uint8_t> Hist;
  std::vector<uint8_t> Row;

  TLZWDecoder() {
    for (int I = 0; I < 256; ++I) {
      Offset[I] = 0;
      StrLen[I] = 1;
    }
  }

  void Reset() {
    Pos = 0;
    Bits = 0;
    BitCount = 0;
    Width = 9;
    NextFree = CodeFirst;
    OldCode = -1;
    Ended = false;
    RowStart = Have = 0;
    Pending = 0;
    Compat = false;
  }

  // Decodes until RowLength bytes are buffered; false on a corrupt code or the strip's end.
  // The state lives in locals here: stores into the buffer may alias any member.
  bool Fill(int RowLength) {
    const uint8_t *const In = Data;
    const int64_t Len = Length;
    int64_t P = Pos;
    uint64_t B = Bits;
    int Count = BitCount;
    int W = Width;
    int Free = NextFree;
    int Old = OldCode;
    size_t Start = RowStart;
    size_t H = Have;
    if (Hist.size() < Start + size_t(RowLength) + MaxString + 16)
      Hist.resize(Start + size_t(RowLength) + MaxString + 16);
    uint8_t *O = Hist.data();
    uint32_t *const Off = Offset;
    uint16_t *const SLen = StrLen;
    bool Ok = true;
    while (H - Start < size_t(RowLength)) {
      if (Ended) {
        Ok = false;
        break;
      }
      if (Compat) {
        while (Count < W && P < Len) {
          B |= uint64_t(In[P++]) << Count;
          Count += 8;
        }
        if (Count < W) {
          Ended = true;
          Ok = false;
          break;
        }
      } else if (Count < W) {
        if (P + 8 <= Len) {
          uint64_t V;
          std::memcpy(&V, In + P, 8);
          V = __builtin_bswap64(V);
          const int Take = (64 - Count) >> 3;
          B |= (V >> (64 - 8 * Take)) << (64 - Count - 8 * Take);
          P += Take;
          Count += 8 * Take;
        } else {
          while (Count <= 56 && P < Len) {
            B |= uint64_t(In[P++]) << (56 - Count);
            Count += 8;
          }
        }
        if (Count < W) {
          Ended = true;
          Ok = false;
          break;
        }
      }
      int Code;
      if (Compat) {
        Code = int(B & ((uint64_t(1) << W) - 1));
        B >>= W;
      } else {
        Code = int(B >> (64 - W));
        B <<= W;
      }
      Count -= W;
      if (Code == CodeClear) {
        // The table's strings die: keep only the row being filled.
        if (Start > 0) {
          std::memmove(O, O + Start, H - Start);
          H -= Start;
          Start = 0;
        }
        Free = CodeFirst;
        W = 9;
        Old = -1;
        continue;
      }
      if (Code == CodeEOI) {
        Ended = true;
        Ok = false;
        break;
      }
      // A full table takes no more entries (12-bit codes cannot name them); Clear resets it.
      if (Code < 256) {
        if (Old >= 0 && Free < TableSize) {
          Off[Free] = Off[Old];
          SLen[Free] = uint16_t(SLen[Old] + 1);
          ++Free;
        }
        Off[Code] = uint32_t(H);
        O[H++] = uint8_t(Code);
        Old = Code;
      } else if (Old < 0 || Code > Free || Code >= TableSize) {
        Ok = false;
        break;
      } else {
        // The new entry: the previous string and the first byte of this one, which follows
        // it in the buffer.
        const bool Repeat = Code == Free;
        const uint32_t Src = Repeat ? Off[Old] : Off[Code];
        const int L = Repeat ? SLen[Old] + 1 : SLen[Code];
        if (Free < TableSize) {
          Off[Free] = Off[Old];
          SLen[Free] = uint16_t(SLen[Old] + 1);
          ++Free;
        }
        if (Repeat) {
          // The string overlaps its own end by one byte.
          for (int I = 0; I < L; ++I)
            O[H + size_t(I)] = O[Src + uint32_t(I)];
        } else {
          std::memcpy(O + H, O + Src, size_t(L));
        }
        Off[Code] = uint32_t(H);
        H += size_t(L);
        Old = Code;
      }
      W = Compat ? (Free >= 2048 ? 12 : Free >= 1024 ? 11 : Free >= 512 ? 10 : 9)
                 : (Free >= 2047 ? 12 : Free >= 1023 ? 11 : Free >= 511 ? 10 : 9);
    }
    Pos = P;
    Bits = B;
    BitCount = Count;
    Width = W;
    NextFree = Free;
    OldCode = Old;
    RowStart = Start;
    Have = H;
    return Ok;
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
  // One freed decoder per thread is kept for the next strip: pages of many small strips would
  // otherwise spend their time setting up tables.
  thread_local std::unique_ptr<TLZWDecoder> Spare;
  auto *D = static_cast<TLZWDecoder *>(State);
  if (!Data) {
    if (D && !Spare)
      Spare.reset(D);
    else
      delete D;
    State = nullptr;
    return nullptr;
  }
  if (RowLength <= 0)
    return nullptr;
  if (!D) {
    if (Spare) {
      D = Spare.release();
      D->Reset();
    } else {
      D = new TLZWDecoder;
    }
    State = D;
    D->Data = Data;
    D->Length = DataLength < 0 ? 0 : DataLength;
    // Old-style strips start with Clear written least significant bit first.
    D->Compat = D->Length >= 2 && Data[0] == 0 && (Data[1] & 1) != 0;
  }
  D->RowStart += size_t(D->Pending);
  D->Pending = 0;
  if (!D->Fill(RowLength)) {
    D->Ended = true;
    return nullptr;
  }
  D->Pending = RowLength;
  // A copy: callers may change the row (the predictor), and the buffer holds the strings.
  if (D->Row.size() < size_t(RowLength))
    D->Row.resize(size_t(RowLength));
  std::memcpy(D->Row.data(), D->Hist.data() + D->RowStart, size_t(RowLength));
  return D->Row.data();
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
