#pragma once
// Sessions group databases, hand datasets their database (making a temporary one when none has
// the dataset's DatabaseName) and carry the writer-lock settings. The session list and the
// session "Default" exist between InitMiniDB and DoneMiniDB. Opening databases through a session
// runs under the list's recursive mutex.

#include <vector>

#include <QString>

#include "platform/base/Component.h"
#include "platform/base/Events.h"

class TMiniDatabase;
class TTDBDataSet;

class TMiniSession : public TComponent {
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_PROPERTY(bool AutoSessionName READ AutoSessionName WRITE SetAutoSessionName)
  Q_PROPERTY(bool KeepConnections READ KeepConnections WRITE SetKeepConnections)
  Q_PROPERTY(QString SessionName READ SessionName WRITE SetSessionName)
  Q_PROPERTY(int LockRetryCount READ LockRetryCount WRITE SetLockRetryCount)
  Q_PROPERTY(int LockWaitTime READ LockWaitTime WRITE SetLockWaitTime)

public:
  // Raises when the owner holds a session with AutoSessionName on.
  explicit TMiniSession(QObject *AOwner = nullptr);
  ~TMiniSession() override;

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool AutoSessionName() const { return FAutoSessionName; }
  void SetAutoSessionName(bool Value);
  bool KeepConnections() const { return FKeepConnections; }
  void SetKeepConnections(bool Value) { FKeepConnections = Value; }
  const QString &SessionName() const { return FSessionName; }
  void SetSessionName(const QString &Value);
  bool SQLHourGlass = true;
  // Writer-lock attempts after the first (0: wait for ever) and the wait between them in ms;
  // values below 0 become 0.
  int LockRetryCount() const { return FLockRetryCount; }
  void SetLockRetryCount(int Value) { FLockRetryCount = Value < 0 ? 0 : Value; }
  int LockWaitTime() const { return FLockWaitTime; }
  void SetLockWaitTime(int Value) { FLockWaitTime = Value < 0 ? 0 : Value; }
  TNotifyEvent OnStartup;

  // The database named DatabaseName (case ignored), made as a temporary one for DataSet when
  // none exists, connected; CountUser counts one user.
  TMiniDatabase *OpenDatabase(const QString &DatabaseName, QObject *Owner, bool CountUser,
                              TTDBDataSet *DataSet);
  // One user less; with none left and no KeepConnection a temporary database is freed, any
  // other disconnected.
  void CloseDatabase(TMiniDatabase *Database);
  TMiniDatabase *FindDatabase(const QString &DatabaseName) const;
  int DatabaseCount() const { return static_cast<int>(FDatabases.size()); }
  TMiniDatabase *Databases(int Index) const { return FDatabases.at(static_cast<size_t>(Index)); }

  void AddDatabase(TMiniDatabase *Database);
  void RemoveDatabase(TMiniDatabase *Database);

private:
  friend class TMiniSessionList;
  void ApplyAutoName();
  QString FSessionName;
  bool FActive = false;
  bool FAutoSessionName = false;
  bool FKeepConnections = false;
  int FLockRetryCount = 20;
  int FLockWaitTime = 100;
  int FAutoNameNumber = -1;
  std::vector<TMiniDatabase *> FDatabases;
};

class TMiniSessionList {
public:
  TMiniSessionList();
  ~TMiniSessionList();
  // An empty name gives the default session; null when none has the name (case ignored).
  TMiniSession *FindSession(const QString &SessionName) const;
  // Raises "Invalid session name %s" when none has the name.
  TMiniSession *GetSession(const QString &SessionName) const;
  TMiniSession *DefaultSession() const { return FDefault; }
  int Count() const;
  TMiniSession *Sessions(int Index) const;

private:
  friend class TMiniSession;
  void Add(TMiniSession *Session);
  void Remove(TMiniSession *Session);
  int TakeAutoNameNumber();
  void ReleaseAutoNameNumber(int Number);

  std::vector<TMiniSession *> FSessions;
  std::vector<bool> FAutoNames;
  TMiniSession *FDefault = nullptr;
};

// The session list of the engine; raises when InitMiniDB has not run.
TMiniSessionList *Sessions();
TMiniSession *DefaultSession();
// The recursive mutex shared by all sessions.
void LockSessions();
void UnlockSessions();
