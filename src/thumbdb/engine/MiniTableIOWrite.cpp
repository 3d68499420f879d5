// Changing a table: append, update, delete and empty, keeping every index chain in key order.
// Appends write what nothing refers to yet first (blocks, the record area, the new items) and
// the table header, then the record count in it, last; a cut-short append leaves at most a link
// to an uncounted record, which readers skip and the next change repairs.

#include <algorithm>
#include <cstring>

#include "BlobStreams.h"
#include "FieldBuffers.h"
#include "Hash.h"
#include "MiniDBConsts_p.h"
#include "MiniDBFileIO.h"
#include "MiniDatabase.h"
#include "MiniTableIO.h"
#include "platform/base/data/DBError.h"

using namespace minidb;

namespace {

// Counts all tries of one blob, the first write included, so a mismatch is followed by at most two
// rewrites.
constexpr int MaxWriteAttempts = 3;

// Rewinds S before reading and leaves it at its end, so a caller that goes on using the stream
// must set the position itself. A null stream gives the same empty array as an empty one.
QByteArray StreamBytes(TStream *S) {
  QByteArray B;
  if (!S)
    return B;
  S->SetPosition(0);
  B.resize(static_cast<qsizetype>(S->Size()));
  if (!B.isEmpty())
    S->ReadBuffer(B.data(), B.size());
  return B;
}

} // namespace

// Record blocks begin with a four-byte link to the next block, followed by ItemsPerBlock items.
// Record ItemsPerBlock + 2 is therefore the third item of the second block, 4 + 2 * RecordItemSize
// bytes into it. The sign needs its own test because a small negative number divides to block 0.
int64_t TMiniTableIO::RecordItemPos(int32_t RecNo) const {
  const size_t B = static_cast<size_t>(RecNo / ItemsPerBlock);
  if (RecNo < 0 || B >= FRecordBlocks.size())
    FFileIO->InvalidFile();
  return int64_t(FRecordBlocks[B]) + 4 + int64_t(RecNo % ItemsPerBlock) * RecordItemSize;
}

// The same arithmetic as for record items, but over the blocks of one index. Unlike there, a
// number one block past the known ones can still be resolved through the link on disk.
int64_t TMiniTableIO::IndexItemPos(int IndexNo, int32_t RecNo) const {
  const std::vector<int32_t> &Blocks = FIndexBlocks.at(static_cast<size_t>(IndexNo));
  const size_t B = static_cast<size_t>(RecNo / ItemsPerBlock);
  if (RecNo < 0)
    FFileIO->InvalidFile();
  if (B < Blocks.size())
    return int64_t(Blocks[B]) + 4 + int64_t(RecNo % ItemsPerBlock) * IndexItemSize;
  if (B == Blocks.size() && !Blocks.empty()) {
    // A block linked by an append that was cut short.
    uint8_t Link[4];
    // ChainNext may follow a link to an uncounted record whose block is not in FIndexBlocks yet.
    // The last known block's link leads there, and it is used only if a whole block fits between
    // DataStart and the end of the file.
    FFileIO->ReadAt(Blocks.back(), Link, 4);
    const int64_t Off = GetI32(Link);
    if (Off >= DataStart && Off + IndexBlockSize <= FFileIO->FileLength())
      return Off + 4 + int64_t(RecNo % ItemsPerBlock) * IndexItemSize;
  }
  FFileIO->InvalidFile();
}

// An index item holds its own record number and then the number of the next record in key order,
// -1 at the end. With seven slots counted and links 3 -> 7 -> 5, the next of 3 is 5, because
// number 7 is not counted yet.
int32_t TMiniTableIO::ChainNext(int IndexNo, int32_t RecNo) {
  uint8_t Item[IndexItemSize];
  FFileIO->ReadAt(IndexItemPos(IndexNo, RecNo), Item, IndexItemSize);
  int32_t Next = GetI32(Item + 4);
  for (int Guard = 0; Next != -1 && Next >= SlotCount(); ++Guard) {
    // Bounds the walk, so that uncounted records linked in a circle end in an error and not in an
    // endless loop.
    if (Guard > ItemsPerBlock)
      FFileIO->InvalidFile();
    FFileIO->ReadAt(IndexItemPos(IndexNo, Next), Item, IndexItemSize);
    Next = GetI32(Item + 4);
  }
  if (Next < -1)
    FFileIO->InvalidFile();
  return Next;
}

void TMiniTableIO::WriteIndexItem(int IndexNo, int32_t RecNo, int32_t Next) {
  uint8_t Item[IndexItemSize];
  PutI32(Item, RecNo);
  PutI32(Item + 4, Next);
  FFileIO->WriteAt(IndexItemPos(IndexNo, RecNo), Item, IndexItemSize);
}

// Finishes the undo that an earlier failed change could not write. It must run under the lock and
// before the new change reads any chain link, or that change would build on links to a record that
// does not belong there.
void TMiniTableIO::ApplyRepairs() {
  if (FRepairs.empty())
    return;
  bool Header = false;
  for (const TRepair &R : FRepairs) {
    // A negative record number stands for the head of the index, which lives in the table header
    // and not in an item. All heads are set in FHeader first and go out in one header write.
    if (R.RecNo < 0) {
      PutI32(FHeader + ThIndexSlots + R.IndexNo * IndexSlotSize + IsHead, R.Next);
      Header = true;
    } else {
      uint8_t Next[4];
      PutI32(Next, R.Next);
      FFileIO->WriteAt(IndexItemPos(R.IndexNo, R.RecNo) + 4, Next, 4);
    }
  }
  if (Header)
    FFileIO->WriteTableHeader(FTableNumber, FHeader);
  // Reached only when all writes succeeded. If one throws, the whole list stays and is applied
  // again by the next change, which does no harm because each repair sets a fixed value.
  FRepairs.clear();
}

// Looks up the full key in each primary or unique index. Self is the record being updated, whose
// own entry is no clash, or -1 for an append. Deleted records have left the lists, so their keys
// are free again.
void TMiniTableIO::CheckUnique(TFieldBuffers &Buffers, int32_t Self) {
  for (int I = 0; I < FIndexDefs.Count(); ++I) {
    const TMiniIndexDef *X = FIndexDefs.Items(I);
    if (!(X->Options & (tiPrimary | tiUnique)))
      continue;
    int Outcome = 0;
    const int Pos = SearchIndex(Buffers, I, false, 0, Outcome);
    // The order of the tests matters: an empty list gives Outcome -2 and position -1, and the
    // first test then keeps that position from being used as a subscript.
    if (Outcome != 0 ||
        (Self >= 0 && FLists[static_cast<size_t>(I + 1)][static_cast<size_t>(Pos)].RecNo == Self))
      continue;
    QStringList Values;
    for (const int32_t F : X->FieldNumbers)
      Values << (F < Buffers.Count() ? FieldBufferText(Buffers.Items(F)) : QString());
    DatabaseErrorFmt(SInvalidUniqueValue, {Values.join(u',')});
  }
}

// An item that is absent, takes no part or has no data is encoded as an empty stream, so Stored is
// filled the same way in every case and the caller needs no special one.
void TMiniTableIO::EncodeBlob(TFieldBuffers &Buffers, int FieldNo, TMemoryStream &Stored) {
  TMemoryStream Empty;
  TStream *Source = &Empty;
  if (FieldNo < Buffers.Count() && Buffers.Items(FieldNo).TakesPart && Buffers.Items(FieldNo).Data)
    Source = Buffers.Items(FieldNo).Stream();
  Stored.Clear();
  FFileIO->EncodeStream(Source, &Stored, FieldCompressed(FieldNo), FieldEncrypted(FieldNo));
}

// Writes a blob's stored data and padding; with the record check on, reads it back until its
// decoded CRC-32 matches the plain data's.
void TMiniTableIO::WriteBlobVerified(int64_t Offset, TMemoryStream &Stored, int64_t Reserved, TStream *Plain,
                                     int FieldNo) {
  const int64_t Size = Stored.Size();
  // Reserved must be at least Size. The zeros run to the next multiple of BlobAlign, a full
  // BlobAlign when Size already is a multiple, but stop at the end of the reserve so that they
  // cannot run into what follows it.
  const int64_t Pad = std::min<int64_t>(BlobAlign - Size % BlobAlign, Reserved - Size);
  std::vector<uint8_t> Data(static_cast<size_t>(Size + Pad), 0);
  if (Size > 0)
    std::memcpy(Data.data(), Stored.Memory(), static_cast<size_t>(Size));
  const bool Verify = FFileIO->CRC32Check();
  // The checksum is taken over the plain data, so the comparison covers compression and encryption
  // as well as the write itself. A null Plain counts as empty data.
  const QByteArray PlainBytes = Verify ? StreamBytes(Plain) : QByteArray();
  const uint32_t Want = Verify ? BufferCRC32(PlainBytes.constData(), PlainBytes.size()) : 0;
  for (int Attempt = 1;; ++Attempt) {
    FFileIO->WriteAt(Offset, Data.data(), static_cast<int64_t>(Data.size()));
    if (!Verify)
      return;
    TMemoryStream Back, Decoded;
    // Only the stored bytes are read back; the padding is no part of what the decoder gets.
    Back.SetSize(Size);
    FFileIO->ReadAt(Offset, Back.Memory(), Size);
    FFileIO->DecodeStream(&Back, &Decoded, FieldCompressed(FieldNo), FieldEncrypted(FieldNo));
    if (BufferCRC32(Decoded.Memory(), Decoded.Size()) == Want)
      return;
    if (Attempt >= MaxWriteAttempts)
      DatabaseError(SGeneralError);
  }
}

namespace {

// A non-blob value into its place in the fixed part; sized texts keep at least one zero byte
// and zeros after their end.
void PutValue(const TMiniFieldDef *D, const TFieldBufferItem &Item, uint8_t *Dest, int Width) {
  // Clearing the whole width first gives a value that takes no part, or is shorter than the field,
  // defined zero bytes.
  std::memset(Dest, 0, static_cast<size_t>(Width));
  if (!Item.TakesPart || !Item.Data)
    return;
  std::memcpy(Dest, Item.Data, static_cast<size_t>(std::min(Width, Item.DataSize)));
  if (IsSizedTextType(D->FieldType)) {
    // With a width of 5, "abcde" is stored as "abcd" and a zero, and "ab", zero, "xy" becomes "ab"
    // and three zeros, so no stale bytes after the end of the text reach the file.
    Dest[Width - 1] = 0;
    const size_t Len = qstrnlen(reinterpret_cast<const char *>(Dest), static_cast<uint>(Width));
    std::memset(Dest + Len, 0, static_cast<size_t>(Width) - Len);
  }
}

} // namespace

void TMiniTableIO::CheckChangeable() const {
  CheckLoaded();
  if (!FFileIO->Writable())
    DatabaseError(SReadOnlyDatabase);
}

// Subscripts list 0, so the check that the table is loaded has to come first.
void TMiniTableIO::CheckRecordPosition(int RecordPosition) const {
  if (RecordPosition < 0 || RecordPosition >= static_cast<int>(FLists[0].size()))
    DatabaseError(SRecordNotFound);
}

// Works in three stages: checks and preparation in memory, the file writes with an undo list, then
// the in-memory header, blocks and lists. An exception in the first two leaves the lists, the
// block tables and FHeader as they were once pending repairs were applied.
void TMiniTableIO::AppendRecord(TFieldBuffers &Buffers, bool FlushAfter, const TMiniListNotify &Notify) {
  CheckChangeable();
  TMiniDBLock L(FFileIO);
  ApplyRepairs();
  CheckUnique(Buffers, -1);

  // The new number is the slot count, which deleting does not lower, so numbers of deleted records
  // are not given out again until the table is emptied. It also makes the new entry the last of
  // list 0.
  const int32_t R = SlotCount();
  int32_t NewLast = LastAutoInc();
  if (FAutoIncField >= 0) {
    TFieldBufferItem *A = FAutoIncField < Buffers.Count() ? &Buffers.Items(FAutoIncField) : nullptr;
    int32_t V = 0;
    if (A && A->TakesPart && A->Data)
      std::memcpy(&V, A->Data, 4);
    // With a last value of 10, a 0 or missing value becomes 11, 25 is kept and raises the last
    // value to 25, and 4 is kept while the last value stays 10.
    if (V == 0)
      V = ++NewLast;
    else if (V > NewLast)
      NewLast = V;
    if (A && A->TakesPart && A->Data)
      std::memcpy(A->Data, &V, 4);
  }
  // The positions are searched after the auto-increment value went into Buffers, as that field may
  // be part of a key. They stay valid to the end because the lists do not change before the file
  // is written.
  const int IndexCount = FIndexDefs.Count();
  std::vector<int> Pos(static_cast<size_t>(IndexCount));
  for (int I = 0; I < IndexCount; ++I)
    Pos[static_cast<size_t>(I)] = InsertPosition(Buffers, I);

  // The record area: the fixed part, then each blob's stored data with its padding.
  const int64_t Length = FFileIO->FileLength();
  // When R starts a new block, the record block goes to the end of the file and the record area
  // directly behind it; otherwise the area itself starts at the end.
  const bool NewBlock = R % ItemsPerBlock == 0;
  const int64_t BlockOff = Length;
  const int64_t Area = NewBlock ? Length + RecordBlockSize : Length;
  std::vector<uint8_t> Image(static_cast<size_t>(FRecordSize), 0);
  std::vector<std::pair<int, std::unique_ptr<TMemoryStream>>> Blobs;
  for (int F = 0; F < FieldCount(); ++F) {
    const TMiniFieldDef *D = FFieldDefs.Items(F);
    uint8_t *Dest = Image.data() + FieldOffset(F);
    if (IsBlobType(D->FieldType)) {
      auto Stored = std::make_unique<TMemoryStream>();
      EncodeBlob(Buffers, F, *Stored);
      // Blobs are laid out behind the fixed part in field order. With Area 5000 and a fixed part
      // of 100 bytes the first blob lands at 5100, and if its reserve is 64 the next one at 5164.
      const int64_t Off = Area + static_cast<int64_t>(Image.size());
      const int64_t Reserve = BlobReserve(Stored->Size());
      if (Off + Reserve > MaxFileLength)
        DatabaseErrorFmt(SDatabaseTooLarge, {FFileIO->FileName()});
      // The reference, made of offset, stored size and reserve, must be written before Image grows
      // below, since the resize may move the buffer and leave Dest dangling.
      PutI32(Dest, static_cast<int32_t>(Off));
      PutI32(Dest + 4, static_cast<int32_t>(Stored->Size()));
      PutI32(Dest + 8, static_cast<int32_t>(Reserve));
      Image.resize(Image.size() + static_cast<size_t>(Reserve), 0);
      if (Stored->Size() > 0)
        std::memcpy(Image.data() + (Off - Area), Stored->Memory(), static_cast<size_t>(Stored->Size()));
      Blobs.emplace_back(F, std::move(Stored));
      continue;
    }
    const int Width = FieldTypeWidth(D->FieldType, D->DataSize);
    TFieldBufferItem Skipped;
    Skipped.TakesPart = false;
    TFieldBufferItem &Item = F < Buffers.Count() ? Buffers.Items(F) : Skipped;
    // An auto-increment field without a usable item was counted as 0 above, so NewLast is the
    // number this record was given.
    if (F == FAutoIncField && (!Item.TakesPart || !Item.Data))
      PutI32(Dest, NewLast);
    else
      PutValue(D, Item, Dest, Width);
    // Encoded in place, after the plain value is complete. Blob references skip this step and stay
    // readable in Image.
    FFileIO->EncodeBuffer(Dest, Dest, FieldEncrypted(F), Width);
  }
  // Asks for the full growth before the first write: the image and, for a new block, one record
  // block plus one index block per index.
  FFileIO->CheckGrowth((NewBlock ? RecordBlockSize + int64_t(IndexBlockSize) * IndexCount : 0) +
                       static_cast<int64_t>(Image.size()));

  // The header is changed in a copy, so FHeader still describes the old state if a write throws.
  uint8_t H[TableHeaderSize];
  std::memcpy(H, FHeader, TableHeaderSize);
  std::vector<int32_t> NewIndexBlocks(static_cast<size_t>(IndexCount), 0);
  std::vector<TRepair> Undo; // predecessor links already pointed at R
  try {
    if (NewBlock) {
      std::vector<uint8_t> Block(RecordBlockSize, 0);
      // The first item is filled in directly behind the link, because FRecordBlocks does not know
      // this block yet and RecordItemPos could not find it. The zero after the offset marks the
      // record as live.
      PutI32(Block.data() + 4, static_cast<int32_t>(Area));
      FFileIO->WriteAt(BlockOff, Block.data(), RecordBlockSize);
    }
    FFileIO->WriteAt(Area, Image.data(), static_cast<int64_t>(Image.size()));
    // The blobs are already in the image just written; here each is written again at its own place
    // and compared with its plain data.
    if (FFileIO->CRC32Check())
      for (auto &B : Blobs) {
        uint8_t *Ref = Image.data() + FieldOffset(B.first);
        TFieldBufferItem &Item = Buffers.Items(B.first);
        WriteBlobVerified(GetI32(Ref), *B.second, GetI32(Ref + 8), Item.TakesPart ? Item.Stream() : nullptr,
                          B.first);
      }
    if (!NewBlock) {
      uint8_t Item[RecordItemSize];
      PutI32(Item, static_cast<int32_t>(Area));
      Item[4] = 0;
      FFileIO->WriteAt(RecordItemPos(R), Item, RecordItemSize);
    } else if (R > 0) {
      uint8_t Link[4];
      PutI32(Link, static_cast<int32_t>(BlockOff));
      FFileIO->WriteAt(FRecordBlocks.back(), Link, 4);
    }
    for (int I = 0; I < IndexCount; ++I) {
      const TMiniRecordList &List = FLists[static_cast<size_t>(I + 1)];
      const int P = Pos[static_cast<size_t>(I)];
      uint8_t *Slot = H + ThIndexSlots + I * IndexSlotSize;
      // The first record must not look at the stored head: emptying sets that to 0, which would
      // make record 0 its own successor. Otherwise R takes over the next of its predecessor, or
      // the old head when it sorts first. That next may be a deleted record, since those stay in
      // the chain.
      int32_t Next = -1;
      if (R > 0)
        Next = P > 0 ? ChainNext(I, List[static_cast<size_t>(P - 1)].RecNo) : GetI32(Slot + IsHead);
      if (NewBlock) {
        // Each index block goes to the current end of the file, so the offset is asked for anew
        // per index. Its first item is R with its next, placed before anything links to the block.
        const int64_t Off = FFileIO->FileLength();
        std::vector<uint8_t> Block(IndexBlockSize, 0);
        PutI32(Block.data() + 4, R);
        PutI32(Block.data() + 8, Next);
        FFileIO->WriteAt(Off, Block.data(), IndexBlockSize);
        NewIndexBlocks[static_cast<size_t>(I)] = static_cast<int32_t>(Off);
        if (R == 0) {
          PutI32(Slot + IsFirstBlock, static_cast<int32_t>(Off));
        } else {
          uint8_t Link[4];
          PutI32(Link, static_cast<int32_t>(Off));
          FFileIO->WriteAt(FIndexBlocks[static_cast<size_t>(I)].back(), Link, 4);
        }
      } else {
        WriteIndexItem(I, R, Next);
      }
      // The predecessor is redirected only after R's own item holds its next, so the chain leads
      // on past R at every moment. The old link is saved as it stands on disk before it is
      // overwritten.
      if (R > 0 && P > 0) {
        const int32_t Pred = List[static_cast<size_t>(P - 1)].RecNo;
        uint8_t Old[IndexItemSize];
        FFileIO->ReadAt(IndexItemPos(I, Pred), Old, IndexItemSize);
        Undo.push_back(TRepair{I, Pred, GetI32(Old + 4)});
        WriteIndexItem(I, Pred, R);
      } else {
        PutI32(Slot + IsHead, R);
      }
    }
    if (R == 0)
      PutI32(H + ThFirstBlock, static_cast<int32_t>(BlockOff));
    PutI32(H + ThLastAutoInc, NewLast);
    // The header with the old count first, then the count alone: a header write cut short
    // (a crash, a failing device) must not count the record beside half-written index slots.
    FFileIO->WriteTableHeader(FTableNumber, H);
    PutI32(H + ThSlotCount, R + 1);
    FFileIO->WriteAt(FFileIO->TableOffset(FTableNumber) + ThSlotCount, H + ThSlotCount, 4);
  } catch (...) {
    // Unhook R from the chains again; what cannot be written now is repaired by the next change.
    for (auto It = Undo.rbegin(); It != Undo.rend(); ++It) {
      // Each link has its own try, so one failed write does not keep the others from being
      // restored.
      try {
        WriteIndexItem(It->IndexNo, It->RecNo, It->Next);
      } catch (...) {
        FRepairs.push_back(*It);
      }
    }
    throw;
  }

  std::memcpy(FHeader, H, TableHeaderSize);
  if (NewBlock) {
    FRecordBlocks.push_back(static_cast<int32_t>(BlockOff));
    for (int I = 0; I < IndexCount; ++I)
      FIndexBlocks[static_cast<size_t>(I)].push_back(NewIndexBlocks[static_cast<size_t>(I)]);
  }
  const TMiniRecordEntry Entry{static_cast<int32_t>(Area), R};
  FLists[0].push_back(Entry);
  for (int I = 0; I < IndexCount; ++I) {
    TMiniRecordList &List = FLists[static_cast<size_t>(I + 1)];
    List.insert(List.begin() + Pos[static_cast<size_t>(I)], Entry);
  }
  // The callbacks run when all lists already hold the entry, and still under the writer lock.
  if (Notify) {
    Notify(0, -1, static_cast<int>(FLists[0].size()) - 1, Entry);
    for (int I = 0; I < IndexCount; ++I)
      Notify(I + 1, -1, Pos[static_cast<size_t>(I)], Entry);
  }
  if (FlushAfter)
    FFileIO->Flush();
}

// The record keeps its number and its area; a blob may move, and its place in an index may change.
// The fixed part is prepared in memory and overwrites the old one at the very end.
void TMiniTableIO::UpdateRecord(TFieldBuffers &Buffers, int RecordPosition, const TMiniListNotify &Notify,
                                bool FlushAfter) {
  CheckChangeable();
  CheckRecordPosition(RecordPosition);
  TMiniDBLock L(FFileIO);
  ApplyRepairs();
  const TMiniRecordEntry Entry = FLists[0][static_cast<size_t>(RecordPosition)];
  CheckUnique(Buffers, Entry.RecNo);

  std::vector<uint8_t> Fixed;
  // Starts from the stored bytes, so fields that take no part are written back unchanged.
  ReadFixedPart(Entry, Fixed);
  int32_t NewLast = LastAutoInc();
  for (int F = 0; F < FieldCount() && F < Buffers.Count(); ++F) {
    TFieldBufferItem &Item = Buffers.Items(F);
    if (!Item.TakesPart || !Item.Data)
      continue;
    const TMiniFieldDef *D = FFieldDefs.Items(F);
    uint8_t *Dest = Fixed.data() + FieldOffset(F);
    if (IsBlobType(D->FieldType)) {
      const auto *O = dynamic_cast<TOptimBlobStream *>(Item.Stream());
      // The reference position must be this field of this record. An unloaded stream that belongs
      // to another record still has to be read and copied.
      if (O && !O->Loaded() && O->ReferencePosition() == Entry.Offset + FieldOffset(F))
        continue; // never read nor written: the stored blob stands
      TMemoryStream Stored;
      EncodeBlob(Buffers, F, Stored);
      const int64_t Size = Stored.Size();
      int64_t Off = GetI32(Dest);
      int64_t Reserved = GetI32(Dest + 8);
      const int64_t Length = FFileIO->FileLength();
      if (Off < 0 || Reserved < 0 || Off + Reserved > Length)
        FFileIO->InvalidFile();
      if (Reserved < Size) {
        // A blob that outgrew its reserve grows in place if the reserve ends the file, and
        // otherwise moves to the end. In a file of 9000 bytes, one at 8900 with reserve 100 stays
        // at 8900, while one at 5000 moves to 9000. A blob that fits keeps its place and reserve.
        if (Off + Reserved != Length || Off < DataStart)
          Off = Length;
        Reserved = BlobReserve(Size);
        if (Off + Reserved > MaxFileLength)
          DatabaseErrorFmt(SDatabaseTooLarge, {FFileIO->FileName()});
      }
      WriteBlobVerified(Off, Stored, Reserved, Item.Stream(), F);
      PutI32(Dest, static_cast<int32_t>(Off));
      PutI32(Dest + 4, static_cast<int32_t>(Size));
      PutI32(Dest + 8, static_cast<int32_t>(Reserved));
      std::memset(Dest + 12, 0, 8);
      continue;
    }
    const int Width = FieldTypeWidth(D->FieldType, D->DataSize);
    if (F == FAutoIncField) {
      int32_t V = 0;
      std::memcpy(&V, Item.Data, 4);
      // Zero means no number was given, so the stored one stays. A larger value than the last one
      // raises it; a smaller one does not lower it.
      if (V == 0)
        continue;
      NewLast = std::max(NewLast, V);
    }
    PutValue(D, Item, Dest, Width);
    FFileIO->EncodeBuffer(Dest, Dest, FieldEncrypted(F), Width);
  }
  // The chains and the header first, the record's values last: a failure undoes what was
  // written, so the record keeps its old value and place.
  uint8_t H[TableHeaderSize];
  std::memcpy(H, FHeader, TableHeaderSize);
  bool HeaderChanged = NewLast != LastAutoInc();
  PutI32(H + ThLastAutoInc, NewLast);
  struct TMove {
    int ListNo, Old, New;
  };
  std::vector<TMove> Moves;
  std::vector<TRepair> Undo; // item links as they were before this update
  bool HeaderWritten = false;
  // Sets the next of RecNo in the chain of IndexNo, remembering the old one.
  auto Link = [&](int IndexNo, int32_t RecNo, int32_t Next) {
    uint8_t Old[IndexItemSize];
    FFileIO->ReadAt(IndexItemPos(IndexNo, RecNo), Old, IndexItemSize);
    Undo.push_back(TRepair{IndexNo, RecNo, GetI32(Old + 4)});
    WriteIndexItem(IndexNo, RecNo, Next);
  };
  try {
    for (int I = 0; I < FIndexDefs.Count(); ++I) {
      TMiniRecordList &List = FLists[static_cast<size_t>(I + 1)];
      const int Old = PositionInList(I + 1, Entry.RecNo);
      if (Old < 0)
        FFileIO->InvalidFile();
      const int32_t OldPred = Old > 0 ? List[static_cast<size_t>(Old - 1)].RecNo : -1;
      // The record leaves the list before the search, so its old key is not compared. In the list
      // 4, 7, 2, taking out 7 leaves 4, 2; position 1 then means no move and position 2 means the
      // end.
      List.erase(List.begin() + Old);
      // Recorded with -1 right after the erase: if the search throws, the undo knows that the
      // entry is out of the list and not yet in again.
      Moves.push_back(TMove{I + 1, Old, -1});
      const int P = InsertPosition(Buffers, I);
      List.insert(List.begin() + P, Entry);
      Moves.back().New = P;
      if (P == Old)
        continue;
      uint8_t *Slot = H + ThIndexSlots + I * IndexSlotSize;
      // Out of the chain at the old place: the old predecessor (or the head) takes its next.
      const int32_t Next = ChainNext(I, Entry.RecNo);
      if (Old > 0) {
        // Deleted records between the two drop out of the chain here. With 3 -> 8 -> 5 -> 9 and 8
        // deleted, moving 5 makes 9 the next of 3.
        Link(I, OldPred, Next);
      } else {
        PutI32(Slot + IsHead, Next);
        HeaderChanged = true;
      }
      // Into the chain at the new place.
      if (P > 0) {
        // The record gets its next before the predecessor points to it. Moving 7 to the end of 4
        // -> 7 -> 2 has by now made 2 the next of 4; then 7 takes -1 from 2, and 2 gets 7.
        const int32_t Pred = List[static_cast<size_t>(P - 1)].RecNo;
        Link(I, Entry.RecNo, ChainNext(I, Pred));
        Link(I, Pred, Entry.RecNo);
      } else {
        Link(I, Entry.RecNo, GetI32(Slot + IsHead));
        PutI32(Slot + IsHead, Entry.RecNo);
        HeaderChanged = true;
      }
    }
    if (HeaderChanged) {
      // Set before the write, so that a header write that fails halfway is restored too.
      HeaderWritten = true;
      FFileIO->WriteTableHeader(FTableNumber, H);
    }
    FFileIO->WriteAt(Entry.Offset, Fixed.data(), FRecordSize);
  } catch (...) {
    // What cannot be written back now is repaired by the next change.
    for (auto It = Undo.rbegin(); It != Undo.rend(); ++It) {
      try {
        WriteIndexItem(It->IndexNo, It->RecNo, It->Next);
      } catch (...) {
        FRepairs.push_back(*It);
      }
    }
    if (HeaderWritten) {
      try {
        FFileIO->WriteTableHeader(FTableNumber, FHeader);
      } catch (...) {
        // If the old header cannot be written back, every index head is queued. Applying these
        // writes the whole of FHeader, which brings back the old auto-increment value as well.
        for (int I = 0; I < FIndexDefs.Count(); ++I)
          FRepairs.push_back(TRepair{I, -1, GetI32(FHeader + ThIndexSlots + I * IndexSlotSize + IsHead)});
      }
    }
    // Takes the entry out of its new place, if it got one, and returns it to the old: 4, 2, 7 with
    // Old 1 and New 2 becomes 4, 2 and then 4, 7, 2.
    for (auto It = Moves.rbegin(); It != Moves.rend(); ++It) {
      TMiniRecordList &List = FLists[static_cast<size_t>(It->ListNo)];
      if (It->New >= 0)
        List.erase(List.begin() + It->New);
      List.insert(List.begin() + It->Old, Entry);
    }
    throw;
  }
  std::memcpy(FHeader, H, TableHeaderSize);
  if (Notify)
    for (const TMove &M : Moves)
      if (M.New != M.Old)
        Notify(M.ListNo, M.Old, M.New, Entry);
  if (FlushAfter)
    FFileIO->Flush();
}

// Only the mark in the record item changes on disk. Count, chains, record area and blobs stay, so
// a single one-byte write decides whether the record is deleted.
void TMiniTableIO::DeleteRecord(int RecordPosition, bool FlushAfter) {
  CheckChangeable();
  CheckRecordPosition(RecordPosition);
  TMiniDBLock L(FFileIO);
  ApplyRepairs();
  const int32_t RecNo = FLists[0][static_cast<size_t>(RecordPosition)].RecNo;
  const uint8_t Deleted = 1;
  FFileIO->WriteAt(RecordItemPos(RecNo) + 4, &Deleted, 1);
  for (size_t I = 1; I < FLists.size(); ++I) {
    const int P = PositionInList(static_cast<int>(I), RecNo);
    if (P >= 0)
      FLists[I].erase(FLists[I].begin() + P);
  }
  FLists[0].erase(FLists[0].begin() + RecordPosition);
  if (FlushAfter)
    FFileIO->Flush();
}

// Resets the table header and nothing else: the definitions stay, the file keeps its length, and
// the old blocks are no longer referred to. The header goes to the file before memory changes, so
// a failed write leaves the loaded table as it was.
void TMiniTableIO::EmptyTable() {
  CheckChangeable();
  TMiniDBLock L(FFileIO);
  uint8_t H[TableHeaderSize];
  std::memcpy(H, FHeader, TableHeaderSize);
  PutI32(H + ThFirstBlock, 0);
  PutI32(H + ThSlotCount, 0);
  PutI32(H + ThLastAutoInc, 0);
  for (int I = 0; I < FIndexDefs.Count(); ++I) {
    PutI32(H + ThIndexSlots + I * IndexSlotSize + IsFirstBlock, 0);
    PutI32(H + ThIndexSlots + I * IndexSlotSize + IsHead, 0);
  }
  FFileIO->WriteTableHeader(FTableNumber, H);
  std::memcpy(FHeader, H, TableHeaderSize);
  FFileIO->Flush();
  // The lists are emptied but not removed, because appends address them by index number.
  for (auto &List : FLists)
    List.clear();
  FRecordBlocks.clear();
  for (auto &B : FIndexBlocks)
    B.clear();
  FRepairs.clear();
}

void TMiniTableIO::EmptyUnloadedTable() {
  if (FLoaded)
    DatabaseErrorFmt(STableNotFound, {FTableName});
  FFileIO = FOwner ? FOwner->FileIO() : nullptr;
  if (!FFileIO || !FFileIO->IsOpen())
    DatabaseError(SDatabaseClosed);
  if (!FFileIO->Writable())
    DatabaseError(SReadOnlyDatabase);
  TMiniDBLock L(FFileIO);
  FTableNumber = FFileIO->TableIndexOf(FTableName);
  if (FTableNumber < 0)
    DatabaseErrorFmt(STableNotFound, {FTableName});
  try {
    FFileIO->ReadTableHeader(FTableNumber, FHeader);
    LoadDefinitions();
    // One list per index plus the physical one, all empty, and the matching block tables: the
    // shape a loaded table has, without reading a record or index block.
    FLists.assign(static_cast<size_t>(FIndexDefs.Count() + 1), {});
    FIndexBlocks.assign(static_cast<size_t>(FIndexDefs.Count()), {});
    // Lets EmptyTable pass its loaded check. Both ways out of this function call Unload, so the
    // half-built state does not stay behind.
    FLoaded = true;
    EmptyTable();
  } catch (...) {
    Unload();
    throw;
  }
  Unload();
}

// Value is stored as given, without comparing it with the current one. After 40, the next append
// that brings no number gets 41.
void TMiniTableIO::SetLastAutoInc(int32_t Value) {
  CheckLoaded();
  TMiniDBLock L(FFileIO);
  PutI32(FHeader + ThLastAutoInc, Value);
  FFileIO->WriteTableHeader(FTableNumber, FHeader);
}
