// The BMP unit's entries behind TImgIO's BMP methods.

#include "formats/bmp/bmpfilt.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"

void RegisterBMPCodec() {
  TIOBuiltinCodec C;
  // The false is NoFileHeader: streams read through this entry must begin with the 14-byte file
  // header, whose "BM" the reader checks itself. Failures show in the progress state, not in the
  // returned 0.
  C.Read = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, TIOReadRequest &R) {
    ReadBMPStream(S, B, R.DataLength, R.IgnoreAlpha, R.Mask, false, R.ParamsOnly, Pr, P);
    return 0;
  };
  C.Write = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, const TIOWriteRequest &) {
    WriteBMPStream(S, B, P, Pr);
  };
  C.Signatures = {QByteArray("BM")};
  C.Kind = QStringLiteral("a BMP file");
  SetBuiltinCodec(ioBMP, C);
}
