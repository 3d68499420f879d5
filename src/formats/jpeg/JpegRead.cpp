// The JPEG reader: header and parameters, reduced-scale decoding, the row conversions and the
// metadata (markers, ICC, IPTC, EXIF and its thumbnail).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <jerror.h>

#include "formats/jpeg/jpegfilt.h"
#include "formats/jpeg/jpegfilt_p.h"
#include "formats/tiff/tiffilt_p.h"
#include "imagecore/ColorConvert.h"
#include "formats/exif/ExifBlock.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxExifOrientation.h"
#include "imagecore/PxICC.h"
#include "imagecore/PxMemStream.h"
#include "platform/base/Stream.h"

namespace {

// Clears the three get-thumbnail switches for a scope and sets them again afterwards.
class TThumbnailSwitchOff {
public:
  explicit TThumbnailSwitchOff(TIOParamsVals &P) : FP(P) { FP.SetGetThumbnail(false); }
  ~TThumbnailSwitchOff() { FP.SetGetThumbnail(true); }
  TThumbnailSwitchOff(const TThumbnailSwitchOff &) = delete;
  TThumbnailSwitchOff &operator=(const TThumbnailSwitchOff &) = delete;

private:
  TIOParamsVals &FP;
};

bool IsExifApp1(const TPxMarkerList &M, int I) {
  return M.GetMarkerType(I) == 0xE1 && M.GetMarkerLength(I) >= 6 &&
         std::memcmp(M.GetMarkerData(I), "Exif\0", 5) == 0;
}

// The resolution rationals of IFD 0 of an APP1 body, unrounded (the parameter record keeps them
// rounded); Unit 2 when absent.
bool ExifResolution(const uint8_t *Data, int Length, double &X, double &Y, int &Unit) {
  if (Length <= 6)
    return false;
  TPxMemStream S(Data + 6, Length - 6);
  TIFFIfdContext Page;
  const TTIFFChain Chain = WalkTIFFChain(&S, 0, 0, &Page);
  if (!Chain.HeaderOk || !Chain.Found)
    return false;
  X = TIFFTagRational(Page, 282, 0);
  Y = TIFFTagRational(Page, 283, 0);
  Unit = int(TIFFTagIntDef(Page, 296, 2));
  return true;
}

struct TReadState {
  jpeg_decompress_struct Cinfo;
  TJpegErrorMgr Err;
  std::unique_ptr<TJpegSource> Src = std::make_unique<TJpegSource>();
  bool Started = false;
  bool Managed = false; // conversion through the input profile is in force
  QString Why;          // a reason found outside the codec
  bool DamagedRows = false; // the codec stopped after some rows; they are kept
};

// The file's colour space into the parameters; returns the output colour space.
J_COLOR_SPACE MapColorSpace(jpeg_decompress_struct &C, TIOParamsVals &P, bool RawYCbCr) {
  P.BITSPERSAMPLE = 8;
  switch (C.jpeg_color_space) {
  case JCS_GRAYSCALE:
    P.JPEG_COLORSPACE = 1;
    P.SAMPLESPERPIXEL = 1;
    return JCS_GRAYSCALE;
  case JCS_RGB:
    P.JPEG_COLORSPACE = 0;
    P.SAMPLESPERPIXEL = 3;
    return JCS_EXT_BGR;
  case JCS_YCbCr:
    P.JPEG_COLORSPACE = 2;
    P.SAMPLESPERPIXEL = 3;
    return RawYCbCr ? JCS_YCbCr : JCS_EXT_BGR;
  case JCS_CMYK:
    P.JPEG_COLORSPACE = 3;
    P.SAMPLESPERPIXEL = 4;
    return JCS_CMYK;
  case JCS_YCCK:
    P.JPEG_COLORSPACE = 4;
    P.SAMPLESPERPIXEL = 4;
    return JCS_CMYK;
  default: return C.jpeg_color_space;
  }
}

int ScaleDenominator(jpeg_decompress_struct &C, TIOParamsVals &P) {
  switch (P.JPEG_SCALE) {
  case 1: return 1;
  case 2: return 2;
  case 3: return 4;
  case 4: return 8;
  case 0:
    if (P.WIDTH > 0 && P.HEIGHT > 0)
      for (int N = 3; N >= 0; --N)
        if (int64_t(C.image_width >> N) >= P.WIDTH && int64_t(C.image_height >> N) >= P.HEIGHT)
          return 1 << N;
    return 1;
  default: return 1;
  }
}

// One decoded row (in Buf, or already in Row when decoded there) into the bitmap row.
void StoreRow(TReadState &S, TIOParamsVals &P, TPxPixelFormatId Format, const uint8_t *Buf, uint8_t *Row,
              bool InvertCMYK, std::vector<uint8_t> &Work) {
  jpeg_decompress_struct &C = S.Cinfo;
  const int W = int(C.output_width);
  switch (C.out_color_space) {
  case JCS_GRAYSCALE:
    if (Format != px8Gray)
      for (int X = 0; X < W; ++X)
        Row[3 * X] = Row[3 * X + 1] = Row[3 * X + 2] = Buf[X];
    break;
  case JCS_EXT_BGR:
    if (S.Managed)
      ConvertColorRun(Buf, ccBGR24, Row, &P, W, ccBGR24);
    break;
  case JCS_CMYK:
    if (Format == pxRGB24) {
      const uint8_t *From = Buf;
      if (InvertCMYK) {
        for (int I = 0; I < 4 * W; ++I)
          Work[I] = uint8_t(255 - Buf[I]);
        From = Work.data();
      }
      ConvertColorRun(From, ccCMYK, Row, &P, W, ccBGR24);
    }
    break;
  case JCS_YCbCr: break;
  default: {
    // An unrecognised colour space shows its first component as grey.
    const int N = C.output_components;
    for (int X = 0; X < W; ++X)
      Row[3 * X] = Row[3 * X + 1] = Row[3 * X + 2] = Buf[X * N];
    break;
  }
  }
}

// Whether rows of this output land in the bitmap row without a buffer.
bool DecodesInPlace(const TReadState &S, TPxPixelFormatId Format) {
  switch (S.Cinfo.out_color_space) {
  case JCS_GRAYSCALE: return Format == px8Gray;
  case JCS_EXT_BGR: return !S.Managed;
  case JCS_YCbCr: return true;
  case JCS_CMYK: return Format == pxCMYK;
  default: return false;
  }
}

// Whether the frame may be decoded: its output within the pixel cap, the data that remains able
// to hold an eighth of the blocks of every component, and a frame whose coefficients are all
// kept (several scans) itself within the cap. Checked before the codec allocates anything for
// the frame. An eighth, not all: a photo cut short spends bytes on every block, so the rows
// its data holds show, while a small file still cannot claim a large frame.
bool FrameFits(jpeg_decompress_struct &C, const TJpegSource &Src, TStream *Stream) {
  int64_t Blocks = 0;
  for (int I = 0; I < C.num_components; ++I)
    Blocks += int64_t(C.comp_info[I].width_in_blocks) * C.comp_info[I].height_in_blocks;
  const bool MultiScan = C.progressive_mode || C.comps_in_scan < C.num_components;
  if (Blocks <= 0 || (MultiScan && !ImageSizeAllowed(C.image_width, C.image_height)))
    return false;
  const int64_t Remaining = Stream->Size() - Stream->Position() + int64_t(Src.Pub.bytes_in_buffer);
  const double BlocksPerByte = C.arith_code ? JpegArithmeticBlocksPerByte : JpegHuffmanBlocksPerByte;
  return DeclaredSizeFits(C.output_width, C.output_height, Remaining,
                          double(C.output_width) * C.output_height * BlocksPerByte / double(Blocks),
                          1.0 / 8);
}

// Steps from the header to the last row; false when the codec failed (the flag is set).
void Decode(TReadState &S, TStream *Stream, TStream *TablesStream, TPxBitmap *Bitmap, TIOParamsVals &P,
            TIOProgressState &Progress, bool ParamsOnly, bool RawYCbCr, bool InvertCMYK) {
  jpeg_decompress_struct &C = S.Cinfo;
  if (TablesStream && TablesStream != Stream) {
    JpegAttachSource(&C, S.Src.get(), TablesStream, Progress.Aborting, &S.Err);
    if (!JpegReadHeader(&C, &S.Err, false, false))
      return;
  }
  JpegAttachSource(&C, S.Src.get(), Stream, Progress.Aborting, &S.Err);
  if (Progress.Aborted())
    return;
  if (!JpegReadHeader(&C, &S.Err, true, !P.JPEG_SKIPMETADATA))
    return;

  const J_COLOR_SPACE Out =
      MapColorSpace(C, P, RawYCbCr && (C.jpeg_color_space == JCS_YCbCr || C.jpeg_color_space == JCS_RGB));
  C.out_color_space = Out;
  if (P.JPEG_DCTMETHOD <= 2)
    C.dct_method = J_DCT_METHOD(P.JPEG_DCTMETHOD);
  switch (C.density_unit) {
  case 0:
  case 1:
    P.SetDpiX(C.X_density);
    P.SetDpiY(C.Y_density);
    break;
  case 2:
    P.SetDpiX(int(std::trunc(C.X_density / 2.54)));
    P.SetDpiY(int(std::trunc(C.Y_density / 2.54)));
    break;
  default: break;
  }
  P.FreeColorMap();
  P.COLORMAPCOUNT = 0;
  P.JPEG_PROGRESSIVE = C.progressive_mode != 0;
  P.JPEG_FILEWIDTH = int32_t(C.image_width);
  P.JPEG_FILEHEIGHT = int32_t(C.image_height);
  const int Denominator = ScaleDenominator(C, P);
  C.scale_num = 1;
  C.scale_denom = unsigned(Denominator);
  P.JPEG_SCALEUSED = Denominator;

  if (ParamsOnly || !Bitmap) {
    // The probe needs only the output size; starting would decode a progressive file whole.
    if (JpegCalcOutput(&C, &S.Err)) {
      P.WIDTH = int32_t(C.output_width);
      P.HEIGHT = int32_t(C.output_height);
    }
    return;
  }
  if (!JpegCalcOutput(&C, &S.Err))
    return;
  P.WIDTH = int32_t(C.output_width);
  P.HEIGHT = int32_t(C.output_height);
  if (!FrameFits(C, *S.Src, Stream)) {
    S.Why = ImageSizeAllowed(C.output_width, C.output_height) ? QStringLiteral("the file ends early")
                                                              : QStringLiteral("the picture is too large");
    Progress.Abort();
    return;
  }
  if (!JpegStartDecompress(&C, &S.Err))
    return;
  S.Started = true;
  P.WIDTH = int32_t(C.output_width);
  P.HEIGHT = int32_t(C.output_height);

  TPxPixelFormatId Format = pxRGB24;
  if (P.NativePixelFormat) {
    if (Out == JCS_GRAYSCALE)
      Format = px8Gray;
    else if (Out == JCS_CMYK)
      Format = pxCMYK;
    else if (Out != JCS_EXT_BGR && Out != JCS_YCbCr)
      Format = pxNoFormat;
  }
  if (Format == pxNoFormat) {
    Progress.Abort();
    return;
  }
  const int W = int(C.output_width);
  const int H = int(C.output_height);
  try {
    Bitmap->Allocate(W, H, Format);
  } catch (const EOutOfMemory &) {
    Progress.Abort(); // more than the pixel container can hold
    return;
  }
  const size_t RowBytes = size_t(W) * size_t(std::max(4, C.output_components));
  std::vector<uint8_t> Buf(RowBytes), Work(RowBytes);
  const bool InPlace = DecodesInPlace(S, Format);
  Progress.Done = 0;
  Progress.PerUnit = 100.0 / H;
  TPxAccessScope Scope(Bitmap, pxaWrite);
  int Y = 0;
  bool Stopped = false;
  while (C.output_scanline < C.output_height && Y < H) {
    uint8_t *Row = Bitmap->GetScanline(Y);
    JDIMENSION Got = 0;
    if (!JpegReadScanline(&C, &S.Err, InPlace ? Row : Buf.data(), &Got) || Got == 0) {
      Stopped = true;
      break;
    }
    if (!InPlace)
      StoreRow(S, P, Format, Buf.data(), Row, InvertCMYK, Work);
    ++Y;
    Progress.Advance(int(Got));
    if (Progress.Aborted())
      break;
  }
  // Damaged data after some rows: the rows decoded stay, the rest grey as the codec fills a file
  // that ends early, and the read counts as one with a warning. Any other failure fails the read.
  if (Stopped && Y > 0 && !S.Err.Pending && JpegStoppedOnDamage(S.Err.FatalCode) && Progress.Aborting) {
    for (int K = Y; K < H; ++K)
      std::memset(Bitmap->GetScanline(K), 0x80, size_t(Bitmap->GetRowLen()));
    S.DamagedRows = true;
    *Progress.Aborting = false;
    return;
  }
  if (Y < H)
    Progress.Abort();
}

// The last step of every read once the decompressor exists.
void Finish(TReadState &S, TPxBitmap *Bitmap, TIOParamsVals &P, TIOProgressState &Progress, bool ParamsOnly,
            bool ReadMetadata, bool ApplyICC) {
  jpeg_decompress_struct &C = S.Cinfo;
  TPxMarkerList &M = P.JPEG_MARKERS;
  M.Clear();
  bool FirstApp0 = true;
  for (jpeg_saved_marker_ptr K = C.marker_list; K; K = K->next) {
    if (K->marker == JPEG_APP0 && FirstApp0) {
      FirstApp0 = false; // the writer makes its own JFIF header
      continue;
    }
    M.AddMarker(uint8_t(K->marker), K->data, K->data_length);
  }
  TPxICC *Profile = P.InputICCProfile();
  if (ApplyICC && S.Managed && Profile && Profile->Applied()) {
    Profile->FreeTransform();
    for (int I = M.GetCount() - 1; I >= 0; --I)
      if (M.GetMarkerType(I) == 0xE2)
        M.DeleteMarker(I);
  }
  if (!Progress.Aborted() && !ParamsOnly && S.Started && !S.DamagedRows) {
    S.Err.Aborting = nullptr;
    JpegFinishDecompress(&C, &S.Err);
  }
  // The code kept is the one that says the picture is damaged, where a warning did.
  if (C.err->num_warnings > 0) {
    P.JPEG_WARNINGCOUNT = int32_t(C.err->num_warnings);
    P.JPEG_WARNINGCODE = S.Err.DamageCode != 0 ? S.Err.DamageCode : C.err->msg_code;
  }
  if (S.DamagedRows) {
    P.JPEG_WARNINGCOUNT = std::max(P.JPEG_WARNINGCOUNT, 0) + 1;
    P.JPEG_WARNINGCODE = S.Src->EndReached ? int(JWRN_JPEG_EOF) : int(JWRN_HUFF_BAD_CODE);
  }
  jpeg_destroy_decompress(&C);
  if (!ReadMetadata)
    return;
  const int Iptc = M.IndexOfType(0xED);
  if (Iptc >= 0)
    P.IPTC_DATASETS.LoadFromBuffer(M.GetMarkerData(Iptc), M.GetMarkerLength(Iptc));
  for (int I = 0; I < M.GetCount(); ++I) {
    if (!IsExifApp1(M, I))
      continue;
    const int DpiX = P.DPIX, DpiY = P.DPIY;
    if (ReadExifFromApp1(M.GetMarkerData(I), M.GetMarkerLength(I), P)) {
      double X = 0, Y = 0;
      int Unit = 2;
      if (DpiX == 1 && DpiY == 1 && ExifResolution(M.GetMarkerData(I), M.GetMarkerLength(I), X, Y, Unit)) {
        P.DPIX = TIFFUnitValueToInt(X, Unit);
        P.DPIY = TIFFUnitValueToInt(Y, Unit);
      } else {
        P.DPIX = DpiX;
        P.DPIY = DpiY;
      }
      if (P.JPEG_ENABLEADJUSTORIENTATION && Bitmap)
        ApplyExifOrientation(Bitmap, P.EXIF_ORIENTATION);
    }
    break;
  }
}

} // namespace

void ReadJpegStream(TStream *Stream, TStream *TablesStream, TPxBitmap *Bitmap, TIOParamsVals &Params,
                    TIOProgressState &Progress, bool ParamsOnly, bool RawYCbCr, bool ReadMetadata,
                    bool InvertCMYK, bool ApplyICC) {
  if (Params.JPEG_GETEXIFTHUMBNAIL) {
    // A probe of the same stream fills the EXIF thumbnail; it then stands for the image.
    const int64_t Start = Stream->Position();
    if (TPxBitmap *T = Params.ExifThumbnail())
      T->FreeImage(true);
    {
      TThumbnailSwitchOff Off(Params);
      ReadJpegStream(Stream, TablesStream, Bitmap, Params, Progress, true, RawYCbCr, true, InvertCMYK,
                     ApplyICC);
    }
    Stream->SetPosition(Start);
    TPxBitmap *T = Params.ExifThumbnail();
    if (T && !T->IsEmpty()) {
      if (Bitmap && !ParamsOnly)
        Bitmap->Assign(T);
      return;
    }
  }
  Params.JPEG_WARNINGCOUNT = 0;
  Params.JPEG_WARNINGCODE = 0;
  const int64_t Signature = FindJpegSignature(Stream);
  if (Signature < 0) {
    Progress.Fail(QStringLiteral("not a JPEG file"));
    return;
  }
  Stream->SetPosition(Signature);
  if (EnableColorManagement && !Params.JPEG_SKIPMETADATA)
    ReadJpegICCProfile(Stream, Params);

  TReadState S;
  std::memset(&S.Cinfo, 0, sizeof S.Cinfo);
  S.Managed = EnableColorManagement && Params.InputICCProfile() && Params.InputICCProfile()->IsValid();
  S.Cinfo.err = JpegInitError(&S.Err, Progress.Aborting);
  if (!JpegCreateDecompress(&S.Cinfo, &S.Err))
    return;
  try {
    Decode(S, Stream, TablesStream, Bitmap, Params, Progress, ParamsOnly, RawYCbCr, InvertCMYK);
  } catch (...) {
    S.Err.Aborting = nullptr;
    jpeg_destroy_decompress(&S.Cinfo);
    throw;
  }
  Finish(S, Bitmap, Params, Progress, ParamsOnly, ReadMetadata, ApplyICC);
  if (S.Err.Pending)
    std::rethrow_exception(S.Err.Pending);
  // A read that stopped says why in plain words.
  if (Progress.Aborted()) {
    const QString Why = S.Why.isEmpty() ? JpegFailureReason(S.Err, S.Src->EndReached) : S.Why;
    if (!Why.isEmpty())
      Progress.Fail(Why);
  }
}
