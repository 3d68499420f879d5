#pragma once
// The frame-mask composite: a mask picture stretched over an image, where white lets the image
// show, black covers it with a colour and grey blends the two. Widget-free; any thread, one
// bitmap at a time.

#include <QString>

#include "platform/base/Colors.h"

class TPxBitmap;

// The folder of the shipped masks: the data folder's "Mask/".
QString FrameMaskFolder();
// Loads a mask file by its content into Mask as pxRGB24; false (Mask untouched) when it cannot
// be read.
bool LoadFrameMask(const QString &FileName, TPxBitmap &Mask);
// Negates a copy of Mask (Mask stays), stretches it to Image's size (aspect not kept; rfLanczos3 when Final,
// else rfFastLinear) and draws Color over Image through alpha = 255 - the mask's red. Image
// becomes pxRGB24 (its alpha channel, when it has one, is covered as well). Nothing for an
// empty image or mask.
void CompositeFrameMask(TPxBitmap &Image, TPxBitmap &Mask, TColor Color, bool Final);
// Load and composite; false (Image untouched) when the mask cannot be read.
bool ApplyFrameMask(TPxBitmap &Image, const QString &MaskFile, TColor Color, bool Final);
