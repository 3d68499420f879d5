#pragma once
// The database file layout, byte by byte. All integers are little-endian; int32 is signed.
// Every offset stored in the file counts from the database's first byte (its magic). Name
// fields of N bytes hold a NUL-terminated UTF-8 text of at most N-1 bytes, zero-filled.
//
//   0      12     file header
//   12     2305   comment and user-data block
//   2317   472    extended header
//   2789   8048   table directory
//   10837  ...    table headers, record-table blocks, record areas, index-table blocks,
//                 in the order they were appended (nothing is ever moved)
//
// File header:            0 "MiniDB\0" (7)   7 version "2.0\0" (5, zero-filled)
// Comment/user data:      0 comment (257; enciphered when the database is encrypted)
//                         257 user data (2048; never enciphered)
// Extended header:        0 blob compression on (1)   1 compression level
//                         2 compression algorithm name (33)
//                         35 encryption on (1)   36 encryption mode   37 cipher name (33)
//                         70 record CRC32 check on (1)
//                         71 filler: 256 random bytes, each 20..122
//                         327 password digest text (129)   456 zero (16)
// Table directory:        0 int32 table count n (0..2010)   4+4i int32 offset of table i
//                         (room for 2011 slots; unused ones zero)
// Table header (4821):    0 table name (33)
//                         33 int32 first record-table block (0 while no record since creation
//                            or emptying)
//                         37 int32 record slot count (records ever appended, deleted included)
//                         41 int32 last auto-increment value
//                         45 int32 field count (1..95)
//                         49 96 field slots of 43 bytes
//                         4177 int32 index count (0..8)
//                         4181 8 index slots of 78 bytes   4805 zero (16)
// Field slot (43):        0 name (33)   33 type ordinal   34 int32 declared size (text types)
//                         38 data-process mode (0 = takes part in encryption/compression)
//                         39 zero (4)
// Index slot (78):        0 name (33)   33 options (bit0 primary, bit1 unique, bit2 descending,
//                         bit3 case-insensitive)   34 8 int32 key field numbers (-1 unused)
//                         66 int32 first index-table block (before the first append: the file
//                            length when the index was made, not read; 0 after emptying)
//                         70 int32 head: record number first in index order   74 zero (4)
// Record-table block:     0 int32 next block (0 = last)   4+5k record item k (1024 items)
// Record item (5):        0 int32 record area offset   4 deleted flag (0 live, 1 deleted)
//                         record r lives in block r/1024 at item r%1024
// Index-table block:      0 int32 next block (0 = last)   4+8k index item k (1024 items)
// Index item (8):         0 int32 record number r   4 int32 next record in key order (-1 last)
// Record area:            the fixed part (fields in order at their stored widths, no gaps),
//                         then each blob field's stored data followed by 64 - (size % 64)
//                         padding bytes.
// Blob reference (20):    0 int32 data offset   4 int32 stored size   8 int32 reserved size
//                         (a multiple of 64)   12 zero (8)
// Stored widths: ftString/ftFixedChar size+1 (NUL-terminated), ftSmallint/ftWord/ftBoolean 2,
// ftInteger/ftDate/ftTime/ftAutoInc 4, ftFloat/ftCurrency/ftDateTime/ftLargeint 8, blobs 20.

#include <cstdint>
#include <cstring>

namespace minidb {

constexpr char Magic[] = "MiniDB";
constexpr char VersionText[] = "2.0";
constexpr int NameFieldSize = 33;
constexpr int MaxNameBytes = 32;

constexpr int FileHeaderOffset = 0;
constexpr int FileHeaderSize = 12;
constexpr int VersionOffset = 7;
constexpr int VersionFieldSize = 5;

constexpr int CommentBlockOffset = 12;
constexpr int CommentBlockSize = 2305;
constexpr int CommentSize = 257;
constexpr int MaxCommentBytes = 256;
constexpr int UserDataOffset = 257; // in the block
constexpr int UserDataSize = 2048;

constexpr int ExtHeaderOffset = 2317;
constexpr int ExtHeaderSize = 472;
constexpr int ExtCompressOn = 0;
constexpr int ExtCompressLevel = 1;
constexpr int ExtCompressName = 2;
constexpr int ExtEncryptOn = 35;
constexpr int ExtEncryptMode = 36;
constexpr int ExtEncryptName = 37;
constexpr int ExtCrc32On = 70;
constexpr int ExtFiller = 71;
constexpr int ExtFillerSize = 256;
constexpr int ExtFillerLow = 20;
constexpr int ExtFillerHigh = 122;
constexpr int ExtDigest = 327;
constexpr int ExtDigestFieldSize = 129;

constexpr int DirectoryOffset = 2789;
constexpr int DirectorySize = 8048;
constexpr int MaxTables = 2010;

constexpr int DataStart = 10837; // length of an empty database

constexpr int TableHeaderSize = 4821;
constexpr int ThName = 0;
constexpr int ThFirstBlock = 33;
constexpr int ThSlotCount = 37;
constexpr int ThLastAutoInc = 41;
constexpr int ThFieldCount = 45;
constexpr int ThFieldSlots = 49;
constexpr int ThIndexCount = 4177;
constexpr int ThIndexSlots = 4181;
constexpr int MaxFields = 95;
constexpr int FieldSlotCount = 96;
constexpr int MaxIndexes = 8;

constexpr int FieldSlotSize = 43;
constexpr int FsName = 0;
constexpr int FsType = 33;
constexpr int FsSize = 34;
constexpr int FsMode = 38;

constexpr int IndexSlotSize = 78;
constexpr int IsName = 0;
constexpr int IsOptions = 33;
constexpr int IsKeyFields = 34;
constexpr int MaxKeyFields = 8;
constexpr int IsFirstBlock = 66;
constexpr int IsHead = 70;

constexpr int ItemsPerBlock = 1024;
constexpr int RecordItemSize = 5;
constexpr int RecordBlockSize = 4 + ItemsPerBlock * RecordItemSize; // 5124
constexpr int IndexItemSize = 8;
constexpr int IndexBlockSize = 4 + ItemsPerBlock * IndexItemSize; // 8196

constexpr int BlobRefSize = 20;
constexpr int BlobAlign = 64;
constexpr int MaxTextSize = 8192;

// Offsets are int32: nothing may lie at 2 GiB or beyond.
constexpr int64_t MaxFileLength = int64_t(1) << 31;

// Space a blob of Size stored bytes takes: its data plus 64 - (Size % 64) padding.
constexpr int64_t BlobReserve(int64_t Size) {
  return Size - Size % BlobAlign + BlobAlign;
}

inline int32_t GetI32(const uint8_t *P) {
  return static_cast<int32_t>(uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 |
                              uint32_t(P[3]) << 24);
}
inline void PutI32(uint8_t *P, int32_t V) {
  const auto U = static_cast<uint32_t>(V);
  P[0] = uint8_t(U);
  P[1] = uint8_t(U >> 8);
  P[2] = uint8_t(U >> 16);
  P[3] = uint8_t(U >> 24);
}

} // namespace minidb
