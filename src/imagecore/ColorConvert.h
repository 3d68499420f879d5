#pragma once
// Pixel-run colour conversion of the codecs: through the image's ICC profiles when colour
// management is on and both profiles are usable, otherwise by fixed formulas.

#include <atomic>

class TPxICC;

// Pixel layout codes of a run.
enum TPxColorRunCode : int {
  ccRGB24 = 0,   // bytes red, green, blue
  ccBGR24 = 1,   // bytes blue, green, red (pxRGB24)
  ccCMYK = 2,    // bytes 255 - C, 255 - M, 255 - Y, 255 - K (pxCMYK)
  ccGray8 = 3,   // one byte of grey
  ccLab = 4,     // bytes L, a, b (a and b signed)
  ccRGB48LE = 6, // 16-bit red, green, blue, little-endian
  ccRGB48BE = 7  // 16-bit red, green, blue, big-endian
};

// Colour management of loaded images by ICC profiles; off by default. Set from the settings on
// the user-interface thread, read by I/O threads.
extern std::atomic<bool> EnableColorManagement;

// Converts Count pixels from Source (SourceCode) to Dest (DestCode). When colour management is
// on, InputProfile and OutputProfile are both given and valid, and both codes have an ICC layout
// (all but grey and Lab), the run goes through InputProfile->Transform towards OutputProfile
// (intent 0, flags 0); otherwise, or when no transform can be made, by formula:
//   equal codes: copy; 0 -> 1: red and blue swapped; 1 -> 2 and 2 -> 1: BGRToCMYK/CMYKToBGR;
//   1 -> 4: RGBToLab; 4 -> 1: LabToRGB; 6 -> 1 and 7 -> 1: the high byte of each word;
//   1 -> 3: grey (R * 21 + G * 71 + B * 8) div 100.
// Any other pair raises EConvertError before anything is written. Source and Dest may be the same
// block only for equal codes and 0 -> 1.
void ConvertColorRun(const void *Source, int SourceCode, void *Dest, TPxICC *InputProfile,
                     TPxICC *OutputProfile, int Count, int DestCode);

// Bytes per pixel of a code; 0 for an unknown code.
int ColorRunPixelBytes(int Code);

// The converter the codecs call; ConvertColorRun unless replaced. Set only from the
// user-interface thread before codecs run.
using TColorConvertProc = void (*)(const void *Source, int SourceCode, void *Dest, TPxICC *InputProfile,
                                   TPxICC *OutputProfile, int Count, int DestCode);
extern TColorConvertProc ColorConvertProc;
