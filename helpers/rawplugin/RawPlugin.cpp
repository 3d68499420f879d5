// zuvodede01.so: the camera-RAW format plug-in on LibRaw. One format, "Camera RAW", read only and
// safe on several threads at once (one LibRaw object per operation). The RAW parameters come from
// the host's image parameters through the get-parameter callback.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <libraw/libraw.h>

#include "formats/plugins/ExtIOPluginAbi.h"

// Lets a host decode camera RAW data through C functions around an opaque context. The host
// creates the context, sets its callbacks, runs a try or a read, and then fetches the results with
// PXX_GetInfo. THostStream presents the callbacks to LibRaw as a seekable stream, and ExecuteRead
// either passes on the embedded JPEG undecoded or develops 8-bit RGB pixels. Both kinds of result
// belong to the context, so they last at the longest until its next read or PXX_Finalize.
#define PXX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const char FullName[] = "Camera RAW";
const char Suffixes[] = "CRW;CR2;NEF;RAW;PEF;RAF;X3F;BAY;ORF;SRF;MRW;DCR;DNG";

// Holds the state of one operation and the result fields whose addresses PXX_GetInfo gives out;
// the object must therefore stay where it was allocated.
struct TRawContext {
  TPxxProgressCallback Progress = nullptr;
  TPxxReadCallback Read = nullptr;
  TPxxSetPositionCallback SetPosition = nullptr;
  TPxxGetPositionCallback GetPosition = nullptr;
  TPxxGetSizeCallback GetSize = nullptr;
  TPxxGetParameterCallback GetParameter = nullptr;
  TPxxSetParameterCallback SetParameter = nullptr;
  void *User = nullptr;

  // Made on the first read or try: the host also opens contexts only to ask for the format's
  // names and capabilities, and a LibRaw object is several hundred kilobytes to clear.
  std::unique_ptr<LibRaw> RawObject;
  LibRaw &Raw() {
    if (!RawObject) {
      RawObject = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
      // A damaged file fails the read; LibRaw's own messages would only go to stderr.
      RawObject->set_dataerror_handler([](void *, const char *, const int) {}, nullptr);
    }
    return *RawObject;
  }
  // Packed RGB bytes, three per pixel; stays empty when Jpeg holds the result.
  std::vector<unsigned char> Out;
  // The embedded JPEG where LibRaw keeps it (valid until the next read's recycle): not copied.
  unsigned char *Jpeg = nullptr;
  int32_t Width = 0, Height = 0, PixelFormat = PXX_PF_NONE;
  int64_t BufferSize = 0;
  int32_t Capabilities = PXX_CAN_READ | PXX_CAN_THREADS;
  int32_t FormatCount = 1;
  int32_t TiffExif = 0;
  void *Buffer = nullptr;

  std::string Param(const char *Name) const {
    if (!GetParameter)
      return std::string();
    // Zeroed first, so a callback that writes nothing yields an empty string, which Real answers
    // with its default and Flag with false.
    char Value[PXX_PARAM_BUFFER] = {};
    GetParameter(Name, Value, User);
    Value[PXX_PARAM_BUFFER - 1] = 0;
    return Value;
  }
  bool Flag(const char *Name) const { return Param(Name) == "1"; }
  double Real(const char *Name, double Default) const {
    const std::string V = Param(Name);
    if (V.empty())
      return Default;
    char *End = nullptr;
    const double D = std::strtod(V.c_str(), &End); // the host writes "." decimals
    // The whole text must parse: "1.5" gives 1.5, "1.5x" gives Default.
    return End && *End == 0 ? D : Default;
  }
};

// LibRaw reads the host's stream through the callbacks.
class THostStream : public LibRaw_abstract_datastream {
public:
  // The size is asked once; seek, size and eof rely on this value. The stream keeps a bare pointer
  // and must not outlive the context.
  explicit THostStream(TRawContext *C) : FC(C), FSize(C->GetSize ? C->GetSize(C->User) : 0) {}
  int valid() override { return FC->Read != nullptr; }
  // Works like fread: loops because the callback may deliver less than asked, and returns the
  // number of whole elements. With Size 4 and Count 10, a stream that ends after 30 bytes gives 7.
  int read(void *Ptr, size_t Size, size_t Count) override {
    if (Size == 0 || Count == 0)
      return 0;
    const int64_t Want = int64_t(std::min<size_t>(Size * Count, size_t(INT32_MAX)));
    int64_t Got = 0;
    while (Got < Want) {
      const int32_t N = FC->Read(static_cast<char *>(Ptr) + Got, int32_t(std::min<int64_t>(Want - Got, 1 << 30)), FC->User);
      if (N <= 0)
        break;
      Got += N;
    }
    return int(Got / int64_t(Size));
  }
  int seek(INT64 Offset, int Whence) override {
    int64_t To = Offset;
    if (Whence == SEEK_CUR)
      To += tell();
    else if (Whence == SEEK_END)
      To += FSize;
    // Targets out of range land on the nearest end instead of failing: in a 1000-byte stream,
    // SEEK_END with -100 goes to 900 and with 50 to 1000.
    To = std::clamp<int64_t>(To, 0, FSize);
    FC->SetPosition(To, FC->User);
    return 0;
  }
  INT64 tell() override { return FC->GetPosition(FC->User); }
  INT64 size() override { return FSize; }
  int get_char() override {
    unsigned char B;
    return FC->Read(&B, 1, FC->User) == 1 ? B : -1;
  }
  char *gets(char *S, int N) override {
    if (N <= 0)
      return nullptr;
    int I = 0;
    while (I < N - 1) {
      const int C = get_char();
      if (C < 0)
        break;
      S[I++] = char(C);
      if (C == '\n')
        break;
    }
    S[I] = 0;
    return I > 0 ? S : nullptr;
  }
  // Skips leading white space, collects one token of at most 63 characters and lets sscanf convert
  // it. The character after the token is consumed as well. Returns -1 when no token is left.
  int scanf_one(const char *Format, void *Value) override {
    char Token[64];
    int I = 0, C = get_char();
    while (C == ' ' || C == '\t' || C == '\n' || C == '\r')
      C = get_char();
    while (C >= 0 && C != ' ' && C != '\t' && C != '\n' && C != '\r' && C != 0 && I < int(sizeof Token) - 1) {
      Token[I++] = char(C);
      C = get_char();
    }
    Token[I] = 0;
    return I > 0 ? std::sscanf(Token, Format, Value) : -1;
  }
  int eof() override { return tell() >= FSize; }
  void *make_jas_stream() override { return nullptr; }

private:
  TRawContext *FC;
  int64_t FSize;
};

// Jpeg is only forgotten, not freed, since its memory belongs to LibRaw. Without this reset
// PXX_GetInfo could still hand out the previous image.
void ClearResult(TRawContext *C) {
  C->Out.clear();
  C->Out.shrink_to_fit();
  C->Jpeg = nullptr;
  C->Width = C->Height = 0;
  C->PixelFormat = PXX_PF_NONE;
  C->BufferSize = 0;
}

// The output size of a full development (turned as the image is shown).
void FullSize(LibRaw &R, int32_t &W, int32_t &H) {
  W = R.imgdata.sizes.width;
  H = R.imgdata.sizes.height;
  // Makes the pixels square by enlarging one side, rounded to nearest: an aspect of 0.5 turns a
  // height of 1000 into 2000, an aspect of 2 doubles the width.
  if (R.imgdata.sizes.pixel_aspect > 0 && R.imgdata.sizes.pixel_aspect != 1) {
    if (R.imgdata.sizes.pixel_aspect < 1)
      H = int32_t(H / R.imgdata.sizes.pixel_aspect + 0.5);
    else
      W = int32_t(W * R.imgdata.sizes.pixel_aspect + 0.5);
  }
  // Bit 4 marks a quarter turn. The swap follows the aspect step because that ratio applies to the
  // unturned image.
  if (R.imgdata.sizes.flip & 4)
    std::swap(W, H);
}

// Recognises TIFF by its byte-order mark and the number 42, and CIFF by the text HEAPCCDR at
// offset 6, which takes all 14 bytes. Leaves the host's stream at position 0.
bool LooksTiffOrCiff(TRawContext *C) {
  unsigned char H[14] = {};
  C->SetPosition(0, C->User);
  const int32_t N = C->Read(H, sizeof H, C->User);
  C->SetPosition(0, C->User);
  if (N >= 4 && ((H[0] == 'I' && H[1] == 'I' && H[2] == 42 && H[3] == 0) ||
                 (H[0] == 'M' && H[1] == 'M' && H[2] == 0 && H[3] == 42)))
    return true;
  return N == 14 && std::memcmp(H + 6, "HEAPCCDR", 8) == 0;
}

bool TakeJpeg(TRawContext *C) {
  LibRaw &R = C->Raw();
  if (R.unpack_thumb() != LIBRAW_SUCCESS || R.imgdata.thumbnail.tformat != LIBRAW_THUMBNAIL_JPEG ||
      !R.imgdata.thumbnail.thumb || R.imgdata.thumbnail.tlength < 2)
    return false;
  C->Jpeg = reinterpret_cast<unsigned char *>(R.imgdata.thumbnail.thumb);
  // For a JPEG, Width carries the length in bytes and Height the constant PXX_EMBEDDED_JPEG, not
  // pixel dimensions.
  C->Width = int32_t(R.imgdata.thumbnail.tlength);
  C->Height = PXX_EMBEDDED_JPEG;
  C->PixelFormat = PXX_PF_RGB24;
  C->BufferSize = int64_t(R.imgdata.thumbnail.tlength);
  return true;
}

bool Develop(TRawContext *C, bool Half) {
  LibRaw &R = C->Raw();
  R.imgdata.params.half_size = Half ? 1 : 0;
  if (R.unpack() != LIBRAW_SUCCESS || R.dcraw_process() != LIBRAW_SUCCESS)
    return false;
  int Err = 0;
  libraw_processed_image_t *Image = R.dcraw_make_mem_image(&Err);
  if (!Image)
    return false;
  // Accepts just tightly packed 8-bit RGB: 6000 x 4000 must be 72,000,000 bytes. A one-channel
  // image fails the read.
  const bool Ok = Image->type == LIBRAW_IMAGE_BITMAP && Image->colors == 3 && Image->bits == 8 &&
                  Image->data_size == unsigned(Image->width) * Image->height * 3;
  if (Ok) {
    C->Out.assign(Image->data, Image->data + Image->data_size);
    C->Width = Image->width;
    C->Height = Image->height;
    C->PixelFormat = PXX_PF_RGB24;
    C->BufferSize = int64_t(C->Out.size());
  }
  LibRaw::dcraw_clear_mem(Image);
  if (!Ok)
    return false;
  // Red and blue scales act on the developed colours.
  const double Red = C->Real("RAW_REDSCALE", 1), Blue = C->Real("RAW_BLUESCALE", 1);
  if ((Red > 0 && Red != 1) || (Blue > 0 && Blue != 1))
    for (size_t I = 0; I + 2 < C->Out.size(); I += 3) {
      // Adding 0.5 rounds and the minimum prevents wrap-around: 100 scaled by 1.2 gives 120, 200
      // scaled by 1.5 stops at 255.
      if (Red > 0 && Red != 1)
        C->Out[I] = (unsigned char)std::min(255.0, C->Out[I] * Red + 0.5);
      if (Blue > 0 && Blue != 1)
        C->Out[I + 2] = (unsigned char)std::min(255.0, C->Out[I + 2] * Blue + 0.5);
    }
  return true;
}

int32_t ExecuteRead(TRawContext *C, bool ParamsOnly) {
  // Comes before recycle, which frees the memory Jpeg may point to; a failed read then shows no
  // stale pixels.
  ClearResult(C);
  if (!C->Read || !C->SetPosition || !C->GetPosition || !C->GetSize)
    return 0;
  LibRaw &R = C->Raw();
  R.recycle();
  libraw_output_params_t &P = R.imgdata.params;
  const double Gamma = C->Real("RAW_GAMMA", 0);
  if (Gamma > 0)
    P.gamm[0] = Gamma;
  const double Bright = C->Real("RAW_BRIGHT", 0);
  if (Bright > 0)
    P.bright = float(Bright);
  // 0 is LibRaw's bilinear interpolation, 3 its slower AHD.
  P.user_qual = C->Flag("RAW_QUICKINTERPOLATE") ? 0 : 3;
  P.use_auto_wb = C->Flag("RAW_USEAUTOWB");
  P.use_camera_wb = C->Flag("RAW_USECAMERAWB");
  P.four_color_rgb = C->Flag("RAW_FOURCOLORRGB");
  // Inverted: LibRaw's flag switches automatic brightening off, the host's switches it on.
  P.no_auto_bright = C->Flag("RAW_AUTOADJUSTCOLORS") ? 0 : 1;
  const bool Thumbnail = C->Flag("RAW_GETEXIFTHUMBNAIL");
  const bool Half = C->Flag("RAW_HALFSIZE");

  THostStream Stream(C);
  if (R.open_datastream(&Stream) != LIBRAW_SUCCESS)
    return 0;
  if (C->SetParameter) {
    std::string Camera = R.imgdata.idata.make;
    if (R.imgdata.idata.model[0])
      Camera += std::string(Camera.empty() ? "" : " ") + R.imgdata.idata.model;
    C->SetParameter("RAW_CAMERA", Camera.c_str(), C->User);
  }
  int32_t W = 0, H = 0;
  FullSize(R, W, H);
  bool Ok = false;
  // A thumbnail request has no fallback: without a usable embedded JPEG the read fails.
  if (Thumbnail) {
    Ok = TakeJpeg(C);
  } else if (ParamsOnly) {
    Ok = true;
  } else {
    if (Half && TakeJpeg(C)) {
      // The fast first stage: an embedded JPEG at least half the image's size.
      const int TW = R.imgdata.thumbnail.twidth, TH = R.imgdata.thumbnail.theight;
      // The second test allows for a preview stored unturned. For a 4000 x 6000 image, a 3000 x
      // 2000 preview passes it, as 2000 * 2 >= 4000 and 3000 * 2 >= 6000; 1600 x 1200 fails both.
      // A rejected preview is cleared, since PXX_GetInfo prefers Jpeg to Out.
      const bool Big = (int64_t(TW) * 2 >= W && int64_t(TH) * 2 >= H) || (int64_t(TH) * 2 >= W && int64_t(TW) * 2 >= H);
      if (Big)
        Ok = true;
      else
        ClearResult(C);
    }
    if (!Ok)
      Ok = Develop(C, Half);
  }
  // A failed decoding and a successful parameters-only read both report the full size without
  // pixels; the return value tells them apart.
  if (!Ok || (ParamsOnly && !Thumbnail)) {
    ClearResult(C);
    C->Width = W;
    C->Height = H;
    C->PixelFormat = PXX_PF_RGB24;
  }
  // Detaches Stream before it goes out of scope. A full recycle here would free the JPEG that the
  // host has yet to fetch.
  R.recycle_datastream();
  return Ok ? 1 : 0;
}

} // namespace

PXX_EXPORT void *PXX_Initialize(int32_t) {
  try {
    return new TRawContext;
  } catch (...) {
    return nullptr;
  }
}

PXX_EXPORT void PXX_Finalize(void *Ctx) {
  try {
    delete static_cast<TRawContext *>(Ctx);
  } catch (...) {
  }
}

PXX_EXPORT void *PXX_GetInfo(void *Ctx, int32_t Code) {
  auto *C = static_cast<TRawContext *>(Ctx);
  if (!C)
    return nullptr;
  switch (Code) {
  case PXX_INFO_WIDTH: return &C->Width;
  case PXX_INFO_HEIGHT: return &C->Height;
  case PXX_INFO_PIXELFORMAT: return &C->PixelFormat;
  case PXX_INFO_BUFFER:
    C->Buffer = C->Jpeg ? C->Jpeg : C->Out.empty() ? nullptr : C->Out.data();
    return C->Buffer;
  case PXX_INFO_BUFFERSIZE: return &C->BufferSize;
  case PXX_INFO_CAPABILITIES: return &C->Capabilities;
  case PXX_INFO_FULLNAME: return const_cast<char *>(FullName);
  case PXX_INFO_SUFFIXES: return const_cast<char *>(Suffixes);
  case PXX_INFO_TIFFEXIF:
    try {
      C->TiffExif = C->Read && C->SetPosition && LooksTiffOrCiff(C) ? 1 : 0;
    } catch (...) {
      C->TiffExif = 0;
    }
    return &C->TiffExif;
  case PXX_INFO_FORMATCOUNT: return &C->FormatCount;
  default: return nullptr;
  }
}

PXX_EXPORT void PXX_SetInfo(void *, int32_t, void *) {}

PXX_EXPORT void PXX_SetCallBacks(void *Ctx, TPxxProgressCallback Progress, TPxxReadCallback Read, TPxxWriteCallback,
                                 TPxxSetPositionCallback SetPosition, TPxxGetPositionCallback GetPosition,
                                 TPxxGetSizeCallback GetSize, TPxxGetParameterCallback GetParameter,
                                 TPxxSetParameterCallback SetParameter, void *User) {
  auto *C = static_cast<TRawContext *>(Ctx);
  if (!C)
    return;
  C->Progress = Progress;
  C->Read = Read;
  C->SetPosition = SetPosition;
  C->GetPosition = GetPosition;
  C->GetSize = GetSize;
  C->GetParameter = GetParameter;
  C->SetParameter = SetParameter;
  C->User = User;
}

PXX_EXPORT void PXX_AddParameter(void *, const char *) {}

PXX_EXPORT int32_t PXX_ExecuteTry(void *Ctx) {
  auto *C = static_cast<TRawContext *>(Ctx);
  if (!C || !C->Read || !C->SetPosition || !C->GetPosition || !C->GetSize)
    return 0;
  try {
    THostStream Stream(C);
    LibRaw &R = C->Raw();
    // Opening parses the file's header and metadata; no pixels are unpacked.
    const int Result = R.open_datastream(&Stream);
    // Runs on success and failure alike, while Stream still exists.
    R.recycle_datastream();
    R.recycle();
    return Result == LIBRAW_SUCCESS ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

PXX_EXPORT int32_t PXX_ExecuteRead(void *Ctx, int32_t ParamsOnly) {
  auto *C = static_cast<TRawContext *>(Ctx);
  if (!C)
    return 0;
  try {
    return ExecuteRead(C, ParamsOnly != 0);
  } catch (...) {
    ClearResult(C);
    return 0;
  }
}

PXX_EXPORT int32_t PXX_ExecuteWrite(void *) {
  return 0;
}
