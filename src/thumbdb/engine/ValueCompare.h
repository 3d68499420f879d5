#pragma once
// Comparison of values in their stored forms, shared by the filter evaluator's "=" and "<" and
// by the index keys: texts with CompareLocaleText (a partial length compares only that many
// characters of both), integers of any width exactly, ftFloat/ftCurrency as doubles, ftDate
// and ftTime as integers, ftDateTime as doubles of milliseconds (ftDate against ftDateTime as
// day number times 86400000), Booleans as false < true.

#include <cstdint>

#include <QString>

#include "platform/base/data/DBTypes.h"

bool IsTextFieldType(int FieldType);
bool IsIntegerFieldType(int FieldType); // ftSmallint, ftInteger, ftWord, ftAutoInc
bool IsNumericFieldType(int FieldType); // integer types, ftLargeint, ftFloat, ftCurrency
bool IsDateFieldType(int FieldType);    // ftDate, ftTime, ftDateTime

// A value: text types by Text, all others by Data in stored form.
struct TStoredValue {
  TFieldType Type = ftUnknown;
  const void *Data = nullptr;
  const QString *Text = nullptr;
};

int64_t StoredAsInt64(TFieldType Type, const void *Data);
double StoredAsDouble(TFieldType Type, const void *Data);

// -1, 0 or 1. PartialLength < 0 compares whole texts.
int CompareStoredValues(const TStoredValue &L, const TStoredValue &R, bool CaseInsensitive,
                        int PartialLength);
