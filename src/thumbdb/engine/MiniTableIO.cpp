/*
 * Holds the catalog of one stored table: its header, field and index definitions, and the place of
 * each live row, while the row contents stay in the file and are read on demand. Load fills all of
 * this under the file lock and checks it against the file length; opens are counted, and the last
 * close drops it. FLists[0] has the rows in slot order and FLists[I + 1] those of index I, which
 * is why index numbers are shifted by one throughout. The searches are binary searches over these
 * lists that decode stored key fields for each comparison.
 */
#include "MiniTableIO.h"

#include <algorithm>
#include <cstring>

#include "BlobStreams.h"
#include "FieldBuffers.h"
#include "MiniDBConsts_p.h"
#include "MiniDBFileIO.h"
#include "MiniDatabase.h"
#include "ValueCompare.h"
#include "platform/base/data/DBError.h"

using namespace minidb;

TMiniTableIO::TMiniTableIO(TMiniDatabase *Owner, const QString &TableName)
    : FOwner(Owner), FTableName(TableName) {}

TMiniTableIO::~TMiniTableIO() = default;

// Comes from the header copy in memory and includes slots whose rows are not live, so it can
// exceed the number of rows.
int32_t TMiniTableIO::SlotCount() const {
  return GetI32(FHeader + ThSlotCount);
}

int32_t TMiniTableIO::LastAutoInc() const {
  return GetI32(FHeader + ThLastAutoInc);
}

// The count rises after a successful load, so a failed open needs no matching CloseTable.
void TMiniTableIO::OpenTable() {
  if (!FLoaded)
    Load();
  ++FOpenCount;
}

// Surplus calls are ignored; the count does not go below zero.
void TMiniTableIO::CloseTable() {
  if (FOpenCount > 0 && --FOpenCount == 0)
    Unload();
}

// Reads the table again for those who have it open and leaves the open count as it is. Entries and
// positions taken from the lists before this call are out of date afterwards.
void TMiniTableIO::ReloadTable() {
  if (FOpenCount <= 0)
    return;
  Unload();
  Load();
}

// Takes the writer lock and returns true when the table had to be read again. The lock stays held
// after both results and is released here on an exception alone, so each normal return needs one
// EndTransaction. Load locks the file a second time inside this lock, which relies on the lock
// being able to nest.
bool TMiniTableIO::BeginTransaction() {
  CheckLoaded();
  FFileIO->Lock();
  try {
    // Every change of another process that moves the table's rows or heads rewrites its header
    // (the record count of an append, the offsets of an emptying); the file's length is read
    // afresh under the lock as well.
    uint8_t Stored[TableHeaderSize];
    FFileIO->ReadTableHeader(FTableNumber, Stored);
    if (std::memcmp(Stored, FHeader, TableHeaderSize) == 0)
      return false;
    ReloadTable();
    return true;
  } catch (...) {
    FFileIO->Unlock();
    throw;
  }
}

void TMiniTableIO::EndTransaction() {
  // FFileIO is null when the table has never been loaded.
  if (FFileIO)
    FFileIO->Unlock();
}

void TMiniTableIO::CheckLoaded() const {
  if (!FLoaded)
    DatabaseErrorFmt(STableNotFound, {FTableName});
}

// Also cleans up after a load that stopped halfway. FOpenCount is left for ReloadTable, and
// FFileIO so that EndTransaction can still release a lock.
void TMiniTableIO::Unload() {
  FLoaded = false;
  FTableNumber = -1;
  FFieldDefs.Clear();
  FIndexDefs.Clear();
  FFieldOffsets.clear();
  FRecordBlocks.clear();
  FIndexBlocks.clear();
  FLists.clear();
  FRepairs.clear();
  FRecordSize = 0;
  FAutoIncField = -1;
  FLoadLive = {};
  FLoadAreas = {};
}

int TMiniTableIO::PrimaryIndexNumber() const {
  // The first index flagged primary wins; -1 stands for none and, plus one, selects the physical
  // list.
  for (int I = 0; I < FIndexDefs.Count(); ++I)
    if (FIndexDefs.Items(I)->Options.testFlag(tiPrimary))
      return I;
  return -1;
}

// --- loading

void TMiniTableIO::Load() {
  FFileIO = FOwner ? FOwner->FileIO() : nullptr;
  if (!FFileIO || !FFileIO->IsOpen())
    DatabaseError(SDatabaseClosed);
  // Held for the whole load, so that the header, the record blocks and the index chains belong to
  // the same state of the file.
  TMiniDBLock L(FFileIO);
  int No = -1;
  const QStringList Names = FFileIO->GetTableNames();
  for (int I = 0; I < Names.size() && No < 0; ++I)
    if (Names[I].compare(FTableName, Qt::CaseInsensitive) == 0)
      No = I;
  if (No < 0)
    DatabaseErrorFmt(STableNotFound, {FTableName});
  try {
    FTableNumber = No;
    // The steps build on each other: definitions come from the header, the layout from the field
    // definitions, the record table needs the record size for its checks, and the indexes need the
    // live flags and areas the record table collects.
    FFileIO->ReadTableHeader(No, FHeader);
    LoadDefinitions();
    ComputeLayout();
    LoadRecordTable();
    FIndexBlocks.assign(static_cast<size_t>(FIndexDefs.Count()), {});
    for (int I = 0; I < FIndexDefs.Count(); ++I)
      LoadIndex(I);
    FLoaded = true;
  } catch (...) {
    Unload();
    throw;
  }
  // These two arrays serve LoadIndex alone and have one element per slot, so they are let go once
  // the indexes are read.
  FLoadLive = {};
  FLoadAreas = {};
}

void TMiniTableIO::LoadDefinitions() {
  const int FieldCount = GetI32(FHeader + ThFieldCount);
  // Counts from the file are checked before they steer a loop over the header slots. The code
  // after each check counts on InvalidFile not returning.
  if (FieldCount < 1 || FieldCount > MaxFields)
    FFileIO->InvalidFile();
  for (int I = 0; I < FieldCount; ++I) {
    const uint8_t *S = FHeader + ThFieldSlots + I * FieldSlotSize;
    auto D = std::make_unique<TMiniFieldDef>();
    D->Name = GetNameField(S + FsName, NameFieldSize);
    D->FieldType = static_cast<TFieldType>(S[FsType]);
    D->DataSize = IsSizedTextType(D->FieldType) ? GetI32(S + FsSize) : 0;
    D->DataProcessMode = S[FsMode];
    if (!IsCreatableType(D->FieldType) || D->Name.isEmpty())
      FFileIO->InvalidFile();
    if (IsSizedTextType(D->FieldType) && (D->DataSize < 1 || D->DataSize > MaxTextSize))
      FFileIO->InvalidFile();
    FFieldDefs.Add(std::move(D));
  }
  const int IndexCount = GetI32(FHeader + ThIndexCount);
  if (IndexCount < 0 || IndexCount > MaxIndexes)
    FFileIO->InvalidFile();
  for (int I = 0; I < IndexCount; ++I) {
    const uint8_t *S = FHeader + ThIndexSlots + I * IndexSlotSize;
    auto D = std::make_unique<TMiniIndexDef>();
    D->Name = GetNameField(S + IsName, NameFieldSize);
    D->Options = TTDIndexOptions::fromInt(S[IsOptions] & 0x0F);
    for (int K = 0; K < MaxKeyFields; ++K) {
      const int32_t F = GetI32(S + IsKeyFields + 4 * K);
      // A key has up to MaxKeyFields field numbers; -1 ends a shorter one. Numbers 3, 1, -1 make a
      // key of two fields, with 3 the leading one.
      if (F == -1)
        break;
      if (F < 0 || F >= FieldCount)
        FFileIO->InvalidFile();
      D->FieldNumbers.push_back(F);
    }
    if (D->FieldNumbers.empty() || D->Name.isEmpty())
      FFileIO->InvalidFile();
    FIndexDefs.Add(std::move(D));
  }
}

// Places the fields one after another without padding: widths of 4, 11 and 8 give offsets 0, 4 and
// 15 and a record size of 23. A blob takes up just its reference here. The first auto-increment
// field is the one remembered.
void TMiniTableIO::ComputeLayout() {
  FFieldOffsets.clear();
  FRecordSize = 0;
  FAutoIncField = -1;
  for (int I = 0; I < FFieldDefs.Count(); ++I) {
    const TMiniFieldDef *D = FFieldDefs.Items(I);
    FFieldOffsets.push_back(FRecordSize);
    FRecordSize += IsBlobType(D->FieldType) ? BlobRefSize : FieldTypeWidth(D->FieldType, D->DataSize);
    if (D->FieldType == ftAutoInc && FAutoIncField < 0)
      FAutoIncField = I;
  }
}

void TMiniTableIO::LoadRecordTable() {
  const int64_t Slots = SlotCount();
  const int64_t Length = FFileIO->FileLength();
  if (Slots < 0)
    FFileIO->InvalidFile();
  // Rounds up, so one slot more than a full block needs a second block. The comparison with the
  // file length comes before the arrays are sized, so a damaged slot count cannot ask for memory
  // the file could not account for.
  const int64_t Needed = (Slots + ItemsPerBlock - 1) / ItemsPerBlock;
  if (Needed * RecordBlockSize > Length)
    FFileIO->InvalidFile();
  FLists.assign(static_cast<size_t>(FIndexDefs.Count() + 1), {});
  FLoadLive.assign(static_cast<size_t>(Slots), 0);
  FLoadAreas.assign(static_cast<size_t>(Slots), 0);
  TMiniRecordList &Physical = FLists[0];
  std::vector<uint8_t> Block(RecordBlockSize);
  int64_t Offset = GetI32(FHeader + ThFirstBlock);
  // Follows the chain for exactly the number of blocks the slot count needs, so a chain that loops
  // back cannot run on forever. Offsets are kept in 64 bits so that adding a block size does not
  // overflow.
  for (int64_t B = 0; B < Needed; ++B) {
    if (Offset < DataStart || Offset + RecordBlockSize > Length)
      FFileIO->InvalidFile();
    FFileIO->ReadAt(Offset, Block.data(), RecordBlockSize);
    FRecordBlocks.push_back(static_cast<int32_t>(Offset));
    const int64_t First = B * ItemsPerBlock;
    // The last block may be partly used; items beyond the slot count are not looked at.
    const int64_t Last = std::min<int64_t>(Slots, First + ItemsPerBlock);
    for (int64_t R = First; R < Last; ++R) {
      // The first four bytes of a block hold the offset of the next one, and the items follow. An
      // item is the offset of the row's data and a flag byte, where nonzero means there is no live
      // row.
      const uint8_t *Item = Block.data() + 4 + (R - First) * RecordItemSize;
      if (Item[4] != 0)
        continue;
      const int64_t Area = GetI32(Item);
      if (Area < DataStart || Area + FRecordSize > Length)
        FFileIO->InvalidFile();
      FLoadLive[static_cast<size_t>(R)] = 1;
      FLoadAreas[static_cast<size_t>(R)] = static_cast<int32_t>(Area);
      // Slots are visited in rising order, so this list is sorted by record number, which the
      // binary search in PhysicalPosition depends on.
      Physical.push_back(TMiniRecordEntry{static_cast<int32_t>(Area), static_cast<int32_t>(R)});
    }
    Offset = GetI32(Block.data());
  }
}

void TMiniTableIO::LoadIndex(int IndexNo) {
  const int64_t Slots = SlotCount();
  if (Slots == 0)
    return;
  const int64_t Length = FFileIO->FileLength();
  const uint8_t *S = FHeader + ThIndexSlots + IndexNo * IndexSlotSize;
  const int64_t Needed = (Slots + ItemsPerBlock - 1) / ItemsPerBlock;
  if (Needed * IndexBlockSize > Length)
    FFileIO->InvalidFile();
  // The counted blocks, and one more when an append that was cut short linked it.
  std::vector<uint8_t> Items;
  int64_t Offset = GetI32(S + IsFirstBlock);
  std::vector<uint8_t> Block(IndexBlockSize);
  // Runs one block past the counted ones. Up to Needed each block must be valid; the extra one is
  // optional and ends the loop quietly when its offset does not fit. Its items are needed to
  // follow the chain through them, but it is not recorded among the index's blocks.
  for (int64_t B = 0; B <= Needed; ++B) {
    const bool Valid = Offset >= DataStart && Offset + IndexBlockSize <= Length;
    if (B == Needed && (!Valid || Offset == 0))
      break;
    if (!Valid)
      FFileIO->InvalidFile();
    FFileIO->ReadAt(Offset, Block.data(), IndexBlockSize);
    if (B < Needed)
      FIndexBlocks[static_cast<size_t>(IndexNo)].push_back(static_cast<int32_t>(Offset));
    Items.insert(Items.end(), Block.begin() + 4, Block.end());
    Offset = GetI32(Block.data());
  }
  const int64_t Available = static_cast<int64_t>(Items.size()) / IndexItemSize;
  TMiniRecordList &List = FLists[static_cast<size_t>(IndexNo + 1)];
  // Each item may be met once. A second visit means the chain loops, which would otherwise never
  // end.
  std::vector<uint8_t> Visited(static_cast<size_t>(Available), 0);
  int32_t Cur = GetI32(S + IsHead);
  int32_t LastCounted = -1; // -1: the head
  bool Skipped = false;
  while (Cur != -1) {
    if (Cur < 0 || Cur >= Available || Visited[static_cast<size_t>(Cur)])
      FFileIO->InvalidFile();
    Visited[static_cast<size_t>(Cur)] = 1;
    const uint8_t *Item = Items.data() + static_cast<size_t>(Cur) * IndexItemSize;
    // An item begins with its own number, followed by the number of the next item in key order; a
    // mismatch means the block is not what the chain claims.
    if (GetI32(Item) != Cur)
      FFileIO->InvalidFile();
    if (Cur < Slots) {
      // Items numbered at or above the slot count are passed over, and the link that should bridge
      // them is noted. With 3 slots and the chain 0, 3, 2, 1, item 3 is skipped and the repair
      // says that 0 is to be followed by 2. A predecessor of -1 means the head itself.
      if (Skipped)
        FRepairs.push_back(TRepair{IndexNo, LastCounted, Cur});
      Skipped = false;
      LastCounted = Cur;
      // Slots without a live row remain in the chain but do not enter the list.
      if (FLoadLive[static_cast<size_t>(Cur)])
        List.push_back(TMiniRecordEntry{FLoadAreas[static_cast<size_t>(Cur)], Cur});
    } else {
      Skipped = true;
    }
    Cur = GetI32(Item + 4);
  }
  // The chain ended on skipped items, so the last counted item becomes its end.
  if (Skipped)
    FRepairs.push_back(TRepair{IndexNo, LastCounted, -1});
  // No row can appear twice in the list, so equal sizes prove that the index covers all live rows.
  if (List.size() != FLists[0].size())
    FFileIO->InvalidFile();
}

// --- reading

bool TMiniTableIO::FieldEncrypted(int FieldNo) const {
  // Mode 0 lets a field follow the file's encryption setting; other modes exempt it. Compression
  // below works alike.
  return FFileIO->Encrypted() && FFieldDefs.Items(FieldNo)->DataProcessMode == 0;
}

bool TMiniTableIO::FieldCompressed(int FieldNo) const {
  return FFileIO->CompressBlobs() && FFieldDefs.Items(FieldNo)->DataProcessMode == 0;
}

// Gets the bytes as stored: fields still have to go through DecodeBuffer one by one, and blobs
// appear as references.
void TMiniTableIO::ReadFixedPart(const TMiniRecordEntry &Entry, std::vector<uint8_t> &Fixed) {
  Fixed.resize(static_cast<size_t>(FRecordSize));
  FFileIO->ReadAt(Entry.Offset, Fixed.data(), FRecordSize);
}

void TMiniTableIO::ReadRecord(TFieldBuffers &Buffers, const TMiniRecordEntry &Entry) {
  CheckLoaded();
  TMiniDBLock L(FFileIO);
  std::vector<uint8_t> Fixed;
  ReadFixedPart(Entry, Fixed);
  for (int F = 0; F < FieldCount() && F < Buffers.Count(); ++F) {
    TFieldBufferItem &Item = Buffers.Items(F);
    // Fields that take no part keep whatever their buffer held before.
    if (!Item.TakesPart || !Item.Data)
      continue;
    const TMiniFieldDef *D = FFieldDefs.Items(F);
    const int Off = FieldOffset(F);
    if (IsBlobType(D->FieldType)) {
      // A stream of this kind is told where its blob lies, and this method does not ask it to
      // load. Other streams get the content copied at once through a temporary loader.
      if (auto *O = dynamic_cast<TOptimBlobStream *>(Item.Stream())) {
        O->SetSource(FFileIO, Entry.Offset + Off, FieldEncrypted(F), FieldCompressed(F));
      } else {
        TOptimBlobStream Loader;
        Loader.SetSource(FFileIO, Entry.Offset + Off, FieldEncrypted(F), FieldCompressed(F));
        Loader.EnsureLoaded();
        auto *M = static_cast<TMemoryStream *>(Item.Stream());
        M->Clear();
        M->LoadFromStream(&Loader);
      }
    } else {
      const int Width = FieldTypeWidth(D->FieldType, D->DataSize);
      // The smaller of the two widths is used, so a buffer shorter than the stored field is not
      // overrun.
      FFileIO->DecodeBuffer(Fixed.data() + Off, Item.Data, FieldEncrypted(F), std::min(Width, Item.DataSize));
    }
  }
}

// Takes a record number, not a list position, and fetches one field without reading the rest of
// the row. What the stream held before is discarded.
void TMiniTableIO::ReadFieldValue(TMemoryStream &Stream, int RecNo, int FieldNo) {
  CheckLoaded();
  const int P = PhysicalPosition(RecNo);
  if (P < 0 || FieldNo < 0 || FieldNo >= FieldCount())
    DatabaseError(SRecordNotFound);
  const TMiniRecordEntry &E = FLists[0][static_cast<size_t>(P)];
  const TMiniFieldDef *D = FFieldDefs.Items(FieldNo);
  Stream.Clear();
  if (IsBlobType(D->FieldType)) {
    TOptimBlobStream Loader;
    Loader.SetSource(FFileIO, E.Offset + FieldOffset(FieldNo), FieldEncrypted(FieldNo),
                     FieldCompressed(FieldNo));
    Loader.EnsureLoaded();
    Stream.LoadFromStream(&Loader);
  } else {
    const int Width = FieldTypeWidth(D->FieldType, D->DataSize);
    std::vector<uint8_t> Raw(static_cast<size_t>(Width));
    FFileIO->ReadAt(E.Offset + FieldOffset(FieldNo), Raw.data(), Width);
    FFileIO->DecodeBuffer(Raw.data(), Raw.data(), FieldEncrypted(FieldNo), Width);
    Stream.WriteBuffer(Raw.data(), Width);
    // Writing left the stream at its end; callers get it at the start, ready to read.
    Stream.SetPosition(0);
  }
}

// --- comparing and searching

QString TMiniTableIO::StoredText(const TMiniRecordEntry &Entry, const std::vector<uint8_t> &Fixed,
                                 int FieldNo) {
  // Blob text is fetched from the file through its reference, other text is decoded from the fixed
  // part the caller has already read. Both are cut at the first zero byte and taken as UTF-8; the
  // length is bounded, so text without a terminator does not run past the buffer.
  const TMiniFieldDef *D = FFieldDefs.Items(FieldNo);
  if (IsBlobType(D->FieldType)) {
    TOptimBlobStream Loader;
    Loader.SetSource(FFileIO, Entry.Offset + FieldOffset(FieldNo), FieldEncrypted(FieldNo),
                     FieldCompressed(FieldNo));
    Loader.EnsureLoaded();
    const auto *P = static_cast<const char *>(Loader.Memory());
    const qsizetype N = static_cast<qsizetype>(Loader.Size());
    const qsizetype Nul = N > 0 ? static_cast<qsizetype>(qstrnlen(P, static_cast<uint>(N))) : 0;
    return QString::fromUtf8(P, Nul);
  }
  // The stored width is the declared size plus one byte: a size of 10 occupies 11.
  const int Width = D->DataSize + 1;
  std::vector<char> Raw(static_cast<size_t>(Width));
  FFileIO->DecodeBuffer(Fixed.data() + FieldOffset(FieldNo), Raw.data(), FieldEncrypted(FieldNo), Width);
  return QString::fromUtf8(Raw.data(),
                           static_cast<qsizetype>(qstrnlen(Raw.data(), static_cast<uint>(Width))));
}

// A key field that is absent or takes no part yields an empty string and is compared as such.
QString TMiniTableIO::KeyText(TFieldBuffers &Key, int FieldNo) {
  if (FieldNo >= Key.Count())
    return {};
  TFieldBufferItem &Item = Key.Items(FieldNo);
  if (!Item.TakesPart || !Item.Data)
    return {};
  return IsBlobType(Item.FieldType) ? Item.BlobText() : Item.CharText();
}

namespace {

int CompareOne(TFieldBuffers &Key, int F, const TMiniFieldDef *D, const uint8_t *Stored,
               const QString *KeyStr, const QString *StoredStr, bool Partial, bool CaseInsensitive) {
  // A non-text key field without a value is compared as zero bytes.
  uint8_t Zero[8] = {};
  TStoredValue L, R;
  L.Type = R.Type = D->FieldType;
  if (KeyStr) {
    L.Text = KeyStr;
    R.Text = StoredStr;
    // A partial match passes the key's length as the limit, 2 for the key "Sm", so that "Smith"
    // can count as equal; -1 sets no limit.
    return CompareStoredValues(L, R, CaseInsensitive, Partial ? static_cast<int>(KeyStr->size()) : -1);
  }
  const bool Has = F < Key.Count() && Key.Items(F).TakesPart && Key.Items(F).Data;
  L.Data = Has ? Key.Items(F).Data : Zero;
  R.Data = Stored;
  return CompareStoredValues(L, R, CaseInsensitive, -1);
}

} // namespace

int TMiniTableIO::CompareField(TFieldBuffers &Key, int FieldNo, const TMiniRecordEntry &Entry, bool Partial,
                               bool CaseInsensitive) {
  std::vector<uint8_t> Fixed;
  ReadFixedPart(Entry, Fixed);
  const TMiniFieldDef *D = FFieldDefs.Items(FieldNo);
  if (IsTextFieldType(D->FieldType)) {
    const QString K = KeyText(Key, FieldNo);
    const QString S = StoredText(Entry, Fixed, FieldNo);
    return CompareOne(Key, FieldNo, D, nullptr, &K, &S, Partial, CaseInsensitive);
  }
  // Holds the decoded value, so non-text fields compared here must be no wider than eight bytes.
  uint8_t Value[8] = {};
  FFileIO->DecodeBuffer(Fixed.data() + FieldOffset(FieldNo), Value, FieldEncrypted(FieldNo),
                        FieldTypeWidth(D->FieldType, D->DataSize));
  return CompareOne(Key, FieldNo, D, Value, nullptr, nullptr, Partial, CaseInsensitive);
}

// Compares field by field in index order, and the first difference decides. A KeyFieldCount of 2
// on an index of three fields compares the leading two; 0, or a count that is not smaller than
// three, compares them all. A case-insensitive index overrides a caller that asks for exact case.
int TMiniTableIO::CompareKey(TFieldBuffers &Key, int IndexNo, const TMiniRecordEntry &Entry, bool Partial,
                             int KeyFieldCount, bool CaseInsensitive) {
  const TMiniIndexDef *X = FIndexDefs.Items(IndexNo);
  const bool Ci = CaseInsensitive || X->Options.testFlag(tiCaseInsensitive);
  int N = static_cast<int>(X->FieldNumbers.size());
  if (KeyFieldCount > 0 && KeyFieldCount < N)
    N = KeyFieldCount;
  std::vector<uint8_t> Fixed;
  ReadFixedPart(Entry, Fixed);
  for (int K = 0; K < N; ++K) {
    const int F = X->FieldNumbers[static_cast<size_t>(K)];
    const TMiniFieldDef *D = FFieldDefs.Items(F);
    int C;
    if (IsTextFieldType(D->FieldType)) {
      const QString KS = KeyText(Key, F);
      const QString SS = StoredText(Entry, Fixed, F);
      C = CompareOne(Key, F, D, nullptr, &KS, &SS, Partial, Ci);
    } else {
      uint8_t Value[8] = {};
      FFileIO->DecodeBuffer(Fixed.data() + FieldOffset(F), Value, FieldEncrypted(F),
                            FieldTypeWidth(D->FieldType, D->DataSize));
      C = CompareOne(Key, F, D, Value, nullptr, nullptr, Partial, Ci);
    }
    // Turned round for a descending index, so that a negative result means "the key belongs before
    // this row" in either direction and the searches need no case of their own.
    if (C != 0)
      return X->Options.testFlag(tiDescending) ? -C : C;
  }
  return 0;
}

// Returns the last row probed, and Outcome tells how the key lies to it: -1 before, 0 equal, 1
// after, -2 for an empty list, where the result is -1. Among several equal rows it may stop at any
// one. With keys 10, 20, 30 and a search for 25 it probes 20, then 30, and returns 2 with -1.
int TMiniTableIO::SearchIndex(TFieldBuffers &Key, int IndexNo, bool Partial, int KeyFieldCount, int &Outcome,
                              bool CaseInsensitive) {
  CheckLoaded();
  const TMiniRecordList &List = FLists.at(static_cast<size_t>(IndexNo + 1));
  int Lo = 0, Hi = static_cast<int>(List.size()) - 1, Mid = -1;
  Outcome = -2;
  while (Lo <= Hi) {
    Mid = (Lo + Hi) / 2;
    const int C =
        CompareKey(Key, IndexNo, List[static_cast<size_t>(Mid)], Partial, KeyFieldCount, CaseInsensitive);
    if (C == 0) {
      Outcome = 0;
      break;
    }
    if (C < 0) {
      Outcome = -1;
      Hi = Mid - 1;
    } else {
      Outcome = 1;
      Lo = Mid + 1;
    }
  }
  return Mid;
}

// Finds the first or last of a run of equal rows by searching on after a hit. With keys 10, 20,
// 20, 20, 30 and First set, 20 is hit at position 2, the search goes on to the left, passes 0 and
// ends with 1. The list must be in the order of the index.
int TMiniTableIO::SearchIndexBound(TFieldBuffers &Key, int IndexNo, bool Partial, int KeyFieldCount,
                                   int &Outcome, bool First, bool CaseInsensitive) {
  CheckLoaded();
  const TMiniRecordList &List = FLists.at(static_cast<size_t>(IndexNo + 1));
  int Lo = 0, Hi = static_cast<int>(List.size()) - 1, Mid = -1, Result = -1;
  bool Found = false;
  Outcome = -2;
  while (Lo <= Hi) {
    Mid = (Lo + Hi) / 2;
    const int C =
        CompareKey(Key, IndexNo, List[static_cast<size_t>(Mid)], Partial, KeyFieldCount, CaseInsensitive);
    if (C == 0) {
      Found = true;
      Result = Mid;
      Outcome = 0;
      if (First)
        Hi = Mid - 1;
      else
        Lo = Mid + 1;
    } else {
      // Misses after a hit only narrow the range; they must not replace the match already found.
      // Without a hit the result is the last row probed, as in SearchIndex.
      if (!Found) {
        Result = Mid;
        Outcome = C < 0 ? -1 : 1;
      }
      if (C < 0)
        Hi = Mid - 1;
      else
        Lo = Mid + 1;
    }
  }
  return Result;
}

// Turns the search result into the place where a row with this key keeps the list sorted: before
// the probed row when the key is smaller, otherwise after it. An equal key goes behind the equal
// row that was hit, which need not be the last of its run. An empty list gives 0.
int TMiniTableIO::InsertPosition(TFieldBuffers &Key, int IndexNo) {
  int Outcome = 0;
  const int Mid = SearchIndex(Key, IndexNo, false, 0, Outcome);
  if (Outcome == -2)
    return 0;
  return Outcome == -1 ? Mid : Mid + 1;
}

int TMiniTableIO::PhysicalPosition(int32_t RecNo) const {
  if (!FLoaded)
    return -1;
  const TMiniRecordList &L = FLists[0];
  // Lower bound stops at the first number not below RecNo, so the hit has to be confirmed: in 0,
  // 2, 5 the number 2 is at position 1, while 3 stops at 5 and gives -1.
  const auto It = std::lower_bound(L.begin(), L.end(), RecNo,
                                   [](const TMiniRecordEntry &E, int32_t R) { return E.RecNo < R; });
  return It != L.end() && It->RecNo == RecNo ? static_cast<int>(It - L.begin()) : -1;
}

int TMiniTableIO::PositionInList(int ListNo, int32_t RecNo) const {
  if (!FLoaded)
    return -1;
  if (ListNo == 0)
    return PhysicalPosition(RecNo);
  // Index lists are ordered by key, not by record number, so they have to be scanned from the
  // start. A list number out of range raises the exception of at().
  const TMiniRecordList &L = FLists.at(static_cast<size_t>(ListNo));
  for (size_t I = 0; I < L.size(); ++I)
    if (L[I].RecNo == RecNo)
      return static_cast<int>(I);
  return -1;
}
