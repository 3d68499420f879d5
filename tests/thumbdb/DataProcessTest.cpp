// Compression, encryption and the record check: the algorithm registries, a cipher registered
// by the test, "ZLIB" blobs and the CRC-32 write-verify loop.

#include <QBuffer>

#include <gtest/gtest.h>

#include "MiniDBTestUtils.h"
#include "thumbdb/engine/DataProcess.h"
#include "thumbdb/engine/MemoryMedium.h"

using namespace dbtest;

namespace {

// A toy cipher: bytes xor a key derived from the password.
class TXorCipher : public TEncryptAlgo {
public:
  void SetPassword(const QString &Password) override {
    // The key is never empty, because Xor takes the position modulo its length. An empty password
    // falls back to the key that an object has before any password is set.
    FKey = Password.toUtf8().isEmpty() ? QByteArray("k") : Password.toUtf8();
  }
  // Xor with the same bytes undoes itself, so both directions share one routine, and Source and
  // Dest may be the same buffer. The key starts again at its first byte in each call, so data must
  // in general be decoded in the same pieces as it was encoded.
  void EncodeBuffer(const void *Source, void *Dest, int64_t Length) override { Xor(Source, Dest, Length); }
  void DecodeBuffer(const void *Source, void *Dest, int64_t Length) override { Xor(Source, Dest, Length); }

private:
  void Xor(const void *Source, void *Dest, int64_t Length) {
    const auto *S = static_cast<const uint8_t *>(Source);
    auto *D = static_cast<uint8_t *>(Dest);
    for (int64_t I = 0; I < Length; ++I)
      D[I] = static_cast<uint8_t>(S[I] ^ FKey[static_cast<qsizetype>(I % FKey.size())] ^ 0x5A);
  }
  QByteArray FKey = "k";
};

// A class of its own, so that renaming it below leaves the entry of "TestXor" alone.
class TOtherCipher : public TXorCipher {};

// The strings take 31 bytes each, their size plus one, and ID takes 4. The tests below compute
// file positions from this, so the order and sizes of the fields must not change without them.
TMiniFieldItems CipherFields() {
  return {MakeFieldItem("ID", ftAutoInc, 0, 0), MakeFieldItem("name", ftString, 30, 0),
          MakeFieldItem("data", ftBlob, 0, 0), MakeFieldItem("plain", ftString, 30, 1)};
}

} // namespace

TEST(DataProcess, RegistriesAndManagers) {
  RegisterEncryptAlgo(EncryptAlgoClassOf<TXorCipher>(), "TestXor");
  TEncryptMgr M;
  // Without an algorithm chosen the manager refuses, even for a length of 0.
  EXPECT_EQ(ErrorOf([&] { M.EncodeBuffer("a", nullptr, 0); }), "General error");
  M.SetAlgoName("testxor");
  TEncryptAlgo *First = M.Algo();
  M.SetAlgoName("TESTXOR");
  EXPECT_EQ(M.Algo(), First); // the same class keeps its object
  EXPECT_EQ(ErrorOf([&] { M.SetAlgoName("Serpent"); }), "Encryption algorithm module 'Serpent' not found");
  TCompressMgr C;
  EXPECT_EQ(ErrorOf([&] { C.SetAlgoName("LZW"); }), "Compression algorithm module 'LZW' not found");
  // Registering a class again renames it.
  RegisterEncryptAlgo(EncryptAlgoClassOf<TOtherCipher>(), "Other");
  RegisterEncryptAlgo(EncryptAlgoClassOf<TOtherCipher>(), "Renamed");
  // The old name must be gone, not kept as a second name for the class.
  EXPECT_EQ(FindEncryptAlgo("Other"), nullptr);
  EXPECT_EQ(FindEncryptAlgo("renamed"), EncryptAlgoClassOf<TOtherCipher>());

  // Stream coding works in chunks of 4096 with progress before, after each chunk and 0 at the end.
  TXorCipher X;
  QList<int> Progress;
  X.OnEncodeProgress = [&](int P) { Progress << P; };
  TMemoryStream In, Out;
  In.SetSize(10000);
  X.EncodeStream(&In, &Out, -1);
  EXPECT_EQ(Out.Size(), 10000);
  // The values are rounded: 4096 of 10000 bytes is 40.96, reported as 41, and 8192 gives 82. The
  // last chunk has 1808 bytes.
  EXPECT_EQ(Progress, (QList<int>{0, 41, 82, 100, 0}));

  char Buf[5] = "abcd";
  EncipherBuffer(Buf, 4, "TestXor", "pw", 0);
  EXPECT_NE(QByteArray(Buf, 4), "abcd");
  DecipherBuffer(Buf, 4, "TestXor", "pw", 0);
  EXPECT_EQ(QByteArray(Buf, 4), "abcd");
}

TEST(DataProcess, CompressedBlobs) {
  twtest::TempDir Dir;
  const QString P = Dir.file("z.db");
  TMiniDatabase Db;
  Db.SetDatabaseName(P);
  ASSERT_TRUE(Db.CreateDatabase(P, true, 6, "ZLIB", false, "", "", false));
  ASSERT_TRUE(Db.CreateTable("T", CipherFields()));
  TMiniTable T;
  T.SetDatabaseName(P);
  T.SetTableName("T");
  T.Open();
  const QByteArray Big(200000, 'a');
  T.Append();
  static_cast<TBlobField *>(T.FieldByName("data"))->SetAsBytes(Big);
  T.Post();
  T.Close();
  // The blob alone is 200000 bytes, so a file this small proves that it was stored compressed.
  EXPECT_LT(twtest::ReadFile(P).size(), 40000);
  T.Open();
  // The table stays open while the blobs are rewritten, and the read after it must still find the
  // blob.
  EXPECT_TRUE(Db.CompressBlobs());
  EXPECT_EQ(static_cast<TBlobField *>(T.FieldByName("data"))->AsBytes(), Big);
  T.Close();
  Db.Close();
  // Damaged compressed data is an invalid file, not a crash.
  QByteArray F = twtest::ReadFile(P);
  // From the table header to the record block, to the first record's area, and past ID and name to
  // the blob's offset.
  const int Area = I32At(F, I32At(F, 10837 + 33) + 4);
  const int Blob = I32At(F, Area + 4 + 31);
  F[Blob + 10] = static_cast<char>(F[Blob + 10] ^ 0x55);
  ASSERT_TRUE(twtest::WriteFile(P, F));
  // Open is outside ErrorOf and has to succeed; the damage is noticed only when the blob itself is
  // read.
  T.Open();
  EXPECT_EQ(ErrorOf([&] { static_cast<TBlobField *>(T.FieldByName("data"))->AsBytes(); }),
            "Database file '" + P + "' is a invalid MiniDB");
}

TEST(DataProcess, EncryptedDatabase) {
  RegisterEncryptAlgo(EncryptAlgoClassOf<TXorCipher>(), "TestXor");
  twtest::TempDir Dir;
  const QString P = Dir.file("e.db");
  {
    TMiniDatabase Db;
    ASSERT_TRUE(Db.CreateDatabase(P, false, 1, "", true, "TestXor", "secret", false));
  }
  const QByteArray Fresh = twtest::ReadFile(P);
  EXPECT_NE(Fresh.mid(12, 257), QByteArray(257, '\0')); // the comment is enciphered
  // The 2048 bytes of user data behind the comment are not enciphered, so they are still zero in a
  // new file.
  EXPECT_EQ(Fresh.mid(12 + 257, 2048), QByteArray(2048, '\0'));
  EXPECT_EQ(Fresh[2352], 1);

  TMiniDatabase Db;
  Db.SetDatabaseName(P);
  Db.SetKeepConnection(true);
  Db.Open();
  // Opening the file needs no password, but creating a table does. A refused try must leave the
  // connection usable, as the right password is set on the same one.
  EXPECT_EQ(ErrorOf([&] { Db.CreateTable("T", CipherFields()); }), "Access denied");
  Db.SetPassword("wrong");
  EXPECT_EQ(ErrorOf([&] { Db.CreateTable("T", CipherFields()); }), "Access denied");
  Db.SetPassword("secret");
  ASSERT_TRUE(Db.CreateTable("T", CipherFields()));
  ASSERT_TRUE(Db.SetComments("a comment"));
  ASSERT_TRUE(Db.SetUserData("user bytes"));
  {
    TMiniTable T;
    T.SetDatabaseName(P);
    T.SetTableName("T");
    T.Open();
    T.AppendRecord({QVariant(), "SECRETNAME", QByteArray("SECRETBLOB"), "PLAINTEXT"});
  }
  const QByteArray F = twtest::ReadFile(P);
  EXPECT_EQ(F.indexOf("SECRETNAME"), -1);
  EXPECT_EQ(F.indexOf("SECRETBLOB"), -1);
  EXPECT_EQ(F.indexOf("a comment"), -1);
  // This also proves that the searches above would have found the text, had it been stored openly.
  EXPECT_NE(F.indexOf("PLAINTEXT"), -1); // data-process mode 1: stored as it is
  EXPECT_NE(F.indexOf("user bytes"), -1);
  EXPECT_TRUE(Db.Compact());
  Db.Close();

  // Here the password follows Open, while the next test sets it before; both orders have to work.
  // The rows read below have been through Compact.
  Db.Open();
  Db.SetPassword("secret");
  QString Comment;
  ASSERT_TRUE(Db.GetComments(Comment));
  EXPECT_EQ(Comment, "a comment");
  TMiniTable T;
  T.SetDatabaseName(P);
  T.SetTableName("T");
  T.Open();
  EXPECT_EQ(T.FieldByName("name")->AsString(), "SECRETNAME");
  EXPECT_EQ(static_cast<TBlobField *>(T.FieldByName("data"))->AsBytes(), "SECRETBLOB");
  EXPECT_EQ(T.FieldByName("plain")->AsString(), "PLAINTEXT");
}

// The ciphers the engine registers at start-up: a database enciphered with each one keeps its
// names, blobs and comment out of the file and reads them back with the password only.
TEST(DataProcess, EngineCiphers) {
  TEncryptMgr M;
  M.SetAlgoName("Blowfish");
  TEncryptAlgo *First = M.Algo();
  M.SetAlgoName("BLOWFISH");
  EXPECT_EQ(M.Algo(), First);
  EXPECT_EQ(ErrorOf([&] { M.SetMode(3); }), "General error");

  twtest::TempDir Dir;
  for (const char *Cipher : {"Blowfish", "Twofish", "Gost"}) {
    SCOPED_TRACE(Cipher);
    // Any length codes in place and back; another password gives other bytes.
    QByteArray Odd = "an odd-length text of 37 characters..";
    // The two arrays share their bytes until data() is called for writing, which gives each its
    // own copy, so the first call does not change Other.
    QByteArray Other = Odd;
    EncipherBuffer(Odd.data(), Odd.size(), Cipher, "pw", 0);
    EncipherBuffer(Other.data(), Other.size(), Cipher, "pw2", 0);
    EXPECT_NE(Odd, "an odd-length text of 37 characters..");
    EXPECT_NE(Odd, Other);
    DecipherBuffer(Odd.data(), Odd.size(), Cipher, "pw", 0);
    // Blowfish and Gost work on blocks of 8 bytes and Twofish on 16. A length of 37 leaves 5 bytes
    // over in either case, so the tail that fills no block is tested too.
    EXPECT_EQ(Odd, "an odd-length text of 37 characters..");

    const QString P = Dir.file(QStringLiteral("%1.db").arg(QLatin1String(Cipher)));
    {
      TMiniDatabase Db;
      ASSERT_TRUE(Db.CreateDatabase(P, false, 1, "", true, Cipher, "secret", false));
      Db.SetDatabaseName(P);
      Db.SetKeepConnection(true);
      Db.SetPassword("secret");
      Db.Open();
      ASSERT_TRUE(Db.CreateTable("T", CipherFields()));
      ASSERT_TRUE(Db.SetComments("a comment"));
      TMiniTable T;
      T.SetDatabaseName(P);
      T.SetTableName("T");
      T.Open();
      // One blob spans many cipher blocks and the next, with 5 bytes, does not fill even one. The
      // long run of one letter makes any stretch left in the clear easy to find.
      T.AppendRecord({QVariant(), "SECRETNAME", QByteArray(5000, 'B'), "PLAINTEXT"});
      T.AppendRecord({QVariant(), "OTHERNAME", QByteArray("short"), "PLAINTEXT"});
    }
    const QByteArray F = twtest::ReadFile(P);
    EXPECT_EQ(F.indexOf("SECRETNAME"), -1);
    EXPECT_EQ(F.indexOf("BBBBBBBB"), -1);
    EXPECT_EQ(F.indexOf("a comment"), -1);

    TMiniDatabase Db;
    Db.SetDatabaseName(P);
    Db.SetKeepConnection(true);
    Db.SetPassword("wrong");
    Db.Open();
    // The wrong password is only noticed here, not by Open, and it can then be replaced on the
    // open connection.
    EXPECT_EQ(ErrorOf([&] { Db.CreateTable("U", CipherFields()); }), "Access denied");
    Db.SetPassword("secret");
    QString Comment;
    ASSERT_TRUE(Db.GetComments(Comment));
    EXPECT_EQ(Comment, "a comment");
    TMiniTable T;
    T.SetDatabaseName(P);
    T.SetTableName("T");
    T.Open();
    EXPECT_EQ(T.FieldByName("name")->AsString(), "SECRETNAME");
    EXPECT_EQ(static_cast<TBlobField *>(T.FieldByName("data"))->AsBytes(), QByteArray(5000, 'B'));
    T.Next();
    EXPECT_EQ(T.FieldByName("name")->AsString(), "OTHERNAME");
    EXPECT_EQ(static_cast<TBlobField *>(T.FieldByName("data"))->AsBytes(), "short");
  }
}

namespace {

// A buffer that damages the written bytes at a chosen offset a number of times.
class TCorruptingBuffer : public QBuffer {
public:
  qint64 Target = -1;
  int Damage = 0;

protected:
  qint64 writeData(const char *Data, qint64 Len) override {
    // Only a write that covers Target uses up a damage. A write of 50 bytes at position 100 covers
    // 100 to 149, so a Target of 150 is left alone.
    if (Damage > 0 && Target >= pos() && Target < pos() + Len) {
      --Damage;
      // The bit is flipped in a copy, and the full length is reported as written. The caller's
      // data stays good and no error is seen, so only reading the bytes back can show the damage.
      QByteArray Copy(Data, Len);
      Copy[Target - pos()] = static_cast<char>(Copy[Target - pos()] ^ 1);
      return QBuffer::writeData(Copy.constData(), Len);
    }
    return QBuffer::writeData(Data, Len);
  }
};

} // namespace

TEST(DataProcess, RecordCheckRewritesDamagedBlobs) {
  TCorruptingBuffer Buf;
  Buf.open(QIODevice::ReadWrite);
  // The medium refers to Buf, so Buf is declared before the database and table that use it, and
  // the name is unregistered only after both are closed.
  const QString Name = RegisterMemoryMedium(&Buf);
  TMiniDatabase Db;
  Db.SetMediumType(mtMemory);
  Db.SetDatabaseName(Name);
  // The last argument, false in the other tests, turns on the record check.
  ASSERT_TRUE(Db.CreateDatabase(Name, false, 1, "", false, "", "", true));
  ASSERT_TRUE(Db.CreateTable("T", CipherFields()));
  TMiniTable T;
  T.SetMediumType(mtMemory);
  T.SetDatabaseName(Name);
  T.SetTableName("T");
  T.Open();
  auto *Data = static_cast<TBlobField *>(T.FieldByName("data"));
  // The first record's blob lies behind its block and fixed part (4 + 31 + 20 + 31 bytes).
  const qint64 BlobAt = Buf.size() + 5124 + 86 + 3;
  // The position is worked out before the append, from the size the buffer had then. The added 3
  // aims at the fourth byte of the blob, clear of the record's fixed part.
  Buf.Target = BlobAt;
  Buf.Damage = 2; // the first two writes of the blob are damaged, the third is good
  T.AppendRecord({QVariant(), "one", QByteArray(100, 'x')});
  // Shows that the damage really hit the blob. If the layout moved, the read below could succeed
  // without any rewrite having been tested.
  EXPECT_EQ(Buf.Damage, 0);
  EXPECT_EQ(Data->AsBytes(), QByteArray(100, 'x'));
  T.Close();
  T.Open(); // default fields are made anew
  Data = static_cast<TBlobField *>(T.FieldByName("data"));
  EXPECT_EQ(Data->AsBytes(), QByteArray(100, 'x'));

  T.Edit();
  Data->SetAsBytes(QByteArray(50, 'y'));
  // The new blob, 50 bytes against 100, is expected in the old one's place, so the fifth byte from
  // the same start is hit.
  Buf.Target = BlobAt + 1;
  Buf.Damage = 3; // always damaged: the check gives up
  EXPECT_EQ(ErrorOf([&] { T.Post(); }), "General error");
  // The failed Post leaves the edit open, so it is dropped before the table is closed.
  T.Cancel();
  T.Close();
  Db.Close();
  UnregisterMemoryMedium(Name);
}
