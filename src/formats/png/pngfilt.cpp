/*
 * Recognises PNG data by its first bytes and registers the reader and writer as a built-in codec,
 * through lambdas that unpack the request into plain arguments.
 */
#include "formats/png/pngfilt.h"

#include <png.h>

#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxStreamHead.h"

bool IsPNGStream(TStream *Stream) {
  const QByteArray B = PeekStream(Stream, 8);
  // Fewer than 8 bytes is never a PNG, though only 4 are compared.
  return B.size() == 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(B.constData()), 0, 4) == 0;
}

void RegisterPNGCodec() {
  TIOBuiltinCodec C;
  C.Read = [](TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
              TIOReadRequest &Request) {
    // Request.Mask goes by reference, as the reader may create or reset it.
    ReadPNGStream(Stream, Bitmap, Params, Progress, Request.ParamsOnly, Request.Mask, Request.IgnoreAlpha);
    return 0;
  };
  C.Write = [](TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
               const TIOWriteRequest &Request) {
    WritePNGStream(Stream, Bitmap, Params, Progress, Request.AlphaMask);
  };
  C.Signatures = {QByteArray("\x89PNG\r\n\x1A\n", 8)};
  C.Kind = QStringLiteral("a PNG file");
  SetBuiltinCodec(ioPNG, C);
}
