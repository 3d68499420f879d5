#pragma once
// The resize dialog's conversions, free of widgets: the filter list, print units, resolution
// texts and the standard sizes turned to the image and fitted to its shape.

#include <QSize>
#include <QString>
#include <QStringList>

#include "imagecore/PxDefs.h"

// The filter of a "Filter:" list index (alphabetical list); rfLanczos3 out of range.
TResampleFilter ResizeFilterOfIndex(int Index);
// Length units per inch: "inch" 1, "cm" 2.54, "mm" 25.4 (1 for anything else).
double PrintUnitFactor(const QString &Unit);
// The factor a print length takes when its unit changes from From to To.
double PrintUnitChange(const QString &From, const QString &To);
// The number in a resolution text; Valid false (and 0) when it is none.
int ParseResolution(const QString &Text, bool &Valid);
// The resolution conversions use: the number, 300 when the text holds none or 0 or less.
int ConversionResolution(const QString &Text);
// The standard sizes as listed.
QStringList StandardSizeEntries();
// "W x H" of an entry: the numbers around the "x", Default for one that is not a number.
QSize ParseSizeEntry(const QString &Entry, QSize Default);
// The entry turned to the orientation of a W0 x H0 image (entries without "x" unchanged).
QString TurnSizeEntry(const QString &Entry, int W0, int H0);
// The box W x H fitted to the shape of a W0 x H0 image, each side at least 5.
QSize FitSizeToImage(QSize Box, int W0, int H0);
// The pixel size of standard entry Index (text Entry) for a W0 x H0 image; Screen for entry 0.
QSize StandardSize(int Index, const QString &Entry, int W0, int H0, QSize Screen, bool KeepAspect);
// "W x H", as the size dialogs show a size.
QString SizeText(int W, int H);
// W x H in megapixels with two decimals, e.g. "24.00MP".
QString MegapixelText(int W, int H);
// Half to even, as every conversion rounds.
int RoundEven(double Value);
