// The icon unit's entries behind TImgIO's ICO and CUR methods.

#include "formats/ico/icofilt.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"

// Fills one codec record for icons and one for cursors, with lambdas that pass the request's
// fields on to the stream functions, and installs them under ioICO and ioCUR. The cursor record
// gets no Write function.
void RegisterICOCodec() {
  TIOBuiltinCodec Ico;
  Ico.Read = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, TIOReadRequest &R) {
    ReadICOStream(S, B, P, R.IgnoreAlpha, R.Mask, Pr, R.ParamsOnly);
    return 0;
  };
  Ico.Write = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, const TIOWriteRequest &W) {
    WriteICOStream(S, B, P, P.ICO_BITCOUNT, P.ICO_SIZES, W.IcoSizeCount, Pr);
  };
  // The length is given because the bytes begin with zeros, which would end a C string.
  Ico.Signatures = {QByteArray("\0\0\1\0", 4)};
  Ico.Kind = QStringLiteral("an ICO file");
  SetBuiltinCodec(ioICO, Ico);
  TIOBuiltinCodec Cur;
  Cur.Read = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, TIOReadRequest &R) {
    ReadCURStream(S, B, P, R.IgnoreAlpha, R.Mask, Pr, R.ParamsOnly);
    return 0;
  };
  Cur.Signatures = {QByteArray("\0\0\2\0", 4)};
  Cur.Kind = QStringLiteral("a CUR file");
  SetBuiltinCodec(ioCUR, Cur);
}
