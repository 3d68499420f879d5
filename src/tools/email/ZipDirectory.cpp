/*
 * Finds and decodes a zip archive's directory and plans its extraction, reading all bytes through
 * a TReader. ReadZipDirectory locates the end record, steps back by the directory size to the
 * first central header and walks the entries from there. PlanExtraction takes that result and the
 * same reader, checks each entry against its local header and the archive's bounds, and yields
 * absolute data positions. Both work out how far the archive is shifted by bytes in front of it,
 * since the stored offsets do not include them.
 */
#include "tools/email/ZipDirectory.h"

#include <algorithm>
#include <cstring>

namespace zipdir {

namespace {

// Built byte by byte, low byte first, so neither the machine's byte order nor the alignment of P
// matters: 50 4B gives 0x4B50.
uint16_t Get16(const uint8_t *P) {
  return uint16_t(P[0] | (P[1] << 8));
}

uint32_t Get32(const uint8_t *P) {
  // Each byte is widened before the shift; as a plain int, a high byte of 0x80 or more would be
  // shifted into the sign bit.
  return uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24);
}

const uint8_t EndSignature[4] = {0x50, 0x4B, 0x05, 0x06};
const uint8_t CentralSignature[4] = {0x50, 0x4B, 0x01, 0x02};
const uint8_t LocalSignature[4] = {0x50, 0x4B, 0x03, 0x04};

// Code page 437, bytes 0x80..0xFF.
const uint16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Writes one to three bytes: 0x00E9 becomes C3 A9 and 0x2502 becomes E2 94 82. A 16-bit C never
// needs a fourth.
void AppendUtf8(std::string &Out, uint16_t C) {
  if (C < 0x80) {
    Out += char(C);
  } else if (C < 0x800) {
    Out += char(0xC0 | (C >> 6));
    Out += char(0x80 | (C & 0x3F));
  } else {
    Out += char(0xE0 | (C >> 12));
    Out += char(0x80 | ((C >> 6) & 0x3F));
    Out += char(0x80 | (C & 0x3F));
  }
}

// The callers take N from 16-bit fields, so at most 65535 bytes are allocated. After a failed read
// Out still has N bytes, which is why a caller that carries on must clear it.
bool ReadString(TReader &R, uint64_t Pos, size_t N, std::string &Out) {
  Out.assign(N, '\0');
  return N == 0 || R.ReadAt(Pos, Out.data(), N);
}

} // namespace

bool TMemoryReader::ReadAt(uint64_t Pos, void *Buffer, size_t N) {
  // Compared by subtraction, because Pos + N could wrap around and pass; the first test keeps
  // FSize - Pos from going below zero.
  if (Pos > FSize || N > FSize - Pos)
    return false;
  if (N)
    std::memcpy(Buffer, FData + Pos, N);
  return true;
}

// The size is measured once, here. If seeking or telling fails it stays 0, and every read of one
// byte or more is then refused.
TFileReader::TFileReader(std::FILE *File) : FFile(File) {
  if (FFile && std::fseek(FFile, 0, SEEK_END) == 0) {
    const long End = std::ftell(FFile);
    FSize = End > 0 ? uint64_t(End) : 0;
  }
}

bool TFileReader::ReadAt(uint64_t Pos, void *Buffer, size_t N) {
  if (!FFile || Pos > FSize || N > FSize - Pos)
    return false;
  if (std::fseek(FFile, long(Pos), SEEK_SET) != 0)
    return false;
  return std::fread(Buffer, 1, N, FFile) == N;
}

uint16_t TEndRecord::ThisDisk() const { return Get16(Raw + 4); }
uint16_t TEndRecord::DirectoryDisk() const { return Get16(Raw + 6); }
uint16_t TEndRecord::EntriesHere() const { return Get16(Raw + 8); }
uint16_t TEndRecord::TotalEntries() const { return Get16(Raw + 10); }
uint32_t TEndRecord::DirectorySize() const { return Get32(Raw + 12); }
uint32_t TEndRecord::DirectoryOffset() const { return Get32(Raw + 16); }

// The getters decode the raw header on each call, so Header is the only copy of these values.
uint16_t TEntry::MadeBy() const { return Get16(Header + 4); }
uint16_t TEntry::Flags() const { return Get16(Header + 8); }
uint16_t TEntry::Method() const { return Get16(Header + 10); }
uint32_t TEntry::Crc() const { return Get32(Header + 16); }
uint32_t TEntry::PackedSize() const { return Get32(Header + 20); }
uint32_t TEntry::Size() const { return Get32(Header + 24); }
uint32_t TEntry::ExternalAttributes() const { return Get32(Header + 38); }
uint32_t TEntry::LocalOffset() const { return Get32(Header + 42); }

int64_t FindEndOfCentralDir(TReader &Reader) {
  const uint64_t Size = Reader.Size();
  if (Size <= 21)
    return -1;
  uint8_t Last[4];
  // An archive without a comment ends with its end record, so this one small read usually saves
  // the scan.
  if (Reader.ReadAt(Size - EndRecordSize, Last, 4) && std::memcmp(Last, EndSignature, 4) == 0)
    return int64_t(Size - EndRecordSize);
  const size_t N = size_t(std::min<uint64_t>(Size, MaxEndScan));
  std::vector<uint8_t> Tail(N);
  const uint64_t Start = Size - N;
  if (!Reader.ReadAt(Start, Tail.data(), N))
    return -1;
  // Runs from N - 22 down to 0, so a match has room for a full record and the one nearest the end
  // wins. With 100 bytes the first index tried is 78. The decrement inside the test lets the
  // unsigned index stop after 0.
  for (size_t I = N - EndRecordSize + 1; I-- > 0;)
    if (std::memcmp(Tail.data() + I, EndSignature, 4) == 0)
      return int64_t(Start + I);
  return -1;
}

TDirResult ReadZipDirectory(TReader &Reader, TDirectory &Dir) {
  Dir = TDirectory();
  const int64_t EndPos = FindEndOfCentralDir(Reader);
  if (EndPos < 0 || !Reader.ReadAt(uint64_t(EndPos), Dir.End.Raw, EndRecordSize))
    return TDirResult::NotZip;
  Dir.End.Position = EndPos;
  TEndRecord &E = Dir.End;
  if (E.ThisDisk() > 1000 || E.DirectoryDisk() > 1000 || E.ThisDisk() != 0 || E.DirectoryDisk() != 0)
    return TDirResult::NotZip;
  const size_t CommentLength = Get16(E.Raw + 20);
  // A comment that is cut off is dropped, and the archive is still read.
  if (!ReadString(Reader, uint64_t(EndPos) + EndRecordSize, CommentLength, E.Comment))
    E.Comment.clear();
  const uint16_t Total = E.TotalEntries();
  if (Total == 0)
    return TDirResult::Ok;
  const uint64_t FileSize = Reader.Size();
  // The first test keeps the subtraction below from wrapping. The second demands 46 bytes for each
  // entry, so 3 entries need a directory of at least 138 bytes, and a false count cannot cause a
  // large reservation.
  if (E.DirectorySize() > uint64_t(EndPos) || uint64_t(Total) * CentralHeaderSize > E.DirectorySize())
    return TDirResult::BadDirectory;
  // Counted back from the end record and not taken from DirectoryOffset, so bytes in front of the
  // archive do not matter here.
  uint64_t Pos = uint64_t(EndPos) - E.DirectorySize();
  uint64_t Lowest = FileSize;
  Dir.Entries.reserve(Total);
  for (unsigned I = 0; I < Total; ++I) {
    TEntry Entry;
    if (!Reader.ReadAt(Pos, Entry.Header, CentralHeaderSize) ||
        std::memcmp(Entry.Header, CentralSignature, 4) != 0) {
      Dir.Entries.clear();
      return TDirResult::BadDirectory;
    }
    // The first entry alone decides OemNames for the whole archive; EntryNameUtf8 can still exempt
    // single names by their flag.
    if (I == 0) {
      const uint8_t Host = uint8_t(Entry.MadeBy() >> 8), Version = uint8_t(Entry.MadeBy() & 0xFF);
      Dir.OemNames = Host == 0 || Host == 6 || (Host == 11 && Version == 50);
    }
    const size_t NameLength = Get16(Entry.Header + 28), ExtraLength = Get16(Entry.Header + 30),
                 CommentLen = Get16(Entry.Header + 32);
    Pos += CentralHeaderSize;
    if (!ReadString(Reader, Pos, NameLength, Entry.Name) ||
        !ReadString(Reader, Pos + NameLength, ExtraLength, Entry.Extra) ||
        !ReadString(Reader, Pos + NameLength + ExtraLength, CommentLen, Entry.Comment)) {
      Dir.Entries.clear();
      return TDirResult::BadDirectory;
    }
    Pos += NameLength + ExtraLength + CommentLen;
    Lowest = std::min<uint64_t>(Lowest, Entry.LocalOffset());
    Dir.Entries.push_back(std::move(Entry));
  }
  // The bytes in front of the archive move every offset it holds.
  if (Lowest >= FileSize)
    Dir.DataOffset = 0;
  else
    Dir.DataOffset = EndPos + int64_t(Lowest) - int64_t(E.DirectoryOffset()) - int64_t(E.DirectorySize());
  return TDirResult::Ok;
}

std::string Cp437ToUtf8(const std::string &Bytes) {
  std::string Out;
  Out.reserve(Bytes.size());
  for (const char Ch : Bytes) {
    // char may be signed, and a negative value would miss the table. Byte 0x82 takes index 2,
    // 0x00E9.
    const uint8_t B = uint8_t(Ch);
    AppendUtf8(Out, B < 0x80 ? B : Cp437High[B - 0x80]);
  }
  return Out;
}

std::string EntryNameUtf8(const TDirectory &Dir, const TEntry &E) {
  return Dir.OemNames && (E.Flags() & 0x0800) == 0 ? Cp437ToUtf8(E.Name) : E.Name;
}

bool SafeEntryName(const std::string &Name) {
  if (Name.empty() || Name.front() == '/')
    return false;
  const std::string Body = Name.back() == '/' ? Name.substr(0, Name.size() - 1) : Name;
  if (Body.empty())
    return false;
  size_t Start = 0;
  // The "<=" allows one more round after a final "/", so the empty last part of "a//", whose Body
  // is "a/", is seen and refused.
  while (Start <= Body.size()) {
    size_t End = Body.find('/', Start);
    if (End == std::string::npos)
      End = Body.size();
    const std::string Part = Body.substr(Start, End - Start);
    if (Part.empty() || Part == "." || Part == "..")
      return false;
    for (const char Ch : Part)
      if (Ch == '\\' || uint8_t(Ch) < 0x20 || Ch == 0x7F)
        return false;
    Start = End + 1;
  }
  return true;
}

// Stops at the first entry that fails; Items may then hold the ones before it, so it is to be used
// only after true.
bool PlanExtraction(TReader &Reader, const TDirectory &Dir, std::vector<TExtractItem> &Items, std::string &Error) {
  Items.clear();
  const int64_t DirStart = Dir.End.Position - int64_t(Dir.End.DirectorySize());
  // The directory's real start less its stored offset is the number of bytes in front. A negative
  // value means the record contradicts the file.
  const int64_t Front = DirStart - int64_t(Dir.End.DirectoryOffset());
  if (Dir.End.Position < 0 || DirStart < 0 || Front < 0) {
    Error = "The archive is damaged.";
    return false;
  }
  for (const TEntry &E : Dir.Entries) {
    TExtractItem Item;
    Item.Name = EntryNameUtf8(Dir, E);
    const std::string Shown = "\"" + Item.Name + "\"";
    if (!SafeEntryName(Item.Name)) {
      Error = Shown + " is not a safe file name.";
      return false;
    }
    if (E.Encrypted() || (E.Flags() & 0x40) != 0) {
      Error = Shown + " is encrypted.";
      return false;
    }
    Item.Folder = Item.Name.back() == '/';
    // Unix hosts keep the file type in the high half of the attributes: plain files and folders
    // only (0: not given).
    if ((E.MadeBy() >> 8) == 3) {
      // Mode 0100644 gives 0100000 and passes; a symbolic link, 0120777, gives 0120000 and is
      // refused.
      const uint32_t Type = (E.ExternalAttributes() >> 16) & 0170000;
      if (Type != 0 && Type != 0100000 && Type != 0040000) {
        Error = Shown + " is not a plain file.";
        return false;
      }
      if (Type == 0040000)
        Item.Folder = true;
    }
    // Folders have no data to locate, so they skip the method, size and local header checks. The
    // added "/" gives folders known only by their attributes the same form as the others.
    if (Item.Folder) {
      if (Item.Name.back() != '/')
        Item.Name += '/';
      Items.push_back(std::move(Item));
      continue;
    }
    Item.Method = E.Method();
    Item.PackedSize = E.PackedSize();
    Item.Size = E.Size();
    Item.Crc = E.Crc();
    if (Item.Method != 0 && Item.Method != 8) {
      Error = Shown + " uses an unsupported compression method.";
      return false;
    }
    if (Item.PackedSize == 0xFFFFFFFFu || Item.Size == 0xFFFFFFFFu ||
        (Item.Method == 0 && Item.PackedSize != Item.Size)) {
      Error = Shown + " has invalid sizes.";
      return false;
    }
    const uint64_t Local = uint64_t(Front) + E.LocalOffset();
    uint8_t Header[LocalHeaderSize];
    if (Local + LocalHeaderSize > uint64_t(DirStart) || !Reader.ReadAt(Local, Header, LocalHeaderSize) ||
        std::memcmp(Header, LocalSignature, 4) != 0) {
      Error = Shown + " has no local header.";
      return false;
    }
    // The name and extra lengths come from the local header, as they may differ from the central
    // ones. A header at 1000 with an 8-byte name and no extra field puts the data at 1038.
    Item.DataStart = Local + LocalHeaderSize + Get16(Header + 26) + Get16(Header + 28);
    // The data must end before the directory begins. The first test guards the subtraction in the
    // second.
    if (Item.DataStart > uint64_t(DirStart) || Item.PackedSize > uint64_t(DirStart) - Item.DataStart) {
      Error = Shown + " lies outside the archive.";
      return false;
    }
    Items.push_back(std::move(Item));
  }
  return true;
}

} // namespace zipdir
