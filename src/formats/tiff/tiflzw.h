#pragma once
// TIFF LZW (compression 5): codes most significant bit first, 9 to 12 bits wide, Clear 256,
// EndOfInformation 257, the width growing one code early. The two procedures have the shapes of
// TTIFFLZWDecompressorProc and TTIFFLZWCompressorProc (ImgIODefs.h); the image core installs
// them at start.

#include <cstdint>

class TStream;

// Strips in the pre-6.0 code order (least significant bit first, widths growing at 512, 1024,
// 2048), told by their first Clear code, decode too.
// Returns the next RowLength bytes of the strip (Data, DataLength bytes), or nullptr when the
// strip ends before the row is full or its codes are corrupt. The first call creates State on
// the strip; a call with no Data frees it. The returned row stays valid until the next call.
uint8_t *TIFFLZWDecodeRow(const uint8_t *Data, int64_t DataLength, int RowLength, void *&State);

// Appends Count bytes to the strip written to Stream; the first call creates State and writes
// Clear. A call with no Row ends the strip (last code, EndOfInformation, padding) and frees
// State. Stream errors raise as the stream raises them.
void TIFFLZWEncodeRow(const uint8_t *Row, int Count, TStream *Stream, void *&State);
