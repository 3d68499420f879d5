#pragma once
// PNG unit: the content test.

class TStream;

// True when the first four of the next 8 bytes are those of the PNG signature (137 80 78 71);
// the position is restored.
bool IsPNGStream(TStream *Stream);
