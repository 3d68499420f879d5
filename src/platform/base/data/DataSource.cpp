/*
 * Carries dataset events to the data links and keeps each link's active flag in step with the
 * dataset. An event enters at TDataSource::DataEvent, goes to every joined link, and ends in one
 * of the link's virtual hooks. State changes take another path, through UpdateActive, which calls
 * ActiveChanged only when the flag flips. TMasterDataLink builds on these hooks to follow chosen
 * master fields. Loops over the links walk a copy of the list, because a hook may join or leave
 * links.
 */
#include "DataSource.h"

#include <algorithm>

#include <QRegularExpression>

#include "DataSet.h"

QStringList SplitFieldNames(const QString &Names) {
  QStringList R;
  // For example, " ID; Name,," gives "ID" and "Name".
  for (const QString &S : Names.split(QRegularExpression(QStringLiteral("[;,]")))) {
    const QString T = S.trimmed();
    if (!T.isEmpty())
      R << T;
  }
  return R;
}

TDataSource::TDataSource(QObject *AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  // Each SetDataSource(nullptr) erases its link from FDataLinks, so the loop needs its own copy.
  // The links live on without a source.
  const auto Links = FDataLinks;
  for (TDataLink *L : Links)
    L->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet *Value) {
  if (Value == FDataSet)
    return;
  // Checked before anything changes, so a refused dataset leaves the old connection in place.
  if (Value && Value->IsLinkedTo(this))
    DatabaseError(QStringLiteral("Circular datalinks are not allowed"));
  if (FDataSet)
    FDataSet->RemoveDataSource(this);
  FDataSet = Value;
  if (FDataSet)
    FDataSet->AddDataSource(this);
  UpdateLinks();
}

void TDataSource::SetEnabled(bool Value) {
  FEnabled = Value;
  UpdateLinks();
}

TDataSetState TDataSource::State() const {
  return FDataSet && FEnabled ? FDataSet->State() : dsInactive;
}

void TDataSource::UpdateLinks() {
  const auto Links = FDataLinks;
  for (TDataLink *L : Links)
    L->UpdateActive();
}

void TDataSource::DataEvent(TDataEvent Event, TField *Field) {
  // Passed on even when disabled: State() then reports dsInactive, and the links must learn of it.
  if (Event == deUpdateState) {
    UpdateLinks();
    return;
  }
  if (!FEnabled)
    return;
  const auto Links = FDataLinks;
  for (TDataLink *L : Links)
    L->DataEvent(Event, Field);
}

TDataLink::~TDataLink() {
  // In a destructor virtual calls stop at this class, so a derived ActiveChanged does not run
  // here.
  SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource *Value) {
  if (Value == FDataSource)
    return;
  if (FDataSource) {
    auto &L = FDataSource->FDataLinks;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
  }
  FDataSource = Value;
  if (FDataSource)
    FDataSource->FDataLinks.push_back(this);
  UpdateActive();
}

TDataSet *TDataLink::DataSet() const {
  return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TDataLink::UpdateActive() {
  const bool Now = FDataSource && FDataSource->State() != dsInactive;
  if (Now == FActive)
    return;
  FActive = Now;
  ActiveChanged();
}

void TDataLink::DataEvent(TDataEvent Event, TField *Field) {
  if (!FActive)
    return;
  // By default the hooks fall through: a scroll counts as a dataset change, which counts as a
  // change of the whole record.
  switch (Event) {
  case deFieldChange:
  case deRecordChange: RecordChanged(Field); break;
  case deDataSetChange:
  case deLayoutChange: DataSetChanged(); break;
  case deDataSetScroll: DataSetScrolled(); break;
  case deCheckBrowseMode: CheckBrowseMode(); break;
  default: break;
  }
}

void TMasterDataLink::SetFieldNames(const QString &Value) {
  FFieldNames = Value;
  UpdateFields();
}

void TMasterDataLink::UpdateFields() {
  // Emptied first, so an inactive link keeps no pointers to the master's fields.
  FFields.clear();
  if (!Active())
    return;
  for (const QString &N : SplitFieldNames(FFieldNames))
    FFields.push_back(DataSet()->FieldByName(N));
}

void TMasterDataLink::ActiveChanged() {
  // Fields are looked up before OnMasterChange runs, so the handler sees the current ones.
  UpdateFields();
  if (Active()) {
    if (OnMasterChange)
      OnMasterChange();
  } else if (OnMasterDisable) {
    OnMasterDisable();
  }
}

void TMasterDataLink::RecordChanged(TField *Field) {
  if (!OnMasterChange || !FDetail->Active())
    return;
  // A null Field means the whole record changed; a single field matters only if it is in the list.
  if (Field && std::find(FFields.begin(), FFields.end(), Field) == FFields.end())
    return;
  OnMasterChange();
}

void TMasterDataLink::CheckBrowseMode() {
  // Settles a pending detail edit, by post or cancel, before the master goes on.
  if (FDetail->Active())
    FDetail->CheckBrowseMode();
}
