// JPEG 2000 through OpenJPEG: a TStream adapter, the decoder into 8-bit rows and the encoder.

#include "formats/j2000/pxj2000.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <QThread>

#include <openjpeg.h>

#include "imagecore/ColorConvert.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"
#include "imagecore/PxColorRoutines.h"
#include "imagecore/PxNumbers.h"

namespace {

// The library takes -1, not 0, as the end of the data, so an empty read and a failed one both
// return -1.
OPJ_SIZE_T StreamRead(void *Buffer, OPJ_SIZE_T Count, void *User) {
  const int64_t N = static_cast<TStream *>(User)->Read(Buffer, int64_t(Count));
  return N > 0 ? OPJ_SIZE_T(N) : OPJ_SIZE_T(-1);
}
// Only a complete write counts; a short one is reported as -1, the same as a failure.
OPJ_SIZE_T StreamWrite(void *Buffer, OPJ_SIZE_T Count, void *User) {
  const int64_t N = static_cast<TStream *>(User)->Write(Buffer, int64_t(Count));
  return N == int64_t(Count) ? Count : OPJ_SIZE_T(-1);
}
// Seek returns a position while the library wants the distance moved, hence the subtraction: a
// skip of 50 from 100 lands on 150 and returns 50.
OPJ_OFF_T StreamSkip(OPJ_OFF_T Count, void *User) {
  auto *S = static_cast<TStream *>(User);
  const int64_t From = S->Position();
  return S->Seek(Count, soCurrent) - From;
}
OPJ_BOOL StreamSeek(OPJ_OFF_T To, void *User) {
  return static_cast<TStream *>(User)->Seek(To, soBeginning) == To;
}

// Frees the library's objects on every path.
struct TOpj {
  opj_stream_t *Stream = nullptr;
  opj_codec_t *Codec = nullptr;
  opj_image_t *Image = nullptr;
  // Each pointer is tested because an early return can leave any of them null.
  ~TOpj() {
    if (Image)
      opj_image_destroy(Image);
    if (Codec)
      opj_destroy_codec(Codec);
    if (Stream)
      opj_stream_destroy(Stream);
  }
};

opj_stream_t *MakeStream(TStream *S, bool Input) {
  opj_stream_t *St = opj_stream_create(1 << 16, Input ? OPJ_TRUE : OPJ_FALSE);
  if (!St)
    return nullptr;
  // The null free callback leaves S with the caller: destroying the library's stream does not
  // delete it.
  opj_stream_set_user_data(St, S, nullptr);
  if (Input) {
    // The length runs from the current position to the end: Size 1000 at Position 200 gives 800.
    // The clamp keeps a position past the end from becoming a huge unsigned value.
    opj_stream_set_user_data_length(St, OPJ_UINT64(std::max<int64_t>(0, S->Size() - S->Position())));
    opj_stream_set_read_function(St, StreamRead);
  } else {
    opj_stream_set_write_function(St, StreamWrite);
  }
  opj_stream_set_skip_function(St, StreamSkip);
  opj_stream_set_seek_function(St, StreamSeek);
  return St;
}

// Drops the library's messages; the reader and writer learn of failures from the return values of
// the opj calls.
void Quiet(const char *, void *) {}

// YCbCr to RGB tables (d = i - 128).
struct TYCbCrTables {
  int RCr[256], BCb[256], GCr[256], GCb[256];
  TYCbCrTables() {
    for (int I = 0; I < 256; ++I) {
      // Index 128 is neutral chroma and gives 0 in all four tables. Index 255 gives D = 127, so
      // RCr is 178 and GCr is -91.
      const float D = float(I - 128);
      RCr[I] = int(std::lround(1.402f * D));
      BCb[I] = int(std::lround(1.772f * D));
      GCr[I] = int(std::lround(-0.714136f * D));
      GCb[I] = int(std::lround(-0.344136f * D));
    }
  }
};
// The tables are built on the first call, once even when several threads arrive together, and are
// only read after that.
const TYCbCrTables &YCbCr() {
  static const TYCbCrTables T;
  return T;
}

// One component's row of 8-bit samples for bitmap row Y (0 outside the component).
void ComponentRow(const opj_image_t *Img, const opj_image_comp_t &C, int Y, int W, uint8_t *Out) {
  // Deeper samples lose their low bits and shallower ones move up: 12-bit 4095 >> 4 is 255, 4-bit
  // 15 << 4 is 240, and a 1-bit 1 becomes 128.
  const int Shift = int(C.prec) - 8;
  // Signed samples are lifted by half their range, so 8-bit -128 becomes 0 and 127 becomes 255.
  const int Add = C.sgnd ? 1 << (C.prec - 1) : 0;
  // Y counts bitmap rows, while the component may be subsampled and start elsewhere on the
  // reference grid. With dy 2 and zero origins, rows 4 and 5 both read component row 2.
  const int64_t Row = (int64_t(Y) + Img->y0) / C.dy - C.y0;
  if (Row < 0 || Row >= C.h || !C.data) {
    std::memset(Out, 0, size_t(W));
    return;
  }
  const OPJ_INT32 *S = C.data + Row * C.w;
  auto To8 = [&](int V) {
    V += Add;
    return uint8_t(Shift >= 0 ? (unsigned(V) >> Shift) : (unsigned(V) << -Shift));
  };
  // A full-width component with the image's own origin needs no division or bounds test per pixel.
  if (C.dx == 1 && C.x0 == Img->x0 && C.w >= OPJ_UINT32(W)) {
    for (int X = 0; X < W; ++X)
      Out[X] = To8(S[X]);
    return;
  }
  for (int X = 0; X < W; ++X) {
    // The same mapping as for rows: samples are repeated, not interpolated, and columns outside
    // the component become 0.
    const int64_t Col = (int64_t(X) + Img->x0) / C.dx - C.x0;
    Out[X] = Col >= 0 && Col < C.w ? To8(S[Col]) : 0;
  }
}

// 1 grey, 2 RGB, 3 YCbCr, 4 CMYK; 0 for the colour spaces not read (e-YCC). Bare code streams
// say nothing: three components and more are RGB. CMYK is read as the TIFF and JPEG readers
// read it, beyond the colour spaces the reader otherwise takes.
int SpaceOf(const opj_image_t *Img) {
  switch (Img->color_space) {
  case OPJ_CLRSPC_SRGB: return 2;
  case OPJ_CLRSPC_GRAY: return 1;
  case OPJ_CLRSPC_SYCC: return 3;
  // The reader fetches comps[3] for CMYK, so fewer than four components cannot be taken as such.
  case OPJ_CLRSPC_CMYK: return Img->numcomps >= 4 ? 4 : 0;
  case OPJ_CLRSPC_UNKNOWN:
  // Two components count as grey, and the second is then not read. A file tagged sRGB or sYCC gets
  // no component count test here; the reader does that after each call.
  case OPJ_CLRSPC_UNSPECIFIED: return Img->numcomps >= 3 ? 2 : 1;
  default: return 0;
  }
}

} // namespace

// Fills Params from the header, then decodes the whole image into the library's planes before the
// row loop converts them. Bitmap is first touched after a successful decode and the checks that
// follow it, so an earlier failure leaves it as it was.
void ReadJPEG2000Stream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
                        bool ParamsOnly) {
  const bool Jp2 = IsJP2Stream(Stream);
  if (!Jp2 && !IsJ2KStream(Stream)) {
    Progress.Abort();
    return;
  }
  TOpj O;
  O.Stream = MakeStream(Stream, true);
  O.Codec = opj_create_decompress(Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_dparameters_t P;
  opj_set_default_decoder_parameters(&P);
  // One test serves both objects, since O frees whichever of them was made.
  if (!O.Stream || !O.Codec) {
    Progress.Abort();
    return;
  }
  opj_set_error_handler(O.Codec, Quiet, nullptr);
  opj_set_warning_handler(O.Codec, Quiet, nullptr);
  opj_set_info_handler(O.Codec, Quiet, nullptr);
  if (!opj_setup_decoder(O.Codec, &P)) {
    Progress.Abort();
    return;
  }
  // Threads are given between the set-up and the header, or the library ignores them.
  if (!ParamsOnly)
    opj_codec_set_threads(O.Codec, std::max(1, QThread::idealThreadCount()));
  if (!opj_read_header(O.Stream, O.Codec, &O.Image) || !O.Image || O.Image->numcomps == 0) {
    Progress.Abort();
    return;
  }
  opj_image_t *Img = O.Image;
  // The size is that of the image area on the reference grid, not of a component, which may be
  // subsampled. An extent of 2^31 or more turns negative as an int and is refused by the W and H
  // tests below.
  const int W = int(Img->x1 - Img->x0), H = int(Img->y1 - Img->y0);
  int Space = SpaceOf(Img);
  // The colour branches of the row loop read comps[1] and comps[2], so they need at least three
  // components.
  if (Space == 0 || (Space > 1 && Img->numcomps < 3) || W <= 0 || H <= 0) {
    Progress.Abort();
    return;
  }
  Params.SAMPLESPERPIXEL = Space == 1 ? 1 : Space == 4 ? 4 : 3;
  // The first component's depth stands for all of them in Params.
  Params.BITSPERSAMPLE = int(Img->comps[0].prec);
  // No resolution is taken from the file; both densities get the default.
  Params.DPIX = DefaultDPIX;
  Params.DPIY = DefaultDPIY;
  Params.FreeColorMap();
  Params.WIDTH = W;
  Params.HEIGHT = H;
  if (ParamsOnly)
    return;
  // Tested before decoding, so a refused size costs no sample memory. ParamsOnly has already
  // returned, so the parameters of such an image can still be read.
  if (!ImageSizeAllowed(W, H)) {
    Progress.Abort();
    return;
  }
  if (!opj_decode(O.Codec, O.Stream, Img) || !opj_end_decompress(O.Codec, O.Stream)) {
    Progress.Abort();
    return;
  }
  // A JP2 file's colour box reaches the image only with its pixels.
  Space = SpaceOf(Img);
  if (Space == 0 || (Space > 1 && Img->numcomps < 3)) {
    Progress.Abort();
    return;
  }
  // ComponentRow relies on these ranges: a depth of 1 to 31 keeps its shifts within the width of
  // an int, and a zero dx or dy would divide by zero.
  for (OPJ_UINT32 I = 0; I < Img->numcomps; ++I)
    if (Img->comps[I].prec < 1 || Img->comps[I].prec > 31 || Img->comps[I].dx == 0 || Img->comps[I].dy == 0) {
      Progress.Abort();
      return;
    }
  const bool Mono = Space == 1 && Img->comps[0].prec == 1;
  Bitmap->Allocate(W, H, Mono ? px1Bit : pxRGB24);
  std::vector<uint8_t> A(static_cast<size_t>(W)), B(static_cast<size_t>(W)), C(static_cast<size_t>(W));
  // Both stay empty unless the image is CMYK. K is declared first because Ink takes its size from
  // it, four bytes a pixel.
  std::vector<uint8_t> K(Space == 4 ? static_cast<size_t>(W) : 0), Ink(K.size() * 4);
  const TYCbCrTables &T = YCbCr();
  StartProgress(Progress, H);
  TPxAccessScope Scope(Bitmap, pxaReadWrite);
  // An abort is noticed between rows and leaves the remaining rows unfilled.
  for (int Y = 0; Y < H && !Progress.Aborted(); ++Y) {
    uint8_t *D = Bitmap->GetScanline(Y);
    ComponentRow(Img, Img->comps[0], Y, W, A.data());
    if (Space == 1) {
      if (Mono) {
        // The loop below only sets bits, so the row must start cleared.
        std::memset(D, 0, size_t(Bitmap->GetRowLen()));
        // The leftmost pixel is the top bit of its byte: X = 10 sets 0x20 in byte 1.
        for (int X = 0; X < W; ++X)
          if (A[size_t(X)])
            D[X >> 3] |= uint8_t(0x80 >> (X & 7));
      } else {
        for (int X = 0; X < W; ++X)
          D[3 * X] = D[3 * X + 1] = D[3 * X + 2] = A[size_t(X)];
      }
    } else if (Space == 4) {
      // Ink amounts (0 none), complemented into the converter's CMYK layout.
      ComponentRow(Img, Img->comps[1], Y, W, B.data());
      ComponentRow(Img, Img->comps[2], Y, W, C.data());
      ComponentRow(Img, Img->comps[3], Y, W, K.data());
      for (int X = 0; X < W; ++X) {
        Ink[4 * size_t(X)] = uint8_t(255 - A[size_t(X)]);
        Ink[4 * size_t(X) + 1] = uint8_t(255 - B[size_t(X)]);
        Ink[4 * size_t(X) + 2] = uint8_t(255 - C[size_t(X)]);
        Ink[4 * size_t(X) + 3] = uint8_t(255 - K[size_t(X)]);
      }
      ConvertColorRun(Ink.data(), ccCMYK, D, &Params, W, ccBGR24);
    } else {
      // ComponentRow widens subsampled chroma, so all three rows hold W samples here.
      ComponentRow(Img, Img->comps[1], Y, W, B.data());
      ComponentRow(Img, Img->comps[2], Y, W, C.data());
      for (int X = 0; X < W; ++X) {
        const int Y0 = A[size_t(X)], Cb = B[size_t(X)], Cr = C[size_t(X)];
        if (Space == 2) {
          // For RGB the three locals hold red, green and blue despite their names. The bitmap
          // stores blue first, so they go in backwards.
          D[3 * X] = uint8_t(Cr);
          D[3 * X + 1] = uint8_t(Cb);
          D[3 * X + 2] = uint8_t(Y0);
        } else {
          // The sums can leave the byte range: Y0 = 255 with Cr = 255 gives 255 + 178 = 433,
          // clamped to 255.
          D[3 * X + 2] = ClampToByte(Y0 + T.RCr[Cr]);
          D[3 * X + 1] = ClampToByte(Y0 + T.GCb[Cb] + T.GCr[Cr]);
          D[3 * X] = ClampToByte(Y0 + T.BCb[Cb]);
        }
      }
    }
    Progress.Advance();
  }
}

// Other J2000_SCALABLEBY values add no prg part, in step with the writer, which then leaves the
// library's default order.
QString J2000OptionsText(const TIOParamsVals &Params) {
  QString S = "rate=" + FloatToDotText(Params.J2000_RATE);
  if (Params.J2000_SCALABLEBY == 0)
    S += " prg=lrcp";
  else if (Params.J2000_SCALABLEBY == 1)
    S += " prg=rlcp";
  return S;
}

// Copies the bitmap into the library's planar samples, one plane a component, and then encodes
// them in one go. Params is also an output: a 1-bit bitmap overwrites its depth and colour space.
void WriteJPEG2000Stream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress,
                         int Format) {
  std::unique_ptr<TPxBitmap> Flat;
  TPxBitmap *Work = FlattenedForWrite(Bitmap, Flat);
  const bool Mono = Work->GetPixelFormat() == px1Bit;
  if (Mono) {
    // These settings make Prec and N below 1, whatever the caller asked for.
    Params.BITSPERSAMPLE = 1;
    Params.J2000_COLORSPACE = 0;
  }
  if (Params.J2000_COLORSPACE > 2 || (!Mono && Work->GetPixelFormat() != pxRGB24)) {
    Progress.Abort();
    return;
  }
  const int W = Work->GetWidth(), H = Work->GetHeight();
  // Out-of-range depths are pulled in rather than refused: 0 becomes 1 and 24 becomes 16.
  const int Prec = std::clamp(Params.BITSPERSAMPLE, 1, 16);
  const int N = Params.J2000_COLORSPACE == 0 ? 1 : 3;
  opj_image_cmptparm_t Cp[3] = {};
  for (int I = 0; I < N; ++I) {
    // No component is subsampled, so a single index serves all the planes.
    Cp[I].dx = Cp[I].dy = 1;
    Cp[I].w = OPJ_UINT32(W);
    Cp[I].h = OPJ_UINT32(H);
    Cp[I].prec = OPJ_UINT32(Prec);
    Cp[I].sgnd = 0;
  }
  TOpj O;
  O.Image = opj_image_create(OPJ_UINT32(N), Cp, N == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  if (!O.Image) {
    Progress.Abort();
    return;
  }
  // The create call takes only the components' sizes. The image area is set apart from them, with
  // its origin left at 0.
  O.Image->x1 = OPJ_UINT32(W);
  O.Image->y1 = OPJ_UINT32(H);
  // The largest sample scales 0..255 to the full depth: at 8 bits values stay as they are, at 16
  // bits 128 becomes 128 * 65535 / 255 = 32896.
  const int64_t Max = (int64_t(1) << Prec) - 1;
  // Progress counts the rows copied into the library's planes; the encoding after them does not
  // advance it.
  StartProgress(Progress, H);
  {
    TPxAccessScope Scope(Work, pxaRead);
    for (int Y = 0; Y < H && !Progress.Aborted(); ++Y) {
      const uint8_t *S = Work->GetScanline(Y);
      for (int X = 0; X < W; ++X) {
        const size_t At = size_t(Y) * W + X;
        if (Mono) {
          O.Image->comps[0].data[At] = (S[X >> 3] & (0x80 >> (X & 7))) ? 1 : 0;
        } else if (N == 1) {
          // Pixels are stored blue first, so red is at offset 2. The division by 100 takes the
          // weights as hundredths.
          const int G = (S[3 * X + 2] * GrayRedWeight + S[3 * X + 1] * GrayGreenWeight + S[3 * X] * GrayBlueWeight) / 100;
          O.Image->comps[0].data[At] = OPJ_INT32(G * Max / 255);
        } else {
          // Component 0 is red, at byte 2 of the pixel, so the source offset falls as C rises.
          for (int C = 0; C < 3; ++C)
            O.Image->comps[C].data[At] = OPJ_INT32(S[3 * X + 2 - C] * Max / 255);
        }
      }
      Progress.Advance();
    }
  }
  opj_cparameters_t P;
  opj_set_default_encoder_parameters(&P);
  P.tcp_numlayers = 1;
  P.cp_disto_alloc = 1;
  const double Rate = Params.J2000_RATE;
  // Rate is a fraction of the unpacked size while the library wants a ratio: 0.05 becomes 20. Such
  // files use the irreversible wavelet; 0, 1 and anything outside that range go lossless.
  if (Rate > 0 && Rate < 1) {
    P.tcp_rates[0] = float(1 / Rate);
    P.irreversible = 1;
  } else {
    P.tcp_rates[0] = 0; // lossless
  }
  if (Params.J2000_SCALABLEBY == 0)
    P.prog_order = OPJ_LRCP;
  else if (Params.J2000_SCALABLEBY == 1)
    P.prog_order = OPJ_RLCP;
  // Small images take fewer resolution levels than the default six.
  int Levels = 1;
  // Stops when another halving would leave nothing of the shorter side: 5 gives 3 levels, 1 gives
  // 1, and 32 or more reaches the limit of 6.
  while (Levels < 6 && (std::min(W, H) >> Levels) > 0)
    ++Levels;
  P.numresolution = Levels;
  // The colour transform works on three components, so grey must leave it off.
  P.tcp_mct = N == 3 ? 1 : 0;
  O.Codec = opj_create_compress(Format == 0 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  O.Stream = MakeStream(Stream, false);
  if (!O.Codec || !O.Stream) {
    Progress.Abort();
    return;
  }
  opj_set_error_handler(O.Codec, Quiet, nullptr);
  opj_set_warning_handler(O.Codec, Quiet, nullptr);
  opj_set_info_handler(O.Codec, Quiet, nullptr);
  // The calls must run in this order, and the first failure skips the rest.
  if (!opj_setup_encoder(O.Codec, &P, O.Image) || !opj_start_compress(O.Codec, O.Image, O.Stream) ||
      !opj_encode(O.Codec, O.Stream) || !opj_end_compress(O.Codec, O.Stream))
    Progress.Abort();
}

void RegisterJ2000Codec() {
  TIOBuiltinCodec C;
  // The lambda returns 0 even after a failure, which is told through Pr's abort flag.
  C.Read = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, TIOReadRequest &R) {
    ReadJPEG2000Stream(S, B, P, Pr, R.ParamsOnly);
    return 0;
  };
  // Either reads both kinds: a box file and a bare code stream.
  C.Signatures = {QByteArray("\0\0\0\x0CjP  \r\n\x87\n", 12), QByteArray("\xFF\x4F\xFF\x51", 4)};
  C.Kind = QStringLiteral("a JPEG 2000 file");
  // The copies share the reader, signatures and kind set above, so those must be filled in first;
  // only Write differs.
  TIOBuiltinCodec Jp2 = C, J2k = C;
  Jp2.Write = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, const TIOWriteRequest &) {
    WriteJPEG2000Stream(S, B, P, Pr, 0);
  };
  J2k.Write = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, const TIOWriteRequest &) {
    WriteJPEG2000Stream(S, B, P, Pr, 1);
  };
  SetBuiltinCodec(ioJP2, Jp2);
  SetBuiltinCodec(ioJ2K, J2k);
}
