#pragma once
// Internals of the CCITT unit: the run-length and mode code tables, the decoding lookups built
// from them on first use, and the bit-row helpers both directions share (rows with 1 = white).

#include <cstdint>

namespace ccitt {

struct TCode {
  uint16_t Bits; // the code, right-aligned
  uint8_t Length;
};

// Terminating codes (runs 0..63), make-up codes (64..1728 in steps of 64) per colour, and the
// extended make-up codes (1792..2560) both colours share.
extern const TCode WhiteTerm[64];
extern const TCode BlackTerm[64];
extern const TCode WhiteMakeUp[27];
extern const TCode BlackMakeUp[27];
extern const TCode ExtMakeUp[13];

// Decoding lookup of one colour over the next 13 bits: the run and the code's length (0: no
// code of that colour starts with these bits).
constexpr int RunPeekBits = 13;
struct TRunEntry {
  int16_t Run;
  uint8_t Length;
};
const TRunEntry *RunTable(bool White);

// Two-dimensional modes.
enum TMode : uint8_t { mdNone, mdPass, mdHorizontal, mdV0, mdVR1, mdVR2, mdVR3, mdVL1, mdVL2, mdVL3, mdExt };
constexpr int ModePeekBits = 7;
struct TModeEntry {
  uint8_t Mode;
  uint8_t Length;
};
const TModeEntry *ModeTable();

// Rows with 1 for white: pixel P (white before the row), the first position from From (clamped
// to 0) with the colour White, Width when there is none.
inline bool IsWhite(const uint8_t *Row, int P) {
  return P < 0 || (Row[P >> 3] & (0x80 >> (P & 7))) != 0;
}
int FindColour(const uint8_t *Row, int Width, int From, bool White);
// b1 of two-dimensional coding: the first changing element after A0 whose colour is opposite to
// the current colour (White).
inline int FindB1(const uint8_t *Ref, int Width, int A0, bool White) {
  int P = A0 + 1;
  if (P > 0 && IsWhite(Ref, P - 1) != White)
    P = FindColour(Ref, Width, P, White);
  return FindColour(Ref, Width, P, !White);
}
// Clears (makes black) pixels From..To - 1 of a row, clamped to 0..Width.
void PaintBlack(uint8_t *Row, int Width, int From, int To);

} // namespace ccitt
