#pragma once
// The zip archive's central directory, read with the standard library alone (the e-mail
// window's archive component and the self-extracting stub share it). Layout (little-endian):
//   end record, 22 bytes + comment: 50 4B 05 06, disk (2), directory disk (2), entries here (2),
//     entries in all (2), directory size (4), directory offset (4), comment length (2)
//   central header, 46 bytes + name + extra + comment: 50 4B 01 02, made by (2), needed (2),
//     flags (2), method (2), time (2), date (2), CRC-32 (4), packed (4), size (4), name length
//     (2), extra length (2), comment length (2), disk (2), internal (2), external (4), local (4)
//   local header, 30 bytes + name + extra: 50 4B 03 04, needed (2), flags (2), method (2), time
//     (2), date (2), CRC-32 (4), packed (4), size (4), name length (2), extra length (2)
// Offsets inside the archive count from its own first byte; bytes in front (a program stub)
// shift them all. Every size and offset is checked against the file before use. No state.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zipdir {

// Random access to the archive's bytes.
class TReader {
public:
  virtual ~TReader() = default;
  virtual uint64_t Size() const = 0;
  // False unless all N bytes at Pos were read.
  virtual bool ReadAt(uint64_t Pos, void *Buffer, size_t N) = 0;
};

class TMemoryReader : public TReader {
public:
  TMemoryReader(const uint8_t *Data, size_t Size) : FData(Data), FSize(Size) {}
  uint64_t Size() const override { return FSize; }
  bool ReadAt(uint64_t Pos, void *Buffer, size_t N) override;

private:
  const uint8_t *FData;
  size_t FSize;
};

// Reads an open file; the caller keeps it open.
class TFileReader : public TReader {
public:
  explicit TFileReader(std::FILE *File);
  uint64_t Size() const override { return FSize; }
  bool ReadAt(uint64_t Pos, void *Buffer, size_t N) override;

private:
  std::FILE *FFile;
  uint64_t FSize = 0;
};

constexpr size_t EndRecordSize = 22;
constexpr size_t CentralHeaderSize = 46;
constexpr size_t LocalHeaderSize = 30;
// The end record with the longest comment.
constexpr size_t MaxEndScan = EndRecordSize + 65535;

struct TEndRecord {
  uint8_t Raw[EndRecordSize] = {0x50, 0x4B, 0x05, 0x06};
  int64_t Position = -1; // -1: none
  std::string Comment;   // raw bytes
  uint16_t ThisDisk() const;
  uint16_t DirectoryDisk() const;
  uint16_t EntriesHere() const;
  uint16_t TotalEntries() const;
  uint32_t DirectorySize() const;
  uint32_t DirectoryOffset() const;
};

struct TEntry {
  uint8_t Header[CentralHeaderSize] = {};
  std::string Name, Extra, Comment; // raw bytes
  uint16_t MadeBy() const;
  uint16_t Flags() const;
  uint16_t Method() const;
  uint32_t Crc() const;
  uint32_t PackedSize() const;
  uint32_t Size() const;
  uint32_t ExternalAttributes() const;
  uint32_t LocalOffset() const;
  bool Encrypted() const { return (Flags() & 1) != 0; }
};

struct TDirectory {
  TEndRecord End;
  std::vector<TEntry> Entries;
  int64_t DataOffset = 0; // position of the first local header
  bool OemNames = false;  // names and comments in code page 437
};

enum class TDirResult { Ok, NotZip, BadDirectory };

// Position of the end record, -1 when there is none: the last 22 bytes, else a backward scan of
// the last MaxEndScan bytes.
int64_t FindEndOfCentralDir(TReader &Reader);
// Reads the end record and every central header. NotZip: no end record, or a disk number above
// 1000, or a spanned archive (not supported); BadDirectory: a header that is missing, cut off
// or without its signature (Dir.Entries is then empty).
TDirResult ReadZipDirectory(TReader &Reader, TDirectory &Dir);

// Code page 437 bytes as UTF-8.
std::string Cp437ToUtf8(const std::string &Bytes);
// An entry's name as UTF-8: through code page 437 when the archive has OEM names and the
// entry's UTF-8 flag (bit 11) is clear.
std::string EntryNameUtf8(const TDirectory &Dir, const TEntry &E);

// One file (or folder) the self-extractor writes.
struct TExtractItem {
  std::string Name; // relative, "/"-separated, checked
  bool Folder = false;
  uint64_t DataStart = 0; // absolute position of the packed bytes
  uint32_t PackedSize = 0, Size = 0, Crc = 0;
  uint16_t Method = 0; // 0 stored, 8 deflated
};

// A relative name made only of plain components: no leading "/", no "\\", no empty, "." or
// ".." component, no control characters. A folder entry may end with one "/".
bool SafeEntryName(const std::string &Name);

// The extraction plan of a directory read from Reader: every entry checked (safe name, no
// encryption, method 0 or 8, a plain file or folder by its attributes, local header and data
// inside the archive, stored sizes equal). False with Error naming the first offending entry.
bool PlanExtraction(TReader &Reader, const TDirectory &Dir, std::vector<TExtractItem> &Items, std::string &Error);

} // namespace zipdir
