/*
 * Binds a dataset to a database for as long as it is open. Opening resolves the session by name,
 * has it open the database and registers the dataset there before the base class opens its cursor.
 * Closing, a failure after binding and destruction all end in ReleaseDatabase, which takes these
 * steps back in reverse.
 */
#include "TDBDataSet.h"

#include "MiniDBConsts_p.h"
#include "MiniDatabase.h"
#include "MiniSession.h"

using namespace minidb;

TTDBDataSet::TTDBDataSet(QObject *AOwner) : TDataSet(AOwner) {
  if (auto *D = qobject_cast<TMiniDatabase *>(AOwner)) {
    FDatabaseName = D->DatabaseName();
    FSessionName = D->SessionName();
  }
}

TTDBDataSet::~TTDBDataSet() {
  ReleaseDatabase();
}

void TTDBDataSet::SetDatabaseName(const QString &Value) {
  if (FDatabase)
    DatabaseError(SDatabaseOpen);
  CheckInactive();
  FDatabaseName = Value;
}

void TTDBDataSet::SetSessionName(const QString &Value) {
  CheckInactive();
  FSessionName = Value;
}

void TTDBDataSet::SetOstrelStartOffSet(int32_t Value) {
  CheckInactive();
  FStartOffset = Value < 0 ? 0 : Value;
}

void TTDBDataSet::OpenCursor() {
  FSession = Sessions()->GetSession(FSessionName);
  FDatabase = FSession->OpenDatabase(FDatabaseName, this, true, this);
  try {
    FDatabase->AddDataSet(this);
    FDatabase->CheckAccess();
    TDataSet::OpenCursor();
  } catch (...) {
    ReleaseDatabase();
    throw;
  }
}

void TTDBDataSet::CloseCursor() {
  try {
    TDataSet::CloseCursor();
  } catch (...) {
    ReleaseDatabase();
    throw;
  }
  ReleaseDatabase();
}

void TTDBDataSet::ReleaseDatabase() {
  TMiniDatabase *D = FDatabase;
  TMiniSession *S = FSession;
  // Both members are cleared before the calls out, so a repeated release, such as the destructor's
  // after a close, returns at once.
  FDatabase = nullptr;
  FSession = nullptr;
  if (!D)
    return;
  D->RemoveDataSet(this);
  if (S)
    S->CloseDatabase(D);
}
