// JPEG inside TIFF: pages whose strips or tiles are JPEG streams (compression 7, with the
// page's JPEGTables).

#include <algorithm>
#include <cstring>

#include "formats/jpeg/jpegfilt.h"
#include "formats/tiff/TiffDecode_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxConvertRows.h"
#include "platform/base/Stream.h"

namespace {

// Whether the markers before the first scan include Adobe's APP14, which marks inverted CMYK.
bool HasAdobeMarker(const uint8_t *D, size_t N) {
  size_t P = 2;
  if (N < 2 || D[0] != 0xFF || D[1] != 0xD8)
    return false;
  while (P + 4 <= N && D[P] == 0xFF) {
    const uint8_t M = D[P + 1];
    if (M == 0xDA || M == 0xD9)
      return false;
    const size_t Len = size_t(D[P + 2]) << 8 | D[P + 3];
    if (M == 0xEE && Len >= 7 && P + 9 <= N && std::memcmp(D + P + 4, "Adobe", 5) == 0)
      return true;
    P += 2 + Len;
  }
  return false;
}

} // namespace

void DecodeTIFFJpegBlocks(TStream *Stream, int64_t Base, const TTIFFVars &V, const TTIFFLayout &L,
                          TPxBitmap *Bitmap, TIOProgressState &Progress) {
  const int64_t Blocks = L.Across * L.Down;
  const auto *Tables = reinterpret_cast<const uint8_t *>(V.JPEGTables.constData());
  TMemoryStream TablesStream;
  if (!V.JPEGTables.isEmpty())
    TablesStream.WriteBuffer(Tables, V.JPEGTables.size());
  const bool TablesAdobe = HasAdobeMarker(Tables, size_t(V.JPEGTables.size()));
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
    // Plain CMYK unless an Adobe marker says the samples are inverted.
    const bool Invert = !(TablesAdobe || HasAdobeMarker(Data.data(), Data.size()));
    const bool Raw = V.Photometric == 2;
    ReadJpegStream(&Block, V.JPEGTables.isEmpty() ? nullptr : &TablesStream, &Decoded, Scratch, BlockProgress,
                   false, Raw, false, Invert, false);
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
