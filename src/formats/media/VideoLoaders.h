#pragma once
// The still of a video and its placeholder in forms that take an I/O engine and the thumbnail
// cell size, so thumbnail workers and batch use them as the viewer does. Any thread; one engine
// per thread. Errors never escape.

class QPainter;
class QString;
class TImgIO;
class TPxBitmap;

// True for the files the viewer shows as videos: .avi, .mpeg, .mpg, .wmv and .mov, any case.
bool IsVideoFileName(const QString &FileName);
// The placeholder over Painter's device: filled with RGB(99, 140, 209), the file's upper-case
// extension (at most 6 characters) followed by " Video" when CellWidth is at least 120, in
// white bold Verdana 10, at ((CellWidth - text width) div 2, (CellHeight - text height) div 2).
void DrawVideoPlaceholder(QPainter &Painter, const QString &FileName, int CellWidth, int CellHeight);
// Bitmap becomes the placeholder picture: (CellWidth - 8) x (CellHeight - 4), pxRGB24.
void MakeVideoPlaceholder(TPxBitmap &Bitmap, const QString &FileName, int CellWidth, int CellHeight);
// IO's bitmap becomes 1 x 1, then the frame at frame count div 5 of the video (the bitmap stays
// 1 x 1 when it cannot be read); the file is closed again.
void LoadVideoStill(TImgIO &IO, const QString &FileName);
// A video's thumbnail into IO's bitmap: the still when VideoThumbnail and not PlaceholderOnly
// (Width and Height its size, 640 x 480 when it could not be read), the placeholder when no
// still was read. True when a picture was produced.
bool LoadVideoThumbnailIO(const QString &FileName, TImgIO &IO, bool PlaceholderOnly, bool VideoThumbnail,
                          int CellWidth, int CellHeight, int &Width, int &Height);
