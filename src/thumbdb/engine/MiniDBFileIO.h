#pragma once
// TMiniDBFileIO: the one object through which an open database touches its file (or memory
// device). It opens and checks the file, keeps copies of the extended header and the table
// directory, creates new databases, serialises writers of several processes with a lock on
// byte 1 of the host file, maintains the directory, reads and writes the comment and user data,
// and rebuilds (compacts) the database. Positions given to ReadAt / WriteAt count from the
// database's start; a database at a non-zero start offset is opened read-only.
// Errors raise EDatabaseError unless a Boolean result is named. One thread at a time; the data
// processing (compression, encryption) runs under a mutex of its own.

#include <cstdint>
#include <memory>
#include <mutex>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "MiniDBFormat_p.h"
#include "MiniDBTypes.h"

class TStream;
class TMiniDatabase;
class TMiniDBFileStream;
class TCompressMgr;
class TEncryptMgr;

class TMiniDBFileIO {
public:
  // Owner supplies the session's lock settings, the password and the progress events; may be null.
  explicit TMiniDBFileIO(TMiniDatabase *Owner, TMiniDBMediumType Medium = mtDisk, bool Exclusive = false);
  ~TMiniDBFileIO();
  TMiniDBFileIO(const TMiniDBFileIO &) = delete;
  TMiniDBFileIO &operator=(const TMiniDBFileIO &) = delete;

  // Nothing when already open. A failure leaves the object closed.
  void Open(const QString &FileName, TMiniDBMediumType Medium, int32_t StartOffset, bool ReadOnly,
            bool Exclusive);
  void Close();
  bool IsOpen() const { return FStream != nullptr; }
  bool IsFlushed() const;
  void Flush();

  // The writer lock (byte 1 of the host file); nested calls only count. Unlock never raises.
  void Lock();
  void Unlock();

  // Writes an empty database through a temporary file renamed over FileName (memory medium: into
  // the named device). False when writing fails; an unregistered cipher name raises.
  bool CreateNewDatabase(const QString &FileName, bool CompressBlob, int CompressLevel,
                         const QString &CompressAlgoName, bool Encrypt, const QString &EncryptAlgoName,
                         const QString &Password, bool CRC32);

  void ReadExtHeader();
  void ReadTableDirectory();
  void WriteTableDirectory();
  void ReadTableHeader(int TableIdx, uint8_t *Header);
  void WriteTableHeader(int TableIdx, const uint8_t *Header);
  int TableCount() const { return minidb::GetI32(FDirectory); }
  int32_t TableOffset(int TableIdx) const { return minidb::GetI32(FDirectory + 4 + 4 * TableIdx); }
  // Table names compare ignoring ASCII case.
  int TableIndexOf(const QString &Name) const;
  bool TableExistsInFile(const QString &Name) const { return TableIndexOf(Name) >= 0; }
  QStringList GetTableNames() const;

  static int FieldIndexOf(const uint8_t *TableHeader, const QString &Name);
  static bool IndexExistsIn(const uint8_t *TableHeader, const QString &Name);
  static bool HasPrimaryIndex(const uint8_t *TableHeader, TTDIndexOptions Options);
  static void CheckFieldItems(const TMiniFieldItems &Items);
  void CheckIndexFields(const QStringList &Names, const uint8_t *TableHeader);
  // Under the lock. The auto-increment index is made by the database afterwards.
  void CreateTable(const QString &Name, const TMiniFieldItems &Items);
  void DeleteTable(const QString &Name);
  void CreateIndex(const QString &TableName, const QString &IndexName, const QStringList &FieldNames,
                   TTDIndexOptions Options);

  bool CheckPassword(const QString &Password);
  bool GetComments(QString &Text);
  bool SetComments(const QString &Text);
  bool GetUserData(QByteArray &Data);
  bool SetUserData(const void *Buffer, int Length);

  // Builds the whole database anew in a temporary file beside it and renames that over the file;
  // on failure the old file stays whole and open. Refused (false) for a read-only database.
  bool RebuildDatabase(bool CompressBlob, int CompressLevel, const QString &CompressAlgoName, bool Encrypt,
                       const QString &EncryptAlgoName, const QString &OldPassword, const QString &NewPassword,
                       bool CRC32);
  bool Compact(const QString &Password);

  // Compress then encipher (decode: decipher then decompress); copies when neither applies.
  void EncodeStream(TStream *Source, TStream *Dest, bool Compress, bool Encrypt);
  void DecodeStream(TStream *Source, TStream *Dest, bool Compressed, bool Encrypted);
  // A fixed-size value, enciphered or deciphered when Encrypt is set, else copied.
  void EncodeBuffer(const void *Source, void *Dest, bool Encrypt, int Length);
  void DecodeBuffer(const void *Source, void *Dest, bool Encrypt, int Length);

  // Checked transfers: reading outside the file raises the invalid-file error.
  void ReadAt(int64_t Pos, void *Buffer, int64_t Count);
  void WriteAt(int64_t Pos, const void *Buffer, int64_t Count);
  int64_t FileLength();
  // Raises "Database file '%s' is too large" when Bytes more would reach 2 GiB.
  void CheckGrowth(int64_t Bytes);
  [[noreturn]] void InvalidFile() const;

  const QString &FileName() const { return FFileName; }
  TMiniDBMediumType Medium() const { return FMedium; }
  int32_t StartOffset() const { return FStartOffset; }
  bool ReadOnly() const { return FReadOnly; }
  bool FileIsReadOnly() const { return FFileIsReadOnly; }
  bool Writable() const { return !FReadOnly && !FFileIsReadOnly && FStartOffset == 0; }
  bool CompressBlobs() const { return FExtHeader[minidb::ExtCompressOn] != 0; }
  int CompressLevel() const { return FExtHeader[minidb::ExtCompressLevel]; }
  bool Encrypted() const { return FExtHeader[minidb::ExtEncryptOn] != 0; }
  bool CRC32Check() const { return FExtHeader[minidb::ExtCrc32On] != 0; }
  QString CompressAlgoName() const;
  QString EncryptAlgoName() const;
  TMiniDatabase *Owner() const { return FOwner; }

private:
  void CheckDirectory();
  void ReadTableNames();
  bool NamesMatchDirectory() const;
  void IndexTableName(int Idx);
  void IndexTableNames();
  void NoteNamesDirectory();
  void ApplyExtHeader();
  QByteArray ReadCommentBlock();
  void WriteCommentBlock(const QByteArray &Block);
  void CodeComment(QByteArray &Block, bool Encode);
  QString CurrentPassword() const;
  void CopyOverFile(const QString &TempName);
  void Reopen();

  TMiniDatabase *FOwner;
  QString FFileName;
  TMiniDBMediumType FMedium;
  bool FExclusive;
  std::unique_ptr<TStream> FOwnedStream;
  TStream *FStream = nullptr;
  TMiniDBFileStream *FDiskStream = nullptr;
  int32_t FStartOffset = 0;
  bool FReadOnly = false;
  bool FFileIsReadOnly = false;
  int FLockDepth = 0;
  int64_t FCachedLength = -1;
  std::unique_ptr<TCompressMgr> FCompressMgr;
  std::unique_ptr<TEncryptMgr> FEncryptMgr;
  uint8_t FExtHeader[minidb::ExtHeaderSize] = {};
  uint8_t FDirectory[minidb::DirectorySize] = {};
  QStringList FTableNames;
  QByteArray FNamesDirectory; // the directory entries FTableNames was read from
  QHash<QString, int> FTableIndex; // FTableNames by their ASCII upper-case form
  QHash<int32_t, QString> FNameCache;
  std::recursive_mutex FProcessMutex;
};

// Holds the writer lock of a file object for its lifetime.
class TMiniDBLock {
public:
  explicit TMiniDBLock(TMiniDBFileIO *FileIO) : FFileIO(FileIO) { FFileIO->Lock(); }
  ~TMiniDBLock() { FFileIO->Unlock(); }
  TMiniDBLock(const TMiniDBLock &) = delete;
  TMiniDBLock &operator=(const TMiniDBLock &) = delete;

private:
  TMiniDBFileIO *FFileIO;
};

// ASCII letters compared ignoring case, everything else exactly.
bool SameNameAscii(const QString &A, const QString &B);
// Name fields: NUL-terminated UTF-8, at most Size-1 bytes, cut on a character boundary.
QString GetNameField(const uint8_t *Field, int Size);
void PutNameField(uint8_t *Field, int Size, const QString &Text);
// Makes a new empty file beside Target (name "TDB" + random, created exclusively); its path.
QString MakeTempDatabaseFile(const QString &Target);
