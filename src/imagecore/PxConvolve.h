#pragma once
// 3 x 3 convolution of grey images and the engine's named convolution presets ("None", "Blur",
// "Edges", "Emboss", "High Pass 1" .. "High Pass 3", "Low Pass 1", "Low Pass 2"), which
// InitConvolutionPresets fills at the image core's start.

#include <cstdint>
#include <vector>

#include <QStringList>

class TPxBitmap;

// Nine weights in row order (the row above, the row, the row below; left to right) and a
// divisor (0 acts as 1).
struct TPxConvolution3x3 {
  int32_t Weights[9] = {};
  int32_t Divisor = 0;
};

// The rectangle X1..X2 - 1, Y1..Y2 - 1 (clipped) of a px8Gray bitmap (others: nothing) becomes
// clamp(|sum of weight x neighbour| div divisor), neighbours clamped to the image and read
// unchanged.
void Convolve3x3Gray(TPxBitmap *Bitmap, const TPxConvolution3x3 &Kernel, int X1, int Y1, int X2, int Y2);

// The presets and their names (parallel lists), empty until InitConvolutionPresets.
extern std::vector<TPxConvolution3x3> ConvolutionPresets;
extern QStringList ConvolutionPresetNames;
void InitConvolutionPresets();
void FreeConvolutionPresets();
// The "Blur" preset, whether or not the lists are filled.
const TPxConvolution3x3 &BlurPreset();
