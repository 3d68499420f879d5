#pragma once
// Numbered blend operations of one source pixel into one destination pixel (layer blending of
// the renderers): 0 copy, 1 add, 2 difference, 3 divide, 4 multiply, 5 or, 6 and, 7 xor,
// 8 lighten, 9 darken, 10 average, 11 screen, 12 negation, 13 exclusion, 14 overlay, 15 hard
// light, 16 and 17 soft light, 18 colour dodge, 19 colour burn, 20 and 21 their inverses, 22 soft
// dodge, 23 soft burn, 24 reflect, 25 glow, 26 freeze, 27 heat, 28 subtract, 29 interpolation,
// 30 stamp, 31 red, 32 green, 33 blue only, 34 hue, 35 saturation, 36 colour, 37 hue and
// lightness.

#include <cstdint>

#include "imagecore/PxDefs.h"

constexpr int BlendOperationCount = 38;

// T[i] = Round(64 - 64 cos(i pi / 255)) for operation 29; built by BuildBlendTable (InitImageCore).
extern uint8_t BlendTable[256];
void BuildBlendTable();

// Combines Source into Dest; an operation outside 0..37 leaves Dest unchanged.
void BlendPixelOperation(const TPxPixelBGR24 &Source, TPxPixelBGR24 &Dest, int Operation);
