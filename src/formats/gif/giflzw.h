#pragma once
// The GIF LZW codec of the I/O engine's GIF reader and writer, installed as GIFLZWDecompressor
// and GIFLZWCompressor (ImgIODefs.h) by the image core's start.
//
// Data: the minimum code size byte, then sub-blocks (a length byte 1..255 and that many bytes)
// ended by a zero length. Codes are packed least significant bit first, 3 to 12 bits wide.
// Pixels: Width x Height indexes, rows top to bottom; in interlaced order in the data when asked.

#include <cstdint>

class TStream;

// Decodes the frame data at the stream's position into Pixels. Success leaves the stream after
// the zero terminator (or at its end); failure (minimum code size outside 2..9, a code past the
// next free one, bytes after the end code) puts the stream back where it was and is seen only
// that way. Data that ends early keeps the pixels decoded so far; bytes the data does not reach
// are not written. A full table is kept until the next clear code.
void GIFLZWDecode(TStream *Stream, int Height, int Width, uint8_t *Pixels, bool Interlaced);

// Encodes Width x Height indexes below 2 ^ BitsPerPixel (minimum code size max(BitsPerPixel, 2))
// as code size byte, sub-blocks of 254 bytes and the terminator. Stream errors raise
// EWriteError.
void GIFLZWEncode(TStream *Stream, int Height, int Width, int BitsPerPixel, uint8_t *Pixels, bool Interlaced);
