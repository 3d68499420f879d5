#pragma once
// BMP unit: the metafile header tests of format detection.

class TStream;

// An enhanced metafile: first record of type 1 with " EMF" at byte 40. The position is restored.
bool IsEMFStream(TStream *Stream);
// A Windows metafile header (after a 22-byte placeable header when the stream starts with
// 0x9AC6CDD7): type 1, header size 9 words, no parameters. The position is restored.
bool IsWMFStream(TStream *Stream);
