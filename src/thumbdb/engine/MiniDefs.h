#pragma once
// Definition collections of the engine: the tables of a database, and the fields and indexes of
// a table. Lookups by name ignore case and give the position or -1. An item added without a
// name is named after characters 2 to 6 of its class name and its ID + 1 ("MiniF1").

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "MiniDBTypes.h"

template <class T> class TMiniDefCollection {
public:
  T *Add(std::unique_ptr<T> Item) {
    if (Item->Name.isEmpty())
      Item->Name = T::NamePrefix() + QString::number(FNextID + 1);
    ++FNextID;
    FItems.push_back(std::move(Item));
    return FItems.back().get();
  }
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  T *Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
  int IndexOf(const QString &Name) const {
    for (int I = 0; I < Count(); ++I)
      if (FItems[static_cast<size_t>(I)]->Name.compare(Name, Qt::CaseInsensitive) == 0)
        return I;
    return -1;
  }

private:
  std::vector<std::unique_ptr<T>> FItems;
  int FNextID = 0;
};

struct TMiniTableDef {
  static QString NamePrefix() { return QStringLiteral("MiniT"); }
  QString Name;
  int TableNo = -1; // place in the table directory
};

struct TMiniFieldDef {
  static QString NamePrefix() { return QStringLiteral("MiniF"); }
  QString Name;
  TFieldType FieldType = ftUnknown;
  int32_t DataSize = 0;
  uint8_t DataProcessMode = 0;
  void Assign(const TMiniFieldDef &Source) { *this = Source; }
};

struct TMiniIndexDef {
  static QString NamePrefix() { return QStringLiteral("MiniI"); }
  QString Name;
  TTDIndexOptions Options;
  std::vector<int32_t> FieldNumbers; // 0-based field positions, in key order
  void Assign(const TMiniIndexDef &Source) { *this = Source; }
};

using TMiniTableDefs = TMiniDefCollection<TMiniTableDef>;
using TMiniFieldDefs = TMiniDefCollection<TMiniFieldDef>;
using TMiniIndexDefs = TMiniDefCollection<TMiniIndexDef>;
