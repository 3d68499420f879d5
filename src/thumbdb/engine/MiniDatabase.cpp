/*
 * Connects a database object to its file and keeps what hangs on that connection: table
 * definitions, table objects and the list of datasets. A non-null FFileIO is the connected state,
 * so DoConnect assigns it after the file has opened and DoDisconnect resets it once datasets and
 * table objects are gone. CreateTable, CreateIndex and Compact go through PrepareChange, which
 * raises, while comments and user data go through TryPrepare, which turns a failed preparation
 * into false. FTables is guarded by FTablesLock; the definitions and the dataset list have no lock
 * here.
 */
#include "MiniDatabase.h"

#include <algorithm>

#include "MiniDBConsts_p.h"
#include "MiniDBFileIO.h"
#include "MiniSession.h"
#include "MiniTableIO.h"
#include "TDBDataSet.h"
#include "platform/base/Timer.h"
#include "platform/base/data/DBError.h"

using namespace minidb;

TMiniDatabase::TMiniDatabase(QObject *AOwner) : TComponent(AOwner) {
  auto *S = qobject_cast<TMiniSession *>(AOwner);
  FSession = S ? S : DefaultSession();
  FSessionName = FSession->SessionName();
  FSession->AddDatabase(this);
}

TMiniDatabase::~TMiniDatabase() {
  // Set before closing, so that the session's CloseDatabase and SetActive(false) do not delete
  // this object a second time.
  FDestroying = true;
  try {
    SetConnected(false);
  } catch (...) {
  }
  // Null when the default session was destroyed first: its destructor has no other session to hand
  // its databases to.
  if (FSession)
    FSession->RemoveDatabase(this);
}

void TMiniDatabase::CheckDisconnected() const {
  if (Connected())
    DatabaseError(SDatabaseOpen);
}

void TMiniDatabase::SetFileName(const QString &Value) {
  CheckDisconnected();
  FFileName = Value;
}

void TMiniDatabase::SetDatabaseName(const QString &Value) {
  if (Value == FDatabaseName)
    return;
  CheckDisconnected();
  // A temporary database without users gives way to the new name; any other holder of the name is
  // an error. The lock is taken by hand, so it must be released before raising. It is recursive,
  // which lets FindDatabase and the destructor of Other take it again.
  if (FSession && !Value.isEmpty()) {
    LockSessions();
    TMiniDatabase *Other = FSession->FindDatabase(Value);
    if (Other && Other != this) {
      if (!Other->Temporary() || Other->UserCount() > 0) {
        UnlockSessions();
        DatabaseErrorFmt(SDuplicateDatabaseName, {Value});
      }
      delete Other;
    }
    UnlockSessions();
  }
  FDatabaseName = Value;
}

void TMiniDatabase::SetMediumType(TMiniDBMediumType Value) {
  CheckDisconnected();
  FMediumType = Value;
}

void TMiniDatabase::SetExclusive(bool Value) {
  CheckDisconnected();
  FExclusive = Value;
}

void TMiniDatabase::SetReadOnly(bool Value) {
  CheckDisconnected();
  FReadOnly = Value;
}

void TMiniDatabase::SetStartOffset(int32_t Value) {
  CheckDisconnected();
  FStartOffset = Value < 0 ? 0 : Value;
}

void TMiniDatabase::SetKeepConnection(bool Value) {
  FKeepConnection = Value;
  // An idle connection is closed at once, because with no users left no later CloseDatabase call
  // need come to do it.
  if (!Value && FDataSets.empty() && FUserCount == 0 && Connected())
    SetConnected(false);
}

void TMiniDatabase::MoveToSession(TMiniSession *S) {
  if (S != FSession) {
    if (FSession)
      FSession->RemoveDatabase(this);
    FSession = S;
    FSession->AddDatabase(this);
  }
}

void TMiniDatabase::SetSessionName(const QString &Value) {
  CheckDisconnected();
  // GetSession raises for an unknown name, so the database then keeps both its session and its old
  // FSessionName.
  MoveToSession(Sessions()->GetSession(Value));
  FSessionName = Value;
}

void TMiniDatabase::SetAutoFlush(bool Value) {
  FAutoFlush = Value;
  // Made on first use: the timer is the one part that belongs to the thread that starts it.
  if (Value && !FAutoFlushTimer) {
    FAutoFlushTimer = new TTimer(this);
    FAutoFlushTimer->SetEnabled(false);
    FAutoFlushTimer->OnTimer = [this](QObject *) { AutoFlushTick(); };
  }
  if (FAutoFlushTimer) {
    // An interval set before the timer existed was only stored: after SetAutoFlushInterval(5000),
    // SetAutoFlush(true) makes the timer and gives it the 5000 here.
    FAutoFlushTimer->SetInterval(FAutoFlushInterval);
    FAutoFlushTimer->SetEnabled(Value);
  }
}

void TMiniDatabase::SetAutoFlushInterval(int Value) {
  FAutoFlushInterval = Value;
  if (FAutoFlushTimer)
    FAutoFlushTimer->SetInterval(Value);
}

void TMiniDatabase::AutoFlushTick() {
  // A timer tick has no caller to report to, so errors are dropped; a later tick tries again if
  // the file still counts as unflushed.
  try {
    if (Connected() && !FFileIO->IsFlushed())
      FFileIO->Flush();
  } catch (...) {
  }
}

// --- connecting

void TMiniDatabase::SetConnected(bool Value) {
  if (Value == Connected())
    return;
  if (Value) {
    if (BeforeConnect)
      BeforeConnect(this);
    DoConnect();
    if (AfterConnect)
      AfterConnect(this);
  } else {
    if (BeforeDisconnect)
      BeforeDisconnect(this);
    DoDisconnect();
    if (AfterDisconnect)
      AfterDisconnect(this);
  }
}

void TMiniDatabase::DoConnect() {
  if (FDatabaseName.isEmpty() && !FTemporary)
    DatabaseError(SDatabaseNameMissing);
  // The name is looked up again on each connect, so the database joins whichever session bears
  // FSessionName now.
  MoveToSession(Sessions()->GetSession(FSessionName));
  FSession->SetActive(true);
  // Held in a local until Open succeeds: if it raises, the object is freed and Connected() stays
  // false.
  auto F = std::make_unique<TMiniDBFileIO>(this, FMediumType, FExclusive);
  F->Open(FFileName.isEmpty() ? FDatabaseName : FFileName, FMediumType, FStartOffset, FReadOnly, FExclusive);
  FFileIO = std::move(F);
  // A missing or wrong password does not stop the connect. It leaves the flag false, and
  // CheckAccess raises when an operation needs access.
  FPasswordAccepted = !FFileIO->Encrypted() || (FPasswordGiven && FFileIO->CheckPassword(FPassword));
  FillTableDefs();
}

void TMiniDatabase::DoDisconnect() {
  // While this is set, the session's CloseDatabase counts a user down but neither closes nor
  // deletes the database.
  FDisconnecting = true;
  // Walks a copy, since a dataset that removes itself while closing would change FDataSets under
  // the loop.
  const auto DataSets = FDataSets;
  for (TTDBDataSet *D : DataSets) {
    try {
      D->Close();
    } catch (...) {
    }
  }
  FDataSets.clear();
  FUserCount = 0;
  {
    std::lock_guard<std::mutex> G(FTablesLock);
    FTables.clear();
  }
  FTableDefs.Clear();
  FFileIO.reset();
  // The password is forgotten with the connection; an encrypted file needs SetPassword again
  // before or after the next connect.
  FPassword.clear();
  FPasswordGiven = false;
  FPasswordAccepted = false;
  FDisconnecting = false;
}

void TMiniDatabase::FillTableDefs() {
  const QStringList Names = FFileIO ? FFileIO->GetTableNames() : QStringList();
  // Tables added at the end (the usual change) keep the definitions before them.
  int Kept = 0;
  // Counts the leading definitions that still match the file. With A, B defined and A, B, C in the
  // file, Kept is 2 and only C is added, as TableNo 2. With A, B, C defined and A, C in the file,
  // Kept stops at 1, below 3, so all definitions are made anew and pointers to the old ones become
  // invalid.
  while (Kept < FTableDefs.Count() && Kept < Names.size() && FTableDefs.Items(Kept)->Name == Names[Kept])
    ++Kept;
  const bool Rebuilt = Kept < FTableDefs.Count();
  if (Rebuilt) {
    FTableDefs.Clear();
    Kept = 0;
  }
  for (int I = Kept; I < Names.size(); ++I) {
    auto D = std::make_unique<TMiniTableDef>();
    D->Name = Names[I];
    D->TableNo = I;
    FTableDefs.Add(std::move(D));
  }
  // Table objects are made when a dataset first asks for one; those of tables gone go.
  if (!Rebuilt)
    return;
  // Must follow the refill above, as TableExists looks in the new definitions. TableExists takes
  // no lock itself, which matters because FTablesLock is not recursive.
  std::lock_guard<std::mutex> G(FTablesLock);
  std::erase_if(FTables, [this](const std::unique_ptr<TMiniTableIO> &T) { return !TableExists(T->TableName()); });
}

void TMiniDatabase::EnsureConnected() {
  if (!Connected())
    SetConnected(true);
}

void TMiniDatabase::PrepareChange() {
  // Connecting comes first: the password can only be checked against an open file, and whether the
  // file is writable is known only then.
  EnsureConnected();
  CheckAccess();
  CheckWritable();
}

bool TMiniDatabase::TryPrepare(bool NeedAccess, bool NeedWritable) {
  // Covers connecting and the checks only; an error from the file call that follows in the caller
  // still passes through.
  try {
    EnsureConnected();
    if (NeedAccess)
      CheckAccess();
    if (NeedWritable)
      CheckWritable();
  } catch (...) {
    return false;
  }
  return true;
}

void TMiniDatabase::FlushFile() {
  if (Connected())
    FFileIO->Flush();
}

// --- access

void TMiniDatabase::SetPassword(const QString &Password) {
  FPassword = Password;
  FPasswordGiven = true;
  // Before connecting the password is just stored and DoConnect checks it. Here a wrong one
  // withdraws access without raising.
  if (Connected())
    FPasswordAccepted = FFileIO->CheckPassword(Password);
}

void TMiniDatabase::CheckAccess() {
  if (FPasswordAccepted)
    return;
  // A password given but not yet accepted is tried once more; success is remembered, so later
  // calls return at the first test.
  if (Connected() && FPasswordGiven && FFileIO->CheckPassword(FPassword))
    FPasswordAccepted = true;
  else
    DatabaseError(SAccessDenied);
}

void TMiniDatabase::CheckWritable() {
  if (FReadOnly || (FFileIO && !FFileIO->Writable()))
    DatabaseError(SReadOnlyDatabase);
}

const TMiniDBFileIO &TMiniDatabase::ConnectedFileIO() const {
  if (!Connected())
    DatabaseError(SDatabaseClosed);
  return *FFileIO;
}

bool TMiniDatabase::Encrypted() const { return ConnectedFileIO().Encrypted(); }

bool TMiniDatabase::CompressBlobs() const { return ConnectedFileIO().CompressBlobs(); }

bool TMiniDatabase::CRC32Check() const { return ConnectedFileIO().CRC32Check(); }

// --- structure

bool TMiniDatabase::CreateDatabase(const QString &FileName) {
  return CreateDatabase(FileName, false, 1, QString(), false, QString(), QString(), false);
}

bool TMiniDatabase::CreateDatabase(const QString &FileName, bool CompressBlob, int CompressLevel,
                                   const QString &CompressAlgoName, bool Encrypt,
                                   const QString &EncryptAlgoName, const QString &Password, bool CRC32) {
  // Works through a file object of its own, so an open FFileIO is not touched.
  TMiniDBFileIO F(this, FMediumType, false);
  return F.CreateNewDatabase(FileName, CompressBlob, CompressLevel, CompressAlgoName, Encrypt,
                             EncryptAlgoName, Password, CRC32);
}

bool TMiniDatabase::CreateTable(const QString &TableName, const TMiniFieldItems &FieldItems) {
  PrepareChange();
  FFileIO->CreateTable(TableName, FieldItems);
  // Only the first auto-increment field counts: a field ID of that type gives a primary index ID
  // over ID. If that index fails, the table is deleted again and the result is false, whereas a
  // failure of CreateTable itself raises.
  const auto AutoInc = std::find_if(FieldItems.begin(), FieldItems.end(),
                                    [](const TMiniFieldItem &F) { return F.FieldType == ftAutoInc; });
  bool Ok = true;
  if (AutoInc != FieldItems.end()) {
    try {
      FFileIO->CreateIndex(TableName, AutoInc->FieldName, {AutoInc->FieldName}, tiPrimary);
    } catch (...) {
      Ok = false;
      try {
        FFileIO->DeleteTable(TableName);
      } catch (...) {
      }
    }
  }
  // Runs after a failed index too, because the table is still in the file if deleting it failed as
  // well.
  FillTableDefs();
  return Ok;
}

bool TMiniDatabase::CreateIndex(const QString &TableName, const QString &IndexName,
                                const QStringList &FieldNames, TTDIndexOptions Options) {
  PrepareChange();
  FFileIO->CreateIndex(TableName, IndexName, FieldNames, Options);
  return true;
}

bool TMiniDatabase::TableExists(const QString &TableName) const {
  return FTableDefs.IndexOf(TableName) >= 0;
}

QStringList TMiniDatabase::GetTableNames() const {
  return FFileIO ? FFileIO->GetTableNames() : QStringList();
}

TMiniTableIO *TMiniDatabase::TableIO(const QString &TableName) const {
  // Held over both search and creation, so two threads asking for one table get the same object.
  // FTables owns it: the pointer ends with the connection, or when FillTableDefs drops the table.
  std::lock_guard<std::mutex> G(FTablesLock);
  for (const auto &T : FTables)
    if (T->TableName().compare(TableName, Qt::CaseInsensitive) == 0)
      return T.get();
  const int Idx = FTableDefs.IndexOf(TableName);
  if (Idx < 0)
    return nullptr;
  // Takes the spelling from the definition, not the caller's: asking for "clients" makes the
  // object for "Clients".
  FTables.push_back(std::make_unique<TMiniTableIO>(const_cast<TMiniDatabase *>(this), FTableDefs.Items(Idx)->Name));
  return FTables.back().get();
}

bool TMiniDatabase::Compact() {
  PrepareChange();
  if (!FFileIO->Compact(FPassword))
    return false;
  std::vector<TMiniTableIO *> Tables;
  {
    // Only the pointers are collected under the lock. A reload that came back to TableIO while it
    // was held would deadlock.
    std::lock_guard<std::mutex> G(FTablesLock);
    for (const auto &T : FTables)
      Tables.push_back(T.get());
  }
  for (TMiniTableIO *T : Tables)
    T->ReloadTable();
  // Datasets refresh after the table objects have been reloaded, and from a copy in case a refresh
  // alters the list.
  const auto DataSets = FDataSets;
  for (TTDBDataSet *D : DataSets)
    if (D->Active())
      D->Refresh();
  return true;
}

bool TMiniDatabase::GetComments(QString &Text) {
  return TryPrepare(true, false) && FFileIO->GetComments(Text);
}

bool TMiniDatabase::SetComments(const QString &Text) {
  return TryPrepare(true, true) && FFileIO->SetComments(Text);
}

bool TMiniDatabase::GetUserData(QByteArray &Data) {
  // Asks for neither access nor writability, unlike SetUserData, which needs both.
  return TryPrepare(false, false) && FFileIO->GetUserData(Data);
}

bool TMiniDatabase::SetUserData(const QByteArray &Data) {
  return TryPrepare(true, true) &&
         FFileIO->SetUserData(Data.constData(), static_cast<int>(Data.size()));
}

void TMiniDatabase::AddDataSet(TTDBDataSet *DataSet) {
  if (std::find(FDataSets.begin(), FDataSets.end(), DataSet) == FDataSets.end())
    FDataSets.push_back(DataSet);
}

void TMiniDatabase::RemoveDataSet(TTDBDataSet *DataSet) {
  FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), DataSet), FDataSets.end());
}
