#pragma once
// JPEG 2000 unit: the content tests.

class TStream;

// The signature box: big-endian length 12, "jP  ", 0D 0A 87 0A. The position is restored.
bool IsJP2Stream(TStream *Stream);
// The code stream's SOC and SIZ markers: FF 4F FF 51. The position is restored.
bool IsJ2KStream(TStream *Stream);
