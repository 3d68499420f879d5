/*
 * Brings the imaging engine's I/O layer up and down. The start points the GIF and TIFF LZW hooks
 * at their coders, resets the temporary folder setting, fills the built-in codec list and then
 * registers the formats. The end works in a fixed order: plug-ins, format registry, codecs.
 */
#include "imagecore/ImgIOUnit.h"

#include "formats/bmp/bmpfilt.h"
#include "formats/gif/giffilter.h"
#include "formats/gif/giflzw.h"
#include "formats/ico/icofilt.h"
#include "formats/j2000/pxj2000.h"
#include "formats/jpeg/jpegfilt.h"
#include "formats/pcx/pcxfilter.h"
#include "formats/pdf/pxpdf.h"
#include "formats/png/pngfilt.h"
#include "formats/pnm/pnmfilt.h"
#include "formats/ps/pxps.h"
#include "formats/tga/pxtgafil.h"
#include "formats/tiff/tiffilt.h"
#include "formats/tiff/tiflzw.h"
#include "imagecore/ExtIOPlugin.h"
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
  // The list is emptied first, so a repeated start does not add to codecs left from an earlier
  // one.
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
  RegisterBuiltinFormats();
}

void FinalizeImgIOUnit() {
  UnloadExtIOPlugins();
  FreeFormatRegistry();
  ClearBuiltinCodecs();
}
