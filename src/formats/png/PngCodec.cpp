// The glue between libpng and the program: stream callbacks, error handling and the guarded
// calls (see pngfilt_p.h).

#include "formats/png/pngfilt_p.h"

#include <algorithm>
#include <cstring>

#include "imagecore/ImageLimits.h"
#include "platform/base/Stream.h"

namespace {

TPngContext *ContextOf(png_structp Png) {
  return static_cast<TPngContext *>(png_get_error_ptr(Png));
}

[[noreturn]] void Error(png_structp Png, png_const_charp) {
  TPngContext *C = ContextOf(Png);
  if (!C->Quiet && C->Aborting)
    *C->Aborting = true;
  png_longjmp(Png, 1);
}

void Warning(png_structp, png_const_charp) {}

uint32_t BigEndian32(const png_byte *B) {
  return uint32_t(B[0]) << 24 | uint32_t(B[1]) << 16 | uint32_t(B[2]) << 8 | B[3];
}

// Reads the next chunk head the library may see into C.Head; false at the end of the stream.
// An ancillary chunk that the stream cannot hold whole or that is too large is passed over.
// Critical chunks pass as they are: IDAT is read piece by piece, the others are small to the
// library, and one cut by the end of the file ends the read as any short read does.
bool NextChunk(TPngContext &C) {
  for (;;) {
    if (C.Stream->Read(C.Head, 8) != 8)
      return false;
    const int64_t Length = BigEndian32(C.Head);
    const int64_t Left = std::max<int64_t>(C.StreamEnd - C.Stream->Position(), 0);
    const bool Ancillary = (C.Head[4] & 0x20) != 0;
    if (!Ancillary || (Length + 4 <= Left && Length <= PngAncillaryChunkMax)) {
      C.HeadLeft = 8;
      C.BodyLeft = Length + 4;
      return true;
    }
    C.Stream->SetPosition(C.Stream->Position() + std::min(Length + 4, Left));
  }
}

// Serves up to Length bytes of the filtered chunk stream; the count served.
int64_t Pull(TPngContext &C, png_bytep Data, int64_t Length) {
  int64_t Done = 0;
  while (Done < Length) {
    int64_t Part = 0;
    if (C.SignatureLeft > 0 || (C.HeadLeft == 0 && C.BodyLeft > 0)) {
      int64_t &Left = C.SignatureLeft > 0 ? C.SignatureLeft : C.BodyLeft;
      Part = C.Stream->Read(Data + Done, std::min(Length - Done, Left));
      if (Part <= 0)
        break;
      Left -= Part;
    } else {
      if (C.HeadLeft == 0 && !NextChunk(C))
        break;
      Part = std::min<int64_t>(Length - Done, C.HeadLeft);
      std::memcpy(Data + Done, C.Head + (8 - C.HeadLeft), size_t(Part));
      C.HeadLeft -= int(Part);
    }
    Done += Part;
  }
  return Done;
}

void ReadData(png_structp Png, png_bytep Data, size_t Length) {
  TPngContext *C = ContextOf(Png);
  int64_t Got = 0;
  bool Failed = false;
  try {
    Got = Pull(*C, Data, int64_t(Length));
  } catch (...) {
    C->Pending = std::current_exception();
    Failed = true;
  }
  if (Failed)
    Error(Png, "stream");
  if (Got != int64_t(Length)) {
    // A short read after the header ends the read quietly; what was decoded stays.
    if (!C->HeaderRead)
      Error(Png, "short header");
    C->Quiet = true;
    png_longjmp(Png, 1);
  }
}

void WriteData(png_structp Png, png_bytep Data, size_t Length) {
  TPngContext *C = ContextOf(Png);
  int64_t Put = 0;
  bool Failed = false;
  try {
    Put = C->Stream->Write(Data, int64_t(Length));
  } catch (...) {
    C->Pending = std::current_exception();
    Failed = true;
  }
  if (Failed)
    Error(Png, "stream");
  if (Put != int64_t(Length) && C->Aborting)
    *C->Aborting = true;
}

void FlushData(png_structp) {}

} // namespace

bool PngCreateRead(TPngContext *C) {
  C->Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, C, Error, Warning);
  if (!C->Png)
    return false;
  C->Info = png_create_info_struct(C->Png);
  if (!C->Info) {
    png_destroy_read_struct(&C->Png, nullptr, nullptr);
    return false;
  }
  png_set_read_fn(C->Png, C, ReadData);
  const auto Side = png_uint_32(std::min<int64_t>(MaxImagePixels, PNG_UINT_31_MAX));
  png_set_user_limits(C->Png, Side, Side);
  png_set_chunk_malloc_max(C->Png, png_alloc_size_t(PngAncillaryChunkMax));
  png_set_chunk_cache_max(C->Png, png_uint_32(PngAncillaryChunkCount));
  return true;
}

bool PngCreateWrite(TPngContext *C) {
  C->Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, C, Error, Warning);
  if (!C->Png)
    return false;
  C->Info = png_create_info_struct(C->Png);
  if (!C->Info) {
    png_destroy_write_struct(&C->Png, nullptr);
    return false;
  }
  png_set_write_fn(C->Png, C, WriteData, FlushData);
  return true;
}

void PngDestroyRead(TPngContext *C) {
  if (C->Png)
    png_destroy_read_struct(&C->Png, &C->Info, nullptr);
  C->Png = nullptr;
  C->Info = nullptr;
}

void PngDestroyWrite(TPngContext *C) {
  if (C->Png)
    png_destroy_write_struct(&C->Png, &C->Info);
  C->Png = nullptr;
  C->Info = nullptr;
}

// The guarded calls. Each holds nothing that needs destruction between setjmp and the jump.

bool PngReadInfo(TPngContext *C) {
  if (setjmp(png_jmpbuf(C->Png)))
    return false;
  png_read_info(C->Png, C->Info);
  return true;
}

bool PngSetupRead(TPngContext *C, const TPngReadSetup *S, int *Passes) {
  if (setjmp(png_jmpbuf(C->Png)))
    return false;
  if (S->Expand)
    png_set_expand(C->Png);
  if (S->Strip16)
    png_set_strip_16(C->Png);
  if (S->GrayToRgb)
    png_set_gray_to_rgb(C->Png);
  if (S->Background == 1) {
    png_color_16p File = nullptr;
    png_get_bKGD(C->Png, C->Info, &File);
    png_set_background(C->Png, File, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
  } else if (S->Background == 2) {
    png_set_background(C->Png, &S->Colour, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  }
  if (S->Bgr)
    png_set_bgr(C->Png);
  *Passes = png_set_interlace_handling(C->Png);
  png_read_update_info(C->Png, C->Info);
  return true;
}

bool PngReadRow(TPngContext *C, png_bytep Row) {
  if (setjmp(png_jmpbuf(C->Png)))
    return false;
  png_read_row(C->Png, Row, nullptr);
  return true;
}

bool PngReadEnd(TPngContext *C) {
  if (setjmp(png_jmpbuf(C->Png)))
    return false;
  png_read_end(C->Png, C->Info);
  return true;
}

bool PngSetupWrite(TPngContext *C, const TPngWriteSetup *S, int *Passes) {
  if (setjmp(png_jmpbuf(C->Png)))
    return false;
  png_set_IHDR(C->Png, C->Info, S->Width, S->Height, S->Depth, S->ColorType,
               S->Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(C->Png, C->Info, S->PpmX, S->PpmY, PNG_RESOLUTION_METER);
  if (S->Palette)
    png_set_PLTE(C->Png, C->Info, S->Palette, S->PaletteCount);
  if (S->TransparentEntry0) {
    const png_byte Alpha0 = 0;
    png_set_tRNS(C->Png, C->Info, &Alpha0, 1, nullptr);
  }
  if (S->HasBackground)
    png_set_bKGD(C->Png, C->Info, &S->Background);
  if (S->Filter >= 0)
    png_set_filter(C->Png, PNG_FILTER_TYPE_BASE, S->Filter);
  png_set_compression_level(C->Png, S->Level);
  if (S->TextCount > 0)
    png_set_text(C->Png, C->Info, S->Texts, S->TextCount);
  png_write_info(C->Png, C->Info);
  png_set_bgr(C->Png);
  *Passes = png_set_interlace_handling(C->Png);
  return true;
}

bool PngWriteRow(TPngContext *C, png_bytep Row) {
  if (setjmp(png_jmpbuf(C->Png)))
    return false;
  png_write_row(C->Png, Row);
  return true;
}

bool PngWriteEnd(TPngContext *C) {
  if (setjmp(png_jmpbuf(C->Png)))
    return false;
  png_write_end(C->Png, C->Info);
  return true;
}
