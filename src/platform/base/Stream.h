#pragma once
// Byte streams. Read returns the count transferred; ReadBuffer and WriteBuffer throw EReadError
// or EWriteError on a short transfer. Positions and sizes are 64-bit.

#include <cstdint>

#include <QString>

enum TSeekOrigin : int { soBeginning = 0, soCurrent = 1, soEnd = 2 };
constexpr int soFromBeginning = 0;
constexpr int soFromCurrent = 1;
constexpr int soFromEnd = 2;

class TStream {
public:
  virtual ~TStream() = default;

  virtual int64_t Read(void *Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void *Buffer, int64_t Count) = 0;
  // Moves the position; Origin is one of soBeginning, soCurrent, soEnd. Returns the new position.
  virtual int64_t Seek(int64_t Offset, int Origin) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t NewSize);

  void ReadBuffer(void *Buffer, int64_t Count);
  void WriteBuffer(const void *Buffer, int64_t Count);
  // Copies Count bytes from Source's position; Count 0 copies the whole of Source from its start.
  int64_t CopyFrom(TStream *Source, int64_t Count);
};

// A stream in memory; writing past the end grows it, a gap left by seeking is zero-filled.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  TMemoryStream(const TMemoryStream &) = delete;
  TMemoryStream &operator=(const TMemoryStream &) = delete;

  int64_t Read(void *Buffer, int64_t Count) override;
  int64_t Write(const void *Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, int Origin) override;
  int64_t Size() override { return FSize; }
  void SetSize(int64_t NewSize) override;

  void *Memory() { return FMemory; }
  const void *Memory() const { return FMemory; }
  void Clear();
  void LoadFromStream(TStream *Stream);
  void SaveToStream(TStream *Stream);
  // Raises EFOpenError when the file cannot be read.
  void LoadFromFile(const QString &FileName);
  // Writes through a temporary file renamed over the target; raises EFCreateError on failure.
  void SaveToFile(const QString &FileName);

private:
  void SetCapacity(int64_t NewCapacity);

  uint8_t *FMemory = nullptr;
  int64_t FSize = 0;
  int64_t FPosition = 0;
  int64_t FCapacity = 0;
};
