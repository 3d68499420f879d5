/*
 * Computes MD4, RIPEMD-160 and SHA-0 digests, their text forms and a CRC-32. The hashes share the
 * block buffer, byte count and padding of THash_MD4 and differ in Transform, digest size and, for
 * SHA, byte order. A digest takes Init, any number of Update calls and then Done, after which it
 * can be read. Done leaves the count and state as they are, so the next message needs a new Init.
 * HashDigestText runs this sequence, and PasswordDigestText uses it with SHA-0.
 */
#include "Hash.h"

#include <cstring>

#include <zlib.h>

namespace {

// N has to be 1 to 31, as a shift by 32 is undefined; the rotation tables and constants here all
// keep to that.
inline uint32_t Rol(uint32_t X, int N) {
  return (X << N) | (X >> (32 - N));
}

// Building the word from single bytes gives the same result on any host byte order and needs no
// alignment.
inline uint32_t LoadLE(const uint8_t *P) {
  return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}

inline uint32_t LoadBE(const uint8_t *P) {
  return uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | uint32_t(P[3]);
}

// Writes through a volatile pointer, because the compiler may drop a plain memset on memory that
// is not read again.
void SecureZero(void *P, size_t N) {
  volatile auto *V = static_cast<volatile uint8_t *>(P);
  while (N--)
    *V++ = 0;
}

} // namespace

QByteArray THash::Digest() const {
  // The base class has no digest buffer, so it yields an empty array.
  return QByteArray(reinterpret_cast<const char *>(DigestBuffer()), DigestBuffer() ? DigestSize() : 0);
}

QString THash::DigestText(int Format) const {
  const QByteArray D = Digest();
  if (Format == 0)
    Format = 64;
  if (Format == 16)
    return QString::fromLatin1(D.toHex().toUpper());
  if (Format == 64)
    return EncodeBase64Variant(D);
  return QString::fromLatin1(D);
}

THash_MD4::~THash_MD4() {
  SecureZero(FBuffer, sizeof FBuffer);
  SecureZero(FState, sizeof FState);
  SecureZero(FDigest, sizeof FDigest);
  FCount = 0;
}

// Resets everything, so one object can hash several messages in turn. The fifth state word is used
// by the 160-bit hashes only.
void THash_MD4::Init() {
  std::memset(FBuffer, 0, sizeof FBuffer);
  std::memset(FDigest, 0, sizeof FDigest);
  FCount = 0;
  FState[0] = 0x67452301;
  FState[1] = 0xEFCDAB89;
  FState[2] = 0x98BADCFE;
  FState[3] = 0x10325476;
  FState[4] = 0xC3D2E1F0;
}

// Fills the 64-byte buffer and transforms it each time it is full; a rest waits for the next call
// or for Finish. 100 bytes on a fresh hash give one transform and leave 36 bytes buffered. A
// length of 0 or less does nothing.
void THash_MD4::Update(const void *Data, int64_t Length) {
  const auto *P = static_cast<const uint8_t *>(Data);
  while (Length > 0) {
    // The count may wrap at 2^32 without harm to this offset, since 2^32 is a multiple of 64.
    const uint32_t Used = FCount % 64;
    const uint32_t N = static_cast<uint32_t>(Length < 64 - Used ? Length : 64 - Used);
    std::memcpy(FBuffer + Used, P, N);
    FCount += N;
    P += N;
    Length -= N;
    if (Used + N == 64)
      Transform(FBuffer);
  }
}

void THash_MD4::Finish(bool LittleEndian) {
  const uint64_t Bits = static_cast<uint64_t>(static_cast<uint32_t>(FCount * 8u));
  uint32_t Used = FCount % 64;
  FBuffer[Used++] = 0x80;
  // The last 8 bytes of the final block hold the bit count. With 55 bytes buffered the 0x80 brings
  // Used to 56 and one block is enough; with 60 it becomes 61, so this block is filled with zeros
  // and a second one carries the count.
  if (Used > 56) {
    std::memset(FBuffer + Used, 0, 64 - Used);
    Transform(FBuffer);
    Used = 0;
  }
  std::memset(FBuffer + Used, 0, 56 - Used);
  for (int I = 0; I < 8; ++I)
    FBuffer[56 + I] = static_cast<uint8_t>(Bits >> (LittleEndian ? 8 * I : 8 * (7 - I)));
  Transform(FBuffer);
}

void THash_MD4::Done() {
  Finish(true);
  // Writes the state words low byte first. DigestSize is virtual, so MD4 stores four words and
  // RIPEMD-160, which inherits this method, five.
  for (int I = 0; I < DigestSize() / 4; ++I)
    for (int B = 0; B < 4; ++B)
      FDigest[4 * I + B] = static_cast<uint8_t>(FState[I] >> (8 * B));
  std::memset(FBuffer, 0, sizeof FBuffer);
}

void THash_MD4::Transform(const uint8_t *Block) {
  uint32_t X[16];
  for (int I = 0; I < 16; ++I)
    X[I] = LoadLE(Block + 4 * I);
  uint32_t A = FState[0], B = FState[1], C = FState[2], D = FState[3];
  auto F = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); };
  auto G = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (x & z) | (y & z); };
  auto H = [](uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; };
  static const int S1[4] = {3, 7, 11, 19}, S2[4] = {3, 5, 9, 13}, S3[4] = {3, 9, 11, 15};
  static const int O3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  // Instead of moving the four words after each step, the roles rotate through this table. Step 0
  // updates A from B, C, D; step 1 updates D from A, B, C.
  uint32_t *R[4] = {&A, &D, &C, &B};
  for (int I = 0; I < 16; ++I) {
    uint32_t &a = *R[I % 4], &b = *R[(I + 3) % 4], &c = *R[(I + 2) % 4], &d = *R[(I + 1) % 4];
    a = Rol(a + F(b, c, d) + X[I], S1[I % 4]);
  }
  for (int I = 0; I < 16; ++I) {
    uint32_t &a = *R[I % 4], &b = *R[(I + 3) % 4], &c = *R[(I + 2) % 4], &d = *R[(I + 1) % 4];
    // The second round reads the block by columns: words 0, 4, 8, 12, then 1, 5, 9, 13 and so on.
    a = Rol(a + G(b, c, d) + X[(I % 4) * 4 + I / 4] + 0x5A827999u, S2[I % 4]);
  }
  for (int I = 0; I < 16; ++I) {
    uint32_t &a = *R[I % 4], &b = *R[(I + 3) % 4], &c = *R[(I + 2) % 4], &d = *R[(I + 1) % 4];
    a = Rol(a + H(b, c, d) + X[O3[I]] + 0x6ED9EBA1u, S3[I % 4]);
  }
  FState[0] += A;
  FState[1] += B;
  FState[2] += C;
  FState[3] += D;
  SecureZero(X, sizeof X);
}

// Runs two independent lines of 80 steps from the same state, each with its own word order,
// rotations and constants, and merges them at the end.
void THash_RipeMD160::Transform(const uint8_t *Block) {
  static const int RL[80] = {0,  1, 2,  3, 4,  5,  6, 7,  8, 9,  10, 11, 12, 13, 14, 15, 7,  4,  13, 1,
                             10, 6, 15, 3, 12, 0,  9, 5,  2, 14, 11, 8,  3,  10, 14, 4,  9,  15, 8,  1,
                             2,  7, 0,  6, 13, 11, 5, 12, 1, 9,  11, 10, 0,  8,  12, 4,  13, 3,  7,  15,
                             14, 5, 6,  2, 4,  0,  5, 9,  7, 12, 2,  10, 14, 1,  3,  8,  11, 6,  15, 13};
  static const int RR[80] = {5,  14, 7,  0,  9,  2,  11, 4,  13, 6, 15, 8, 1,  10, 3,  12, 6, 11, 3, 7,
                             0,  13, 5,  10, 14, 15, 8,  12, 4,  9, 1,  2, 15, 5,  1,  3,  7, 14, 6, 9,
                             11, 8,  12, 2,  10, 0,  4,  13, 8,  6, 4,  1, 3,  11, 15, 0,  5, 12, 2, 13,
                             9,  7,  10, 14, 12, 15, 10, 4,  1,  5, 8,  7, 6,  2,  13, 14, 0, 3,  9, 11};
  static const int SL[80] = {11, 14, 15, 12, 5, 8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,  7,  6,  8,  13,
                             11, 9,  7,  15, 7, 12, 15, 9,  11, 7,  13, 12, 11, 13, 6,  7,  14, 9,  13, 15,
                             14, 8,  13, 6,  5, 12, 7,  5,  11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,
                             8,  6,  5,  12, 9, 15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
  static const int SR[80] = {8,  9,  9,  11, 13, 15, 15, 5, 7,  7,  8,  11, 14, 14, 12, 6,  9,  13, 15, 7,
                             12, 8,  9,  11, 7,  7,  12, 7, 6,  15, 13, 11, 9,  7,  15, 11, 8,  6,  6,  14,
                             12, 13, 5,  14, 13, 13, 7,  5, 15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,
                             12, 5,  15, 8,  8,  5,  12, 9, 12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
  static const uint32_t KL[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
  static const uint32_t KR[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};
  auto Fn = [](int J, uint32_t x, uint32_t y, uint32_t z) -> uint32_t {
    switch (J) {
    case 0: return x ^ y ^ z;
    case 1: return (x & y) | (~x & z);
    case 2: return (x | ~y) ^ z;
    case 3: return (x & z) | (y & ~z);
    default: return x ^ (y | ~z);
    }
  };
  uint32_t X[16];
  for (int I = 0; I < 16; ++I)
    X[I] = LoadLE(Block + 4 * I);
  uint32_t Al = FState[0], Bl = FState[1], Cl = FState[2], Dl = FState[3], El = FState[4];
  uint32_t Ar = Al, Br = Bl, Cr = Cl, Dr = Dl, Er = El;
  for (int J = 0; J < 80; ++J) {
    const int Round = J / 16;
    uint32_t T = Rol(Al + Fn(Round, Bl, Cl, Dl) + X[RL[J]] + KL[Round], SL[J]) + El;
    Al = El;
    El = Dl;
    Dl = Rol(Cl, 10);
    Cl = Bl;
    Bl = T;
    // The right line takes the round functions in reverse order, so Round 0 uses function 4 here
    // and function 0 on the left.
    T = Rol(Ar + Fn(4 - Round, Br, Cr, Dr) + X[RR[J]] + KR[Round], SR[J]) + Er;
    Ar = Er;
    Er = Dr;
    Dr = Rol(Cr, 10);
    Cr = Br;
    Br = T;
  }
  // Each new word mixes an old state word with one word from either line, shifted by one place. T
  // holds the new first word back because the old FState[0] is still needed for FState[4].
  const uint32_t T = FState[1] + Cl + Dr;
  FState[1] = FState[2] + Dl + Er;
  FState[2] = FState[3] + El + Ar;
  FState[3] = FState[4] + Al + Br;
  FState[4] = FState[0] + Bl + Cr;
  FState[0] = T;
  SecureZero(X, sizeof X);
}

void THash_SHA::Transform(const uint8_t *Block) {
  uint32_t W[80];
  for (int I = 0; I < 16; ++I)
    W[I] = LoadBE(Block + 4 * I);
  for (int I = 16; I < 80; ++I) {
    const uint32_t V = W[I - 3] ^ W[I - 8] ^ W[I - 14] ^ W[I - 16];
    // This rotation is the whole difference between SHA-0 and SHA-1. Changing FRotate changes the
    // digests, and stored password texts would no longer match.
    W[I] = FRotate ? Rol(V, 1) : V;
  }
  uint32_t A = FState[0], B = FState[1], C = FState[2], D = FState[3], E = FState[4];
  for (int I = 0; I < 80; ++I) {
    uint32_t F, K;
    if (I < 20) {
      F = (B & C) | (~B & D);
      K = 0x5A827999;
    } else if (I < 40) {
      F = B ^ C ^ D;
      K = 0x6ED9EBA1;
    } else if (I < 60) {
      F = (B & C) | (B & D) | (C & D);
      K = 0x8F1BBCDC;
    } else {
      F = B ^ C ^ D;
      K = 0xCA62C1D6;
    }
    const uint32_t T = Rol(A, 5) + F + E + K + W[I];
    E = D;
    D = C;
    C = Rol(B, 30);
    B = A;
    A = T;
  }
  FState[0] += A;
  FState[1] += B;
  FState[2] += C;
  FState[3] += D;
  FState[4] += E;
  SecureZero(W, sizeof W);
}

// Differs from the inherited version in byte order: both the bit count and the state words are
// written high byte first.
void THash_SHA::Done() {
  Finish(false);
  for (int I = 0; I < 5; ++I)
    for (int B = 0; B < 4; ++B)
      FDigest[4 * I + B] = static_cast<uint8_t>(FState[I] >> (8 * (3 - B)));
  std::memset(FBuffer, 0, sizeof FBuffer);
}

QString EncodeBase64Variant(const QByteArray &Data) {
  static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  QString R;
  const auto *P = reinterpret_cast<const uint8_t *>(Data.constData());
  const qsizetype N = Data.size();
  for (qsizetype I = 0; I < N; I += 3) {
    // Missing bytes of the last group count as zero.
    uint32_t G = uint32_t(P[I]) << 16;
    if (I + 1 < N)
      G |= uint32_t(P[I + 1]) << 8;
    if (I + 2 < N)
      G |= P[I + 2];
    for (int K = 0; K < 4; ++K) {
      const int Shift = 18 - 6 * K;
      // The mask covers the 6-bit values not yet written. Bytes 41 00 00 (hex) give QQ, where
      // standard Base64 gives QQAA, and three zero bytes give nothing. Standard decoders therefore
      // cannot be relied on to read this text.
      if ((G & ((uint32_t(1) << (Shift + 6)) - 1)) == 0)
        break; // the rest of the group is zero
      R += QLatin1Char(Alphabet[(G >> Shift) & 0x3F]);
    }
  }
  // The padding depends on the input length alone, not on how many characters were written. A
  // 20-byte digest ends with a single =.
  if (N % 3 == 1)
    R += QStringLiteral("==");
  else if (N % 3 == 2)
    R += u'=';
  return R;
}

// Starts with Init, so whatever Hash had taken in before is discarded.
QString HashDigestText(THash &Hash, const QByteArray &Text, QByteArray *Digest) {
  Hash.Init();
  Hash.Update(Text.constData(), Text.size());
  Hash.Done();
  if (Digest)
    *Digest = Hash.Digest();
  return Hash.DigestText();
}

QString PasswordDigestText(const QString &Password) {
  THash_SHA H;
  return HashDigestText(H, Password.toUtf8());
}

uint32_t BufferCRC32(const void *Buffer, int64_t Length) {
  uLong Crc = crc32(0L, Z_NULL, 0);
  const auto *P = static_cast<const Bytef *>(Buffer);
  while (Length > 0) {
    // zlib takes the length as a 32-bit uInt, so larger buffers go in pieces of at most 1 GiB,
    // with Crc carried from one call to the next. An empty buffer gives 0.
    const uInt N = static_cast<uInt>(Length > (1 << 30) ? (1 << 30) : Length);
    Crc = crc32(Crc, P, N);
    P += N;
    Length -= N;
  }
  return static_cast<uint32_t>(Crc);
}
