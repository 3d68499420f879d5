#pragma once
// TMiniTableIO keeps one table of an open database: its definitions, its record table, an
// in-memory ordered list per index, and the code that appends, updates, deletes and reads
// records while keeping every index chain of the file in key order. Every dataset open on the
// table shares it. Lists: 0 holds the live records in physical order, i + 1 those of index i in
// key order; entries are (record area offset, record number). Changes run under the writer
// lock; one thread at a time.

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "MiniDBFormat_p.h"
#include "MiniDefs.h"

class TMiniDatabase;
class TMiniDBFileIO;
class TFieldBuffers;
class TMemoryStream;
class TStream;
class TOptimBlobStream;

struct TMiniRecordEntry {
  int32_t Offset = 0;
  int32_t RecNo = 0;
};
using TMiniRecordList = std::vector<TMiniRecordEntry>;

// Told of every list a change touches, after the list changed: an append gives OldPos -1 and
// the new entry's position; an update gives the old and new position of a record whose place
// in an index changed.
using TMiniListNotify =
    std::function<void(int ListNo, int OldPos, int NewPos, const TMiniRecordEntry &Entry)>;

class TMiniTableIO {
public:
  TMiniTableIO(TMiniDatabase *Owner, const QString &TableName);
  ~TMiniTableIO();
  TMiniTableIO(const TMiniTableIO &) = delete;
  TMiniTableIO &operator=(const TMiniTableIO &) = delete;

  // The first open loads the table (under the lock), the last close drops it.
  void OpenTable();
  void CloseTable();
  void ReloadTable();
  // A transaction: the writer lock held from Begin to End, so that other processes meet the
  // changes in between together. Begin first brings the table up to date with the file: it is
  // read again only when its stored header differs from the loaded one (another process appended
  // to it or emptied it since); true then. Changes made inside are in the lists at once. There is
  // no rollback: a change that fails leaves the ones before it. Transactions may nest.
  bool BeginTransaction();
  void EndTransaction();
  bool Loaded() const { return FLoaded; }
  int OpenCount() const { return FOpenCount; }
  const QString &TableName() const { return FTableName; }
  int TableNumber() const { return FTableNumber; }

  TMiniFieldDefs &FieldDefs() { return FFieldDefs; }
  TMiniIndexDefs &IndexDefs() { return FIndexDefs; }
  int FieldCount() const { return FFieldDefs.Count(); }
  int RecordSize() const { return FRecordSize; }
  int FieldOffset(int FieldNo) const { return FFieldOffsets.at(static_cast<size_t>(FieldNo)); }
  int AutoIncField() const { return FAutoIncField; }
  int32_t SlotCount() const;
  int32_t LastAutoInc() const;
  const TMiniRecordList &List(int ListNo) const { return FLists.at(static_cast<size_t>(ListNo)); }
  int PrimaryIndexNumber() const;

  // Appends the record; the auto-increment field of Buffers receives its value.
  void AppendRecord(TFieldBuffers &Buffers, bool FlushAfter, const TMiniListNotify &Notify);
  // Rewrites the record at a position of list 0 (items that take part only).
  void UpdateRecord(TFieldBuffers &Buffers, int RecordPosition, const TMiniListNotify &Notify,
                    bool FlushAfter);
  void DeleteRecord(int RecordPosition, bool FlushAfter);
  void EmptyTable();
  // Empties a table that is not loaded, whose rows or indexes may be too damaged to load; only
  // its definitions must read.
  void EmptyUnloadedTable();
  // Raises the stored last auto-increment value (rebuilding keeps numbers of deleted rows used).
  void SetLastAutoInc(int32_t Value);
  // Reads the record into the buffers; blob items must be TOptimBlobStreams, which load lazily.
  void ReadRecord(TFieldBuffers &Buffers, const TMiniRecordEntry &Entry);
  // One field's decoded value (a blob's data) of a record.
  void ReadFieldValue(TMemoryStream &Stream, int RecNo, int FieldNo);

  // Binary search of Key in the list of IndexNo; Outcome -2 (empty), -1, 0 or 1; the result is
  // the last probed position (-1 for an empty list). KeyFieldCount 0 means all key fields.
  int SearchIndex(TFieldBuffers &Key, int IndexNo, bool Partial, int KeyFieldCount, int &Outcome,
                  bool CaseInsensitive = false);
  // The first (First) or last entry equal to Key, or the last probed position.
  int SearchIndexBound(TFieldBuffers &Key, int IndexNo, bool Partial, int KeyFieldCount, int &Outcome,
                       bool First, bool CaseInsensitive = false);
  // Key against the record of Entry, along the index's key fields.
  int CompareKey(TFieldBuffers &Key, int IndexNo, const TMiniRecordEntry &Entry, bool Partial,
                 int KeyFieldCount, bool CaseInsensitive);
  // Where a new key goes in an index list: after the equal entry the search meets.
  int InsertPosition(TFieldBuffers &Key, int IndexNo);
  // Field FieldNo of Key against the record of Entry (the scan of Locate).
  int CompareField(TFieldBuffers &Key, int FieldNo, const TMiniRecordEntry &Entry, bool Partial,
                   bool CaseInsensitive);

  // Position of a record number in list 0 (binary search) or any list (scan); -1 when absent.
  int PhysicalPosition(int32_t RecNo) const;
  int PositionInList(int ListNo, int32_t RecNo) const;

private:
  struct TStoredRecord;
  void Load();
  void Unload();
  void CheckLoaded() const;
  // CheckLoaded, then the read-only error unless the file is writable.
  void CheckChangeable() const;
  // "Record not found" unless RecordPosition is a position in the physical list.
  void CheckRecordPosition(int RecordPosition) const;
  void LoadDefinitions();
  void LoadRecordTable();
  void LoadIndex(int IndexNo);
  void ComputeLayout();
  void ReadFixedPart(const TMiniRecordEntry &Entry, std::vector<uint8_t> &Fixed);
  QString StoredText(const TMiniRecordEntry &Entry, const std::vector<uint8_t> &Fixed, int FieldNo);
  QString KeyText(TFieldBuffers &Key, int FieldNo);
  bool FieldEncrypted(int FieldNo) const;
  bool FieldCompressed(int FieldNo) const;
  void CheckUnique(TFieldBuffers &Buffers, int32_t Self);
  int64_t IndexItemPos(int IndexNo, int32_t RecNo) const;
  int64_t RecordItemPos(int32_t RecNo) const;
  // The next record after RecNo in the index chain, skipping record numbers not yet counted.
  int32_t ChainNext(int IndexNo, int32_t RecNo);
  void WriteIndexItem(int IndexNo, int32_t RecNo, int32_t Next);
  void ApplyRepairs();
  void EncodeBlob(TFieldBuffers &Buffers, int FieldNo, TMemoryStream &Stored);
  void WriteBlobVerified(int64_t Offset, TMemoryStream &Stored, int64_t Reserved, TStream *Plain,
                         int FieldNo);

  TMiniDatabase *FOwner;
  TMiniDBFileIO *FFileIO = nullptr;
  QString FTableName;
  int FTableNumber = -1;
  int FOpenCount = 0;
  bool FLoaded = false;
  TMiniFieldDefs FFieldDefs;
  TMiniIndexDefs FIndexDefs;
  int FRecordSize = 0;
  std::vector<int> FFieldOffsets;
  int FAutoIncField = -1;
  uint8_t FHeader[minidb::TableHeaderSize] = {};
  std::vector<int32_t> FRecordBlocks;
  std::vector<std::vector<int32_t>> FIndexBlocks;
  std::vector<TMiniRecordList> FLists;
  // Chain links left pointing at a record that was never counted (an append cut short): index,
  // record whose next must be rewritten, and the value it must get.
  struct TRepair {
    int IndexNo;
    int32_t RecNo;
    int32_t Next;
  };
  std::vector<TRepair> FRepairs;
  // Per-record facts of a load, dropped afterwards.
  std::vector<uint8_t> FLoadLive;
  std::vector<int32_t> FLoadAreas;
};
