#pragma once
// TPxFileBuffer: the temporary file behind file-stored bitmaps and the disk-cached image list.
// Byte ranges are "mapped" as heap copies (read in when mapped with pxaRead) and written back
// when unmapped (when mapped with pxaWrite), so only the ranges in use take memory. The file is
// created exclusively (0600) in PxTempFolder() and deleted by Close and the destructor.
// One thread at a time. Map raises EOutOfMemory or EReadError; Unmap raises EWriteError when the
// range cannot be written back and EListError for an address that is not mapped.

#include <cstdint>
#include <vector>

#include <QString>

#include "imagecore/PxDefs.h"

class TPxFileBuffer {
public:
  TPxFileBuffer() = default;
  ~TPxFileBuffer();
  TPxFileBuffer(const TPxFileBuffer &) = delete;
  TPxFileBuffer &operator=(const TPxFileBuffer &) = delete;

  // Creates "<folder>/<Prefix>-XXXXXXXX.tmp" of Size bytes (zeros); false when the file cannot be
  // created or sized. A file held before is closed first.
  bool AllocateFile(const QString &Prefix, int64_t Size);
  bool IsAllocated() const { return FHandle >= 0; }
  const QString &FileName() const { return FFileName; }
  int64_t FileSize() const;

  // A heap copy of Size bytes at Position, valid until unmapped.
  uint8_t *Map(TPxScanlineAccess Access, int64_t Size, int64_t Position);
  void Unmap(uint8_t *Address);
  // Unmaps every range, last first.
  void UnmapAll();
  // Unmaps, closes and deletes the file.
  void Close();
  // Copies Size bytes at Position into Dest's file at the same position (whole file: Dest's file
  // gets this file's size). Both buffers are unmapped first; nothing without two files.
  void CopyTo(TPxFileBuffer *Dest, int64_t Size, int64_t Position);
  void SetFileSize(int64_t Size);
  // Grows the file to Size with its blocks allocated now, so a full disk fails here rather than
  // on a later write-back; raises EWriteError.
  void ReserveFileSize(int64_t Size);
  // Removes the file's name while it stays open, so no exit path leaves it behind.
  void UnlinkName();
  int MappedCount() const { return static_cast<int>(FMapped.size()); }

private:
  struct TMappedRange {
    int64_t Position;
    int64_t Size;
    uint8_t *Address;
    TPxScanlineAccess Access;
  };
  void ReadRange(uint8_t *Dest, int64_t Size, int64_t Position);
  void WriteRange(const uint8_t *Source, int64_t Size, int64_t Position);
  uint8_t *TakeBlock(int64_t Size);
  void GiveBlock(uint8_t *Block, int64_t Size);

  QString FFileName;
  int FHandle = -1;
  std::vector<TMappedRange> FMapped;
  // One spare block, so row-by-row access does not allocate for every row.
  uint8_t *FSpare = nullptr;
  int64_t FSpareSize = 0;
};
