#pragma once
// JPEG unit: the signature search of format detection.

#include <cstdint>

class TStream;

// Absolute position of the first FF D8 FF starting at one of the 100 positions from the
// stream's position, -1 when none; the position is restored.
int64_t FindJpegSignature(TStream *Stream);
