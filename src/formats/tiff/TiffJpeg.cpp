// JPEG inside TIFF: pages whose strips or tiles are JPEG streams (compression 7, with the
// page's JPEGTables).

#include <algorithm>

#include "formats/jpeg/jpegfilt.h"
#include "formats/tiff/TiffDecode_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxConvertRows.h"
#include "platform/base/Stream.h"

void DecodeTIFFJpegBlocks(TStream *Stream, int64_t Base, const TTIFFVars &V, const TTIFFLayout &L,
                          TPxBitmap *Bitmap, TIOProgressState &Progress) {
  const int64_t Blocks = L.Across * L.Down;
  const auto *Tables = reinterpret_cast<const uint8_t *>(V.JPEGTables.constData());
  TMemoryStream TablesStream;
  if (!V.JPEGTables.isEmpty())
    TablesStream.WriteBuffer(Tables, V.JPEGTables.size());
  // One block reports the decoder's progress; several advance by block.
  TIOProgressState Quiet;
  Quiet.Aborting = Progress.Aborting;
  TIOProgressState &BlockProgress = Blocks == 1 ? Progress : Quiet;
  Progress.Done = 0;
  Progress.PerUnit = 100.0 / double(Blocks);
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  std::vector<uint8_t> Data;
  for (int64_t B = 0; B < Blocks && !Progress.Aborted(); ++B) {
    const int64_t Cap = L.RowBytes * L.BlockHeight * 16 + 65536;
    if (!ReadTIFFBlock(Stream, Base, L, B, Cap, Data)) {
      Progress.Advance();
      continue;
    }
    TMemoryStream Block;
    Block.WriteBuffer(Data.data(), int64_t(Data.size()));
    Block.SetPosition(0);
    TablesStream.SetPosition(0);
    TIOParamsVals Scratch;
    TPxBitmap Decoded;
    // CMYK samples in TIFF count ink (0 none), also where the codec wrote an Adobe marker (it
    // always does for four components): the marker's inversion belongs to JPEG files.
    const bool Raw = V.Photometric == 2;
    ReadJpegStream(&Block, V.JPEGTables.isEmpty() ? nullptr : &TablesStream, &Decoded, Scratch, BlockProgress,
                   false, Raw, false, true, false);
    if (Decoded.IsEmpty() || Decoded.GetPixelFormat() != pxRGB24)
      continue;
    // RGB samples that the decoder took for YCbCr come out unconverted, red first.
    if (Raw && Scratch.JPEG_COLORSPACE == 2)
      for (int Y = 0; Y < Decoded.GetHeight(); ++Y)
        SwapRedBlue(Decoded.GetScanline(Y), Decoded.GetWidth());
    const int X0 = int((B % L.Across) * L.BlockWidth);
    const int Y0 = int((B / L.Across) * L.BlockHeight);
    Decoded.CopyRectTo(Bitmap, 0, 0, X0, Y0, std::min(Decoded.GetWidth(), L.BlockWidth),
                       std::min(Decoded.GetHeight(), L.BlockHeight));
    if (Blocks > 1)
      Progress.Advance();
  }
}
