/*
 * Builds JPEG and PNG data in memory with chosen options and decodes it with libjpeg and libpng
 * alone, so that the engine can be compared with an independent result. A test fills TJpegFields
 * or TPngLayout, passes it with raw rows to EncodeJpeg or EncodePng, may rearrange JPEG segments,
 * and gives the bytes to a reference decoder, ReadJpegData or TEngine. The functions ending in C
 * hold the setjmp and report a library error as false; their wrappers turn that into
 * std::runtime_error.
 */
#pragma once
// Fixtures of the JPEG and PNG tests, made and checked with libjpeg and libpng themselves:
// encoders with the options a test needs, plain reference decoders, JPEG segment splicing and
// listing, and the engine calls the tests share.

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QByteArray>

#include <jpeglib.h>
#include <png.h>

#include "formats/jpeg/jpegfilt.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

namespace codecfix {

using Bytes = std::vector<uint8_t>;

// A deterministic test picture: C components per pixel.
inline Bytes Pattern(int W, int H, int C, int Seed = 1) {
  Bytes P(size_t(W) * H * C);
  // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same bytes on every run.
  uint32_t S = uint32_t(Seed) * 2654435761u;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      for (int K = 0; K < C; ++K) {
        S = S * 1103515245u + 12345u;
        // A ramp across the width, a weaker one down the height and a shift of 60 per component,
        // wrapped to 0..255. With W = 16, X = 15, Y = 0 the value is 255 for K = 0 and 315 & 255 =
        // 59 for K = 1. The max calls avoid a division by zero when a side is 1.
        const int Smooth = (X * 255 / std::max(1, W - 1) + Y * 97 / std::max(1, H - 1) + K * 60) & 255;
        // Three parts ramp and one part noise of 0..63. The result runs from 8 to (765 + 63) / 4 +
        // 8 = 215, so the cast never wraps.
        P[(size_t(Y) * W + X) * C + K] = uint8_t((Smooth * 3 + int((S >> 16) & 63)) / 4 + 8);
      }
  return P;
}

// libjpeg errors in a fixture end the test with an exception thrown after the jump.
struct TJumpErr {
  // Must stay the first member: JumpExit gets a pointer to Pub and casts it to the whole struct.
  jpeg_error_mgr Pub;
  std::jmp_buf Jump;
};
// libjpeg does not expect error_exit to return, so this jumps back to the setjmp of the running
// encoder or decoder, which then sees 1.
inline void JumpExit(j_common_ptr C) {
  std::longjmp(reinterpret_cast<TJumpErr *>(C->err)->Jump, 1);
}

// Components is the number of samples per pixel in the source rows and must agree with In; File is
// the colour space stored in the JPEG.
struct TJpegFields {
  int W = 16, H = 16;
  int Components = 3;
  J_COLOR_SPACE In = JCS_RGB;
  J_COLOR_SPACE File = JCS_YCbCr;
  int Quality = 90;
  int HSamp = 2, VSamp = 2; // luminance sampling (YCbCr)
  bool Progressive = false;
  bool Arithmetic = false;
  int Restart = 0; // rows of MCUs
  bool AllOneTables = false;
  bool Jfif = true;
  int DensityUnit = 1, DensityX = 72, DensityY = 72;
};

inline bool EncodeJpegC(const TJpegFields &S, const uint8_t *Pixels, unsigned char **Out, unsigned long *Size) {
  jpeg_compress_struct C;
  TJumpErr E;
  C.err = jpeg_std_error(&E.Pub);
  E.Pub.error_exit = JumpExit;
  // The first pass gets 0 and goes on. A fatal libjpeg error in a later call comes back here with
  // 1.
  if (setjmp(E.Jump)) {
    jpeg_destroy_compress(&C);
    return false;
  }
  jpeg_create_compress(&C);
  jpeg_mem_dest(&C, Out, Size);
  C.image_width = JDIMENSION(S.W);
  C.image_height = JDIMENSION(S.H);
  C.input_components = S.Components;
  C.in_color_space = S.In;
  // Needs in_color_space, and resets the other parameters, so every option is set after it.
  // jpeg_set_colorspace in turn resets the sampling factors, which is why those follow further
  // down.
  jpeg_set_defaults(&C);
  jpeg_set_colorspace(&C, S.File);
  jpeg_set_quality(&C, S.Quality, TRUE);
  if (S.AllOneTables) {
    unsigned Ones[64];
    for (unsigned &V : Ones)
      V = 1;
    // Replaces the tables jpeg_set_quality has just made, so Quality has no effect then. The scale
    // of 100 percent keeps each divisor at 1, the finest quantisation.
    jpeg_add_quant_table(&C, 0, Ones, 100, TRUE);
    jpeg_add_quant_table(&C, 1, Ones, 100, TRUE);
  }
  if (S.File == JCS_YCbCr) {
    // Only the luminance factors change; chrominance stays at 1x1. So 2x2 stores chrominance at
    // half size both ways, and 1x1 at full size.
    C.comp_info[0].h_samp_factor = S.HSamp;
    C.comp_info[0].v_samp_factor = S.VSamp;
  }
  C.restart_in_rows = S.Restart;
  C.write_JFIF_header = S.Jfif ? TRUE : FALSE;
  C.density_unit = UINT8(S.DensityUnit);
  C.X_density = UINT16(S.DensityX);
  C.Y_density = UINT16(S.DensityY);
  if (S.Progressive)
    jpeg_simple_progression(&C);
  C.arith_code = S.Arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&C, TRUE);
  const int Stride = S.W * S.Components;
  while (C.next_scanline < C.image_height) {
    // libjpeg takes a non-const row but only reads it. The write below advances next_scanline,
    // which drives the loop.
    JSAMPROW Row = const_cast<JSAMPROW>(Pixels + size_t(C.next_scanline) * Stride);
    jpeg_write_scanlines(&C, &Row, 1);
  }
  // Flushes the remaining data and stores the final buffer address and length in Out and Size.
  jpeg_finish_compress(&C);
  jpeg_destroy_compress(&C);
  return true;
}

inline QByteArray EncodeJpeg(const TJpegFields &S, const Bytes &Pixels) {
  // A null pointer with size 0 makes jpeg_mem_dest allocate the buffer itself, with malloc.
  unsigned char *Out = nullptr;
  unsigned long Size = 0;
  const bool Ok = EncodeJpegC(S, Pixels.data(), &Out, &Size);
  // Copies the bytes, so B does not depend on the libjpeg buffer released next.
  QByteArray B = Ok ? QByteArray(reinterpret_cast<const char *>(Out), int(Size)) : QByteArray();
  std::free(Out);
  if (!Ok)
    throw std::runtime_error("fixture: libjpeg could not encode");
  return B;
}

// W, H and C describe the pixels after scaling and colour conversion; the other values come from
// the file header. Samp holds the horizontal and vertical factor of each component.
struct TDecoded {
  int W = 0, H = 0, C = 0;
  J_COLOR_SPACE FileSpace = JCS_UNKNOWN;
  bool Progressive = false;
  int DensityUnit = 0, DensityX = 0, DensityY = 0;
  bool Jfif = false, Adobe = false;
  int Samp[4][2] = {};
  Bytes Px;
};

inline bool DecodeJpegC(const QByteArray &Data, int Denominator, J_COLOR_SPACE Out, bool SetOut, int Dct,
                        TDecoded *D) {
  jpeg_decompress_struct C;
  TJumpErr E;
  C.err = jpeg_std_error(&E.Pub);
  E.Pub.error_exit = JumpExit;
  // Silences warnings. Damage that libjpeg can work around therefore still counts as a successful
  // decode.
  E.Pub.emit_message = [](j_common_ptr, int) {};
  if (setjmp(E.Jump)) {
    jpeg_destroy_decompress(&C);
    return false;
  }
  jpeg_create_decompress(&C);
  // libjpeg reads straight from this memory without a copy, so Data must stay unchanged until the
  // decode ends.
  jpeg_mem_src(&C, reinterpret_cast<const unsigned char *>(Data.constData()), (unsigned long)Data.size());
  jpeg_read_header(&C, TRUE);
  D->FileSpace = C.jpeg_color_space;
  D->Progressive = C.progressive_mode;
  D->DensityUnit = C.density_unit;
  D->DensityX = C.X_density;
  D->DensityY = C.Y_density;
  D->Jfif = C.saw_JFIF_marker;
  D->Adobe = C.saw_Adobe_marker;
  for (int K = 0; K < C.num_components && K < 4; ++K) {
    D->Samp[K][0] = C.comp_info[K].h_samp_factor;
    D->Samp[K][1] = C.comp_info[K].v_samp_factor;
  }
  // Has to come after jpeg_read_header, which picks a default output space, and before
  // jpeg_start_decompress, which fixes it.
  if (SetOut)
    C.out_color_space = Out;
  C.scale_num = 1;
  // The output is 1/Denominator of the size, rounded up: 17 pixels at 8 give 3.
  C.scale_denom = unsigned(Denominator);
  C.dct_method = J_DCT_METHOD(Dct);
  jpeg_start_decompress(&C);
  // The output sizes are final only after jpeg_start_decompress, so the pixel buffer is sized
  // here.
  D->W = int(C.output_width);
  D->H = int(C.output_height);
  D->C = C.output_components;
  D->Px.resize(size_t(D->W) * D->H * D->C);
  while (C.output_scanline < C.output_height) {
    JSAMPROW Row = D->Px.data() + size_t(C.output_scanline) * D->W * D->C;
    jpeg_read_scanlines(&C, &Row, 1);
  }
  jpeg_finish_decompress(&C);
  jpeg_destroy_decompress(&C);
  return true;
}

// A plain libjpeg decode; Out is the wanted output colour space (JCS_UNKNOWN: the codec's).
inline TDecoded DecodeJpeg(const QByteArray &Data, int Denominator = 1, J_COLOR_SPACE Out = JCS_UNKNOWN,
                           int Dct = 0) {
  TDecoded D;
  if (!DecodeJpegC(Data, Denominator, Out, Out != JCS_UNKNOWN, Dct, &D))
    throw std::runtime_error("fixture: libjpeg could not decode");
  return D;
}

// One JPEG segment: FF, marker, 16-bit length, data.
inline QByteArray Segment(int Marker, const QByteArray &Data) {
  // The length counts its own two bytes but not the marker: 14 data bytes give 16, stored as 00
  // 10. As the field has 16 bits, Data can hold at most 65533 bytes.
  const int L = Data.size() + 2;
  QByteArray B;
  B.append(char(0xFF)).append(char(Marker)).append(char(L >> 8)).append(char(L & 0xFF));
  return B + Data;
}

// Segments inserted right after SOI (and after the JFIF APP0 with AfterApp0).
inline QByteArray Splice(const QByteArray &Jpeg, const QByteArray &Segments, bool AfterApp0 = false) {
  int At = 2;
  // Byte 3 is the first marker after SOI and the length starts at byte 4. A usual JFIF segment of
  // length 16 thus ends at 20. If another marker comes first, the insertion point stays at 2.
  if (AfterApp0 && uint8_t(Jpeg[3]) == 0xE0)
    At = 4 + ((uint8_t(Jpeg[4]) << 8) | uint8_t(Jpeg[5]));
  return Jpeg.left(At) + Segments + Jpeg.mid(At);
}

// Drops every APP0 segment directly after SOI.
inline QByteArray WithoutJfif(const QByteArray &Jpeg) {
  if (uint8_t(Jpeg[3]) != 0xE0)
    return Jpeg;
  const int L = (uint8_t(Jpeg[4]) << 8) | uint8_t(Jpeg[5]);
  // Keeps the two SOI bytes and goes on after the segment, which ends at 4 + L because L includes
  // its own field.
  return Jpeg.left(2) + Jpeg.mid(4 + L);
}

// The segments from SOI up to SOS: marker and data.
inline std::vector<std::pair<int, QByteArray>> ListSegments(const QByteArray &Jpeg) {
  std::vector<std::pair<int, QByteArray>> Out;
  int P = 2;
  // SOI has no length field, so it is entered by hand with empty data and the walk starts behind
  // it.
  Out.push_back({0xD8, QByteArray()});
  while (P + 4 <= Jpeg.size() && uint8_t(Jpeg[P]) == 0xFF) {
    const int M = uint8_t(Jpeg[P + 1]);
    const int L = (uint8_t(Jpeg[P + 2]) << 8) | uint8_t(Jpeg[P + 3]);
    Out.push_back({M, Jpeg.mid(P + 4, L - 2)});
    // SOS is listed too, but the coded image data after it has no length to step over, so the walk
    // ends here.
    if (M == 0xDA)
      break;
    P += 2 + L;
  }
  return Out;
}

// A progress record whose abort flag the test reads.
struct TProgress {
  std::atomic<bool> Aborted{false};
  TIOProgressState State;
  // State points at this object's own flag. A copy would still point at the flag of the source,
  // hence the deleted copy operations.
  TProgress() { State.Aborting = &Aborted; }
  TProgress(const TProgress &) = delete;
  TProgress &operator=(const TProgress &) = delete;
};

// Runs the JPEG reader directly on Data (metadata read, profile applied); Aborted receives
// the flag.
inline void ReadJpegData(const QByteArray &Data, TPxBitmap &B, TIOParamsVals &P, bool &Aborted,
                         bool ParamsOnly = false) {
  TProgress Progress;
  TMemoryStream S;
  S.WriteBuffer(Data.constData(), Data.size());
  // Writing leaves the position at the end; the reader has to start at 0.
  S.SetPosition(0);
  ReadJpegStream(&S, nullptr, &B, P, Progress.State, ParamsOnly, false, true, false, true);
  Aborted = Progress.Aborted;
}

// A TImgIO on its own bitmap.
struct TEngine {
  TImgIO IO;
  TIOParamsVals &P() { return *IO.IOParams(); }
  TPxBitmap &B() { return *IO.WorkBitmap(); }
  void Load(const QByteArray &Data, int Type) {
    TMemoryStream S;
    S.WriteBuffer(Data.constData(), Data.size());
    S.SetPosition(0);
    IO.LoadFromStreamFormat(&S, Type);
  }
  QByteArray Save(int Type) {
    TMemoryStream S;
    IO.SaveToStreamFormat(&S, Type);
    // Copies the bytes, as the stream and its memory go away on return.
    return QByteArray(static_cast<const char *>(S.Memory()), int(S.Size()));
  }
};

// Pixels of a pxRGB24 bitmap as R, G, B bytes, top row first.
inline Bytes RGBOf(TPxBitmap &B) {
  Bytes Out;
  for (int Y = 0; Y < B.GetHeight(); ++Y)
    for (int X = 0; X < B.GetWidth(); ++X) {
      const TPxPixelBGR24 P = B.GetPixelAsRGB(X, Y);
      Out.push_back(P.r);
      Out.push_back(P.g);
      Out.push_back(P.b);
    }
  return Out;
}

// ---- PNG ----

struct TPngLayout {
  // The defaults give a plain 8x8 RGB file; an optional chunk is written only when its vector is
  // not empty, its flag is set or, for Gamma, the value is above 0.
  int W = 8, H = 8;
  int ColorType = PNG_COLOR_TYPE_RGB;
  int Depth = 8;
  bool Interlace = false;
  int Filter = -1; // PNG_FILTER_* or -1
  int Level = 6;
  size_t IdatSize = 0; // a small value splits the data over many IDAT chunks
  std::vector<png_color> Palette;
  std::vector<png_byte> TrnsAlpha; // palette tRNS
  // Trns names one transparent colour for grey or RGB images; palette images use TrnsAlpha
  // instead.
  bool TrnsColor = false;
  png_color_16 Trns{};
  bool Bkgd = false;
  png_color_16 Background{};
  bool Phys = false;
  png_uint_32 PpmX = 0, PpmY = 0;
  int PhysUnit = PNG_RESOLUTION_METER;
  double Gamma = 0;
  std::vector<std::pair<QByteArray, QByteArray>> Texts; // key, text (tEXt)
  std::vector<std::pair<QByteArray, QByteArray>> ZTexts;
  std::vector<std::pair<QByteArray, QByteArray>> ITexts; // UTF-8
};

// The I/O pointer is the QByteArray that EncodePngC registered, so the file grows there chunk by
// chunk.
inline void PngWriteMem(png_structp P, png_bytep D, size_t N) {
  static_cast<QByteArray *>(png_get_io_ptr(P))->append(reinterpret_cast<const char *>(D), int(N));
}

inline bool EncodePngC(const TPngLayout &S, const Bytes &Rows, QByteArray *Out) {
  png_structp P = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop I = png_create_info_struct(P);
  if (setjmp(png_jmpbuf(P))) {
    png_destroy_write_struct(&P, &I);
    return false;
  }
  png_set_write_fn(P, Out, PngWriteMem, nullptr);
  png_set_IHDR(P, I, png_uint_32(S.W), png_uint_32(S.H), S.Depth, S.ColorType,
               S.Interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!S.Palette.empty())
    png_set_PLTE(P, I, S.Palette.data(), int(S.Palette.size()));
  if (!S.TrnsAlpha.empty())
    png_set_tRNS(P, I, S.TrnsAlpha.data(), int(S.TrnsAlpha.size()), nullptr);
  if (S.TrnsColor)
    png_set_tRNS(P, I, nullptr, 0, &S.Trns);
  if (S.Bkgd)
    png_set_bKGD(P, I, &S.Background);
  if (S.Phys)
    png_set_pHYs(P, I, S.PpmX, S.PpmY, S.PhysUnit);
  if (S.Gamma > 0)
    png_set_gAMA(P, I, S.Gamma);
  // The entries only point into the byte arrays of S; png_set_text makes its own copies. The
  // lengths stay 0 and libpng measures the strings, so a text ends at its first zero byte.
  std::vector<png_text> T;
  auto Add = [&T](const std::vector<std::pair<QByteArray, QByteArray>> &L, int Compression) {
    for (const auto &[K, V] : L) {
      png_text X{};
      X.compression = Compression;
      X.key = const_cast<char *>(K.constData());
      X.text = const_cast<char *>(V.constData());
      T.push_back(X);
    }
  };
  Add(S.Texts, PNG_TEXT_COMPRESSION_NONE);
  Add(S.ZTexts, PNG_TEXT_COMPRESSION_zTXt);
  Add(S.ITexts, PNG_ITXT_COMPRESSION_NONE);
  if (!T.empty())
    png_set_text(P, I, T.data(), int(T.size()));
  if (S.Filter >= 0)
    png_set_filter(P, PNG_FILTER_TYPE_BASE, S.Filter);
  png_set_compression_level(P, S.Level);
  if (S.IdatSize > 0)
    png_set_compression_buffer_size(P, S.IdatSize);
  // Writes the header and the chunks that precede the image data, so everything set above must be
  // in place by now.
  png_write_info(P, I);
  // 7 passes for Adam7, otherwise 1. In each pass libpng takes the full rows and picks the pixels
  // it needs, so the loop sends the whole image every time.
  const int Passes = png_set_interlace_handling(P);
  // Bytes per packed row: 10 pixels of 1 bit take 2 bytes. Rows must hold this many bytes times H.
  const size_t Stride = png_get_rowbytes(P, I);
  for (int Pass = 0; Pass < Passes; ++Pass)
    for (int Y = 0; Y < S.H; ++Y)
      png_write_row(P, const_cast<png_bytep>(Rows.data() + Stride * Y));
  png_write_end(P, I);
  png_destroy_write_struct(&P, &I);
  return true;
}

// Rows are in the file's packed sample layout (png_get_rowbytes per row).
inline QByteArray EncodePng(const TPngLayout &S, const Bytes &Rows) {
  QByteArray Out;
  if (!EncodePngC(S, Rows, &Out))
    throw std::runtime_error("fixture: libpng could not encode");
  return Out;
}

struct TPngRead {
  png_uint_32 W = 0, H = 0;
  int Depth = 0, ColorType = 0, Interlace = 0;
  std::vector<png_color> Palette;
  std::vector<png_byte> TrnsAlpha;
  bool HasBkgd = false;
  png_color_16 Background{};
  bool HasPhys = false;
  png_uint_32 PpmX = 0, PpmY = 0;
  std::vector<std::pair<QByteArray, QByteArray>> Texts; // key, text as stored
  std::vector<int> TextCompression;
  Bytes Rows; // packed, as stored
  size_t Stride = 0;
};

struct TMemReader {
  const QByteArray *Data;
  int Pos = 0;
};
inline void PngReadMem(png_structp P, png_bytep D, size_t N) {
  auto *R = static_cast<TMemReader *>(png_get_io_ptr(P));
  // png_error jumps back to the setjmp in DecodePngC and does not return, so a truncated file
  // never reaches the copy.
  if (R->Pos + int(N) > R->Data->size())
    png_error(P, "short");
  std::memcpy(D, R->Data->constData() + R->Pos, N);
  R->Pos += int(N);
}

inline bool DecodePngC(const QByteArray &Data, TPngRead *Out) {
  png_structp P = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop I = png_create_info_struct(P);
  TMemReader R{&Data};
  if (setjmp(png_jmpbuf(P))) {
    png_destroy_read_struct(&P, &I, nullptr);
    return false;
  }
  png_set_read_fn(P, &R, PngReadMem);
  png_read_info(P, I);
  png_get_IHDR(P, I, &Out->W, &Out->H, &Out->Depth, &Out->ColorType, &Out->Interlace, nullptr, nullptr);
  png_colorp Pal = nullptr;
  int N = 0;
  if (png_get_PLTE(P, I, &Pal, &N))
    Out->Palette.assign(Pal, Pal + N);
  png_bytep Trns = nullptr;
  int NT = 0;
  // For grey or RGB files libpng hands back no alpha list, hence the extra test of the pointer.
  if (png_get_tRNS(P, I, &Trns, &NT, nullptr) && Trns)
    Out->TrnsAlpha.assign(Trns, Trns + NT);
  png_color_16p B = nullptr;
  if (png_get_bKGD(P, I, &B)) {
    Out->HasBkgd = true;
    Out->Background = *B;
  }
  int Unit = 0;
  // A pHYs chunk with an unknown unit leaves HasPhys false although PpmX and PpmY are filled.
  Out->HasPhys = png_get_pHYs(P, I, &Out->PpmX, &Out->PpmY, &Unit) && Unit == PNG_RESOLUTION_METER;
  png_textp T = nullptr;
  int NTx = 0;
  // Sees only text stored before the image data, since just the leading chunks have been read so
  // far.
  png_get_text(P, I, &T, &NTx);
  for (int K = 0; K < NTx; ++K) {
    // iTXt entries keep their length in itxt_length, tEXt and zTXt entries in text_length.
    const bool Intl = T[K].compression >= PNG_ITXT_COMPRESSION_NONE;
    Out->Texts.push_back(
        {QByteArray(T[K].key), QByteArray(T[K].text, int(Intl ? T[K].itxt_length : T[K].text_length))});
    Out->TextCompression.push_back(T[K].compression);
  }
  const int Passes = png_set_interlace_handling(P);
  // Recomputes the row size after the interlace request. No other conversion is asked for, so the
  // samples stay packed as in the file.
  png_read_update_info(P, I);
  Out->Stride = png_get_rowbytes(P, I);
  Out->Rows.assign(Out->Stride * Out->H, 0);
  // Each Adam7 pass fills in only its own pixels, so the same buffer has to be passed again for
  // every pass.
  for (int Pass = 0; Pass < Passes; ++Pass)
    for (png_uint_32 Y = 0; Y < Out->H; ++Y)
      png_read_row(P, Out->Rows.data() + Out->Stride * Y, nullptr);
  // Reads on to the end chunk, so a file cut off after its pixels still fails.
  png_read_end(P, nullptr);
  png_destroy_read_struct(&P, &I, nullptr);
  return true;
}

inline TPngRead DecodePng(const QByteArray &Data) {
  TPngRead R;
  if (!DecodePngC(Data, &R))
    throw std::runtime_error("fixture: libpng could not decode");
  return R;
}

} // namespace codecfix
