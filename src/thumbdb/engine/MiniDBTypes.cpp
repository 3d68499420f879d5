/*
 * Builds field definitions and classifies field types for the engine. The predicates differ in
 * reach: IsSizedTextType accepts ftWideString and ftGuid, which IsCreatableType refuses and
 * FieldTypeWidth answers by raising, so a type should pass IsCreatableType before its width is
 * asked for.
 */
#include "MiniDBTypes.h"

#include "MiniDBConsts_p.h"
#include "platform/base/data/DBError.h"

TMiniFieldItem MakeFieldItem(const QString &FieldName, int FieldType, int DataSize, int DataProcessMode) {
  TMiniFieldItem R;
  // Counts UTF-16 units, not UTF-8 bytes, so the result can still exceed the file's 32 bytes.
  R.FieldName = FieldName.left(33);
  R.FieldType = static_cast<TFieldType>(FieldType & 0xFF);
  R.DataSize = DataSize;
  R.DataProcessMode = static_cast<uint8_t>(DataProcessMode);
  // Without this check the mask would turn an out-of-range ordinal into a valid one, such as 257
  // into 1.
  if (FieldType < 0 || FieldType > 255)
    R.FieldType = ftUnknown;
  return R;
}

bool IsBlobType(int FieldType) {
  return (FieldType >= 15 && FieldType <= 21) || FieldType == 30 || FieldType == 31;
}

bool IsSizedTextType(int FieldType) {
  return FieldType == ftString || FieldType == ftFixedChar || FieldType == ftWideString ||
         FieldType == ftGuid;
}

bool IsCreatableType(int FieldType) {
  switch (FieldType) {
  case ftString:
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftBoolean:
  case ftFloat:
  case ftCurrency:
  case ftDate:
  case ftTime:
  case ftDateTime:
  case ftAutoInc:
  case ftBlob:
  case ftMemo:
  case ftGraphic:
  case ftFmtMemo:
  case ftFixedChar:
  case ftLargeint: return true;
  default: return false;
  }
}

int FieldTypeWidth(int FieldType, int DataSize) {
  switch (FieldType) {
  case ftString:
  case ftFixedChar: return DataSize + 1;
  case ftSmallint:
  case ftWord:
  case ftBoolean: return 2;
  case ftInteger:
  case ftDate:
  case ftTime:
  case ftAutoInc: return 4;
  case ftFloat:
  case ftCurrency:
  case ftDateTime:
  case ftLargeint: return 8;
  case ftBlob:
  case ftMemo:
  case ftGraphic:
  case ftFmtMemo: return 0;
  default: DatabaseError(minidb::SGeneralError);
  }
}
