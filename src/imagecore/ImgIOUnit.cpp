#include "imagecore/ImgIOUnit.h"

#include "formats/jpeg/jpegfilt.h"
#include "formats/pdf/pxpdf.h"
#include "formats/png/pngfilt.h"
#include "formats/ps/pxps.h"
#include "formats/tiff/tiffilt.h"
#include "formats/tiff/tiflzw.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxSystem.h"

void InitImgIOUnit() {
  // No GIF LZW coder exists yet; GIF is then neither readable nor writable.
  GIFLZWDecompressor = nullptr;
  GIFLZWCompressor = nullptr;
  TIFFLZWDecompressor = TIFFLZWDecodeRow;
  TIFFLZWCompressor = TIFFLZWEncodeRow;
  SetPxTempFolder(QString());
  ClearBuiltinCodecs();
  RegisterTIFFCodec();
  RegisterJPEGCodec();
  RegisterPNGCodec();
  RegisterPSCodec();
  RegisterPDFCodec();
  RegisterBuiltinFormats();
}

void FinalizeImgIOUnit() {
  FreeFormatRegistry();
  ClearBuiltinCodecs();
}
