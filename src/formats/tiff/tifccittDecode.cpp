// CCITT row decoding: runs through the per-colour lookups, two-dimensional modes against the
// reference line, end-of-line codes with fill, and uncompressed-mode extensions.

#include <algorithm>
#include <cstring>

#include "formats/tiff/tifccitt.h"
#include "formats/tiff/tifccitt_p.h"

using namespace ccitt;

namespace {

// Bits of a block from a bit position; bits past the end read as 0.
struct TBits {
  const uint8_t *Data;
  int64_t Length;
  int64_t Pos;

  int64_t Left() const { return Length * 8 - Pos; }
  // The next 32 bits, most significant first.
  uint32_t Peek() const {
    int64_t B = Pos >> 3;
    uint64_t V = 0;
    for (int I = 0; I < 5; ++I, ++B)
      V = (V << 8) | (B >= 0 && B < Length ? Data[B] : 0);
    return uint32_t(V >> (8 - (Pos & 7)));
  }
  void Skip(int N) { Pos += N; }
  // At an end of line (11 or more zero bits and a one): true, the code consumed with its fill.
  bool TakeEOL() {
    const int64_t Start = Pos;
    int Zeros = 0;
    while (Left() > 0) {
      const uint32_t P = Peek();
      if (P == 0) {
        Zeros += 32;
        Pos += 32;
        continue;
      }
      const int Z = __builtin_clz(P);
      Zeros += Z;
      Pos += Z;
      break;
    }
    if (Zeros >= 11 && Left() > 0) {
      Pos += 1;
      return true;
    }
    Pos = Start;
    return false;
  }
  bool AtEOL() const { return Left() > 0 && (Peek() >> 21) == 0; }
  // After a bad code: on to the next end of line (left unconsumed), or to the data's end.
  void SyncEOL() {
    while (Left() > 11) {
      const uint32_t P = Peek();
      const int Z = P == 0 ? 32 : __builtin_clz(P);
      if (Z >= 11)
        return;
      Pos += Z + 1;
    }
    Pos = Length * 8;
  }
};

enum : int { rcEOL = -1, rcEnd = -2, rcBad = -3 };

// One run of a colour: make-up codes and a terminating code. Returns the run, rcEOL at an end
// of line (left unconsumed), rcEnd when the data is used up, or rcBad at bits that start no code
// (left unconsumed).
int ReadRun(TBits &B, bool White) {
  const TRunEntry *T = RunTable(White);
  int Run = 0;
  for (;;) {
    if (B.Left() <= 0)
      return rcEnd;
    if (B.AtEOL())
      return rcEOL;
    const TRunEntry &E = T[B.Peek() >> (32 - RunPeekBits)];
    if (E.Length == 0)
      return rcBad;
    if (E.Length > B.Left())
      return rcEnd;
    B.Skip(E.Length);
    Run += E.Run;
    if (E.Run < 64)
      return Run;
  }
}

// A bad code ends its row: what was decoded stays, the rest is white, and the next row starts
// at the next end of line (Sync) or one bit on.
void EndBadRow(TBits &B, bool Sync) {
  if (Sync)
    B.SyncEOL();
  else
    B.Skip(1);
}

// One-dimensional row; the row is white on entry.
void Decode1D(TBits &B, uint8_t *Row, int Width, bool Sync) {
  bool White = true;
  bool Codes = false;
  int64_t A0 = 0;
  while (A0 < Width) {
    const int64_t Before = B.Pos;
    const int Run = ReadRun(B, White);
    if (Run == rcEnd)
      break;
    if (Run == rcBad) {
      EndBadRow(B, Sync);
      return;
    }
    if (Run == rcEOL) {
      if (!Codes) {
        if (!B.TakeEOL())
          break;
        continue;
      }
      B.Pos = Before; // the next row starts with it
      if (!White)
        PaintBlack(Row, Width, int(A0), Width);
      return;
    }
    Codes = true;
    if (!White)
      PaintBlack(Row, Width, int(A0), int(std::min<int64_t>(A0 + Run, Width)));
    A0 += Run;
    White = !White;
  }
}

// Uncompressed mode after its extension code: pixels until an exit code.
void DecodeUncompressed(TBits &B, uint8_t *Row, int Width, int &A0, bool &White) {
  for (;;) {
    if (B.Left() <= 0)
      return;
    const uint32_t P = B.Peek();
    const int Zeros = P == 0 ? 32 : __builtin_clz(P);
    if (Zeros > 10 || Zeros + 1 > B.Left()) {
      B.Skip(int(std::min<int64_t>(B.Left(), 12)));
      return;
    }
    B.Skip(Zeros + 1);
    const int From = std::max(A0, 0);
    if (Zeros <= 4) {
      // Zeros white pixels, then one black pixel.
      PaintBlack(Row, Width, From + Zeros, From + Zeros + 1);
      A0 = From + Zeros + 1;
    } else if (Zeros == 5) {
      A0 = From + 5;
    } else {
      // Exit: Zeros - 6 white pixels, then the colour of what follows.
      A0 = From + Zeros - 6;
      if (B.Left() > 0) {
        White = (B.Peek() >> 31) == 0;
        B.Skip(1);
      }
      return;
    }
    if (A0 >= Width)
      return;
  }
}

void Decode2D(TBits &B, uint8_t *Row, const uint8_t *Ref, int Width, bool EOLs) {
  const TModeEntry *Modes = ModeTable();
  int A0 = -1;
  bool White = true;
  while (A0 < Width) {
    if (B.Left() <= 0)
      break;
    if (B.AtEOL()) {
      // An end of line inside a row ends it; without EOLs it ends the data.
      if (EOLs && A0 >= 0) {
        if (!White)
          PaintBlack(Row, Width, A0, Width);
        return;
      }
      if (!EOLs || !B.TakeEOL())
        break;
      continue;
    }
    const TModeEntry &M = Modes[B.Peek() >> (32 - ModePeekBits)];
    if (M.Mode == mdNone) {
      EndBadRow(B, EOLs);
      return;
    }
    if (M.Length > B.Left())
      break;
    B.Skip(M.Length);
    const int B1 = FindB1(Ref, Width, A0, White);
    switch (M.Mode) {
    case mdPass: {
      const int B2 = FindColour(Ref, Width, B1, White);
      if (!White)
        PaintBlack(Row, Width, A0, B2);
      A0 = std::max(B2, A0);
      if (B2 >= Width)
        A0 = Width;
      break;
    }
    case mdHorizontal: {
      const int R1 = ReadRun(B, White);
      const int R2 = R1 < 0 ? R1 : ReadRun(B, !White);
      if (R1 == rcBad || R2 == rcBad) {
        EndBadRow(B, EOLs);
        return;
      }
      if (R1 < 0 || R2 < 0) {
        if (!White)
          PaintBlack(Row, Width, A0, Width);
        return;
      }
      const int64_t Start = std::max(A0, 0);
      const int64_t Mid = std::min<int64_t>(Start + R1, Width);
      const int64_t End = std::min<int64_t>(Mid + R2, Width);
      PaintBlack(Row, Width, int(White ? Mid : Start), int(White ? End : Mid));
      A0 = int(End);
      break;
    }
    case mdExt:
      if (B.Left() >= 3 && (B.Peek() >> 29) == 7) {
        B.Skip(3);
        DecodeUncompressed(B, Row, Width, A0, White);
      } else {
        B.Skip(std::min<int64_t>(B.Left(), 3));
      }
      break;
    default: {
      static const int Offsets[] = {0, 0, 0, 0, 1, 2, 3, -1, -2, -3};
      const int A1 = std::clamp(B1 + Offsets[M.Mode], std::max(A0, 0), Width);
      if (!White)
        PaintBlack(Row, Width, A0, A1);
      A0 = A1;
      White = !White;
      break;
    }
    }
  }
  if (A0 < Width && !White)
    PaintBlack(Row, Width, A0, Width);
}

void ClearRow(uint8_t *Row, int Width) {
  std::memset(Row, 0xFF, size_t((Width + 7) / 8));
}

} // namespace

int64_t DecodeMHRow(const uint8_t *Data, int64_t Length, uint8_t *Row, int Width) {
  ClearRow(Row, Width);
  TBits B{Data, Length, 0};
  Decode1D(B, Row, Width, false);
  return std::min<int64_t>((B.Pos + 7) / 8, Length);
}

int64_t DecodeFaxRow1D(const uint8_t *Data, int64_t Length, int64_t BitPos, uint8_t *Row, int Width, bool EOLs) {
  ClearRow(Row, Width);
  TBits B{Data, Length, BitPos};
  // Each row starts at an end of line: what a damaged row left before it is passed over.
  if (EOLs)
    B.SyncEOL();
  Decode1D(B, Row, Width, EOLs);
  return B.Pos;
}

int64_t DecodeFaxRow2D(const uint8_t *Data, int64_t Length, int64_t BitPos, uint8_t *Row,
                       uint8_t *RefLine, int Width, bool EOLs) {
  ClearRow(Row, Width);
  TBits B{Data, Length, BitPos};
  bool OneD = false;
  if (EOLs)
    B.SyncEOL();
  if (EOLs && B.TakeEOL() && B.Left() > 0) {
    OneD = (B.Peek() >> 31) != 0;
    B.Skip(1);
  }
  if (OneD)
    Decode1D(B, Row, Width, EOLs);
  else
    Decode2D(B, Row, RefLine, Width, EOLs);
  std::memcpy(RefLine, Row, size_t((Width + 7) / 8));
  return B.Pos;
}
