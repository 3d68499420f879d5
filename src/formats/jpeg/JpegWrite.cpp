// The JPEG writer: colour space, density, quality and sampling from the parameters, the kept
// markers behind the codec's own headers, and the rows.

#include <cstring>
#include <memory>
#include <vector>

#include "formats/jpeg/jpegfilt.h"
#include "formats/jpeg/jpegfilt_p.h"
#include "imagecore/ColorConvert.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"
#include "platform/base/Stream.h"

namespace {

struct TWriteState {
  jpeg_compress_struct Cinfo;
  TJpegErrorMgr Err;
  std::unique_ptr<TJpegDest> Dst = std::make_unique<TJpegDest>();
  bool Created = false;
  ~TWriteState() {
    if (Created)
      jpeg_destroy_compress(&Cinfo);
  }
};

[[noreturn]] void RaiseCodecError(TWriteState &S) {
  if (S.Err.Pending)
    std::rethrow_exception(S.Err.Pending);
  // The codec's message with its values filled in.
  throw EPxJpegException(S.Err.FatalText[0] ? QString::fromLatin1(S.Err.FatalText)
                                            : JpegMessageText(S.Err.Pub.msg_code));
}

TJpegCompressSetup SetupOf(const TIOParamsVals &P) {
  TJpegCompressSetup S;
  switch (P.JPEG_COLORSPACE) {
  case 1: S.FileSpace = JCS_GRAYSCALE; break;
  case 2: S.FileSpace = JCS_YCbCr; break;
  case 3:
    S.FileSpace = JCS_CMYK;
    S.InSpace = JCS_CMYK;
    S.InComponents = 4;
    S.WriteJfif = true; // beside the Adobe marker the codec writes for CMYK
    break;
  case 4:
    S.FileSpace = JCS_YCCK;
    S.InSpace = JCS_CMYK;
    S.InComponents = 4;
    break;
  default: S.FileSpace = JCS_RGB; break;
  }
  S.DensityX = P.DPIX != 0 ? P.DPIX : DefaultDPIX;
  S.DensityY = P.DPIY != 0 ? P.DPIY : DefaultDPIY;
  S.DctMethod = P.JPEG_DCTMETHOD <= 2 ? P.JPEG_DCTMETHOD : -1;
  S.Optimize = P.JPEG_OPTIMALHUFFMAN;
  S.Smoothing = P.JPEG_SMOOTH;
  S.Quality = P.JPEG_QUALITY;
  S.Subsampling = P.JPEG_CROMASUBSAMPLING;
  S.Progressive = P.JPEG_PROGRESSIVE;
  return S;
}

} // namespace

void WriteJpegStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
                     bool InkCMYK) {
  // The caller's bitmap stays as it is: alpha is flattened on white, and other formats than
  // pxRGB24 are converted, in a copy.
  std::unique_ptr<TPxBitmap> Copy;
  TPxBitmap *Src = Bitmap;
  const TPxPixelFormatId Format = Bitmap->GetPixelFormat();
  if (Format == pxRGB24) {
    Src = FlattenedForWrite(Bitmap, Copy);
  } else if (Format != pxNoFormat) {
    Copy = std::make_unique<TPxBitmap>();
    Copy->Assign(Bitmap);
    Copy->RemoveAlphaChannel();
    Copy->SetPixelFormat(pxRGB24);
    Src = Copy.get();
  }
  const int W = Src->GetWidth();
  const int H = Src->GetHeight();
  if (W <= 0 || H <= 0 || Src->GetPixelFormat() != pxRGB24) {
    Progress.Abort();
    return;
  }

  TWriteState S;
  std::memset(&S.Cinfo, 0, sizeof S.Cinfo);
  S.Cinfo.err = JpegInitError(&S.Err, Progress.Aborting);
  if (!JpegCreateCompress(&S.Cinfo, &S.Err))
    RaiseCodecError(S);
  S.Created = true;
  JpegAttachDest(&S.Cinfo, S.Dst.get(), Stream, Progress.Aborting, &S.Err);
  if (Progress.Aborted())
    return;
  S.Cinfo.image_width = JDIMENSION(W);
  S.Cinfo.image_height = JDIMENSION(H);
  const TJpegCompressSetup Setup = SetupOf(Params);
  if (!JpegSetupCompress(&S.Cinfo, &S.Err, &Setup))
    RaiseCodecError(S);

  // An EXIF block among the markers follows the codec's JFIF header, which is kept on purpose:
  // readers that take the resolution from either one find it.
  const TPxMarkerList &M = Params.JPEG_MARKERS;
  for (int I = 0; I < M.GetCount(); ++I) {
    if (M.GetMarkerType(I) == 0xEE)
      continue; // the codec writes its own Adobe marker
    if (!JpegWriteMarker(&S.Cinfo, &S.Err, M.GetMarkerType(I), M.GetMarkerData(I),
                         unsigned(M.GetMarkerLength(I))))
      RaiseCodecError(S);
  }

  std::vector<uint8_t> Buf(size_t(W) * 4);
  Progress.Done = 0;
  Progress.PerUnit = 100.0 / H;
  TPxAccessScope Scope(Src, pxaRead);
  for (int Y = 0; Y < H; ++Y) {
    uint8_t *Row = Src->GetScanline(Y);
    if (Setup.InSpace == JCS_CMYK) {
      ConvertColorRun(Row, ccBGR24, Buf.data(), &Params, W, ccCMYK);
      if (InkCMYK)
        for (uint8_t &V : Buf)
          V = uint8_t(255 - V);
      Row = Buf.data();
    }
    if (!JpegWriteScanline(&S.Cinfo, &S.Err, Row))
      RaiseCodecError(S);
    Progress.Advance();
    if (Progress.Aborted())
      return;
  }
  if (!JpegFinishCompress(&S.Cinfo, &S.Err))
    RaiseCodecError(S);
}
