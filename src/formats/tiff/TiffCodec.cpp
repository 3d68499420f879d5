// The TIFF unit's entries behind TImgIO's TIFF methods.

#include "formats/tiff/tiffilt.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"

// Both lambdas only unpack the request into the argument lists of the TIFF reader and writer; the
// page count goes back as the return value when reading.
void RegisterTIFFCodec() {
  TIOBuiltinCodec C;
  C.Read = [](TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
              TIOReadRequest &Request) {
    // Stays 0 if the reader never sets it.
    int Pages = 0;
    ReadTIFFStream(Bitmap, Stream, Pages, &Params, Progress, Request.ParamsOnly, &Request.Mask, true,
                   Request.IgnoreAlpha, false);
    return Pages;
  };
  C.Write = [](TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
               const TIOWriteRequest &Request) {
    const int Pages = WriteTIFFStream(Stream, Request.Insert, Bitmap, Params, Progress);
    // The caller may pass null when it does not want the count.
    if (Request.PageCount)
      *Request.PageCount = Pages;
  };
  SetBuiltinCodec(ioTIFF, C);
}
