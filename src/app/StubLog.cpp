/*
 * Keeps the noted calls in one list, built at first use and shared by reference, so a clear also
 * empties what StubCalls returned earlier.
 */
#include "StubLog.h"

namespace {
QList<TStubCall> &Calls() {
  static QList<TStubCall> L;
  return L;
}
} // namespace

void NoteStub(const char *Routine, const QString &Detail) {
  Calls().append({QString::fromLatin1(Routine), Detail});
}

const QList<TStubCall> &StubCalls() {
  return Calls();
}

QStringList StubRoutines() {
  QStringList R;
  for (const TStubCall &C : Calls())
    R << C.Routine;
  return R;
}

void ClearStubCalls() {
  Calls().clear();
}
