/*
 * Keeps the global list of sessions and, through each session, finds, makes, opens and closes
 * databases for datasets. OpenDatabase looks a name up, makes a temporary database when there is
 * none, connects it and counts the user; CloseDatabase counts down and ends the connection when
 * nobody needs it. The list must exist before a session is made, since the constructor registers
 * there. Sessions hold plain pointers to databases, which enter and leave through AddDatabase and
 * RemoveDatabase. One recursive mutex serves the list and the sessions.
 */
#include "MiniSession.h"

#include <algorithm>
#include <mutex>

#include "MiniDBConsts_p.h"
#include "MiniDatabase.h"
#include "TDBDataSet.h"
#include "platform/base/data/DBError.h"

using namespace minidb;

namespace {

TMiniSessionList *SessionList = nullptr;
// Recursive because guarded methods call each other: OpenDatabase holds it while SetActive,
// FindDatabase and AddDatabase lock it again.
std::recursive_mutex &SessionMutex() {
  static std::recursive_mutex M;
  return M;
}

// Releases the mutex on every way out, including a raised error.
struct TSessionGuard {
  TSessionGuard() { LockSessions(); }
  ~TSessionGuard() { UnlockSessions(); }
};

} // namespace

void LockSessions() {
  SessionMutex().lock();
}
void UnlockSessions() {
  SessionMutex().unlock();
}

TMiniSessionList *Sessions() {
  if (!SessionList)
    throw EInvalidOperation(QStringLiteral("The database engine is not initialised"));
  return SessionList;
}

TMiniSession *DefaultSession() {
  return Sessions()->DefaultSession();
}

// Called by InitMiniDB / DoneMiniDB.
void CreateSessionList() {
  if (SessionList)
    return;
  SessionList = new TMiniSessionList;
}

void FreeSessionList() {
  delete SessionList;
  SessionList = nullptr;
}

// --- the list

TMiniSessionList::TMiniSessionList() {
  // Set before the default session is made, because its constructor reaches this list through
  // Sessions(), which raises on null.
  SessionList = this;
  FDefault = new TMiniSession(nullptr);
  FDefault->FSessionName = QStringLiteral("Default");
}

TMiniSessionList::~TMiniSessionList() {
  // Sessions made by the program are theirs to free; only the default session is ours.
  delete FDefault;
  // Cleared only after the delete: the session's destructor compares itself with FDefault and so
  // leaves its databases without a session instead of handing them to itself.
  FDefault = nullptr;
  for (TMiniSession *S : FSessions)
    S->FDatabases.clear();
  FSessions.clear();
}

TMiniSession *TMiniSessionList::FindSession(const QString &SessionName) const {
  TSessionGuard G;
  if (SessionName.isEmpty())
    return FDefault;
  for (TMiniSession *S : FSessions)
    if (S->SessionName().compare(SessionName, Qt::CaseInsensitive) == 0)
      return S;
  return nullptr;
}

TMiniSession *TMiniSessionList::GetSession(const QString &SessionName) const {
  TMiniSession *S = FindSession(SessionName);
  if (!S)
    DatabaseErrorFmt(SInvalidSessionName, {SessionName});
  return S;
}

int TMiniSessionList::Count() const {
  TSessionGuard G;
  return static_cast<int>(FSessions.size());
}

TMiniSession *TMiniSessionList::Sessions(int Index) const {
  TSessionGuard G;
  return FSessions.at(static_cast<size_t>(Index));
}

void TMiniSessionList::Add(TMiniSession *Session) {
  TSessionGuard G;
  FSessions.push_back(Session);
}

void TMiniSessionList::Remove(TMiniSession *Session) {
  TSessionGuard G;
  FSessions.erase(std::remove(FSessions.begin(), FSessions.end(), Session), FSessions.end());
}

// Gives the lowest free number, so released ones are used again: with 0, 1 and 2 taken and 1
// released, the next calls give 1 and then 3.
int TMiniSessionList::TakeAutoNameNumber() {
  TSessionGuard G;
  for (size_t I = 0; I < FAutoNames.size(); ++I)
    if (!FAutoNames[I]) {
      FAutoNames[I] = true;
      return static_cast<int>(I);
    }
  FAutoNames.push_back(true);
  return static_cast<int>(FAutoNames.size()) - 1;
}

void TMiniSessionList::ReleaseAutoNameNumber(int Number) {
  TSessionGuard G;
  // Sessions that never had an automatic name pass -1 here from their destructor, which is
  // ignored.
  if (Number >= 0 && Number < static_cast<int>(FAutoNames.size()))
    FAutoNames[static_cast<size_t>(Number)] = false;
}

// --- sessions

namespace {

std::vector<TMiniSession *> SessionsOf(QObject *Owner) {
  std::vector<TMiniSession *> R;
  if (Owner)
    for (QObject *C : Owner->children())
      if (auto *S = qobject_cast<TMiniSession *>(C))
        R.push_back(S);
  return R;
}

} // namespace

TMiniSession::TMiniSession(QObject *AOwner) : TComponent(AOwner) {
  // Checked before Add: when a constructor raises, the destructor does not run and could not take
  // the session off the list again.
  for (TMiniSession *S : SessionsOf(AOwner))
    if (S != this && S->AutoSessionName())
      DatabaseErrorFmt(SAutoSessionExists, {S->SessionName()});
  Sessions()->Add(this);
  // The automatic name contains the object name, so it is built again whenever that changes.
  connect(this, &QObject::objectNameChanged, this, [this] {
    if (FAutoSessionName)
      ApplyAutoName();
  });
}

TMiniSession::~TMiniSession() {
  try {
    SetActive(false);
  } catch (...) {
  }
  // Reads the pointer directly instead of calling Sessions(), which would raise in a session that
  // outlives the list.
  TMiniSessionList *L = SessionList;
  TMiniSession *Default = L ? L->DefaultSession() : nullptr;
  const auto Databases = FDatabases;
  // Temporary databases were deleted by SetActive(false) if the session was active; those still
  // listed move to the default session, or to none when this is the default session.
  for (TMiniDatabase *D : Databases) {
    D->FSession = Default != this ? Default : nullptr;
    if (D->FSession)
      D->FSession->AddDatabase(D);
  }
  FDatabases.clear();
  if (L) {
    L->ReleaseAutoNameNumber(FAutoNameNumber);
    L->Remove(this);
  }
}

void TMiniSession::SetActive(bool Value) {
  if (Value == FActive)
    return;
  TSessionGuard G;
  if (Value) {
    // Runs before the name check and while FActive is still false, so the handler can still give
    // the session its name.
    if (OnStartup)
      OnStartup(this);
    if (FSessionName.isEmpty())
      DatabaseError(SSessionNameMissing);
    FActive = true;
    // An active session implies an active default session; the test against this ends the
    // recursion.
    if (TMiniSession *D = DefaultSession(); D != this)
      D->SetActive(true);
  } else {
    FActive = false;
    // A copy, because deleting a temporary database takes it out of FDatabases. One already in its
    // destructor is only closed, not deleted twice.
    const auto Databases = FDatabases;
    for (TMiniDatabase *D : Databases) {
      if (D->Temporary() && !D->Destroying())
        delete D;
      else
        D->Close();
    }
  }
}

void TMiniSession::SetSessionName(const QString &Value) {
  if (FAutoSessionName)
    DatabaseError(SAutoSessionActive);
  if (FActive)
    DatabaseError(SSessionActive);
  TMiniSession *Other = Sessions()->FindSession(Value);
  // An empty name skips the duplicate test, since FindSession returns the default session for it.
  // A session left without a name cannot be activated.
  if (!Value.isEmpty() && Other && Other != this)
    DatabaseErrorFmt(SDuplicateSessionName, {Value});
  FSessionName = Value;
}

void TMiniSession::SetAutoSessionName(bool Value) {
  if (Value == FAutoSessionName)
    return;
  if (Value) {
    // An automatic name requires that the owner has no other session; the constructor keeps this
    // true for sessions added later.
    for (TMiniSession *S : SessionsOf(Owner()))
      if (S != this)
        DatabaseError(SAutoSessionExclusive);
    FAutoNameNumber = Sessions()->TakeAutoNameNumber();
    FAutoSessionName = true;
    ApplyAutoName();
  } else {
    FAutoSessionName = false;
    Sessions()->ReleaseAutoNameNumber(FAutoNameNumber);
    FAutoNameNumber = -1;
  }
}

void TMiniSession::ApplyAutoName() {
  // Object name "Main" with number 0 gives "Main_1". The field is written directly because
  // SetSessionName raises while the name is automatic, and it must be set before the loop, where
  // databases look the session up by this name.
  FSessionName = FormatText(QStringLiteral("%s_%d"), {objectName(), QString::number(FAutoNameNumber + 1)});
  if (!Owner())
    return;
  for (QObject *C : Owner()->children()) {
    if (auto *D = qobject_cast<TMiniDatabase *>(C)) {
      if (!D->Connected())
        D->SetSessionName(FSessionName);
    } else if (auto *T = qobject_cast<TTDBDataSet *>(C)) {
      if (!T->Active())
        T->SetSessionName(FSessionName);
    }
  }
}

TMiniDatabase *TMiniSession::FindDatabase(const QString &DatabaseName) const {
  TSessionGuard G;
  for (TMiniDatabase *D : FDatabases)
    if (D->DatabaseName().compare(DatabaseName, Qt::CaseInsensitive) == 0)
      return D;
  return nullptr;
}

void TMiniSession::AddDatabase(TMiniDatabase *Database) {
  TSessionGuard G;
  if (std::find(FDatabases.begin(), FDatabases.end(), Database) == FDatabases.end())
    FDatabases.push_back(Database);
}

void TMiniSession::RemoveDatabase(TMiniDatabase *Database) {
  TSessionGuard G;
  FDatabases.erase(std::remove(FDatabases.begin(), FDatabases.end(), Database), FDatabases.end());
}

TMiniDatabase *TMiniSession::OpenDatabase(const QString &DatabaseName, QObject *, bool CountUser,
                                          TTDBDataSet *DataSet) {
  // Held until the database is open, so two threads asking for the same new name cannot each make
  // one.
  TSessionGuard G;
  SetActive(true);
  TMiniDatabase *D = FindDatabase(DatabaseName);
  bool Made = false;
  if (!D) {
    // Not a child of the session: a worker thread may open the dataset.
    D = new TMiniDatabase(nullptr);
    // Without an owner the constructor put it in the default session. FSessionName must change
    // too, because DoConnect looks the session up by that name and would move the database back.
    if (D->FSession != this) {
      D->FSession->RemoveDatabase(D);
      D->FSession = this;
      D->FSessionName = FSessionName;
      AddDatabase(D);
    }
    D->SetTemporary(true);
    Made = true;
    try {
      // The dataset's settings shape only a database made here; one found by name keeps its own.
      if (DataSet) {
        D->SetMediumType(DataSet->DataSetMediumType());
        D->SetReadOnly(DataSet->DataSetReadOnly());
        if (DataSet->OstrelStartOffSet() > 0)
          D->SetStartOffset(DataSet->OstrelStartOffSet());
      }
      D->SetKeepConnection(FKeepConnections);
      D->SetDatabaseName(DatabaseName);
    } catch (...) {
      delete D;
      throw;
    }
  }
  try {
    D->Open();
  } catch (...) {
    // A database that existed before the call is left alone when opening fails, as others may hold
    // it.
    if (Made)
      delete D;
    throw;
  }
  // Counted after a successful open, so a failed one leaves no user behind.
  if (CountUser)
    ++D->FUserCount;
  return D;
}

void TMiniSession::CloseDatabase(TMiniDatabase *Database) {
  if (!Database)
    return;
  TSessionGuard G;
  // Stops at 0, because a disconnect may already have reset the count. From 2 the database stays
  // open with 1 user; from 1 it goes on to the tests below.
  if (Database->FUserCount > 0)
    --Database->FUserCount;
  // While disconnecting or being destroyed, the database is still in use further up the call
  // stack, so deleting it here would free it too early.
  if (Database->FUserCount > 0 || Database->KeepConnection() || Database->Disconnecting() ||
      Database->Destroying())
    return;
  if (Database->Temporary())
    delete Database;
  else
    Database->Close();
}
