#pragma once
// Page data encoders shared by the PostScript and PDF writers. Rows go top first; a px1Bit row is
// ceil(width / 8) bytes with 1 for white, a colour row R, G, B per pixel. Each reports progress
// once per row and returns false (Progress aborted) when it cannot encode.

#include <cstdint>

#include <QByteArray>

#include "imagecore/ImgIODefs.h"
#include "platform/base/Stream.h"

class TIOParamsVals;
class TPxBitmap;

// A write-only stream appending to a byte array.
class TPxByteSink : public TStream {
public:
  explicit TPxByteSink(QByteArray &Target) : FData(Target) {}
  int64_t Read(void *, int64_t) override { return 0; }
  int64_t Write(const void *Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, int Origin) override;
  int64_t Size() override { return FData.size(); }
  void SetSize(int64_t NewSize) override { FData.resize(NewSize); }

private:
  QByteArray &FData;
};

// One progress unit per row of Height rows.
void StartRowProgress(TIOProgressState &Progress, int Height);

// The bilevel rows as they are stored (1 = white), row after row.
QByteArray BilevelRows(TPxBitmap *Bitmap, TIOProgressState &Progress);
// A pxRGB24 row (B, G, R) as R, G, B.
void BGRToRGBRow(const uint8_t *Source, uint8_t *Dest, int Width);
// Every colour row as R, G, B, row after row.
QByteArray RGBRows(TPxBitmap *Bitmap, TIOProgressState &Progress);

// CCITT group 4 (Group4) or group 3 two-dimensional rows of a px1Bit bitmap, then the flush.
// The rows go in unchanged, so a decoder told BlackIs1 gives the stored bits back.
bool EncodeCCITTRows(TPxBitmap *Bitmap, bool Group4, TStream *Dest, TIOProgressState &Progress);
// TIFF LZW of the rows (bilevel as stored, colour as R, G, B) as one strip. Encoder: the params'
// procedure, else the process-wide one.
bool EncodeLZWRows(TPxBitmap *Bitmap, TTIFFLZWCompressorProc Encoder, TStream *Dest, TIOProgressState &Progress);
// The JPEG writer with Params' JPEG settings.
bool EncodeJPEGImage(TPxBitmap *Bitmap, TIOParamsVals &Params, TStream *Dest, TIOProgressState &Progress);
