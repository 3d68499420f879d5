#pragma once
// The crop and scan boards' selection arithmetic, free of widgets. Images are W x H pixels;
// rectangles are TRect with right and bottom exclusive unless named inclusive. Rounding is to
// the nearest integer with halves to even; "div" and Trunc truncate.

#include <QString>

#include "platform/base/Types.h"

namespace cropsel {

int RoundEven(double Value);

// The largest rectangle with height = Aspect x width, centred; empty for a bad aspect or image.
TRect SelectLargestWithRatio(int W, int H, double Aspect);
// min(W, Width) x min(H, Height), centred.
TRect SelectCentered(int W, int H, int Width, int Height);
// A selection of Width x Height: the old one (inclusive corners, when HasOld) resized about its
// centre and clamped into the image, else a new one centred. Empty when a size is not positive.
TRect ResizeSelection(int W, int H, bool HasOld, const TRect &OldInclusive, int Width, int Height);

// The ratio tolerance for an image of W x H pixels.
double RatioTolerance(int W, int H);
// True when a Width x Height selection is off Aspect by more than Tolerance and large enough
// (above 100 pixels each way) to be snapped back.
bool NeedsSnapBack(int Width, int Height, double Aspect, double Tolerance);

enum class TPrintQuality { None, High, Medium, Low };
struct TPrintReadout {
  int Dpi = 0;
  TPrintQuality Quality = TPrintQuality::None;
};
// The resolution of a selection Width pixels wide printed PaperWidth inches wide; None without
// a print size.
TPrintReadout PrintQuality(int Width, double PaperWidthInches);

// What a lossless crop of Selected (inclusive) that writes Saved tells the user: empty when both
// are the same area, else the area the file gets.
QString LosslessCropNote(const TRect &Selected, const TRect &Saved);

// "  (W x H = 12.34MP)  ": megapixels with two decimals and thousands separators.
QString SizeText(int W, int H);
// The board's title: "<Prefix>  -  <Name><size>[ i / n ]" with a file, else "<NoFile><size>".
QString BoardTitle(const QString &Prefix, const QString &NoFilePrefix, const QString &FileName, int W, int H,
                   int CurrentIndex, int FolderItemCount, int ImageItemCount);

// The zoom that fits W x H into the client area (percent, at most 5000; 100 when it fits);
// Margin keeps 10 pixels free when the client is at least 101 each way.
double FitZoom(int W, int H, int ClientWidth, int ClientHeight, bool Margin);

// A standard-size item ("640 x 480", "50%", "100%") as a width and height; false for an item
// that names no size. Unparsed numbers become 800 and 600. HalfItem/FullItem: the texts of the
// half and full entries.
bool StandardSize(const QString &Item, const QString &HalfItem, const QString &FullItem, int W, int H,
                  int &Width, int &Height);

// A free-hand selection (exclusive) of an OW x OH image carried onto an NW x NH image; false
// when none is placed.
bool CarrySelection(int OW, int OH, const TRect &Old, int NW, int NH, TRect &New);

// The selection (inclusive) of a W x H image after a quarter turn left (counter-clockwise) or right.
TRect RotatedSelection(const TRect &Inclusive, int W, int H, bool Left);

} // namespace cropsel
