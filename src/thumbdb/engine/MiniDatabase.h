#pragma once
// TMiniDatabase: one database file (or memory device). It connects, creates databases, tables
// and indexes, flushes and compacts, and belongs to a session (its owner when that is a
// TMiniSession, else the one named SessionName, "" meaning "Default"). Changes raise
// EDatabaseError; creating a file, comments, user data and compacting report false instead.
// Used from one thread at a time; only the auto-flush timer depends on the creating thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>
#include <QStringList>

#include "MiniDBTypes.h"
#include "MiniDefs.h"
#include "platform/base/Component.h"
#include "platform/base/Events.h"

class TMiniDBFileIO;
class TMiniSession;
class TMiniTableIO;
class TTDBDataSet;
class TTimer;

using TMiniProgressEvent = std::function<void(QObject *Sender, int Percent)>;

class TMiniDatabase : public TComponent {
  Q_OBJECT
  Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
  Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
  Q_PROPERTY(bool Exclusive READ Exclusive WRITE SetExclusive)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(bool KeepConnection READ KeepConnection WRITE SetKeepConnection)
  Q_PROPERTY(QString SessionName READ SessionName WRITE SetSessionName)
  Q_PROPERTY(bool AutoFlush READ AutoFlush WRITE SetAutoFlush)
  Q_PROPERTY(int AutoFlushInterval READ AutoFlushInterval WRITE SetAutoFlushInterval)

public:
  explicit TMiniDatabase(QObject *AOwner = nullptr);
  ~TMiniDatabase() override;

  // The file to open; when empty, DatabaseName is the file name.
  const QString &FileName() const { return FFileName; }
  void SetFileName(const QString &Value);
  // The name datasets find the database by; unique in its session.
  const QString &DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const QString &Value);
  TMiniDBMediumType MediumType() const { return FMediumType; }
  void SetMediumType(TMiniDBMediumType Value);
  bool Connected() const { return FFileIO != nullptr; }
  void SetConnected(bool Value);
  bool Exclusive() const { return FExclusive; }
  void SetExclusive(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool KeepConnection() const { return FKeepConnection; }
  void SetKeepConnection(bool Value);
  const QString &SessionName() const { return FSessionName; }
  void SetSessionName(const QString &Value);
  bool AutoFlush() const { return FAutoFlush; }
  void SetAutoFlush(bool Value);
  int AutoFlushInterval() const { return FAutoFlushInterval; }
  void SetAutoFlushInterval(int Value);
  // Where the database starts in its file; a non-zero start opens read-only.
  int32_t StartOffset() const { return FStartOffset; }
  void SetStartOffset(int32_t Value);

  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  // Flushes the file to disk when connected.
  void FlushFile();

  // An empty database with no compression, no encryption, empty password and no record check;
  // the database stays as it was (not connected to the new file).
  bool CreateDatabase(const QString &FileName);
  bool CreateDatabase(const QString &FileName, bool CompressBlob, int CompressLevel,
                      const QString &CompressAlgoName, bool Encrypt, const QString &EncryptAlgoName,
                      const QString &Password, bool CRC32);
  // Connect when needed, check access and writability. A table with an auto-increment field
  // gets a primary index named like that field.
  bool CreateTable(const QString &TableName, const TMiniFieldItems &FieldItems);
  bool CreateIndex(const QString &TableName, const QString &IndexName, const QStringList &FieldNames,
                   TTDIndexOptions Options);
  // False when not connected.
  bool TableExists(const QString &TableName) const;
  QStringList GetTableNames() const;
  // Rebuilds the file without dead space; open datasets are refreshed.
  bool Compact();
  bool GetComments(QString &Text);
  bool SetComments(const QString &Text);
  bool GetUserData(QByteArray &Data);
  bool SetUserData(const QByteArray &Data);
  // "Cannot perform this operation on a closed database" when disconnected.
  bool Encrypted() const;
  bool CompressBlobs() const;
  bool CRC32Check() const;

  void SetPassword(const QString &Password);
  const QString &Password() const { return FPassword; }

  // "Access denied" unless the password is accepted (no login dialog exists).
  virtual void CheckAccess();
  // "Cannot modify a read-only database".
  virtual void CheckWritable();

  TMiniSession *Session() const { return FSession; }
  TMiniDBFileIO *FileIO() const { return FFileIO.get(); }
  // The table object of a connected database (name case ignored), or null.
  TMiniTableIO *TableIO(const QString &TableName) const;
  const TMiniTableDefs &TableDefs() const { return FTableDefs; }

  virtual TTDBDataSet *GetDataSet(int Index) const { return FDataSets.at(static_cast<size_t>(Index)); }
  virtual int GetDataSetCount() const { return static_cast<int>(FDataSets.size()); }
  virtual void AddDataSet(TTDBDataSet *DataSet);
  virtual void RemoveDataSet(TTDBDataSet *DataSet);

  // Set by the session for a database it made for a dataset.
  bool Temporary() const { return FTemporary; }
  void SetTemporary(bool Value) { FTemporary = Value; }
  int UserCount() const { return FUserCount; }
  bool Destroying() const { return FDestroying; }
  bool Disconnecting() const { return FDisconnecting; }

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  TMiniProgressEvent OnCompressProgress, OnUncompressProgress, OnEncryptProgress, OnDecryptProgress;
  TMiniProgressEvent OnOperationProgress;
  void DoProgress(const TMiniProgressEvent &Event, int Percent) {
    if (Event)
      Event(this, Percent);
  }

protected:
  virtual void DoConnect();
  virtual void DoDisconnect();

private:
  friend class TMiniSession;
  void CheckDisconnected() const;
  void FillTableDefs();
  void EnsureConnected();
  // Connects when needed and checks access and writability (raising EDatabaseError).
  void PrepareChange();
  // Connects when needed and makes the checks asked for; false where any of them fails.
  bool TryPrepare(bool NeedAccess, bool NeedWritable);
  // The file of a connected database; "closed database" error otherwise.
  const TMiniDBFileIO &ConnectedFileIO() const;
  void MoveToSession(TMiniSession *S);
  void AutoFlushTick();

  QString FFileName;
  QString FDatabaseName;
  TMiniDBMediumType FMediumType = mtDisk;
  bool FExclusive = false;
  bool FReadOnly = false;
  bool FKeepConnection = false;
  QString FSessionName;
  bool FAutoFlush = false;
  int FAutoFlushInterval = 60000;
  int32_t FStartOffset = 0;
  std::unique_ptr<TMiniDBFileIO> FFileIO;
  std::vector<TTDBDataSet *> FDataSets;
  bool FTemporary = false;
  bool FDestroying = false;
  bool FDisconnecting = false;
  int FUserCount = 0;
  TMiniSession *FSession = nullptr;
  bool FPasswordAccepted = false;
  bool FPasswordGiven = false;
  QString FPassword;
  TMiniTableDefs FTableDefs;
  // Made on first use (TableIO), from any thread that opens a dataset.
  mutable std::vector<std::unique_ptr<TMiniTableIO>> FTables;
  mutable std::mutex FTablesLock;
  TTimer *FAutoFlushTimer = nullptr;
};
