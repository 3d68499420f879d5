#pragma once
// Internals of the PNG unit: the library context and the guarded calls. Every libpng call that
// can fail runs inside one of the small Png* functions: they set the jump point, call the
// library and return false when its error handler jumped back. No object with a destructor lives
// in them, and no C++ exception crosses the library's frames: a stream that raises inside a
// callback is parked in Pending and rethrown by the caller after the jump.

#include <atomic>
#include <cstdint>
#include <exception>

#include <png.h>

class TStream;

// Largest ancillary chunk (text, ICC profile, EXIF, unknown) read, and the most such chunks
// kept; each also bounds what a compressed text or profile may inflate to.
constexpr int64_t PngAncillaryChunkMax = 8 << 20;
constexpr int PngAncillaryChunkCount = 256;

struct TPngContext {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  TStream *Stream = nullptr;
  std::atomic<bool> *Aborting = nullptr;
  bool Quiet = false;         // the jump ends a short read: no abort flag
  bool HeaderRead = false;    // before it, a short read is a failure like any other
  std::exception_ptr Pending; // a stream exception caught in a callback
  // The read callback walks the chunks as it serves them: an ancillary chunk that the stream
  // cannot hold or that passes PngAncillaryChunkMax is passed over unseen.
  int64_t StreamEnd = 0;
  int64_t SignatureLeft = 8;
  png_byte Head[8] = {};
  int HeadLeft = 0;     // bytes of Head not yet served
  int64_t BodyLeft = 0; // data and CRC of the current chunk not yet served
};

// Creates the read or write structure with the context's callbacks; false when either structure
// cannot be made (nothing is left to destroy then).
bool PngCreateRead(TPngContext *C);
bool PngCreateWrite(TPngContext *C);
void PngDestroyRead(TPngContext *C);
void PngDestroyWrite(TPngContext *C);

// Reading. PngCreateRead also sets the library's limits (image sides, chunk sizes and counts).
bool PngReadInfo(TPngContext *C);
// What the reader asks of the library before the rows.
struct TPngReadSetup {
  bool Expand = false;  // palette and low-bit grey to 8 bits, tRNS to alpha
  bool Strip16 = false; // 16-bit samples by their high byte
  bool GrayToRgb = false;
  bool Bgr = false;
  int Background = 0; // 0 none; 1 the file's bKGD (file gamma); 2 Colour (screen gamma 1.0)
  png_color_16 Colour{};
};
// Applies the setup, turns on interlace handling and updates the info; Passes receives the
// number of passes.
bool PngSetupRead(TPngContext *C, const TPngReadSetup *Setup, int *Passes);
bool PngReadRow(TPngContext *C, png_bytep Row);
bool PngReadEnd(TPngContext *C);

// Writing: the header chunks and options, then png_write_info.
struct TPngWriteSetup {
  png_uint_32 Width = 0, Height = 0;
  int Depth = 8;
  int ColorType = PNG_COLOR_TYPE_RGB;
  bool Interlaced = false;
  png_uint_32 PpmX = 0, PpmY = 0; // pHYs in pixels per metre
  const png_color *Palette = nullptr;
  int PaletteCount = 0;
  bool TransparentEntry0 = false;
  bool HasBackground = false;
  png_color_16 Background{};
  int Filter = -1; // PNG_FILTER_* flags, -1 the library's default
  int Level = 9;
  png_text *Texts = nullptr;
  int TextCount = 0;
};
// Passes receives the number of interlace passes.
bool PngSetupWrite(TPngContext *C, const TPngWriteSetup *Setup, int *Passes);
bool PngWriteRow(TPngContext *C, png_bytep Row);
bool PngWriteEnd(TPngContext *C);
