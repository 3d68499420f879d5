#include "imagecore/ImgIOUnit.h"

#include "formats/gif/giffilter.h"
#include "formats/gif/giflzw.h"
#include "formats/jpeg/jpegfilt.h"
#include "formats/png/pngfilt.h"
#include "formats/tiff/tiffilt.h"
#include "formats/tiff/tiflzw.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxSystem.h"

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
  RegisterBuiltinFormats();
}

void FinalizeImgIOUnit() {
  FreeFormatRegistry();
  ClearBuiltinCodecs();
}
