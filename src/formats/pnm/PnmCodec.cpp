// The PNM unit's entries behind TImgIO's PXM and WBMP methods.

#include "formats/pnm/pnmfilt.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"

// Registers the PNM and WBMP readers and writers as two built-in codecs, each a pair of lambdas
// adapting the common request to the unit's functions. Masks and IgnoreAlpha are not passed on.
// PNM is listed with its six signatures, while WBMP is registered without signatures or a kind.
void RegisterPNMCodec() {
  TIOBuiltinCodec Pnm;
  Pnm.Read = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, TIOReadRequest &R) {
    ReadPNMStream(S, B, P, R.ParamsOnly, Pr);
    return 0;
  };
  Pnm.Write = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, const TIOWriteRequest &) {
    WritePNMStream(S, B, P, Pr);
  };
  Pnm.Signatures = {"P1", "P2", "P3", "P4", "P5", "P6"};
  Pnm.Kind = QStringLiteral("a PNM file");
  SetBuiltinCodec(ioPXM, Pnm);
  TIOBuiltinCodec Wbmp;
  Wbmp.Read = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, TIOReadRequest &R) {
    ReadWBMPStream(S, B, P, R.ParamsOnly, Pr);
    return 0;
  };
  Wbmp.Write = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, const TIOWriteRequest &) {
    WriteWBMPStream(S, B, P, Pr);
  };
  SetBuiltinCodec(ioWBMP, Wbmp);
}
