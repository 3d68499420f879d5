// TMiniDBFileIO: the password, the comment and user-data block, data processing and creating
// new databases.

#include <cstring>

#include <QFile>
#include <QIODevice>

#include "DataProcess.h"
#include "Hash.h"
#include "MemoryMedium.h"
#include "MiniDBConsts_p.h"
#include "MiniDBFileIO.h"
#include "MiniDBFileStream.h"
#include "MiniDBRoutines.h"
#include "platform/base/data/DBError.h"

using namespace minidb;

// --- password, comments and user data

bool TMiniDBFileIO::CheckPassword(const QString &Password) {
  if (!IsOpen())
    return false;
  // Without encryption any password is accepted and none is passed on.
  if (!Encrypted())
    return true;
  const QString Stored = GetNameField(FExtHeader + ExtDigest, ExtDigestFieldSize);
  // Compares digests, so the password itself is not needed in the file. A wrong one returns before
  // SetPassword and leaves the cipher manager as it was.
  if (PasswordDigestText(Password) != Stored)
    return false;
  std::lock_guard<std::recursive_mutex> G(FProcessMutex);
  FEncryptMgr->SetPassword(Password);
  return true;
}

QByteArray TMiniDBFileIO::ReadCommentBlock() {
  QByteArray B(CommentBlockSize, '\0');
  ReadAt(CommentBlockOffset, B.data(), CommentBlockSize);
  return B;
}

void TMiniDBFileIO::WriteCommentBlock(const QByteArray &Block) {
  WriteAt(CommentBlockOffset, Block.constData(), CommentBlockSize);
}

// Works in place on the first CommentSize bytes only; user data is read and written without it. In
// an encrypted database CheckPassword has to succeed first, as it gives the manager its password.
void TMiniDBFileIO::CodeComment(QByteArray &Block, bool Encode) {
  if (!Encrypted())
    return;
  std::lock_guard<std::recursive_mutex> G(FProcessMutex);
  if (Encode)
    FEncryptMgr->EncodeBuffer(Block.data(), Block.data(), CommentSize);
  else
    FEncryptMgr->DecodeBuffer(Block.data(), Block.data(), CommentSize);
}

bool TMiniDBFileIO::GetComments(QString &Text) {
  try {
    TMiniDBLock L(this);
    QByteArray B = ReadCommentBlock();
    CodeComment(B, false);
    // Text is assigned last, so it keeps its old value when reading or deciphering fails.
    Text = GetNameField(reinterpret_cast<const uint8_t *>(B.constData()), CommentSize);
    return true;
  } catch (...) {
    return false;
  }
}

bool TMiniDBFileIO::SetComments(const QString &Text) {
  try {
    TMiniDBLock L(this);
    // The block is read and written as a whole, so the user data in it survives a change of the
    // comment.
    QByteArray B = ReadCommentBlock();
    CodeComment(B, false);
    // A text longer than CommentSize-1 bytes is cut on a character boundary, and the call still
    // returns true.
    PutNameField(reinterpret_cast<uint8_t *>(B.data()), CommentSize, Text);
    CodeComment(B, true);
    WriteCommentBlock(B);
    return true;
  } catch (...) {
    return false;
  }
}

bool TMiniDBFileIO::GetUserData(QByteArray &Data) {
  try {
    TMiniDBLock L(this);
    // Gives the full UserDataSize bytes whatever length was set; the length is not recorded, so
    // callers see zeros after shorter data.
    Data = ReadCommentBlock().mid(UserDataOffset, UserDataSize);
    return true;
  } catch (...) {
    return false;
  }
}

bool TMiniDBFileIO::SetUserData(const void *Buffer, int Length) {
  try {
    TMiniDBLock L(this);
    QByteArray B = ReadCommentBlock();
    // Clearing first keeps no remains of longer old data. A Length of 0 or less thus erases the
    // user data, and bytes beyond UserDataSize are dropped. The comment goes back in the form it
    // was read, without deciphering.
    std::memset(B.data() + UserDataOffset, 0, UserDataSize);
    if (Length > 0)
      std::memcpy(B.data() + UserDataOffset, Buffer, static_cast<size_t>(std::min(Length, UserDataSize)));
    WriteCommentBlock(B);
    return true;
  } catch (...) {
    return false;
  }
}

// --- data processing

void TMiniDBFileIO::EncodeStream(TStream *Source, TStream *Dest, bool Compress, bool Encrypt) {
  // The managers hold state shared by all calls, hence the mutex. It is recursive, so the same
  // thread may enter again, for instance from a progress event.
  std::lock_guard<std::recursive_mutex> G(FProcessMutex);
  Source->SetPosition(0);
  // Compression comes first because enciphered data hardly shrinks. The intermediate result is
  // held in memory as a whole.
  if (Compress && Encrypt) {
    TMemoryStream Temp;
    FCompressMgr->Encode(Source, &Temp, -1);
    FEncryptMgr->Encode(&Temp, Dest, -1);
  } else if (Compress) {
    FCompressMgr->Encode(Source, Dest, -1);
  } else if (Encrypt) {
    FEncryptMgr->Encode(Source, Dest, -1);
  } else {
    const int64_t N = Source->Size();
    if (N > 0)
      Dest->CopyFrom(Source, N);
  }
}

void TMiniDBFileIO::DecodeStream(TStream *Source, TStream *Dest, bool Compressed, bool Encrypted) {
  std::lock_guard<std::recursive_mutex> G(FProcessMutex);
  Source->SetPosition(0);
  try {
    if (Compressed && Encrypted) {
      TMemoryStream Temp;
      // The reverse order of EncodeStream: the outer layer, the cipher, has to come off first.
      FEncryptMgr->Decode(Source, &Temp, -1);
      FCompressMgr->Decode(&Temp, Dest, -1);
    } else if (Compressed) {
      FCompressMgr->Decode(Source, Dest, -1);
    } else if (Encrypted) {
      FEncryptMgr->Decode(Source, Dest, -1);
    } else {
      const int64_t N = Source->Size();
      if (N > 0)
        Dest->CopyFrom(Source, N);
    }
  } catch (const EDatabaseError &E) {
    // A general error while decoding is reported as an invalid file, naming the database. It is
    // recognised by its message text, so the managers and this test have to use the same constant;
    // other errors pass through unchanged.
    if (E.Message() == SGeneralError)
      InvalidFile();
    throw;
  }
}

void TMiniDBFileIO::EncodeBuffer(const void *Source, void *Dest, bool Encrypt, int Length) {
  if (Encrypt) {
    std::lock_guard<std::recursive_mutex> G(FProcessMutex);
    FEncryptMgr->EncodeBuffer(Source, Dest, Length);
  } else if (Source != Dest) {
    // memmove lets the two buffers overlap; equal pointers need no copy at all.
    std::memmove(Dest, Source, static_cast<size_t>(Length));
  }
}

void TMiniDBFileIO::DecodeBuffer(const void *Source, void *Dest, bool Encrypt, int Length) {
  if (Encrypt) {
    std::lock_guard<std::recursive_mutex> G(FProcessMutex);
    FEncryptMgr->DecodeBuffer(Source, Dest, Length);
  } else if (Source != Dest) {
    std::memmove(Dest, Source, static_cast<size_t>(Length));
  }
}

// --- creating

bool TMiniDBFileIO::CreateNewDatabase(const QString &FileName, bool CompressBlob, int CompressLevel,
                                      const QString &CompressAlgoName, bool Encrypt,
                                      const QString &EncryptAlgoName, const QString &Password, bool CRC32) {
  // The complete database is built in memory. Bytes not set below stay zero, which gives a table
  // count of 0 and empty user data.
  QByteArray Image(DataStart, '\0');
  auto *P = reinterpret_cast<uint8_t *>(Image.data());
  std::memcpy(P, minidb::Magic, sizeof minidb::Magic);
  std::memcpy(P + VersionOffset, VersionText, sizeof VersionText);
  // The empty comment has to be stored enciphered, since GetComments deciphers whatever it finds.
  // The arguments are used rather than FEncryptMgr, whose settings belong to the database this
  // object may have open.
  if (Encrypt)
    EncipherBuffer(P + CommentBlockOffset, CommentSize, EncryptAlgoName, Password, 0);
  uint8_t *X = P + ExtHeaderOffset;
  FillRandomBytes(X + ExtFiller, ExtFillerSize, ExtFillerLow, ExtFillerHigh);
  X[ExtCompressOn] = CompressBlob ? 1 : 0;
  X[ExtCompressLevel] = static_cast<uint8_t>(CompressLevel);
  PutNameField(X + ExtCompressName, NameFieldSize, CompressAlgoName);
  X[ExtEncryptOn] = Encrypt ? 1 : 0;
  X[ExtEncryptMode] = 0;
  PutNameField(X + ExtEncryptName, NameFieldSize, EncryptAlgoName);
  // Stored even without encryption, but CheckPassword looks at it only when ExtEncryptOn is set.
  PutNameField(X + ExtDigest, ExtDigestFieldSize, PasswordDigestText(Password));
  X[ExtCrc32On] = CRC32 ? 1 : 0;

  if (FMedium == mtMemory) {
    QIODevice *Device = FindMemoryMedium(FileName);
    if (!Device || !Device->isWritable())
      return false;
    try {
      TIODeviceStream S(Device);
      if (S.Seek(0, soBeginning) != 0)
        return false;
      S.WriteBuffer(Image.constData(), Image.size());
      // Cuts off the rest of a longer earlier content, so the device ends at DataStart like a new
      // file.
      if (S.Size() > Image.size())
        S.SetSize(Image.size());
      return true;
    } catch (...) {
      return false;
    }
  }

  // An existing file under FileName stays untouched until the rename replaces it in one step.
  const QString Temp = MakeTempDatabaseFile(FileName);
  if (Temp.isEmpty())
    return false;
  bool Ok = false;
  try {
    TMiniDBFileStream S(Temp, true, false);
    S.WriteBuffer(Image.constData(), Image.size());
    S.Flush();
    // Reached only after the flush succeeded. The stream is gone by the end of this block, so the
    // rename works on a closed file.
    Ok = true;
  } catch (...) {
  }
  if (Ok)
    Ok = ::rename(QFile::encodeName(Temp).constData(), QFile::encodeName(FileName).constData()) == 0;
  // Applies to a failed write and a failed rename alike, so no temporary file is left behind.
  if (!Ok)
    QFile::remove(Temp);
  return Ok;
}
