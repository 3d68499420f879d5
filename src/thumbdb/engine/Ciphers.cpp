/*
 * Implements the engine's ciphers as thin choices of algorithm over one libgcrypt wrapper.
 * SetPassword opens the handle, sets the key and keeps the IV; Code then transforms data in place,
 * and DoneProcess puts the IV back so that the next buffer starts afresh. The chaining state lives
 * in the handle between calls, so whoever codes a buffer must call DoneProcess after it.
 */
#include "Ciphers.h"

#include <cstring>
#include <mutex>

#include <gcrypt.h>

#include "MiniDBConsts_p.h"
#include "platform/base/data/DBError.h"

using namespace minidb;

namespace {

void InitGcrypt() {
  static std::once_flag Once;
  // libgcrypt has to be set up once per process, with the version check before any other use. The
  // query skips this when the host program has already done it.
  std::call_once(Once, [] {
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      gcry_check_version(nullptr);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
  });
}

void Check(gcry_error_t E) {
  if (E != 0)
    DatabaseError(SGeneralError);
}

gcry_cipher_hd_t H(void *P) {
  return static_cast<gcry_cipher_hd_t>(P);
}

QByteArray Sha256(const QByteArray &Data) {
  QByteArray D(32, '\0');
  gcry_md_hash_buffer(GCRY_MD_SHA256, D.data(), Data.constData(), static_cast<size_t>(Data.size()));
  return D;
}

} // namespace

TGcryptCipher::TGcryptCipher(int CipherId) : FCipherId(CipherId) {
  InitGcrypt();
}

TGcryptCipher::~TGcryptCipher() {
  if (FHandle)
    gcry_cipher_close(H(FHandle));
}

void TGcryptCipher::Open() {
  // The handle is kept for the object's lifetime; a later password only sets a new key on it.
  if (FHandle)
    return;
  gcry_cipher_hd_t Handle = nullptr;
  Check(gcry_cipher_open(&Handle, FCipherId, GCRY_CIPHER_MODE_CFB, 0));
  FHandle = Handle;
}

void TGcryptCipher::SetMode(int Mode) {
  if (Mode != 0)
    DatabaseError(SGeneralError);
}

void TGcryptCipher::SetPassword(const QString &Password) {
  Open();
  const QByteArray Digest = Sha256(Password.toUtf8());
  const size_t KeyLength = gcry_cipher_get_algo_keylen(FCipherId);
  const size_t BlockLength = gcry_cipher_get_algo_blklen(FCipherId);
  // The digest has 32 bytes, so a cipher wanting a longer key cannot be served. Twofish takes all
  // 32 as its key and the first 16 bytes of the digest's own digest as its IV; Blowfish takes 16
  // and 8.
  if (KeyLength == 0 || KeyLength > static_cast<size_t>(Digest.size()) || BlockLength == 0)
    DatabaseError(SGeneralError);
  Check(gcry_cipher_setkey(H(FHandle), Digest.constData(), KeyLength));
  FIV = Sha256(Digest).left(static_cast<qsizetype>(BlockLength));
  DoneProcess();
}

void TGcryptCipher::DoneProcess() {
  // Does nothing before a password is set, as there is no IV to restore yet.
  if (FHandle && !FIV.isEmpty())
    Check(gcry_cipher_setiv(H(FHandle), FIV.constData(), static_cast<size_t>(FIV.size())));
}

void TGcryptCipher::Code(const void *Source, void *Dest, int64_t Length, bool Encode) {
  if (!FHandle || FIV.isEmpty()) // no password set: the key is the empty password's
    SetPassword(QString());
  if (Length <= 0)
    return;
  // libgcrypt codes in place when given no input buffer, so the data is moved to Dest first;
  // memmove allows the two to overlap.
  if (Source != Dest)
    std::memmove(Dest, Source, static_cast<size_t>(Length));
  const size_t N = static_cast<size_t>(Length);
  Check(Encode ? gcry_cipher_encrypt(H(FHandle), Dest, N, nullptr, 0)
               : gcry_cipher_decrypt(H(FHandle), Dest, N, nullptr, 0));
}

void TGcryptCipher::EncodeBuffer(const void *Source, void *Dest, int64_t Length) {
  Code(Source, Dest, Length, true);
}

void TGcryptCipher::DecodeBuffer(const void *Source, void *Dest, int64_t Length) {
  Code(Source, Dest, Length, false);
}

TBlowfishCipher::TBlowfishCipher() : TGcryptCipher(GCRY_CIPHER_BLOWFISH) {}
TTwofishCipher::TTwofishCipher() : TGcryptCipher(GCRY_CIPHER_TWOFISH) {}
TGostCipher::TGostCipher() : TGcryptCipher(GCRY_CIPHER_GOST28147) {}

void RegisterEngineCiphers() {
  RegisterEncryptAlgo(EncryptAlgoClassOf<TBlowfishCipher>(), QStringLiteral("Blowfish"));
  RegisterEncryptAlgo(EncryptAlgoClassOf<TTwofishCipher>(), QStringLiteral("Twofish"));
  RegisterEncryptAlgo(EncryptAlgoClassOf<TGostCipher>(), QStringLiteral("Gost"));
}
