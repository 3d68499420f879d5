// The GIF unit's entries behind TImgIO's GIF methods.

#include "formats/gif/giffilter.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"

// Registers GIF as a built-in codec: four lambdas adapt the GIF unit's functions to the reading,
// writing, counting and inserting slots of TIOBuiltinCodec, and a failed read or insertion is
// reported through Progress.Abort().
void RegisterGIFCodec() {
  TIOBuiltinCodec C;
  C.Read = [](TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
              TIOReadRequest &Request) {
    // A request for parameters only bypasses ReadGIFComposed, so no canvas is laid for it.
    if (Request.ParamsOnly) {
      int Frames = 0;
      ReadGIFStream(Stream, Bitmap, Frames, Request.IgnoreAlpha, Request.Mask, true, Progress, Params);
      return Frames;
    }
    // The frame as the animation shows it; a file without frames is no image.
    const int Frames = ReadGIFComposed(Stream, Bitmap, Request.IgnoreAlpha, Request.Mask, Progress, Params);
    if (Frames == 0)
      Progress.Abort();
    return Frames;
  };
  C.Write = [](TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
               const TIOWriteRequest &) { WriteGIFStream(Stream, Bitmap, Params, Progress); };
  C.Count = [](TStream *Stream) { return GIFFrameCountOfStream(Stream); };
  C.Insert = [](const QString &FileName, TPxBitmap *Bitmap, TIOParamsVals &Params,
                TIOProgressState &Progress) {
    const int Frames = InsertGIFFrameInFile(FileName, Bitmap, Params, Progress);
    // The loop and screen rewrite is a second pass over the saved file. For a file that is no GIF
    // the insertion returns 0 without aborting, and the failed rewrite then raises the abort.
    if (!Progress.Aborted() && !SetGIFLoopAndScreen(FileName, 0, Params.GIF_WINWIDTH, Params.GIF_WINHEIGHT))
      Progress.Abort();
    return Frames;
  };
  C.Signatures = {QByteArray("GIF8")};
  C.Kind = QStringLiteral("a GIF file");
  SetBuiltinCodec(ioGIF, C);
}
