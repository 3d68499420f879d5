// CCITT row encoding: run codes, two-dimensional modes against the reference line, end-of-line
// codes, and the bits carried from row to row of a strip.

#include <algorithm>
#include <cstring>

#include "formats/tiff/tifccitt.h"
#include "formats/tiff/tifccitt_p.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxSystem.h"

using namespace ccitt;

namespace {

// Eleven zeros and a one, the shortest pattern the decoder's TakeEOL accepts.
constexpr TCode EOLCode{0x001, 12};

// Collects code bits in a buffer large enough for any coding of one row.
class TBitWriter {
public:
  // The buffer allows 12 bits a pixel plus slack, and Put does no bounds check, so this size is
  // what keeps a row inside it. The carried bits sit at the top of CarryByte and move to the low
  // end of FAcc: count 3 and 0xA0 give 101.
  TBitWriter(int Width, int CarryCount, uint8_t CarryByte)
      : FBuf(size_t(Width / 8 + 1) * 12 + 32), FAcc(CarryByte >> (8 - CarryCount)), FBits(CarryCount) {}

  // FAcc keeps the pending bits right-aligned, at most 7 between calls, so a 13-bit code still
  // fits easily. With 101 pending, the 8-bit code 0x35 makes 11 bits: 0xA6 goes out and 101 stays.
  void Put(uint32_t Bits, int Length) {
    FAcc = (FAcc << Length) | (Bits & ((1u << Length) - 1));
    FBits += Length;
    while (FBits >= 8) {
      FBits -= 8;
      FBuf[FLen++] = uint8_t(FAcc >> FBits);
    }
    FAcc &= (1u << FBits) - 1;
  }
  void Put(const TCode &C) { Put(C.Bits, C.Length); }
  void PadToByte() {
    if (FBits > 0)
      Put(0, 8 - FBits);
  }
  // Writes the whole bytes; the partial byte goes back to the carry.
  void Flush(TStream *Stream, int FillOrder, bool &Aborted, int &CarryCount, uint8_t &CarryByte) {
    // Only finished bytes are reversed. The carry stays most significant bit first, so a byte
    // shared by two rows is reversed once, after the later row completes it.
    if (FillOrder == 2)
      for (size_t I = 0; I < FLen; ++I)
        ReverseBitsInByte(FBuf[I]);
    if (FLen > 0)
      SafeStreamWrite(Stream, Aborted, FBuf.data(), int64_t(FLen));
    FLen = 0;
    CarryCount = FBits;
    CarryByte = uint8_t(FBits > 0 ? FAcc << (8 - FBits) : 0);
  }

private:
  std::vector<uint8_t> FBuf;
  size_t FLen = 0;
  uint32_t FAcc;
  int FBits;
};

// Make-up codes for multiples of 64, then a terminating code that is written even for 0, because a
// reader goes on adding codes until one is below 64. Run must not be negative.
void PutRun(TBitWriter &W, int Run, bool White) {
  // Exactly 2560 skips this loop and is coded below with M = 40; 2561 takes one pass and leaves 1.
  while (Run > 2560) {
    W.Put(ExtMakeUp[12]);
    Run -= 2560;
  }
  if (Run >= 64) {
    const int M = Run / 64;
    // Run 200 gives M = 3, so entry 2 (192), and then terminating code 8. From M = 28 (1792) both
    // colours share ExtMakeUp.
    W.Put(M <= 27 ? (White ? WhiteMakeUp : BlackMakeUp)[M - 1] : ExtMakeUp[M - 28]);
    Run -= M * 64;
  }
  W.Put((White ? WhiteTerm : BlackTerm)[Run]);
}

// A row of the encoders' convention (1 black) in the decoders' (1 white).
std::vector<uint8_t> WhiteOnes(const uint8_t *Row, int Width) {
  std::vector<uint8_t> R(size_t((Width + 7) / 8));
  // The padding bits are inverted too, which does no harm since FindColour stops at Width.
  for (size_t I = 0; I < R.size(); ++I)
    R[I] = uint8_t(~Row[I]);
  return R;
}

// Runs alternate from white and add up to Width. A row that opens with black gets a white run of 0
// first, as FindColour then returns A0 itself.
void Put1D(TBitWriter &W, const uint8_t *Row, int Width) {
  int A0 = 0;
  bool White = true;
  while (A0 < Width) {
    const int A1 = FindColour(Row, Width, A0, !White);
    PutRun(W, A1 - A0, White);
    A0 = A1;
    White = !White;
  }
  if (Width == 0)
    PutRun(W, 0, true);
}

// A0 starts at -1, an imaginary white pixel before the row. After that, pixel A0 already has the
// current colour, so the search for the next change A1 can begin at A0 + 1.
void Put2D(TBitWriter &W, const uint8_t *Row, const uint8_t *Ref, int Width) {
  static const TCode Vertical[7] = {{0x2, 7}, {0x2, 6}, {0x2, 3}, {0x1, 1},
                                    {0x3, 3}, {0x3, 6}, {0x3, 7}}; // a1 - b1 = -3 .. 3
  int A0 = -1;
  bool White = true;
  while (A0 < Width) {
    const int A1 = FindColour(Row, Width, A0 + 1, !White);
    const int B1 = FindB1(Ref, Width, A0, White);
    const int B2 = FindColour(Ref, Width, B1, White);
    // Pass mode: the reference run ends before the current one does. A0 moves under B2 and the
    // colour stays, so the run goes on into the next code.
    if (B2 < A1) {
      W.Put(0x1, 4);
      A0 = B2;
    } else if (A1 - B1 >= -3 && A1 - B1 <= 3) {
      // A1 = 10 against B1 = 12 is -2, entry 1, the code the decoder's table holds as mdVL2.
      W.Put(Vertical[A1 - B1 + 3]);
      A0 = A1;
      White = !White;
    } else {
      const int A2 = FindColour(Row, Width, A1, White);
      W.Put(0x1, 3);
      // At the row's start A0 is -1, which would make the first run one pixel too long. With A1 =
      // 5 and A2 = 9 the runs are 5 and 4; after the pair the colour is the same again.
      PutRun(W, A1 - std::max(A0, 0), White);
      PutRun(W, A2 - A1, !White);
      A0 = A2;
    }
  }
}

} // namespace

void EncodeMHRow(const uint8_t *Row, int Width, TStream *Stream, int FillOrder, bool &Aborted) {
  TBitWriter W(Width, 0, 0);
  Put1D(W, WhiteOnes(Row, Width).data(), Width);
  // Padding leaves no partial byte, so the count and byte Flush hands back can be dropped.
  W.PadToByte();
  int Count;
  uint8_t Byte;
  W.Flush(Stream, FillOrder, Aborted, Count, Byte);
}

void EncodeG3Row1D(const uint8_t *Row, int Width, TStream *Stream, int FillOrder, bool &Aborted,
                   TCCITTEncodeState &State, bool EOL) {
  TBitWriter W(Width, State.CarryCount, State.CarryByte);
  if (Row) {
    if (EOL)
      W.Put(EOLCode);
    Put1D(W, WhiteOnes(Row, Width).data(), Width);
  } else {
    W.PadToByte();
  }
  W.Flush(Stream, FillOrder, Aborted, State.CarryCount, State.CarryByte);
}

void EncodeG3Row2D(const uint8_t *Row, int Width, TStream *Stream, int FillOrder, bool &Aborted,
                   TCCITTEncodeState &State) {
  TBitWriter W(Width, State.CarryCount, State.CarryByte);
  W.Put(EOLCode);
  if (Row) {
    const std::vector<uint8_t> Line = WhiteOnes(Row, Width);
    // An empty RefLine marks the first row of a strip, which has nothing to refer to and so is
    // coded in one dimension.
    if (State.RefLine.empty()) {
      W.Put(1, 1);
      Put1D(W, Line.data(), Width);
    } else {
      W.Put(0, 1);
      Put2D(W, Line.data(), State.RefLine.data(), Width);
    }
    State.RefLine = Line;
  } else {
    W.PadToByte();
    // Makes the next strip start with a one-dimensional row again.
    State.RefLine.clear();
  }
  W.Flush(Stream, FillOrder, Aborted, State.CarryCount, State.CarryByte);
}

void EncodeG4Row(const uint8_t *Row, int Width, TStream *Stream, int FillOrder, bool &Aborted,
                 TCCITTEncodeState &State) {
  TBitWriter W(Width, State.CarryCount, State.CarryByte);
  if (Row) {
    // White is 1 in the converted rows, so 0xFF is the all-white line the decoder also starts
    // from.
    if (State.RefLine.empty())
      State.RefLine.assign(size_t((Width + 7) / 8), 0xFF);
    const std::vector<uint8_t> Line = WhiteOnes(Row, Width);
    Put2D(W, Line.data(), State.RefLine.data(), Width);
    State.RefLine = Line;
  } else {
    W.Put(EOLCode);
    W.Put(EOLCode);
    W.PadToByte();
    // The next strip must not refer to this one's last row.
    State.RefLine.clear();
  }
  W.Flush(Stream, FillOrder, Aborted, State.CarryCount, State.CarryByte);
}
