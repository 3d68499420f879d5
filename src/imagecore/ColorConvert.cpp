/*
 * Converts runs of pixels between the byte layouts of the codecs. ConvertColorRun refuses pairs
 * that KnownPair does not list, then tries the ICC transform, and falls through to the fixed
 * formulas when that route is closed or Transform reports failure. The formula part trusts the
 * pair check, so the two have to be changed together.
 */
#include "ColorConvert.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include <lcms2.h>

#include "imagecore/PxColorSpace.h"
#include "imagecore/PxDefs.h"
#include "imagecore/PxICC.h"
#include "platform/base/Exceptions.h"

std::atomic<bool> EnableColorManagement{false};
TColorConvertProc ColorConvertProc = &ConvertColorRun;

namespace {

constexpr bool HostLittleEndian = std::endian::native == std::endian::little;

// Little CMS layout of a code; 0 when runs of it always take the formulas.
uint32_t IccFormat(int Code) {
  switch (Code) {
  case ccRGB24: return TYPE_RGB_8;
  case ccBGR24: return TYPE_BGR_8;
  case ccCMYK: return TYPE_CMYK_8_REV;
  case ccRGB48LE: return HostLittleEndian ? TYPE_RGB_16 : TYPE_RGB_16_SE;
  case ccRGB48BE: return HostLittleEndian ? TYPE_RGB_16_SE : TYPE_RGB_16;
  default: return 0;
  }
}

// Has to match the formula switch in ConvertColorRun. That switch treats a BGR24 target other than
// CMYK and Lab as grey, so a pair added here without its own branch there would be written in the
// wrong layout.
bool KnownPair(int S, int D) {
  if (S == D)
    return ColorRunPixelBytes(S) > 0;
  switch (S) {
  case ccRGB24: return D == ccBGR24;
  case ccBGR24: return D == ccCMYK || D == ccLab || D == ccGray8;
  case ccCMYK:
  case ccLab:
  case ccRGB48LE:
  case ccRGB48BE: return D == ccBGR24;
  default: return false;
  }
}

} // namespace

int ColorRunPixelBytes(int Code) {
  switch (Code) {
  case ccRGB24:
  case ccBGR24:
  case ccLab: return 3;
  case ccCMYK: return 4;
  case ccGray8: return 1;
  case ccRGB48LE:
  case ccRGB48BE: return 6;
  default: return 0;
  }
}

void ConvertColorRun(const void *Source, int SourceCode, void *Dest, TPxICC *InputProfile,
                     TPxICC *OutputProfile, int Count, int DestCode) {
  // Tested before the count and the pointers, so an unsupported pair raises even for an empty run.
  if (!KnownPair(SourceCode, DestCode))
    throw EConvertError(QStringLiteral("Unsupported colour conversion from layout %1 to layout %2")
                            .arg(SourceCode)
                            .arg(DestCode));
  if (Count <= 0 || !Source || !Dest)
    return;
  if (EnableColorManagement && InputProfile && OutputProfile && InputProfile->IsValid() &&
      OutputProfile->IsValid()) {
    const uint32_t In = IccFormat(SourceCode), Out = IccFormat(DestCode);
    // Equal codes take this route too: BGR24 to BGR24 with two usable profiles is colour managed,
    // not copied.
    if (In && Out && InputProfile->Transform(OutputProfile, In, Out, 0, 0, Source, Dest, Count))
      return;
  }
  const auto *S = static_cast<const uint8_t *>(Source);
  auto *D = static_cast<uint8_t *>(Dest);
  if (SourceCode == DestCode) {
    std::memmove(D, S, static_cast<size_t>(Count) * ColorRunPixelBytes(SourceCode));
    return;
  }
  switch (SourceCode) {
  case ccRGB24: // to BGR
    for (int I = 0; I < Count; ++I, S += 3, D += 3) {
      // The three bytes are read before the first write, which is what lets this case run in
      // place.
      const uint8_t R = S[0], G = S[1], B = S[2];
      D[0] = B;
      D[1] = G;
      D[2] = R;
    }
    break;
  case ccBGR24:
    if (DestCode == ccCMYK) {
      for (int I = 0; I < Count; ++I, S += 3, D += 4) {
        // Packed as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
        const uint32_t V = BGRToCMYK((S[2] << 16) | (S[1] << 8) | S[0]);
        std::memcpy(D, &V, 4);
      }
    } else if (DestCode == ccLab) {
      for (int I = 0; I < Count; ++I, S += 3, D += 3) {
        const TPxLab L = RGBToLab(PxBGR(S[2], S[1], S[0]));
        D[0] = L.L;
        // The signed value keeps its bit pattern: -5 is stored as 251, and the cast to int8_t in
        // the Lab branch below turns it back.
        D[1] = static_cast<uint8_t>(L.a);
        D[2] = static_cast<uint8_t>(L.b);
      }
    } else { // grey
      for (int I = 0; I < Count; ++I, S += 3)
        D[I] = static_cast<uint8_t>(PxGray8(S[2], S[1], S[0]));
    }
    break;
  case ccCMYK:
    for (int I = 0; I < Count; ++I, S += 4, D += 3) {
      uint32_t V;
      std::memcpy(&V, S, 4);
      const TPxPixelBGR24 P = CMYKToBGR(V);
      D[0] = P.b;
      D[1] = P.g;
      D[2] = P.r;
    }
    break;
  case ccLab:
    for (int I = 0; I < Count; ++I, S += 3, D += 3) {
      const TPxPixelBGR24 P = LabToRGB(TPxLab{S[0], static_cast<int8_t>(S[1]), static_cast<int8_t>(S[2])});
      D[0] = P.b;
      D[1] = P.g;
      D[2] = P.r;
    }
    break;
  case ccRGB48LE:
  case ccRGB48BE: {
    // The word 0x1234 lies as 34 12 in little-endian order, so offset 1 picks 0x12; in big-endian
    // order offset 0 does.
    const int Hi = SourceCode == ccRGB48LE ? 1 : 0; // offset of the high byte in each word
    for (int I = 0; I < Count; ++I, S += 6, D += 3) {
      const uint8_t R = S[Hi], G = S[2 + Hi], B = S[4 + Hi];
      D[0] = B;
      D[1] = G;
      D[2] = R;
    }
    break;
  }
  default: break;
  }
}
