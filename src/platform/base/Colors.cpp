/*
 * Turns a TColor into a plain colour value, asking a replaceable resolver for the system colours.
 * The resolver pointer is atomic, so it can be swapped while another thread converts.
 */
#include "Colors.h"

#include <atomic>

namespace {
std::atomic<TSysColorResolver> GResolver{&DefaultSysColor};
}

int32_t DefaultSysColor(int Index) {
  switch (Index) {
  case 0: return 0xC8C8C8;
  case 1: return 0x000000;
  case 2: return 0xD1B499;
  case 3: return 0xDBCDBF;
  case 4: return 0xF0F0F0;
  case 5: return 0xFFFFFF;
  case 6: return 0x646464;
  case 7: return 0x000000;
  case 8: return 0x000000;
  case 9: return 0x000000;
  case 10: return 0xB4B4B4;
  case 11: return 0xFCF7F4;
  case 12: return 0xABABAB;
  case 13: return 0xFF9933;
  case 14: return 0xFFFFFF;
  case 15: return 0xF0F0F0;
  case 16: return 0xA0A0A0;
  case 17: return 0x6D6D6D;
  case 18: return 0x000000;
  case 19: return 0x000000;
  case 20: return 0xFFFFFF;
  case 21: return 0x696969;
  case 22: return 0xE3E3E3;
  case 23: return 0x000000;
  case 24: return 0xE1FFFF;
  case 26: return 0xCC6600;
  case 27: return 0xEAD1B9;
  case 28: return 0xF2E4D7;
  case 29: return 0xFF9933;
  case 30: return 0xF0F0F0;
  // Index 25 and those above 30 end here as black.
  default: return 0x000000;
  }
}

void SetSysColorResolver(TSysColorResolver Resolver) {
  GResolver.store(Resolver ? Resolver : &DefaultSysColor);
}

int32_t ColorToRGB(TColor Color) {
  // The system flag is the sign bit: clWindow, 0x80000005, is negative and resolves index 5. Other
  // values, clNone and clDefault among them, come back unchanged.
  if (Color.Value < 0)
    return GResolver.load()(Color.Value & 0xFF);
  return Color.Value;
}
