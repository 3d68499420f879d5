#pragma once
// PCX and DCX unit: the DCX content test and page count.

class TStream;

// The DCX magic 0x3ADE68B1 and a page table (32-bit offsets up to a 0 entry, at most 1024)
// whose offsets all lie inside the stream. The position is restored.
bool IsDCXStream(TStream *Stream);
// Entries of the page table before its 0 entry (at most 1024); the position is restored.
int DCXPageCountOfStream(TStream *Stream);
