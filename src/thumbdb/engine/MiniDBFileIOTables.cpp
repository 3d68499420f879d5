// Table and index definitions in the file: validation and creation.

#include <cstring>
#include <vector>

#include "MiniDBConsts_p.h"
#include "MiniDBFileIO.h"
#include "MiniDBRoutines.h"
#include "platform/base/data/DBError.h"

using namespace minidb;

namespace {

// Does no range check; the searches below stay in range through the limited counts.
const uint8_t *FieldSlot(const uint8_t *H, int I) {
  return H + ThFieldSlots + I * FieldSlotSize;
}
const uint8_t *IndexSlot(const uint8_t *H, int I) {
  return H + ThIndexSlots + I * IndexSlotSize;
}

int HeaderIndexCount(const uint8_t *H) {
  const int N = GetI32(H + ThIndexCount);
  // Limits a damaged count so that searches stay inside the header: -5 becomes 0, and a value
  // above MaxIndexes becomes MaxIndexes. CreateIndex rejects such a header instead.
  return N < 0 ? 0 : N > MaxIndexes ? MaxIndexes : N;
}

int HeaderFieldCount(const uint8_t *H) {
  const int N = GetI32(H + ThFieldCount);
  return N < 0 ? 0 : N > MaxFields ? MaxFields : N;
}

} // namespace

// The result is more than a search position: CreateIndex stores it as the number of a key field,
// so it has to be the slot number.
int TMiniDBFileIO::FieldIndexOf(const uint8_t *TableHeader, const QString &Name) {
  for (int I = 0; I < HeaderFieldCount(TableHeader); ++I)
    if (SameNameAscii(GetNameField(FieldSlot(TableHeader, I) + FsName, NameFieldSize), Name))
      return I;
  return -1;
}

bool TMiniDBFileIO::IndexExistsIn(const uint8_t *TableHeader, const QString &Name) {
  for (int I = 0; I < HeaderIndexCount(TableHeader); ++I)
    if (SameNameAscii(GetNameField(IndexSlot(TableHeader, I) + IsName, NameFieldSize), Name))
      return true;
  return false;
}

// Tells whether adding an index with these Options would give the table a second primary one. It
// is false for other options even if the table already has a primary index.
bool TMiniDBFileIO::HasPrimaryIndex(const uint8_t *TableHeader, TTDIndexOptions Options) {
  if (!Options.testFlag(tiPrimary))
    return false;
  for (int I = 0; I < HeaderIndexCount(TableHeader); ++I)
    if (IndexSlot(TableHeader, I)[IsOptions] & tiPrimary)
      return true;
  return false;
}

// Raises on the first broken rule and writes nothing, so callers can run it before touching the
// file.
void TMiniDBFileIO::CheckFieldItems(const TMiniFieldItems &Items) {
  if (Items.size() > static_cast<size_t>(MaxFields))
    DatabaseError(STooManyFields);
  if (Items.empty())
    DatabaseError(SFieldNameExpected);
  for (const TMiniFieldItem &F : Items) {
    if (!IsCreatableType(F.FieldType))
      DatabaseErrorFmt(SUnsupportedType, {F.FieldName});
    if (!IsValidObjectName(F.FieldName))
      DatabaseErrorFmt(SInvalidFieldName, {F.FieldName});
    // A blob field has to be declared with size 0, whereas a sized text needs 1 to MaxTextSize.
    // Sizes given for other types are not checked here, and CreateTable stores 0 for them.
    if (IsBlobType(F.FieldType) && F.DataSize != 0)
      DatabaseError(SInvalidFieldSize);
    if (IsSizedTextType(F.FieldType) && (F.DataSize < 1 || F.DataSize > MaxTextSize))
      DatabaseError(SInvalidFieldSize);
  }
  // Names are compared as the file keeps them (32 bytes).
  std::vector<QString> Stored;
  for (const TMiniFieldItem &F : Items) {
    uint8_t Buf[NameFieldSize];
    // The round trip through the field cuts long names, so two names that differ only beyond the
    // cut are found to be duplicates.
    PutNameField(Buf, NameFieldSize, F.FieldName);
    Stored.push_back(GetNameField(Buf, NameFieldSize));
  }
  for (size_t I = 0; I < Items.size(); ++I)
    for (size_t J = 0; J < I; ++J)
      if (SameNameAscii(Stored[I], Stored[J]))
        DatabaseErrorFmt(SDuplicateFieldName, {Items[I].FieldName});
  int AutoIncs = 0;
  // The second auto-increment field raises the counter to 2 and is refused.
  for (const TMiniFieldItem &F : Items)
    if (F.FieldType == ftAutoInc && ++AutoIncs > 1)
      DatabaseError(SDuplicateAutoInc);
}

void TMiniDBFileIO::CheckIndexFields(const QStringList &Names, const uint8_t *TableHeader) {
  if (Names.isEmpty())
    DatabaseError(SFieldNameExpected);
  // Compares each name with those before it, so the error names the later one of a pair.
  for (int I = 0; I < Names.size(); ++I)
    for (int J = 0; J < I; ++J)
      if (SameNameAscii(Names[I], Names[J]))
        DatabaseErrorFmt(SDuplicateFieldName, {Names[I]});
  for (const QString &N : Names)
    if (FieldIndexOf(TableHeader, N) < 0)
      DatabaseErrorFmt(SFieldNotFound, {N});
}

void TMiniDBFileIO::CreateTable(const QString &Name, const TMiniFieldItems &Items) {
  TMiniDBLock L(this);
  if (!IsValidObjectName(Name))
    DatabaseErrorFmt(SInvalidTableName, {Name});
  CheckFieldItems(Items);
  // Another process may have changed the tables since the last read. Under the lock the count, the
  // names and the file's end stay valid until the write.
  ReadTableDirectory();
  const int Count = TableCount();
  if (Count >= MaxTables)
    DatabaseError(STooManyTables);
  if (TableIndexOf(Name) >= 0)
    DatabaseErrorFmt(SDuplicateTableName, {Name});
  // Refuses before anything is written, and thereby keeps the new offset within 32 bits.
  CheckGrowth(TableHeaderSize);

  // Zeroing leaves ThIndexCount and ThSlotCount at 0, the state in which CreateIndex accepts the
  // table.
  uint8_t H[TableHeaderSize] = {};
  PutNameField(H + ThName, NameFieldSize, Name);
  PutI32(H + ThFieldCount, static_cast<int32_t>(Items.size()));
  for (size_t I = 0; I < Items.size(); ++I) {
    uint8_t *S = H + ThFieldSlots + I * FieldSlotSize;
    PutNameField(S + FsName, NameFieldSize, Items[I].FieldName);
    S[FsType] = Items[I].FieldType;
    PutI32(S + FsSize, IsSizedTextType(Items[I].FieldType) ? Items[I].DataSize : 0);
    S[FsMode] = Items[I].DataProcessMode;
  }
  // The header first, then the directory that points at it: a failure in between leaves only
  // unreferenced bytes at the end of the file.
  const int64_t Offset = FileLength();
  WriteAt(Offset, H, TableHeaderSize);
  // The directory is a 4-byte count followed by 4-byte offsets: with two tables the new offset
  // goes to byte 12 and the count becomes 3.
  PutI32(FDirectory + 4 + 4 * Count, static_cast<int32_t>(Offset));
  PutI32(FDirectory, Count + 1);
  try {
    WriteTableDirectory();
  } catch (...) {
    // Takes the entry back out of the copy in memory, so that it does not list a table whose entry
    // was not written.
    PutI32(FDirectory + 4 + 4 * Count, 0);
    PutI32(FDirectory, Count);
    throw;
  }
  // The name is read back from the header, so the list holds it as cut for the file. Bringing
  // names, index and noted bytes up to date here spares the next ReadTableDirectory from reading
  // the names again.
  FTableNames << GetNameField(H + ThName, NameFieldSize);
  FNameCache.insert(static_cast<int32_t>(Offset), FTableNames.last());
  IndexTableName(static_cast<int>(FTableNames.size()) - 1);
  NoteNamesDirectory();
}

// Removes only the directory entry; the table's header stays in the file and the file does not get
// shorter.
void TMiniDBFileIO::DeleteTable(const QString &Name) {
  TMiniDBLock L(this);
  if (!IsValidObjectName(Name))
    DatabaseErrorFmt(SInvalidTableName, {Name});
  ReadTableDirectory();
  const int Idx = TableIndexOf(Name);
  if (Idx < 0)
    DatabaseErrorFmt(STableNotFound, {Name});
  const int Count = TableCount();
  // With four tables and Idx 1, 8 bytes move from byte 12 to byte 8, and the freed last entry at
  // byte 16 is zeroed. The ranges overlap, hence memmove. For the last table nothing moves.
  std::memmove(FDirectory + 4 + 4 * Idx, FDirectory + 8 + 4 * Idx,
               static_cast<size_t>(4 * (Count - Idx - 1)));
  PutI32(FDirectory + 4 + 4 * (Count - 1), 0);
  PutI32(FDirectory, Count - 1);
  WriteTableDirectory();
  FTableNames.removeAt(Idx);
  // Each table after the deleted one moves down by one, so the whole index is rebuilt. Table
  // indexes that callers noted earlier are outdated too.
  IndexTableNames();
  NoteNamesDirectory();
}

void TMiniDBFileIO::CreateIndex(const QString &TableName, const QString &IndexName,
                                const QStringList &FieldNames, TTDIndexOptions Options) {
  TMiniDBLock L(this);
  if (!IsValidObjectName(TableName))
    DatabaseErrorFmt(SInvalidTableName, {TableName});
  if (!IsValidObjectName(IndexName))
    DatabaseErrorFmt(SInvalidIndexName, {IndexName});
  ReadTableDirectory();
  const int Idx = TableIndexOf(TableName);
  if (Idx < 0)
    DatabaseErrorFmt(STableNotFound, {TableName});
  uint8_t H[TableHeaderSize];
  ReadTableHeader(Idx, H);
  const int Count = GetI32(H + ThIndexCount);
  // Count is used below to compute the address of the new slot, so a damaged value has to stop
  // here rather than be limited.
  if (Count < 0 || Count > MaxIndexes || GetI32(H + ThFieldCount) < 1 || GetI32(H + ThFieldCount) > MaxFields)
    InvalidFile();
  if (Count >= MaxIndexes)
    DatabaseError(STooManyIndexes);
  if (IndexExistsIn(H, IndexName))
    DatabaseErrorFmt(SDuplicateIndexName, {IndexName});
  if (HasPrimaryIndex(H, Options))
    DatabaseError(SDuplicatePrimaryIndex);
  // Nothing here enters existing rows into a new index, so the table has to have a slot count of
  // 0.
  if (GetI32(H + ThSlotCount) != 0)
    DatabaseError(SFailCreateIndex);
  CheckIndexFields(FieldNames, H);

  uint8_t *S = H + ThIndexSlots + Count * IndexSlotSize;
  // All changes are made in the local copy H, so an error before the final write leaves the file
  // as it was.
  std::memset(S, 0, IndexSlotSize);
  PutNameField(S + IsName, NameFieldSize, IndexName);
  // Keeps the low four bits in place, so 0x13 would be stored as 0x03; HasPrimaryIndex tests the
  // stored byte directly against tiPrimary.
  S[IsOptions] = static_cast<uint8_t>(Options.toInt() & 0x0F);
  // Stores field numbers in key order and fills the rest with -1, since 0 is a valid field number:
  // two names give two numbers, then -1 in the remaining places.
  for (int K = 0; K < MaxKeyFields; ++K)
    PutI32(S + IsKeyFields + 4 * K, K < FieldNames.size() ? FieldIndexOf(H, FieldNames[K]) : -1);
  // Notes the current end of the file; no block is written there by this method.
  PutI32(S + IsFirstBlock, static_cast<int32_t>(FileLength()));
  PutI32(S + IsHead, 0);
  PutI32(H + ThIndexCount, Count + 1);
  // The new slot and the raised count go out in a single header write.
  WriteTableHeader(Idx, H);
}
