// TDataSet: calculated fields, moving, editing, bookmarks and searching.

#include "DataSet.h"

#include <utility>

#include "DataSource.h"

// --- calculated fields

void TDataSet::InTempState(TDataSetState State, TRecordBuffer &Slot, TRecordBuffer Buffer,
                           const std::function<void()> &Do) {
  // The previous buffer and state are kept on the stack, so calls can nest. Both are put back when
  // Do returns and also when it throws.
  TRecordBuffer OldBuffer = Slot;
  Slot = Buffer;
  const TDataSetState Old = SetTempState(State);
  try {
    Do();
  } catch (...) {
    RestoreState(Old);
    Slot = OldBuffer;
    throw;
  }
  RestoreState(Old);
  Slot = OldBuffer;
}

void TDataSet::GetCalcFields(TRecordBuffer Buffer) {
  // Does nothing when the dataset has no calculated-field region or there is no buffer to fill.
  if (FCalcFieldsSize <= 0 || !Buffer)
    return;
  InTempState(dsCalcFields, FCalcBuf, Buffer, [&] { CalculateFields(Buffer); });
}

// The clearing happens even when no handler will run, so a reused buffer cannot show values
// calculated for another record.
void TDataSet::CalculateFields(TRecordBuffer Buffer) {
  ClearCalcFields(Buffer);
  if (FAutoCalcFields && OnCalcFields)
    OnCalcFields(this);
}

// --- moving

bool TDataSet::Fetch(TGetMode Mode) {
  // Reads into the scratch buffer and swaps only on success, so a failed read leaves the active
  // record as it was. Callers treat anything but grOK as having no record in that direction.
  if (GetRecord(FScratchBuf, Mode, false) != grOK)
    return false;
  std::swap(FActiveBuf, FScratchBuf);
  FHasRecord = true;
  FCursorSynced = true;
  return true;
}

// Puts the underlying cursor back on the active record before an operation that works from the
// cursor position. Without a record there is nothing to go to, and the cursor just counts as
// synced.
void TDataSet::SyncCursor() {
  if (!FCursorSynced && FHasRecord)
    InternalSetToRecord(FActiveBuf);
  FCursorSynced = true;
}

// Positions by the bookmark stored in Buffer, so the buffer must belong to a record that has one.
void TDataSet::InternalSetToRecord(TRecordBuffer Buffer) {
  TBookmark B;
  GetBookmarkData(Buffer, B);
  InternalGotoBookmark(B);
}

void TDataSet::MoveToEnd(bool ToLast) {
  CheckBrowseMode();
  DoBeforeScroll();
  if (ToLast)
    InternalLast();
  else
    InternalFirst();
  // Dropped before the read, because a failed Fetch does not touch this flag and an empty dataset
  // would otherwise keep its old record.
  FHasRecord = false;
  // Reading inwards from the end reached; none found means the dataset is empty.
  const bool Empty = !Fetch(ToLast ? gmPrior : gmNext);
  FBof = ToLast ? Empty : true;
  FEof = ToLast ? true : Empty;
  DoAfterScroll();
  DataEvent(deDataSetChange);
}

void TDataSet::First() {
  MoveToEnd(false);
}

void TDataSet::Last() {
  MoveToEnd(true);
}

// Returns the signed number of records really moved, which can be less than asked. With two
// records after the current one, MoveBy(5) returns 2 and sets FEof; with one before it, MoveBy(-3)
// returns -1 and sets FBof.
int TDataSet::MoveBy(int Distance) {
  CheckBrowseMode();
  if (Distance == 0 || (Distance > 0 && FEof) || (Distance < 0 && FBof))
    return 0;
  // Only a failed fetch sets an end flag again, so landing exactly on the last record leaves FEof
  // false.
  FBof = false;
  FEof = false;
  DoBeforeScroll();
  SyncCursor();
  int Moved = 0;
  while (Distance != 0) {
    if (Distance > 0) {
      if (!Fetch(gmNext)) {
        FEof = true;
        break;
      }
      --Distance;
      ++Moved;
    } else {
      if (!Fetch(gmPrior)) {
        FBof = true;
        break;
      }
      ++Distance;
      --Moved;
    }
  }
  // With no record at all, the dataset is at both ends whatever the direction was.
  if (!FHasRecord)
    FBof = FEof = true;
  DoAfterScroll();
  DataEvent(deDataSetScroll);
  return Moved;
}

// Rereads the record at the cursor. If it cannot be had, the following one is taken, then the
// preceding one, and only when all three fail does the dataset count as empty. The order decides
// which record becomes current after a delete.
void TDataSet::Resync() {
  if (Fetch(gmCurrent) || Fetch(gmNext) || Fetch(gmPrior)) {
    FBof = FEof = false;
  } else {
    FHasRecord = false;
    FBof = FEof = true;
  }
  FCursorSynced = true;
  DataEvent(deDataSetChange);
}

int TDataSet::RecordCount() {
  CheckActive();
  return GetRecordCount();
}

int TDataSet::RecNo() {
  CheckActive();
  return GetRecNo();
}

void TDataSet::SetRecNo(int Value) {
  CheckBrowseMode();
  SetRecNoValue(Value);
}

// --- editing

void TDataSet::CheckOperation(const std::function<void()> &Operation, const TDataSetErrorEvent &ErrorEvent) {
  // Repeats Operation until it succeeds or the handler gives up. Action starts as daFail, so a
  // missing handler, or one that leaves it alone, lets the original error through. daAbort
  // replaces it with EAbort, and any other action tries again. Exceptions other than
  // EDatabaseError pass straight out.
  for (;;) {
    try {
      Operation();
      return;
    } catch (EDatabaseError &E) {
      TDataAction Action = daFail;
      if (ErrorEvent)
        ErrorEvent(this, E, Action);
      if (Action == daFail)
        throw;
      if (Action == daAbort)
        throw EAbort(QString());
    }
  }
}

void TDataSet::InitRecord(TRecordBuffer Buffer, TBookmarkFlag Flag) {
  InternalInitRecord(Buffer);
  ClearCalcFields(Buffer);
  SetBookmarkFlag(Buffer, Flag);
}

void TDataSet::CheckCanModify() {
  if (!CanModify())
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeInsert);
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  // A failing new-record handler must not leave a half-started insert, so the state goes back to
  // browse and a real record is loaded before the error goes on.
  try {
    DoOnNewRecord();
  } catch (...) {
    SetState(dsBrowse);
    Resync();
    throw;
  }
  // Values filled in by DoOnNewRecord do not count as changes. CheckBrowseMode therefore cancels
  // an untouched new record instead of posting it.
  FModified = false;
  Fire(AfterInsert);
  DoAfterScroll();
  DataEvent(deDataSetChange);
}

void TDataSet::Append() {
  BeginInsertAppend();
  InternalLast();
  CursorPosChanged();
  InitRecord(FActiveBuf, bfEOF);
  InternalInsert();
  FBof = false;
  FEof = true;
  EndInsertAppend();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  // The new record goes in relative to the current one, so the cursor must be there before
  // InternalInsert.
  SyncCursor();
  InitRecord(FActiveBuf, bfInserted);
  InternalInsert();
  FBof = FEof = false;
  EndInsertAppend();
}

void TDataSet::Edit() {
  // Calling Edit again during an edit or insert is harmless and fires no events.
  if (FState == dsEdit || FState == dsInsert)
    return;
  CheckActive();
  CheckCanModify();
  // There is nothing to edit in an empty dataset, so a new record is started instead.
  if (!FHasRecord) {
    Append();
    return;
  }
  CheckBrowseMode();
  Fire(BeforeEdit);
  SyncCursor();
  // The state changes only after InternalEdit succeeds; a failure leaves the dataset browsing.
  CheckOperation([this] { InternalEdit(); }, OnEditError);
  GetCalcFields(FActiveBuf);
  SetState(dsEdit);
  DataEvent(deRecordChange);
  Fire(AfterEdit);
}

void TDataSet::Post() {
  switch (FState) {
  case dsEdit:
  case dsInsert:
    // Links hear this while the state is still dsEdit or dsInsert, before BeforePost and the
    // write.
    DataEvent(deCheckBrowseMode);
    Fire(BeforePost);
    // If the write fails, the exception skips SetState, and the dataset stays in its edit or
    // insert state with the user's values.
    CheckOperation([this] { InternalPost(); }, OnPostError);
    SetState(dsBrowse);
    Resync();
    Fire(AfterPost);
    break;
  case dsSetKey:
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    break;
  default: CheckActive(); break;
  }
}

void TDataSet::Cancel() {
  switch (FState) {
  case dsEdit:
  case dsInsert: {
    DataEvent(deCheckBrowseMode);
    Fire(BeforeCancel);
    // Remembered now because SetState below overwrites FState. Only leaving an insert changes the
    // current record, so only then do the scroll events fire.
    const bool Scroll = FState == dsInsert;
    if (Scroll)
      DoBeforeScroll();
    InternalCancel();
    SetState(dsBrowse);
    Resync();
    Fire(AfterCancel);
    if (Scroll)
      DoAfterScroll();
    break;
  }
  case dsSetKey:
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    break;
  default: break;
  }
}

void TDataSet::Delete() {
  CheckActive();
  // A record that was never posted has nothing to delete; the insert or key entry is cancelled
  // instead.
  if (FState == dsInsert || FState == dsSetKey) {
    Cancel();
    return;
  }
  if (!FHasRecord)
    DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  DataEvent(deCheckBrowseMode);
  Fire(BeforeDelete);
  DoBeforeScroll();
  SyncCursor();
  CheckOperation([this] { InternalDelete(); }, OnDeleteError);
  // Delete may start in dsEdit, so the state is brought back to browse before the next record is
  // loaded.
  SetState(dsBrowse);
  Resync();
  Fire(AfterDelete);
  DoAfterScroll();
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  Fire(BeforeRefresh);
  SyncCursor();
  InternalRefresh();
  Resync();
  Fire(AfterRefresh);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  // Sent before FState and FModified are looked at, so a change made by a link during this event
  // still decides between Post and Cancel.
  DataEvent(deCheckBrowseMode);
  switch (FState) {
  case dsEdit:
  case dsInsert:
    if (FModified)
      Post();
    else
      Cancel();
    break;
  case dsSetKey: Post(); break;
  default: break;
  }
}

// Values go to fields by position. An invalid QVariant skips its field, and surplus values are
// ignored: {1, invalid, "x"} sets fields 0 and 2. If an assignment or the post fails, the record
// is cancelled and the error goes on.
void TDataSet::SetFieldsAndPost(const QVariantList &Values) {
  try {
    for (int I = 0; I < Values.size() && I < FieldCount(); ++I)
      if (Values[I].isValid())
        Fields(I)->SetAsVariant(Values[I]);
    Post();
  } catch (...) {
    Cancel();
    throw;
  }
}

void TDataSet::AppendRecord(const QVariantList &Values) {
  Append();
  SetFieldsAndPost(Values);
}

void TDataSet::InsertRecord(const QVariantList &Values) {
  Insert();
  SetFieldsAndPost(Values);
}

// --- bookmarks and searching

TBookmark TDataSet::Bookmark() {
  CheckActive();
  TBookmark B;
  // A record still being inserted gives an empty bookmark, which GotoBookmark ignores.
  if (FHasRecord && FState != dsInsert)
    GetBookmarkData(FActiveBuf, B);
  return B;
}

void TDataSet::GotoBookmark(const TBookmark &Value) {
  if (Value.isEmpty())
    return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(Value);
  Resync();
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark &) {
  return false;
}

bool TDataSet::Locate(const QString &, const QVariant &, TLocateOptions) {
  return false;
}

QVariant TDataSet::Lookup(const QString &, const QVariant &, const QString &) {
  return {};
}

bool TDataSet::FindRecord(bool, bool) {
  FFound = false;
  return false;
}

// Raises for every field; a null Field is reported with an empty name.
std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField *Field, TBlobStreamMode) {
  DatabaseErrorFmt(QStringLiteral("Field '%s' is not a blob field"),
                   {Field ? Field->FieldName() : QString()});
}
