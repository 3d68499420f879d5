#pragma once
// CCITT fax coding of bilevel rows (ITU-T T.4 and T.6): Modified Huffman, Group 3 one- and
// two-dimensional, and Group 4, as TIFF compressions 2, 3 and 4 and the PostScript and PDF
// writers use them. Codes are read and written most significant bit first; callers reverse the
// bytes of fill order 2 data before decoding, the encoders take the fill order.
//
// Decoded rows hold 1 for white and 0 for black (the row starts white and black runs are
// cleared); rows given to the encoders hold 0 for white and 1 for black. Rows are packed, most
// significant bit first, (Width + 7) / 8 bytes. Decoders never read outside Data's Length bytes
// nor write outside the row: codes past the data's end read as an end of line, and every span
// is clamped to the row. Bits that start no code end their row (the rest stays white). Where the
// coding has ends of line, each row starts at the next one (bits before it are passed over);
// elsewhere a row after a bad code starts one bit on.

#include <cstdint>
#include <vector>

class TStream;

// One Modified Huffman row from the first bit of Data; returns the whole bytes used.
int64_t DecodeMHRow(const uint8_t *Data, int64_t Length, uint8_t *Row, int Width);
// One one-dimensional row from bit BitPos, end-of-line codes allowed (with EOLs, the row starts
// at the next one); returns the new bit position.
int64_t DecodeFaxRow1D(const uint8_t *Data, int64_t Length, int64_t BitPos, uint8_t *Row, int Width, bool EOLs);
// One two-dimensional row (Group 3 2-D, or Group 4) from bit BitPos against RefLine (the previous
// decoded row, all white before the first), which then receives the decoded row. With EOLs, an
// end of line at the row's start is followed by a tag bit (1: the row is one-dimensional).
int64_t DecodeFaxRow2D(const uint8_t *Data, int64_t Length, int64_t BitPos, uint8_t *Row,
                       uint8_t *RefLine, int Width, bool EOLs);

// What an encoder carries from row to row of one strip: the bits of the last partial byte and,
// for two-dimensional coding, the reference line (empty at the start of a strip).
struct TCCITTEncodeState {
  int CarryCount = 0;
  uint8_t CarryByte = 0;
  std::vector<uint8_t> RefLine;
};

// Each encoder writes whole bytes through SafeStreamWrite (Aborted set on a short write), in
// FillOrder 1 (most significant bit first) or 2.
// One Modified Huffman row, padded to a byte boundary.
void EncodeMHRow(const uint8_t *Row, int Width, TStream *Stream, int FillOrder, bool &Aborted);
// One one-dimensional row, continuing in the carried byte, preceded by an end of line when EOL is
// set; no Row ends the strip (the partial byte padded and written).
void EncodeG3Row1D(const uint8_t *Row, int Width, TStream *Stream, int FillOrder, bool &Aborted,
                   TCCITTEncodeState &State, bool EOL = false);
// The first row of a strip as EOL, 1 and one-dimensional codes; later rows as EOL, 0 and
// two-dimensional codes against the previous row. No Row writes one EOL and ends the strip.
void EncodeG3Row2D(const uint8_t *Row, int Width, TStream *Stream, int FillOrder, bool &Aborted,
                   TCCITTEncodeState &State);
// Two-dimensional codes against the previous row (all white for the first). No Row writes the
// end of the facsimile block (two EOLs) and ends the strip.
void EncodeG4Row(const uint8_t *Row, int Width, TStream *Stream, int FillOrder, bool &Aborted,
                 TCCITTEncodeState &State);
