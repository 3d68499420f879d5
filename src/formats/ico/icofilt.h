#pragma once
// Icon and cursor unit: the directory tests and the image count.

class TStream;

// An icon directory at the stream's position: at least 23 bytes, reserved word 0, type 1, a
// non-zero count, and every 16-byte entry with reserved byte 0, a non-zero data size and a data
// offset (from the directory's start) not before the end of the entries read so far. The
// position is restored.
bool IsICOStream(TStream *Stream);
// The same with type 2.
bool IsCURStream(TStream *Stream);
// The directory's count field; the position is restored.
int ICOImageCountOfStream(TStream *Stream);
