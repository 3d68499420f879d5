#pragma once
// Targa unit: the content test.

class TStream;

// The 18-byte header at the stream's position: image type 1-3 or 9-11, pixel depth 1, 4, 8, 16,
// 24 or 32, colour-map type below 2, width and height not 0. The position is restored.
bool IsTGAStream(TStream *Stream);
