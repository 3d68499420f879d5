#pragma once
// The draw board's callout pictures: the files offered, the names that tie a shape to its
// picture and text area, and the recolouring of a picture with the callout page's colours.
// A picture meant for recolouring is 24-bit with an alpha channel: opaque dark pixels (red, green
// and blue each at most 100) are the outline, other opaque pixels the fill.

#include <QString>
#include <QStringList>

#include "platform/base/Colors.h"
#include "platform/base/Types.h"

class TPxBitmap;

// "Callout/" under the program's data folder.
QString CalloutFolder();
// The plain ".png" and ".wmf" files of Folder (any case), as sorted full paths; empty when it cannot be read.
QStringList ListCalloutFiles(const QString &Folder);
// Index in three digits, then the file name without folder and extension: the first three
// characters give the picture, the last eight the text area.
QString CalloutObjectName(int Index, const QString &FileName);
// The picture index a callout name starts with; 0 when the name is shorter than four characters
// or does not start with a number.
int CalloutNameIndex(const QString &Name);
// The text area of a shape at (X, Y) of W x H whose name ends in four two-digit percentages
// (left, top, right, bottom), rounded inwards; false for a name under 11 characters or a pair that
// is not a number.
bool ParseCalloutTextRect(int X, int Y, int W, int H, const QString &Name, TRect &Result);
// Grows the outline of a picture by N pixels, and the picture by N on every side.
void ThickenCalloutOutline(TPxBitmap *Picture, int N);
// The picture blended onto white, without its alpha channel (for thumbnails).
void FlattenCalloutOnWhite(TPxBitmap *Picture);
// Repaints the picture's outline in Border and the rest in Fill, after thickening the outline by
// min(10, Width - 1); Width 0 paints everything in Fill. Pictures without alpha or not 24-bit
// keep their colours.
void RecolorCallout(TPxBitmap *Picture, TColor Border, int Width, TColor Fill);
