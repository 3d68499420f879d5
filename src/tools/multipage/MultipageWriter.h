#pragma once
// The multi-page builder's and the strip builder's work, without widgets: each listed page is
// prepared (resized, shadowed) and written into a PDF, a multi-page TIFF or an animated GIF, or
// joined into one strip. Files are built in a temporary file in the target's folder and renamed
// over the target when complete; a writer error removes it and keeps the old target. A cancelled
// run keeps the pages done as a whole file (the strip is then dropped). GUI thread.

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

class TPxBitmap;

struct TMultipageEntry {
  QString FileName;
  int PageCount = 1;
};

struct TMultipageOptions {
  int Compression = 2; // TIFF: 0 none, 1 LZW, 2 JPEG, 3 PackBits, 4 G3 1D, 5 G3 2D, 6 G4; -1 no choice
  int Quality = 90;
  int Interval = 100; // GIF frame delay, 1/100 s
  bool Shadow = false;
  bool Resize = false;
  int ResizeWidth = 640, ResizeHeight = 480; // strip mode: ResizeWidth is the common size
  int JPEGSubsampling = 2;
  bool JPEGHuffman = true;
  bool AutoOrientation = true;
  // Strip mode.
  bool Vertical = false;
  bool Numbers = false;
};

// A page's resolution in pixels per inch as its source gives it (0: none).
struct TPageDpi {
  int X = 0, Y = 0;
};

struct TMultipageHooks {
  // Loads page Page (from 1) of a file into Bitmap and its resolution into Dpi; the default loads
  // it from disk. The window hands the viewer's picture for the shown file.
  // Why, when it cannot, says so in plain words.
  std::function<bool(const QString &FileName, int Page, TPxBitmap &Bitmap, TPageDpi &Dpi, QString &Why)> Load;
  std::function<void(int Percent)> Progress;
  std::function<bool()> Cancelled;
};

struct TMultipageResult {
  bool Written = false; // a complete file took the target's name
  bool Cancelled = false;
  int Pages = 0;
  QString Why; // the reason, in plain words, when nothing was written
  QStringList LeftOut; // pages that could not be read, each "name: reason"
};

// The trigger value of GIF_RATIO with which the GIF writer writes a frame's delay.
inline constexpr unsigned GifRatioTrigger = 18298;

// Page Page (from 1) of FileName as the disk loader reads it, with its resolution when Dpi is
// given; false when it cannot be read, with the reason in Why when given.
bool LoadMultipagePage(const QString &FileName, int Page, bool AutoOrientation, TPxBitmap &Bitmap,
                       TPageDpi *Dpi = nullptr, QString *Why = nullptr);
// Multi-page mode: resize into the box (turned to the picture's orientation), then the shadow.
void PrepareMultipageImage(TPxBitmap &Bitmap, const TMultipageOptions &Options);
// Strip mode: the common size, the resize and the shadow; NumberSpace is the room kept for the
// number (0 without).
void PrepareStripImage(TPxBitmap &Bitmap, const TMultipageOptions &Options, int NumberSpace);
// The drop shadow of both modes: radius 3, offsets 3, intensity 95, black, 21 pixels larger,
// flattened onto white.
void AddBuilderShadow(TPxBitmap &Bitmap);

// The writer by the extension of FileName: ".pdf" PDF, ".gif" GIF, anything else TIFF. PDF pages
// take each image's print size, TIFF pages its resolution.
TMultipageResult WriteMultipageFile(const std::vector<TMultipageEntry> &Entries, const TMultipageOptions &Options,
                                    const QString &FileName, const TMultipageHooks &Hooks);
TMultipageResult WriteMultipagePDF(const std::vector<TMultipageEntry> &Entries, const TMultipageOptions &Options,
                                   const QString &FileName, const TMultipageHooks &Hooks);
TMultipageResult WriteMultipageTIFF(const std::vector<TMultipageEntry> &Entries, const TMultipageOptions &Options,
                                    const QString &FileName, const TMultipageHooks &Hooks);
TMultipageResult WriteMultipageGIF(const std::vector<TMultipageEntry> &Entries, const TMultipageOptions &Options,
                                   const QString &FileName, const TMultipageHooks &Hooks);

// The joined strip into Result (pxRGB24); false when cancelled or nothing could be read (Result
// then empty). LeftOut gets the pages that could not be read, each "name: reason".
bool BuildStrip(const std::vector<TMultipageEntry> &Entries, const TMultipageOptions &Options, TPxBitmap &Result,
                const TMultipageHooks &Hooks, QStringList *LeftOut = nullptr);
