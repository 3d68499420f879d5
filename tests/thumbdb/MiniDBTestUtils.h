#pragma once
// Shared helpers of the database engine tests.

#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QString>

#include "TestUtils.h"
#include "thumbdb/engine/MiniDB.h"

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &S, std::ostream *Os) {
  *Os << '"' << S.toStdString() << '"';
}

namespace dbtest {

inline int32_t I32At(const QByteArray &B, qsizetype Pos) {
  int32_t V = 0;
  std::memcpy(&V, B.constData() + Pos, 4);
  return V;
}

inline void PutI32At(QByteArray &B, qsizetype Pos, int32_t V) {
  std::memcpy(B.data() + Pos, &V, 4);
}

// The message of the EDatabaseError Fn raises, or "" when it raises none.
template <typename F> QString ErrorOf(F &&Fn) {
  try {
    Fn();
  } catch (const Exception &E) {
    return E.Message();
  }
  return {};
}

// A new empty database file with one table of the given fields, left disconnected.
inline void MakeDatabase(const QString &Path, const QString &Table = QString(),
                         const TMiniFieldItems &Fields = {}) {
  TMiniDatabase Db;
  Db.SetDatabaseName(Path);
  if (!Db.CreateDatabase(Path))
    throw Exception(QStringLiteral("create failed"));
  if (!Table.isEmpty())
    Db.CreateTable(Table, Fields);
  Db.Close();
}

} // namespace dbtest
