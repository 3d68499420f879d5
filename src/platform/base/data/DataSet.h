#pragma once
// TDataSet: the cursor of the data-access classes. It keeps one active record buffer (plus a
// scratch buffer for moving), the state machine (browse, edit, insert, set-key, calc-fields,
// filter), the field objects and the events; a concrete dataset supplies the record buffers,
// the records and the storage through the protected virtual operations. Used from one thread at
// a time. Concrete datasets call Close() in their destructors.

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QVariant>

#include "DBError.h"
#include "DBTypes.h"
#include "Field.h"
#include "FieldDefs.h"
#include "platform/base/Component.h"
#include "platform/base/Stream.h"

class TDataSet;
class TDataSource;

using TDataSetNotifyEvent = std::function<void(TDataSet *DataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)>;
using TFilterRecordEvent = std::function<void(TDataSet *DataSet, bool &Accept)>;

class TDataSet : public TComponent {
  Q_OBJECT

public:
  explicit TDataSet(QObject *AOwner = nullptr);
  ~TDataSet() override;

  bool Active() const { return FState != dsInactive; }
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return FState; }
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }
  bool IsEmpty() const { return !FHasRecord && FState != dsInsert; }
  bool Modified() const { return FModified; }
  bool CanModify() { return GetCanModify(); }
  bool Found() const { return FFound; }

  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  int MoveBy(int Distance);
  int RecordCount();
  // 1-based number of the current record.
  int RecNo();
  void SetRecNo(int Value);

  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void Refresh();
  // Posts pending changes when modified, else cancels them.
  void CheckBrowseMode();
  // Appends a record with Values in field order (an invalid QVariant leaves a field as is).
  void AppendRecord(const QVariantList &Values);
  void InsertRecord(const QVariantList &Values);

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TField *Fields(int Index) const { return FFields.at(static_cast<size_t>(Index)).get(); }
  TField *FindField(const QString &FieldName) const;
  // Raises "Field '%s' not found".
  TField *FieldByName(const QString &FieldName) const;
  TFieldDefs &FieldDefs() { return FFieldDefs; }
  // Adds a persistent field object to a closed dataset. Datasets with persistent fields make
  // no default fields when they open.
  TField *AddField(TFieldType DataType, const QString &FieldName, int Size = 0, TFieldKind Kind = fkData);

  TBookmark Bookmark();
  void SetBookmark(const TBookmark &Value) { GotoBookmark(Value); }
  TBookmark GetBookmark() { return Bookmark(); }
  void GotoBookmark(const TBookmark &Value);
  virtual bool BookmarkValid(const TBookmark &Value);

  virtual bool Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options);
  // The ResultFields (";" or "," separated) of the record whose KeyFields match, without moving;
  // an invalid QVariant when none matches. Several result fields give a QVariantList.
  virtual QVariant Lookup(const QString &KeyFields, const QVariant &KeyValues, const QString &ResultFields);
  bool FindFirst() { return FindRecord(true, true); }
  bool FindLast() { return FindRecord(true, false); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }

  const QString &Filter() const { return FFilterText; }
  void SetFilter(const QString &Value) { SetFilterText(Value); }
  bool Filtered() const { return FFiltered; }
  virtual void SetFiltered(bool Value) { FFiltered = Value; }
  TFilterOptions FilterOptions() const { return FFilterOptions; }
  virtual void SetFilterOptions(TFilterOptions Value) { FFilterOptions = Value; }
  bool AutoCalcFields() const { return FAutoCalcFields; }
  void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }

  // The caller owns the stream; raises for a non-blob field.
  virtual std::unique_ptr<TStream> CreateBlobStream(TField *Field, TBlobStreamMode Mode);

  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // Field access in record-buffer form (see Field.h); GetFieldData answers false for null.
  virtual bool GetFieldData(TField *Field, void *Buffer) = 0;
  virtual void SetFieldData(TField *Field, const void *Buffer) = 0;

  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
  TDataSetNotifyEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
  TDataSetNotifyEvent BeforeScroll, AfterScroll, BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnCalcFields, OnNewRecord;
  TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;
  TFilterRecordEvent OnFilterRecord;

protected:
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer &Buffer) = 0;
  virtual TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) = 0;
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalInitRecord(TRecordBuffer Buffer) = 0;
  virtual void InternalPost() {}
  virtual void InternalDelete() = 0;
  virtual void InternalRefresh() {}
  virtual void InternalCancel() {}
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalGotoBookmark(const TBookmark &Bookmark) = 0;
  virtual void InternalSetToRecord(TRecordBuffer Buffer);
  virtual void InternalHandleException() {}
  virtual void GetBookmarkData(TRecordBuffer Buffer, TBookmark &Data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) = 0;
  virtual bool GetCanModify() { return true; }
  virtual int GetRecordCount() { return -1; }
  virtual int GetRecNo() { return -1; }
  virtual void SetRecNoValue(int) {}
  virtual bool FindRecord(bool Restart, bool GoForward);
  virtual void SetFilterText(const QString &Value) { FFilterText = Value; }

  // Opening runs OpenCursor (InternalOpen), then fetches the first record; closing runs
  // CloseCursor (InternalClose) after the record buffers are freed.
  virtual void OpenCursor();
  virtual void CloseCursor();

  virtual void DoBeforeOpen() { Fire(BeforeOpen); }
  virtual void DoAfterOpen() { Fire(AfterOpen); }
  virtual void DoBeforeClose() { Fire(BeforeClose); }
  virtual void DoAfterClose() { Fire(AfterClose); }
  virtual void DoBeforeScroll() { Fire(BeforeScroll); }
  virtual void DoAfterScroll() { Fire(AfterScroll); }
  virtual void DoOnNewRecord() { Fire(OnNewRecord); }

  virtual void ClearCalcFields(TRecordBuffer) {}
  virtual void CalculateFields(TRecordBuffer Buffer);
  void GetCalcFields(TRecordBuffer Buffer);
  // Runs Do in the temporary State with Slot (the buffer that state reads) set to Buffer, then
  // restores both, also when Do raises.
  void InTempState(TDataSetState State, TRecordBuffer &Slot, TRecordBuffer Buffer,
                   const std::function<void()> &Do);
  virtual void DataEvent(TDataEvent Event, TField *Field = nullptr);

  void SetState(TDataSetState Value);
  // Temporary states for calculating and filtering; RestoreState takes the returned state.
  TDataSetState SetTempState(TDataSetState Value);
  void RestoreState(TDataSetState Value);
  void CheckActive() const;
  void CheckInactive() const;
  // Raises "Dataset not in edit or insert mode" unless the state allows writing field data.
  void CheckFieldWritable(TField *Field) const;

  TRecordBuffer ActiveBuffer() const { return FActiveBuf; }
  TRecordBuffer CalcBuffer() const { return FCalcBuf; }
  bool HasRecord() const { return FHasRecord; }
  // Reads the record under the cursor again (or the next or prior one when it is gone).
  void Resync();
  // The cursor no longer sits on the active record.
  void CursorPosChanged() { FCursorSynced = false; }
  void SetFound(bool Value) { FFound = Value; }
  void SetBofEof(bool ABof, bool AEof) {
    FBof = ABof;
    FEof = AEof;
  }

  // Field objects: CreateFields makes default fields from FieldDefs; BindFields gives data
  // fields their numbers and calculated fields their offsets; DestroyFields drops default ones.
  bool DefaultFields() const { return FDefaultFields; }
  void CreateFields();
  void BindFields(bool Binding);
  void DestroyFields();
  int CalcFieldsSize() const { return FCalcFieldsSize; }

  void AddDataSource(TDataSource *Source);
  void RemoveDataSource(TDataSource *Source);
  // The data source this dataset follows (its master), if any.
  virtual TDataSource *GetDataSource() const { return nullptr; }
  // True when Source's dataset, or any dataset up its master chain, is this one.
  bool IsLinkedTo(TDataSource *Source) const;

private:
  friend class TDataSource;
  void Fire(const TDataSetNotifyEvent &E) {
    if (E)
      E(this);
  }
  void CheckOperation(const std::function<void()> &Operation, const TDataSetErrorEvent &ErrorEvent);
  void BeginInsertAppend();
  void EndInsertAppend();
  void InitRecord(TRecordBuffer Buffer, TBookmarkFlag Flag);
  // Sets the fields from the valid values in order and posts; cancels when either fails.
  void SetFieldsAndPost(const QVariantList &Values);
  void MoveToEnd(bool ToLast);
  // "Cannot modify a read-only dataset" unless CanModify.
  void CheckCanModify();
  // Reads with GetRecord into the scratch buffer and, on success, makes it active.
  bool Fetch(TGetMode Mode);
  void SyncCursor();
  void FreeBuffers();

  TDataSetState FState = dsInactive;
  bool FBof = true;
  bool FEof = true;
  bool FHasRecord = false;
  bool FCursorSynced = true;
  bool FModified = false;
  bool FFound = false;
  bool FDefaultFields = false;
  bool FAutoCalcFields = true;
  TRecordBuffer FActiveBuf = nullptr;
  TRecordBuffer FScratchBuf = nullptr;
  TRecordBuffer FCalcBuf = nullptr;
  std::vector<std::unique_ptr<TField>> FFields;
  TFieldDefs FFieldDefs;
  int FCalcFieldsSize = 0;
  QString FFilterText;
  bool FFiltered = false;
  TFilterOptions FFilterOptions;
  int FDisableCount = 0;
  bool FPendingChange = false;
  std::vector<TDataSource *> FDataSources;
};
