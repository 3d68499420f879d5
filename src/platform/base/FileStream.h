#pragma once
// A stream over an open file descriptor. Share modes are accepted and ignored (plain opens).

#include "Stream.h"

constexpr uint32_t fmCreate = 0xFF00;
constexpr uint32_t fmOpenRead = 0x0000;
constexpr uint32_t fmOpenWrite = 0x0001;
constexpr uint32_t fmOpenReadWrite = 0x0002;
constexpr uint32_t fmShareCompat = 0x0000;
constexpr uint32_t fmShareExclusive = 0x0010;
constexpr uint32_t fmShareDenyWrite = 0x0020;
constexpr uint32_t fmShareDenyRead = 0x0030;
constexpr uint32_t fmShareDenyNone = 0x0040;

// Full transfers over a descriptor: they go on after EINTR and short counts and stop at end of
// file or on an error, returning the count moved. The plain forms use and move the file position;
// the At forms transfer at Pos and leave it alone.
int64_t ReadFully(int Handle, void *Buffer, int64_t Count);
int64_t WriteFully(int Handle, const void *Buffer, int64_t Count);
int64_t ReadFullyAt(int Handle, int64_t Pos, void *Buffer, int64_t Count);
int64_t WriteFullyAt(int Handle, int64_t Pos, const void *Buffer, int64_t Count);

class TFileStream : public TStream {
public:
  // fmCreate creates or truncates the file (EFCreateError on failure); the open modes raise
  // EFOpenError when the file cannot be opened.
  TFileStream(const QString &FileName, uint32_t Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream &) = delete;
  TFileStream &operator=(const TFileStream &) = delete;

  int64_t Read(void *Buffer, int64_t Count) override;
  int64_t Write(const void *Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, int Origin) override;
  void SetSize(int64_t NewSize) override;

  int Handle() const { return FHandle; }
  const QString &FileName() const { return FFileName; }

private:
  QString FFileName;
  int FHandle = -1;
};
