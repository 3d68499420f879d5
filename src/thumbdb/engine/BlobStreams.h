#pragma once
// Blob streams. TOptimBlobStream is the blob of one field in one record buffer: it knows where
// the blob reference lies and loads the data only when first read. TMiniBlobStream is what a
// dataset hands out for a blob field of the current record.

#include <cstdint>
#include <functional>

#include "platform/base/Stream.h"
#include "platform/base/data/DBTypes.h"

class TMiniDBFileIO;

class TOptimBlobStream : public TMemoryStream {
public:
  // Points the stream at a blob reference (position 0: nothing to load) and empties it; the data
  // is read on the first Read, Seek or Size. Writing marks it loaded, so later reads never
  // overwrite what was written.
  void SetSource(TMiniDBFileIO *FileIO, int64_t ReferencePosition, bool Enciphered, bool Compressed);
  // Empties the stream and forgets the source.
  void Reset();
  bool Loaded() const { return FLoaded; }
  int64_t ReferencePosition() const { return FReferencePosition; }
  // Loads now; raises the invalid-file error for a reference outside the file. After a failure
  // the stream stays unloaded.
  void EnsureLoaded();

  int64_t Read(void *Buffer, int64_t Count) override;
  int64_t Write(const void *Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, int Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;

private:
  void Load();

  TMiniDBFileIO *FFileIO = nullptr;
  int64_t FReferencePosition = 0;
  bool FEnciphered = false;
  bool FCompressed = false;
  bool FLoaded = true;
};

class TMiniBlobStream : public TMemoryStream {
public:
  // bmRead and bmReadWrite start with a copy of Blob at position 0; bmWrite empties Blob and
  // starts empty. Writes in bmWrite and bmReadWrite go to Blob as well and call OnModified.
  TMiniBlobStream(TOptimBlobStream *Blob, TBlobStreamMode Mode, std::function<void()> OnModified);

  int64_t Write(const void *Buffer, int64_t Count) override;
  void SetSize(int64_t NewSize) override;

private:
  TOptimBlobStream *FBlob;
  TBlobStreamMode FMode;
  std::function<void()> FOnModified;
};
