// The PCX unit's entries behind TImgIO's PCX and DCX methods.

#include "formats/pcx/pcxfilter.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"

void RegisterPCXCodec() {
  TIOBuiltinCodec Pcx;
  Pcx.Read = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, TIOReadRequest &R) {
    // DataLength matters here because the 256-colour palette is found by counting back from the
    // end of the data.
    ReadPCXStream(S, B, P, R.ParamsOnly, Pr, R.DataLength);
    return 0;
  };
  Pcx.Write = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, const TIOWriteRequest &) {
    WritePCXStream(S, B, P, Pr);
  };
  // A single byte is a weak signature that other data can share, so ReadPCXStream tests more of
  // the header and aborts when it does not fit.
  Pcx.Signatures = {QByteArray("\x0A", 1)};
  Pcx.Kind = QStringLiteral("a PCX file");
  SetBuiltinCodec(ioPCX, Pcx);
  TIOBuiltinCodec Dcx;
  Dcx.Read = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, TIOReadRequest &R) {
    ReadDCXStream(S, B, P, R.ParamsOnly, Pr);
    // The returned number is the page count; the single-image PCX reader returns 0.
    return DCXPageCountOfStream(S);
  };
  Dcx.Write = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, const TIOWriteRequest &) {
    WriteDCXStream(S, B, P, Pr);
  };
  Dcx.Signatures = {QByteArray("\xB1\x68\xDE\x3A", 4)};
  Dcx.Kind = QStringLiteral("a DCX file");
  SetBuiltinCodec(ioDCX, Dcx);
}
