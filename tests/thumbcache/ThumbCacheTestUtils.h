#pragma once
// Helpers of the thumbnail cache tests: rows put into a slot's table directly, counted, and the
// settings row changed behind the cache's back.

#include <ostream>

#include <QString>

#include "platform/base/data/Field.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/engine/MiniDB.h"

inline void PrintTo(const QString &S, std::ostream *Os) {
  *Os << '"' << S.toStdString() << '"';
}

namespace thumbtest {

inline void AddRow(TThumbCache &C, int Slot, const QString &Name, int ItemNO = 0, const QByteArray &Jpeg = "x") {
  if (!C.OpenCacheTable(Slot))
    throw std::runtime_error("open");
  TCacheRow R;
  R.ItemNO = ItemNO;
  R.FileName = Name;
  R.ImageType = 3;
  C.AppendCacheRow(R, Jpeg);
  C.CacheDB->Close();
}

inline int RowCount(TThumbCache &C, int Slot) {
  if (!C.OpenCacheTable(Slot))
    return -1;
  const int N = C.CacheDB->RecordCount();
  C.CacheDB->Close();
  return N;
}

inline void SetVersion(TThumbCache &C, int Version) {
  C.DataBase->Open();
  TMiniTable *T = C.SettingsDB;
  T->SetTableName("DBSettings");
  T->Open();
  T->First();
  T->Edit();
  T->FieldByName("Version")->SetAsInteger(Version);
  T->Post();
  T->Close();
  C.DataBase->FlushFile();
}

} // namespace thumbtest
