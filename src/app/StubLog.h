#pragma once
// Routines whose behaviour is not built yet note their calls here, so that
// the callers can be tested before it exists. GUI thread only.

#include <QString>
#include <QStringList>

// Records a call of Routine ("TMainFrame::ShowImageFile"); Detail holds its arguments, if any.
void NoteStub(const char *Routine, const QString &Detail = {});

struct TStubCall {
  QString Routine;
  QString Detail;
};
// The calls noted since the last clear, oldest first.
const QList<TStubCall> &StubCalls();
// Only the routine names.
QStringList StubRoutines();
void ClearStubCalls();
