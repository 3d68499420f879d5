#pragma once
// Public types of the database engine: media, index options, the field-definition record that
// table creation takes (MakeFieldItem) and the stored widths of field types.

#include <cstdint>
#include <vector>

#include <QFlags>
#include <QString>

#include "platform/base/data/DBTypes.h"

enum TMiniDBMediumType { mtDisk, mtMemory };

enum TTDIndexOption { tiPrimary = 0x01, tiUnique = 0x02, tiDescending = 0x04, tiCaseInsensitive = 0x08 };
Q_DECLARE_FLAGS(TTDIndexOptions, TTDIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTDIndexOptions)

// One field of a table to create. DataSize is the character count (bytes of UTF-8) of ftString
// and ftFixedChar, 0 otherwise; DataProcessMode 0 lets the field follow the database's
// encryption and blob compression, any other value stores it as it is.
struct TMiniFieldItem {
  QString FieldName;
  TFieldType FieldType = ftUnknown;
  int32_t DataSize = 0;
  uint8_t DataProcessMode = 0;
};
using TMiniFieldItems = std::vector<TMiniFieldItem>;

// Builds a field item; the name is cut to 33 characters (the file keeps 32 bytes).
TMiniFieldItem MakeFieldItem(const QString &FieldName, int FieldType, int DataSize, int DataProcessMode);

// Ordinals 15 to 21, 30 and 31.
bool IsBlobType(int FieldType);
// ftString, ftFixedChar, ftWideString and ftGuid.
bool IsSizedTextType(int FieldType);
// The types a table may hold.
bool IsCreatableType(int FieldType);
// Bytes a field takes in a record's fixed part; blobs give 0 (their reference takes 20).
// Raises "General error" for any other type.
int FieldTypeWidth(int FieldType, int DataSize);
