#pragma once
// Hashes of the engine: the password digest is SHA-0 (the first Secure Hash Standard, whose
// message schedule does not rotate), written as the engine's Base64-like text. The state is
// reset on creation and wiped on destruction.

#include <cstdint>

#include <QByteArray>
#include <QString>

class THash {
public:
  THash() = default;
  virtual ~THash() = default;
  THash(const THash &) = delete;
  THash &operator=(const THash &) = delete;

  virtual void Init() {}
  virtual void Update(const void *, int64_t) {}
  virtual void Done() {}
  virtual const uint8_t *DigestBuffer() const { return nullptr; }
  virtual int DigestSize() const { return 0; }

  QByteArray Digest() const;
  // Format 0 means 64; 16 gives upper-case hex, 64 the Base64-like text, any other the raw bytes.
  QString DigestText(int Format = 0) const;

protected:
  virtual void Transform(const uint8_t *) {}
};

// MD4 block buffering; the state starts with the five words H0..H4 (MD4 reads the first four).
class THash_MD4 : public THash {
public:
  THash_MD4() { Init(); }
  ~THash_MD4() override;
  void Init() override;
  void Update(const void *Data, int64_t Length) override;
  void Done() override;
  const uint8_t *DigestBuffer() const override { return FDigest; }
  int DigestSize() const override { return 16; }

protected:
  void Transform(const uint8_t *Block) override;
  // Pads with 0x80, zeros and the bit count (LittleEndian or not), then transforms.
  void Finish(bool LittleEndian);

  uint8_t FBuffer[64] = {};
  uint32_t FCount = 0; // bytes hashed, modulo 2^32
  uint32_t FState[5] = {};
  uint8_t FDigest[20] = {};
};

class THash_RipeMD160 : public THash_MD4 {
public:
  int DigestSize() const override { return 20; }

protected:
  void Transform(const uint8_t *Block) override;
};

class THash_SHA : public THash_RipeMD160 {
public:
  void Done() override;

protected:
  void Transform(const uint8_t *Block) override;
  bool FRotate = false; // true would give SHA-1; the engine never sets it
};

// Groups of three bytes (the last padded with zero), each giving its 6-bit values most
// significant first only while a non-zero bit of the group remains; then "==" or "=" for an
// input length of 1 or 2 modulo 3. Not standard Base64: trailing zero values are dropped.
QString EncodeBase64Variant(const QByteArray &Data);

// Hashes Text's bytes and gives the default digest text; Digest receives the raw bytes if given.
QString HashDigestText(THash &Hash, const QByteArray &Text, QByteArray *Digest = nullptr);
// The digest text stored for a password (SHA-0 of its UTF-8 bytes).
QString PasswordDigestText(const QString &Password);

// CRC-32 (IEEE) of a buffer.
uint32_t BufferCRC32(const void *Buffer, int64_t Length);
