/*
 * Fills the process-wide tables that loading and saving look formats up in: the LZW function
 * pointers, one codec per built-in format, the ordered content tests and the format registry.
 * Codecs and tests are cleared before they are filled, so a second start does not add to leftovers
 * of the first. A content test sees the stream's first bytes or hands the stream to the format's
 * own check, and the order of registration decides which format gets the first say. The end
 * unloads the plug-ins while the registry and codecs still exist, then empties the tables.
 */
#include "formats/ImgIOUnit.h"

#include "formats/bmp/bmpfilt.h"
#include "formats/gif/giffilter.h"
#include "formats/gif/giflzw.h"
#include "formats/ico/icofilt.h"
#include "formats/j2000/pxj2000.h"
#include "formats/jpeg/jpegfilt.h"
#include "formats/pcx/pcxfilter.h"
#include "formats/pdf/pxpdf.h"
#include "formats/plugins/ExtIOPlugin.h"
#include "formats/png/pngfilt.h"
#include "formats/pnm/pnmfilt.h"
#include "formats/ps/pxps.h"
#include "formats/raw/pxraw.h"
#include "formats/tga/pxtgafil.h"
#include "formats/tiff/tiffilt.h"
#include "formats/tiff/tiflzw.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxStreamHead.h"
#include "imagecore/PxSystem.h"
#include "platform/base/Stream.h"

namespace {

// Size above MinSize and the first bytes equal to Text.
bool StartsWith(TStream *Stream, int64_t MinSize, const char *Text, int Length) {
  // Length is passed because some signatures contain a zero byte, at which a plain C string would
  // end. A stream of exactly MinSize bytes fails.
  return Stream->Size() > MinSize && PeekStream(Stream, Length) == QByteArray(Text, Length);
}

// The content tests in detection order: the engine's stream headers and quick signatures
// first, the camera RAW test after the plug-in formats.
void RegisterContentTests() {
  ClearContentTests();
  RegisterContentTest(ioJPEG, [](TStream *S) { return StartsWith(S, 12, "JFIF\0", 5); });
  RegisterContentTest(ioGIF, [](TStream *S) { return StartsWith(S, 13, "GIF", 3); });
  RegisterContentTest(ioPCX, [](TStream *S) { return StartsWith(S, 12, "PCX2\0", 5); });
  RegisterContentTest(ioPCX, [](TStream *S) { return StartsWith(S, 4, "PCX\0", 4); });
  RegisterContentTest(ioBMP, [](TStream *S) { return StartsWith(S, 14, "BM", 2); });
  // A plain PCX file has no text signature: the test takes the byte 0x0A, a version of at most 5
  // and more data than the 128-byte header. The size check on H covers a short peek.
  RegisterContentTest(ioPCX, [](TStream *S) {
    if (S->Size() <= 128)
      return false;
    const QByteArray H = PeekStream(S, 2);
    return H.size() >= 2 && uint8_t(H[0]) == 0x0A && uint8_t(H[1]) <= 5;
  });
  RegisterContentTest(ioTIFF, [](TStream *S) { return StartsWith(S, 12, "TIFF\0", 5); });
  // A DNG file has TIFF structure too; excluding it here leaves it to the later tests, such as the
  // camera RAW one.
  RegisterContentTest(ioTIFF, [](TStream *S) { return IsTIFFStream(S) && !IsDNGStream(S); });
  RegisterContentTest(ioPNG, [](TStream *S) { return S->Size() > 8 && IsPNGStream(S); });
  RegisterContentTest(ioICO, IsICOStream);
  RegisterContentTest(ioCUR, IsCURStream);
  RegisterContentTest(ioTGA, IsTGAStream);
  RegisterContentTest(ioPXM, IsPNMStream);
  // The second JPEG test searches for the signature instead of expecting the text at the start, so
  // it comes after the tests above.
  RegisterContentTest(ioJPEG, [](TStream *S) { return FindJpegSignature(S) >= 0; });
  RegisterContentTest(ioJP2, IsJP2Stream);
  RegisterContentTest(ioJ2K, IsJ2KStream);
  RegisterContentTest(ioAVI, IsAVIStream);
  RegisterContentTest(ioDCX, IsDCXStream);
  RegisterContentTest(ioWMF, IsWMFStream);
  RegisterContentTest(ioEMF, IsEMFStream);
  RegisterContentTest(ioRAW, IsCameraRawStream, TContentTestTurn::AfterPlugins);
}

} // namespace

void InitImgIOUnit() {
  GIFLZWDecompressor = GIFLZWDecode;
  GIFLZWCompressor = GIFLZWEncode;
  TIFFLZWDecompressor = TIFFLZWDecodeRow;
  TIFFLZWCompressor = TIFFLZWEncodeRow;
  SetPxTempFolder(QString());
  ClearBuiltinCodecs();
  RegisterTIFFCodec();
  RegisterGIFCodec();
  RegisterJPEGCodec();
  RegisterPNGCodec();
  RegisterBMPCodec();
  RegisterICOCodec();
  RegisterPNMCodec();
  RegisterPCXCodec();
  RegisterTGACodec();
  RegisterJ2000Codec();
  RegisterPSCodec();
  RegisterPDFCodec();
  RegisterContentTests();
  RegisterBuiltinFormats();
}

void FinalizeImgIOUnit() {
  UnloadExtIOPlugins();
  FreeFormatRegistry();
  ClearContentTests();
  ClearBuiltinCodecs();
}
