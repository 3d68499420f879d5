/*
 * Appends field and index definitions to the lists that own them and finds them again by name. The
 * search is linear in insertion order, and Find goes through IndexOf, so both give the first of
 * several equal names; a miss is -1 or nullptr. Neither Add checks for a name already present.
 */
#include "FieldDefs.h"

TFieldDef *TFieldDefs::Add(const QString &Name, TFieldType DataType, int Size) {
  // Count() is read before the push, so the first field gets number 1 and the next one 2.
  FItems.push_back(std::make_unique<TFieldDef>(Name, DataType, Size, Count() + 1));
  return FItems.back().get();
}

int TFieldDefs::IndexOf(const QString &Name) const {
  for (int I = 0; I < Count(); ++I)
    if (FItems[static_cast<size_t>(I)]->Name().compare(Name, Qt::CaseInsensitive) == 0)
      return I;
  return -1;
}

TFieldDef *TFieldDefs::Find(const QString &Name) const {
  const int I = IndexOf(Name);
  return I < 0 ? nullptr : Items(I);
}

TIndexDef *TIndexDefs::Add(const QString &Name, const QString &Fields, TIndexOptions Options) {
  FItems.push_back(std::make_unique<TIndexDef>(Name, Fields, Options));
  return FItems.back().get();
}

int TIndexDefs::IndexOf(const QString &Name) const {
  for (int I = 0; I < Count(); ++I)
    if (FItems[static_cast<size_t>(I)]->Name().compare(Name, Qt::CaseInsensitive) == 0)
      return I;
  return -1;
}

TIndexDef *TIndexDefs::Find(const QString &Name) const {
  const int I = IndexOf(Name);
  return I < 0 ? nullptr : Items(I);
}
