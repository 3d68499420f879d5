/*
 * Gives blob fields stream access on top of the database file. A TOptimBlobStream starts out as
 * only a position in the file; the first read, seek or size query makes it follow the reference
 * stored there and fetch, decipher and inflate the data into its own memory. A TMiniBlobStream
 * works on a private copy of those bytes and repeats its writes on the underlying blob, so the
 * blob object must outlive it.
 */
#include "BlobStreams.h"

#include "MiniDBFileIO.h"

using namespace minidb;

void TOptimBlobStream::SetSource(TMiniDBFileIO *FileIO, int64_t ReferencePosition, bool Enciphered,
                                 bool Compressed) {
  TMemoryStream::Clear();
  FFileIO = FileIO;
  FReferencePosition = ReferencePosition;
  FEnciphered = Enciphered;
  FCompressed = Compressed;
  // Set after Clear, so this decides the final state: with no reference or no file the stream
  // counts as loaded and simply reads as empty.
  FLoaded = ReferencePosition == 0 || !FileIO;
}

void TOptimBlobStream::Reset() {
  SetSource(nullptr, 0, false, false);
}

void TOptimBlobStream::EnsureLoaded() {
  if (FLoaded)
    return;
  // Marked first, since decoding writes into this stream; a failure leaves it unloaded again, so
  // nothing mistakes the empty stream for the blob.
  FLoaded = true;
  try {
    Load();
  } catch (...) {
    TMemoryStream::Clear();
    FLoaded = false;
    throw;
  }
}

void TOptimBlobStream::Load() {
  uint8_t Ref[BlobRefSize];
  FFileIO->ReadAt(FReferencePosition, Ref, BlobRefSize);
  const int64_t Offset = GetI32(Ref);
  const int64_t Stored = GetI32(Ref + 4);
  const int64_t Reserved = GetI32(Ref + 8);
  // The sums are made in 64 bits, so large 32-bit values cannot wrap past the check. A reference
  // with Stored 100 and Reserved 64 is refused, as is data that would begin before DataStart; an
  // empty blob may have an offset below it.
  if (Offset < 0 || Stored < 0 || Reserved < Stored || (Stored > 0 && Offset < DataStart) ||
      Offset + Stored > FFileIO->FileLength())
    FFileIO->InvalidFile();
  TMemoryStream::Clear();
  if (Stored == 0)
    return;
  if (!FEnciphered && !FCompressed) {
    TMemoryStream::SetSize(Stored);
    FFileIO->ReadAt(Offset, Memory(), Stored);
    TMemoryStream::Seek(0, soBeginning);
    return;
  }
  TMemoryStream Raw;
  Raw.SetSize(Stored);
  FFileIO->ReadAt(Offset, Raw.Memory(), Stored);
  FFileIO->DecodeStream(&Raw, this, FCompressed, FEnciphered);
  // Decoding leaves the position at the end of the written data, so rewind for the first reader.
  TMemoryStream::Seek(0, soBeginning);
}

int64_t TOptimBlobStream::Read(void *Buffer, int64_t Count) {
  EnsureLoaded();
  return TMemoryStream::Read(Buffer, Count);
}

int64_t TOptimBlobStream::Write(const void *Buffer, int64_t Count) {
  FLoaded = true;
  return TMemoryStream::Write(Buffer, Count);
}

int64_t TOptimBlobStream::Seek(int64_t Offset, int Origin) {
  // Loading comes first because Load rewinds the stream and a seek from the end needs the real
  // size.
  EnsureLoaded();
  return TMemoryStream::Seek(Offset, Origin);
}

int64_t TOptimBlobStream::Size() {
  EnsureLoaded();
  return TMemoryStream::Size();
}

void TOptimBlobStream::SetSize(int64_t NewSize) {
  FLoaded = true;
  TMemoryStream::SetSize(NewSize);
}

TMiniBlobStream::TMiniBlobStream(TOptimBlobStream *Blob, TBlobStreamMode Mode,
                                 std::function<void()> OnModified)
    : FBlob(Blob), FMode(Mode), FOnModified(std::move(OnModified)) {
  // SetSize marks the blob as loaded, so its old contents are never fetched from the file just to
  // be dropped.
  if (Mode == bmWrite) {
    FBlob->SetSize(0);
    if (FOnModified)
      FOnModified();
  } else {
    const int64_t N = FBlob->Size();
    TMemoryStream::SetSize(N);
    if (N > 0) {
      FBlob->Seek(0, soBeginning);
      FBlob->ReadBuffer(Memory(), N);
    }
    TMemoryStream::Seek(0, soBeginning);
  }
}

int64_t TMiniBlobStream::Write(const void *Buffer, int64_t Count) {
  // Taken before the write moves it, so the blob receives the bytes at the same offset.
  const int64_t Pos = Position();
  const int64_t N = TMemoryStream::Write(Buffer, Count);
  if (FMode != bmRead && N > 0) {
    // Both streams hold the same bytes, so the same write keeps them equal.
    FBlob->Seek(Pos, soBeginning);
    FBlob->WriteBuffer(Buffer, N);
    if (FOnModified)
      FOnModified();
  }
  return N;
}

void TMiniBlobStream::SetSize(int64_t NewSize) {
  TMemoryStream::SetSize(NewSize);
  if (FMode != bmRead) {
    FBlob->SetSize(NewSize);
    if (FOnModified)
      FOnModified();
  }
}
