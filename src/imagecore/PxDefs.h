#pragma once
// Definitions shared by the whole image core: pixel formats, storage locations, pixel records,
// resampling filters, the progress event and the grey weights.

#include <cstdint>
#include <functional>

#include <QString>

class QObject;

// Pixel formats of TPxBitmap; the value is stored in files and tables.
enum TPxPixelFormatId : uint8_t {
  pxNoFormat = 0, // nothing allocated
  px1Bit = 1,     // 1 bit, most significant bit first; 1 white, 0 black
  px8Palette = 2, // index into a 256-entry palette
  px8Gray = 3,    // 0 black .. 255 white; every alpha channel (0 transparent, 255 opaque)
  px16Gray = 4,   // unsigned 16-bit word, low byte first
  pxRGB24 = 5,    // bytes blue, green, red
  px32f = 6,      // 32-bit float grey, 0.0 black .. 1.0 white
  pxCMYK = 7,     // bytes 255 - C, 255 - M, 255 - Y, 255 - K
  pxRGB48 = 8     // 16-bit words red, green, blue
};

// Bits per pixel of each format, indexed by the format id.
constexpr int PxBitsPerPixel[9] = {0, 1, 8, 8, 16, 24, 32, 32, 48};

enum TPxStorageLocation : uint8_t {
  pxInMemory = 0, // one aligned block, rows bottom-up
  pxTempFile = 1, // a temporary file, rows top-down, one mapped row at a time
  pxTBitmap = 2   // a platform bitmap (TBitmap), rows through a cache of row addresses
};

// Scanline access set: what a mapped row of a file-stored image does (read in, write back).
using TPxScanlineAccess = uint8_t;
constexpr TPxScanlineAccess pxaRead = 1;
constexpr TPxScanlineAccess pxaWrite = 2;
constexpr TPxScanlineAccess pxaReadWrite = pxaRead | pxaWrite;

#pragma pack(push, 1)
struct TPxPixelBGR24 {
  uint8_t b = 0;
  uint8_t g = 0;
  uint8_t r = 0;
  friend constexpr bool operator==(const TPxPixelBGR24 &, const TPxPixelBGR24 &) = default;
};
struct TPxPixelRGB48 {
  uint16_t r = 0;
  uint16_t g = 0;
  uint16_t b = 0;
  friend constexpr bool operator==(const TPxPixelRGB48 &, const TPxPixelRGB48 &) = default;
};
#pragma pack(pop)
static_assert(sizeof(TPxPixelBGR24) == 3 && sizeof(TPxPixelRGB48) == 6);

constexpr TPxPixelBGR24 PxBGR(uint8_t R, uint8_t G, uint8_t B) {
  return TPxPixelBGR24{B, G, R};
}

enum TResampleFilter : uint8_t {
  rfNone,
  rfTriangle,
  rfHermite,
  rfBell,
  rfBSpline,
  rfLanczos3,
  rfMitchell,
  rfNearest,
  rfLinear,
  rfFastLinear,
  rfBilinear,
  rfBicubic,
  rfProjectBW,
  rfProjectWB
};

// Progress of the engines (percent done); fired only when assigned.
using TPxProgressEvent = std::function<void(QObject *Sender, int per)>;

enum TMsgLanguage : uint8_t { msSystem };

// Captions of the format-options dialog and its previews, filled by the main window.
extern QString SavePreviewMessages[30];
extern QString SavePreviewLabels[30];
extern bool UseSavePreviewTexts;

// Weights of the 8-bit grey of a colour: (R * 21 + G * 71 + B * 8) div 100.
extern int GrayRedWeight;
extern int GrayGreenWeight;
extern int GrayBlueWeight;

constexpr int PxGray8(int R, int G, int B) {
  return (R * 21 + G * 71 + B * 8) / 100;
}

// The GUID record (identifiers of acquisition devices and formats).
struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};
};
