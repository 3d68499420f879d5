#pragma once
// The selection's bounding box as a bitmap of its own: the selected pixels of the engine's
// image, the unselected ones in the engine's background colour. Shared by the clipboard copy and
// the edit dialogs' previews. GUI thread, like the engine.

#include <memory>

class TImgProc;
class TPxBitmap;
class TPxMask;

// A bitmap of the mask's box (inclusive corners) in Image's pixel format and palette, unfilled.
std::unique_ptr<TPxBitmap> NewMaskBox(TPxBitmap *Image, TPxMask *Mask);

// The selection's box of Proc's work bitmap with unselected pixels in Proc's background colour;
// nullptr when nothing is selected (or no mask), or there is no work bitmap.
std::unique_ptr<TPxBitmap> SelectionBoxBitmap(TImgProc &Proc);
