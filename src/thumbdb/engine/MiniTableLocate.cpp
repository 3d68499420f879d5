// Finding rows of a TMiniTable: Locate, Lookup, key editing, ranges and the master link.

#include <cstring>

#include "FieldBuffers.h"
#include "MiniDBConsts_p.h"
#include "MiniTable.h"
#include "ValueCompare.h"

using namespace minidb;

namespace {

// A single key field takes the value whole. Several fields need a list; a value that doesn't
// convert to one gives an empty list, which FindRow rejects by its size check.
QVariantList ValuesOf(const QVariant &KeyValues, int Count) {
  if (Count == 1)
    return {KeyValues};
  return KeyValues.toList();
}

} // namespace

// Returns a row of FVisible, not a record number, or -1 when no visible record matches. The cursor
// stays where it is, so Locate and Lookup can share this. An index that fits is used for the
// search; otherwise the visible rows are scanned in order.
int TMiniTable::FindRow(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  const QStringList Names = SplitFieldNames(KeyFields);
  std::vector<TField *> Keys;
  for (const QString &N : Names)
    Keys.push_back(FieldByName(N));
  const QVariantList Values = ValuesOf(KeyValues, static_cast<int>(Keys.size()));
  if (Keys.empty() || Values.size() != static_cast<qsizetype>(Keys.size()))
    DatabaseError(SGeneralError);

  // The key values go into a scratch record through the fields, in filter state.
  TRecordBuffer Key = FKeyBuffers[kiSave];
  InitKeyBuffer(Key);
  // In dsFilter the field setters write to FFilterBuffer, here pointed at Key, and SetFieldData
  // sends no deFieldChange. The values thus get the fields' own conversion to stored form without
  // touching the current record.
  InTempState(dsFilter, FFilterBuffer, Key, [&] {
    for (size_t I = 0; I < Keys.size(); ++I) {
      // Calculated fields have no column in the table, so there is nothing to compare them with.
      if (Keys[I]->Calculated() || Keys[I]->FieldNo() <= 0)
        DatabaseErrorFmt(SFieldNotFound, {Keys[I]->FieldName()});
      Keys[I]->SetAsVariant(Values[static_cast<qsizetype>(I)]);
    }
  });

  TFieldBuffers B;
  // The items of B point into Key, so that buffer must stay unchanged until the search is over.
  BuildFieldBuffers(Key, B);
  const bool Partial = Options.testFlag(loPartialKey);
  const bool Ci = Options.testFlag(loCaseInsensitive);

  // An index on exactly these fields, in this order, with the same case rule for texts.
  for (int X = 0; X < FTableIO->IndexDefs().Count(); ++X) {
    const TMiniIndexDef *D = FTableIO->IndexDefs().Items(X);
    if (D->FieldNumbers.size() != Keys.size())
      continue;
    bool Same = true, AnyText = false;
    for (size_t I = 0; I < Keys.size() && Same; ++I) {
      // Index definitions count fields from 0, FieldNo from 1. An index holding 2, 0 serves key
      // fields numbered 3 and 1 in that order, but not 1 and 3.
      Same = D->FieldNumbers[I] == Keys[I]->FieldNo() - 1;
      AnyText = AnyText || IsTextFieldType(Keys[I]->DataType());
    }
    // The case rule matters only when a text field takes part: an index on numbers alone fits
    // whether or not loCaseInsensitive is given.
    if (!Same || (AnyText && D->Options.testFlag(tiCaseInsensitive) != Ci))
      continue;
    int Outcome = 0;
    const int P = FTableIO->SearchIndexBound(B, X, Partial, 0, Outcome, true);
    // The answer of a fitting index is final; a miss here does not fall through to the scan below.
    if (Outcome != 0)
      return -1;
    // Index X keeps its records in list X + 1. The hit is a place in that list, so the record
    // number is used to find its row in FVisible; a record left out by a filter or range gives -1.
    const int32_t RecNo = FTableIO->List(X + 1)[static_cast<size_t>(P)].RecNo;
    for (size_t I = 0; I < FVisible.size(); ++I)
      if (FVisible[I].RecNo == RecNo)
        return static_cast<int>(I);
    return -1;
  }
  for (size_t R = 0; R < FVisible.size(); ++R) {
    bool All = true;
    for (size_t I = 0; I < Keys.size() && All; ++I)
      All = FTableIO->CompareField(B, Keys[I]->FieldNo() - 1, FVisible[R], Partial, Ci) == 0;
    if (All)
      return static_cast<int>(R);
  }
  return -1;
}

bool TMiniTable::Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options) {
  const int Row = FindRow(KeyFields, KeyValues, Options);
  // Found is set for a miss as well, while the scroll events and the move happen only after a hit.
  SetFound(Row >= 0);
  if (Row < 0)
    return false;
  DoBeforeScroll();
  FPosition = Row;
  Resync();
  DoAfterScroll();
  return true;
}

// Matches whole values with case respected and leaves the cursor alone. A miss gives an invalid
// QVariant, one result field its plain value, several a list in the order named.
QVariant TMiniTable::Lookup(const QString &KeyFields, const QVariant &KeyValues,
                            const QString &ResultFields) {
  const int Row = FindRow(KeyFields, KeyValues, {});
  if (Row < 0)
    return {};
  // FindRow is finished with the kiSave buffer by now, so it can be reused for the record found.
  TRecordBuffer Buf = FKeyBuffers[kiSave];
  ReadRecordData(Buf, FVisible[static_cast<size_t>(Row)]);
  // Calculated fields must be filled in before the fields are read below, since they may be among
  // the results.
  GetCalcFields(Buf);
  QVariantList Result;
  InTempState(dsFilter, FFilterBuffer, Buf, [&] {
    for (const QString &N : SplitFieldNames(ResultFields))
      Result << FieldByName(N)->AsVariant();
  });
  return Result.size() == 1 ? Result[0] : QVariant(Result);
}

// --- keys and ranges

void TMiniTable::SetKey() {
  CheckBrowseMode();
  FKeyBuffer = FKeyBuffers[kiLookup];
  // Clearing separates this from EditKey, which keeps the values entered before so that single
  // fields can be changed.
  InitKeyBuffer(FKeyBuffer);
  SetState(dsSetKey);
  DataEvent(deDataSetChange);
}

void TMiniTable::EditKey() {
  CheckBrowseMode();
  if (!FKeyBuffer)
    FKeyBuffer = FKeyBuffers[kiLookup];
  SetState(dsSetKey);
  DataEvent(deDataSetChange);
}

// Searches the active index for the key entered after SetKey. On a miss, or when the record is not
// among the visible rows, the cursor stays and no scroll event is sent.
bool TMiniTable::GotoKey() {
  CheckBrowseMode();
  if (FIndexNumber < 0)
    DatabaseError(SNoIndexActive);
  TFieldBuffers B;
  BuildFieldBuffers(FKeyBuffers[kiLookup], B);
  int Outcome = 0;
  const int P = FTableIO->SearchIndexBound(B, FIndexNumber, false, 0, Outcome, true);
  if (Outcome != 0)
    return false;
  const int32_t RecNo = FTableIO->List(CurrentListNo())[static_cast<size_t>(P)].RecNo;
  for (size_t I = 0; I < FVisible.size(); ++I)
    if (FVisible[I].RecNo == RecNo) {
      DoBeforeScroll();
      FPosition = static_cast<int>(I);
      Resync();
      DoAfterScroll();
      return true;
    }
  return false;
}

// Field assignments that follow go to the range start buffer, because ActiveRecBuf returns
// FKeyBuffer in dsSetKey. They take effect when ApplyRange runs.
void TMiniTable::SetRangeStart() {
  CheckBrowseMode();
  FKeyBuffer = FKeyBuffers[kiRangeStart];
  InitKeyBuffer(FKeyBuffer);
  SetState(dsSetKey);
}

void TMiniTable::SetRangeEnd() {
  CheckBrowseMode();
  FKeyBuffer = FKeyBuffers[kiRangeEnd];
  InitKeyBuffer(FKeyBuffer);
  SetState(dsSetKey);
}

// Rebuilds FVisible from the complete list of the active index, so a new range replaces the last
// one instead of narrowing it. FPosition is left at -1, and callers go on to First. An empty table
// still gets an active range, with no rows.
void TMiniTable::ApplyRangeKeys(int KeyFieldCount) {
  if (FIndexNumber < 0)
    DatabaseError(SNoIndexActive);
  const TMiniRecordList &All = FTableIO->List(CurrentListNo());
  FVisible.clear();
  if (!All.empty()) {
    TFieldBuffers S, E;
    BuildFieldBuffers(FKeyBuffers[kiRangeStart], S);
    BuildFieldBuffers(FKeyBuffers[kiRangeEnd], E);
    int OutS = 0, OutE = 0;
    int Start = FTableIO->SearchIndexBound(S, FIndexNumber, false, KeyFieldCount, OutS, true);
    int End = FTableIO->SearchIndexBound(E, FIndexNumber, false, KeyFieldCount, OutE, false);
    // A nonzero outcome means no exact hit, and the bound may rest on a neighbour outside the
    // range. With keys 10, 20, 30 and the range 15 to 25, a start resting on row 0 with outcome 1
    // moves to 1, and an end resting on row 2 with outcome -1 moves to 1, leaving just 20.
    if (OutS == 1)
      ++Start;
    if (OutE == -1)
      --End;
    for (int I = std::max(Start, 0); I <= End && I < static_cast<int>(All.size()); ++I)
      FVisible.push_back(All[static_cast<size_t>(I)]);
  }
  FRangeActive = true;
  FRangeFieldCount = KeyFieldCount;
  FPosition = -1;
}

void TMiniTable::ApplyRange() {
  CheckBrowseMode();
  // Without an index the count is 0 and ApplyRangeKeys raises the error.
  const int Keys = FIndexNumber >= 0
                       ? static_cast<int>(FTableIO->IndexDefs().Items(FIndexNumber)->FieldNumbers.size())
                       : 0;
  ApplyRangeKeys(Keys);
  First();
}

void TMiniTable::CancelRange() {
  CheckBrowseMode();
  if (!FRangeActive)
    return;
  SelectIndex();
  if (Filtered())
    ActivateFilter();
  else
    First();
}

void TMiniTable::SetRange(const QVariantList &StartValues, const QVariantList &EndValues) {
  if (FIndexNumber < 0) {
    // A closed table reports that it is closed rather than that it lacks an index.
    CheckActive();
    DatabaseError(SNoIndexActive);
  }
  const TMiniIndexDef *D = FTableIO->IndexDefs().Items(FIndexNumber);
  auto Fill = [&](TKeyIndex K, const QVariantList &Values) {
    CheckBrowseMode();
    FKeyBuffer = FKeyBuffers[K];
    InitKeyBuffer(FKeyBuffer);
    SetState(dsSetKey);
    try {
      // Values beyond the index's fields are ignored, and index fields without a value keep the
      // cleared state from InitKeyBuffer.
      for (qsizetype I = 0; I < Values.size() && I < static_cast<qsizetype>(D->FieldNumbers.size()); ++I)
        for (int F = 0; F < FieldCount(); ++F)
          if (Fields(F)->FieldNo() == D->FieldNumbers[static_cast<size_t>(I)] + 1)
            Fields(F)->SetAsVariant(Values[I]);
    } catch (...) {
      // A value that a field refuses must not leave the table in dsSetKey.
      SetState(dsBrowse);
      throw;
    }
    SetState(dsBrowse);
  };
  Fill(kiRangeStart, StartValues);
  Fill(kiRangeEnd, EndValues);
  // The longer list sets how many fields count. With start values 5 and end values 5, 9 it is two,
  // and the start's second field compares as its cleared value.
  ApplyRangeKeys(static_cast<int>(std::max(StartValues.size(), EndValues.size())));
  First();
}

void TMiniTable::MasterChanged() {
  if (!Active() || FIndexNumber < 0)
    return;
  // ApplyRangeKeys takes rows straight from the index list without testing the filter, so
  // filtering is switched off first.
  if (Filtered())
    SetFiltered(false);
  CheckBrowseMode();
  const TMiniIndexDef *D = FTableIO->IndexDefs().Items(FIndexNumber);
  const auto &Masters = FMasterLink.Fields();
  const TDataSetState Old = SetTempState(dsSetKey);
  try {
    // Both ends get the same master values, which leaves the detail rows equal to them. One master
    // field holding 7 gives the range 7 to 7 over the first index field.
    for (TKeyIndex K : {kiRangeStart, kiRangeEnd}) {
      FKeyBuffer = FKeyBuffers[K];
      InitKeyBuffer(FKeyBuffer);
      for (size_t I = 0; I < Masters.size() && I < D->FieldNumbers.size(); ++I)
        for (int F = 0; F < FieldCount(); ++F)
          if (Fields(F)->FieldNo() == D->FieldNumbers[I] + 1)
            Fields(F)->SetAsVariant(Masters[I]->AsVariant());
    }
  } catch (...) {
    RestoreState(Old);
    throw;
  }
  RestoreState(Old);
  ApplyRangeKeys(static_cast<int>(Masters.size()));
  First();
}

void TMiniTable::MasterDisabled() {
  if (!Active() || !FRangeActive)
    return;
  SelectIndex();
  Resync();
  if (Filtered())
    ActivateFilter();
  else
    First();
  FRangeActive = false;
}
