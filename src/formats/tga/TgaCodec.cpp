// The Targa unit's entries behind TImgIO's TGA methods.

#include "formats/tga/pxtgafil.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"

void RegisterTGACodec() {
  TIOBuiltinCodec C;
  C.Read = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, TIOReadRequest &R) {
    ReadTGAStream(S, B, P, R.IgnoreAlpha, R.Mask, R.ParamsOnly, Pr);
    return 0;
  };
  // The engine's saves are 24 bits or less: no mask is passed.
  C.Write = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, const TIOWriteRequest &) {
    WriteTGAStream(S, B, P, nullptr, Pr);
  };
  SetBuiltinCodec(ioTGA, C);
}
