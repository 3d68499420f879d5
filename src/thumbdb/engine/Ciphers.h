#pragma once
// The ciphers the engine registers for enciphered databases: "Blowfish", "Twofish" and "Gost"
// (GOST 28147-89), all through libgcrypt. The key is the SHA-256 digest of the password's UTF-8
// bytes, cut to the cipher's key length; mode 0 (the only one the engine writes) is CFB with an
// IV derived from the key. Every buffer is coded from a fresh IV, so a buffer decodes on its own
// and its length is kept. Raises EDatabaseError ("General error") on a mode other than 0 or a
// library failure. One object is used from one thread at a time.

#include <cstdint>
#include <memory>

#include <QByteArray>

#include "DataProcess.h"

class TGcryptCipher : public TEncryptAlgo {
public:
  ~TGcryptCipher() override;
  void SetMode(int Mode) override;
  void SetPassword(const QString &Password) override;
  void EncodeBuffer(const void *Source, void *Dest, int64_t Length) override;
  void DecodeBuffer(const void *Source, void *Dest, int64_t Length) override;
  void DoneProcess() override;

protected:
  explicit TGcryptCipher(int CipherId);

private:
  void Open();
  void Code(const void *Source, void *Dest, int64_t Length, bool Encode);
  int FCipherId;
  void *FHandle = nullptr; // gcry_cipher_hd_t
  QByteArray FIV;
};

class TBlowfishCipher : public TGcryptCipher {
public:
  TBlowfishCipher();
};

class TTwofishCipher : public TGcryptCipher {
public:
  TTwofishCipher();
};

class TGostCipher : public TGcryptCipher {
public:
  TGostCipher();
};

// Registers the three under their names.
void RegisterEngineCiphers();
