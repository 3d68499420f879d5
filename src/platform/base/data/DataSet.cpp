/*
 * Opens and closes a dataset, manages its field objects and state, and passes its events to the
 * linked data sources. SetActive drives the storage through the virtual operations and enters
 * dsBrowse only after the first fetch. CreateFields has to come before BindFields, which walks the
 * fields that exist by then. State changes made with SetState reach the sources through DataEvent,
 * where DisableControls can hold other events back.
 */
#include "DataSet.h"

#include <algorithm>
#include <utility>

#include "DataSource.h"
#include "platform/base/Stream.h"

TDataSet::TDataSet(QObject *AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet() {
  // A concrete dataset has closed itself; what is left are links and persistent fields.
  const auto Sources = FDataSources;
  // The loop walks a copy, so a source that removes itself from FDataSources meanwhile does not
  // upset the iteration.
  for (TDataSource *S : Sources)
    S->SetDataSet(nullptr);
  FFields.clear();
}

// --- opening and closing

void TDataSet::SetActive(bool Value) {
  if (Value == Active())
    return;
  if (Value) {
    DoBeforeOpen();
    try {
      SetState(dsOpening);
      OpenCursor();
      FActiveBuf = AllocRecordBuffer();
      FScratchBuf = AllocRecordBuffer();
      FBof = true;
      FEof = false;
      FHasRecord = false;
      FModified = false;
      InternalFirst();
      // If no first record arrives, FEof joins the FBof set above, which marks the dataset as
      // empty.
      if (!Fetch(gmNext))
        FEof = true;
      FCursorSynced = true;
    } catch (...) {
      // A failed opening is undone before the sources are told, so they find a closed dataset. A
      // second error from CloseCursor is swallowed to let the first one reach the caller.
      FState = dsInactive;
      FreeBuffers();
      try {
        CloseCursor();
      } catch (...) {
      }
      DataEvent(deUpdateState);
      throw;
    }
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty())
      DoAfterScroll();
  } else {
    DoBeforeClose();
    // Sources hear of the closing while the buffers still exist; CloseCursor then runs with the
    // buffers gone and the state already inactive.
    SetState(dsInactive);
    FreeBuffers();
    CloseCursor();
    FHasRecord = false;
    FBof = FEof = true;
    DoAfterClose();
  }
}

void TDataSet::OpenCursor() {
  InternalOpen();
}

void TDataSet::CloseCursor() {
  InternalClose();
}

void TDataSet::FreeBuffers() {
  if (FActiveBuf)
    FreeRecordBuffer(FActiveBuf);
  if (FScratchBuf)
    FreeRecordBuffer(FScratchBuf);
  // FCalcBuf is only reset, since SetActive allocates just the other two buffers.
  FActiveBuf = FScratchBuf = FCalcBuf = nullptr;
}

// --- fields

TField *TDataSet::FindField(const QString &FieldName) const {
  for (const auto &F : FFields)
    if (F->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
      return F.get();
  return nullptr;
}

TField *TDataSet::FieldByName(const QString &FieldName) const {
  TField *F = FindField(FieldName);
  if (!F)
    DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {FieldName});
  return F;
}

TField *TDataSet::AddField(TFieldType DataType, const QString &FieldName, int Size, TFieldKind Kind) {
  CheckInactive();
  if (FindField(FieldName))
    DatabaseErrorFmt(QStringLiteral("Duplicate field name '%s'"), {FieldName});
  std::unique_ptr<TField> F = CreateFieldOfType(DataType, Size);
  F->SetFieldName(FieldName);
  F->SetFieldKind(Kind);
  F->FDataSet = this;
  FFields.push_back(std::move(F));
  return FFields.back().get();
}

void TDataSet::CreateFields() {
  // Remembers whether the fields are made here, so that DestroyFields drops these and keeps
  // persistent ones.
  FDefaultFields = FFields.empty();
  if (!FDefaultFields)
    return;
  for (int I = 0; I < FFieldDefs.Count(); ++I) {
    const TFieldDef *D = FFieldDefs.Items(I);
    std::unique_ptr<TField> F = CreateFieldOfType(D->DataType(), D->Size());
    F->SetFieldName(D->Name());
    F->FDataSet = this;
    FFields.push_back(std::move(F));
  }
}

void TDataSet::BindFields(bool Binding) {
  FCalcFieldsSize = 0;
  for (auto &F : FFields) {
    if (!Binding) {
      F->FFieldNo = 0;
      continue;
    }
    if (F->Calculated()) {
      F->FFieldNo = 0;
      // Calculated fields are packed one after another, each taking its data size plus one byte:
      // sizes 4 and 8 give offsets 0 and 5 and a total of 14.
      F->FOffset = FCalcFieldsSize;
      FCalcFieldsSize += F->DataSize() + 1;
      continue;
    }
    const TFieldDef *D = FFieldDefs.Find(F->FieldName());
    if (!D)
      DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {F->FieldName()});
    // Types must match exactly, except that one blob type may stand for another. The temporary
    // field exists only to answer IsBlob for the definition's type.
    const bool SameKind =
        D->DataType() == F->DataType() || (F->IsBlob() && CreateFieldOfType(D->DataType(), 0)->IsBlob());
    if (!SameKind)
      DatabaseErrorFmt(QStringLiteral("Type mismatch for field '%s', expecting: %s actual: %s"),
                       {F->FieldName(), FieldTypeName(F->DataType()), FieldTypeName(D->DataType())});
    F->FFieldNo = D->FieldNo();
    // The definition's size replaces whatever size a persistent string field was given.
    if (D->DataType() == ftString || D->DataType() == ftFixedChar)
      F->SetSize(D->Size());
  }
}

void TDataSet::DestroyFields() {
  if (FDefaultFields)
    FFields.clear();
  FDefaultFields = false;
}

// --- state

void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value)
    return;
  FState = Value;
  FModified = false;
  DataEvent(deUpdateState);
}

TDataSetState TDataSet::SetTempState(TDataSetState Value) {
  // Unlike SetState, this sends no event and keeps FModified, so a short switch for calculating or
  // filtering goes unnoticed by the sources.
  const TDataSetState Old = FState;
  FState = Value;
  return Old;
}

void TDataSet::RestoreState(TDataSetState Value) {
  FState = Value;
}

void TDataSet::CheckActive() const {
  if (FState == dsInactive)
    DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const {
  if (FState != dsInactive)
    DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::CheckFieldWritable(TField *Field) const {
  switch (FState) {
  case dsEdit:
  case dsInsert:
  case dsSetKey:
  case dsFilter:
  case dsNewValue:
  case dsInternalCalc: break;
  case dsCalcFields:
    if (!Field->Calculated())
      DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    break;
  default: DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
  }
}

// --- events and links

void TDataSet::DataEvent(TDataEvent Event, TField *Field) {
  if (Event == deFieldChange && Field) {
    // Calculated fields neither mark the record modified nor start a recalculation; otherwise a
    // calculation that sets them would trigger itself again.
    if (!Field->Calculated()) {
      FModified = true;
      if (FState != dsSetKey && FAutoCalcFields && FCalcFieldsSize > 0 && FActiveBuf)
        GetCalcFields(FActiveBuf);
    }
  }
  if (FDisableCount > 0) {
    // While controls are disabled, held-back changes collapse into one deDataSetChange sent by
    // EnableControls. State updates still pass, and deCheckBrowseMode is dropped without a trace.
    if (Event != deUpdateState && Event != deCheckBrowseMode)
      FPendingChange = true;
    if (Event != deUpdateState)
      return;
  }
  const auto Sources = FDataSources;
  for (TDataSource *S : Sources)
    S->DataEvent(Event, Field);
}

void TDataSet::DisableControls() {
  ++FDisableCount;
}

void TDataSet::EnableControls() {
  if (FDisableCount == 0)
    return;
  // Calls nest: after two DisableControls, only the second EnableControls sends the pending
  // change.
  if (--FDisableCount == 0 && FPendingChange) {
    FPendingChange = false;
    DataEvent(deDataSetChange);
  }
}

void TDataSet::AddDataSource(TDataSource *Source) {
  if (std::find(FDataSources.begin(), FDataSources.end(), Source) == FDataSources.end())
    FDataSources.push_back(Source);
}

void TDataSet::RemoveDataSource(TDataSource *Source) {
  FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), Source), FDataSources.end());
}

bool TDataSet::IsLinkedTo(TDataSource *Source) const {
  // Caps the walk at 999 sources, so a master chain that loops without reaching this dataset ends
  // with false instead of running forever.
  int Guard = 0;
  while (Source && ++Guard < 1000) {
    const TDataSet *D = Source->DataSet();
    if (!D)
      return false;
    if (D == this)
      return true;
    Source = D->GetDataSource();
  }
  return false;
}
