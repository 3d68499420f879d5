#pragma once
// TTDEDataSet: record buffers, field data, blob streams and the filter parser of the engine's
// datasets. A record buffer holds each data field with a field object in field-number order
// (blobs: a pointer to their TOptimBlobStream, others: the stored form), then the calculated
// fields (a null flag and the value each), then the bookmark (int32 record number) and its flag.

#include <array>
#include <memory>
#include <vector>

#include "FilterParser.h"
#include "TDBDataSet.h"

class TOptimBlobStream;
class TFieldBuffers;

class TTDEDataSet : public TTDBDataSet {
  Q_OBJECT

public:
  explicit TTDEDataSet(QObject *AOwner = nullptr);
  ~TTDEDataSet() override;

  TMiniDBMediumType MediumType() const { return FMediumType; }
  // Requires a closed dataset; passed on to the session's database of the same name.
  void SetMediumType(TMiniDBMediumType Value);
  TMiniDBMediumType DataSetMediumType() const override { return FMediumType; }

  // Offset of a data field's value in a record buffer (FieldNo 1-based); -1 without a field object.
  int FieldOffset(int FieldNo) const;

  bool GetFieldData(TField *Field, void *Buffer) override;
  void SetFieldData(TField *Field, const void *Buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField *Field, TBlobStreamMode Mode) override;

protected:
  enum TKeyIndex { kiLookup, kiRangeStart, kiRangeEnd, kiSave, KeyBufferCount };

  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer &Buffer) override;
  void InternalInitRecord(TRecordBuffer Buffer) override;
  void ClearCalcFields(TRecordBuffer Buffer) override;
  void GetBookmarkData(TRecordBuffer Buffer, TBookmark &Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;

  // Computes the buffer layout from the bound fields; run by InternalOpen.
  void LayoutBuffers(int TableFieldCount);
  void AllocKeyBuffers();
  void FreeKeyBuffers();
  void SetBookmarkRecNo(TRecordBuffer Buffer, int32_t RecNo);
  int32_t BookmarkRecNo(TRecordBuffer Buffer) const;
  // The buffer the state works on: the active record, a key buffer, the calculation or the
  // filter record; null when there is none.
  TRecordBuffer ActiveRecBuf() const;
  TOptimBlobStream *BlobOf(TRecordBuffer Buffer, int FieldNo) const;
  // Items for every table field, pointing into Buffer.
  void BuildFieldBuffers(TRecordBuffer Buffer, TFieldBuffers &Buffers) const;
  void InitKeyBuffer(TRecordBuffer Buffer);

  TFilterParser FParser;
  int FPosition = -1;
  std::vector<int> FFieldOffsets; // by field number - 1
  std::vector<TFieldType> FFieldTypes;
  std::vector<int> FFieldSizes;
  int FDataSize = 0;
  int FRecBufSize = 0;
  std::array<TRecordBuffer, KeyBufferCount> FKeyBuffers{};
  TRecordBuffer FKeyBuffer = nullptr;    // the key being edited in dsSetKey
  TRecordBuffer FFilterBuffer = nullptr; // the record under test in dsFilter
  TRecordBuffer FOwnFilterBuffer = nullptr;

private:
  TMiniDBMediumType FMediumType = mtDisk;
};
