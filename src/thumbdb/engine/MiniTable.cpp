/*
 * Presents a stored table as a dataset by walking a private list of row entries, FVisible, with
 * the cursor FPosition. Opening takes a counted hold on the table's TMiniTableIO, builds the
 * fields and copies the storage list of the current index; a range and then a filter cut that copy
 * down. Reads go from the entry at the cursor to the file, while posts go to the storage first and
 * come back through a callback that moves the row in FVisible. FTableIO is set between
 * InternalOpen and InternalClose, so the row methods need an open table.
 */
#include "MiniTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "BlobStreams.h"
#include "FieldBuffers.h"
#include "MiniDBConsts_p.h"
#include "MiniDBFileIO.h"
#include "MiniDatabase.h"
#include "MiniSession.h"
#include "platform/base/data/DBError.h"

using namespace minidb;

TMiniTable::TMiniTable(QObject *AOwner) : TTDEDataSet(AOwner), FMasterLink(this) {
  FMasterLink.OnMasterChange = [this] { MasterChanged(); };
  FMasterLink.OnMasterDisable = [this] { MasterDisabled(); };
}

// Closes here rather than in the base destructor, where the overrides of this class can no longer
// be reached. An exception that left a destructor would end the program, so a failing Close is
// swallowed.
TMiniTable::~TMiniTable() {
  try {
    Close();
  } catch (...) {
  }
  FMasterLink.SetDataSource(nullptr);
}

void TMiniTable::SetTableName(const QString &Value) {
  CheckInactive();
  FTableName = Value;
}

void TMiniTable::SetDatabaseName(const QString &Value) {
  // The inherited setter runs first: when it raises, the table and index names stay as they were.
  TTDEDataSet::SetDatabaseName(Value);
  FTableName.clear();
  FIndexName.clear();
}

void TMiniTable::SetReadOnly(bool Value) {
  CheckInactive();
  FReadOnly = Value;
}

void TMiniTable::SetMasterFields(const QString &Value) {
  FMasterLink.SetFieldNames(Value);
}

void TMiniTable::SetMasterSource(TDataSource *Value) {
  // The test comes before the link is touched, so a refused source leaves the old one in place.
  // Null skips the test and detaches the master.
  if (Value && IsLinkedTo(Value))
    DatabaseError(SCircularDataLink);
  FMasterLink.SetDataSource(Value);
}

bool TMiniTable::GetCanModify() {
  return Active() && !FReadOnly && Database() && Database()->FileIO() && Database()->FileIO()->Writable() &&
         !Database()->ReadOnly();
}

void TMiniTable::CheckTableWritable() {
  if (Database())
    Database()->CheckWritable();
}

// --- opening and closing

void TMiniTable::InternalOpen() {
  TMiniDatabase *Db = Database();
  TMiniTableIO *Table = Db ? Db->TableIO(FTableName) : nullptr;
  if (!Table)
    DatabaseErrorFmt(STableNotFound, {FTableName});
  // From here on the open count of the shared table is raised, so each failure below has to give
  // it back with CloseTable before the exception goes on.
  Table->OpenTable();
  FTableIO = Table;
  try {
    FVisible.clear();
    FPosition = -1;
    FieldDefs().Clear();
    for (int I = 0; I < FTableIO->FieldCount(); ++I) {
      const TMiniFieldDef *D = FTableIO->FieldDefs().Items(I);
      FieldDefs().Add(D->Name, D->FieldType, IsSizedTextType(D->FieldType) ? D->DataSize : 0);
    }
    CreateFields();
    BindFields(true);
    FIndexDefs.Clear();
    for (int I = 0; I < FTableIO->IndexDefs().Count(); ++I) {
      const TMiniIndexDef *X = FTableIO->IndexDefs().Items(I);
      QStringList Names;
      // The storage keeps key fields as field numbers, the dataset wants names: numbers 2 and 0
      // become the names of fields 2 and 0, in that order, joined by a comma.
      for (const int32_t F : X->FieldNumbers)
        Names << FTableIO->FieldDefs().Items(F)->Name;
      FIndexDefs.Add(X->Name, Names.join(u','), TIndexOptions::fromInt(X->Options.toInt()));
    }
    LayoutBuffers(FTableIO->FieldCount());
    SelectIndex();
    AllocKeyBuffers();
  } catch (...) {
    FreeKeyBuffers();
    DestroyFields();
    FTableIO->CloseTable();
    FTableIO = nullptr;
    throw;
  }
}

void TMiniTable::InternalClose() {
  FParser.Clear();
  FreeKeyBuffers();
  // Releases the writer lock once for each StartTransaction not yet committed. It must come before
  // FTableIO is dropped, as the lock is reached through it.
  for (; FTransactions > 0 && FTableIO; --FTransactions)
    FTableIO->EndTransaction();
  FTransactions = 0;
  if (FTableIO)
    FTableIO->CloseTable();
  FTableIO = nullptr;
  FVisible.clear();
  FPosition = -1;
  FRangeActive = false;
  BindFields(false);
  DestroyFields();
}

void TMiniTable::DoAfterOpen() {
  // A filter set while the table was closed has had no effect on the rows yet; it is applied
  // before the inherited handling runs.
  if (Filtered())
    ActivateFilter();
  TTDEDataSet::DoAfterOpen();
}

// --- records

void TMiniTable::ReadRecordData(TRecordBuffer Buffer, const TMiniRecordEntry &Entry) {
  TFieldBuffers B;
  BuildFieldBuffers(Buffer, B);
  FTableIO->ReadRecord(B, Entry);
  SetBookmarkRecNo(Buffer, Entry.RecNo);
  SetBookmarkFlag(Buffer, bfCurrent);
}

// Moves the cursor by one row, or not at all for gmCurrent, and loads the row found there. The
// positions -1 and Count are the cracks before the first and after the last row, set by
// InternalFirst and InternalLast; at either end the cursor stays put and grBOF or grEOF is
// returned.
TGetResult TMiniTable::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  const int Count = static_cast<int>(FVisible.size());
  if (Count == 0)
    return grEOF;
  switch (GetMode) {
  case gmCurrent:
    if (FPosition < 0 || FPosition >= Count) {
      if (DoCheck)
        DatabaseError(SNoRecords);
      return grError;
    }
    break;
  case gmNext:
    if (FPosition >= Count - 1)
      return grEOF;
    ++FPosition;
    break;
  case gmPrior:
    if (FPosition <= 0)
      return grBOF;
    // With 5 rows InternalLast leaves the cursor at 5, so the first step back gives min(5, 5) - 1
    // = 4, the last row.
    FPosition = std::min(FPosition, Count) - 1;
    break;
  }
  ReadRecordData(Buffer, FVisible[static_cast<size_t>(FPosition)]);
  GetCalcFields(Buffer);
  return grOK;
}

int TMiniTable::GetRecNo() {
  if (FVisible.empty())
    return 0;
  // Record numbers count from 1 along the visible list, not the storage. A cursor before the first
  // row reports 1 as well.
  return FPosition < 0 ? 1 : FPosition + 1;
}

void TMiniTable::SetRecNoValue(int Value) {
  // Negative numbers, numbers beyond the visible rows and the present number are ignored without
  // an error or scroll events.
  if (Value < 0 || Value > static_cast<int>(FVisible.size()) || Value == GetRecNo())
    return;
  DoBeforeScroll();
  FPosition = Value - 1;
  Resync();
  DoAfterScroll();
}

void TMiniTable::InternalGotoBookmark(const TBookmark &Bookmark) {
  // A bookmark is the four bytes of a record number. One of another size leaves -1, which no
  // loaded row carries, and so ends in the error below. A row hidden by a filter or range is not
  // found either.
  int32_t RecNo = -1;
  if (Bookmark.size() == 4)
    std::memcpy(&RecNo, Bookmark.constData(), 4);
  for (size_t I = 0; I < FVisible.size(); ++I)
    if (FVisible[I].RecNo == RecNo) {
      FPosition = static_cast<int>(I);
      return;
    }
  DatabaseError(SBookmarkNotFound);
}

bool TMiniTable::BookmarkValid(const TBookmark &) {
  return Active();
}

// --- writing

int TMiniTable::VisiblePosition(const TMiniRecordEntry &Entry, int StoragePos) const {
  // The visible list is a subsequence of the storage list: count the visible rows before it.
  const TMiniRecordList &Storage = FTableIO->List(CurrentListNo());
  // Mapping record numbers to storage places first keeps the count linear in the number of rows.
  // Example: storage order 4, 7, 2, 9 with 7 and 9 visible; record 2 at place 2 has just 7 before
  // it, so it goes to visible position 1.
  std::unordered_map<int32_t, int> Where;
  Where.reserve(Storage.size());
  for (size_t I = 0; I < Storage.size(); ++I)
    Where[Storage[I].RecNo] = static_cast<int>(I);
  int P = 0;
  for (const TMiniRecordEntry &V : FVisible) {
    if (V.RecNo == Entry.RecNo)
      continue;
    const auto It = Where.find(V.RecNo);
    if (It != Where.end() && It->second < StoragePos)
      ++P;
  }
  return P;
}

// Called by the storage for a row that was added (OldPos below 0) or moved. Changes in lists other
// than the current one do not concern the visible order. The row is inserted without being tested
// against the filter, so a posted row stays in view until the list is next rebuilt.
void TMiniTable::OnStorageChange(int ListNo, int OldPos, int NewPos, const TMiniRecordEntry &Entry) {
  if (ListNo != CurrentListNo())
    return;
  const bool Restricted = Filtered() || FRangeActive;
  if (OldPos >= 0) {
    // A row moved in the current order.
    int Cur = -1;
    if (Restricted) {
      Cur = FPosition;
    } else {
      // Without a filter or range the visible list mirrors the storage list, so the storage
      // position serves directly. With one, the row being edited is expected at the cursor. Both
      // are guesses, checked by record number below, with a full scan when they miss.
      Cur = OldPos;
    }
    if (Cur < 0 || Cur >= static_cast<int>(FVisible.size()) ||
        FVisible[static_cast<size_t>(Cur)].RecNo != Entry.RecNo) {
      Cur = -1;
      for (size_t I = 0; I < FVisible.size(); ++I)
        if (FVisible[I].RecNo == Entry.RecNo)
          Cur = static_cast<int>(I);
    }
    if (Cur >= 0)
      FVisible.erase(FVisible.begin() + Cur);
  }
  int P = Restricted ? VisiblePosition(Entry, NewPos) : NewPos;
  // Keeps the insertion point within the list, since inserting past the end is undefined.
  P = std::clamp(P, 0, static_cast<int>(FVisible.size()));
  FVisible.insert(FVisible.begin() + P, Entry);
  FPosition = P;
}

void TMiniTable::InternalPost() {
  CheckTableWritable();
  TFieldBuffers B;
  BuildFieldBuffers(ActiveBuffer(), B);
  const TMiniListNotify Notify = [this](int ListNo, int OldPos, int NewPos, const TMiniRecordEntry &E) {
    OnStorageChange(ListNo, OldPos, NewPos, E);
  };
  if (State() == dsEdit) {
    const int32_t RecNo = BookmarkRecNo(ActiveBuffer());
    // The active buffer knows the row by its record number, while UpdateRecord takes its place in
    // the physical list.
    const int Phys = FTableIO->PhysicalPosition(RecNo);
    if (Phys < 0)
      DatabaseError(SRecordNotFound);
    FTableIO->UpdateRecord(B, Phys, Notify, false);
    // Puts the cursor back on the edited row by record number, whether or not the update moved it
    // in the current order.
    for (size_t I = 0; I < FVisible.size(); ++I)
      if (FVisible[I].RecNo == RecNo)
        FPosition = static_cast<int>(I);
  } else {
    FTableIO->AppendRecord(B, false, Notify);
  }
}

void TMiniTable::InternalDelete() {
  CheckTableWritable();
  if (FPosition < 0 || FPosition >= static_cast<int>(FVisible.size()))
    DatabaseError(SNoRecords);
  const int32_t RecNo = FVisible[static_cast<size_t>(FPosition)].RecNo;
  const int Phys = FTableIO->PhysicalPosition(RecNo);
  if (Phys < 0)
    DatabaseError(SRecordNotFound);
  // The storage goes first: if it raises, the visible list still shows the row.
  FTableIO->DeleteRecord(Phys, false);
  FVisible.erase(FVisible.begin() + FPosition);
  // Deleting the last row moves the cursor to the new last one: at position 2 of 3 rows it ends at
  // 1. An emptied list gives -1.
  if (FPosition >= static_cast<int>(FVisible.size()))
    FPosition = static_cast<int>(FVisible.size()) - 1;
}

void TMiniTable::EmptyTable() {
  if (Active()) {
    if (State() == dsEdit || State() == dsInsert)
      Cancel();
    CheckTableWritable();
    FTableIO->EmptyTable();
    FVisible.clear();
    FPosition = -1;
    Resync();
    return;
  }
  TMiniSession *S = Sessions()->GetSession(SessionName());
  // A closed table has no storage object of its own, so the database is opened for the length of
  // this call and given back on each way out.
  TMiniDatabase *Db = S->OpenDatabase(DatabaseName(), this, true, this);
  try {
    Db->CheckAccess();
    Db->CheckWritable();
    TMiniTableIO *T = Db->TableIO(FTableName);
    if (!T)
      DatabaseErrorFmt(STableNotFound, {FTableName});
    try {
      T->OpenTable();
    } catch (const EDatabaseError &) {
      // Rows that cannot be loaded are emptied all the same.
      T->EmptyUnloadedTable();
      S->CloseDatabase(Db);
      return;
    }
    try {
      T->EmptyTable();
    } catch (...) {
      T->CloseTable();
      throw;
    }
    T->CloseTable();
  } catch (...) {
    S->CloseDatabase(Db);
    throw;
  }
  S->CloseDatabase(Db);
}

// --- transactions

void TMiniTable::StartTransaction() {
  CheckActive();
  CheckBrowseMode();
  // True means the storage was read again and the entries in FVisible are out of date. The writer
  // lock is held after either result, so the count goes up before Refresh; if that raises, Commit
  // or closing can still release the lock.
  if (FTableIO->BeginTransaction()) {
    ++FTransactions;
    Refresh();
    return;
  }
  ++FTransactions;
}

void TMiniTable::Commit() {
  if (FTransactions <= 0)
    return;
  --FTransactions;
  if (FTableIO)
    FTableIO->EndTransaction();
}

// --- order, refresh

void TMiniTable::SelectIndex() {
  // An empty or unknown index name falls back to the primary index, and without one to -1, which
  // CurrentListNo turns into list 0, the physical order. FVisible receives a copy, so filtering
  // and ranges leave the shared storage lists alone. The range flag is cleared; callers that want
  // to keep a range save it first and apply it again.
  const int I = FTableIO->IndexDefs().IndexOf(FIndexName);
  FIndexNumber = FIndexName.isEmpty() || I < 0 ? FTableIO->PrimaryIndexNumber() : I;
  FVisible = FTableIO->List(CurrentListNo());
  FRangeActive = false;
}

void TMiniTable::SetIndexName(const QString &Value) {
  FIndexName = Value;
  if (!Active())
    return;
  CheckBrowseMode();
  SelectIndex();
  if (Filtered())
    ActivateFilter();
  else
    First();
}

void TMiniTable::InternalRefresh() {
  // Remembers the row before the lists are rebuilt. If it is gone afterwards, the cursor keeps its
  // old position, cut back to the last row.
  const int32_t RecNo = HasRecord() ? BookmarkRecNo(ActiveBuffer()) : -1;
  const bool Ranged = FRangeActive;
  SelectIndex();
  if (Ranged)
    ApplyRangeKeys(FRangeFieldCount);
  if (Filtered()) {
    ParseFilter();
    TMiniRecordList Passing;
    for (const TMiniRecordEntry &E : FVisible)
      if (TestRow(E))
        Passing.push_back(E);
    FVisible.swap(Passing);
  }
  FPosition = std::min(FPosition, static_cast<int>(FVisible.size()) - 1);
  for (size_t I = 0; I < FVisible.size(); ++I)
    if (FVisible[I].RecNo == RecNo)
      FPosition = static_cast<int>(I);
}

// --- filtering

void TMiniTable::ParseFilter() {
  if (Filter().trimmed().isEmpty())
    FParser.Clear();
  else
    FParser.Parse(Filter());
}

bool TMiniTable::TestRow(const TMiniRecordEntry &Entry) {
  // Tests the row in a buffer of its own, so the active record is not overwritten. The handler is
  // asked first and the expression is evaluated for rows it accepted; a row must pass both. The
  // dataset state is put back on an exception too.
  ReadRecordData(FFilterBuffer, Entry);
  GetCalcFields(FFilterBuffer);
  const TDataSetState Old = SetTempState(dsFilter);
  bool Accept = true;
  try {
    if (OnFilterRecord)
      OnFilterRecord(this, Accept);
    if (Accept && FParser.Parsed())
      Accept = FParser.Evaluate(FilterOptions().toInt());
  } catch (...) {
    RestoreState(Old);
    throw;
  }
  RestoreState(Old);
  return Accept;
}

// Narrows the list as it stands and cannot bring rows back, so callers that change the condition
// of an active filter run SelectIndex first.
void TMiniTable::ActivateFilter() {
  ParseFilter();
  TMiniRecordList Passing;
  const size_t Count = FVisible.size();
  for (size_t I = 0; I < Count; ++I) {
    if (TestRow(FVisible[I]))
      Passing.push_back(FVisible[I]);
    // Reports whole percents: 3 rows give 33, 67 and 100.
    if (OnFilterProgress)
      OnFilterProgress(this, static_cast<int>(std::lround(double(I + 1) / double(Count) * 100)));
  }
  if (Passing.size() != Count)
    FVisible.swap(Passing);
  FPosition = -1;
  First();
}

void TMiniTable::DeactivateFilter() {
  const bool Ranged = FRangeActive;
  SelectIndex();
  if (Ranged)
    ApplyRangeKeys(FRangeFieldCount);
  FPosition = -1;
  First();
}

void TMiniTable::SetFiltered(bool Value) {
  if (Value == Filtered())
    return;
  if (!Active()) {
    TTDEDataSet::SetFiltered(Value);
    return;
  }
  CheckBrowseMode();
  TTDEDataSet::SetFiltered(Value);
  if (Value)
    ActivateFilter();
  else
    DeactivateFilter();
}

void TMiniTable::SetFilterText(const QString &Value) {
  if (!Active()) {
    TTDEDataSet::SetFilterText(Value);
    return;
  }
  CheckBrowseMode();
  const QString Old = Filter();
  TTDEDataSet::SetFilterText(Value);
  try {
    ParseFilter();
  } catch (...) {
    // An expression that does not parse is refused: the old text returns and is parsed again. A
    // failure of that second parse is dropped so that the caller gets the first error.
    TTDEDataSet::SetFilterText(Old);
    try {
      ParseFilter();
    } catch (...) {
    }
    throw;
  }
  if (Filtered() && Old != Value) {
    // The new condition may admit rows the old one hid, so the full order is rebuilt, then cut by
    // the range and the filter.
    const bool Ranged = FRangeActive;
    SelectIndex();
    if (Ranged)
      ApplyRangeKeys(FRangeFieldCount);
    ActivateFilter();
  }
}

void TMiniTable::SetFilterOptions(TFilterOptions Value) {
  const TFilterOptions Old = FilterOptions();
  if (Active())
    CheckBrowseMode();
  TTDEDataSet::SetFilterOptions(Value);
  if (Active() && Filtered() && Old != Value) {
    const bool Ranged = FRangeActive;
    SelectIndex();
    if (Ranged)
      ApplyRangeKeys(FRangeFieldCount);
    ActivateFilter();
  }
}

// Looks for the next row that meets the filter condition, even when Filtered is off. The cursor
// moves when a row passes; a search without result leaves it where it was. Searching back from
// position 0 starts at -1, so the loop does not run and false is returned.
bool TMiniTable::FindRecord(bool Restart, bool GoForward) {
  CheckBrowseMode();
  ParseFilter();
  const int Count = static_cast<int>(FVisible.size());
  int I = Restart ? (GoForward ? 0 : Count - 1) : (GoForward ? FPosition + 1 : FPosition - 1);
  if (!Restart && FPosition < 0 && GoForward)
    I = 0;
  for (; I >= 0 && I < Count; I += GoForward ? 1 : -1)
    if (TestRow(FVisible[static_cast<size_t>(I)])) {
      DoBeforeScroll();
      FPosition = I;
      Resync();
      DoAfterScroll();
      SetFound(true);
      return true;
    }
  SetFound(false);
  return false;
}
