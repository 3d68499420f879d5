#pragma once
// TPxBitmap: the image core's pixel container, in every TPxPixelFormatId format.
//
// Storage (Location): pxInMemory, one zeroed 32-byte-aligned block, rows bottom-up;
// pxTempFile, a TPxFileBuffer (one row mapped at a time through GetScanline, several through
// GetScanlineMapped); pxTBitmap, a platform TBitmap (1-, 8- and 24-bit only). Allocation picks
// memory or file by FileThreshold. Coordinates run from the top-left corner in every location.
// Rows are RowLen bytes (CalcRowLen with RowAlignment); sizes are 64-bit, and a size whose
// RowLen does not fit 32 bits is refused.
//
// Ownership: the bitmap owns its storage, palette and alpha channel (a px8Gray TPxBitmap of the
// same size), except storage borrowed through EncapsulateTBitmap/EncapsulateMemory, which the
// caller keeps alive and frees.
// Threads: no lock; one thread at a time, even for reading (reading a file-stored image moves
// its mapped row).
// Errors: EOutOfMemory when storage cannot be had or the size is too large (the bitmap is then
// left empty); EInvalidOperation with "px32f/pxCMYK/pxRGB48 pixel format not allowed when
// Location=pxTBitmap" before anything changes; EReadError/EWriteError from the temporary file.
// The single-pixel operations check no bounds.

#include <cstdint>
#include <memory>
#include <vector>

#include "imagecore/PxBaseBitmap.h"

class QRect;
class TBitmap;
class TCanvas;
class TPxDibbitmap;
class TPxFileBuffer;
class TPxMask;

// Row addresses of a render destination, and source columns/rows of its columns/rows, kept by
// views that paint the same geometry again (RenderToTPxBitmap).
using TPxRowTable = std::vector<uint8_t *>;
using TPxLookup = std::vector<int32_t>;

// Memory/file threshold of new bitmaps in bytes; -1 (the start value) means half the available
// physical memory (32 MB when that reads 0).
extern int64_t DefaultFileThreshold;

class TPxBitmap : public TPxBaseBitmap {
public:
  TPxBitmap();
  TPxBitmap(int Width, int Height, TPxPixelFormatId Format);
  // An alpha channel: px8Gray, all 255 (Full), in OwnerLocation (pxTBitmap becomes pxInMemory).
  static std::unique_ptr<TPxBitmap> CreateAsAlpha(int Width, int Height, TPxStorageLocation OwnerLocation);
  ~TPxBitmap() override;

  // TPxBaseBitmap. In the pxTBitmap location the getters first follow changes of the platform
  // bitmap (SyncWithTBitmap).
  uint8_t *GetScanline(int Row) override;
  int GetBitCount() override;
  int GetHeight() override;
  int GetWidth() override;
  TPxPixelFormatId GetPixelFormat() override;
  int GetRowLen() override;
  TPxPixelBGR24 GetPaletteColor(int Index) override;
  void SetPaletteColor(int Index, const TPxPixelBGR24 &Color) override;
  int GetPaletteCount() override;
  // Frees the image (the alpha channel too; a borrowed platform bitmap stays and is resized) and
  // allocates Width x Height of PixelFormat. Contents: zero in memory and file.
  void Allocate(int Width, int Height, TPxPixelFormatId PixelFormat) override;
  // Source a TPxBitmap: its size, format, pixels, palette and alpha channel; a TPxDibbitmap or
  // anything else: nothing. FileThreshold, QuantizeColors, display fields and Location stay.
  void Assign(TPxBaseBitmap *Source) override;
  // A platform bitmap: CopyFromTBitmap.
  void Assign(TBitmap *Source);
  // Like Assign, but nothing for an empty Source, this bitmap's own alpha channel stays and
  // BlackWhiteConversion is not copied.
  void AssignImage(TPxBitmap *Source);

  void FreeImage(bool FreeAlpha);
  bool IsEmpty();

  // Storage.
  TPxStorageLocation Location() const { return FLocation; }
  // Moves the pixels (palette and alpha too) to another location; pxTBitmap turns px16Gray into
  // px8Gray (word shr 8) and refuses px32f, pxCMYK and pxRGB48 without changing anything.
  void SetLocation(TPxStorageLocation NewLocation);
  // Hands everything that makes up the image to Dest without copying pixels; this bitmap is
  // left empty (pxNoFormat) with its Location, FileThreshold, QuantizeColors and display fields.
  void MoveContentTo(TPxBitmap *Dest);
  // Uses Bitmap's pixels in place (borrowed). A platform bitmap that is neither 1-, 8- nor 24-bit
  // is converted to 24 bits first. FreeOld false keeps the alpha channel.
  void EncapsulateTBitmap(TBitmap *Bitmap, bool FreeOld);
  // Uses the caller's block (rows bottom-up, RowLen apart) as pixels (borrowed).
  void EncapsulateMemory(void *Memory, int Width, int Height, TPxPixelFormatId PixelFormat, bool FreeOld);
  // The platform bitmap (moving the pixels there first) and its canvas.
  TBitmap *GetVclBitmap();
  TCanvas *GetCanvas();
  // pxTBitmap: takes size and format from the platform bitmap and rebuilds the row cache when the
  // platform bitmap changed (resized, reformatted, detached from a copy, painted on).
  void SyncWithTBitmap();
  // Like GetScanline, but a file-stored row stays valid until ReleaseScanline(its index in the
  // order of mapping) or ReleaseMappedRows.
  uint8_t *GetScanlineMapped(int Row);
  void ReleaseScanline(int Index);
  void ReleaseMappedRows();
  // Pushes the palette into the platform bitmap's colour table.
  void UpdateTBitmapPalette();
  int64_t FileThreshold() const { return FFileThreshold; }
  void SetFileThreshold(int64_t Value) { FFileThreshold = Value; }
  // The temporary file's name (pxTempFile), else empty.
  QString TempFileName() const;

  // Palette: 256 entries for px8Palette, else none.
  TPxPixelBGR24 *Palette() { return FPalette.get(); }

  // Alpha channel (px8Gray, 0 transparent .. 255 opaque).
  TPxBitmap *GetAlphaChannel(); // created (all 255) on first use; nullptr for an alpha channel
  bool HasAlphaChannel() const { return FAlphaChannel != nullptr; }
  void RemoveAlphaChannel();
  bool IsAlphaChannel() const { return FIsAlphaChannel; }

  // Every pixel holds the format's maximum (white / opaque); lets renderers skip blending.
  bool Full() const { return FFull; }
  void SetFull(bool Value) { FFull = Value; }

  // Single pixels (no bounds checks).
  bool GetPixel1Bit(int X, int Y);
  void SetPixel1Bit(int X, int Y, bool Value);
  uint8_t GetPixel8(int X, int Y);
  void SetPixel8(int X, int Y, uint8_t Value);
  uint16_t GetPixel16(int X, int Y);
  void SetPixel16(int X, int Y, uint16_t Value);
  float GetPixelFloat(int X, int Y);
  void SetPixelFloat(int X, int Y, float Value);
  uint32_t GetPixelCMYK(int X, int Y); // stored bytes, first byte lowest
  void SetPixelCMYK(int X, int Y, uint32_t Value);
  TPxPixelBGR24 GetPixelRGB24(int X, int Y);
  TPxPixelBGR24 *GetPixelRGB24Address(int X, int Y);
  TPxPixelRGB48 GetPixelRGB48(int X, int Y);
  void SetPixelRGB48(int X, int Y, const TPxPixelRGB48 &Value);
  // Any format as blue, green, red.
  TPxPixelBGR24 GetPixelAsRGB(int X, int Y);
  uint8_t GetAlpha(int X, int Y);
  void SetAlpha(int X, int Y, uint8_t Value);

  // Whole image with Value (grey level, colour 0x00BBGGRR or float by format); sets Full.
  void Fill(double Value);
  // Inclusive rectangle, clipped; Value truncated for every format; Full untouched.
  void FillRect(int X1, int Y1, int X2, int Y2, double Value);
  // Copies pixels only (no palette, no alpha), clipped to both bitmaps. Pairs: same format
  // (8 to 48 bits), px1Bit to px1Bit (bit-exact), px1Bit to pxRGB24; others copy nothing.
  void CopyRectTo(TPxBitmap *Dest, int SrcX, int SrcY, int DstX, int DstY, int Width, int Height);
  // Each destination alpha value becomes the larger of the two (clipped as CopyRectTo).
  void MaxAlphaRectTo(TPxBitmap *Dest, int SrcX, int SrcY, int DstX, int DstY, int Width, int Height);
  // Moves the inclusive rectangle to (DstX, DstY), filling what it leaves with Background.
  void MoveRect(int X1, int Y1, int X2, int Y2, int DstX, int DstY, double Background);
  // Keep the left columns / top rows (alpha channel included); new ones are undefined.
  void SetWidth(int NewWidth);
  void SetHeight(int NewHeight);
  // Alignments 0 left/top, 1 centre, 2 right/bottom.
  void ResizeCanvas(int NewWidth, int NewHeight, double Background, uint8_t AlphaBackground, int HorzAlign,
                    int VertAlign);

  // Format conversion. ConvertPixelsFrom fills this bitmap (already of its target format and of
  // Source's size, not in pxTBitmap; else nothing happens) from Source and moves Source's alpha
  // channel here; pairs through pxRGB24 (from or to pxCMYK, pxRGB48 to px8Palette) first convert
  // Source in place. To px1Bit: BlackWhiteConversion 0 dithers, 1 thresholds at the mean grey.
  // To px8Palette from pxRGB24: a palette of QuantizeColors (at most 256) colours.
  void ConvertPixelsFrom(TPxBitmap *Source);
  // Changes the format in place, keeping the alpha channel; the same format changes nothing. In
  // pxTBitmap px16Gray becomes px8Gray and px32f, pxCMYK and pxRGB48 raise before anything
  // changes. An invalid format raises EInvalidArgument.
  void ConvertTo(TPxPixelFormatId Format);
  // ConvertTo when Format differs from the current one.
  void SetPixelFormat(TPxPixelFormatId Format);

  // Exchange with platform bitmaps, DIB bitmaps and masks.
  void CopyFromTBitmap(TBitmap *Bitmap);
  // Raises EInvalidOperation "CMYK to TBitmap not supported" / "RGB48 to TBitmap not supported"
  // without touching Bitmap.
  void CopyToTBitmap(TBitmap *Bitmap);
  void CopyFromDibBitmap(TPxDibbitmap *Dib);
  void CopyFromMask(TPxMask *Mask);
  void CopyToMask(TPxMask *Mask);

  // Settings read by format conversion and rendering.
  int BlackWhiteConversion() const { return FBlackWhiteConversion; }
  void SetBlackWhiteConversion(int Value) { FBlackWhiteConversion = Value; }
  int QuantizeColors() const { return FQuantizeColors; }
  void SetQuantizeColors(int Value) { FQuantizeColors = Value; }
  int RowAlignment() const { return FRowAlignment; }
  void SetRowAlignment(int Value) { FRowAlignment = Value; }
  double DisplayWindowLow() const { return FDisplayWindowLow; }
  double DisplayWindowHigh() const { return FDisplayWindowHigh; }
  void SetDisplayWindow(double Low, double High) {
    FDisplayWindowLow = Low;
    FDisplayWindowHigh = High;
  }
  int RedOffset() const { return FRedOffset; }
  int GreenOffset() const { return FGreenOffset; }
  int BlueOffset() const { return FBlueOffset; }
  int DisplayContrast() const { return FDisplayContrast; }
  bool ChannelOffsetEnabled() const { return FChannelOffsetEnabled; }
  void SetChannelOffsets(int Red, int Green, int Blue, int Contrast, bool Enabled) {
    FRedOffset = Red;
    FGreenOffset = Green;
    FBlueOffset = Blue;
    FDisplayContrast = Contrast;
    FChannelOffsetEnabled = Enabled;
  }

  // Rendering (Render*.cpp). Never raise; degenerate rectangles draw nothing.
  // Draws the source rectangle zoomed into the destination rectangle of Dest, which must be
  // pxRGB24 in memory or in a platform bitmap (anything else draws nothing): alpha channel
  // (EnableAlpha), Transparency 0..255 capping every alpha, display window, channel offsets,
  // contrast and blend Operation (BlendOps.h). RowTable, XLookup, YLookup: empty to build them
  // here, handed back filled unless FreeOutput (the lookups hold one entry per destination
  // column/row from XDst/YDst). UpdateRect (inclusive right and bottom, nullptr for none) limits
  // the pixels written. RowRepeat copies a destination row whose source row repeats.
  void RenderToTPxBitmap(TPxBitmap *Dest, TPxRowTable &RowTable, TPxLookup &XLookup, TPxLookup &YLookup,
                         const QRect *UpdateRect, int XDst, int YDst, int DXDst, int DYDst, int XSrc,
                         int YSrc, int DXSrc, int DYSrc, bool EnableAlpha, bool RowRepeat, int Transparency,
                         TResampleFilter Filter, bool FreeOutput, int Operation);
  // The same into a platform bitmap, wrapped (not copied).
  void RenderToTBitmap(TBitmap *Bitmap, TPxRowTable &RowTable, TPxLookup &XLookup, TPxLookup &YLookup,
                       const QRect *UpdateRect, int XDst, int YDst, int DXDst, int DYDst, int XSrc, int YSrc,
                       int DXSrc, int DYSrc, bool EnableAlpha, bool RowRepeat, int Transparency,
                       TResampleFilter Filter, bool FreeOutput, int Operation);
  // Render*, with alpha, without RowRepeat and UpdateRect, with fresh tables.
  void StretchRectToTBitmap(TBitmap *Bitmap, int XDst, int YDst, int DXDst, int DYDst, int XSrc, int YSrc,
                            int DXSrc, int DYSrc, int Transparency, TResampleFilter Filter, int Operation);
  void StretchRectToTPxBitmap(TPxBitmap *Dest, int XDst, int YDst, int DXDst, int DYDst, int XSrc, int YSrc,
                              int DXSrc, int DYSrc, int Transparency, TResampleFilter Filter, int Operation);
  // Copies the stretched rectangle (px1Bit or pxRGB24 sources) into a pxRGB24 Dest and the
  // transparency into Dest's alpha channel (the source alpha capped by Transparency, or
  // Transparency itself).
  void StretchRectTo(TPxBitmap *Dest, int XDst, int YDst, int DXDst, int DYDst, int XSrc, int YSrc, int DXSrc,
                     int DYSrc, TResampleFilter Filter, int Transparency);
  // Draws the whole image into (X, Y, Width, Height) of Canvas: nearest pixels without filter and
  // gamma, else through a resampled copy (Gamma > 0 and not 1 maps 24-bit channels) drawn in
  // bands of at most FileThreshold bytes.
  void StretchDrawToCanvas(TCanvas *Canvas, int X, int Y, int Width, int Height, TResampleFilter Filter,
                           double Gamma);
  void DrawToCanvas(TCanvas *Canvas, int X, int Y);

private:
  void AllocateStorage();
  [[noreturn]] void AllocationFailed(const QString &Message);
  void BuildScanlineCache();
  void FreeScanlineCache() { FRowCache.clear(); }
  void CheckTBitmapFormat(TPxPixelFormatId Format) const;
  // The platform bitmap, created (owned) when missing.
  TBitmap *EnsureTBitmap();
  // The platform bitmap emptied, given Format's depth and sized; the palette is dropped and size
  // and format are taken back from it.
  void ReshapeTBitmap(int Width, int Height, TPxPixelFormatId Format);
  void TakeTBitmapFormat();
  void ResizeTBitmapSide(int NewWidth, int NewHeight);
  void SetSide(int NewWidth, int NewHeight);
  void CopyRowsFrom(TPxBitmap *Source, bool Narrow16Gray);
  // Allocates Width x Height in Tmp's format where the bitmap is stored now and takes Tmp's
  // rows, palette and alpha channel; on failure Tmp's content comes back.
  void RefillFrom(TPxBitmap &Tmp, int Width, int Height);
  void ConvertTBitmapTo(TPxPixelFormatId Format);
  void AssignPixels(TPxBitmap *Src);

  std::unique_ptr<TPxFileBuffer> FFileBuffer;
  uint8_t *FCurrentRow = nullptr;
  std::unique_ptr<TPxPixelBGR24[]> FPalette;
  int FPaletteCount = 0;
  std::unique_ptr<TPxBitmap> FAlphaChannel;
  uint8_t *FBits = nullptr; // pixel base
  void *FMemory = nullptr;  // the block as allocated
  TBitmap *FTBitmap = nullptr;
  std::vector<uint8_t *> FRowCache;
  std::vector<uint8_t *> FMappedRows;
  int FWidth = 0;
  int FHeight = 0;
  int FBitCount = 0;
  int FRowLen = 0;
  TPxPixelFormatId FPixelFormat = pxNoFormat;
  bool FIsAlphaChannel = false;
  TPxStorageLocation FLocation = pxTempFile;
  bool FFull = false;
  bool FTBitmapBorrowed = false;
  bool FMemoryBorrowed = false;
  int64_t FFileThreshold = 0;
  int FBlackWhiteConversion = 1;
  int FQuantizeColors = 256;
  double FDisplayWindowLow = 0;
  double FDisplayWindowHigh = 0;
  int FRedOffset = 0;
  int FGreenOffset = 0;
  int FBlueOffset = 0;
  int FDisplayContrast = 0;
  bool FChannelOffsetEnabled = false;
  int FRowAlignment = 32;
};

// Checks over a bitmap's rows (alignment bytes included).
void UpdateFullyOpaque(TPxBitmap *Bitmap);
bool BitmapIsAllZero(TPxBitmap *Bitmap);
// px8Palette: every entry grey; pxRGB24: every pixel grey; other formats: true.
bool BitmapIsGray(TPxBitmap *Bitmap);
