#pragma once
// The pictures the list shows where it has no thumbnail: the folder picture (a yellow tile
// shaded from light to dark with a darker frame, 120 x 91) at any thumbnail width, and the
// picture of a file that cannot be read (a red cross on white, 50 x 56). Each comes as a new
// 24-bit bitmap kept in its platform bitmap, ready to be drawn. Any thread.

#include <memory>

class TPxBitmap;

std::unique_ptr<TPxBitmap> MakeFolderPicture();
// The folder picture resampled to Width (linear filter, height keeping the ratio); the picture
// itself for 120 or a width below 1.
std::unique_ptr<TPxBitmap> ScalePlaceholderPicture(int Width);
std::unique_ptr<TPxBitmap> MakeBadImagePicture();
