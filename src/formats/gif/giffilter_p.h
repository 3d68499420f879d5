#pragma once
// Internals of the GIF unit shared by the writer and the frame insertion: a bitmap made ready
// for encoding, and the frame blocks written from it.

#include <cstdint>
#include <memory>
#include <vector>

class TIOParamsVals;
class TPxBitmap;
class TPxMask;
class TStream;
struct TIOProgressState;

inline int GIFWord(const uint8_t *P) {
  return P[0] | (P[1] << 8);
}
inline void PutGIFWord(uint8_t *P, int Value) {
  P[0] = uint8_t(Value);
  P[1] = uint8_t(Value >> 8);
}

// A bitmap as the encoder takes it.
struct TGIFFrameData {
  int Bits = 8; // bits per pixel, 1..8
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Indexes; // Width x Height, top row first, each below 2 ^ Bits
  std::vector<uint8_t> Table;   // 2 ^ Bits entries of R, G, B
  int TransparentIndex = 0;     // for the graphic control extension
  int BackgroundIndex = 0;      // for the screen descriptor
};

// The writer's bits per pixel, index buffer and colour table of Bitmap by Params
// (BITSPERSAMPLE, GIF_BACKGROUND, GIF_TRANSPCOLOR). An alpha channel reserves the last entry as
// the transparent one and sets GIF_TRANSPARENT. Insertion: a bitmap that is not two-coloured is
// encoded with 8 bits when BITSPERSAMPLE asks for 1 (the writer reduces it to black and white).
// Bitmaps in formats other than px1Bit, px8Palette and pxRGB24 are read through a pxRGB24 copy.
// False (nothing prepared) for sizes a GIF cannot hold.
bool PrepareGIFFrame(TPxBitmap *Bitmap, TIOParamsVals &Params, bool Insertion, TGIFFrameData &Frame);

// One image: the graphic control extension (when GIF_TRANSPARENT, or GIF_RATIO is 18298), the
// image descriptor at GIF_XPOS, GIF_YPOS (with the frame's table as local table when asked),
// then the LZW data. The abort flag is raised on a short write or when there is no encoder.
void WriteGIFImage(TStream *Stream, const TGIFFrameData &Frame, TIOParamsVals &Params, bool LocalTable,
                   TIOProgressState &Progress);

// The inserted frame: its image with the table as local table.
inline void EncodeGIFFrame(TStream *Stream, const TGIFFrameData &Frame, TIOParamsVals &Params,
                           TIOProgressState &Progress) {
  WriteGIFImage(Stream, Frame, Params, true, Progress);
}

// The progress record reports Percent (0..100).
void GIFReportProgress(TIOProgressState &Progress, int Percent);

// Where the reader's walk puts the frames it reads, and what follows each.
class TGIFFrameSink {
public:
  virtual ~TGIFFrameSink() = default;
  // The bitmap and mask frame Index is read into.
  virtual TPxBitmap *FrameBitmap(int Index) = 0;
  virtual std::unique_ptr<TPxMask> &FrameMask(int Index) = 0;
  // Frame Index has been read; Params hold its values.
  virtual void FrameRead(int Index) = 0;
};

// The reader's one walk over a GIF from the stream's position: frames First to Last (counted
// from 0) are read in file order as ReadGIFStream reads one, each handed to Sink; the others are
// skipped. The walk goes on to the end and returns the number of frames (also SetImageCount).
// The frames decoded may hold at most twice the pixels the bytes can encode (else abort).
int ReadGIFFrames(TStream *Stream, int First, int Last, bool NoMask, bool ParamsOnly,
                  TIOProgressState &Progress, TIOParamsVals &Params, TGIFFrameSink &Sink);
