/*
 * Holds the description of a table as two separate lists, one of fields and one of indexes, each
 * owning its entries. Add hands back a plain pointer into the list, which stays owned by it. An
 * entry's values are fixed at construction, as the entry classes have getters but no setters. An
 * index refers to its fields by name, and nothing here checks that those names exist in the field
 * list.
 */
#pragma once
// Field and index definitions of a dataset: what a table holds, independent of field objects.
// Names compare ignoring case.

#include <memory>
#include <vector>

#include <QFlags>
#include <QString>

#include "DBTypes.h"

class TFieldDef {
public:
  TFieldDef(const QString &Name, TFieldType DataType, int Size, int FieldNo)
      : FName(Name), FDataType(DataType), FSize(Size), FFieldNo(FieldNo) {}
  const QString &Name() const { return FName; }
  TFieldType DataType() const { return FDataType; }
  int Size() const { return FSize; }
  // 1-based position in the record.
  int FieldNo() const { return FFieldNo; }

private:
  QString FName;
  TFieldType FDataType;
  int FSize;
  int FFieldNo;
};

class TFieldDefs {
public:
  TFieldDef *Add(const QString &Name, TFieldType DataType, int Size = 0);
  // Destroys the entries, so pointers obtained from Add, Items or Find dangle afterwards;
  // numbering starts again at 1.
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  // at() throws std::out_of_range for a bad index. A negative one becomes a huge size_t and throws
  // too.
  TFieldDef *Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
  int IndexOf(const QString &Name) const;
  TFieldDef *Find(const QString &Name) const;

private:
  // Held through unique_ptr so that an entry keeps its address when the vector grows.
  std::vector<std::unique_ptr<TFieldDef>> FItems;
};

// One bit per option, so they combine: ixPrimary | ixUnique is 0x03.
enum TIndexOption { ixPrimary = 0x01, ixUnique = 0x02, ixDescending = 0x04, ixCaseInsensitive = 0x08 };
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

class TIndexDef {
public:
  TIndexDef(const QString &Name, const QString &Fields, TIndexOptions Options)
      : FName(Name), FFields(Fields), FOptions(Options) {}
  const QString &Name() const { return FName; }
  // Key field names joined by ",".
  const QString &Fields() const { return FFields; }
  TIndexOptions Options() const { return FOptions; }

private:
  QString FName;
  QString FFields;
  TIndexOptions FOptions;
};

class TIndexDefs {
public:
  TIndexDef *Add(const QString &Name, const QString &Fields, TIndexOptions Options);
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  // Throws std::out_of_range for a bad index, so Find tests for -1 before calling it.
  TIndexDef *Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
  int IndexOf(const QString &Name) const;
  TIndexDef *Find(const QString &Name) const;

private:
  std::vector<std::unique_ptr<TIndexDef>> FItems;
};
