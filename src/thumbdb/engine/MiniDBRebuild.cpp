// Rebuilding a database: everything is copied into a new file beside it, which then replaces
// the old one by a rename; until then the old file is not touched.

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QIODevice>

#include "DataProcess.h"
#include "FieldBuffers.h"
#include "MemoryMedium.h"
#include "MiniDBConsts_p.h"
#include "MiniDBFileIO.h"
#include "MiniDatabase.h"
#include "MiniTableIO.h"
#include "platform/base/data/DBError.h"

using namespace minidb;

namespace {

// Keeps a table open for the scope.
struct TOpenTable {
  TMiniTableIO *T;
  explicit TOpenTable(TMiniTableIO *Table) : T(Table) { T->OpenTable(); }
  ~TOpenTable() { T->CloseTable(); }
};

// Recreates one table's fields in NewDb, then its indexes. The caller holds Old open; the new
// table is held open here while the indexes are made.
void CopyTableDefinition(TMiniTableIO &Old, TMiniDatabase &NewDb) {
  TMiniFieldItems Items;
  for (int F = 0; F < Old.FieldCount(); ++F) {
    const TMiniFieldDef *D = Old.FieldDefs().Items(F);
    Items.push_back(MakeFieldItem(D->Name, D->FieldType, D->DataSize, 0));
  }
  if (!NewDb.CreateTable(Old.TableName(), Items))
    DatabaseError(SGeneralError);
  TMiniTableIO *New = NewDb.TableIO(Old.TableName());
  TOpenTable Keep(New);
  for (int I = 0; I < Old.IndexDefs().Count(); ++I) {
    const TMiniIndexDef *X = Old.IndexDefs().Items(I);
    // The index creating the table made already.
    if (New->IndexDefs().IndexOf(X->Name) >= 0)
      continue;
    // Key fields are kept as field numbers, but CreateIndex takes names, so each number is looked
    // up in the old definitions.
    QStringList Names;
    for (const int32_t F : X->FieldNumbers)
      Names << Old.FieldDefs().Items(F)->Name;
    NewDb.CreateIndex(Old.TableName(), X->Name, Names, X->Options);
  }
}

} // namespace

bool TMiniDBFileIO::Compact(const QString &Password) {
  return RebuildDatabase(CompressBlobs(), CompressLevel(), CompressAlgoName(), Encrypted(), EncryptAlgoName(),
                         Password, Password, CRC32Check());
}

// Builds the new database in a temporary file, puts it in place of the old one, then closes and
// reopens this object on the result. A failure up to and including the replacement gives false;
// one during the reopening is thrown on, because by then the rebuilt data is already in place.
bool TMiniDBFileIO::RebuildDatabase(bool CompressBlob, int CompressLevel, const QString &CompressAlgoName,
                                    bool Encrypt, const QString &EncryptAlgoName, const QString &OldPassword,
                                    const QString &NewPassword, bool CRC32) {
  if (!IsOpen() || !FOwner || !Writable())
    return false;
  // The owner's setting is changed for the whole rebuild, so the return and rethrow paths below
  // put the saved value back.
  const bool Keep = FOwner->KeepConnection();
  FOwner->SetKeepConnection(true);
  // For a disk database the temporary file is named after the database itself, since rename works
  // only within one file system. A memory database has no such file and uses the temp directory.
  const QString Temp =
      MakeTempDatabaseFile(FMedium == mtDisk ? FFileName : QDir::tempPath() + QStringLiteral("/x"));
  if (Temp.isEmpty()) {
    FOwner->SetKeepConnection(Keep);
    return false;
  }
  bool Ok = false;
  try {
    const QString Cipher =
        Encrypt && !FindEncryptAlgo(EncryptAlgoName) ? QStringLiteral("Blowfish") : EncryptAlgoName;
    {
      // This scope ends before the replacement, so NewDb is closed and destroyed by the time its
      // file is renamed or loaded.
      TMiniDatabase NewDb;
      NewDb.SetDatabaseName(Temp);
      NewDb.SetKeepConnection(true);
      if (!NewDb.CreateDatabase(Temp, CompressBlob, CompressLevel, CompressAlgoName, Encrypt, Cipher,
                                NewPassword, CRC32))
        DatabaseError(SGeneralError);
      NewDb.Open();
      NewDb.SetPassword(NewPassword);
      NewDb.CheckAccess();
      if (Encrypted())
        CheckPassword(OldPassword);
      QString Comment;
      QByteArray User;
      if (!GetComments(Comment) || !GetUserData(User) || !NewDb.SetComments(Comment) ||
          !NewDb.SetUserData(User))
        DatabaseError(SGeneralError);

      const QStringList Names = GetTableNames();
      // All tables are defined before any row is copied. The file grows by appending, so the table
      // headers come ahead of the record areas.
      for (const QString &Name : Names) {
        TMiniTableIO *Old = FOwner->TableIO(Name);
        if (!Old)
          DatabaseErrorFmt(STableNotFound, {Name});
        TOpenTable KeepOld(Old);
        CopyTableDefinition(*Old, NewDb);
      }
      for (const QString &Name : Names) {
        TMiniTableIO *Old = FOwner->TableIO(Name);
        TMiniTableIO *New = NewDb.TableIO(Name);
        TOpenTable KeepOld(Old), KeepNew(New);
        const TMiniRecordList Rows = Old->List(0);
        for (size_t R = 0; R < Rows.size(); ++R) {
          TFieldBuffers B;
          for (int F = 0; F < Old->FieldCount(); ++F) {
            const TMiniFieldDef *D = Old->FieldDefs().Items(F);
            // Blob sizes differ from row to row, so blobs start with 0 bytes; other fields get
            // their stored width, for example 11 bytes for an ftString of size 10.
            B.AddOwned(D->FieldType,
                       IsBlobType(D->FieldType) ? 0 : FieldTypeWidth(D->FieldType, D->DataSize));
          }
          Old->ReadRecord(B, Rows[R]);
          New->AppendRecord(B, false, nullptr);
          // The percentage is per table and starts again with the next one: row 1 of 3 reports 33,
          // row 3 reports 100. An empty table reports nothing, and the division by its row count
          // is never reached.
          FOwner->DoProgress(FOwner->OnOperationProgress,
                             static_cast<int>(std::lround(double(R + 1) / double(Rows.size()) * 100)));
        }
        // Numbers of deleted rows are not handed out again.
        if (Old->LastAutoInc() > New->LastAutoInc())
          New->SetLastAutoInc(Old->LastAutoInc());
      }
      // Flushed before the rename, so that the database's name does not come to stand for data
      // that has not reached the disk.
      NewDb.FlushFile();
      NewDb.Close();
    }

    // Held until the try block ends, which covers the whole replacement but not the Close and Open
    // further down.
    TMiniDBLock L(this);
    if (FMedium == mtDisk) {
      struct stat St {};
      // The temporary file has its own permissions; the mask takes the old file's permission bits
      // without its file type. A failure here does not stop the rebuild.
      if (::stat(QFile::encodeName(FFileName).constData(), &St) == 0)
        ::chmod(QFile::encodeName(Temp).constData(), St.st_mode & 07777);
      // After this the name leads to the new file, while the open handle still refers to the old
      // one until the reopening.
      if (::rename(QFile::encodeName(Temp).constData(), QFile::encodeName(FFileName).constData()) != 0)
        DatabaseError(SGeneralError);
    } else {
      TMemoryStream Image;
      Image.LoadFromFile(Temp);
      FStream->Seek(0, soBeginning);
      FStream->WriteBuffer(Image.Memory(), Image.Size());
      try {
        // Cuts off what is left of the old image when the new one is shorter, so it follows the
        // write.
        FStream->SetSize(Image.Size());
      } catch (const EStreamError &) {
      }
      QFile::remove(Temp);
    }
    Ok = true;
  } catch (...) {
    Ok = false;
  }
  if (!Ok) {
    QFile::remove(Temp);
    FOwner->SetKeepConnection(Keep);
    return false;
  }
  // The new file is in place: open it as the old one was opened.
  const QString Name = FFileName;
  // Copied, like the name, before Close, so that Open does not depend on what Close leaves in the
  // members.
  const TMiniDBMediumType Medium = FMedium;
  const int32_t Start = FStartOffset;
  const bool ReadOnly = FReadOnly, Exclusive = FExclusive;
  Close();
  try {
    Open(Name, Medium, Start, ReadOnly, Exclusive);
    if (Encrypted())
      CheckPassword(NewPassword);
  } catch (...) {
    FOwner->SetKeepConnection(Keep);
    throw;
  }
  FOwner->SetKeepConnection(Keep);
  return true;
}
