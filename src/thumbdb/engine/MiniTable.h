#pragma once
// TMiniTable: one table of a database as a dataset. Open it by DatabaseName and TableName,
// order it with IndexName (empty: the primary index, else append order), walk it, edit it, and
// restrict the visible rows with a filter expression, a range or a master dataset. Rows another
// dataset appends show after Refresh. One thread at a time.

#include <functional>
#include <vector>

#include <QVariant>

#include "MiniTableIO.h"
#include "TDEDataSet.h"
#include "platform/base/data/DataSource.h"

class TMiniTable : public TTDEDataSet {
  Q_OBJECT

public:
  explicit TMiniTable(QObject *AOwner = nullptr);
  ~TMiniTable() override;

  const QString &TableName() const { return FTableName; }
  void SetTableName(const QString &Value);
  // Clears TableName and IndexName too.
  void SetDatabaseName(const QString &Value) override;
  const QString &IndexName() const { return FIndexName; }
  void SetIndexName(const QString &Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool DataSetReadOnly() const override { return FReadOnly; }
  TIndexDefs &IndexDefs() { return FIndexDefs; }
  const QString &MasterFields() const { return FMasterLink.FieldNames(); }
  void SetMasterFields(const QString &Value);
  TDataSource *MasterSource() const { return FMasterLink.DataSource(); }
  // Raises "Circular datalinks are not allowed" for a source that leads back here.
  void SetMasterSource(TDataSource *Value);

  // Deletes every row of the table (open or closed); the data stays in the file until compacting.
  void EmptyTable();

  // The changes posted between StartTransaction and Commit reach other processes together (the
  // writer lock is held in between) and show here at once. StartTransaction reads the table
  // again first, and refreshes, when another process changed it since it was loaded. No
  // rollback: a failed post leaves the ones before it. Closing the table commits.
  void StartTransaction();
  void Commit();
  bool InTransaction() const { return FTransactions > 0; }

  void SetFiltered(bool Value) override;
  void SetFilterOptions(TFilterOptions Value) override;
  bool Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options) override;
  QVariant Lookup(const QString &KeyFields, const QVariant &KeyValues, const QString &ResultFields) override;
  bool BookmarkValid(const TBookmark &Value) override;

  // Key editing: SetKey clears the search key and enters dsSetKey, EditKey keeps it; GotoKey
  // moves to the first row of the current index equal to it.
  void SetKey();
  void EditKey();
  bool GotoKey();
  // Ranges on the current index: the keys are edited in dsSetKey, then applied.
  void SetRangeStart();
  void SetRangeEnd();
  void ApplyRange();
  void CancelRange();
  void SetRange(const QVariantList &StartValues, const QVariantList &EndValues);

  TMiniTableIO *TableIO() const { return FTableIO; }
  // The current index (-1: physical order).
  int IndexNumber() const { return FIndexNumber; }

  std::function<void(QObject *Sender, int Percent)> OnFilterProgress;

protected:
  void SetFilterText(const QString &Value) override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalFirst() override { FPosition = -1; }
  void InternalLast() override { FPosition = static_cast<int>(FVisible.size()); }
  void InternalPost() override;
  void InternalDelete() override;
  void InternalRefresh() override;
  void InternalGotoBookmark(const TBookmark &Bookmark) override;
  void InternalHandleException() override {}
  bool GetCanModify() override;
  int GetRecordCount() override { return static_cast<int>(FVisible.size()); }
  int GetRecNo() override;
  void SetRecNoValue(int Value) override;
  bool FindRecord(bool Restart, bool GoForward) override;
  void DoAfterOpen() override;
  TDataSource *GetDataSource() const override { return FMasterLink.DataSource(); }

private:
  void ReadRecordData(TRecordBuffer Buffer, const TMiniRecordEntry &Entry);
  void SelectIndex();
  void ActivateFilter();
  void DeactivateFilter();
  bool TestRow(const TMiniRecordEntry &Entry);
  void ParseFilter();
  void ApplyRangeKeys(int KeyFieldCount);
  int CurrentListNo() const { return FIndexNumber + 1; }
  // Where an entry placed at StoragePos of the current storage list goes in the visible list.
  int VisiblePosition(const TMiniRecordEntry &Entry, int StoragePos) const;
  void OnStorageChange(int ListNo, int OldPos, int NewPos, const TMiniRecordEntry &Entry);
  // Finds the row of KeyFields = Values; -1 when none.
  int FindRow(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options);
  void MasterChanged();
  void MasterDisabled();
  void CheckTableWritable();

  QString FTableName;
  QString FIndexName;
  bool FReadOnly = false;
  TIndexDefs FIndexDefs;
  TMiniTableIO *FTableIO = nullptr;
  TMiniRecordList FVisible;
  int FIndexNumber = -1;
  bool FRangeActive = false;
  int FRangeFieldCount = 0;
  int FTransactions = 0;
  TMasterDataLink FMasterLink;
};
