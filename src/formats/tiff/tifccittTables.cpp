// The T.4/T.6 code tables and the decoding lookups made from them.


#include "formats/tiff/tifccitt_p.h"

namespace ccitt {

// The index is the run length; each entry is the code's value and its bit count. Leading zeros
// count: 0x07 is run 2 in 4 bits, run 10 in 5 and run 1 in 6.
const TCode WhiteTerm[64] = {
    {0x35, 8}, {0x07, 6}, {0x07, 4}, {0x08, 4}, {0x0B, 4}, {0x0C, 4}, {0x0E, 4}, {0x0F, 4},
    {0x13, 5}, {0x14, 5}, {0x07, 5}, {0x08, 5}, {0x08, 6}, {0x03, 6}, {0x34, 6}, {0x35, 6},
    {0x2A, 6}, {0x2B, 6}, {0x27, 7}, {0x0C, 7}, {0x08, 7}, {0x17, 7}, {0x03, 7}, {0x04, 7},
    {0x28, 7}, {0x2B, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x02, 8}, {0x03, 8}, {0x1A, 8},
    {0x1B, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},
    {0x29, 8}, {0x2A, 8}, {0x2B, 8}, {0x2C, 8}, {0x2D, 8}, {0x04, 8}, {0x05, 8}, {0x0A, 8},
    {0x0B, 8}, {0x52, 8}, {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8},
    {0x59, 8}, {0x5A, 8}, {0x5B, 8}, {0x4A, 8}, {0x4B, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8}};

const TCode BlackTerm[64] = {
    {0x37, 10}, {0x02, 3},  {0x03, 2},  {0x02, 2},  {0x03, 3},  {0x03, 4},  {0x02, 4},  {0x03, 5},
    {0x05, 6},  {0x04, 6},  {0x04, 7},  {0x05, 7},  {0x07, 7},  {0x04, 8},  {0x07, 8},  {0x18, 9},
    {0x17, 10}, {0x18, 10}, {0x08, 10}, {0x67, 11}, {0x68, 11}, {0x6C, 11}, {0x37, 11}, {0x28, 11},
    {0x17, 11}, {0x18, 11}, {0xCA, 12}, {0xCB, 12}, {0xCC, 12}, {0xCD, 12}, {0x68, 12}, {0x69, 12},
    {0x6A, 12}, {0x6B, 12}, {0xD2, 12}, {0xD3, 12}, {0xD4, 12}, {0xD5, 12}, {0xD6, 12}, {0xD7, 12},
    {0x6C, 12}, {0x6D, 12}, {0xDA, 12}, {0xDB, 12}, {0x54, 12}, {0x55, 12}, {0x56, 12}, {0x57, 12},
    {0x64, 12}, {0x65, 12}, {0x52, 12}, {0x53, 12}, {0x24, 12}, {0x37, 12}, {0x38, 12}, {0x27, 12},
    {0x28, 12}, {0x58, 12}, {0x59, 12}, {0x2B, 12}, {0x2C, 12}, {0x5A, 12}, {0x66, 12}, {0x67, 12}};

// 64, 128, ... 1728.
const TCode WhiteMakeUp[27] = {
    {0x1B, 5}, {0x12, 5}, {0x17, 6}, {0x37, 7}, {0x36, 8}, {0x37, 8}, {0x64, 8}, {0x65, 8}, {0x68, 8},
    {0x67, 8}, {0xCC, 9}, {0xCD, 9}, {0xD2, 9}, {0xD3, 9}, {0xD4, 9}, {0xD5, 9}, {0xD6, 9}, {0xD7, 9},
    {0xD8, 9}, {0xD9, 9}, {0xDA, 9}, {0xDB, 9}, {0x98, 9}, {0x99, 9}, {0x9A, 9}, {0x18, 6}, {0x9B, 9}};

// The 13-bit codes here are the longest of the run codes, so RunPeekBits cannot be less than 13.
const TCode BlackMakeUp[27] = {
    {0x0F, 10}, {0xC8, 12}, {0xC9, 12}, {0x5B, 12}, {0x33, 12}, {0x34, 12}, {0x35, 12},
    {0x6C, 13}, {0x6D, 13}, {0x4A, 13}, {0x4B, 13}, {0x4C, 13}, {0x4D, 13}, {0x72, 13},
    {0x73, 13}, {0x74, 13}, {0x75, 13}, {0x76, 13}, {0x77, 13}, {0x52, 13}, {0x53, 13},
    {0x54, 13}, {0x55, 13}, {0x5A, 13}, {0x5B, 13}, {0x64, 13}, {0x65, 13}};

// 1792, 1856, ... 2560.
const TCode ExtMakeUp[13] = {{0x08, 11}, {0x0C, 11}, {0x0D, 11}, {0x12, 12}, {0x13, 12},
                             {0x14, 12}, {0x15, 12}, {0x16, 12}, {0x17, 12}, {0x1C, 12},
                             {0x1D, 12}, {0x1E, 12}, {0x1F, 12}};

namespace {

// Entries start zeroed, and a run entry whose Length stays 0 is how ReadRun recognises bits that
// start no code.
struct TTables {
  TRunEntry White[1 << RunPeekBits] = {};
  TRunEntry Black[1 << RunPeekBits] = {};
  TModeEntry Modes[1 << ModePeekBits] = {};
};

// Fills each index that begins with the code, whatever bits follow, so one lookup finds both run
// and length. A code two bits shorter than the index fills four entries. No code is the beginning
// of another of its colour, so entries do not overwrite each other.
void Put(TRunEntry *T, const TCode &C, int Run) {
  const int Shift = RunPeekBits - C.Length;
  for (int I = 0; I < (1 << Shift); ++I)
    T[(C.Bits << Shift) | I] = TRunEntry{int16_t(Run), C.Length};
}

// The same filling for mode codes: with a 7-bit index, pass mode (0001) takes the 8 entries from
// 0001000 to 0001111. Length must not exceed ModePeekBits, or the shift goes negative.
void PutMode(TModeEntry *T, uint16_t Bits, int Length, TMode Mode) {
  const int Shift = ModePeekBits - Length;
  for (int I = 0; I < (1 << Shift); ++I)
    T[(Bits << Shift) | I] = TModeEntry{uint8_t(Mode), uint8_t(Length)};
}

// The initialisation of a local static runs once even when threads race to it. The tables are
// never freed, so the pointers RunTable and ModeTable return stay valid.
const TTables &Tables() {
  // Built once, on first use.
  static const TTables *const T = [] {
    auto *N = new TTables;
    for (int R = 0; R < 64; ++R) {
      Put(N->White, WhiteTerm[R], R);
      Put(N->Black, BlackTerm[R], R);
    }
    for (int I = 0; I < 27; ++I) {
      Put(N->White, WhiteMakeUp[I], 64 * (I + 1));
      Put(N->Black, BlackMakeUp[I], 64 * (I + 1));
    }
    // Runs 1792 to 2560 have the same codes in both colours, so they go into both tables.
    for (int I = 0; I < 13; ++I) {
      Put(N->White, ExtMakeUp[I], 1792 + 64 * I);
      Put(N->Black, ExtMakeUp[I], 1792 + 64 * I);
    }
    // These codes must agree with those Put2D writes.
    PutMode(N->Modes, 0x1, 4, mdPass);
    PutMode(N->Modes, 0x1, 3, mdHorizontal);
    PutMode(N->Modes, 0x1, 1, mdV0);
    PutMode(N->Modes, 0x3, 3, mdVR1);
    PutMode(N->Modes, 0x3, 6, mdVR2);
    PutMode(N->Modes, 0x3, 7, mdVR3);
    PutMode(N->Modes, 0x2, 3, mdVL1);
    PutMode(N->Modes, 0x2, 6, mdVL2);
    PutMode(N->Modes, 0x2, 7, mdVL3);
    // Only the 7-bit prefix; Decode2D checks the three bits after it to tell which extension it
    // is.
    PutMode(N->Modes, 0x1, 7, mdExt);
    return N;
  }();
  return *T;
}

} // namespace

const TRunEntry *RunTable(bool White) {
  return White ? Tables().White : Tables().Black;
}

const TModeEntry *ModeTable() {
  return Tables().Modes;
}

// Position of the first pixel of the colour at or after From, or Width when there is none, so
// callers can treat the row's end as a colour change. A From below 0 counts as 0, and one at or
// past Width gives Width.
int FindColour(const uint8_t *Row, int Width, int From, bool White) {
  int P = From < 0 ? 0 : From;
  const uint8_t Skip = White ? 0x00 : 0xFF; // bytes holding none of the colour
  while (P < Width) {
    if ((P & 7) == 0) {
      // Only bytes wholly inside the row are skipped, so padding bits never decide the result.
      // With Width 20, a search from 3 tests pixels 3 to 7, skips byte 1 if it lacks the colour,
      // then tests 16 to 19.
      while (P + 8 <= Width && Row[P >> 3] == Skip)
        P += 8;
      // When Width is a multiple of 8 the skip can end exactly there, and the test below would
      // read past the row.
      if (P >= Width)
        break;
    }
    if (IsWhite(Row, P) == White)
      return P;
    ++P;
  }
  return Width;
}

// Clears the pixels from From up to but not including To, clamped to the row; an empty or reversed
// span changes nothing. Decode2D relies on the clamp when A0 is still -1.
void PaintBlack(uint8_t *Row, int Width, int From, int To) {
  if (From < 0)
    From = 0;
  if (To > Width)
    To = Width;
  // Single bits up to a byte boundary, whole bytes, then the remaining bits: 5 to 18 clears pixels
  // 5 to 7, byte 1, then 16 and 17. Testing From < To here keeps a span within one byte from
  // running over its end.
  while (From < To && (From & 7) != 0) {
    Row[From >> 3] &= uint8_t(~(0x80 >> (From & 7)));
    ++From;
  }
  while (From + 8 <= To) {
    Row[From >> 3] = 0;
    From += 8;
  }
  while (From < To) {
    Row[From >> 3] &= uint8_t(~(0x80 >> (From & 7)));
    ++From;
  }
}

} // namespace ccitt
