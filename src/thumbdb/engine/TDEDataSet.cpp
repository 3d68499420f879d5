/*
 * Manages the record buffers with which the engine's datasets read, edit, search and filter.
 * LayoutBuffers has to run first, because allocation, field access and bookmarks take their
 * offsets and sizes from it. Field reads and writes go through ActiveRecBuf, so the dataset state
 * decides which buffer a field touches, and key entry and filtering use the same accessors as
 * editing. A buffer owns its blob streams through pointers kept among its bytes, so it must be
 * freed by FreeRecordBuffer while the layout it was made with still stands.
 */
#include "TDEDataSet.h"

#include <cstring>

#include "BlobStreams.h"
#include "FieldBuffers.h"
#include "MiniDBConsts_p.h"
#include "MiniDatabase.h"
#include "MiniSession.h"

using namespace minidb;

namespace {
constexpr int BlobSlotSize = sizeof(TOptimBlobStream *);
// Day DateDelta in milliseconds, the unit in which ftDateTime is stored; InternalInitRecord gives
// it to new records.
constexpr double ZeroDateTime = double(DateDelta) * 86400000.0;
} // namespace

TTDEDataSet::TTDEDataSet(QObject *AOwner) : TTDBDataSet(AOwner), FParser(this) {
  // The parser asks for a field's address on each evaluation, so it follows FFilterBuffer when
  // that is pointed at another record. Calculated fields and fields without a slot give null.
  FParser.Nodes().Locator = [this](TField *F) -> const uint8_t * {
    const int Off = F->FieldNo() > 0 ? FieldOffset(F->FieldNo()) : -1;
    return Off >= 0 && FFilterBuffer ? FFilterBuffer + Off : nullptr;
  };
}

TTDEDataSet::~TTDEDataSet() = default;

void TTDEDataSet::SetMediumType(TMiniDBMediumType Value) {
  CheckInactive();
  FMediumType = Value;
  // Only the database this dataset names: an unnamed dataset has none (not every unnamed one).
  if (DatabaseName().isEmpty())
    return;
  // A session or database that is not found is passed over, and a connected database keeps its
  // medium.
  if (TMiniSession *S = Sessions()->FindSession(SessionName()))
    if (TMiniDatabase *D = S->FindDatabase(DatabaseName()))
      if (!D->Connected())
        D->SetMediumType(Value);
}

int TTDEDataSet::FieldOffset(int FieldNo) const {
  return FieldNo >= 1 && FieldNo <= static_cast<int>(FFieldOffsets.size())
             ? FFieldOffsets[static_cast<size_t>(FieldNo - 1)]
             : -1;
}

void TTDEDataSet::LayoutBuffers(int TableFieldCount) {
  FFieldOffsets.assign(static_cast<size_t>(TableFieldCount), -1);
  FFieldTypes.assign(static_cast<size_t>(TableFieldCount), ftUnknown);
  FFieldSizes.assign(static_cast<size_t>(TableFieldCount), 0);
  // Field objects may come in any order, so types and sizes are gathered by field number first and
  // offsets handed out afterwards. With three table fields, an ftInteger as number 1, no object
  // for 2 and a blob as number 3, the offsets are 0, -1 and 4; with 8-byte pointers FDataSize is
  // 12.
  for (int I = 0; I < FieldCount(); ++I) {
    TField *F = Fields(I);
    if (F->FieldNo() >= 1 && F->FieldNo() <= TableFieldCount) {
      FFieldTypes[static_cast<size_t>(F->FieldNo() - 1)] = F->DataType();
      FFieldSizes[static_cast<size_t>(F->FieldNo() - 1)] = F->IsBlob() ? BlobSlotSize : F->DataSize();
    }
  }
  FDataSize = 0;
  for (int N = 0; N < TableFieldCount; ++N)
    if (FFieldTypes[static_cast<size_t>(N)] != ftUnknown) {
      FFieldOffsets[static_cast<size_t>(N)] = FDataSize;
      FDataSize += FFieldSizes[static_cast<size_t>(N)];
    }
  // The last 5 bytes are the 4-byte record number and the 1-byte bookmark flag.
  FRecBufSize = FDataSize + CalcFieldsSize() + 5;
}

TRecordBuffer TTDEDataSet::AllocRecordBuffer() {
  auto *B = new uint8_t[static_cast<size_t>(FRecBufSize)]();
  for (int N = 0; N < static_cast<int>(FFieldTypes.size()); ++N)
    if (FFieldOffsets[static_cast<size_t>(N)] >= 0 && IsBlobType(FFieldTypes[static_cast<size_t>(N)])) {
      auto *S = new TOptimBlobStream;
      // The slot need not be aligned for a pointer, hence the byte copy here and in BlobOf.
      std::memcpy(B + FFieldOffsets[static_cast<size_t>(N)], &S, BlobSlotSize);
    }
  return B;
}

void TTDEDataSet::FreeRecordBuffer(TRecordBuffer &Buffer) {
  if (!Buffer)
    return;
  // The streams go before the bytes that hold their pointers. BlobOf gives null for fields that
  // are not blobs, which delete ignores.
  for (int N = 1; N <= static_cast<int>(FFieldTypes.size()); ++N)
    delete BlobOf(Buffer, N);
  delete[] Buffer;
  Buffer = nullptr;
}

// Callers also use the null result to tell ordinary fields from blobs.
TOptimBlobStream *TTDEDataSet::BlobOf(TRecordBuffer Buffer, int FieldNo) const {
  const int Off = FieldOffset(FieldNo);
  if (!Buffer || Off < 0 || FFieldSizes[static_cast<size_t>(FieldNo - 1)] != BlobSlotSize ||
      !IsBlobType(FFieldTypes[static_cast<size_t>(FieldNo - 1)]))
    return nullptr;
  TOptimBlobStream *S = nullptr;
  std::memcpy(&S, Buffer + Off, BlobSlotSize);
  return S;
}

void TTDEDataSet::InternalInitRecord(TRecordBuffer Buffer) {
  // One reading of the clock serves all fields, so the date and time defaults of a record belong
  // to the same moment.
  const TDateTime Now_ = Now();
  for (int N = 1; N <= static_cast<int>(FFieldTypes.size()); ++N) {
    const int Off = FieldOffset(N);
    if (Off < 0)
      continue;
    uint8_t *P = Buffer + Off;
    switch (FFieldTypes[static_cast<size_t>(N - 1)]) {
    case ftDateTime: std::memcpy(P, &ZeroDateTime, 8); break;
    case ftDate: {
      const int32_t D = DateTimeToDayNumber(Now_);
      std::memcpy(P, &D, 4);
      break;
    }
    case ftTime: {
      const int32_t T = DateTimeToMSecsOfDay(Now_);
      std::memcpy(P, &T, 4);
      break;
    }
    default:
      // A blob slot is emptied through its stream. Zeroing the bytes would lose the pointer and
      // leak the stream.
      if (TOptimBlobStream *S = BlobOf(Buffer, N))
        S->Reset();
      else
        std::memset(P, 0, static_cast<size_t>(FFieldSizes[static_cast<size_t>(N - 1)]));
      break;
    }
  }
  ClearCalcFields(Buffer);
}

void TTDEDataSet::ClearCalcFields(TRecordBuffer Buffer) {
  // A zero flag byte before a calculated value reads as null in GetFieldData.
  if (Buffer && CalcFieldsSize() > 0)
    std::memset(Buffer + FDataSize, 0, static_cast<size_t>(CalcFieldsSize()));
}

void TTDEDataSet::SetBookmarkRecNo(TRecordBuffer Buffer, int32_t RecNo) {
  std::memcpy(Buffer + FDataSize + CalcFieldsSize(), &RecNo, 4);
}

int32_t TTDEDataSet::BookmarkRecNo(TRecordBuffer Buffer) const {
  int32_t R = -1;
  std::memcpy(&R, Buffer + FDataSize + CalcFieldsSize(), 4);
  return R;
}

// The bookmark is the raw record number, so it names a record and not a row position.
void TTDEDataSet::GetBookmarkData(TRecordBuffer Buffer, TBookmark &Data) {
  Data = QByteArray(reinterpret_cast<const char *>(Buffer + FDataSize + CalcFieldsSize()), 4);
}

TBookmarkFlag TTDEDataSet::GetBookmarkFlag(TRecordBuffer Buffer) {
  return static_cast<TBookmarkFlag>(Buffer[FDataSize + CalcFieldsSize() + 4]);
}

void TTDEDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
  Buffer[FDataSize + CalcFieldsSize() + 4] = static_cast<uint8_t>(Value);
}

void TTDEDataSet::AllocKeyBuffers() {
  for (auto &K : FKeyBuffers) {
    K = AllocRecordBuffer();
    InitKeyBuffer(K);
  }
  // FFilterBuffer can be pointed at other buffers for a while; FOwnFilterBuffer remembers the one
  // to free.
  FOwnFilterBuffer = AllocRecordBuffer();
  FFilterBuffer = FOwnFilterBuffer;
}

void TTDEDataSet::FreeKeyBuffers() {
  for (auto &K : FKeyBuffers)
    FreeRecordBuffer(K);
  FreeRecordBuffer(FOwnFilterBuffer);
  FFilterBuffer = nullptr;
  // FKeyBuffer only refers to one of the buffers freed above, so it is cleared and not freed.
  FKeyBuffer = nullptr;
}

// Unlike InternalInitRecord this puts no current date or time into the key: every stored field
// becomes zero and every blob empty. The bookmark bytes are left as they are.
void TTDEDataSet::InitKeyBuffer(TRecordBuffer Buffer) {
  for (int N = 1; N <= static_cast<int>(FFieldTypes.size()); ++N) {
    if (TOptimBlobStream *S = BlobOf(Buffer, N))
      S->Reset();
    else if (FieldOffset(N) >= 0)
      std::memset(Buffer + FieldOffset(N), 0, static_cast<size_t>(FFieldSizes[static_cast<size_t>(N - 1)]));
  }
  ClearCalcFields(Buffer);
}

TRecordBuffer TTDEDataSet::ActiveRecBuf() const {
  switch (State()) {
  // An empty dataset has no record to show, so its fields read as null while browsing.
  case dsBrowse: return IsEmpty() ? nullptr : ActiveBuffer();
  case dsEdit:
  case dsInsert: return ActiveBuffer();
  case dsSetKey: return FKeyBuffer;
  case dsCalcFields: return CalcBuffer();
  case dsFilter: return FFilterBuffer;
  default: return nullptr;
  }
}

// False means null. A null Buffer asks only whether there is a value. Calculated fields carry a
// flag byte before the value; stored fields have none here, so a zeroed one still counts as a
// value.
bool TTDEDataSet::GetFieldData(TField *Field, void *Buffer) {
  TRecordBuffer R = ActiveRecBuf();
  if (!R)
    return false;
  if (Field->Calculated()) {
    const uint8_t *P = R + FDataSize + Field->Offset();
    if (!P[0])
      return false;
    if (Buffer)
      std::memcpy(Buffer, P + 1, static_cast<size_t>(Field->DataSize()));
    return true;
  }
  if (Field->IsBlob())
    DatabaseError(SGeneralError);
  const int Off = FieldOffset(Field->FieldNo());
  if (Off < 0)
    return false;
  if (Buffer)
    std::memcpy(Buffer, R + Off, static_cast<size_t>(Field->DataSize()));
  return true;
}

void TTDEDataSet::SetFieldData(TField *Field, const void *Buffer) {
  CheckFieldWritable(Field);
  TRecordBuffer R = ActiveRecBuf();
  if (!R)
    DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
  if (Field->Calculated()) {
    uint8_t *P = R + FDataSize + Field->Offset();
    P[0] = Buffer ? 1 : 0;
    if (Buffer)
      std::memcpy(P + 1, Buffer, static_cast<size_t>(Field->DataSize()));
    else
      std::memset(P + 1, 0, static_cast<size_t>(Field->DataSize()));
  } else {
    if (Field->IsBlob())
      DatabaseError(SGeneralError);
    const int Off = FieldOffset(Field->FieldNo());
    // A field without a slot in the buffer is passed over without an error.
    if (Off < 0)
      return;
    if (Buffer)
      std::memcpy(R + Off, Buffer, static_cast<size_t>(Field->DataSize()));
    else
      std::memset(R + Off, 0, static_cast<size_t>(Field->DataSize()));
  }
  // Calculated values and filter or search keys are scratch data, so writing them is not announced
  // as a change to the record.
  if (State() != dsCalcFields && State() != dsFilter)
    DataEvent(deFieldChange, Field);
}

std::unique_ptr<TStream> TTDEDataSet::CreateBlobStream(TField *Field, TBlobStreamMode Mode) {
  if (!Field || !Field->IsBlob() || Field->DataSet() != this)
    return TDataSet::CreateBlobStream(Field, Mode);
  if (Mode != bmRead)
    CheckFieldWritable(Field);
  TOptimBlobStream *Blob = BlobOf(ActiveRecBuf(), Field->FieldNo());
  if (!Blob)
    return std::make_unique<TMemoryStream>();
  // Decided when the stream is made, because the state may have changed by the time the callback
  // runs.
  const bool Signal = State() != dsCalcFields && State() != dsFilter;
  return std::make_unique<TMiniBlobStream>(Blob, Mode, [this, Field, Signal] {
    if (Signal)
      DataEvent(deFieldChange, Field);
  });
}

void TTDEDataSet::BuildFieldBuffers(TRecordBuffer Buffer, TFieldBuffers &Buffers) const {
  Buffers.Clear();
  for (int N = 1; N <= static_cast<int>(FFieldTypes.size()); ++N) {
    const int Off = FieldOffset(N);
    if (Off < 0 || !Buffer) {
      // The placeholder keeps item N - 1 standing for field number N, which index searches and
      // CompareField rely on.
      Buffers.AddSkipped();
      continue;
    }
    const TFieldType T = FFieldTypes[static_cast<size_t>(N - 1)];
    if (TOptimBlobStream *S = BlobOf(Buffer, N))
      Buffers.Add(static_cast<TStream *>(S), T, 0);
    else
      Buffers.Add(Buffer + Off, T, FFieldSizes[static_cast<size_t>(N - 1)]);
  }
}
